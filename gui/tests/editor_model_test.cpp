// The editor's text model: positions, the edit primitive and undo, cursors, folds, blocks,
// the edit commands and editing keys, files byte for byte, highlighting and the documents.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>

#include "gui/editor/block.h"
#include "gui/editor/buffer.h"
#include "gui/editor/commands.h"
#include "gui/editor/cursor.h"
#include "gui/editor/doc.h"
#include "gui/editor/edit.h"
#include "gui/editor/find.h"
#include "gui/editor/fold.h"
#include "gui/editor/highlight.h"
#include "gui/editor/mod.h"
#include "platform/check.h"

namespace vexa::gui {
namespace {

// Opens text that is already decoded, so the line ending and encoding given here are labels and
// nothing is detected. The id is 1, which is also the id of its first view, and tests that set no
// indentation of their own work with a width of 4.
Document doc(std::string_view text, std::string path = "/t/a.vhd") {
    return open_document(1, std::move(path), text, LineEnding::Lf, TextEncoding::Utf8, 4);
}
// Joins the lines with LF whatever the document's line ending is, and adds nothing after the last
// one. A text that ends in a newline still comes back whole, because it is held with an empty last
// line: "a\n" is the lines "a" and "".
std::string text_of(const Document& d) {
    std::string s;
    for (size_t i = 0; i < d.lines.size(); ++i) s += (i ? "\n" : "") + d.lines[i];
    return s;
}
TextPos P(uint64_t l, uint64_t c) { return {l, c}; }
// Writes the cursors straight into the view without normalizing them, so callers must pass the
// positions sorted and distinct and keep `primary` below their number. A block selection left in
// the view is not cleared here.
void carets(Document& d, std::initializer_list<TextPos> ps, uint64_t primary = 0) {
    d.view.cursors.cursors.clear();
    for (TextPos p : ps) d.view.cursors.cursors.push_back(Cursor::caret(p));
    d.view.cursors.primary = primary;
}
// Leaves one cursor with `a` as the anchor and `h` as the moving end. `h` may lie before `a`,
// which gives a backward selection.
void select(Document& d, TextPos a, TextPos h) {
    d.view.cursors.cursors.assign(1, Cursor{std::nullopt, a, h});
    d.view.cursors.primary = 0;
}
// Prints each cursor as anchor-head with zero-based lines and byte columns, and a star before the
// primary one. The order of the two ends is kept, so "*0.5-0.1" is a primary selection made
// backwards from column 5 to column 1.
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

TEST(EditorPositions, CharacterWordAndColumnMoves) {
    std::vector<std::string> empty{""};
    EXPECT_EQ(next_position(empty, P(0, 0)), P(0, 0));
    EXPECT_EQ(prev_position(empty, P(0, 0)), P(0, 0));
    // Columns are bytes. In the second line the emoji fills bytes 1 to 4, so one step right from 1
    // lands on 5 and one step left from 5 lands on 1. At the end of a line a step crosses to the
    // next line, and at either end of the text it stays put.
    std::vector<std::string> l{"ab", "x\xF0\x9F\x98\x80y"};
    EXPECT_EQ(next_position(l, P(1, 6)), P(1, 6));
    EXPECT_EQ(next_position(l, P(0, 2)), P(1, 0));
    EXPECT_EQ(prev_position(l, P(1, 5)), P(1, 1));
    EXPECT_EQ(next_position(l, P(1, 1)), P(1, 5));
    EXPECT_EQ(prev_position(l, P(1, 0)), P(0, 2));
    std::vector<std::string> t{"abcd", "ef", "gh"};
    EXPECT_EQ(text_between(t, P(0, 2), P(2, 1)), "cd\nef\ng");
    struct Col { std::string line; uint64_t in; uint64_t out; bool to_display; };
    // With tab stops every 4 columns, the tab of "a\tb" runs from display column 1 to 4, so byte 2
    // shows at column 4. In the other direction a column inside a tab goes to the nearer side,
    // with the middle going to the start: in "\tx" column 2 gives byte 0 and column 3 gives byte
    // 1. A column past the line gives its end.
    for (const Col& c : std::vector<Col>{{"a\tb", 1, 1, true}, {"a\tb", 2, 4, true}, {"a\tb", 3, 5, true},
                                         {"\tx", 2, 0, false}, {"\tx", 3, 1, false}, {"\tx", 4, 1, false},
                                         {"\tx", 9, 2, false}, {"\tx", 1, 0, false}})
        EXPECT_EQ(c.to_display ? display_column(c.line, c.in, 4) : byte_column(c.line, c.in, 4), c.out) << c.line << " " << c.in;
    // A word move skips blanks first and then one run of like characters, so "foo" ends at 5 and
    // the dot is a stop of its own at 6. At a line's edge the move crosses the line break and goes
    // no further, in both directions.
    std::vector<std::string> w{"  foo.bar", "foo  "};
    EXPECT_EQ(next_word_end(w, P(0, 0)), P(0, 5));
    EXPECT_EQ(next_word_end(w, P(0, 5)), P(0, 6));
    EXPECT_EQ(next_word_end(w, P(0, 9)), P(1, 0));
    EXPECT_EQ(prev_word_start(w, P(1, 5)), P(1, 0));
    EXPECT_EQ(prev_word_start(w, P(1, 0)), P(0, 9));
    std::vector<std::string> b{"x a_1b2 + y"};
    EXPECT_EQ(word_bounds(b, P(0, 4)), (std::pair{P(0, 2), P(0, 7)}));
    EXPECT_EQ(word_bounds(b, P(0, 8)), std::nullopt);
}

TEST(EditorPositions, LocationsAndViewSwitch) {
    Document d = doc("ab\n\xC3\xA9x");
    EXPECT_EQ(location_to_position(0, 0, d), P(0, 0));
    EXPECT_EQ(location_to_position(9, 1, d), P(1, 0));
    EXPECT_EQ(location_to_position(2, 2, d), P(1, 0));  // bytes: inside é moves back
    d.encoding = TextEncoding::Latin1;
    EXPECT_EQ(location_to_position(2, 2, d), P(1, 2));  // characters
    // Switching to the view that is already current succeeds and an unknown id is refused. A real
    // switch swaps the two states, so the view that was current takes the place of the chosen one
    // in `other_views`.
    EXPECT_TRUE(switch_view(d, 1));
    EXPECT_FALSE(switch_view(d, 7));
    ViewState v;
    v.id = 5;
    v.scroll_y = 30;
    d.other_views.push_back(v);
    EXPECT_TRUE(switch_view(d, 5));
    EXPECT_EQ(d.view.id, 5u);
    EXPECT_EQ(d.view.scroll_y, 30);
    EXPECT_EQ(d.other_views[0].id, 1u);
}

TEST(EditorEdit, PrimitiveMapsAndUndoes) {
    {  // same text: nothing recorded
        // Replacing "b" with "b" must count as no edit at all. A revision step would make the
        // document look changed, and clearing the redo list would throw away steps the user can
        // still want.
        Document d = doc("abc");
        d.redo.push_back(UndoRecord{});
        EXPECT_FALSE(apply_edit_batch(d, {{"b", P(0, 1), P(0, 2)}}, d.view.cursors, EditKind::Other, 0));
        EXPECT_EQ(d.revision, 0u);
        EXPECT_EQ(d.redo.size(), 1u);
    }
    {
        EditMap m = build_edit_map({{"a\nb", P(0, 1), P(0, 1)}});
        EXPECT_EQ(m[0].new_start, P(0, 1));
        EXPECT_EQ(m[0].new_end, P(1, 1));
        Document d = doc("xy");
        apply_edit_batch(d, {{"a\nb", P(0, 1), P(0, 1)}}, d.view.cursors, EditKind::Other, 0);
        EXPECT_EQ(text_of(d), "xa\nby");
    }
    {
        // Batch positions all refer to the text before the batch. The map gives the places
        // afterwards: the "1" put in at column 2 pushes the second insertion from 5 to 6.
        EditMap m = build_edit_map({{"1", P(0, 2), P(0, 2)}, {"2", P(0, 5), P(0, 5)}});
        EXPECT_EQ(m[1].new_start, P(0, 6));
        Document d = doc("abcdefg");
        apply_edit_batch(d, {{"1", P(0, 2), P(0, 2)}, {"2", P(0, 5), P(0, 5)}}, d.view.cursors, EditKind::Other, 0);
        EXPECT_EQ(text_of(d), "ab1cde2fg");
        // The record holds the edits from the end of the text towards its start, still at their
        // old columns 5 and 2. Working in that order, a change never moves the places of the edits
        // that are still to come.
        EXPECT_EQ(d.undo[0].edits[0].start, P(0, 5));
        EXPECT_EQ(d.undo[0].edits[1].start, P(0, 2));
    }
    struct Case { std::string text; RangeEdit e; std::string want; };
    for (const Case& c : std::vector<Case>{{"ab\ncd", {"x\n", P(1, 0), P(1, 0)}, "ab\nx\ncd"},
                                           {"l0\nl1abc\nl2\nl3end", {"", P(1, 3), P(3, 0)}, "l0\nl1al3end"},
                                           {"a\n\xC3\xA9", {"\xF0\x9F\x98\x80", P(1, 0), P(1, 2)}, "a\n\xF0\x9F\x98\x80"},
                                           {"abc", {"", P(0, 0), P(0, 3)}, ""}}) {
        Document d = doc(c.text);
        apply_edit_batch(d, {c.e}, d.view.cursors, EditKind::Other, 0);
        EXPECT_EQ(text_of(d), c.want);
        // The second argument of `undo` and `redo` is the time in seconds. The redo works from
        // what the undo left behind, so the pair checks both directions of the record, including
        // joined lines and characters of different byte lengths.
        undo(d, 1);
        EXPECT_EQ(text_of(d), c.text);
        redo(d, 2);
        EXPECT_EQ(text_of(d), c.want);
    }
}

TEST(EditorEdit, MergingSavedStateAndOtherViews) {
    Document d = doc("");
    // Single characters typed in quick succession share one undo record, so one undo removes "abc"
    // and puts the caret back to where the typing began. Redo puts it behind the last letter, at
    // column 3.
    insert_text(d, "a", 0.0);
    insert_text(d, "b", 0.5);
    insert_text(d, "c", 0.9);
    EXPECT_EQ(d.undo.size(), 1u);
    undo(d, 1);
    EXPECT_EQ(text_of(d), "");
    EXPECT_EQ(dump(d.view.cursors), "*0.0-0.0");
    redo(d, 1);
    EXPECT_EQ(dump(d.view.cursors), "*0.3-0.3");
    insert_text(d, "d", 1.1);  // a redone record is sealed
    EXPECT_EQ(d.undo.size(), 2u);
    insert_text(d, "e", 3.0);  // a pause
    EXPECT_EQ(d.undo.size(), 3u);
    // A line break starts a new record even though it comes just 0.1 s after the "e".
    insert_text(d, "\n", 3.1);
    EXPECT_EQ(d.undo.size(), 4u);
    mark_saved(d);
    EXPECT_FALSE(is_modified(d));
    // The "f" follows within 0.1 s but must not merge into the record that was on top when the
    // text was saved. Merged, it would leave no undo step that ends exactly at the saved text, and
    // the undo below could not make the document unmodified again.
    insert_text(d, "f", 3.2);
    EXPECT_TRUE(is_modified(d));
    undo(d, 3.3);
    EXPECT_FALSE(is_modified(d));
    insert_text(d, "g", 3.4);
    EXPECT_TRUE(d.redo.empty());

    Document v = doc("abc def");
    ViewState other;
    other.id = 9;
    // Normalizing folds the caret at 1 into the selection from 1 to 3, which leaves that selection
    // and the caret at 4. The two characters typed in the current view at column 1 then move what
    // lies behind them, 3 to 5 and 4 to 6, while the selection's start stays at 1, so the
    // selection grows over the new text.
    other.cursors = CursorSet{{Cursor::caret(P(0, 1)), Cursor::caret(P(0, 4)), Cursor{std::nullopt, P(0, 1), P(0, 3)}}, 0};
    normalize_cursors(other.cursors);
    v.other_views.push_back(other);
    carets(v, {P(0, 1)});
    insert_text(v, "XY", 0);
    EXPECT_EQ(text_of(v), "aXYbc def");
    EXPECT_EQ(dump(v.other_views[0].cursors), "*0.1-0.5 0.6-0.6");
}

TEST(EditorEdit, FoldsAndProblemsFollowEdits) {
    Document d = doc("0\n1\n2\n3\n4\n5");
    d.folds.ranges = {{1, 3}, {4, 5}};
    d.folds.collapsed = {1};
    rebuild_hidden_ranges(d.folds);
    d.problems.push_back({"p", {}, {}, "r", {}, P(2, 0), P(2, 1)});
    apply_edit_batch(d, {{"", P(1, 1), P(3, 1)}}, d.view.cursors, EditKind::Other, 0);
    EXPECT_EQ(d.folds.ranges, (std::vector<std::pair<uint64_t, uint64_t>>{{2, 3}}));
    EXPECT_TRUE(d.folds.collapsed.empty());
    EXPECT_EQ(d.problems[0].start, P(1, 1));
    EXPECT_EQ(d.problems[0].end, P(1, 1));
}

TEST(EditorEdit, BatchOffTheTextChangesNothing) {
    struct Case { std::vector<RangeEdit> batch; };
    // The faults are, in turn, a line past the text, a column past the line, a place inside a
    // character, an end before its start and two ranges that overlap. Where the first edit of a
    // batch is valid it must not go in either, so the whole batch has to be checked before the
    // first change.
    for (const Case& c : std::vector<Case>{{{{"x", P(0, 0), P(0, 0)}, {"y", P(5, 0), P(5, 0)}}},
                                           {{{"x", P(0, 1), P(0, 1)}, {"y", P(0, 9), P(0, 9)}}},
                                           {{{"x", P(1, 1), P(1, 1)}}},  // inside é
                                           {{{"x", P(0, 2), P(0, 1)}}},
                                           {{{"x", P(0, 0), P(0, 2)}, {"y", P(0, 1), P(0, 1)}}}}) {
        Document d = doc("abc\n\xC3\xA9");
        EXPECT_THROW(apply_edit_batch(d, c.batch, d.view.cursors, EditKind::Other, 0), InternalError);
        EXPECT_EQ(text_of(d), "abc\n\xC3\xA9");
        EXPECT_EQ(d.revision, 0u);
        EXPECT_TRUE(d.undo.empty());
    }
}

TEST(EditorEdit, HistoryCapDropsOldestAndNeverCountsSavedAtItsBottom) {
    Document d = doc("");
    d.history_cap = 64;
    for (int i = 0; i < 20; ++i) insert_text(d, std::string(10, char('a' + i)), double(i));
    // Twenty insertions of 10 letters cannot fit under a cap of 64 bytes, so the oldest records
    // are dropped. Undoing what is left then stops at a text that was never saved, and the
    // document must still report itself as modified there, although its undo list is empty.
    EXPECT_LE(d.history_bytes, 64u);
    EXPECT_LT(d.undo.size(), 20u);
    while (!d.undo.empty()) undo(d, 100);
    EXPECT_TRUE(is_modified(d));
    EXPECT_NE(d.history_floor, 0u);
    Document s = doc("");
    // Three records of 10 letters exceed 25 bytes, so the first one goes. The text at the bottom
    // of the history is then the ten "a" that were saved, and undoing down to it has to give an
    // unmodified document.
    s.history_cap = 25;
    insert_text(s, std::string(10, 'a'), 0);
    mark_saved(s);
    insert_text(s, std::string(10, 'b'), 5);
    insert_text(s, std::string(10, 'c'), 10);  // drops the saved record: the bottom is the saved text
    while (!s.undo.empty()) undo(s, 20);
    EXPECT_EQ(text_of(s), std::string(10, 'a'));
    EXPECT_FALSE(is_modified(s));
}

TEST(EditorCursors, Normalize) {
    struct Case { std::vector<Cursor> in; uint64_t primary; std::string want; };
    auto C = [](TextPos a, TextPos h) { return Cursor{std::nullopt, a, h}; };
    // The result is sorted, the primary index follows its cursor through sorting and merging, and
    // an index out of range is corrected. Selections that merely touch at column 5 stay apart, and
    // an overlap of one character joins them. A joined range takes the direction of the primary
    // cursor: a backward selection 5 to 1 with a caret at 1 stays backward when the selection is
    // primary and turns forward when the caret is.
    std::vector<Case> cases = {
        {{}, 3, ""},
        {{C(P(0, 2), P(0, 2))}, 4, "*0.2-0.2"},
        {{C(P(0, 2), P(0, 2)), C(P(0, 2), P(0, 2))}, 1, "*0.2-0.2"},
        {{C(P(0, 5), P(0, 1)), C(P(0, 1), P(0, 1))}, 0, "*0.5-0.1"},
        {{C(P(0, 5), P(0, 1)), C(P(0, 1), P(0, 1))}, 1, "*0.1-0.5"},
        {{C(P(0, 1), P(0, 5)), C(P(0, 3), P(0, 3))}, 0, "*0.1-0.5"},
        {{C(P(0, 0), P(0, 5)), C(P(0, 5), P(0, 9))}, 0, "*0.0-0.5 0.5-0.9"},
        {{C(P(0, 0), P(0, 6)), C(P(0, 5), P(0, 9))}, 0, "*0.0-0.9"},
        {{C(P(0, 0), P(0, 4)), C(P(0, 3), P(0, 7)), C(P(0, 6), P(0, 9))}, 2, "*0.0-0.9"},
        {{C(P(2, 0), P(2, 0)), C(P(0, 1), P(0, 1)), C(P(1, 0), P(1, 0))}, 0, "0.1-0.1 1.0-1.0 *2.0-2.0"},
    };
    for (const Case& c : cases) {
        CursorSet s{c.in, c.primary};
        normalize_cursors(s);
        EXPECT_EQ(dump(s), c.want);
    }
    // A lone cursor has nothing to merge with, so it keeps its remembered column. Losing it here
    // would break moves by rows, which use it to come back to the old column after a short line.
    CursorSet one{{Cursor{7, P(0, 1), P(0, 1)}}, 5};
    normalize_cursors(one);
    EXPECT_EQ(one.cursors[0].preferred_column, 7u);
}

TEST(EditorCursors, SelectRangeLinesAndVerticalMoves) {
    Document d = doc("ab\n\xC3\xA9z\n0123456789");
    // Lines and columns count from zero here. A line past the text goes to the very end of the
    // text, whatever the column is; a column past the line goes to the line's end; and byte 1 of
    // the second line, inside é, moves back to 0.
    select_range(d, 9, 0);
    EXPECT_EQ(dump(d.view.cursors), "*2.10-2.10");
    select_range(d, 0, 9);
    EXPECT_EQ(dump(d.view.cursors), "*0.2-0.2");
    select_range(d, 1, 1);
    EXPECT_EQ(dump(d.view.cursors), "*1.0-1.0");
    EXPECT_EQ(d.view.scroll_request, ScrollRequest::Centre);
    Document l = doc("0\n1\n2\n3\n4\n5\n6\n7");
    // Whole lines are selected up to the start of the line after them, so 5 to 2 runs backwards
    // from 6.0 to 2.0. The last line has no line after it, and its selection ends at its own end,
    // 7.1. With `true` the new range is added to the existing ones and becomes the primary.
    select_lines(l, 7, 7, false);
    EXPECT_EQ(dump(l.view.cursors), "*7.0-7.1");
    select_lines(l, 5, 2, false);
    EXPECT_EQ(dump(l.view.cursors), "*6.0-2.0");
    select_lines(l, 0, 0, true);
    EXPECT_EQ(dump(l.view.cursors), "*0.0-1.0 6.0-2.0");
    // The caret remembers column 30 through the whole series. It shows at 5 on the short line and
    // is back at 30 on the next. A move past the last row goes to the end of the text and one past
    // the first row to its start, and even after those the extending move lands at 2.30.
    Document m = doc(std::string(40, 'x') + "\nshort\n" + std::string(40, 'y'));
    carets(m, {P(0, 30)});
    move_cursors_by_rows(m, 1, false);
    EXPECT_EQ(dump(m.view.cursors), "*1.5-1.5");
    move_cursors_by_rows(m, 1, false);
    EXPECT_EQ(dump(m.view.cursors), "*2.30-2.30");
    move_cursors_by_rows(m, 1, false);
    EXPECT_EQ(dump(m.view.cursors), "*2.40-2.40");
    move_cursors_by_rows(m, -5, false);
    EXPECT_EQ(dump(m.view.cursors), "*0.0-0.0");
    move_cursors_by_rows(m, 2, true);
    EXPECT_EQ(dump(m.view.cursors), "*0.0-2.30");
    Document f = doc("0\n1\n2\n3\n4\n5");
    f.folds.ranges = {{1, 3}};
    f.folds.collapsed = {1};
    rebuild_hidden_ranges(f.folds);
    carets(f, {P(1, 0)});
    move_cursors_by_rows(f, 1, false);
    EXPECT_EQ(dump(f.view.cursors), "*4.0-4.0");
}

TEST(EditorCursors, FindFromSelection) {
    Document d = doc("abc abc\nxyz");
    select(d, P(0, 4), P(0, 7));
    d.view.goto_bar = GotoBar{"12", false, false};
    find_from_selection(d, true);
    ASSERT_TRUE(d.view.find_bar);
    EXPECT_EQ(d.view.find_bar->query, "abc");
    EXPECT_TRUE(d.view.find_bar->show_replace);
    EXPECT_FALSE(d.view.goto_bar);
    // A selection over two lines cannot serve as a query, so the bar keeps "abc". An open replace
    // row also stays open when the call asks for find alone. The origin still moves, to the start
    // of the new selection.
    select(d, P(0, 1), P(1, 1));
    find_from_selection(d, false);
    EXPECT_EQ(d.view.find_bar->query, "abc");
    EXPECT_TRUE(d.view.find_bar->show_replace);
    EXPECT_EQ(d.view.find_bar->origin, P(0, 1));
}

TEST(EditorFolds, RowsAndUnfolding) {
    struct Case { std::vector<std::pair<uint64_t, uint64_t>> ranges; std::vector<std::pair<uint64_t, uint64_t>> hidden; };
    for (const Case& c : std::vector<Case>{{{{2, 10}, {4, 6}}, {{3, 10}}}, {{{2, 5}, {5, 9}}, {{3, 9}}},
                                           {{{2, 5}, {6, 8}}, {{3, 5}, {7, 8}}}}) {
        FoldModel m;
        m.ranges = c.ranges;
        for (auto r : c.ranges) m.collapsed.push_back(r.first);
        rebuild_hidden_ranges(m);
        EXPECT_EQ(m.hidden, c.hidden);
    }
    FoldModel m;
    m.ranges = {{2, 10}, {4, 6}};
    m.collapsed = {2, 4};
    rebuild_hidden_ranges(m);
    EXPECT_EQ(display_row_of_line(m, 11), 3u);
    for (uint64_t l = 3; l <= 10; ++l) EXPECT_EQ(display_row_of_line(m, l), 2u);
    EXPECT_EQ(line_at_display_row(m, 3), 11u);
    EXPECT_EQ(line_at_display_row(m, 2), 2u);
    FoldModel u = m;
    unfold_line(u, 8);
    EXPECT_EQ(u.collapsed, std::vector<uint64_t>{4});
    unfold_line(m, 5);
    EXPECT_TRUE(m.collapsed.empty());
}

TEST(EditorBlock, CursorsTypingAndDeleting) {
    Document d = doc("0\n1\n0123456789\n01\n012345\n012345678901");
    // A block holds a first line and column, then a last line and column, in display columns. Each
    // row gets one cursor cut to the length of its line: "01" ends before column 4 and gets a
    // caret at 2, and "012345" is selected from 4 to 6. The primary cursor sits on the last row.
    // Rows past the text get no cursor, as the next check shows with 4 to 9 giving two.
    CursorSet s = block_to_cursors({2, 4, 5, 8}, d.lines, 4);
    EXPECT_EQ(dump(s), "2.4-2.8 3.2-3.2 4.4-4.6 *5.4-5.8");
    EXPECT_EQ(block_to_cursors({4, 2, 9, 2}, d.lines, 4).cursors.size(), 2u);
    EXPECT_EQ(block_to_cursors({0, 2, 0, 2}, {"\tab"}, 4).cursors[0].head, P(0, 0));
    Document t = doc("abcdefgh\nab\nabcdefgh");
    // A block without width is a column of carets. Typing fills a short row with blanks up to that
    // column first, so "ab" gets four of them before its "x". The block then moves to column 7 and
    // stays in use for the next key.
    set_cursors(t, {0, 6, 2, 6});
    insert_text(t, "x", 0);
    EXPECT_EQ(text_of(t), "abcdefxgh\nab    x\nabcdefxgh");
    EXPECT_TRUE(block_is_current(t));
    EXPECT_EQ(t.view.block->rect, (BlockRect{0, 7, 2, 7}));
    // Three clipboard lines for three rows go in one per row. Two lines for three rows do not
    // match, so that paste is an ordinary one and ends the block.
    paste(t, std::nullopt, "1\n2\n3", 1);
    EXPECT_EQ(text_of(t), "abcdefx1gh\nab    x2\nabcdefx3gh");
    paste(t, std::nullopt, "p\nq", 2);
    EXPECT_FALSE(block_is_current(t));
    Document b = doc("abcd\nab\nabcd");
    set_cursors(b, {0, 0, 2, 0});
    // Backspace in a block never joins rows, so at column 0 nothing happens. At column 3 it takes
    // the "c" from the long rows and leaves "ab" alone, as there is no character before that
    // column. The block still steps back to column 2 as a whole.
    key_delete(b, true, false, 0);
    EXPECT_EQ(text_of(b), "abcd\nab\nabcd");
    set_cursors(b, {0, 3, 2, 3});
    key_delete(b, true, false, 0);
    EXPECT_EQ(text_of(b), "abd\nab\nabd");
    EXPECT_EQ(b.view.block->rect, (BlockRect{0, 2, 2, 2}));
    Document w = doc("ab cd\nef gh");
    set_cursors(w, {0, 0, 1, 0});
    key_delete(w, false, true, 0);
    EXPECT_EQ(text_of(w), " cd\n gh");
    Document tab = doc("abcdef\na\nabcdef");
    set_cursors(tab, {0, 2, 2, 2});
    // Tab fills up to the next stop, two blanks from column 2 to 4. Unlike typing, it does not pad
    // the row that ends before the block.
    key_tab(tab, 0);
    EXPECT_EQ(text_of(tab), "ab  cdef\na\nab  cdef");
    EXPECT_EQ(tab.view.block->rect, (BlockRect{0, 4, 2, 4}));
    Document ro = doc("abc\nabc");
    ro.read_only = true;
    set_cursors(ro, {0, 1, 1, 1});
    insert_text(ro, "x", 0);
    EXPECT_EQ(text_of(ro), "abc\nabc");
    // Outdenting removes blanks before each caret and nothing else: the whole tab in the first
    // line, columns 4 to 6 back to the last stop in the second, the single blank in the third. The
    // fourth caret has a letter before it and gives no range.
    CursorSet out{{Cursor::caret(P(0, 1)), Cursor::caret(P(1, 6)), Cursor::caret(P(2, 2)), Cursor::caret(P(3, 1))}, 0};
    auto r = block_outdent_ranges(out, {false, false, false, false}, {"\tx", "      x", "a x", "ax"}, 4, 4);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].start, P(0, 0));
    EXPECT_EQ(r[1].start, P(1, 4));
    EXPECT_EQ(r[2].start, P(2, 1));
    // One caret is at the start of its line and the other at the end, so in each direction exactly
    // one of them has a character to delete within its own line.
    CursorSet ends{{Cursor::caret(P(0, 0)), Cursor::caret(P(1, 2))}, 0};
    EXPECT_TRUE(block_delete_ranges(ends, {false, false}, BlockDeleteMode::Backward, {"ab", "ab"}).size() == 1);
    EXPECT_TRUE(block_delete_ranges(ends, {false, false}, BlockDeleteMode::Forward, {"ab", "ab"}).size() == 1);
}

TEST(EditorCommands, CopyCutAndComments) {
    struct Copy { std::string text; std::vector<Cursor> cursors; std::string want; bool whole; };
    auto C = [](TextPos a, TextPos h) { return Cursor{std::nullopt, a, h}; };
    // Carets without any selection copy their whole lines, each line once even when two carets
    // share it, and each with a line break. As soon as one cursor has a selection, the bare carets
    // add nothing. Several selections are joined with line breaks and do not count as whole lines.
    for (const Copy& c : std::vector<Copy>{
             {"ab\ncd\nef", {C(P(0, 1), P(0, 1)), C(P(0, 2), P(0, 2)), C(P(2, 0), P(2, 0))}, "ab\nef\n", true},
             {"ab\ncd", {C(P(1, 1), P(1, 1))}, "cd\n", true},
             {"ab\ncd", {C(P(0, 0), P(0, 1)), C(P(1, 1), P(1, 1))}, "a", false},
             {"ab\ncd", {C(P(0, 0), P(0, 1)), C(P(1, 0), P(1, 2))}, "a\ncd", false}}) {
        Document d = doc(c.text);
        d.view.cursors = CursorSet{c.cursors, 0};
        CopiedText t = selected_text(d);
        EXPECT_EQ(t.text, c.want);
        EXPECT_EQ(t.whole_lines, c.whole);
    }
    Document d = doc("a\nb\nc");
    // The last line has no break after it, so cutting it takes the one before it. Otherwise an
    // empty line would stay behind.
    carets(d, {P(2, 1)});
    cut_selections(d, 0);
    EXPECT_EQ(text_of(d), "a\nb");
    EXPECT_EQ(dump(d.view.cursors), "*1.1-1.1");
    Document one = doc("abc");
    cut_selections(one, 0);
    EXPECT_EQ(text_of(one), "");
    struct Toggle { std::string text; TextPos a, h; std::string want; };
    // The mark goes in at the smallest indentation of the lines, 2 for "    x" and "  y", so the
    // relative indentation survives and a second toggle restores the text. Marks are removed only
    // if every line has one, along with at most one blank, so "--  z" becomes " z". A selection
    // that ends at column 0 leaves that last line out, and blank lines are passed over.
    for (const Toggle& t : std::vector<Toggle>{{"a\nb\nc\nd\ne\nf", P(2, 0), P(5, 0), "a\nb\n-- c\n-- d\n-- e\nf"},
                                               {"    x\n  y", P(0, 0), P(1, 1), "  --   x\n  -- y"},
                                               {"--x\n-- y\n--  z", P(0, 0), P(2, 1), "x\ny\n z"},
                                               {"-- a\nb", P(0, 0), P(1, 1), "-- -- a\n-- b"},
                                               {"  \n", P(0, 0), P(1, 0), "  \n"}}) {
        Document c = doc(t.text);
        select(c, t.a, t.h);
        toggle_line_comment(c, 0);
        EXPECT_EQ(text_of(c), t.want);
        if (t.text == "  \n") {
            EXPECT_TRUE(c.undo.empty());
        }
        if (t.text.starts_with("    x")) {
            toggle_line_comment(c, 1);
            EXPECT_EQ(text_of(c), t.text);
        }
    }
    Document cc = doc("ab");
    carets(cc, {P(0, 0)});
    toggle_line_comment(cc, 0);
    EXPECT_EQ(dump(cc.view.cursors), "*0.3-0.3");
    Document r = doc("aa aa");
    // The replacement equals the text that is there, so no undo record is made, but the caret
    // still moves behind the first range.
    replace_ranges(r, {{P(0, 0), P(0, 2)}, {P(0, 3), P(0, 5)}}, "aa", 0);
    EXPECT_TRUE(r.undo.empty());
    EXPECT_EQ(dump(r.view.cursors), "*0.2-0.2");
    Document ro = doc("abc");
    ro.read_only = true;
    select(ro, P(0, 0), P(0, 2));
    std::optional<std::string> lines;
    // Cutting from a read-only document still hands the text to the clipboard; it just removes
    // nothing. The paste, the typing and the Backspace after it are ignored.
    EXPECT_EQ(cut_request(ro, lines, 0), "ab");
    paste(ro, lines, "zz", 0);
    typed_text(ro, "q", 0);
    key_delete(ro, true, false, 0);
    EXPECT_EQ(text_of(ro), "abc");
}

TEST(EditorCommands, EnterTabAndBackspace) {
    struct Enter { std::string line; uint64_t width; std::string want_new; };
    // The new line repeats the indentation and adds one width if the line opens something: a
    // trailing `is`, `then` or `=>`, a process header or an unclosed parenthesis. A comment at the
    // end is ignored when deciding. Closed calls, complete statements and `END LOOP;` add nothing,
    // whatever the case of the letters.
    for (const Enter& e : std::vector<Enter>{{"  architecture rtl of top is", 2, "    "},
                                             {"    if a = b then -- compare", 4, "        "},
                                             {"  u1: process (clk)", 2, "    "},
                                             {"  f(x)", 2, "  "},
                                             {"      when others =>", 2, "        "},
                                             {"  y <= a when b else c;", 2, "  "},
                                             {"  p <= (", 2, "    "},
                                             {"  x <= a;", 2, "  "},
                                             {"  END LOOP;", 2, "  "}}) {
        Document d = doc(e.line);
        d.indentation = {false, e.width};
        carets(d, {P(0, e.line.size())});
        key_enter(d, 0);
        ASSERT_EQ(d.lines.size(), 2u);
        EXPECT_EQ(d.lines[1], e.want_new) << e.line;
        EXPECT_EQ(d.view.cursors.main().head, P(1, e.want_new.size()));
    }
    Document b = doc("    begin");
    // With the caret inside the indentation, the word behind it keeps its column: `begin` stays at
    // 4 on the new line instead of being pushed further in.
    carets(b, {P(0, 2)});
    key_enter(b, 0);
    EXPECT_EQ(text_of(b), "  \n    begin");
    Document blanks = doc("    \nx");
    // Enter at the end of a line of blanks moves the blanks on to the new line, so no trailing
    // blanks stay behind. With two carets, as in the next step, this tidying is not done and the
    // line keeps its blanks.
    carets(blanks, {P(0, 4)});
    key_enter(blanks, 0);
    EXPECT_EQ(text_of(blanks), "\n    \nx");
    carets(blanks, {P(1, 4), P(2, 1)});
    key_enter(blanks, 1);
    EXPECT_EQ(blanks.lines[1], "    ");
    struct Tab { std::string line; uint64_t col; bool tabs; std::string want; };
    // Tab goes to the next stop and does not add a fixed number: from 5 to 8 takes three blanks,
    // and from 8, which is a stop already, four.
    for (const Tab& t : std::vector<Tab>{{"abcde", 5, false, "abcde   "}, {"abcdefgh", 8, false, "abcdefgh    "},
                                         {"ab", 2, true, "ab\t"}}) {
        Document d = doc(t.line);
        d.indentation = {t.tabs, 4};
        carets(d, {P(0, t.col)});
        key_tab(d, 0);
        EXPECT_EQ(text_of(d), t.want);
    }
    Document lines = doc("a\nb\n\nc\nd\ne");
    // With a selection over several lines Tab shifts those lines instead of replacing the text.
    // The empty line stays empty, so no trailing blanks arise.
    select(lines, P(0, 1), P(3, 1));
    key_tab(lines, 0);
    EXPECT_EQ(text_of(lines), "    a\n    b\n\n    c\nd\ne");
    struct Out { std::string line; std::string want; };
    for (const Out& o : std::vector<Out>{{"\t\tx", "\tx"}, {"      x", "  x"}, {"  x", "x"}, {"x", "x"}}) {
        Document d = doc(o.line);
        d.indentation = {false, 4};
        key_shift_tab(d, 0);
        EXPECT_EQ(text_of(d), o.want);
    }
    struct Back { std::string line; uint64_t col; bool tabs; std::string want; };
    // Within an indentation of blanks, Backspace goes back to the previous stop: from 8 to 4, from
    // 6 to 4, from 3 to 0. Behind other text, or when the document indents with tabs, it takes one
    // character.
    for (const Back& k : std::vector<Back>{{"        x", 8, false, "    x"}, {"        x", 6, false, "      x"},
                                           {"   x", 3, false, "x"}, {"  a  x", 5, false, "  a x"},
                                           {"    x", 4, true, "   x"}}) {
        Document d = doc(k.line);
        d.indentation = {k.tabs, 4};
        carets(d, {P(0, k.col)});
        key_delete(d, true, false, 0);
        EXPECT_EQ(text_of(d), k.want) << k.line << " " << k.col;
    }
    Document j = doc("ab\ncd");
    // The flags of `key_delete` choose backwards and whole words. At column 0 a backward delete
    // joins the line to the one above, and the two quick ones after it merge into that same undo
    // record.
    carets(j, {P(1, 0)});
    key_delete(j, true, false, 0);
    EXPECT_EQ(text_of(j), "abcd");
    key_delete(j, true, false, 0.1);
    key_delete(j, true, false, 0.2);
    EXPECT_EQ(j.undo.size(), 1u);
    Document w = doc("foo bar baz");
    carets(w, {P(0, 7)});
    key_delete(w, true, true, 0);
    EXPECT_EQ(text_of(w), "foo  baz");
    key_delete(w, false, true, 5);
    EXPECT_EQ(text_of(w), "foo ");
}

TEST(EditorCommands, PasteAndTyping) {
    Document d = doc("0\n1\n2\n3\n4\nabcdef");
    carets(d, {P(5, 3)});
    std::optional<std::string> lines;
    // `lines` remembers that this text was copied as a whole line. When the paste gets the same
    // text back, the line goes in above the caret's line instead of at the caret, which stays at
    // column 3 of its own line, now one further down.
    std::string clip = copy_request(d, lines);
    EXPECT_EQ(clip, "abcdef\n");
    paste(d, lines, clip, 0);
    EXPECT_EQ(text_of(d), "0\n1\n2\n3\n4\nabcdef\nabcdef");
    EXPECT_EQ(dump(d.view.cursors), "*6.3-6.3");
    Document two = doc("x\ny\nz");
    carets(two, {P(0, 0), P(2, 1)});
    paste(two, std::string("L\n"), "L\n", 0);
    EXPECT_EQ(text_of(two), "L\nx\ny\nL\nz");
    Document sel = doc("abc");
    // With a selection, even a copied whole line replaces the selected text in place, so "a" gives
    // way to "L" and a line break.
    select(sel, P(0, 0), P(0, 1));
    paste(sel, std::string("L\n"), "L\n", 0);
    EXPECT_EQ(text_of(sel), "L\nbc");
    Document crlf = doc("x");
    // The clipboard may return the text with other line endings. It is still recognized as the
    // copied line, and the CR does not reach the document.
    paste(crlf, std::string("L\n"), "L\r\n", 0);
    EXPECT_EQ(text_of(crlf), "L\nx");
    struct Spread { std::string clip; int carets; std::string want; };
    // Lines are dealt out one per caret when their number matches the number of carets, and a
    // final line break does not count as another line. Otherwise each caret gets the whole
    // clipboard, as with two lines for three carets. CR LF and a lone CR both come in as line
    // breaks.
    for (const Spread& s : std::vector<Spread>{{"a\r\nb", 2, "a\nb"}, {"a\nb\n", 2, "a\nb"}, {"a\nb", 3, "a\nb\na\nb\na\nb"},
                                               {"x\ry", 1, "x\ny\n"}}) {
        Document p = doc(s.carets == 1 ? "\n" : s.carets == 2 ? "\n" : "\n\n");
        if (s.carets == 2) carets(p, {P(0, 0), P(1, 0)});
        if (s.carets == 3) carets(p, {P(0, 0), P(1, 0), P(2, 0)});
        paste(p, std::nullopt, s.clip, 0);
        EXPECT_EQ(text_of(p), s.want) << s.clip;
    }
    Document t = doc("");
    // Line breaks and empty input arriving as typed text are dropped without a new revision; a
    // line break comes through `key_enter`.
    typed_text(t, "\r", 0);
    typed_text(t, "\n", 0);
    typed_text(t, "", 0);
    EXPECT_EQ(d.revision > 0, true);
    EXPECT_EQ(t.revision, 0u);
    typed_text(t, "ab", 0);
    EXPECT_EQ(t.undo.back().kind, EditKind::Other);
    Document three = doc("..");
    // All three insertions refer to the old text, and each caret ends behind its own letter. The
    // ones before it push it on, so columns 0, 1 and 2 become 1, 3 and 5.
    carets(three, {P(0, 0), P(0, 1), P(0, 2)});
    typed_text(three, "x", 0);
    EXPECT_EQ(text_of(three), "x.x.x");
    EXPECT_EQ(dump(three.view.cursors), "*0.1-0.1 0.3-0.3 0.5-0.5");
}

TEST(EditorCommands, AddSelectionToNextMatch) {
    Document d = doc("foo bar foo\nxfoo foo");
    carets(d, {P(0, 1)});
    // The first call has just a caret, so it selects the word around it. Later calls add the next
    // occurrence and make it the primary, going on over line ends, until none is left and the call
    // returns false.
    EXPECT_TRUE(add_selection_to_next_match(d));
    EXPECT_EQ(dump(d.view.cursors), "*0.0-0.3");
    EXPECT_TRUE(add_selection_to_next_match(d));
    EXPECT_EQ(dump(d.view.cursors), "0.0-0.3 *0.8-0.11");
    EXPECT_TRUE(add_selection_to_next_match(d));  // whole words: xfoo is skipped
    EXPECT_EQ(dump(d.view.cursors), "0.0-0.3 0.8-0.11 *1.5-1.8");
    EXPECT_FALSE(add_selection_to_next_match(d));
    EXPECT_EQ(find_matches("aXa xa", "xa", false, false).size(), 2u);
    EXPECT_EQ(find_matches("aXa xa", "xa", true, true).size(), 1u);
}

// `bytes` is what the file holds and `saved` what writing it back must give. They differ where the
// endings are not uniform, because a document has a single line ending.
struct FileCase {
    std::string name;
    std::string bytes;
    TextEncoding encoding;
    LineEnding ending;
    std::vector<std::string> lines;
    std::string saved;
};

TEST(EditorFiles, DecodeAndEncodeByteForByte) {
    // One LF against one CR LF counts as LF, and a lone CR splits lines and is saved as CR LF.
    // Bytes that are not valid UTF-8 make the whole file Latin-1. If it starts with a byte order
    // mark, those three bytes then become ordinary characters, so that saving still writes them
    // back.
    std::vector<FileCase> cases = {
        {"empty", "", TextEncoding::Utf8, LineEnding::Lf, {""}, ""},
        {"lf", "ab\ncd\n", TextEncoding::Utf8, LineEnding::Lf, {"ab", "cd", ""}, "ab\ncd\n"},
        {"crlf", "ab\r\ncd\r\n", TextEncoding::Utf8, LineEnding::Crlf, {"ab", "cd", ""}, "ab\r\ncd\r\n"},
        {"mixed", "ab\ncd\r\nef", TextEncoding::Utf8, LineEnding::Lf, {"ab", "cd", "ef"}, "ab\ncd\nef"},
        {"lone cr", "ab\rcd", TextEncoding::Utf8, LineEnding::Crlf, {"ab", "cd"}, "ab\r\ncd"},
        {"leading lf", "\nab", TextEncoding::Utf8, LineEnding::Lf, {"", "ab"}, "\nab"},
        {"bom", "\xEF\xBB\xBF" "ab", TextEncoding::Utf8Bom, LineEnding::Lf, {"ab"}, "\xEF\xBB\xBF" "ab"},
        {"bom latin1", "\xEF\xBB\xBF\xE9", TextEncoding::Latin1, LineEnding::Lf,
         {"\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9"}, "\xEF\xBB\xBF\xE9"},
        {"latin1", "\xE9", TextEncoding::Latin1, LineEnding::Lf, {"\xC3\xA9"}, "\xE9"},
        {"utf8 4-byte crlf", "\xF0\x9F\x98\x80\r\nx", TextEncoding::Utf8, LineEnding::Crlf, {"\xF0\x9F\x98\x80", "x"},
         "\xF0\x9F\x98\x80\r\nx"},
    };
    for (const FileCase& c : cases) {
        DecodedText t = decode_document(c.bytes);
        Document d = open_document(1, "/x/f.vhd", t.text, t.line_ending, t.encoding, 4);
        EXPECT_EQ(d.encoding, c.encoding) << c.name;
        EXPECT_EQ(d.line_ending, c.ending) << c.name;
        EXPECT_EQ(d.lines, c.lines) << c.name;
        auto out = encode_document(d);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(*out, c.saved) << c.name;
    }
    DecodedText t = decode_document("\xE9");
    Document d = open_document(1, "/x/f.vhd", t.text, t.line_ending, t.encoding, 4);
    // The é is one byte in the file but two in memory, so column 2 is the end of the line. The
    // euro sign has no Latin-1 code, and encoding has to fail and name it rather than write
    // something else in its place.
    carets(d, {P(0, 2)});
    insert_text(d, "\xE2\x82\xAC", 0);
    auto out = encode_document(d);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "the file is ISO 8859-1 (Latin-1), which has no `\xE2\x82\xAC`; remove the characters outside "
                           "it, or save the text as UTF-8 from another editor");
}

TEST(EditorFiles, IndentationAndVhdlNames) {
    auto guess = [](std::string text) {
        Document d = doc(text);
        return d.indentation;
    };
    std::string tabs, equal;
    for (int i = 0; i < 10; ++i) tabs += "\tx\n";
    for (int i = 0; i < 3; ++i) tabs += "  x\n";
    // Tabs win when more lines use them, here ten against three, and a tie goes to blanks. For the
    // width, steps of 4 and 2 seen once each give 2, while steps of a single blank are not taken
    // as a width and leave 4.
    EXPECT_TRUE(guess(tabs).tabs);
    EXPECT_FALSE(guess("\tx\n  y\n").tabs);
    EXPECT_EQ(guess("a\n    b\nc\n  d\n").width, 2u);
    EXPECT_EQ(guess("a\n b\n  c\n").width, 4u);
    EXPECT_EQ(guess("a\n   b\n").width, 3u);
    struct Name { std::string path; bool vhdl; };
    // The last extension of the file name counts, in any case. A name that is nothing but ".vhd"
    // has no extension, and one on a directory does not pass to the files in it.
    for (const Name& n : std::vector<Name>{{"design.VHD", true}, {"/a/b.Vhdl", true}, {"x.vht", true}, {"x.vho", true},
                                           {"design.vhdx", false}, {".vhd", false}, {"README", false}, {"..", false},
                                           {"/a.vhd/b", false}, {"x.\xFF" "vhd", false}})
        EXPECT_EQ(is_vhdl_path(n.path), n.vhdl) << n.path;
}

// The process id keeps test programs that run at the same time apart, and the counter keeps
// directories within one program apart. The directory and what is in it go away with the object,
// so it has to outlive the use of its files.
struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        dir = std::filesystem::temp_directory_path() / fmt::format("vexa-editor-{}-{}", ::getpid(), counter()++);
        std::filesystem::create_directories(dir);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string write(const std::string& name, std::string_view bytes) const {
        // Binary mode keeps CR and LF as given. An existing file is replaced, and the temporary
        // stream closes at the end of the statement, so the bytes are written before the path is
        // returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EditorFiles, ReloadCases) {
    TempDir t;
    std::string p = t.write("r.vhd", "a\nb\nc\n");
    auto d = load_document(1, p, 4);
    ASSERT_TRUE(d);
    ViewState other;
    other.id = 2;
    other.cursors = CursorSet{{Cursor::caret(P(3, 0))}, 0};
    d->other_views.push_back(other);
    carets(*d, {P(1, 1)});
    // `reload_document` returns an error text, so false means it worked. The same text makes no
    // undo record, but the caret still goes to column 0 of its line.
    EXPECT_FALSE(reload_document(*d, 0));
    EXPECT_TRUE(d->undo.empty());
    EXPECT_EQ(dump(d->view.cursors), "*1.0-1.0");
    EXPECT_FALSE(is_modified(*d));
    t.write("r.vhd", "x\r\n");
    EXPECT_FALSE(reload_document(*d, 1));
    EXPECT_EQ(text_of(*d), "x\n");
    EXPECT_EQ(d->line_ending, LineEnding::Crlf);
    EXPECT_EQ(dump(d->view.cursors), "*1.0-1.0");
    EXPECT_EQ(dump(d->other_views[0].cursors), "*1.0-1.0");
    EXPECT_FALSE(is_modified(*d));
    undo(*d, 2);
    EXPECT_EQ(text_of(*d), "a\nb\nc\n");
    EXPECT_TRUE(is_modified(*d));
    std::filesystem::remove(p);
    auto err = reload_document(*d, 3);
    ASSERT_TRUE(err);
    EXPECT_TRUE(err->starts_with("Could not read " + p + ": ")) << *err;
}

TEST(EditorFiles, OpenRefusalsAndSaveFailures) {
    TempDir t;
    Editor e;
    EXPECT_FALSE(open_file_in_editor(e, (t.dir / "missing.vhd").string()));
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0], "Could not open " + (t.dir / "missing.vhd").string() + ": No such file or directory");
    EXPECT_FALSE(open_file_in_editor(e, t.dir.string()));
    EXPECT_EQ(e.messages[1], "Could not open " + t.dir.string() + ": not a regular file");
    std::string fifo = (t.dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(open_file_in_editor(e, fifo));  // refused without blocking on the pipe
    EXPECT_EQ(e.messages.back(), "Could not open " + fifo + ": not a regular file");
    std::string big = (t.dir / "big.vhd").string();
    std::ofstream(big).close();
    std::filesystem::resize_file(big, (uint64_t(256) << 20) + 1);  // sparse
    EXPECT_FALSE(open_file_in_editor(e, big));
    EXPECT_EQ(e.messages.back(), "Could not open " + big + ": the file is larger than 256 MiB");
    // The length is given because a string built from the literal alone would stop at the NUL byte
    // that this case is about.
    std::string binary = t.write("binary.vhd", std::string("entity\0\x01\xff", 9));
    EXPECT_FALSE(open_file_in_editor(e, binary));
    EXPECT_EQ(e.messages.back(), "Could not open " + binary + ": not a text file (it holds NUL bytes)");
    e.messages.resize(2);
    std::string p = t.write("s.vhd", "\xE9");
    auto id = open_file_in_editor(e, p);
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 6u);  // every refused open used up an id
    Document& d = e.documents[0];
    carets(d, {P(0, 2)});
    insert_text(d, "\xE2\x82\xAC", 0);
    EXPECT_FALSE(save_document(e, 0));
    EXPECT_EQ(e.messages.back(), "Could not save " + p +
                                     ": the file is ISO 8859-1 (Latin-1), which has no `\xE2\x82\xAC`; remove the "
                                     "characters outside it, or save the text as UTF-8 from another editor.");
    EXPECT_TRUE(is_modified(d));
    // Undo takes out the character that cannot be encoded and puts the caret back behind the é, so
    // the "e" lands there and the next save succeeds.
    undo(d, 1);
    insert_text(d, "e", 2);
    EXPECT_TRUE(save_document(e, 0));
    EXPECT_EQ(read_bytes(p), "\xE9" "e");
    EXPECT_FALSE(is_modified(d));
    insert_text(d, "f", 2.1);  // never merges with the saved record
    EXPECT_EQ(d.undo.size(), 2u);
    std::string gone_dir = (t.dir / "gone").string();
    std::filesystem::create_directories(gone_dir);
    std::string g = t.write("gone/g.vhd", "x");
    ASSERT_TRUE(open_file_in_editor(e, g));
    std::filesystem::remove_all(gone_dir);
    // The reference is taken after the file is opened, since opening adds to `documents`. The
    // earlier `d` is not used from here on.
    Document& gd = e.documents[1];
    insert_text(gd, "y", 0);
    EXPECT_FALSE(save_document(e, 1));
    EXPECT_EQ(e.messages.back(), "Could not save " + g + ": No such file or directory");
    EXPECT_TRUE(is_modified(gd));
    uint64_t b = open_builtin_source(e, "ieee/std_logic_1164.vhdl", "package p is end;");
    Document* bd = e.find(b);
    ASSERT_TRUE(bd);
    EXPECT_TRUE(bd->read_only);
    EXPECT_FALSE(save_document(e, *e.index_of(b)));
    EXPECT_EQ(e.messages.back(), "ieee/std_logic_1164.vhdl is a built-in library's source and cannot be changed.");
    size_t before = e.messages.size();
    save_all_documents(e);
    EXPECT_EQ(e.messages.size(), before + 1);  // g fails again; the built-in source is skipped silently
}

TEST(EditorFiles, SavingEveryCorpusLayoutWritesTheSameBytes) {
    TempDir t;
    // The corpus is found from the path this source was compiled under, three directories up, so
    // the source tree has to be in place when the test runs.
    std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "e2e";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".vhd") continue;
        std::string base = read_bytes(entry.path().string());
        std::string lf;
        for (char c : base)
            if (c != '\r') lf += c;
        std::string crlf;
        for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // The single byte E9 before the line break is not valid UTF-8, which sends the whole file
        // down the Latin-1 path.
        std::string latin = lf + "-- \xE9\n";
        std::string no_final = lf;
        while (no_final.ends_with('\n')) no_final.pop_back();
        for (const std::string& bytes : {lf, crlf, "\xEF\xBB\xBF" + crlf, latin, no_final}) {
            std::string p = t.write("f.vhd", bytes);
            // A fresh editor for each layout makes it read the file again. One that still had
            // `f.vhd` open would return the document it already holds.
            Editor e;
            ASSERT_TRUE(open_file_in_editor(e, p));
            ASSERT_TRUE(save_document(e, 0));
            ASSERT_EQ(read_bytes(p), bytes) << entry.path();
        }
        ++files;
    }
    // Without this the test would pass if the directory held no matching file.
    EXPECT_GT(files, 0);
}

TEST(EditorFiles, RecoveryWritesEveryModifiedText) {
    TempDir t;
    std::string a = t.write("a.vhd", "a\n"), b = t.write("b.vhd", "b\n");
    Editor e;
    ASSERT_TRUE(open_file_in_editor(e, a));
    ASSERT_TRUE(open_file_in_editor(e, b));
    insert_text(e.documents[0], "x", 0);
    const char* old = std::getenv("XDG_DATA_HOME");
    // The old value is copied before the variable changes, since the pointer from `getenv` may not
    // survive `setenv`. It is put back before the first assertion on the result, because a failed
    // ASSERT leaves the test at once and the later tests would run with the changed value.
    std::string keep = old ? old : "";
    ::setenv("XDG_DATA_HOME", (t.dir / "data").c_str(), 1);
    auto dir = write_recovery_files(e);
    if (old)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(*dir, (t.dir / "data" / "vexara" / "recovery").string());
    // The recovery file is named after the full path with each slash turned into a percent sign,
    // so files of the same name from different directories do not collide.
    std::string name = a;
    for (char& c : name)
        if (c == '/') c = '%';
    EXPECT_EQ(read_bytes(*dir + "/" + name), "xa\n");
    size_t files = 0;
    for (auto& f : std::filesystem::directory_iterator(*dir)) files += f.is_regular_file();
    EXPECT_EQ(files, 1u);  // the unmodified document is not written
}

TEST(EditorDocuments, IdsViewsAndClosing) {
    TempDir t;
    std::string a = t.write("a.vhd", "a"), b = t.write("b.vhd", "b");
    Editor e;
    // Documents and views draw their ids from one counter. Document 1 and its first view share 1,
    // the split view takes 2, the next document 3, the refused open uses up 4, and the split near
    // the end gets 6.
    EXPECT_EQ(open_file_in_editor(e, a), 1u);
    EXPECT_EQ(e.documents[0].view.id, 1u);
    split_view(e, 0, false);
    EXPECT_EQ(e.documents[0].view.id, 2u);
    EXPECT_EQ(e.events.back().kind, DockRequest::Kind::SplitView);
    EXPECT_EQ(open_file_in_editor(e, b), 3u);
    std::string other_spelling = t.dir.string() + "/./" + "a.vhd";
    // A file is recognized by what it is and not by how its path is written, so the detour through
    // "." and the link both lead to the open document instead of a second copy of it.
    EXPECT_EQ(open_file_in_editor(e, other_spelling), 1u);
    std::filesystem::create_symlink(a, t.dir / "link.vhd");
    EXPECT_EQ(open_file_in_editor(e, (t.dir / "link.vhd").string()), 1u);
    EXPECT_EQ(e.documents.size(), 2u);
    EXPECT_EQ(e.focused, (FocusedView{1, 2}));  // the most recently focused view
    EXPECT_FALSE(open_file_in_editor(e, t.dir.string() + "/A.vhd"));
    EXPECT_EQ(open_file_in_editor(e, t.write("c.vhd", "")), 5u);
    // Closing the current view makes the other one current, so the document keeps a view as long
    // as one is left.
    close_view(e, 1, 2);
    EXPECT_EQ(e.documents[0].view.id, 1u);
    EXPECT_TRUE(e.documents[0].other_views.empty());
    e.events.clear();
    split_view(e, 0, true);
    // Closing a document asks for each of its tabs to close, the current view 6 first and then
    // view 1, and the focus moves to a document that is still open.
    close_document(e, 1);
    ASSERT_EQ(e.events.size(), 3u);
    EXPECT_EQ(e.events[1].kind, DockRequest::Kind::CloseTab);
    EXPECT_EQ(e.events[1].view, 6u);
    EXPECT_EQ(e.events[2].view, 1u);
    EXPECT_EQ(e.focused, (FocusedView{5, 5}));
    close_view(e, 99, 1);  // stale ids change nothing
    EXPECT_EQ(e.documents.size(), 2u);
}

TEST(EditorHighlight, ClassesAndCommentStates) {
    // Writes each span as its text and the number of its class. Blanks get no span, so they do not
    // show up in the result.
    auto classes = [](std::string_view line, bool in = false) {
        std::string out;
        for (const HighlightSpan& s : highlight_line(line, in).spans)
            out += fmt::format("{}:{} ", line.substr(s.start, s.end - s.start), int(s.cls));
        return out;
    };
    // The same word gets a different class by its place: `range` after a tick is an attribute, 5,
    // and on its own a keyword, 0. The tick itself is 7 here, while in 'a' further down it belongs
    // to a character literal.
    EXPECT_EQ(classes("s'length x'range range"), "s:8 ':7 length:5 x:8 ':7 range:5 range:0 ");
    EXPECT_EQ(classes("vunit property sequence"), "vunit:6 property:6 sequence:6 ");
    EXPECT_EQ(classes("-- psl assert x;"), "-- psl assert x;:1 ");
    EXPECT_EQ(classes("x\"0F\" 'a' \"s\" 16#FF# 3.5"), "x\"0F\":3 'a':3 \"s\":2 16#FF#:4 3.5:4 ");
    EXPECT_EQ(classes("a -> b"), "a:8 ->:6 b:8 ");
    EXPECT_EQ(classes("still */ x", true), "still */:1 x:8 ");
    EXPECT_TRUE(highlight_line("/*/", false).ends_in_comment);
    EXPECT_FALSE(highlight_line("/**/", false).ends_in_comment);
    EXPECT_TRUE(highlight_line("x := 1; /* open", false).ends_in_comment);
    EXPECT_TRUE(highlight_line("", true).ends_in_comment);
    EXPECT_TRUE(highlight_line("", true).spans.empty());

    std::string text;
    for (int i = 0; i < 101; ++i) text += "x;\n";
    Document d = doc(text);
    // Asking for a line needs the comment state of the lines above it. Plain lines such as number
    // 50 get just their state and no spans, which keeps a jump far down a file cheap.
    highlighted_line(d, 100);
    EXPECT_EQ(d.comment_states.size(), 101u);
    EXPECT_EQ(d.line_cache.size(), 101u);
    EXPECT_FALSE(d.line_cache[50].spans);
    Document c = doc("a /* b\nc\nd */ e\nf");
    SpanList l2 = highlighted_line(c, 2);
    EXPECT_TRUE(c.line_cache[0].spans && c.line_cache[1].spans);
    EXPECT_EQ((*l2)[0].cls, HighlightClass::Comment);
    EXPECT_EQ(highlighted_line(c, 2).get(), l2.get());
    carets(c, {P(1, 0)});
    insert_text(c, "z", 0);
    EXPECT_EQ(c.line_cache.size(), 1u);
    EXPECT_EQ(c.comment_states.size(), 1u);
    Document s = doc("x := \"/*\"; -- /*\ny");
    highlighted_line(s, 1);
    EXPECT_TRUE(s.line_cache[0].spans);
    EXPECT_FALSE(s.comment_states[0]);
    EXPECT_EQ(syntax_rgb(0, HighlightClass::Keyword), 0x79A8FFu);
    EXPECT_EQ(syntax_rgb(0, HighlightClass::Comment), 0x7F8792u);
}

// A plain string model with its own position mapping, against random batches, typing, blocks,
// undo and redo.
struct Model {
    std::string text;
    // Walks to the line by its line breaks and adds the byte column: in "ab\ncd" the position (1,
    // 1) is 3 + 1 = 4. The line must exist in the text, as a failed search would wrap the offset
    // round to 0.
    uint64_t offset(TextPos p) const {
        uint64_t o = 0, line = 0;
        while (line < p.line) {
            o = text.find('\n', o) + 1;
            ++line;
        }
        return o + p.column;
    }
};

TEST(EditorDifferential, RandomEditsUndoRedo) {
    // The fixed seed makes each run take the same steps, so the round and step shown on a failure
    // are enough to find it again.
    std::mt19937 rng(78);
    const std::vector<std::string> pieces = {"a", "\n", "\xC3\xA9", "\xF0\x9F\x98\x80", "xy\nz", "\t", "", "--", "\n\n"};
    for (int round = 0; round < 60; ++round) {
        Document d = doc("start\nline two\n\xC3\xA9t\xC3\xA9\n");
        // Holds the expected text at each undo depth, the start text at the bottom and the present
        // one on top. It therefore has to stay one longer than the undo list.
        std::vector<std::string> history{text_of(d)};
        std::optional<CursorSet> first_before;
        double time = 0;
        for (int step = 0; step < 40; ++step) {
            // About one step in three comes after a pause of 2 s, which closes the record on top;
            // the others follow after 0.1 s and may merge into it. Both ways of building the
            // history get mixed.
            time += (rng() % 3 == 0) ? 2.0 : 0.1;
            std::string before = text_of(d);
            CursorSet before_cursors = d.view.cursors;
            uint64_t undo_size = d.undo.size();
            int what = int(rng() % 5);
            Model m{before};
            std::string want;
            if (what <= 1) {
                // A random sorted batch on character boundaries.
                std::vector<TextPos> pts;
                for (int k = 0; k < 4; ++k) {
                    uint64_t l = rng() % d.lines.size();
                    // The column is moved back to the start of a character, because a batch that
                    // cuts through one is refused.
                    uint64_t c = floor_boundary(d.lines[l], rng() % (d.lines[l].size() + 1));
                    pts.push_back({l, c});
                }
                // Four sorted points taken in pairs make two ranges that are in order and do not
                // overlap, as a batch must be. Equal points give plain insertions.
                std::sort(pts.begin(), pts.end());
                std::vector<RangeEdit> batch{{pieces[rng() % pieces.size()], pts[0], pts[1]},
                                             {pieces[rng() % pieces.size()], pts[2], pts[3]}};
                want = before;
                // The model works from the last edit to the first, because its offsets come from
                // the text before the batch, and a change further back leaves the earlier ones
                // valid.
                for (int k = 1; k >= 0; --k)
                    want.replace(m.offset(batch[k].start), m.offset(batch[k].end) - m.offset(batch[k].start), batch[k].text);
                apply_edit_batch(d, batch, d.view.cursors, EditKind::Other, time);
            } else if (what == 2) {
                std::string p = pieces[rng() % pieces.size()];
                uint64_t l = rng() % d.lines.size();
                carets(d, {TextPos{l, floor_boundary(d.lines[l], rng() % (d.lines[l].size() + 1))}});
                want = before;
                want.insert(m.offset(d.view.cursors.main().head), p);
                // `carets` has just replaced the cursors, so the copy from the top of the loop is
                // out of date. Undo has to restore the ones that were there right before the edit.
                before_cursors = d.view.cursors;
                typed_text(d, p, time);
                if (p.empty() || p == "\n") want = before;
            } else if (what == 3) {
                uint64_t l = rng() % d.lines.size();
                // The last row may lie beyond the text, and the columns may lie past short lines
                // or run backwards, so clipping, padding and reversed blocks all occur.
                set_cursors(d, {l, rng() % 6, std::min<uint64_t>(l + 2, d.lines.size() + 1), rng() % 6});
                before_cursors = d.view.cursors;
                insert_text(d, "|", time);
                want = text_of(d);  // block padding is checked by the undo below
            } else {
                if (!d.undo.empty() && rng() % 2) {
                    undo(d, time);
                    // The undo and this pop keep the two stacks in step, and the `continue` skips
                    // the bookkeeping below, which is for edits.
                    history.pop_back();
                    ASSERT_EQ(text_of(d), history.back());
                    continue;
                }
                want = before;
                key_delete(d, rng() % 2, rng() % 2, time);
                want = text_of(d);
            }
            ASSERT_EQ(text_of(d), want) << round << " " << step;
            if (undo_size == 0 && d.undo.size() == 1) first_before = before_cursors;
            // A longer undo list means a new record and a new entry. The same length with a
            // changed text means the edit merged, so the top entry is replaced. An edit without
            // effect touches neither.
            if (d.undo.size() > undo_size)
                history.push_back(text_of(d));
            else if (d.undo.size() == undo_size && !d.undo.empty() && text_of(d) != before)
                history.back() = text_of(d);  // merged into the top step
        }
        // Going all the way down must give the start text, unmodified, with the cursors from
        // before the first record. Redoing the same number of steps must then lead back to exactly
        // this text.
        std::string final_text = text_of(d);
        size_t steps = d.undo.size();
        while (!d.undo.empty()) undo(d, 1000);
        EXPECT_EQ(text_of(d), "start\nline two\n\xC3\xA9t\xC3\xA9\n");
        EXPECT_FALSE(is_modified(d));
        if (first_before) {
            EXPECT_EQ(dump(d.view.cursors), dump(*first_before));
        }
        for (size_t i = 0; i < steps; ++i) redo(d, 1001);
        EXPECT_EQ(text_of(d), final_text);
    }
}

}  // namespace
}  // namespace vexa::gui
