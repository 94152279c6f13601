#pragma once
// The editor's context menu: its items in order, which are enabled, and what each does.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/editor/buffer.h"

namespace vexa::gui {

enum class ContextAction : uint8_t { Cut, Copy, Paste, SelectAll, ToggleComment, SplitRight, SplitDown };
struct ContextItem {
    const char* label;
    ContextAction action;
    bool enabled;
    bool separator_after;
};
std::vector<ContextItem> context_menu_items(const Document& d);
// Carries out one item on the active view; the text for the system clipboard, if any. Paste
// asks the view (`paste_request`) to read the clipboard next frame.
std::optional<std::string> run_context_action(Document& d, ContextAction a, double time,
                                              std::optional<std::string>& line_copy_text);
// Draws the menu's popup of the view when it is open; opened by a secondary click.
std::optional<std::string> draw_editor_context_menu(Document& d, double time, std::optional<std::string>& line_copy_text);

}  // namespace vexa::gui
