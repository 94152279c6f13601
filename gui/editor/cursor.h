#pragma once
// Cursor sets: normalization, single selections put in from outside, whole lines from the
// gutter, vertical moves and the find bar opened from the selection.

#include <cstdint>
#include <optional>

#include "gui/editor/buffer.h"

namespace vexa::gui {

// Sorts and merges in place; the primary cursor keeps its identity.
void normalize_cursors(CursorSet& set);
void select_range(Document& d, uint64_t line, uint64_t column, std::optional<TextPos> head = std::nullopt);
void select_lines(Document& d, uint64_t anchor_line, uint64_t head_line, bool add);
void move_cursors_by_rows(Document& d, int64_t rows, bool extend);
void find_from_selection(Document& d, bool replace_mode);

}  // namespace vexa::gui
