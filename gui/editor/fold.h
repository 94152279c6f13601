#pragma once
// Folds: the ranges that may be collapsed, the collapsed ones and the hidden lines they give,
// with the mapping between buffer lines and display rows.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
// The fold ranges of a VHDL text: construct bodies, block comments over several lines and runs
// of comment lines; sorted by start line, one range per start line (the longest).
std::vector<std::pair<uint64_t, uint64_t>> vhdl_fold_ranges(const std::vector<std::string>& lines);
// Brings the fold ranges up to date with the text (nothing when the revision was lexed) and
// drops the collapsed folds that no longer start a range.
void relex_document(Document& d);
// Collapses or opens the fold that starts at the line; a caret of the active view that the
// fold now hides goes to the end of its start line. False when no range starts there.
bool toggle_fold(Document& d, uint64_t line);
// Relexes, collapses every range and leaves one caret at column 0 of the primary head's
// shown line.
void fold_all(Document& d);
void unfold_all(Document& d);

}  // namespace vexa::gui
