#pragma once
// The command table: every action the menus, the palette, the shortcuts and the start page
// offer, with its label, icon and shortcuts, and the shortcut resolution over it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/input.h"

namespace vexa::gui {

// The command table in one list: each row's name, then its label, scope, shortcuts and icon
// (the icon's code point in the table's icon set, 0 for none). The position is the command's
// number, which the scripted `command N` step uses: append new rows, never insert. commands.cpp gives meaning to `none`, `one` and `two`.
#define VEXA_GUI_COMMANDS(X) \
    X(OpenWaveform, one("Open waveform…", S::Global, ctrl(Key::O), 0xF0247)) /* 0 */ \
    X(ReloadWaveform, one("Reload waveform", S::Global, ctrl(Key::R), 0xF0145)) /* 1 */ \
    X(OpenWaveSetup, one("Open wave setup…", S::Global, ctrl_shift(Key::O), 0xF032A)) /* 2 */ \
    X(SaveWaveSetup, one("Save wave setup…", S::Global, ctrl(Key::S), 0xF0318)) /* 3 */ \
    X(SaveImage, none("Save the waves as an image (PNG or SVG)…", S::Global, 0xF0318)) /* 4 */ \
    X(OpenDemoWaveform, none("Open demo waveform", S::Global, 0xF055B)) /* 5 */ \
    X(OpenStressWaveform, none("Open stress-test waveform (about 29M changes)", S::Global, 0xF01BF)) /* 6 */ \
    X(SimulateVhdlDemo, none("Simulate the VHDL demo design", S::Global, 0xF00A9)) /* 7 */ \
    X(NewProject, none("New project…", S::Global, 0xF023F)) /* 8 */ \
    X(OpenProject, none("Open project…", S::Global, 0xF0129)) /* 9 */ \
    X(SaveProject, none("Save project", S::Global, 0xF0318)) /* 10 */ \
    X(CloseProject, none("Close project", S::Global, 0xF0240)) /* 11 */ \
    X(ProjectSettings, one("Project settings…", S::Global, ctrl_shift(Key::Comma), 0xF030B)) /* 12 */ \
    X(ImportFileList, none("Import a file list (.f) as a project…", S::Global, 0xF032A)) /* 13 */ \
    X(OpenFileInEditor, one("Open file in editor…", S::Global, ctrl(Key::E), 0xF00CC)) /* 14 */ \
    X(SaveFile, one("Save file", S::Editor, ctrl(Key::S), 0xF014D)) /* 15 */ \
    X(SaveAllFiles, one("Save all files", S::Global, ctrl_shift(Key::S), 0xF040F)) /* 16 */ \
    X(CloseFile, one("Close file", S::Editor, ctrl(Key::W), 0xF01B2)) /* 17 */ \
    X(FindInFile, one("Find in file", S::Editor, ctrl(Key::F), 0xF0151)) /* 18 */ \
    X(ReplaceInFile, one("Replace in file", S::Editor, ctrl(Key::H), 0xF03DB)) /* 19 */ \
    X(FindNext, one("Find next", S::Editor, k(Key::F3), 0xF0042)) /* 20 */ \
    X(FindPrevious, one("Find previous", S::Editor, shift(Key::F3), 0xF004A)) /* 21 */ \
    X(FindInFiles, one("Find in files", S::Global, ctrl_shift(Key::F), 0xF0339)) /* 22 */ \
    X(GoToLine, one("Go to line…", S::Editor, ctrl(Key::G), 0xF00EF)) /* 23 */ \
    X(ToggleLineComment, one("Toggle line comment", S::Editor, ctrl(Key::Slash), 0)) /* 24 */ \
    X(AddSelectionToNextMatch, one("Add selection to next match", S::Editor, ctrl(Key::D), 0)) /* 25 */ \
    X(FoldAll, none("Fold all", S::Editor, 0xF0228)) /* 26 */ \
    X(UnfoldAll, none("Unfold all", S::Editor, 0xF0211)) /* 27 */ \
    X(ShowProblems, one("Show problems", S::Global, ctrl_shift(Key::M), 0xF01D0)) /* 28 */ \
    X(ToggleMinimap, none("Show or hide the minimap", S::Global, 0xF0110)) /* 29 */ \
    X(SplitEditorRight, one("Split the editor right", S::Editor, ctrl_shift(Key::I), 0)) /* 30 */ \
    X(SplitEditorDown, one("Split the editor down", S::Editor, ctrl_shift(Key::D), 0)) /* 31 */ \
    X(CloseEditorPane, one("Close the editor pane", S::Editor, ctrl_shift(Key::W), 0)) /* 32 */ \
    X(RunSimulation, one("Run simulation…", S::Global, ctrl_shift(Key::R), 0xF00C3)) /* 33 */ \
    X(RunContinue, one("Run / continue", S::Global, k(Key::F5), 0xF013C)) /* 34 */ \
    X(Pause, one("Pause", S::Global, k(Key::F6), 0xF012E)) /* 35 */ \
    X(RunForStep, one("Run for the step time", S::Global, k(Key::F10), 0xF03EA)) /* 36 */ \
    X(Restart, one("Restart: back to time 0", S::Global, ctrl_shift(Key::F5), 0xF0148)) /* 37 */ \
    X(Stop, one("Stop", S::Global, shift(Key::F5), 0xF0167)) /* 38 */ \
    X(ToggleTerminal, one("Show or hide the terminal", S::Global, ctrl(Key::J), 0xF042C)) /* 39 */ \
    X(ClearTerminal, none("Clear terminal", S::Global, 0xF028F)) /* 40 */ \
    X(ShowAllCommands, two("Show all commands", S::Global, ctrl_shift(Key::P), k(Key::F1), 0xF009A)) /* 41 */ \
    X(FilterSignals, one("Filter signals", S::Global, ctrl(Key::F), 0xF0460)) /* 42 */ \
    X(AddScopeSignals, none("Add all signals of the selected scope", S::Global, 0xF023F)) /* 43 */ \
    X(RemoveSelectedSignal, one("Remove selected signal", S::Waves, k(Key::Delete), 0xF018E)) /* 44 */ \
    X(RemoveAllSignals, none("Remove all signals", S::Global, 0xF0240)) /* 45 */ \
    X(InsertDivider, one("Insert divider above the selected signal", S::Waves, ctrl(Key::D), 0xF01C8)) /* 46 */ \
    X(AddExpression, one("Add an expression of signals", S::Waves, k(Key::E), 0xF036A)) /* 47 */ \
    X(ZoomToFit, one("Zoom to fit", S::Waves, k(Key::F), 0xF043D)) /* 48 */ \
    X(ZoomIn, two("Zoom in", S::Waves, k(Key::Plus), k(Key::Equals), 0xF01B6)) /* 49 */ \
    X(ZoomOut, one("Zoom out", S::Waves, k(Key::Minus), 0xF01B7)) /* 50 */ \
    X(PanLeft, one("Pan left", S::Waves, k(Key::Left), 0)) /* 51 */ \
    X(PanRight, one("Pan right", S::Waves, k(Key::Right), 0)) /* 52 */ \
    X(SelectSignalAbove, one("Select the signal above", S::Waves, k(Key::Up), 0)) /* 53 */ \
    X(SelectSignalBelow, one("Select the signal below", S::Waves, k(Key::Down), 0)) /* 54 */ \
    X(CursorPrevChange, one("Cursor to the previous change of the selected signal", S::Waves, ctrl(Key::Left), 0xF0457)) /* 55 */ \
    X(CursorNextChange, one("Cursor to the next change of the selected signal", S::Waves, ctrl(Key::Right), 0xF0459)) /* 56 */ \
    X(AddMarker, one("Add a marker at the cursor", S::Waves, k(Key::M), 0)) /* 57 */ \
    X(CursorPrevMarker, one("Cursor to the previous marker", S::Waves, alt(Key::Left), 0)) /* 58 */ \
    X(CursorNextMarker, one("Cursor to the next marker", S::Waves, alt(Key::Right), 0)) /* 59 */ \
    X(ClearMarkers, none("Remove the markers and the second cursor", S::Waves, 0)) /* 60 */ \
    X(FindValue, one("Find a value of the selected signal", S::Waves, k(Key::Slash), 0xF0151)) /* 61 */ \
    X(FindNextValue, one("Find the next change to the value", S::Waves, k(Key::F3), 0)) /* 62 */ \
    X(FindPrevValue, one("Find the previous change to the value", S::Waves, shift(Key::F3), 0)) /* 63 */ \
    X(WhyThisValue, none("Why this value? (the drivers of the selected signal at the cursor)", S::Global, 0xF0151)) /* 64 */ \
    X(ShowDataflow, none("Show the dataflow and schematic of the selected signal", S::Global, 0xF0061)) /* 65 */ \
    X(ShowDeltaCycles, none("Show the delta cycles of the time step at the cursor", S::Global, 0xF0087)) /* 66 */ \
    X(ThemeSystem, none("Theme: follow system", S::Global, 0xF01DD)) /* 67 */ \
    X(ThemeDark, none("Theme: Vexara Dark", S::Global, 0xF01DD)) /* 68 */ \
    X(ThemeLight, none("Theme: Vexara Light", S::Global, 0xF01DD)) /* 69 */ \
    X(ThemeOneDark, none("Theme: One Dark", S::Global, 0xF01DD)) /* 70 */ \
    X(ThemeDracula, none("Theme: Dracula", S::Global, 0xF01DD)) /* 71 */ \
    X(ThemeNord, none("Theme: Nord", S::Global, 0xF01DD)) /* 72 */ \
    X(ThemeSolarizedLight, none("Theme: Solarized Light", S::Global, 0xF01DD)) /* 73 */ \
    X(ToggleHierarchy, one("Show or hide the hierarchy", S::Global, ctrl(Key::B), 0xF012A)) /* 74 */ \
    X(ToggleProject, none("Show or hide the project", S::Global, 0xF0129)) /* 75 */ \
    X(ResetLayout, none("Reset the layout", S::Global, 0xF0529)) /* 76 */ \
    X(BringWindowsBack, none("Bring every tab back into the main window", S::Global, 0xF0529)) /* 77 */ \
    X(KeyboardShortcuts, none("Keyboard shortcuts", S::Global, 0xF0284)) /* 78 */ \
    X(Licenses, none("Licenses", S::Global, 0xF0212)) /* 79 */ \
    X(About, none("About Vexara", S::Global, 0xF00F9)) /* 80 */ \
    X(Quit, one("Quit", S::Global, ctrl(Key::Q), 0xF010E)) /* 81 */

enum class CommandId : uint8_t {
#define VEXA_GUI_COMMAND_NAME(name, row) name,
    VEXA_GUI_COMMANDS(VEXA_GUI_COMMAND_NAME)
#undef VEXA_GUI_COMMAND_NAME
};
inline constexpr size_t kCommandCount = static_cast<size_t>(CommandId::Quit) + 1;

// The command's number in the table.
constexpr unsigned command_index(CommandId id) { return static_cast<unsigned>(id); }
// The command numbered `n`; call only with n < kCommandCount.
constexpr CommandId command_at(size_t n) { return static_cast<CommandId>(n); }

inline constexpr CommandId kThemeCommands[] = {
    CommandId::ThemeSystem,  CommandId::ThemeDark, CommandId::ThemeLight,         CommandId::ThemeOneDark,
    CommandId::ThemeDracula, CommandId::ThemeNord, CommandId::ThemeSolarizedLight};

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
inline const Command& command(CommandId id) { return command_table()[command_index(id)]; }

// "Ctrl+Shift+P": held modifiers in the order Ctrl, Alt, Shift, then the key's name.
std::string shortcut_text(const Shortcut& s);
// The first shortcut's text, or "" for a command without one.
std::string first_shortcut_text(const Command& c);
// The first shortcut's text where it fires: "" when the keyboard focus (editor or not) hands
// that key to another command, or to none of this scope.
std::string shortcut_text_in_focus(const Command& c, bool editor_focused);
// The editor-scope command that takes c's first shortcut while an editor holds the focus, for a
// command of another scope; none when no editor command shares it.
std::optional<CommandId> editor_command_sharing(const Command& c);

// The ids in the order in which shortcuts are tried.
std::span<const CommandId> shortcut_precedence();

// Consumes the frame's presses that match active commands' shortcuts and returns the
// triggered commands, each once, in precedence order.
std::vector<CommandId> pressed_commands(InputEvents& events, bool wave_open, bool editor_focused,
                                        bool any_widget_focused);

// The rows of the Keyboard shortcuts window: the commands with shortcuts (icon and label, with
// " (in the editor)" for the editor's and " (outside the editor)" for another command on one of
// their keys), the mouse gestures, then the editor's keys after a
// strong "In the editor" row.
struct ShortcutRow {
    std::string keys;
    std::string description;
    bool strong = false;
};
std::vector<ShortcutRow> shortcut_window_rows();

}  // namespace vexa::gui
