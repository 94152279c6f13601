/*
 * Changes a document's lines and keeps what refers to them in step. An edit batch is checked,
 * spliced in from last to first, recorded by push_undo and followed by after_edit, which cuts
 * caches and moves folds, problems and the other views' cursors through the edit map. Undo and
 * redo replay recorded edits through the same splice and after_edit, then restore the cursors
 * stored with the record. The active view's cursors are therefore set by whoever makes the edit,
 * not by after_edit.
 */
#include "gui/editor/edit.h"

#include <algorithm>

#include "gui/editor/cursor.h"
#include "gui/editor/fold.h"
#include "platform/check.h"

namespace vexa::gui {

namespace {

// Columns are byte counts. Inserting "ab\ncd" at {3, 5} ends at {4, 2}: one line further, two
// bytes after the last line feed.
TextPos end_of_inserted(TextPos start, std::string_view t) {
    size_t nl = t.rfind('\n');
    if (nl == std::string_view::npos) return {start.line, start.column + t.size()};
    return {start.line + uint64_t(std::count(t.begin(), t.end(), '\n')), t.size() - nl - 1};
}

// Finds the last edit starting at or before p; with none, p is unchanged. Positions inside a
// replaced range go to the end of the new text, later ones on the same line shift by columns, and
// those on further lines shift by lines only. If {0, 2} to {0, 5} becomes "x", then {0, 4} maps to
// {0, 3} and {0, 9} to {0, 7}.
TextPos map_with(const EditMap& map, TextPos p, bool rule_a) {
    auto it = std::upper_bound(map.begin(), map.end(), p, [](TextPos v, const EditMapEntry& e) { return v < e.old_start; });
    uint64_t k = it - map.begin();
    if (k == 0) return p;
    const EditMapEntry& e = map[k - 1];
    // The two rules differ only for an empty old range. There rule A falls through to the shift
    // below, which yields new_end.
    if (p == e.old_start && (!rule_a || e.old_start != e.old_end)) return e.new_start;
    if (p < e.old_end) return e.new_end;
    if (p.line == e.old_end.line) return {e.new_end.line, p.column + e.new_end.column - e.old_end.column};
    return {p.line + e.new_end.line - e.old_end.line, p.column};
}

uint64_t record_bytes(const std::vector<UndoEdit>& edits) {
    uint64_t n = 0;
    for (const UndoEdit& u : edits) n += u.removed.size() + u.inserted.size();
    return n;
}

// Drops the oldest records until the history fits its cap, which may take the newest too if it
// alone is too large. history_floor keeps the id of the last one dropped.
void trim_history(Document& d) {
    uint64_t drop = 0;
    while (d.history_bytes > d.history_cap && drop < d.undo.size()) {
        d.history_bytes -= d.undo[drop].bytes;
        d.history_floor = d.undo[drop].id;
        ++drop;
    }
    if (drop) d.undo.erase(d.undo.begin(), d.undo.begin() + int64_t(drop));
}

void map_stored_view(const std::vector<std::string>& lines, const EditMap& map, ViewState& v) {
    for (Cursor& c : v.cursors.cursors) {
        if (c.empty()) {
            c.anchor = c.head = map_rule_b(map, c.head);
        } else {
            bool fwd = c.forward();
            // The start uses rule B and the end rule A, so text inserted at either edge of a
            // selection joins it. A bare caret uses rule B and stays before text inserted at its
            // position.
            TextPos a = map_rule_b(map, c.start()), b = map_rule_a(map, c.end());
            if (!(a < b)) b = a;
            c.anchor = fwd ? a : b;
            c.head = fwd ? b : a;
        }
        c.preferred_column.reset();
    }
    normalize_cursors(v.cursors);
    clamp_cursors(lines, v.cursors);
}

}  // namespace

// The batch must be sorted and free of overlaps, as each new start is derived from the entry
// before it. Inserting "ab" at {0, 0} and deleting {0, 4} to {0, 6} gives the second entry the new
// start {0, 6}, that is 4 + 2 - 0.
EditMap build_edit_map(const std::vector<RangeEdit>& batch) {
    EditMap map;
    map.reserve(batch.size());
    for (const RangeEdit& e : batch) {
        TextPos ns = e.start;
        if (!map.empty()) {
            const EditMapEntry& p = map.back();
            if (e.start.line == p.old_end.line)
                ns = {p.new_end.line, e.start.column + p.new_end.column - p.old_end.column};
            else
                ns = {p.new_end.line + e.start.line - p.old_end.line, e.start.column};
        }
        map.push_back({e.start, e.end, ns, end_of_inserted(ns, e.text)});
    }
    return map;
}

TextPos map_rule_a(const EditMap& map, TextPos p) { return map_with(map, p, true); }
TextPos map_rule_b(const EditMap& map, TextPos p) { return map_with(map, p, false); }

void splice_text(std::vector<std::string>& lines, TextPos start, TextPos end, std::string_view text) {
    check_pos(lines, start);
    check_pos(lines, end);
    VEXA_CHECK(!(end < start), "splice_text: the end is before the start");
    if (start.line == end.line && text.find('\n') == std::string_view::npos) {
        lines[start.line].replace(start.column, end.column - start.column, text);
        return;
    }
    // Copied before `first` is cut, since start and end may lie on the same line.
    std::string tail = lines[end.line].substr(end.column);
    std::string& first = lines[start.line];
    first.resize(start.column);
    size_t nl = text.find('\n');
    first.append(text.substr(0, nl));
    std::vector<std::string> added;
    while (nl != std::string_view::npos) {
        size_t next = text.find('\n', nl + 1);
        added.emplace_back(text.substr(nl + 1, next == std::string_view::npos ? std::string_view::npos : next - nl - 1));
        nl = next;
    }
    if (added.empty())
        first += tail;
    else
        added.back() += tail;
    auto from = lines.begin() + int64_t(start.line) + 1;
    uint64_t removed = end.line - start.line;
    // Existing line slots are overwritten first, so the lines below shift at most once. With two
    // line breaks removed and one added, one slot is reused and one erased.
    uint64_t common = std::min<uint64_t>(removed, added.size());
    for (uint64_t i = 0; i < common; ++i) from[int64_t(i)] = std::move(added[i]);
    if (removed > added.size())
        lines.erase(from + int64_t(common), from + int64_t(removed));
    else if (added.size() > removed)
        lines.insert(from + int64_t(common), std::make_move_iterator(added.begin() + int64_t(common)),
                     std::make_move_iterator(added.end()));
}

void clamp_cursors(const std::vector<std::string>& lines, CursorSet& set) {
    for (Cursor& c : set.cursors) {
        c.anchor = clamp_pos(lines, c.anchor);
        c.head = clamp_pos(lines, c.head);
    }
    // Put in range before normalize_cursors, which has to keep track of the primary cursor.
    if (set.primary >= set.cursors.size()) set.primary = 0;
    normalize_cursors(set);
}

bool apply_edit_batch(Document& d, const std::vector<RangeEdit>& batch, CursorSet after, EditKind kind, double time) {
    if (d.read_only) return false;
    for (size_t i = 0; i < batch.size(); ++i) {
        check_pos(d.lines, batch[i].start);
        check_pos(d.lines, batch[i].end);
        VEXA_CHECK(!(batch[i].end < batch[i].start), "an edit ends before it starts");
        VEXA_CHECK(i == 0 || !(batch[i].start < batch[i - 1].end), "the edits of a batch overlap or are out of order");
    }
    CursorSet before = d.view.cursors;
    EditMap map = build_edit_map(batch);
    std::vector<UndoEdit> done;
    // Going backwards keeps the positions of earlier edits valid, as all of them refer to the text
    // before the batch.
    for (size_t i = batch.size(); i-- > 0;) {
        const RangeEdit& e = batch[i];
        std::string current = text_between(d.lines, e.start, e.end);
        // An edit that puts back the same text leaves no undo entry; if all do, the function
        // returns false though the cursors were still set.
        if (current == e.text) continue;
        splice_text(d.lines, e.start, e.end, e.text);
        done.push_back({std::move(current), e.text, e.start});
    }
    // `done` is in the order of application, the last edit of the batch first.
    clamp_cursors(d.lines, after);
    d.view.cursors = after;
    if (done.empty()) return false;
    push_undo(d, std::move(done), std::move(before), d.view.cursors, kind, time);
    after_edit(d, batch.front().start.line, map, time);
    return true;
}

// `f` is the first line touched. Cached state from there on is discarded, while lines above it
// keep theirs.
void after_edit(Document& d, uint64_t f, const EditMap& map, double time) {
    ++d.revision;
    d.edited_at = time;
    if (d.comment_states.size() > f) d.comment_states.resize(f);
    if (d.line_cache.size() > f) {
        d.cut_spans.reserve(d.cut_spans.size() + (d.line_cache.size() - f));
        for (size_t i = f; i < d.line_cache.size(); ++i)
            if (d.line_cache[i].spans) d.cut_spans.push_back(std::move(d.line_cache[i].spans));
        d.line_cache.resize(f);
    }
    uint64_t n = d.lines.size();
    // Lines are mapped from column 0 by rule A, so a line feed inserted at the start of a line
    // moves its fold down with it.
    auto map_line = [&](uint64_t l) { return map_rule_a(map, TextPos{l, 0}).line; };
    FoldModel& fm = d.folds;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (auto [s, e] : fm.ranges) {
        uint64_t ms = map_line(s), me = map_line(e);
        // Drops a fold whose start and end fell onto one line. The next test keeps only the first
        // of several folds that now share a start.
        if (!(ms < me && me < n)) continue;
        if (!ranges.empty() && ranges.back().first == ms) continue;
        ranges.emplace_back(ms, me);
    }
    fm.ranges = std::move(ranges);
    std::vector<uint64_t> collapsed;
    for (uint64_t s : fm.collapsed) {
        uint64_t ms = map_line(s);
        // A line stays collapsed only if a range still starts there. The search relies on the
        // ranges being in start order, and the hidden ranges are rebuilt once both lists are
        // final.
        bool starts = std::binary_search(fm.ranges.begin(), fm.ranges.end(), std::pair<uint64_t, uint64_t>(ms, 0),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (!starts || (!collapsed.empty() && collapsed.back() == ms)) continue;
        collapsed.push_back(ms);
    }
    fm.collapsed = std::move(collapsed);
    rebuild_hidden_ranges(fm);
    for (Problem& p : d.problems) {
        p.start = clamp_pos(d.lines, map_rule_a(map, p.start));
        p.end = clamp_pos(d.lines, map_rule_a(map, p.end));
        if (p.end < p.start) p.end = p.start;
    }
    for (ViewState& v : d.other_views) map_stored_view(d.lines, map, v);
}

void push_undo(Document& d, std::vector<UndoEdit> edits, CursorSet before, CursorSet after, EditKind kind, double time) {
    if (edits.empty()) return;
    // A new edit invalidates the redo records, so their bytes leave the total before they are
    // cleared.
    for (const UndoRecord& r : d.redo) d.history_bytes -= r.bytes;
    d.redo.clear();
    uint64_t bytes = record_bytes(edits);
    if (!d.undo.empty()) {
        UndoRecord& top = d.undo.back();
        bool same_cursors = top.after.cursors.size() == before.cursors.size();
        for (size_t i = 0; same_cursors && i < before.cursors.size(); ++i)
            same_cursors = top.after.cursors[i].anchor == before.cursors[i].anchor &&
                           top.after.cursors[i].head == before.cursors[i].head;
        // Joins the newest record if the kind matches, less than a second passed and the cursors
        // have not moved since. The time is renewed at each merge, so edits at 10.0, 10.6 and 11.5
        // form one step. The record keeps its first `before` and its id.
        if (kind != EditKind::Other && !top.sealed && top.kind == kind && time - top.time < 1.0 && same_cursors) {
            for (UndoEdit& u : edits) top.edits.push_back(std::move(u));
            top.after = std::move(after);
            top.time = time;
            top.bytes += bytes;
            d.history_bytes += bytes;
            return;
        }
    }
    UndoRecord r;
    r.edits = std::move(edits);
    r.before = std::move(before);
    r.after = std::move(after);
    r.id = d.next_undo_id;
    r.time = time;
    r.kind = kind;
    r.bytes = bytes;
    if (d.next_undo_id != UINT64_MAX) ++d.next_undo_id;
    d.history_bytes += bytes;
    d.undo.push_back(std::move(r));
    trim_history(d);
}

// Replaces `removed` by `inserted` at the start position. The end is computed from the removed
// text, so the document must be exactly in the state the edit was recorded in.
void apply_undo_edit(Document& d, const UndoEdit& u, double time) {
    TextPos end = end_of_inserted(u.start, u.removed);
    splice_text(d.lines, u.start, end, u.inserted);
    EditMap map = build_edit_map({RangeEdit{u.inserted, u.start, end}});
    after_edit(d, u.start.line, map, time);
}

void undo(Document& d, double time) {
    if (d.undo.empty()) return;
    UndoRecord r = std::move(d.undo.back());
    d.undo.pop_back();
    // Sealed so that, after a redo, new typing starts its own record instead of merging into this
    // one.
    r.sealed = true;
    // Each edit's position refers to the text as the edits before it left it, so they are reverted
    // in reverse order with the two texts swapped. Bytes stay in the total, as the record only
    // moves to the redo list.
    for (size_t i = r.edits.size(); i-- > 0;) {
        const UndoEdit& u = r.edits[i];
        apply_undo_edit(d, UndoEdit{u.inserted, u.removed, u.start}, time);
    }
    d.view.cursors = r.before;
    clamp_cursors(d.lines, d.view.cursors);
    d.redo.push_back(std::move(r));
}

void redo(Document& d, double time) {
    if (d.redo.empty()) return;
    UndoRecord r = std::move(d.redo.back());
    d.redo.pop_back();
    // Runs in the order of first application. The record returns to the undo list with its old id.
    for (const UndoEdit& u : r.edits) apply_undo_edit(d, u, time);
    d.view.cursors = r.after;
    clamp_cursors(d.lines, d.view.cursors);
    d.undo.push_back(std::move(r));
}

void seal_top(Document& d) {
    if (!d.undo.empty()) d.undo.back().sealed = true;
}

// Sealing matters here: an edit merged into the saved record would keep its id, and the changed
// text would still pass for the saved one.
void mark_saved(Document& d) {
    d.saved_undo_id = top_undo_id(d);
    seal_top(d);
}

}  // namespace vexa::gui
