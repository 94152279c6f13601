#include "gui/wave_view/group.h"

#include <algorithm>

#include <fmt/format.h>

namespace vexa::gui {

void insert_divider_above(WaveView& view, uint64_t at) {
    at = std::min<uint64_t>(at, view.rows.size());
    WaveRow d;
    d.is_divider = true;
    d.depth = at < view.rows.size() ? view.rows[at].depth : 0;
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(d));
    view.focus_row = at;
}

std::string next_group_name(const WaveView& view) {
    for (uint64_t n = 1;; ++n) {
        std::string name = fmt::format("Group {}", n);
        if (std::none_of(view.rows.begin(), view.rows.end(),
                         [&](const WaveRow& r) { return r.is_group && r.label == name; }))
            return name;
    }
}

namespace {

// The deepest depth in a list of rows and, at every level, their folded rows.
uint32_t deepest(const std::vector<WaveRow>& rows, uint64_t from, uint64_t to) {
    uint32_t d = 0;
    std::vector<const std::vector<WaveRow>*> todo;
    for (uint64_t i = from; i < to; ++i) {
        d = std::max<uint32_t>(d, rows[i].depth);
        if (!rows[i].folded_rows.empty()) todo.push_back(&rows[i].folded_rows);
    }
    while (!todo.empty()) {
        const auto* list = todo.back();
        todo.pop_back();
        for (const WaveRow& r : *list) {
            d = std::max<uint32_t>(d, r.depth);
            if (!r.folded_rows.empty()) todo.push_back(&r.folded_rows);
        }
    }
    return d;
}

void deepen(std::vector<WaveRow>& rows, int delta) {
    std::vector<std::vector<WaveRow>*> todo{&rows};
    while (!todo.empty()) {
        auto* list = todo.back();
        todo.pop_back();
        for (WaveRow& r : *list) {
            r.depth = static_cast<uint8_t>(r.depth + delta);
            if (!r.folded_rows.empty()) todo.push_back(&r.folded_rows);
        }
    }
}

}  // namespace

void group_picked_rows(WaveView& view) {
    const std::vector<uint64_t> p = picked_rows(view);
    if (p.empty()) return;
    const uint64_t first = p.front();
    const uint8_t depth = view.rows[first].depth;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (uint64_t i : p) {
        if (view.rows[i].depth != depth) continue;
        if (!ranges.empty() && i < ranges.back().second) continue;
        ranges.push_back({i, subtree_end(view.rows, i)});
    }
    // A u8 depth: a group that would take a row past 255 is not made.
    for (auto [a, b] : ranges)
        if (deepest(view.rows, a, b) >= 255) return;
    std::vector<WaveRow> moved;
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        std::vector<WaveRow> part(std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(it->first)),
                                  std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(it->second)));
        view.rows.erase(view.rows.begin() + static_cast<std::ptrdiff_t>(it->first),
                        view.rows.begin() + static_cast<std::ptrdiff_t>(it->second));
        moved.insert(moved.begin(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    deepen(moved, +1);
    WaveRow g;
    g.label = next_group_name(view);
    g.is_group = true;
    g.open = true;
    g.depth = depth;
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(first), std::move(g));
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(first) + 1, std::make_move_iterator(moved.begin()),
                     std::make_move_iterator(moved.end()));
    view.focus_row = first;
    view.picked.clear();
}

void ungroup_row(WaveView& view, uint64_t row) {
    if (row >= view.rows.size() || !view.rows[row].is_group) return;
    if (!view.rows[row].open) toggle_row_open(view, row);
    const uint64_t e = subtree_end(view.rows, row);
    std::vector<WaveRow> members(std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(row) + 1),
                                 std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(e)));
    // Members are deeper than their group, so none is at depth 0.
    deepen(members, -1);
    view.rows.erase(view.rows.begin() + static_cast<std::ptrdiff_t>(row), view.rows.begin() + static_cast<std::ptrdiff_t>(e));
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(row), std::make_move_iterator(members.begin()),
                     std::make_move_iterator(members.end()));
    if (view.rows.empty())
        view.focus_row.reset();
    else
        view.focus_row = std::min<uint64_t>(row, view.rows.size() - 1);
    view.picked.clear();
}

}  // namespace vexa::gui
