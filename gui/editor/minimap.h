#pragma once
// The minimap beside the text and the status line under it: the rows the minimap shows, the
// drag that scrolls from it, and the status line's two texts.

#include <cstdint>
#include <string>

#include "gui/editor/buffer.h"

namespace vexa::gui {

struct EditorGeometry;

// The display rows the minimap shows: rows first .. first + count - 1.
struct MinimapWindow {
    uint64_t first = 0, fit = 0;
};
MinimapWindow minimap_window(const Document& d, const EditorGeometry& g);
// The vertical offset that brings the row under the pointer to the middle of the text area.
float minimap_scroll_at(const Document& d, const EditorGeometry& g, float y);

// "Ln {}, Col {}" with the selection, cursor or block part and the problem counts.
std::string status_left_text(const Document& d);
// The read-only mark, the indentation, the encoding, the line ending and the language.
std::string status_right_text(const Document& d);

// Painting, inside draw_editor_view.
void draw_minimap(Document& d, const EditorGeometry& g, bool hovered);
void draw_status_line(const Document& d, float left, float top, float right, float bottom);

}  // namespace vexa::gui
