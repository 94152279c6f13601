#pragma once
// The names column's input: picking rows, opening and closing them, dragging them, and the
// requests of the row menu carried out after the rows are drawn.

#include <cstdint>

#include "gui/wave_view/group.h"

namespace vexa::gui {

// A scope row, a group, or a whole Logic vector of 2 or more elements.
bool row_expandable(const WaveRow& row, const wave::WaveModel& model);
// A primary click on row i: Ctrl toggles it in the picked set, Shift picks the range from the focus.
void pick_row(WaveView& view, uint64_t i, bool ctrl, bool shift);
// Opens or closes row r: a group folds; a scope or vector row makes or drops its child rows.
// A row at depth 255 has no room below it and does not open.
void toggle_open_row(WaveView& view, const wave::WaveModel& model, uint64_t r);
// The drop slot nearest to `y` measured from the rows top (scroll included).
uint64_t drop_slot(const WaveView& view, float y);
// Ends a drag of dragged_row at `slot`.
void finish_row_drag(WaveView& view, uint64_t slot);
// Carries out the requests in their fixed order.
void apply_row_requests(WaveView& view, const wave::WaveModel& model, const RowMenuRequests& requests);

}  // namespace vexa::gui
