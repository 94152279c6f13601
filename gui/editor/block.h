#pragma once
// Block (column) selections: a rectangle of display columns over a run of lines, kept as one
// cursor per line while the cursors still equal what the rectangle gave.

#include <string>
#include <vector>

#include "gui/editor/buffer.h"
#include "gui/editor/edit.h"

namespace vexa::gui {

enum class BlockDeleteMode : uint8_t { Backward, BackwardWord, Forward, ForwardWord, SelectionsOnly };

CursorSet block_to_cursors(const BlockRect& r, const std::vector<std::string>& lines, uint64_t tab_width);
void set_cursors(Document& d, const BlockRect& r);
void refresh_block(Document& d, const BlockRect& r);
bool block_is_current(const Document& d);
std::vector<bool> block_short_rows(const Document& d, uint64_t column_a, uint64_t column_b);
void block_replace(Document& d, const BlockRect& r, const std::vector<std::string>& texts, EditKind kind, double time);
void block_delete(Document& d, const BlockRect& r, BlockDeleteMode mode, double time);
void block_edit(Document& d, const BlockRect& r, std::vector<RangeEdit> edits, const std::vector<bool>& skip,
                bool stick_after_insert, double time);
std::vector<RangeEdit> block_delete_ranges(const CursorSet& cursors, const std::vector<bool>& mask, BlockDeleteMode mode,
                                           const std::vector<std::string>& lines);
std::vector<RangeEdit> block_outdent_ranges(const CursorSet& cursors, const std::vector<bool>& mask,
                                            const std::vector<std::string>& lines, uint64_t tab_width, uint64_t step);

}  // namespace vexa::gui
