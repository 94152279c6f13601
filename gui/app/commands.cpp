#include "gui/app/commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "gui/look/icons.h"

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
#define VEXA_GUI_COMMAND_ROW(name, row) row,
    VEXA_GUI_COMMANDS(VEXA_GUI_COMMAND_ROW)
#undef VEXA_GUI_COMMAND_ROW
};

constexpr std::array<Command, kCommandCount> make_table() {
    std::array<Command, kCommandCount> t{};
    for (size_t i = 0; i < kCommandCount; ++i) {
        const Row& r = kRows[i];
        t[i] = Command{r.label, r.icon, r.shortcuts, r.count, command_at(i), r.scope};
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

namespace {

bool same_keys(const Shortcut& a, const Shortcut& b) {
    return a.key == b.key && a.alt == b.alt && a.shift == b.shift && a.command == b.command;
}

// Another command whose first shortcut is c's first and whose scope is (editor) or is not
// (!editor) the editor's.
std::optional<CommandId> sharing(const Command& c, bool editor) {
    if (c.shortcut_count == 0) return std::nullopt;
    for (const Command& o : kTable)
        if (o.id != c.id && o.shortcut_count > 0 && (o.scope == S::Editor) == editor &&
            same_keys(o.shortcuts[0], c.shortcuts[0]))
            return o.id;
    return std::nullopt;
}

}  // namespace

std::optional<CommandId> editor_command_sharing(const Command& c) {
    if (c.scope == S::Editor) return std::nullopt;
    return sharing(c, true);
}

std::string shortcut_text_in_focus(const Command& c, bool editor_focused) {
    // The editor's command takes a shared key while an editor holds the focus; the other
    // command takes it everywhere else.
    bool taken = c.scope == S::Editor ? !editor_focused && sharing(c, false)
                                      : editor_focused && sharing(c, true);
    return taken ? std::string() : first_shortcut_text(c);
}

std::span<const CommandId> shortcut_precedence() {
    static const std::array<CommandId, kCommandCount> kOrder = [] {
        std::array<CommandId, kCommandCount> ids{};
        for (size_t i = 0; i < kCommandCount; ++i) ids[i] = command_at(i);
        std::stable_sort(ids.begin(), ids.end(),
                         [](CommandId a, CommandId b) { return before(command(a), command(b)); });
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
        const Command& c = command(id);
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
                                    c.scope == S::Editor          ? " (in the editor)"
                                    : editor_command_sharing(c) ? " (outside the editor)"
                                                                  : ""),
                        false});
    }
    for (const auto& [k, d] : kGestures) rows.push_back({std::string(k), std::string(d), false});
    rows.push_back({"In the editor", "", true});
    for (const auto& [k, d] : kEditorKeys) rows.push_back({std::string(k), std::string(d), false});
    return rows;
}

}  // namespace vexa::gui
