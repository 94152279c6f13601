#pragma once
// The editor's commands of the command table, run on the focused view.

#include <cstdint>

namespace vexa::gui {

struct Editor;
enum class CommandId : uint8_t;

inline constexpr const char* kOpenAFileFirst = "Open a file in the editor first (File \u2192 Open file in editor\u2026).";

// Runs one of the find, go-to, fold, minimap and pane commands; false for any other command.
// Without a focused view it says so in the editor's messages.
bool run_editor_command(Editor& e, CommandId id, double time);

}  // namespace vexa::gui
