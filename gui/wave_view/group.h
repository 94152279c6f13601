#pragma once
// Row editing: grouping the picked rows, dissolving a group, dividers, and the requests the row
// menu and the names column record while the rows are drawn.

#include <cstdint>
#include <optional>

#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct RowMenuRequests {
    std::optional<uint64_t> toggle_open;
    std::optional<uint64_t> edit_expression;
    std::optional<uint64_t> ungroup;
    bool group_picked = false;
    std::optional<uint64_t> insert_divider;
    std::optional<uint64_t> remove;
};

// A divider in front of row `at` (at its depth), or at the end; it becomes the focus row.
void insert_divider_above(WaveView& view, uint64_t at);
// Moves the picked rows at the first one's depth into a new open group "Group N" at its place.
// Nothing happens when a moved row would pass depth 255.
void group_picked_rows(WaveView& view);
// Dissolves a group (opening it first when closed), its members one level up.
void ungroup_row(WaveView& view, uint64_t row);
// "Group N" for the smallest N no group row of `rows` is named.
std::string next_group_name(const WaveView& view);

}  // namespace vexa::gui
