#pragma once
// The editor view: its geometry, the mapping between the pointer and the text, pointer
// presses and drags, scrolling, and the drawing of one view of a document each frame.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/editor/buffer.h"

namespace vexa::gui {

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

// In the view's drawing units (points times the window's scale); `unit` is one point.
struct EditorGeometry {
    float unit = 1;
    float row_height = 16;
    float char_width = 8;
    Rect gutter, text, vscroll, hscroll, minimap;
    bool hscroll_shown = false, minimap_shown = false;
    uint64_t display_rows = 1;
    float text_origin_x() const;  // text left + 6 points, before scrolling
};

// The font's row height and the space's advance, in drawing units. The minimap shows when asked
// for and the area is wider than 420 points.
EditorGeometry editor_geometry(Document& d, float font_row_height, float space_advance, Rect area, float unit,
                               bool minimap = false);
std::vector<std::pair<uint64_t, uint64_t>> visible_row_range(const Document& d, const EditorGeometry& g);
TextPos position_at_pointer(const Document& d, const EditorGeometry& g, float x, float y);
// (line, display column), not limited by the line's length.
std::pair<uint64_t, uint64_t> row_at_pointer(const Document& d, const EditorGeometry& g, float x, float y);
// A display column of a line and the byte where it starts, at or before the given display
// column (or byte), from the document's index of long lines.
struct ColumnStart {
    uint64_t byte = 0, column = 0;
};
ColumnStart column_start_at_display(const Document& d, uint64_t line, uint64_t display_col);
uint64_t display_column_of(const Document& d, uint64_t line, uint64_t byte);
// x of a byte column of a line, in drawing units.
float column_x(const Document& d, const EditorGeometry& g, uint64_t line, uint64_t column);

struct PointerPress {
    float x = 0, y = 0;
    bool shift = false, alt = false;
    double time = 0;
};
// A primary press; returns whether the text area takes the keyboard focus.
bool view_press(Document& d, const EditorGeometry& g, const PointerPress& p);
// The primary button held at (x, y); returns whether another frame is wanted.
bool view_drag(Document& d, const EditorGeometry& g, float x, float y);
void view_release(Document& d);
// One wheel notch is three rows.
void view_wheel(Document& d, const EditorGeometry& g, float dx, float dy);
// Acts on the scroll request, then keeps both offsets within the text (whole units).
void settle_scroll(Document& d, const EditorGeometry& g);
float scroll_range_y(const Document& d, const EditorGeometry& g);
float content_width(const Document& d, const EditorGeometry& g);

struct Editor;
struct Frame;
struct EditorViewResult {
    bool focused = false;      // the view (its text area or its bar) holds the keyboard focus after the frame
    bool bar_focused = false;  // a field of its find or go-to bar does
};
// Draws the document's active view into `area` of the current window and handles its input;
// `focused` tells whether its text area held the keyboard focus before the frame, and `keys`
// whether the frame's keys and text are its (not while a dialog or the palette takes them).
EditorViewResult draw_editor_view(Editor& e, Document& d, Frame& frame, Rect area, bool focused, bool keys = true);

}  // namespace vexa::gui
