// Find in a document, the go-to text, the fold ranges of VHDL texts and the fold commands.
#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "gui/editor/bars.h"
#include "gui/editor/block.h"
#include "gui/editor/brackets.h"
#include "gui/editor/context_menu.h"
#include "gui/editor/cursor.h"
#include "gui/editor/doc.h"
#include "gui/editor/find.h"
#include "gui/editor/fold.h"
#include "gui/editor/minimap.h"
#include "gui/editor/mod.h"
#include "gui/editor/view.h"
#include "gui/look/icons.h"
#include "gui/unicode.h"

namespace vexa::gui {
namespace {

using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

Document doc(std::string_view text, std::string path = "/t/a.vhd") {
    return open_document(1, std::move(path), text, LineEnding::Lf, TextEncoding::Utf8, 4);
}

FindBar bar(std::string query) {
    FindBar b;
    b.query = std::move(query);
    return b;
}

TEST(FindMatches, Cases) {
    struct Case {
        std::string_view text, query;
        bool match_case, word;
        Ranges want;
    };
    const Case cases[] = {
        {"abab", "ab", true, false, {{0, 2}, {2, 4}}},
        {"aaa", "aa", true, false, {{0, 2}}},
        {"abc", "", false, false, {}},
        {"ab", "abc", false, false, {}},
        {"SIGNAL s", "Signal", false, false, {{0, 6}}},
        {"SIGNAL s", "Signal", true, false, {}},
        {"\xc3\x89x", "\xc3\xa9x", false, false, {}},  // É and é differ without match case
        {"foo_bar foo", "foo", false, true, {{8, 11}}},
        {"\xc3\xa9x", "x", false, true, {}},
        {"x1", "x", false, true, {}},
        {"x-y", "x", false, true, {{0, 1}}},
        {"y-x", "x", false, true, {{2, 3}}},
        {"aaa aa", "aa", false, true, {{4, 6}}},
        {"a\nb", "a\nb", false, false, {{0, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_matches(c.text, c.query, c.match_case, c.word), c.want) << c.text << " / " << c.query;
}

Ranges naive(std::string_view text, std::string_view query, bool match_case, bool word) {
    Ranges out;
    if (query.empty() || query.size() > text.size()) return out;
    auto fold = [&](char c) { return !match_case && c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    auto word_char_at = [&](size_t i) {
        size_t p = i;
        return is_word_char(decode_utf8(text, p));
    };
    size_t p = 0;
    while (p + query.size() <= text.size()) {
        bool eq = true;
        for (size_t k = 0; k < query.size() && eq; ++k) eq = fold(text[p + k]) == fold(query[k]);
        if (!eq) {
            ++p;
            continue;
        }
        size_t e = p + query.size();
        bool ok = true;
        if (word) {
            if (p > 0) {
                size_t j = p - 1;
                while (j > 0 && (uint8_t(text[j]) & 0xC0) == 0x80) --j;
                ok = !word_char_at(j);
            }
            if (ok && e < text.size()) ok = !word_char_at(e);
        }
        if (ok) {
            out.emplace_back(p, e);
            p = e;
        } else {
            ++p;
        }
    }
    return out;
}

TEST(FindMatches, AgreesWithANaiveSearch) {
    const std::string_view pieces[] = {"a", "A", "b", "_", " ", "-", "\xc3\xa9", "\xc3\x89", "1", "\xe2\x82\xac", "x"};
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        auto make = [&](int n) {
            std::string s;
            for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
            return s;
        };
        std::string text = make(int(rng() % 14)), query = make(1 + int(rng() % 3));
        bool mc = rng() % 2, w = rng() % 2;
        EXPECT_EQ(find_matches(text, query, mc, w), naive(text, query, mc, w)) << text << " / " << query << mc << w;
    }
}

TEST(DocumentMatches, CacheCapAndEdits) {
    Document d = doc("abc abc\nxyz abc");
    EXPECT_TRUE(document_matches(d, false, false).empty());  // the bar is closed
    d.view.find_bar = bar("abc");
    EXPECT_EQ(document_matches(d, false, false),
              (std::vector<MatchRange>{{{0, 0}, {0, 3}}, {{0, 4}, {0, 7}}, {{1, 4}, {1, 7}}}));
    const auto* first = &document_matches(d, false, false);
    EXPECT_EQ(first, &document_matches(d, false, false));
    d.lines[1] = "xyz";
    ++d.revision;
    EXPECT_EQ(document_matches(d, false, false).size(), 2u);
    d.view.find_bar->query = "a\nb";
    EXPECT_TRUE(document_matches(d, false, false).empty());

    Document big = doc(std::string(150000, 'a'));
    big.view.find_bar = bar("a");
    const auto& m = document_matches(big, true, false);
    ASSERT_EQ(m.size(), 100000u);
    EXPECT_EQ(m.back().start, (TextPos{0, 99999}));
}

TEST(DocumentMatches, NextPreviousAndWrapping) {
    Document d = doc("foo x foo\nfoo");
    d.view.find_bar = bar("foo");
    select_range(d, 0, 1);  // a caret inside the first match
    EXPECT_TRUE(find_next_in_document(d, false, false, true));
    EXPECT_EQ(d.view.cursors.main().start(), (TextPos{0, 6}));
    EXPECT_TRUE(find_next_in_document(d, false, false, true));
    EXPECT_EQ(d.view.cursors.main().start(), (TextPos{1, 0}));
    EXPECT_TRUE(find_next_in_document(d, false, false, true));  // wraps
    EXPECT_EQ(d.view.cursors.main().start(), (TextPos{0, 0}));
    EXPECT_EQ(selection_match_index(document_matches(d, false, false), d.view.cursors.main()), 0u);
    EXPECT_TRUE(find_next_in_document(d, false, false, false));  // back from the first: the last
    EXPECT_EQ(d.view.cursors.main().start(), (TextPos{1, 0}));
    select_range(d, 0, 6);  // a caret at a match's start: forward takes it
    EXPECT_TRUE(find_next_in_document(d, false, false, true));
    EXPECT_EQ(d.view.cursors.main().start(), (TextPos{0, 6}));
    select_range(d, 0, 5);
    EXPECT_FALSE(selection_match_index(document_matches(d, false, false), d.view.cursors.main()));

    Document one = doc("a foo b");
    one.view.find_bar = bar("foo");
    for (bool fwd : {true, false}) {
        EXPECT_TRUE(find_next_in_document(one, false, false, fwd));
        EXPECT_EQ(one.view.cursors.main().start(), (TextPos{0, 2}));
    }
    // A closed bar opens from the single-line selection, or empty.
    Document c = doc("ab ab");
    select_range(c, 0, 0, TextPos{0, 2});
    EXPECT_TRUE(find_next_in_document(c, false, false, true));
    ASSERT_TRUE(c.view.find_bar);
    EXPECT_EQ(c.view.find_bar->query, "ab");
    EXPECT_EQ(c.view.cursors.main().start(), (TextPos{0, 3}));
    Document e = doc("ab ab");
    EXPECT_FALSE(find_next_in_document(e, false, false, true));
    ASSERT_TRUE(e.view.find_bar);
    EXPECT_EQ(e.view.find_bar->query, "");
}

TEST(GotoText, Grammar) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += fmt::format("line {}\n", i);
    text += "\tab";
    Document d = doc(text);
    d.view.tab_width = 4;
    struct Case {
        std::string_view text;
        std::optional<TextPos> want;
    };
    const Case cases[] = {
        {"12", TextPos{11, 0}},      {"12:5", TextPos{11, 4}},   {"12,5", TextPos{11, 4}},
        {" 12 : 5 ", TextPos{11, 4}}, {"0", TextPos{0, 0}},       {"12:0", TextPos{11, 0}},
        {"+3", TextPos{2, 0}},       {"-1", std::nullopt},       {":5", std::nullopt},
        {"abc", std::nullopt},       {"   ", std::nullopt},       {"3:abc", TextPos{2, 0}},
        {"999", TextPos{30, 0}},     {"2:99", TextPos{1, 6}},     {"+", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"31:6", TextPos{30, 2}},    {"31:3", TextPos{30, 0}},    {"31:4", TextPos{30, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(goto_position(d, c.text), c.want) << c.text;
}

Ranges folds_of(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (true) {
        size_t nl = text.find('\n', at);
        lines.emplace_back(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return vhdl_fold_ranges(lines);
}

TEST(FoldRanges, Constructs) {
    struct Case {
        std::string_view name, text;
        Ranges want;
    };
    const Case cases[] = {
        {"process", "p: process (clk)\nbegin\nx <= y;\nend process;", {{0, 2}}},
        {"if adjacent", "if a then\nend if;", {}},
        {"if one line", "if a then\nx := 1;\nend if;", {{0, 1}}},
        {"elsif else", "if a then\nx;\nelsif b then\ny;\nelse\nz;\nend if;", {{0, 5}}},
        {"case", "case s is\nwhen A =>\nx <= 1;\nend case;", {{0, 2}}},
        {"package new", "package p is new work.q generic map (\nn => 1\n);\nx;", {}},
        {"procedure new", "procedure r is new s;\nx;\ny;", {}},
        {"function decl", "function f return integer;\nx;\ny;", {}},
        {"function body", "function f return integer is\nbegin\nreturn 1;\nend function;", {{0, 2}}},
        {"impure", "impure\nfunction f return integer is\nbegin\nend;", {{0, 2}}},
        {"instances", "u1: component c port map (\na => b\n);\nu2: entity work.e port map (\na => b\n);", {}},
        {"for generate", "g: for i in 0 to 3 generate\nx <= y;\nend generate;", {{0, 1}}},
        {"if generate", "h: if c generate\nx <= y;\nz <= y;\nend generate;", {{0, 2}}},
        {"directive", "`if VHDL_VERSION > \"1.0\" then process\nx;\ny;\nend;", {}},
        {"block comment", "x;\ny;\nz;\n/* a\nb\nc */\nq;", {{3, 5}}},
        {"one-line block comment", "/* a */\nx;\ny;", {}},
        {"comment lines", "  -- a\n\t-- b\n-- c\nx;", {{0, 2}}},
        {"one comment line", "-- a\nx;", {}},
        {"blank splits", "-- a\n\n-- b\nx;", {}},
        {"block comment beside process", "p: process /* a\nb */\nbegin\nx;\nend process;", {{0, 3}}},
        {"configuration",
         "configuration cfg of e is\nfor rtl\nfor all: c\nuse entity work.e;\nend for;\nend for;\nend configuration;",
         {{0, 4}, {1, 3}}},
        {"end with nothing open", "end;\nx;\ny;", {}},
        {"still open", "entity e is\nport (a : in bit);\nx;", {}},
        {"entity", "entity e is\nport (a : in bit);\nend entity;", {{0, 1}}},
        {"record", "type r is\nrecord\na : bit;\nb : bit;\nend record;", {{1, 3}}},
        {"loop", "l: while x loop\na;\nend loop;", {{0, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(folds_of(c.text), c.want) << c.name;
}

TEST(FoldRanges, RelexKeepsFoldsThatStillStart) {
    Document d = doc("p: process\nbegin\nx;\nend process;\n");
    EXPECT_EQ(d.folds.ranges, (Ranges{{0, 2}}));
    EXPECT_TRUE(toggle_fold(d, 0));
    d.lines.insert(d.lines.begin() + 2, "y;");
    ++d.revision;
    relex_document(d);
    EXPECT_EQ(d.folds.ranges, (Ranges{{0, 3}}));
    EXPECT_EQ(d.folds.collapsed, (std::vector<uint64_t>{0}));  // only its last line moved
    d.lines[4] = "x;";  // the "end" is gone
    ++d.revision;
    relex_document(d);
    EXPECT_TRUE(d.folds.collapsed.empty());
    EXPECT_TRUE(d.folds.hidden.empty());

    Document t = doc("-- a\n-- b\n", "/t/a.txt");
    EXPECT_TRUE(t.folds.ranges.empty());
}

TEST(FoldCommands, ToggleFoldAllUnfoldAll) {
    Document d = doc("architecture a of e is\nbegin\np: process\nbegin\nx;\nend process;\nend architecture;");
    EXPECT_EQ(d.folds.ranges, (Ranges{{0, 5}, {2, 4}}));
    EXPECT_FALSE(toggle_fold(d, 1));
    FoldModel before = d.folds;
    select_range(d, 4, 1);
    EXPECT_TRUE(toggle_fold(d, 2));
    EXPECT_EQ(d.view.cursors.main().head, (TextPos{2, 10}));  // out of the body, to the end of its line
    EXPECT_TRUE(toggle_fold(d, 2));
    EXPECT_EQ(d.folds.collapsed, before.collapsed);
    EXPECT_EQ(d.folds.hidden, before.hidden);

    select_range(d, 4, 1);
    d.view.cursors.cursors.push_back(Cursor::caret({6, 0}));
    fold_all(d);
    EXPECT_EQ(d.folds.collapsed, (std::vector<uint64_t>{0, 2}));
    ASSERT_EQ(d.view.cursors.cursors.size(), 1u);
    EXPECT_EQ(d.view.cursors.main().head, (TextPos{0, 0}));
    EXPECT_TRUE(d.view.focus_request);
    d.view.cursors.cursors.push_back(Cursor::caret({6, 3}));
    unfold_all(d);
    EXPECT_TRUE(d.folds.collapsed.empty());
    EXPECT_EQ(d.view.cursors.cursors.size(), 2u);

    Document plain = doc("a\nb\nc", "/t/a.txt");
    select_range(plain, 2, 1);
    fold_all(plain);
    EXPECT_EQ(plain.view.cursors.main().head, (TextPos{2, 0}));
}

TEST(FindBar, RequestsStatusAndReadOnly) {
    Document d = doc("ab x ab\nab");
    find_from_selection(d, true);
    d.view.find_bar->query = "ab";
    d.view.find_bar->replacement = "Q";
    EXPECT_EQ(find_status(d, false, false).text, "3 found");
    apply_find_requests(d, false, false, FindRequests{true}, 0);  // the query changed: from the origin
    EXPECT_EQ(find_status(d, false, false).text, "1 of 3");
    d.view.find_bar->query = "abz";
    apply_find_requests(d, false, false, FindRequests{true}, 0);
    FindStatus none = find_status(d, false, false);
    EXPECT_EQ(none.text, "No results");
    EXPECT_TRUE(none.error);
    EXPECT_EQ(d.view.cursors.main().head, (TextPos{0, 0}));
    d.view.find_bar->query = "ab";
    select_range(d, 0, 3);  // off every match: Enter in the replace field only selects
    FindRequests one;
    one.replace_one = true;
    apply_find_requests(d, false, false, one, 0);
    EXPECT_EQ(d.lines[0], "ab x ab");
    EXPECT_EQ(find_status(d, false, false).text, "2 of 3");
    apply_find_requests(d, false, false, one, 0);
    EXPECT_EQ(d.lines[0], "ab x Q");
    EXPECT_EQ(find_status(d, false, false).text, "2 of 2");
    FindRequests all;
    all.replace_all = true;
    apply_find_requests(d, false, false, all, 1);
    EXPECT_EQ(d.lines, (std::vector<std::string>{"Q x Q", "Q"}));
    EXPECT_EQ(d.view.cursors.main().head, (TextPos{0, 1}));
    EXPECT_EQ(find_status(d, false, false).text, "No results");
    d.view.find_bar->query = "Q";
    EXPECT_EQ(find_status(d, true, false).text, "3 found");

    Document ro = doc("ab ab");
    ro.read_only = true;
    find_from_selection(ro, true);
    ro.view.find_bar->query = "ab";
    apply_find_requests(ro, false, false, all, 0);
    apply_find_requests(ro, false, false, one, 0);
    EXPECT_EQ(ro.lines[0], "ab ab");
    FindRequests close;
    close.close = true;
    apply_find_requests(ro, false, false, close, 0);
    EXPECT_FALSE(ro.view.find_bar);
    EXPECT_TRUE(ro.view.focus_request);
}

TEST(GotoBarRequests, JumpOrStay) {
    Document d = doc("a\nb\nc");
    open_goto_bar(d);
    EXPECT_FLOAT_EQ(bar_strip_points(d.view), 34);
    d.view.goto_bar->text = "x";
    apply_goto_requests(d, GotoRequests{true, false});
    ASSERT_TRUE(d.view.goto_bar);  // no number: stays open with its text
    d.view.goto_bar->text = "3";
    apply_goto_requests(d, GotoRequests{true, false});
    EXPECT_FALSE(d.view.goto_bar);
    EXPECT_EQ(d.view.cursors.main().head, (TextPos{2, 0}));
    find_from_selection(d, true);
    EXPECT_FLOAT_EQ(bar_strip_points(d.view), 64);
}

TEST(StatusLine, Texts) {
    Document d = doc("\tab\ncd\nefgh\nijkl\nmnop");
    d.view.tab_width = 4;
    select_range(d, 0, 1);
    const std::string counts = "  \u00b7  " + icon_text(0xF0084) + " 0  " + icon_text(0xF0193) + " 0";
    EXPECT_EQ(status_left_text(d), "Ln 1, Col 5" + counts);
    select_range(d, 0, 2, TextPos{1, 1});  // b, the line break, c
    EXPECT_EQ(status_left_text(d), "Ln 2, Col 2  \u00b7  3 selected" + counts);
    d.view.cursors.cursors.push_back(Cursor{std::nullopt, {2, 0}, {2, 2}});
    EXPECT_EQ(status_left_text(d), "Ln 2, Col 2  \u00b7  2 cursors" + counts);
    set_cursors(d, BlockRect{2, 2, 4, 6});
    EXPECT_EQ(status_left_text(d).substr(status_left_text(d).find("  \u00b7  ")), "  \u00b7  Block: 3 lines \u00d7 4 columns" + counts);

    d.read_only = true;
    d.encoding = TextEncoding::Latin1;
    d.line_ending = LineEnding::Crlf;
    d.indentation = Indentation{false, 2};
    EXPECT_EQ(status_right_text(d), "Read-only  \u00b7  Spaces: 2  \u00b7  ISO 8859-1  \u00b7  CRLF  \u00b7  VHDL");
    Document t = doc("x", "/t/a.txt");
    t.indentation.tabs = true;
    t.encoding = TextEncoding::Utf8Bom;
    EXPECT_EQ(status_right_text(t), "Tabs  \u00b7  UTF-8 with BOM  \u00b7  LF  \u00b7  Text");
}

TEST(Minimap, ShownFromWidthAndItsWindow) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "x\n";
    Document d = doc(text);
    auto geometry = [&](float width, float height) {
        return editor_geometry(d, 13, 8, Rect{0, 0, width, height}, 1, true);
    };
    EXPECT_FALSE(geometry(420, 600).minimap_shown);
    EditorGeometry g = geometry(421, 600);
    ASSERT_TRUE(g.minimap_shown);
    EXPECT_FLOAT_EQ(g.minimap.width(), 90);
    EXPECT_FLOAT_EQ(g.minimap.right, g.vscroll.left);
    EXPECT_FALSE(editor_geometry(d, 13, 8, Rect{0, 0, 800, 600}, 1, false).minimap_shown);
    // 1001 rows, 300 fit: the window slides with the scroll offset, both ends reached together.
    d.view.scroll_y = 0;
    EXPECT_EQ(minimap_window(d, g).first, 0u);
    EXPECT_EQ(minimap_window(d, g).fit, 300u);
    d.view.scroll_y = scroll_range_y(d, g);
    EXPECT_EQ(minimap_window(d, g).first, 1001u - 300u);
    // A press brings its row to the middle of the text area.
    d.view.scroll_y = 0;
    float y = minimap_scroll_at(d, g, 100);  // minimap row 50
    EXPECT_FLOAT_EQ(y, 50 * g.row_height - g.text.height() / 2);
    Document small = doc("a\nb\nc");
    small.view.scroll_y = 40;
    EditorGeometry sg = editor_geometry(small, 13, 8, Rect{0, 0, 800, 600}, 1, true);
    EXPECT_EQ(minimap_window(small, sg).first, 0u);
    EXPECT_EQ(minimap_window(small, sg).fit, 3u);
}

TEST(ContextMenu, ItemsAndActions) {
    Document d = doc("ab\ncd");
    std::string order;
    for (const ContextItem& i : context_menu_items(d)) order += std::string(i.label) + (i.enabled ? "" : "(off)") + (i.separator_after ? " | " : ", ");
    EXPECT_EQ(order, "Cut, Copy, Paste | Select all, Toggle comment | Split right, Split down, ");
    Document ro = doc("x");
    ro.read_only = true;
    order.clear();
    for (const ContextItem& i : context_menu_items(ro)) order += std::string(i.label) + (i.enabled ? "" : "(off)") + ", ";
    EXPECT_EQ(order, "Cut(off), Copy, Paste(off), Select all, Toggle comment(off), Split right, Split down, ");

    std::optional<std::string> lines;
    select_range(d, 1, 1);
    EXPECT_EQ(run_context_action(d, ContextAction::Copy, 0, lines), "cd\n");  // no selection: the whole line
    EXPECT_EQ(lines, "cd\n");
    select_range(d, 0, 0, TextPos{0, 1});
    EXPECT_EQ(run_context_action(d, ContextAction::Copy, 0, lines), "a");
    EXPECT_FALSE(lines);
    EXPECT_FALSE(run_context_action(d, ContextAction::Paste, 0, lines));
    EXPECT_TRUE(d.view.paste_request);
    EXPECT_TRUE(d.view.focus_request);
    run_context_action(d, ContextAction::SelectAll, 0, lines);
    EXPECT_EQ(d.view.cursors.main().end(), (TextPos{1, 2}));
    run_context_action(d, ContextAction::ToggleComment, 0, lines);
    EXPECT_EQ(d.lines, (std::vector<std::string>{"-- ab", "-- cd"}));
    run_context_action(d, ContextAction::SplitDown, 0, lines);
    EXPECT_EQ(d.view.split_request, 1);
    select_range(d, 0, 1);
    EXPECT_EQ(run_context_action(d, ContextAction::Cut, 1, lines), "-- ab\n");
    EXPECT_EQ(d.lines, (std::vector<std::string>{"-- cd"}));
    run_context_action(ro, ContextAction::Cut, 0, lines);
    run_context_action(ro, ContextAction::ToggleComment, 0, lines);
    EXPECT_EQ(ro.lines, (std::vector<std::string>{"x"}));
    Document empty = doc("");
    run_context_action(empty, ContextAction::SelectAll, 0, lines);
    EXPECT_TRUE(empty.view.cursors.main().empty());
}

TEST(Brackets, PairsOfCodeOnly) {
    Document d = doc("x := f(a, (b));\n-- ( in a comment\ns <= \"(\" & g(c)\n  & h;");
    auto at = [&](uint64_t l, uint64_t c) {
        select_range(d, l, c);
        return bracket_pair(d);
    };
    using Pair = std::optional<std::pair<TextPos, TextPos>>;
    EXPECT_EQ(at(0, 7), (Pair{{{0, 6}, {0, 13}}}));   // after "(": the bracket before the caret
    EXPECT_EQ(at(0, 6), (Pair{{{0, 6}, {0, 13}}}));   // before "(": the one after it
    EXPECT_EQ(at(0, 14), (Pair{{{0, 13}, {0, 6}}}));  // after the last ")"
    EXPECT_EQ(at(0, 10), (Pair{{{0, 10}, {0, 12}}}));
    EXPECT_EQ(at(1, 4), Pair{});                        // in a comment
    EXPECT_EQ(at(2, 7), Pair{});                        // in a string
    EXPECT_EQ(at(2, 14), (Pair{{{2, 14}, {2, 12}}}));  // before ")": the one after the caret
    select_range(d, 0, 6, TextPos{0, 7});
    EXPECT_EQ(bracket_pair(d), Pair{});  // a selection
    Document b = doc("a)(b");
    select_range(b, 0, 2);
    EXPECT_EQ(bracket_pair(b), Pair{});  // ")" before the caret, no partner before it
    Document m = doc("(x)(y)");
    select_range(m, 0, 3);  // between ")" and "(": the bracket before the caret
    EXPECT_EQ(bracket_pair(m), (Pair{{{0, 2}, {0, 0}}}));
    std::string far = "f(\n";
    for (int i = 0; i < 3000; ++i) far += "x\n";
    Document f = doc(far + ")");
    select_range(f, 0, 2);
    EXPECT_EQ(bracket_pair(f), Pair{});  // 3001 lines away
    Document g = doc(far.substr(0, far.size() - 4) + ")");
    select_range(g, 0, 2);
    EXPECT_EQ(bracket_pair(g), (Pair{{{0, 1}, {2999, 0}}}));
}

TEST(FindBar, ASplitViewStartsWithoutABar) {
    Editor e;
    e.documents.push_back(doc("ab ab"));
    e.next_view_id = 2;  // id 1 is the document's
    Document& d = e.documents[0];
    e.focused = FocusedView{d.id, d.view.id};
    find_from_selection(d, true);
    d.view.find_bar->query = "ab";
    (void)document_matches(d, false, false);
    split_view(e, 0, false);
    EXPECT_FALSE(d.view.find_bar);
    EXPECT_FALSE(d.view.goto_bar);
    EXPECT_FALSE(d.view.match_cache);
    ASSERT_EQ(d.other_views.size(), 1u);
    ASSERT_TRUE(d.other_views[0].find_bar);  // the view it was split from keeps its own
    EXPECT_EQ(d.other_views[0].find_bar->query, "ab");
}

}  // namespace
}  // namespace vexa::gui
