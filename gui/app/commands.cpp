#include "gui/app/commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "gui/app/icons.h"

namespace vexa::gui {

namespace {

using S = CommandScope;

constexpr Shortcut k(Key key) { return Shortcut{key, false, false, false}; }
constexpr Shortcut ctrl(Key key) { return Shortcut{key, false, false, true}; }
constexpr Shortcut ctrl_shift(Key key) { return Shortcut{key, false, true, true}; }
constexpr Shortcut shift(Key key) { return Shortcut{key, false, true, false}; }
constexpr Shortcut alt(Key key) { return Shortcut{key, true, false, false}; }

struct Row {
    std::string_view label;
    S scope;
    std::array<Shortcut, 2> shortcuts;
    uint8_t count;
    uint32_t icon;
};

constexpr Row none(std::string_view label, S scope, uint32_t icon) { return {label, scope, {}, 0, icon}; }
constexpr Row one(std::string_view label, S scope, Shortcut a, uint32_t icon) { return {label, scope, {a, {}}, 1, icon}; }
constexpr Row two(std::string_view label, S scope, Shortcut a, Shortcut b, uint32_t icon) {
    return {label, scope, {a, b}, 2, icon};
}

constexpr Row kRows[kCommandCount] = {
    one("Open waveform…", S::Global, ctrl(Key::O), 0xF0247),
    one("Reload waveform", S::Global, ctrl(Key::R), 0xF0145),
    one("Open wave setup…", S::Global, ctrl_shift(Key::O), 0xF032A),
    one("Save wave setup…", S::Global, ctrl(Key::S), 0xF0318),
    none("Save the waves as an image (PNG or SVG)…", S::Global, 0xF0318),
    none("Open demo waveform", S::Global, 0xF055B),
    none("Open stress-test waveform (about 29M changes)", S::Global, 0xF01BF),
    none("Simulate the VHDL demo design", S::Global, 0xF00A9),
    none("New project…", S::Global, 0xF023F),
    none("Open project…", S::Global, 0xF0129),
    none("Save project", S::Global, 0xF0318),
    none("Close project", S::Global, 0xF0240),
    one("Project settings…", S::Global, ctrl_shift(Key::Comma), 0xF030B),
    none("Import a file list (.f) as a project…", S::Global, 0xF032A),
    one("Open file in editor…", S::Global, ctrl(Key::E), 0xF00CC),
    one("Save file", S::Editor, ctrl(Key::S), 0xF014D),
    one("Save all files", S::Global, ctrl_shift(Key::S), 0xF040F),
    one("Close file", S::Editor, ctrl(Key::W), 0xF01B2),
    one("Find in file", S::Editor, ctrl(Key::F), 0xF0151),
    one("Replace in file", S::Editor, ctrl(Key::H), 0xF03DB),
    one("Find next", S::Editor, k(Key::F3), 0xF0042),
    one("Find previous", S::Editor, shift(Key::F3), 0xF004A),
    one("Find in files", S::Global, ctrl_shift(Key::F), 0xF0339),
    one("Go to line…", S::Editor, ctrl(Key::G), 0xF00EF),
    one("Toggle line comment", S::Editor, ctrl(Key::Slash), 0),
    one("Add selection to next match", S::Editor, ctrl(Key::D), 0),
    none("Fold all", S::Editor, 0xF0228),
    none("Unfold all", S::Editor, 0xF0211),
    one("Show problems", S::Global, ctrl_shift(Key::M), 0xF01D0),
    none("Show or hide the minimap", S::Global, 0xF0110),
    one("Split the editor right", S::Editor, ctrl_shift(Key::I), 0),
    one("Split the editor down", S::Editor, ctrl_shift(Key::D), 0),
    one("Close the editor pane", S::Editor, ctrl_shift(Key::W), 0),
    one("Run simulation…", S::Global, ctrl_shift(Key::R), 0xF00C3),
    one("Run / continue", S::Global, k(Key::F5), 0xF013C),
    one("Pause", S::Global, k(Key::F6), 0xF012E),
    one("Run for the step time", S::Global, k(Key::F10), 0xF03EA),
    one("Restart: back to time 0", S::Global, ctrl_shift(Key::F5), 0xF0148),
    one("Stop", S::Global, shift(Key::F5), 0xF0167),
    one("Show or hide the terminal", S::Global, ctrl(Key::J), 0xF042C),
    none("Clear terminal", S::Global, 0xF028F),
    two("Show all commands", S::Global, ctrl_shift(Key::P), k(Key::F1), 0xF009A),
    one("Filter signals", S::Global, ctrl(Key::F), 0xF0460),
    none("Add all signals of the selected scope", S::Global, 0xF023F),
    one("Remove selected signal", S::Waves, k(Key::Delete), 0xF018E),
    none("Remove all signals", S::Global, 0xF0240),
    one("Insert divider above the selected signal", S::Waves, ctrl(Key::D), 0xF01C8),
    one("Add an expression of signals", S::Waves, k(Key::E), 0xF036A),
    one("Zoom to fit", S::Waves, k(Key::F), 0xF043D),
    two("Zoom in", S::Waves, k(Key::Plus), k(Key::Equals), 0xF01B6),
    one("Zoom out", S::Waves, k(Key::Minus), 0xF01B7),
    one("Pan left", S::Waves, k(Key::Left), 0),
    one("Pan right", S::Waves, k(Key::Right), 0),
    one("Select the signal above", S::Waves, k(Key::Up), 0),
    one("Select the signal below", S::Waves, k(Key::Down), 0),
    one("Cursor to the previous change of the selected signal", S::Waves, ctrl(Key::Left), 0xF0457),
    one("Cursor to the next change of the selected signal", S::Waves, ctrl(Key::Right), 0xF0459),
    one("Add a marker at the cursor", S::Waves, k(Key::M), 0),
    one("Cursor to the previous marker", S::Waves, alt(Key::Left), 0),
    one("Cursor to the next marker", S::Waves, alt(Key::Right), 0),
    none("Remove the markers and the second cursor", S::Waves, 0),
    one("Find a value of the selected signal", S::Waves, k(Key::Slash), 0xF0151),
    one("Find the next change to the value", S::Waves, k(Key::F3), 0),
    one("Find the previous change to the value", S::Waves, shift(Key::F3), 0),
    none("Why this value? (the drivers of the selected signal at the cursor)", S::Global, 0xF0151),
    none("Show the dataflow and schematic of the selected signal", S::Global, 0xF0061),
    none("Show the delta cycles of the time step at the cursor", S::Global, 0xF0087),
    none("Theme: follow system", S::Global, 0xF01DD),
    none("Theme: Vexara Dark", S::Global, 0xF01DD),
    none("Theme: Vexara Light", S::Global, 0xF01DD),
    none("Theme: One Dark", S::Global, 0xF01DD),
    none("Theme: Dracula", S::Global, 0xF01DD),
    none("Theme: Nord", S::Global, 0xF01DD),
    none("Theme: Solarized Light", S::Global, 0xF01DD),
    one("Show or hide the hierarchy", S::Global, ctrl(Key::B), 0xF012A),
    none("Show or hide the project", S::Global, 0xF0129),
    none("Reset the layout", S::Global, 0xF0529),
    none("Bring every tab back into the main window", S::Global, 0xF0529),
    none("Keyboard shortcuts", S::Global, 0xF0284),
    none("Licenses", S::Global, 0xF0212),
    none("About Vexara", S::Global, 0xF00F9),
    one("Quit", S::Global, ctrl(Key::Q), 0xF010E),
};

constexpr std::array<Command, kCommandCount> make_table() {
    std::array<Command, kCommandCount> t{};
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Row& r = kRows[i];
        t[i] = Command{r.label, r.icon, r.shortcuts, r.count, static_cast<CommandId>(i), r.scope};
    }
    return t;
}

constexpr std::array<Command, kCommandCount> kTable = make_table();

int weight(const Command& c) {
    int w = 0;
    for (const Shortcut& s : c.keys()) w = std::max(w, s.modifier_count());
    return w;
}

// True when a is tried before b.
bool before(const Command& a, const Command& b) {
    bool ha = a.shortcut_count > 0, hb = b.shortcut_count > 0;
    if (ha != hb) return ha;
    if (!ha) return false;
    int wa = weight(a), wb = weight(b);
    if (wa != wb) return wa > wb;
    bool ea = a.scope == S::Editor, eb = b.scope == S::Editor;
    return ea && !eb;
}

}  // namespace

const std::array<Command, kCommandCount>& command_table() { return kTable; }

std::string shortcut_text(const Shortcut& s) {
    std::string out;
    if (s.command) out += "Ctrl+";
    if (s.alt) out += "Alt+";
    if (s.shift) out += "Shift+";
    out += key_name(s.key);
    return out;
}

std::string first_shortcut_text(const Command& c) {
    return c.shortcut_count > 0 ? shortcut_text(c.shortcuts[0]) : std::string();
}

std::span<const CommandId> shortcut_precedence() {
    static const std::array<CommandId, kCommandCount> kOrder = [] {
        std::array<CommandId, kCommandCount> ids{};
        for (size_t i = 0; i < kCommandCount; ++i) ids[i] = static_cast<CommandId>(i);
        std::stable_sort(ids.begin(), ids.end(),
                         [](CommandId a, CommandId b) { return before(kTable[a], kTable[b]); });
        return ids;
    }();
    return kOrder;
}

std::vector<CommandId> pressed_commands(InputEvents& events, bool wave_open, bool editor_focused,
                                        bool any_widget_focused) {
    std::vector<CommandId> out;
    bool any_press = false;
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::Key && e.pressed && !e.consumed) any_press = true;
    if (!any_press) return out;
    for (CommandId id : shortcut_precedence()) {
        const Command& c = kTable[id];
        if (c.shortcut_count == 0) break;  // the rest have none
        if (c.scope == S::Waves && (!wave_open || any_widget_focused)) continue;
        if (c.scope == S::Editor && !editor_focused) continue;
        // Every matching press is consumed; the command is triggered once.
        bool hit = false;
        for (const Shortcut& s : c.keys())
            if (consume_presses(events, s.key, s.modifiers()) > 0) hit = true;
        if (hit) out.push_back(id);
    }
    return out;
}

std::vector<ShortcutRow> shortcut_window_rows() {
    static constexpr std::pair<std::string_view, std::string_view> kGestures[] = {
        {"Ctrl+wheel / pinch", "Zoom around the pointer"},
        {"Wheel", "Scroll signals"},
        {"Shift+wheel, drag", "Pan in time"},
        {"Click", "Place the cursor (snaps to nearby changes)"},
        {"Shift+click", "Place the second cursor; the time between shows"},
        {"Drag a marker's flag", "Move it; right-click to rename, double-click for the cursor"},
        {"Drag a name", "Reorder signals; right-click for radix, color, dividers"},
        {"Drop a file", "Open a waveform or a project, or simulate a file list or .vhd"},
        {"Right-click a tab", "Move it to a window of its own (or drag it out), or back"},
    };
    static constexpr std::pair<std::string_view, std::string_view> kEditorKeys[] = {
        {"Ctrl+Z / Ctrl+Y", "Undo / redo"},
        {"Ctrl+X / C / V", "Cut, copy, paste (without a selection: the line)"},
        {"Ctrl+A", "Select all"},
        {"Tab / Shift+Tab", "Indent / outdent the selected lines"},
        {"Enter", "New line, indented as the block it is in"},
        {"Alt+click", "Add a cursor"},
        {"Alt+drag", "Select a block (columns) of text"},
        {"Alt+Shift+arrows", "Make a block from the cursor, or grow it"},
        {"Double / triple click", "Select a word / a line"},
        {"Ctrl+wheel", "Larger or smaller text"},
        {"Escape", "Back to one cursor (out of a block); close the find bar"},
    };
    std::vector<ShortcutRow> rows;
    for (const Command& c : kTable) {
        if (c.shortcut_count == 0) continue;
        rows.push_back({shortcut_text(c.shortcuts[0]),
                        fmt::format("{}   {}{}", icon_text(c.icon), c.label,
                                    c.scope == S::Editor ? " (in the editor)" : ""),
                        false});
    }
    for (const auto& [k, d] : kGestures) rows.push_back({std::string(k), std::string(d), false});
    rows.push_back({"In the editor", "", true});
    for (const auto& [k, d] : kEditorKeys) rows.push_back({std::string(k), std::string(d), false});
    return rows;
}

}  // namespace vexa::gui
