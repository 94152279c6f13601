#pragma once
// The find, replace and go-to bars of an editor view: the requests a frame collects, what they
// do to the document, the find row's status, the keys taken before the fields see them, and
// the strip that draws them.

#include <cstdint>
#include <string>

#include "gui/editor/buffer.h"
#include "gui/toolkit/input.h"

namespace vexa::gui {

struct Editor;
struct Rect;

enum class Navigate : uint8_t { None, Previous, Next };
struct FindRequests {
    bool query_changed = false;
    Navigate navigate = Navigate::None;
    bool replace_one = false, replace_all = false, close = false;
};
struct GotoRequests {
    bool jump = false, close = false;
};

void apply_find_requests(Document& d, bool match_case, bool whole_word, const FindRequests& r, double time);
void apply_goto_requests(Document& d, const GotoRequests& r);

struct FindStatus {
    std::string text;
    bool error = false;  // "No results"
};
FindStatus find_status(Document& d, bool match_case, bool whole_word);

// The strip's height in points: 0 without a bar, 34 for one row, 64 for find and replace.
float bar_strip_points(const ViewState& v);
// "Go to line…": the find bar closes, the go-to bar opens empty with the focus.
void open_goto_bar(Document& d);

// The focused view's bar takes Enter, Shift+Enter and Escape from the frame's input while one
// of its fields holds the keyboard focus, before the fields see them, and acts on them.
void take_bar_keys(Editor& e, InputEvents& events, double time);
// True while a field of the view's bar held the keyboard focus at the end of the last frame.
bool bar_has_focus(const ViewState& v);

// Draws the strip of the document's active view into `strip` (drawing units) and handles its
// widgets; `unit` is one point.
void draw_bar_strip(Editor& e, Document& d, const Rect& strip, double time);

}  // namespace vexa::gui
