// The editor's keyboard dispatch and cursor moves, and the view's geometry, pointer mapping,
// presses and drags, without a window.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "gui/editor/block.h"
#include "gui/editor/buffer.h"
#include "gui/editor/commands.h"
#include "gui/editor/cursor.h"
#include "gui/editor/doc.h"
#include "gui/editor/edit.h"
#include "gui/editor/fold.h"
#include "gui/editor/input.h"
#include "gui/editor/view.h"

namespace vexa::gui {
namespace {

Document doc(std::string_view text) { return open_document(1, "/t/a.vhd", text, LineEnding::Lf, TextEncoding::Utf8, 4); }
std::string text_of(const Document& d) {
    std::string s;
    for (size_t i = 0; i < d.lines.size(); ++i) s += (i ? "\n" : "") + d.lines[i];
    return s;
}
TextPos P(uint64_t l, uint64_t c) { return {l, c}; }
std::string dump(const CursorSet& s) {
    std::string out;
    for (size_t i = 0; i < s.cursors.size(); ++i) {
        const Cursor& c = s.cursors[i];
        out += fmt::format("{}{}.{}-{}.{} ", i == s.primary ? "*" : "", c.anchor.line, c.anchor.column, c.head.line,
                           c.head.column);
    }
    if (!out.empty()) out.pop_back();
    return out;
}
EditorInputEvent key(Key k, bool ctrl = false, bool shift = false, bool alt = false) {
    EditorInputEvent e;
    e.key = k;
    e.mods = {ctrl, shift, alt};
    return e;
}
EditorInputEvent text(EditorInputEvent::Kind kind, std::string t) {
    EditorInputEvent e;
    e.kind = kind;
    e.text = std::move(t);
    return e;
}
void press(Document& d, std::vector<EditorInputEvent> events, double time = 0) {
    std::optional<std::string> lines;
    handle_editor_input(d, events, lines, 20, time);
}
void at(Document& d, std::initializer_list<Cursor> cs, uint64_t primary = 0) {
    d.view.cursors = CursorSet{cs, primary};
}
Cursor C(TextPos a, TextPos h) { return Cursor{std::nullopt, a, h}; }

TEST(EditorKeys, MovesTable) {
    struct Case {
        std::string text;
        std::vector<Cursor> cursors;
        std::vector<EditorInputEvent> keys;
        std::string want;
    };
    std::vector<Case> cases = {
        {"    x = 1;", {C(P(0, 7), P(0, 7))}, {key(Key::Home)}, "*0.4-0.4"},
        {"    x = 1;", {C(P(0, 7), P(0, 7))}, {key(Key::Home), key(Key::Home)}, "*0.0-0.0"},
        {"    x = 1;", {C(P(0, 7), P(0, 7))}, {key(Key::Home), key(Key::Home), key(Key::Home)}, "*0.4-0.4"},
        {"    ", {C(P(0, 4), P(0, 4))}, {key(Key::Home)}, "*0.0-0.0"},
        {"", {C(P(0, 0), P(0, 0))}, {key(Key::Home)}, "*0.0-0.0"},
        {"ab\ncd", {C(P(0, 2), P(0, 2))}, {key(Key::Right, false, true)}, "*0.2-1.0"},
        {"ab\ncd", {C(P(0, 1), P(0, 1))}, {key(Key::Up)}, "*0.0-0.0"},
        {"ab\ncd", {C(P(1, 1), P(1, 1))}, {key(Key::Down)}, "*1.2-1.2"},
        {"0\n1\nabcdef", {C(P(2, 5), P(2, 1))}, {key(Key::Left)}, "*2.1-2.1"},
        {"0\n1\nabcdef", {C(P(2, 5), P(2, 1))}, {key(Key::Right)}, "*2.5-2.5"},
        {"foo bar baz", {C(P(0, 11), P(0, 8))}, {key(Key::Left, true)}, "*0.4-0.4"},
        {"a\nb\nc", {C(P(0, 0), P(0, 0))}, {key(Key::Down), key(Key::Down)}, "*2.0-2.0"},
        {"a\nb\nc", {C(P(0, 0), P(0, 0))}, {key(Key::Down, true, true)}, "*0.0-1.0"},
        {"a\nb\nc\nxyz\ne", {C(P(3, 2), P(4, 0))}, {key(Key::End, true, true)}, "*3.2-4.1"},
        {"a\nb\nc", {C(P(0, 0), P(0, 1)), C(P(1, 0), P(1, 0))}, {key(Key::A, true)}, "*0.0-2.1"},
        {"ab\nab", {C(P(0, 0), P(0, 0)), C(P(1, 1), P(1, 1))}, {key(Key::End)}, "*0.2-0.2 1.2-1.2"},
        {"a\nb", {C(P(1, 1), P(1, 1))}, {key(Key::Home, true)}, "*0.0-0.0"},
        {"ab", {C(P(0, 1), P(0, 1))}, {key(Key::Down, false, false, true)}, "*0.1-0.1"},
        {"ab", {C(P(0, 1), P(0, 1))}, {key(Key::Left, true, true, true)}, "*0.1-0.1"},
    };
    for (const Case& c : cases) {
        Document d = doc(c.text);
        d.view.cursors = CursorSet{c.cursors, 0};
        press(d, c.keys);
        EXPECT_EQ(dump(d.view.cursors), c.want) << c.text;
    }
}

TEST(EditorKeys, ScrollingPagingAndTheRevealRequest) {
    std::string t;
    for (int i = 0; i < 100; ++i) t += "line\n";
    Document d = doc(t);
    d.view.visible_rows = 30;
    press(d, {key(Key::Down, true)});
    EXPECT_EQ(d.view.scroll_y, 20);
    EXPECT_EQ(d.view.scroll_request, ScrollRequest::None);
    EXPECT_EQ(dump(d.view.cursors), "*0.0-0.0");
    press(d, {key(Key::PageDown)});
    EXPECT_EQ(dump(d.view.cursors), "*29.0-29.0");
    EXPECT_EQ(d.view.scroll_y, 20 + 29 * 20);
    EXPECT_EQ(d.view.scroll_request, ScrollRequest::Reveal);
    for (uint64_t rows : {1u, 2u}) {
        Document s = doc(t);
        s.view.visible_rows = rows;
        press(s, {key(Key::PageDown)});
        EXPECT_EQ(dump(s.view.cursors), "*1.0-1.0");
    }
}

TEST(EditorKeys, BlocksGrowByKeys) {
    Document d = doc("0123456789\n0123456789\n0123456789");
    at(d, {C(P(1, 4), P(1, 4))});
    press(d, {key(Key::Down, false, true, true)});
    ASSERT_TRUE(block_is_current(d));
    EXPECT_EQ(d.view.block->rect, (BlockRect{1, 4, 2, 4}));
    Document w = doc(std::string(20, 'x') + "\nab\n" + std::string(20, 'y'));
    set_cursors(w, {0, 2, 1, 2});
    for (int i = 0; i < 25; ++i) press(w, {key(Key::Right, false, true, true)});
    EXPECT_EQ(w.view.block->rect.head_column, 20u);
    Document tab = doc("abcd\txy");
    set_cursors(tab, {0, 8, 0, 8});
    press(tab, {key(Key::Left, false, true, true)});
    EXPECT_EQ(tab.view.block->rect.head_column, 4u);
}

TEST(EditorKeys, EscapesUndoAndComposition) {
    Document d = doc("aaa bbb ccc");
    at(d, {C(P(0, 0), P(0, 2)), C(P(0, 4), P(0, 6)), C(P(0, 8), P(0, 10))}, 1);
    d.view.find_bar = FindBar{};
    press(d, {key(Key::Escape)});
    EXPECT_FALSE(d.view.find_bar);
    EXPECT_EQ(d.view.cursors.cursors.size(), 3u);
    press(d, {key(Key::Escape)});
    EXPECT_EQ(dump(d.view.cursors), "*0.4-0.6");
    press(d, {key(Key::Escape)});
    EXPECT_EQ(dump(d.view.cursors), "*0.6-0.6");
    Document b = doc("abc\nabc");
    set_cursors(b, {0, 1, 1, 2});
    press(b, {key(Key::Escape)});
    EXPECT_FALSE(b.view.block);
    EXPECT_EQ(dump(b.view.cursors), "*1.2-1.2");
    Document ime = doc("ab");
    at(ime, {C(P(0, 0), P(0, 2))});
    press(ime, {text(EditorInputEvent::Kind::Preedit, "ni"), key(Key::Escape)});
    EXPECT_EQ(dump(ime.view.cursors), "*0.0-0.2");
    EXPECT_EQ(ime.view.ime_preedit, "ni");
    press(ime, {text(EditorInputEvent::Kind::Commit, "\xE4\xBD\xA0")});
    EXPECT_EQ(text_of(ime), "\xE4\xBD\xA0");
    EXPECT_TRUE(ime.view.ime_preedit.empty());
    Document u = doc("");
    press(u, {text(EditorInputEvent::Kind::Text, "a"), text(EditorInputEvent::Kind::Text, "\r")});
    EXPECT_EQ(text_of(u), "a");
    press(u, {key(Key::Z, true, false, true)});
    EXPECT_EQ(text_of(u), "");
    press(u, {key(Key::Y, true, false, true)});
    EXPECT_EQ(text_of(u), "a");
    press(u, {key(Key::Z, true), key(Key::Z, true, true)});
    EXPECT_EQ(text_of(u), "a");
    press(u, {key(Key::Enter, true), key(Key::Tab, true)});
    EXPECT_EQ(text_of(u), "a");
    std::optional<std::string> lines;
    auto r = handle_editor_input(u, {text(EditorInputEvent::Kind::Copy, "")}, lines, 20, 0);
    EXPECT_EQ(r.clipboard, "a\n");
    EXPECT_EQ(lines, "a\n");
    handle_editor_input(u, {text(EditorInputEvent::Kind::Paste, "a\n")}, lines, 20, 0);
    EXPECT_EQ(text_of(u), "a\na");
}

// A view of 400 x 100 drawing units: rows of 20, columns of 8.
EditorGeometry geometry(Document& d, float height = 122) {
    return editor_geometry(d, 15.4f, 8, Rect{0, 0, 400, height}, 1);
}

TEST(EditorViewGeometry, RowsGutterAndPointer) {
    std::string t;
    for (int i = 0; i < 50; ++i) t += "x\n";
    t += "x";
    Document d = doc(t);
    EditorGeometry g = geometry(d, 100);
    EXPECT_EQ(g.row_height, 20);
    auto rows = visible_row_range(d, g);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front().first, 0u);
    d.view.scroll_y = 30;
    rows = visible_row_range(d, g);
    EXPECT_EQ(rows.front().first, 1u);
    EXPECT_EQ(rows.back().first, 6u);
    Document few = doc("a\nb");
    EXPECT_EQ(visible_row_range(few, geometry(few)).size(), 2u);
    std::string thousand;
    for (int i = 0; i < 998; ++i) thousand += "\n";
    Document a = doc(thousand), b = doc(thousand + "\n");
    EXPECT_EQ(geometry(b).gutter.width() - geometry(a).gutter.width(), 8);
    Document f = doc("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    f.folds.ranges = {{2, 7}};
    f.folds.collapsed = {2};
    rebuild_hidden_ranges(f.folds);
    EditorGeometry fg = geometry(f);
    EXPECT_EQ(line_at_display_row(f.folds, 3), 8u);
    EXPECT_EQ(fg.display_rows, 5u);
    Document p = doc("\tx\nabc\n");
    EditorGeometry pg = geometry(p);
    float origin = pg.text_origin_x();
    struct Hit { float x, y; TextPos want; };
    for (const Hit& h : std::vector<Hit>{{origin + 8, -50, P(0, 0)},
                                         {origin + 16, 5, P(0, 0)},
                                         {origin + 24, 5, P(0, 1)},
                                         {origin + 32, 5, P(0, 1)},
                                         {origin - 30, 25, P(1, 0)},
                                         {origin + 300, 25, P(1, 3)},
                                         {origin, 500, P(2, 0)}})
        EXPECT_EQ(position_at_pointer(p, pg, h.x, h.y), h.want) << h.x << "," << h.y;
    EXPECT_EQ(row_at_pointer(p, pg, origin + 80, 25), (std::pair<uint64_t, uint64_t>{1, 10}));
}

TEST(EditorViewPointer, ClicksShiftAltAndDrags) {
    Document d = doc("alpha beta\ngamma");
    EditorGeometry g = geometry(d);
    float ox = g.text_origin_x();
    auto click = [&](float col, float row, double t, bool shift = false, bool alt = false) {
        view_press(d, g, PointerPress{ox + col * 8, row * 20 + 5, shift, alt, t});
        view_release(d);
    };
    click(7, 0, 0.0);
    EXPECT_EQ(dump(d.view.cursors), "*0.7-0.7");
    click(7, 0, 0.1);
    EXPECT_EQ(dump(d.view.cursors), "*0.6-0.10");
    click(7, 0, 0.2);
    EXPECT_EQ(dump(d.view.cursors), "*0.0-1.0");
    click(7, 0, 0.3);
    EXPECT_EQ(dump(d.view.cursors), "*0.7-0.7");
    click(7, 0, 0.8);
    click(7, 0, 1.3);  // 0.5 s apart: single clicks
    EXPECT_EQ(dump(d.view.cursors), "*0.7-0.7");
    click(2, 1, 5.0);
    click(2, 1, 5.1);
    click(2, 1, 5.2);
    EXPECT_EQ(dump(d.view.cursors), "*1.0-1.5");  // the last line: to the end of the text
    click(3, 0, 9.0);
    click(1, 0, 10.0, true);
    EXPECT_EQ(dump(d.view.cursors), "*0.3-0.1");
    click(2, 1, 11.0, false, true);
    EXPECT_EQ(dump(d.view.cursors), "0.3-0.1 *1.2-1.2");
    // Alt-drag straight down makes a block at that display column.
    Document b = doc("abcdef\nab\nabcdef");
    EditorGeometry bg = geometry(b);
    float bx = bg.text_origin_x();
    view_press(b, bg, PointerPress{bx + 4 * 8, 5, false, true, 0});
    view_drag(b, bg, bx + 4 * 8, 5);
    EXPECT_FALSE(block_is_current(b));
    EXPECT_EQ(b.view.cursors.cursors.size(), 2u);  // the first caret and the added one
    view_drag(b, bg, bx + 4 * 8, 45);
    view_release(b);
    ASSERT_TRUE(block_is_current(b));
    EXPECT_EQ(dump(b.view.cursors), "0.4-0.4 1.2-1.2 *2.4-2.4");
    insert_text(b, "|", 0);
    EXPECT_EQ(text_of(b), "abcd|ef\nab  |\nabcd|ef");
    // Dragging from a word extends by words; the gutter selects whole lines.
    Document w = doc("one two three\nfour");
    EditorGeometry wg = geometry(w);
    float wx = wg.text_origin_x();
    view_press(w, wg, PointerPress{wx + 5 * 8, 5, false, false, 0});
    view_release(w);
    view_press(w, wg, PointerPress{wx + 5 * 8, 5, false, false, 0.1});
    view_drag(w, wg, wx + 9 * 8, 5);
    EXPECT_EQ(dump(w.view.cursors), "*0.4-0.13");
    view_release(w);
    view_press(w, wg, PointerPress{wg.gutter.left + 4, 5, false, false, 3});
    EXPECT_EQ(dump(w.view.cursors), "*0.0-1.0");
    view_drag(w, wg, wg.gutter.left + 4, 25);
    EXPECT_EQ(dump(w.view.cursors), "*0.0-1.4");
    view_release(w);
    // A press seals the undo step: typing after a click starts a new one.
    Document s = doc("ab");
    EditorGeometry sg = geometry(s);
    insert_text(s, "x", 0);
    view_press(s, sg, PointerPress{sg.text_origin_x() + 8, 5, false, false, 0.2});
    insert_text(s, "y", 0.3);
    EXPECT_EQ(s.undo.size(), 2u);
}

TEST(EditorViewScroll, RevealCentreWheelAndClamp) {
    std::string t;
    for (int i = 0; i < 200; ++i) t += "x\n";
    Document d = doc(t);
    EditorGeometry g = geometry(d, 200);  // 10 rows
    select_range(d, 150, 0);
    settle_scroll(d, g);
    EXPECT_EQ(d.view.scroll_y, 150 * 20 + 10 - 100);
    EXPECT_EQ(d.view.visible_rows, 10u);
    d.view.cursors = CursorSet{{Cursor::caret(P(158, 0))}, 0};
    d.view.scroll_request = ScrollRequest::Reveal;
    settle_scroll(d, g);
    EXPECT_EQ(d.view.scroll_y, 159 * 20 + 40 - 200);
    view_wheel(d, g, 0, 1);
    settle_scroll(d, g);
    EXPECT_EQ(d.view.scroll_y, 159 * 20 + 40 - 200 - 60);
    d.view.scroll_y = -500;
    settle_scroll(d, g);
    EXPECT_EQ(d.view.scroll_y, 0);
    d.view.scroll_y = 1e9f;
    settle_scroll(d, g);
    EXPECT_EQ(d.view.scroll_y, 200 * 20);
}

TEST(EditorViewGeometry, LongLinesIndexTheirColumns) {
    // Tabs, two-, three- and four-byte characters across many index steps, for tab widths that
    // do and do not divide the step.
    std::string line;
    for (int i = 0; i < 5000; ++i) line += (i % 7 == 0) ? "\t" : (i % 5 == 0) ? "\xC3\xA9" : (i % 11 == 0) ? "\xE2\x82\xAC" : (i % 13 == 0) ? "\xF0\x9F\x98\x80" : "x";
    for (uint64_t tw : {1u, 3u, 4u, 8u}) {
        Document d = doc(line);
        d.view.tab_width = tw;
        for (uint64_t b = 0; b <= line.size(); b = next_position(d.lines, {0, b}).column + (b == line.size())) {
            ASSERT_EQ(display_column_of(d, 0, b), display_column(line, b, tw)) << tw << " " << b;
            if (b == line.size()) break;
        }
        uint64_t width = display_column(line, line.size(), tw);
        for (uint64_t c = 0; c < width; c += 97) {
            ColumnStart s = column_start_at_display(d, 0, c);
            EXPECT_LE(s.column, c);
            EXPECT_EQ(display_column(line, s.byte, tw), s.column) << tw << " " << c;
        }
        insert_text(d, "\t", 0);  // an edit renews the index
        EXPECT_EQ(display_column_of(d, 0, d.lines[0].size()), display_column(d.lines[0], d.lines[0].size(), tw));
    }
}

}  // namespace
}  // namespace vexa::gui
