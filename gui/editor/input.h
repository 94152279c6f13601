#pragma once
// The keyboard and text input of one frame applied to the document of the focused view: cursor
// moves, selections, blocks, editing keys, clipboard requests, typing, composition and undo.

#include <optional>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"
#include "gui/toolkit/input.h"

namespace vexa::gui {

struct EditorInputEvent {
    enum class Kind : uint8_t { Key, Text, Copy, Cut, Paste, Preedit, Commit };
    Kind kind = Kind::Key;
    Key key = Key::None;
    Modifiers mods;
    std::string text;  // Text, Paste, Preedit, Commit
};

struct EditorInputResult {
    std::optional<std::string> clipboard;  // to put on the system clipboard after the frame
};

EditorInputResult handle_editor_input(Document& d, const std::vector<EditorInputEvent>& events,
                                      std::optional<std::string>& copied_lines, float row_height, double time);
void handle_editor_key(Document& d, Key key, Modifiers mods, float row_height, double time);

}  // namespace vexa::gui
