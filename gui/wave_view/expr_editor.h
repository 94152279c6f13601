#pragma once
// The expression editor: opening it for a new or an existing expression row, checking its text,
// accepting or cancelling, and its floating frame over the canvas.

#include "gui/wave_view/draw.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct ThemePalette;

// "Add an expression of signals": the focused plain signal's name (or its path in braces) to
// begin with.
void open_new_expression(WaveView& view, const wave::WaveModel& model);
// "Change the expression…" of an expression row.
void open_expression_editor(WaveView& view, uint64_t row);
// Parses and resolves the text when it changed since the last check.
void check_expr_editor(ExprEditor& editor, const wave::WaveModel& model);
// Enter or the Add/Change button: a text that checks changes the row or adds one; an error keeps
// the editor open with the focus in the field.
void accept_expr_editor(WaveView& view);
void cancel_expr_editor(WaveView& view);
// The frame's rectangle: under the header, or under the search bar while it shows.
WaveArea expr_editor_rect(const WaveView& view, const WaveGeometry& g);
// The check's text as the frame shows it: empty while pending or for a blank text.
std::string expr_editor_message(const ExprEditor& editor);

// The frame for one frame while the editor is open: check, show, then accept or cancel.
void draw_expr_editor(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, const ThemePalette& pal);

}  // namespace vexa::gui
