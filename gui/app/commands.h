#pragma once
// The command table: every action the menus, the palette, the shortcuts and the start page
// offer, with its label, icon and shortcuts, and the shortcut resolution over it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/input.h"

namespace vexa::gui {

using CommandId = uint8_t;
inline constexpr size_t kCommandCount = 82;

enum class CommandScope : uint8_t { Global = 0, Waves = 1, Editor = 2 };

struct Shortcut {
    Key key = Key::None;
    bool alt = false;
    bool shift = false;
    bool command = false;  // Ctrl here
    int modifier_count() const { return (alt ? 1 : 0) + (shift ? 1 : 0) + (command ? 1 : 0); }
    Modifiers modifiers() const { return Modifiers{command, shift, alt}; }
};

struct Command {
    std::string_view label;
    uint32_t icon;  // the icon's code point in the table's icon set, 0 for none
    std::array<Shortcut, 2> shortcuts;
    uint8_t shortcut_count;
    CommandId id;
    CommandScope scope;
    std::span<const Shortcut> keys() const { return {shortcuts.data(), shortcut_count}; }
};

const std::array<Command, kCommandCount>& command_table();
inline const Command& command(CommandId id) { return command_table()[id]; }

// Well-known ids.
namespace cmd {
inline constexpr CommandId kOpenWaveform = 0;
inline constexpr CommandId kSaveWaveSetup = 3;
inline constexpr CommandId kShowAllCommands = 41;
inline constexpr CommandId kThemeFirst = 67;
inline constexpr CommandId kThemeLast = 73;
inline constexpr CommandId kKeyboardShortcuts = 78;
inline constexpr CommandId kLicenses = 79;
inline constexpr CommandId kAbout = 80;
inline constexpr CommandId kQuit = 81;
}  // namespace cmd

// "Ctrl+Shift+P": held modifiers in the order Ctrl, Alt, Shift, then the key's name.
std::string shortcut_text(const Shortcut& s);
// The first shortcut's text, or "" for a command without one.
std::string first_shortcut_text(const Command& c);

// The 82 ids in the order in which shortcuts are tried.
std::span<const CommandId> shortcut_precedence();

// Consumes the frame's presses that match active commands' shortcuts and returns the
// triggered commands, each once, in precedence order.
std::vector<CommandId> pressed_commands(InputEvents& events, bool wave_open, bool editor_focused,
                                        bool any_widget_focused);

// The rows of the Keyboard shortcuts window: the commands with shortcuts (icon and label, with
// " (in the editor)" for the editor's), the mouse gestures, then the editor's keys after a
// strong "In the editor" row.
struct ShortcutRow {
    std::string keys;
    std::string description;
    bool strong = false;
};
std::vector<ShortcutRow> shortcut_window_rows();

}  // namespace vexa::gui
