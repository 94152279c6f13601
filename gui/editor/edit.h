#pragma once
// The one edit primitive that every change of a document's text goes through, the edit map
// that tells where old positions went, and the undo history.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"

namespace vexa::gui {

struct RangeEdit {
    std::string text;
    TextPos start, end;
};
struct EditMapEntry {
    TextPos old_start, old_end, new_start, new_end;
};
using EditMap = std::vector<EditMapEntry>;

EditMap build_edit_map(const std::vector<RangeEdit>& batch);
// Rule A: a position at a pure insertion point goes after the inserted text.
TextPos map_rule_a(const EditMap& map, TextPos p);
// Rule B: it stays before it.
TextPos map_rule_b(const EditMap& map, TextPos p);

void splice_text(std::vector<std::string>& lines, TextPos start, TextPos end, std::string_view text);
// Every anchor and head put into the text, then normalized.
void clamp_cursors(const std::vector<std::string>& lines, CursorSet& set);

// Applies a batch: sorted, not overlapping, in the coordinates of the text before it. The whole
// batch is checked before the first splice (VEXA_CHECK), so a refused batch changes nothing.
// `after` becomes the active view's cursors (clamped and normalized). Returns whether any text
// changed; a read-only document is left alone.
bool apply_edit_batch(Document& d, const std::vector<RangeEdit>& batch, CursorSet after, EditKind kind, double time);

void after_edit(Document& d, uint64_t first_line, const EditMap& map, double time);
void push_undo(Document& d, std::vector<UndoEdit> edits, CursorSet before, CursorSet after, EditKind kind, double time);
void apply_undo_edit(Document& d, const UndoEdit& u, double time);
void undo(Document& d, double time);
void redo(Document& d, double time);
// Closes the newest record to merging.
void seal_top(Document& d);
// Marks the text as matching the file: the saved id becomes the top record's and it is sealed.
void mark_saved(Document& d);

}  // namespace vexa::gui
