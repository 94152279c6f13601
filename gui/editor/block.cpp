/*
 * Turns a rectangle of display columns into one cursor per line and edits all those rows as a
 * single batch. Replacing and deleting first find the rows too short to reach the rectangle, then
 * build range edits from the remaining cursors, while block_edit takes its edits ready made. The
 * new cursors are worked out through an edit map before apply_edit_batch runs, because they start
 * from positions in the old text. Afterwards the rectangle is measured again from one caret, and
 * refresh_block keeps it only if it reproduces the cursors now in the view. Rows, masks and texts
 * are matched to cursors by index, so their order must agree.
 */
#include "gui/editor/block.h"

#include <algorithm>

#include "gui/editor/cursor.h"

namespace vexa::gui {

namespace {

// Order and direction count: a pair with anchor and head swapped is a mismatch. The primary index
// and the preferred columns are ignored.
bool same_pairs(const CursorSet& set, const std::vector<std::pair<TextPos, TextPos>>& pairs) {
    if (set.cursors.size() != pairs.size()) return false;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (set.cursors[i].anchor != pairs[i].first || set.cursors[i].head != pairs[i].second) return false;
    return true;
}

std::vector<std::pair<TextPos, TextPos>> pairs_of(const CursorSet& set) {
    std::vector<std::pair<TextPos, TextPos>> out;
    out.reserve(set.cursors.size());
    for (const Cursor& c : set.cursors) out.emplace_back(c.anchor, c.head);
    return out;
}

uint64_t line_width(const Document& d, uint64_t line) {
    return display_column(d.lines[line], d.lines[line].size(), d.view.tab_width);
}

}  // namespace

CursorSet block_to_cursors(const BlockRect& r, const std::vector<std::string>& lines, uint64_t tw) {
    // The text must hold at least one line, or this subtraction wraps. Rectangle lines past the
    // end are cut to the last line.
    uint64_t last = lines.size() - 1;
    uint64_t top = std::min(std::min(r.anchor_line, r.head_line), last);
    uint64_t bottom = std::min(std::max(r.anchor_line, r.head_line), last);
    uint64_t head_line = std::min(r.head_line, last);
    CursorSet set;
    set.cursors.reserve(bottom - top + 1);
    for (uint64_t l = top; l <= bottom; ++l) {
        // Columns are converted per line because tabs and multi-byte characters put one display
        // column at different byte offsets. A line ending left of both columns gets an empty
        // cursor at its end.
        TextPos a{l, byte_column(lines[l], r.anchor_column, tw)};
        TextPos h{l, byte_column(lines[l], r.head_column, tw)};
        set.cursors.push_back(Cursor{std::nullopt, a, h});
        if (l == head_line) set.primary = l - top;
    }
    normalize_cursors(set);
    return set;
}

void set_cursors(Document& d, const BlockRect& r) {
    d.view.cursors = block_to_cursors(r, d.lines, d.view.tab_width);
    // The pairs are read back from the finished cursors, so they match at once. The rectangle is
    // stored uncut and still knows columns that lie past short lines.
    d.view.block = BlockSelection{pairs_of(d.view.cursors), r};
}

void refresh_block(Document& d, const BlockRect& r) {
    CursorSet want = block_to_cursors(r, d.lines, d.view.tab_width);
    if (same_pairs(d.view.cursors, pairs_of(want)))
        d.view.block = BlockSelection{pairs_of(want), r};
    else
        d.view.block.reset();
}

// Code that moves cursors need not clear the block: a stored block whose pairs no longer match
// simply stops counting as current.
bool block_is_current(const Document& d) { return d.view.block && same_pairs(d.view.cursors, d.view.block->pairs); }

std::vector<bool> block_short_rows(const Document& d, uint64_t ca, uint64_t cb) {
    uint64_t left = std::min(ca, cb);
    std::vector<bool> out;
    out.reserve(d.view.cursors.cursors.size());
    for (const Cursor& c : d.view.cursors.cursors) out.push_back(line_width(d, c.end().line) < left);
    return out;
}

void block_replace(Document& d, const BlockRect& r, const std::vector<std::string>& texts, EditKind kind, double time) {
    if (d.read_only) return;
    uint64_t left = std::min(r.anchor_column, r.head_column);
    std::vector<bool> shorts = block_short_rows(d, r.anchor_column, r.head_column);
    // A text with a line break pushes later rows down, so the old line range of the rectangle
    // would no longer fit.
    bool single = std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find('\n') != std::string::npos; });
    const CursorSet& cs = d.view.cursors;
    std::vector<RangeEdit> batch;
    size_t n = std::min({texts.size(), cs.cursors.size(), shorts.size()});
    for (size_t i = 0; i < n; ++i) {
        const Cursor& c = cs.cursors[i];
        if (shorts[i]) {
            uint64_t l = c.end().line;
            uint64_t w = line_width(d, l);
            TextPos e{l, d.lines[l].size()};
            // Pads the line out to the left edge so that the text lands in the block's column:
            // width 3 and left edge 6 insert three spaces first.
            batch.push_back({std::string(left - w, ' ') + texts[i], e, e});
        } else {
            batch.push_back({texts[i], c.start(), c.end()});
        }
    }
    if (batch.empty()) return;
    EditMap map = build_edit_map(batch);
    CursorSet after;
    for (const EditMapEntry& e : map) after.cursors.push_back(Cursor::caret(map_rule_a(map, e.old_end)));
    after.primary = std::min<uint64_t>(cs.primary, after.cursors.size() - 1);
    apply_edit_batch(d, batch, after, kind, time);
    if (single) {
        const Cursor& p = d.view.cursors.main();
        uint64_t col = display_column(d.lines[p.head.line], p.head.column, d.view.tab_width);
        // The block collapses to zero width at the main caret's new column. It survives only if
        // the other carets fit that column too, so texts of unequal width usually end it.
        refresh_block(d, BlockRect{r.anchor_line, col, r.head_line, col});
    } else {
        d.view.block.reset();
    }
}

std::vector<RangeEdit> block_delete_ranges(const CursorSet& cs, const std::vector<bool>& mask, BlockDeleteMode mode,
                                           const std::vector<std::string>& lines) {
    std::vector<RangeEdit> out;
    for (size_t i = 0; i < cs.cursors.size(); ++i) {
        // Rows beyond the end of a shorter mask count as not masked.
        if (i < mask.size() && mask[i]) continue;
        const Cursor& c = cs.cursors[i];
        // A selection is deleted as it stands, whatever the mode; the mode matters only for bare
        // carets.
        if (!c.empty()) {
            out.push_back({std::string(), c.start(), c.end()});
            continue;
        }
        TextPos p = c.head, q = p;
        switch (mode) {
        case BlockDeleteMode::Backward: q = prev_position(lines, p); break;
        case BlockDeleteMode::BackwardWord: q = prev_word_start(lines, p); break;
        case BlockDeleteMode::Forward: q = next_position(lines, p); break;
        case BlockDeleteMode::ForwardWord: q = next_word_end(lines, p); break;
        case BlockDeleteMode::SelectionsOnly: continue;
        }
        // A motion that crosses a line break is dropped, so a block deletion at a line's start or
        // end never joins rows.
        if (q.line != p.line || q == p) continue;
        out.push_back({std::string(), std::min(p, q), std::max(p, q)});
    }
    return out;
}

std::vector<RangeEdit> block_outdent_ranges(const CursorSet& cs, const std::vector<bool>& mask,
                                            const std::vector<std::string>& lines, uint64_t tw, uint64_t step) {
    // Keeps the modulo below from dividing by zero.
    if (step == 0) step = 1;
    std::vector<RangeEdit> out;
    for (size_t i = 0; i < cs.cursors.size(); ++i) {
        if (i < mask.size() && mask[i]) continue;
        TextPos s = cs.cursors[i].start();
        const std::string& line = lines[s.line];
        uint64_t c = s.column;
        // A tab directly before the cursor is removed alone, whatever its display width.
        if (c > 0 && line[c - 1] == '\t') {
            out.push_back({std::string(), {s.line, c - 1}, s});
            continue;
        }
        uint64_t g = display_column(line, c, tw);
        if (g == 0 || c == 0) continue;
        // Distance back to the previous indentation stop: with step 4, column 6 gives 2 and column
        // 8 gives a full 4. Fewer are removed when something other than a space comes first.
        uint64_t n = ((g - 1) % step) + 1;
        uint64_t k = 0;
        while (k < n && k < c && line[c - 1 - k] == ' ') ++k;
        if (k) out.push_back({std::string(), {s.line, c - k}, s});
    }
    return out;
}

void block_delete(Document& d, const BlockRect& r, BlockDeleteMode mode, double time) {
    if (d.read_only) return;
    std::vector<bool> shorts = block_short_rows(d, r.anchor_column, r.head_column);
    std::vector<RangeEdit> batch = block_delete_ranges(d.view.cursors, shorts, mode, d.lines);
    if (batch.empty()) return;
    const CursorSet& cs = d.view.cursors;
    EditMap map = build_edit_map(batch);
    CursorSet after;
    // Short rows get a caret too, although they have no edit, so indices and the primary carry
    // over unchanged.
    for (const Cursor& c : cs.cursors) after.cursors.push_back(Cursor::caret(map_rule_b(map, c.start())));
    after.primary = cs.primary;
    // Picks the row whose caret tells the block's new column. A short row will not do, as its
    // caret sits at the line end instead of in the rectangle; the first row that reaches it stands
    // in.
    std::optional<size_t> ref;
    if (cs.primary < shorts.size() && !shorts[cs.primary])
        ref = cs.primary;
    else
        for (size_t i = 0; i < shorts.size() && !ref; ++i)
            if (!shorts[i]) ref = i;
    apply_edit_batch(d, batch, after, EditKind::Deleting, time);
    if (ref && *ref < d.view.cursors.cursors.size()) {
        const Cursor& c = d.view.cursors.cursors[*ref];
        uint64_t col = display_column(d.lines[c.head.line], c.head.column, d.view.tab_width);
        // After a word deletion down to column 0, a short row's caret at column 3 no longer fits
        // the rectangle, and the block is dropped.
        refresh_block(d, BlockRect{r.anchor_line, col, r.head_line, col});
    }
}

// Applies prepared edits while keeping the selections, unlike the routines above, which leave
// carets. The flag chooses the mapping rule for both ends of each cursor.
void block_edit(Document& d, const BlockRect& r, std::vector<RangeEdit> edits, const std::vector<bool>& skip,
                bool stick, double time) {
    if (edits.empty() || d.read_only) return;
    const CursorSet& cs = d.view.cursors;
    std::optional<size_t> ref;
    // The mask must not be longer than the cursor list, because the row found here indexes the
    // cursors directly.
    if (cs.primary < skip.size() && !skip[cs.primary])
        ref = cs.primary;
    else
        for (size_t i = 0; i < skip.size() && !ref; ++i)
            if (!skip[i]) ref = i;
    // Measured before the edit, since the shift of this one row is what moves the whole rectangle.
    uint64_t before_col = 0;
    if (ref) {
        TextPos s = cs.cursors[*ref].start();
        before_col = display_column(d.lines[s.line], s.column, d.view.tab_width);
    }
    EditMap map = build_edit_map(edits);
    CursorSet after = cs;
    for (Cursor& c : after.cursors) {
        c.anchor = stick ? map_rule_a(map, c.anchor) : map_rule_b(map, c.anchor);
        c.head = stick ? map_rule_a(map, c.head) : map_rule_b(map, c.head);
        c.preferred_column.reset();
    }
    apply_edit_batch(d, edits, after, EditKind::Other, time);
    if (!ref || *ref >= d.view.cursors.cursors.size()) return;
    TextPos s = d.view.cursors.cursors[*ref].start();
    int64_t delta = int64_t(display_column(d.lines[s.line], s.column, d.view.tab_width)) - int64_t(before_col);
    // Both columns shift by the same amount and stop at 0: a shift of -4 turns 8 and 12 into 4 and
    // 8, and 2 into 0.
    auto move = [&](uint64_t c) { return delta < 0 && uint64_t(-delta) > c ? uint64_t(0) : uint64_t(int64_t(c) + delta); };
    refresh_block(d, BlockRect{r.anchor_line, move(r.anchor_column), r.head_line, move(r.head_column)});
}

}  // namespace vexa::gui
