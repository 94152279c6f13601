/*
 * Turns editing actions into batches of range edits over the cursors of a document and works out
 * where the cursors land. The usual path gathers one RangeEdit per cursor or line, builds an
 * EditMap from the batch, maps old positions through it into a new CursorSet and hands both to
 * apply_edit_batch. While a block selection is current, inserting, tabs, deleting, cut and paste
 * go through the block functions instead. Copy and cut record whole-line text, which paste later
 * compares with its input to choose line-wise pasting. Much of the code relies on the cursors
 * being in text order.
 */
#include "gui/editor/commands.h"

#include <algorithm>

#include "gui/editor/block.h"
#include "gui/editor/cursor.h"
#include "gui/editor/find.h"
#include "gui/editor/fold.h"
#include "gui/editor/highlight.h"
#include "gui/unicode.h"

namespace vexa::gui {

namespace {

// Decodes a single character and checks that it used up all the bytes, so a two-byte letter counts
// as one character. A line break is excluded, which keeps it from being filed as Typing.
bool is_one_char(std::string_view s) {
    if (s.empty() || s == "\n") return false;
    size_t p = 0;
    decode_utf8(s, p);
    return p == s.size();
}

uint64_t leading_blanks(std::string_view l) {
    uint64_t i = 0;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    return i;
}

// The result is a byte offset, not a character count. It moves past a character only once that is
// known to be white space, and unlike leading_blanks it accepts more than space and tab.
uint64_t leading_white(std::string_view l) {
    size_t i = 0;
    while (i < l.size()) {
        size_t p = i;
        if (!is_white_space(decode_utf8(l, p))) break;
        i = p;
    }
    return i;
}

bool blank_line(std::string_view l) { return leading_white(l) == l.size(); }

std::string step_text(const Document& d) {
    // A width of 0 is treated as 1, so an indentation step is never empty.
    return d.indentation.tabs ? std::string("\t") : std::string(std::max<uint64_t>(d.indentation.width, 1), ' ');
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Skipping the '\n' after a '\r' keeps a pair from becoming two breaks: "a\r\nb\rc" turns into
// "a\nb\nc".
void normalize_breaks(std::string& t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += '\n';
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            out += t[i];
        }
    }
    t = std::move(out);
}

}  // namespace

// Pairs text i with cursor i and ignores any surplus on either side. Each new caret comes from
// mapping the old end of an edit through the batch, so shifts caused by the other edits are
// included.
void replace_selections(Document& d, const std::vector<std::string>& texts, EditKind kind, double time) {
    const CursorSet& cs = d.view.cursors;
    std::vector<RangeEdit> batch;
    size_t n = std::min(texts.size(), cs.cursors.size());
    for (size_t i = 0; i < n; ++i) batch.push_back({texts[i], cs.cursors[i].start(), cs.cursors[i].end()});
    // The primary index below is limited by size() - 1, which would wrap around for an empty set.
    if (batch.empty()) return;
    EditMap map = build_edit_map(batch);
    CursorSet after;
    for (const EditMapEntry& e : map) after.cursors.push_back(Cursor::caret(map_rule_a(map, e.old_end)));
    after.primary = std::min<uint64_t>(cs.primary, after.cursors.size() - 1);
    apply_edit_batch(d, batch, std::move(after), kind, time);
}

// Leaves one caret per edit, mapped from the edit's old start, where replace_selections uses the
// old end. Cursors whose ranges were merged beforehand therefore end up as one caret.
void apply_range_edits(Document& d, const std::vector<RangeEdit>& batch, double time, EditKind kind) {
    if (batch.empty() || d.read_only) return;
    EditMap map = build_edit_map(batch);
    CursorSet after;
    for (const EditMapEntry& e : map) after.cursors.push_back(Cursor::caret(map_rule_b(map, e.old_start)));
    after.primary = std::min<uint64_t>(d.view.cursors.primary, after.cursors.size() - 1);
    apply_edit_batch(d, batch, std::move(after), kind, time);
}

// Gives ordered ranges that do not overlap. On one line, 2-5 and 4-8 become 2-8, while 2-5 and 5-8
// only touch and stay apart. A merged edit keeps the first text and drops the later one, so this
// suits deletions, which is what the callers here pass.
std::vector<RangeEdit> sort_and_merge_edits(std::vector<RangeEdit> edits) {
    std::stable_sort(edits.begin(), edits.end(), [](const RangeEdit& a, const RangeEdit& b) {
        if (a.start != b.start) return a.start < b.start;
        return a.end < b.end;
    });
    std::vector<RangeEdit> out;
    for (RangeEdit& e : edits) {
        if (!out.empty()) {
            RangeEdit& l = out.back();
            // The second test catches repeated empty ranges at one position, which the overlap
            // test misses because their start equals their end.
            if (e.start < l.end || (e.start == e.end && e.start == l.start)) {
                l.end = std::max(l.end, e.end);
                continue;
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

void insert_text(Document& d, std::string_view text, double time) {
    // The kind is settled by the whole text, so a longer string inserted in one go is not marked
    // as Typing.
    EditKind kind = is_one_char(text) ? EditKind::Typing : EditKind::Other;
    std::vector<std::string> texts(d.view.cursors.cursors.size(), std::string(text));
    if (block_is_current(d))
        block_replace(d, d.view.block->rect, texts, kind, time);
    else
        replace_selections(d, texts, kind, time);
}

// With nothing selected, the text is the full line of each caret, each ending in a break.
// Otherwise it is the selections joined by breaks, with none after the last.
CopiedText selected_text(const Document& d) {
    const CursorSet& cs = d.view.cursors;
    if (cs.cursors.empty()) return {std::string(), true};
    bool all_carets = std::all_of(cs.cursors.begin(), cs.cursors.end(), [](const Cursor& c) { return c.empty(); });
    if (all_carets) {
        std::string out;
        std::optional<uint64_t> prev;
        for (const Cursor& c : cs.cursors) {
            // Comparing with the previous line alone is enough to drop duplicates, because carets
            // on the same line are neighbours in text order.
            if (prev && *prev == c.head.line) continue;
            prev = c.head.line;
            out += d.lines[c.head.line];
            out += '\n';
        }
        return {out, true};
    }
    std::string out;
    bool first = true;
    bool block = block_is_current(d);
    for (const Cursor& c : cs.cursors) {
        // Empty rows of a block still count, so rows "ab", "" and "cd" give "ab\n\ncd" and the
        // number of rows is kept. Empty cursors outside a block add nothing.
        if (!block && c.empty()) continue;
        if (!first) out += '\n';
        first = false;
        out += text_between(d.lines, c.start(), c.end());
    }
    return {out, false};
}

CopiedText cut_selections(Document& d, double time) {
    // The text has to be taken before the edits remove it; a read-only document still returns it
    // but stays unchanged.
    CopiedText c = selected_text(d);
    if (d.read_only) return c;
    if (c.whole_lines) {
        std::vector<RangeEdit> edits;
        uint64_t last = d.lines.size() - 1;
        for (const Cursor& k : d.view.cursors.cursors) {
            uint64_t l = k.head.line;
            // A removed line takes one break with it: the one after it, or for the last line the
            // one before it. With lines "a" and "b", cutting the second deletes from {0, 1} to {1,
            // 1}. A sole line is just emptied, since a document keeps at least one line.
            if (l < last)
                edits.push_back({std::string(), {l, 0}, {l + 1, 0}});
            else if (l > 0)
                edits.push_back({std::string(), {l - 1, d.lines[l - 1].size()}, {l, d.lines[l].size()}});
            else
                edits.push_back({std::string(), {0, 0}, {0, d.lines[0].size()}});
        }
        // Several carets on one line produce the same range repeatedly, so the ranges must be
        // merged before they form a batch.
        apply_range_edits(d, sort_and_merge_edits(std::move(edits)), time, EditKind::Other);
    } else if (block_is_current(d)) {
        block_delete(d, d.view.block->rect, BlockDeleteMode::SelectionsOnly, time);
    } else {
        replace_selections(d, std::vector<std::string>(d.view.cursors.cursors.size()), EditKind::Other, time);
    }
    return c;
}

// Returns line numbers in rising order without repeats, provided the cursors are in text order.
std::vector<uint64_t> lines_of_cursors(const CursorSet& set) {
    std::vector<uint64_t> out;
    for (const Cursor& c : set.cursors) {
        uint64_t a = c.start().line, b = c.end().line;
        if (b > a && c.end().column == 0) --b;
        if (!out.empty() && a <= out.back()) a = out.back() + 1;
        for (uint64_t l = a; l <= b; ++l) out.push_back(l);
    }
    return out;
}

// Carries cursors across a batch with their direction kept. A selection maps its start by one rule
// and its end by the other, while a caret uses the end's rule for both, so it stays a caret.
CursorSet remap_cursors(const EditMap& map, const CursorSet& set) {
    CursorSet out = set;
    for (Cursor& c : out.cursors) {
        if (c.empty()) {
            c.anchor = c.head = map_rule_a(map, c.head);
        } else {
            // Direction and both ends are read before anchor and head are overwritten, since they
            // depend on those fields.
            bool fwd = c.forward();
            TextPos s = map_rule_b(map, c.start()), e = map_rule_a(map, c.end());
            c.anchor = fwd ? s : e;
            c.head = fwd ? e : s;
        }
        c.preferred_column.reset();
    }
    // Edits can bring cursors together, so the set is ordered and merged again.
    normalize_cursors(out);
    return out;
}

// Removes markers only if every non-blank line has one; otherwise all of them get another.
// Toggling "-- a" and "b" gives "-- -- a" and "-- b", and toggling again restores both. Blank
// lines neither count nor change.
void toggle_line_comment(Document& d, double time) {
    std::vector<uint64_t> lines;
    for (uint64_t l : lines_of_cursors(d.view.cursors))
        if (!blank_line(d.lines[l])) lines.push_back(l);
    if (lines.empty()) return;
    auto commented = [&](uint64_t l) {
        uint64_t w = leading_white(d.lines[l]);
        return std::string_view(d.lines[l]).substr(w).starts_with("--");
    };
    std::vector<RangeEdit> batch;
    if (std::all_of(lines.begin(), lines.end(), commented)) {
        for (uint64_t l : lines) {
            uint64_t w = leading_white(d.lines[l]);
            uint64_t e = w + 2;
            // At most one space after the marker goes with it, matching the "-- " that is
            // inserted, so deeper indentation inside the comment survives.
            if (e < d.lines[l].size() && d.lines[l][e] == ' ') ++e;
            batch.push_back({std::string(), {l, w}, {l, e}});
        }
    } else {
        // Takes the smallest indentation so the markers line up: lines indented by 2 and 6 blanks
        // both get theirs at column 2.
        uint64_t c = UINT64_MAX;
        for (uint64_t l : lines) c = std::min(c, leading_blanks(d.lines[l]));
        for (uint64_t l : lines) batch.push_back({"-- ", {l, c}, {l, c}});
    }
    EditMap map = build_edit_map(batch);
    apply_edit_batch(d, batch, remap_cursors(map, d.view.cursors), EditKind::Other, time);
}

// Puts the same text into each range and leaves a single caret, mapped from the end of the first
// range passed in.
void replace_ranges(Document& d, const std::vector<std::pair<TextPos, TextPos>>& ranges, std::string_view text, double time) {
    if (d.read_only || ranges.empty()) return;
    std::vector<RangeEdit> batch;
    for (auto [s, e] : ranges) batch.push_back({std::string(text), s, e});
    EditMap map = build_edit_map(batch);
    CursorSet after{{Cursor::caret(map_rule_a(map, ranges.front().second))}, 0};
    apply_edit_batch(d, batch, std::move(after), EditKind::Other, time);
}

// Judges by the last piece of text that is not a comment, so a trailing comment does not hide an
// opener. For a closing parenthesis or an arrow the first word decides as well.
bool opens_block(std::string_view t) {
    std::vector<HighlightSpan> spans;
    for (const HighlightSpan& s : highlight_line(t, false).spans)
        if (s.cls != HighlightClass::Comment) spans.push_back(s);
    if (spans.empty()) return false;
    auto text = [&](const HighlightSpan& s) { return lower_ascii(t.substr(s.start, s.end - s.start)); };
    const HighlightSpan& l = spans.back();
    std::string last = text(l);
    std::optional<std::string> first = text(spans[0]);
    // A leading label is skipped: in "p : process (clk)" the first word becomes "process", so the
    // final ")" opens a block. With nothing after the colon, first is empty and matches no word.
    if (spans.size() >= 2 && text(spans[1]) == ":") first = spans.size() >= 3 ? std::optional(text(spans[2])) : std::nullopt;
    if (l.cls == HighlightClass::Keyword) {
        static constexpr std::string_view kOpeners[] = {"is", "then", "else", "loop", "begin", "units",
                                                        "block", "record", "process", "generate", "protected"};
        return std::find(std::begin(kOpeners), std::end(kOpeners), last) != std::end(kOpeners);
    }
    if (l.cls == HighlightClass::Delimiter)
        return last == "(" || (last == ")" && first == "process") || (last == "=>" && first == "when");
    return false;
}

// Gives each new line the indentation of the old one, plus one step if the text before the cursor
// opens a block.
void key_enter(Document& d, double time) {
    const CursorSet& cs = d.view.cursors;
    std::vector<RangeEdit> batch;
    for (const Cursor& c : cs.cursors) {
        TextPos s = c.start(), e = c.end();
        const std::string& l = d.lines[s.line];
        uint64_t i = leading_blanks(l);
        // Only blanks left of the cursor are copied, so pressing Enter inside the indentation does
        // not add the blanks to its right a second time.
        std::string text = "\n" + l.substr(0, std::min(i, s.column));
        if (opens_block(std::string_view(l).substr(0, s.column))) text += step_text(d);
        uint64_t col = s.column;
        // A lone cursor in the indentation whose range reaches the line end also replaces the
        // blanks before it. Enter at column 4 of a line of four spaces thus leaves an empty line,
        // not trailing blanks. With more cursors the widened range could run into another edit.
        if (cs.cursors.size() == 1 && s.column <= i && e == TextPos{s.line, l.size()}) col = 0;
        batch.push_back({std::move(text), {s.line, col}, e});
    }
    EditMap map = build_edit_map(batch);
    CursorSet after;
    for (const EditMapEntry& m : map) after.cursors.push_back(Cursor::caret(map_rule_a(map, m.old_end)));
    after.primary = cs.primary;
    apply_edit_batch(d, batch, std::move(after), EditKind::Other, time);
}

// Has three cases: a block gets one insertion per row, a selection over several lines indents
// those lines, and otherwise each cursor's text is replaced by a tab or by spaces up to the next
// stop.
void key_tab(Document& d, double time) {
    uint64_t n = std::max<uint64_t>(d.indentation.width, 1);
    if (block_is_current(d)) {
        const BlockRect r = d.view.block->rect;
        uint64_t left = std::min(r.anchor_column, r.head_column);
        // Fills up to the next stop: with width 4, left column 6 gives 2 spaces and column 8 gives
        // 4.
        std::string t = d.indentation.tabs ? "\t" : std::string(n - left % n, ' ');
        std::vector<bool> shorts = block_short_rows(d, r.anchor_column, r.head_column);
        std::vector<RangeEdit> edits;
        for (size_t i = 0; i < d.view.cursors.cursors.size(); ++i)
            if (!shorts[i]) edits.push_back({t, d.view.cursors.cursors[i].start(), d.view.cursors.cursors[i].start()});
        block_edit(d, r, std::move(edits), shorts, true, time);
        return;
    }
    const CursorSet& cs = d.view.cursors;
    // One selection spanning lines is enough to switch all cursors to indenting, including plain
    // carets.
    bool multi_line = std::any_of(cs.cursors.begin(), cs.cursors.end(), [](const Cursor& c) { return c.anchor.line != c.head.line; });
    if (multi_line) {
        std::vector<RangeEdit> batch;
        // Empty lines are passed over so they do not gain trailing blanks.
        for (uint64_t l : lines_of_cursors(cs))
            if (!d.lines[l].empty()) batch.push_back({step_text(d), {l, 0}, {l, 0}});
        if (batch.empty()) return;
        EditMap map = build_edit_map(batch);
        apply_edit_batch(d, batch, remap_cursors(map, cs), EditKind::Other, time);
        return;
    }
    std::vector<std::string> texts;
    for (const Cursor& c : cs.cursors) {
        if (d.indentation.tabs) {
            texts.emplace_back("\t");
        } else {
            // Uses the display column, not the byte column, so tabs and multi-byte characters
            // before the cursor do not shift the stops.
            uint64_t g = display_column(d.lines[c.start().line], c.start().column, d.view.tab_width);
            texts.emplace_back(n - g % n, ' ');
        }
    }
    replace_selections(d, texts, EditKind::Other, time);
}

void key_shift_tab(Document& d, double time) {
    // With tab indentation a level is worth tab_width spaces, so lines indented by spaces can
    // still be moved back.
    uint64_t w = d.indentation.tabs ? d.view.tab_width : std::max<uint64_t>(d.indentation.width, 1);
    if (block_is_current(d)) {
        const BlockRect r = d.view.block->rect;
        std::vector<bool> shorts = block_short_rows(d, r.anchor_column, r.head_column);
        block_edit(d, r, block_outdent_ranges(d.view.cursors, shorts, d.lines, d.view.tab_width, w), shorts, false, time);
        return;
    }
    std::vector<RangeEdit> batch;
    for (uint64_t l : lines_of_cursors(d.view.cursors)) {
        const std::string& s = d.lines[l];
        // A leading tab counts as a whole level whatever w is. Otherwise up to w spaces go: with w
        // at 4, a line with 2 loses both.
        if (!s.empty() && s[0] == '\t') {
            batch.push_back({std::string(), {l, 0}, {l, 1}});
            continue;
        }
        uint64_t k = 0;
        while (k < w && k < s.size() && s[k] == ' ') ++k;
        if (k) batch.push_back({std::string(), {l, 0}, {l, k}});
    }
    if (batch.empty()) return;
    EditMap map = build_edit_map(batch);
    apply_edit_batch(d, batch, remap_cursors(map, d.view.cursors), EditKind::Other, time);
}

void key_delete(Document& d, bool backward, bool by_word, double time) {
    if (block_is_current(d)) {
        BlockDeleteMode m = backward ? (by_word ? BlockDeleteMode::BackwardWord : BlockDeleteMode::Backward)
                                     : (by_word ? BlockDeleteMode::ForwardWord : BlockDeleteMode::Forward);
        block_delete(d, d.view.block->rect, m, time);
        return;
    }
    uint64_t n = std::max<uint64_t>(d.indentation.width, 1);
    std::vector<RangeEdit> edits;
    for (const Cursor& c : d.view.cursors.cursors) {
        // A selection is deleted as it stands; direction and word mode matter only for carets.
        if (!c.empty()) {
            edits.push_back({std::string(), c.start(), c.end()});
            continue;
        }
        TextPos p = c.head;
        if (!backward) {
            edits.push_back({std::string(), p, by_word ? next_word_end(d.lines, p) : next_position(d.lines, p)});
        } else if (by_word) {
            edits.push_back({std::string(), prev_word_start(d.lines, p), p});
        } else {
            const std::string& l = d.lines[p.line];
            uint64_t col = p.column;
            // Stepping back by a whole level applies only if everything before the caret is
            // spaces. The col > 0 test also keeps col - 1 below from wrapping.
            bool spaces = !d.indentation.tabs && col > 0 &&
                          std::all_of(l.begin(), l.begin() + int64_t(col), [](char ch) { return ch == ' '; });
            // Goes back to the previous stop: with n at 4, column 6 gives 5 - 1 = 4, and column 8
            // gives 7 - 3 = 4.
            if (spaces)
                edits.push_back({std::string(), {p.line, (col - 1) - ((col - 1) % n)}, p});
            else
                edits.push_back({std::string(), prev_position(d.lines, p), p});
        }
    }
    // Word deletions from two carets in the same word overlap, so they are merged first.
    apply_range_edits(d, sort_and_merge_edits(std::move(edits)), time, EditKind::Deleting);
}

// Stores the text in copied_lines only for a whole-line copy and clears it otherwise, so an older
// line copy cannot steer a later paste.
std::string copy_request(const Document& d, std::optional<std::string>& copied_lines) {
    CopiedText c = selected_text(d);
    if (c.whole_lines)
        copied_lines = c.text;
    else
        copied_lines.reset();
    return c.text;
}

std::string cut_request(Document& d, std::optional<std::string>& copied_lines, double time) {
    CopiedText c = cut_selections(d, time);
    if (c.whole_lines)
        copied_lines = c.text;
    else
        copied_lines.reset();
    return c.text;
}

void paste(Document& d, const std::optional<std::string>& copied_lines, std::string_view p, double time) {
    if (d.read_only) return;
    // Compared with the raw text, before its breaks are normalized, because the stored copy has to
    // match byte for byte.
    bool line_mode = copied_lines && *copied_lines == p;
    std::string t(p);
    normalize_breaks(t);
    std::vector<std::string> pieces;
    {
        std::string_view v = t;
        // Dropping one final break makes "a\nb\n" two pieces instead of three; an empty text still
        // gives one empty piece.
        if (v.ends_with('\n')) v.remove_suffix(1);
        size_t at = 0;
        while (true) {
            size_t nl = v.find('\n', at);
            pieces.emplace_back(v.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
            if (nl == std::string_view::npos) break;
            at = nl + 1;
        }
    }
    const CursorSet& cs = d.view.cursors;
    bool all_carets = std::all_of(cs.cursors.begin(), cs.cursors.end(), [](const Cursor& c) { return c.empty(); });
    if (line_mode && all_carets) {
        std::vector<RangeEdit> batch;
        for (const Cursor& c : cs.cursors) {
            TextPos at{c.head.line, 0};
            // Two carets on one line share a single insertion, so the copied lines appear there
            // once.
            if (!batch.empty() && batch.back().start == at) continue;
            batch.push_back({t, at, at});
        }
        EditMap map = build_edit_map(batch);
        CursorSet after = cs;
        for (Cursor& c : after.cursors) {
            c.anchor = c.head = map_rule_a(map, c.head);
            c.preferred_column.reset();
        }
        apply_edit_batch(d, batch, std::move(after), EditKind::Other, time);
        return;
    }
    size_t n = cs.cursors.size();
    // Three cursors and three pieces get one piece each; in any other case each cursor gets the
    // full text. A single cursor is excluded because its one piece would have lost the final
    // break.
    std::vector<std::string> texts = n >= 2 && n == pieces.size() ? pieces : std::vector<std::string>(n, t);
    if (block_is_current(d))
        block_replace(d, d.view.block->rect, texts, EditKind::Other, time);
    else
        replace_selections(d, texts, EditKind::Other, time);
}

void typed_text(Document& d, std::string_view s, double time) {
    if (s.empty() || s == "\n" || s == "\r") return;
    insert_text(d, s, time);
}

// The first call turns carets into word selections; later calls search on from the primary
// selection, wrapping at the end of the text, and add a match that is not yet selected.
bool add_selection_to_next_match(Document& d) {
    CursorSet& cs = d.view.cursors;
    bool any_sel = std::any_of(cs.cursors.begin(), cs.cursors.end(), [](const Cursor& c) { return !c.empty(); });
    if (!any_sel) {
        bool changed = false;
        for (Cursor& c : cs.cursors) {
            if (auto w = word_bounds(d.lines, c.head)) {
                c = Cursor{std::nullopt, w->first, w->second};
                changed = true;
            }
        }
        normalize_cursors(cs);
        // The next call reads this flag, so a search that began from a caret finds whole words
        // only.
        d.whole_word_next = true;
        if (changed) {
            unfold_line(d.folds, cs.main().head.line);
            d.view.scroll_request = ScrollRequest::Reveal;
        }
        return changed;
    }
    const Cursor p = cs.main();
    std::string query = text_between(d.lines, p.start(), p.end());
    bool word = d.whole_word_next;
    auto find_after = [&](TextPos from) -> std::optional<std::pair<TextPos, TextPos>> {
        if (query.find('\n') == std::string::npos) {
            uint64_t n = d.lines.size();
            for (uint64_t k = 0; k <= n; ++k) {
                uint64_t l = (from.line + k) % n;
                for (auto [s, e] : find_matches(d.lines[l], query, true, word)) {
                    if (k == 0 && s < from.column) continue;
                    if (k == n && s >= from.column) continue;
                    return std::pair{TextPos{l, s}, TextPos{l, e}};
                }
            }
            return std::nullopt;
        }
        // A query with a break cannot match within one line, so the lines are joined and each
        // line's starting offset is kept to translate matches back.
        std::string all;
        std::vector<uint64_t> starts;
        for (const std::string& l : d.lines) {
            starts.push_back(all.size());
            all += l;
            all += '\n';
        }
        all.pop_back();
        uint64_t off = starts[from.line] + from.column;
        auto ms = find_matches(all, query, true, word);
        if (ms.empty()) return std::nullopt;
        auto it = std::find_if(ms.begin(), ms.end(), [&](const auto& m) { return m.first >= off; });
        auto m = it == ms.end() ? ms.front() : *it;
        auto to_pos = [&](uint64_t o) {
            uint64_t l = uint64_t(std::upper_bound(starts.begin(), starts.end(), o) - starts.begin()) - 1;
            return TextPos{l, o - starts[l]};
        };
        return std::pair{to_pos(m.first), to_pos(m.second)};
    };
    TextPos from = p.end();
    // A match that is already selected costs one try, so the limit grows with the number of
    // cursors.
    for (size_t tries = 0; tries <= cs.cursors.size() + 1; ++tries) {
        auto m = find_after(from);
        if (!m) return false;
        // Arriving back at the primary selection means the search has gone round without finding a
        // free match.
        if (m->first == p.start() && m->second == p.end()) return false;
        bool taken = std::any_of(cs.cursors.begin(), cs.cursors.end(),
                                 [&](const Cursor& c) { return c.start() == m->first && c.end() == m->second; });
        if (taken) {
            from = m->second;
            continue;
        }
        cs.cursors.push_back(Cursor{std::nullopt, m->first, m->second});
        // The new match becomes primary before sorting, which carries that mark along, so the next
        // call continues from it.
        cs.primary = cs.cursors.size() - 1;
        normalize_cursors(cs);
        unfold_line(d.folds, cs.main().head.line);
        d.view.scroll_request = ScrollRequest::Reveal;
        return true;
    }
    return false;
}

}  // namespace vexa::gui
