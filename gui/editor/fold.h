#pragma once
// Folds: the ranges that may be collapsed, the collapsed ones and the hidden lines they give,
// with the mapping between buffer lines and display rows.

#include <cstdint>

#include "gui/editor/buffer.h"

namespace vexa::gui {

void rebuild_hidden_ranges(FoldModel& m);
uint64_t hidden_line_count(const FoldModel& m);
uint64_t display_row_of_line(const FoldModel& m, uint64_t line);
uint64_t line_at_display_row(const FoldModel& m, uint64_t row);
// Opens every collapsed fold that hides the line.
void unfold_line(FoldModel& m, uint64_t line);
// The rows a document shows: its lines less the hidden ones, at least 1.
uint64_t display_row_count(const Document& d);
// Re-derives what depends on a full lexing and records the revision; fold ranges come with the
// fold pass of a later step, so the ranges stay as they are.
void relex_document(Document& d);

}  // namespace vexa::gui
