/*
 * Places, moves and merges the cursors of a view, and fills the find bar from the main one. Lines
 * and positions passed in are limited to the text before they become cursors. Where several
 * cursors may meet, normalize_cursors runs last to restore text order; code that sets a single
 * cursor skips it and resets the primary index itself.
 */
#include "gui/editor/cursor.h"

#include <algorithm>

#include "gui/editor/fold.h"

namespace vexa::gui {

void normalize_cursors(CursorSet& set) {
    if (set.cursors.size() < 2) {
        set.primary = 0;
        return;
    }
    struct Item {
        Cursor c;
        bool flag;
    };
    std::vector<Item> items;
    items.reserve(set.cursors.size());
    // The flag travels with the primary cursor, because sorting and merging change its index.
    for (uint64_t i = 0; i < set.cursors.size(); ++i) items.push_back({set.cursors[i], i == set.primary});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        TextPos as = a.c.start(), bs = b.c.start();
        if (as != bs) return as < bs;
        return a.c.end() < b.c.end();
    });
    std::vector<Item> out;
    out.reserve(items.size());
    out.push_back(items[0]);
    for (uint64_t i = 1; i < items.size(); ++i) {
        Item& l = out.back();
        const Item& c = items[i];
        TextPos cs = c.c.start(), le = l.c.end();
        // Selections that only touch stay apart, such as 2-5 and 5-8, but a caret at 5 is absorbed
        // by a selection 2-5. Two carets at one position also become one.
        bool merge = cs < le || (cs == le && (c.c.empty() || l.c.empty()));
        if (!merge) {
            out.push_back(c);
            continue;
        }
        TextPos s = std::min(l.c.start(), cs);
        TextPos e = std::max(le, c.c.end());
        // The merged cursor takes its direction from the primary if that is the one being added,
        // and otherwise from the earlier one.
        bool fwd = c.flag ? c.c.forward() : l.c.forward();
        l.c.anchor = fwd ? s : e;
        l.c.head = fwd ? e : s;
        l.c.preferred_column.reset();
        l.flag = l.flag || c.flag;
    }
    set.cursors.clear();
    set.primary = 0;
    bool found = false;
    for (uint64_t i = 0; i < out.size(); ++i) {
        if (out[i].flag && !found) {
            set.primary = i;
            found = true;
        }
        set.cursors.push_back(out[i].c);
    }
}

// Without a head this places a caret. Only the anchor's line is unfolded.
void select_range(Document& d, uint64_t line, uint64_t column, std::optional<TextPos> head) {
    TextPos a = clamp_pos(d.lines, {line, column});
    TextPos h = head ? clamp_pos(d.lines, *head) : a;
    d.view.cursors.cursors.assign(1, Cursor{std::nullopt, a, h});
    d.view.cursors.primary = 0;
    unfold_line(d.folds, a.line);
    d.view.scroll_request = ScrollRequest::Centre;
}

void select_lines(Document& d, uint64_t a, uint64_t h, bool add) {
    uint64_t lo = std::min(a, h), hi = std::max(a, h);
    // Limiting hi first and then lo to hi makes two lines past the end select the last line.
    hi = std::min<uint64_t>(hi, d.lines.size() - 1);
    lo = std::min(lo, hi);
    TextPos s{lo, 0};
    TextPos e = hi + 1 < d.lines.size() ? TextPos{hi + 1, 0} : end_of_text(d.lines);
    Cursor c = h >= a ? Cursor{std::nullopt, s, e} : Cursor{std::nullopt, e, s};
    CursorSet& set = d.view.cursors;
    if (add) {
        set.cursors.push_back(c);
        set.primary = set.cursors.size() - 1;
        normalize_cursors(set);
    } else {
        set.cursors.assign(1, c);
        set.primary = 0;
    }
}

void move_cursors_by_rows(Document& d, int64_t rows, bool extend) {
    uint64_t tw = d.view.tab_width;
    uint64_t n = d.lines.size();
    // With 100 lines and 20 hidden, the last row is 79. The inner minimum keeps the unsigned
    // subtraction from wrapping.
    int64_t last_row = int64_t(n - 1 - std::min<uint64_t>(n - 1, hidden_line_count(d.folds)));
    for (Cursor& c : d.view.cursors.cursors) {
        // The wanted column outlives short lines: from column 20 through a line of 5 characters,
        // the cursor returns to 20 on the next long line.
        uint64_t col = c.preferred_column ? *c.preferred_column : display_column(d.lines[c.head.line], c.head.column, tw);
        int64_t target = int64_t(display_row_of_line(d.folds, c.head.line)) + rows;
        TextPos h;
        if (target < 0)
            h = {0, 0};
        else if (target > last_row)
            h = end_of_text(d.lines);
        else {
            uint64_t line = line_at_display_row(d.folds, uint64_t(target));
            h = {line, byte_column(d.lines[line], col, tw)};
        }
        c.head = h;
        c.preferred_column = col;
        if (!extend) c.anchor = h;
    }
    normalize_cursors(d.view.cursors);
}

void find_from_selection(Document& d, bool r) {
    const Cursor& p = d.view.cursors.main();
    std::optional<std::string> sel;
    // A selection over several lines is not used as a query, so an open bar keeps its old one.
    if (!p.empty() && p.anchor.line == p.head.line) sel = text_between(d.lines, p.start(), p.end());
    d.view.goto_bar.reset();
    if (!d.view.find_bar) {
        d.view.find_bar = FindBar{sel.value_or(std::string()), {}, p.start(), r, true, false, 0};
        return;
    }
    FindBar& f = *d.view.find_bar;
    // The replace part is only ever switched on here, so a plain find does not hide it.
    f.show_replace = f.show_replace || r;
    f.focus_requested = true;
    if (sel) f.query = *sel;
    f.origin = p.start();
}

}  // namespace vexa::gui
