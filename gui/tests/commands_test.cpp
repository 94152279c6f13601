/*
 * Pins down the command table and the three things built on it: keyboard shortcuts, menus and the
 * palette. A command's place in the table equals command_index of its id, and the tests lean on
 * that by naming commands through bare numbers, so inserting a command shifts many expectations at
 * once. Key presses go through pressed_commands, whose answer depends on whether a waveform is
 * open, an editor has the keyboard or a text field is focused. Menus are compared as compact
 * strings, palette results by order and score.
 */
#include "gui/app/commands.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "gui/app/menus.h"
#include "gui/app/palette_match.h"

namespace vexa::gui {
namespace {

using C = CommandId;

// Guards the shape of the table. The size is asserted first because the checks at the end index up
// to 81, which would run past a shorter table.
TEST(CommandTable, Invariants) {
    const auto& t = command_table();
    ASSERT_EQ(t.size(), 82u);
    int with_shortcuts = 0, without_icon = 0, ellipsis = 0;
    std::vector<CommandId> two;
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(command_index(t[i].id), i);
        if (t[i].shortcut_count > 0) ++with_shortcuts;
        if (t[i].shortcut_count == 2) two.push_back(t[i].id);
        if (t[i].icon == 0) ++without_icon;
        else EXPECT_TRUE(t[i].icon >= 0xF0038 && t[i].icon <= 0xF07A3) << i;
        if (t[i].label.ends_with("…")) ++ellipsis;
    }
    EXPECT_EQ(with_shortcuts, 50);
    EXPECT_EQ(two, (std::vector<CommandId>{C::ShowAllCommands, C::ZoomIn}));
    EXPECT_EQ(without_icon, 15);
    EXPECT_EQ(ellipsis, 11);
    const char* themes[] = {"Theme: follow system", "Theme: Vexara Dark", "Theme: Vexara Light", "Theme: One Dark",
                            "Theme: Dracula",       "Theme: Nord",        "Theme: Solarized Light"};
    // The seven themes must stay together from 67 to 73; the menu test counts on these same
    // numbers being absent from the item lists.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t[67 + i].label, themes[i]);
    EXPECT_EQ(t[0].label, "Open waveform…");
    EXPECT_EQ(t[81].label, "Quit");
}

TEST(CommandTable, ShortcutTexts) {
    // The text comes from the first shortcut: 41 also answers to F1 but yields Ctrl+Shift+P. 3 and
    // 15 both give Ctrl+S, since this text ignores where the focus is, and 9 has no shortcut and
    // gives an empty text.
    const std::pair<unsigned, std::string_view> cases[] = {
        {41, "Ctrl+Shift+P"}, {38, "Shift+F5"}, {12, "Ctrl+Shift+Comma"}, {49, "Plus"},
        {58, "Cursor to the previous marker" == command(C::CursorPrevMarker).label ? "Alt+Left" : "?"},
        {3, "Ctrl+S"}, {15, "Ctrl+S"}, {44, "Delete"}, {61, "Slash"}, {37, "Ctrl+Shift+F5"}, {9, ""}};
    for (const auto& [id, text] : cases) EXPECT_EQ(first_shortcut_text(command(command_at(id))), text) << id;
}

// The order decides which command gets a key that several could take. Some shortcuts accept an
// extra held Shift or Alt, so the ones naming more modifiers come first: 37 (Ctrl+Shift+F5) stands
// ahead of 38 (Shift+F5). Among equals the editor goes first, which puts 15 ahead of 3 for their
// common Ctrl+S.
TEST(CommandTable, PrecedenceOrder) {
    std::vector<unsigned> order;
    for (CommandId id : shortcut_precedence()) order.push_back(command_index(id));
    std::string got = fmt::format("{}", fmt::join(order, ","));
    // Two modifiers (editor first), one, none; then the commands without shortcuts.
    EXPECT_EQ(got,
              "30,31,32,2,12,16,22,28,33,37,41,"
              "15,17,18,19,21,23,24,25,0,1,3,14,38,39,42,46,55,56,58,59,63,74,81,"
              "20,34,35,36,44,47,48,49,50,51,52,53,54,57,61,62,"
              "4,5,6,7,8,9,10,11,13,26,27,29,40,43,45,60,64,65,66,67,68,69,70,71,72,73,75,76,77,78,79,80");
}

struct Press {
    Key key;
    Modifiers mods;
};

// Feeds the presses to pressed_commands as one batch and returns the commands it names. The call
// marks the events it uses as consumed, so the copy for `left` must be taken after it.
std::vector<CommandId> resolve(std::vector<Press> presses, bool wave_open, bool editor, bool focus,
                               InputEvents* left = nullptr) {
    InputEvents ev;
    for (const Press& p : presses) ev.push_back(InputEvent::key_press(p.key, p.mods));
    auto out = pressed_commands(ev, wave_open, editor, focus);
    if (left) *left = ev;
    return out;
}

// Compares key and modifiers with the command's first shortcut. It reads shortcuts[0] without
// looking at the count, so the command has to have one; the calls below pass commands that do.
bool same_first(const Command& c, const Shortcut& s) {
    const Shortcut& f = c.shortcuts[0];
    return f.key == s.key && f.alt == s.alt && f.shift == s.shift && f.command == s.command;
}

// The braces hold Ctrl, Shift and Alt in that order.
constexpr Modifiers kNone{};
constexpr Modifiers kCtrl{true, false, false};
constexpr Modifiers kCtrlShift{true, true, false};
constexpr Modifiers kShift{false, true, false};
constexpr Modifiers kAlt{false, false, true};

TEST(Shortcuts, Resolution) {
    struct Case {
        std::string_view what;
        std::vector<Press> presses;
        // An editor with the keyboard also counts as a focused field, so editor is set together
        // with focus in these rows.
        bool wave_open, editor, focus;
        std::vector<CommandId> want;
    };
    const Case cases[] = {
        {"Ctrl+S in the editor saves the file", {{Key::S, kCtrl}}, true, true, true, {C::SaveFile}},
        {"Ctrl+S elsewhere saves the wave setup", {{Key::S, kCtrl}}, true, false, false, {C::SaveWaveSetup}},
        {"Ctrl+S with nothing open still asks", {{Key::S, kCtrl}}, false, false, false, {C::SaveWaveSetup}},
        {"Ctrl+Shift+S saves all", {{Key::S, kCtrlShift}}, true, true, true, {C::SaveAllFiles}},
        {"Ctrl+F in the editor", {{Key::F, kCtrl}}, true, true, true, {C::FindInFile}},
        {"Ctrl+F elsewhere", {{Key::F, kCtrl}}, true, false, false, {C::FilterSignals}},
        {"Ctrl+Shift+F", {{Key::F, kCtrlShift}}, true, true, true, {C::FindInFiles}},
        {"Ctrl+Shift+O", {{Key::O, kCtrlShift}}, false, false, false, {C::OpenWaveSetup}},
        {"Ctrl+Shift+R", {{Key::R, kCtrlShift}}, false, false, false, {C::RunSimulation}},
        {"Ctrl+Shift+D in the editor", {{Key::D, kCtrlShift}}, false, true, true, {C::SplitEditorDown}},
        {"Ctrl+Shift+D on the waves", {{Key::D, kCtrlShift}}, true, false, false, {C::InsertDivider}},
        {"Ctrl+Shift+W", {{Key::W, kCtrlShift}}, false, true, true, {C::CloseEditorPane}},
        {"Shift+F3 in the editor", {{Key::F3, kShift}}, false, true, true, {C::FindPrevious}},
        {"F3 in the editor", {{Key::F3, kNone}}, false, true, true, {C::FindNext}},
        {"Shift+F3 on the waves", {{Key::F3, kShift}}, true, false, false, {C::FindPrevValue}},
        {"F3 on the waves", {{Key::F3, kNone}}, true, false, false, {C::FindNextValue}},
        {"Shift+F5", {{Key::F5, kShift}}, false, false, false, {C::Stop}},
        {"Ctrl+Shift+F5", {{Key::F5, kCtrlShift}}, false, false, false, {C::Restart}},
        {"F5", {{Key::F5, kNone}}, false, false, true, {C::RunContinue}},
        {"Alt+Left", {{Key::Left, kAlt}}, true, false, false, {C::CursorPrevMarker}},
        {"Alt+Right", {{Key::Right, kAlt}}, true, false, false, {C::CursorNextMarker}},
        {"Ctrl+Left", {{Key::Left, kCtrl}}, true, false, false, {C::CursorPrevChange}},
        {"Left", {{Key::Left, kNone}}, true, false, false, {C::PanLeft}},
        {"F1 twice", {{Key::F1, kNone}, {Key::F1, kNone}}, false, false, false, {C::ShowAllCommands}},
        {"F1 and Ctrl+Shift+P", {{Key::F1, kNone}, {Key::P, kCtrlShift}}, false, false, false, {C::ShowAllCommands}},
        {"Plus and Equals", {{Key::Plus, kShift}, {Key::Equals, kNone}}, true, false, false, {C::ZoomIn}},
        {"nothing open: waves keys do nothing",
         {{Key::Delete, kNone}, {Key::Plus, kNone}, {Key::Minus, kNone}, {Key::Left, kNone}, {Key::Up, kNone}},
         false, false, false, {}},
        {"a focused field keeps the waves keys",
         {{Key::E, kNone}, {Key::F, kNone}, {Key::M, kNone}, {Key::Slash, kNone}, {Key::Delete, kNone},
          {Key::Left, kNone}, {Key::Right, kNone}, {Key::Up, kNone}, {Key::Down, kNone}},
         true, false, true, {}},
        {"a focused field passes F5 and Ctrl+O", {{Key::F5, kNone}, {Key::O, kCtrl}}, true, false, true, {C::OpenWaveform, C::RunContinue}},
        {"Ctrl+E is not E", {{Key::E, kCtrl}}, true, false, false, {C::OpenFileInEditor}},
        {"Ctrl+Delete matches nothing", {{Key::Delete, kCtrl}}, true, false, false, {}},
    };
    // Whole lists are compared, so order matters as well. F5 followed by Ctrl+O gives OpenWaveform
    // first, since precedence and not press order sets the sequence; two presses for one command,
    // such as F1 twice, give it once.
    for (const Case& c : cases) EXPECT_EQ(resolve(c.presses, c.wave_open, c.editor, c.focus), c.want) << c.what;

    InputEvents left;
    // Both presses go in together to show that consuming is decided per event: F5 fires
    // RunContinue and is used up, E stays available.
    resolve({{Key::F5, kNone}, {Key::E, kNone}}, true, false, true, &left);
    EXPECT_TRUE(left[0].consumed);
    EXPECT_FALSE(left[1].consumed);  // the field types it
}

// Every shortcut fires one command in each focus, and the menus show a shared key beside the
// command that takes it there.
TEST(Shortcuts, OneCommandPerKeyAndFocus) {
    struct Focus {
        std::string_view what;
        bool wave_open, editor, focus;
    };
    const Focus focuses[] = {{"nothing open", false, false, false},
                             {"the waves", true, false, false},
                             {"a text field", true, false, true},
                             {"an editor", true, true, true}};
    for (const Focus& f : focuses)
        for (const Command& c : command_table())
            for (const Shortcut& s : c.keys()) {
                auto got = resolve({{s.key, s.modifiers()}}, f.wave_open, f.editor, f.focus);
                // No command at all is a valid outcome, as for Delete with no waveform open.
                EXPECT_LE(got.size(), 1u) << f.what << ": " << shortcut_text(s);
                if (got.empty()) continue;
                // The command shown beside the key in the menus is the one that fires.
                const Command& fired = command(got[0]);
                // Besides extra modifiers this skips second shortcuts: F1 fires ShowAllCommands,
                // whose menu text is its first one, Ctrl+Shift+P, and comparing that with F1 would
                // fail.
                if (!same_first(fired, s)) continue;  // a held Shift or Alt the shortcut leaves open
                EXPECT_EQ(shortcut_text_in_focus(fired, f.editor), shortcut_text(s)) << f.what;
                // Here two commands own the same first shortcut and c lost, so its menu text has
                // to be blank; Ctrl+S on the waves leaves SaveFile without one.
                if (fired.id != c.id && same_first(c, s))
                    EXPECT_EQ(shortcut_text_in_focus(c, f.editor), "") << f.what << ": " << c.label;
            }
    // The three keys the editor shares with the rest of the window.
    const std::tuple<Key, Modifiers, CommandId, CommandId> shared[] = {
        {Key::S, kCtrl, C::SaveFile, C::SaveWaveSetup},
        {Key::D, kCtrl, C::AddSelectionToNextMatch, C::InsertDivider},
        {Key::F, kCtrl, C::FindInFile, C::FilterSignals}};
    for (const auto& [key, mods, in_editor, elsewhere] : shared) {
        EXPECT_EQ(resolve({{key, mods}}, true, true, true), std::vector<CommandId>{in_editor});
        EXPECT_EQ(resolve({{key, mods}}, true, false, false), std::vector<CommandId>{elsewhere});
        // The lookup starts from the command outside the editor and gives the one that takes the
        // key inside; a command without such a rival, like OpenWaveform, gives no value.
        EXPECT_EQ(editor_command_sharing(command(elsewhere)), in_editor);
        EXPECT_EQ(shortcut_text_in_focus(command(in_editor), false), "");
        EXPECT_EQ(shortcut_text_in_focus(command(elsewhere), true), "");
    }
    EXPECT_EQ(editor_command_sharing(command(C::OpenWaveform)), std::nullopt);
}

using E = MenuEntry;
// Writes a menu as one line: the command index for an item, with x added when it is disabled, -
// for a separator and Theme for the submenu. So "0 1x -" means 0 enabled, 1 disabled, then a
// separator.
std::string entries_text(const std::vector<MenuEntry>& v) {
    std::string out;
    for (const MenuEntry& e : v) {
        if (!out.empty()) out += ' ';
        if (e.kind == E::Kind::Separator) out += '-';
        else if (e.kind == E::Kind::ThemeSubmenu) out += "Theme";
        else out += fmt::format("{}{}", command_index(e.id), e.enabled ? "" : "x");
    }
    return out;
}

TEST(Menus, EntriesPerState) {
    MenuBarState nothing;
    EXPECT_EQ(entries_text(menu_entries(0, nothing)),
              "0 1x - 8 9 13 12x 10x 11x - 2x 3x 4x - 14 15x 16x 17x - 5 6 7 - 81");
    EXPECT_EQ(entries_text(menu_entries(1, nothing)), "18x 19x 20x 21x 22 - 23x 24x 25x 26x 27x");
    EXPECT_EQ(entries_text(menu_entries(2, nothing)),
              "41 - 74 39 28 29 30x 31x 32x 75 76 77 - 48x 49x 50x - Theme");
    EXPECT_EQ(entries_text(menu_entries(3, nothing)), "33 - 34 35x 36 37 38x - 40");
    EXPECT_EQ(entries_text(menu_entries(4, nothing)),
              "42x 43x 46x 47x - 55x 56x 61x 62x 63x - 57x 58x 59x 60x - 64x 65x 66x - 44x 45x");
    EXPECT_EQ(entries_text(menu_entries(5, nothing)), "78 79 - 80");

    MenuBarState all;
    all.project_open = all.wave_open = all.document_open = true;
    EXPECT_EQ(entries_text(menu_entries(0, all)), "0 1 - 8 9 13 12 10 11 - 2 3 4 - 14 15 16 17 - 5 6 7 - 81");
    EXPECT_EQ(entries_text(menu_entries(4, all)),
              "42 43 46 47 - 55 56 61 62 63 - 57 58 59 60 - 64 65 66 - 44 45");

    // Sets run_busy from the phase so that the two agree. Paused counts as not busy: 34 is enabled
    // again there, yet 38 stays enabled until the run has finished.
    auto sim = [](RunPhase ph) {
        MenuBarState s;
        s.run_phase = ph;
        s.run_busy = ph == RunPhase::Analyzing || ph == RunPhase::Running;
        return entries_text(menu_entries(3, s));
    };
    EXPECT_EQ(sim(RunPhase::Analyzing), "33 - 34x 35x 36x 37x 38 - 40");
    EXPECT_EQ(sim(RunPhase::Running), "33 - 34x 35 36x 37 38 - 40");
    EXPECT_EQ(sim(RunPhase::Paused), "33 - 34 35x 36 37 38 - 40");
    EXPECT_EQ(sim(RunPhase::Finished), "33 - 34 35x 36 37 38x - 40");

    // 71 command items in the menus, the themes only as the submenu, four commands nowhere.
    std::vector<int> seen(kCommandCount, 0);
    int items = 0;
    // 82 commands less seven themes and the four from 51 to 54 leaves 71. The comma operator keeps
    // both increments under the one if, so separators and the submenu are not counted.
    for (size_t m = 0; m < kMenuTitles.size(); ++m)
        for (const MenuEntry& e : menu_entries(m, all))
            if (e.kind == E::Kind::Item) ++items, ++seen[command_index(e.id)];
    EXPECT_EQ(items, 71);
    for (unsigned id : {51, 52, 53, 54, 67, 68, 69, 70, 71, 72, 73}) EXPECT_EQ(seen[id], 0) << id;
}

std::vector<CommandId> ids(const std::vector<PaletteMatch>& m) {
    std::vector<CommandId> out;
    for (const PaletteMatch& p : m) out.push_back(p.id);
    return out;
}

TEST(Palette, Matching) {
    auto all = palette_matches("");
    ASSERT_EQ(all.size(), 82u);
    EXPECT_EQ(all[0].id, C::OpenWaveform);
    EXPECT_EQ(all[13].id, C::ImportFileList);
    EXPECT_EQ(ids(palette_matches("zoom")), (std::vector<CommandId>{C::ZoomToFit, C::ZoomIn, C::ZoomOut}));
    EXPECT_EQ(ids(palette_matches("ZOOM")), (std::vector<CommandId>{C::ZoomToFit, C::ZoomIn, C::ZoomOut}));
    auto sv = palette_matches("sv");
    ASSERT_GE(sv.size(), 2u);
    EXPECT_EQ(sv[0].id, C::SaveImage);
    EXPECT_EQ(sv[0].score, 965u);
    EXPECT_EQ(sv[1].id, C::SaveWaveSetup);  // "Save wave setup…": s, then v
    EXPECT_EQ(sv[1].score, 1u);
    EXPECT_TRUE(palette_matches("xyz").empty());
    // A label that contains the query scores by where the match begins: "open" at 0 gives 1000,
    // "wave" at 5 gives 995. Letters that merely occur in order, as o, w and … do, score 1, which
    // ranks them behind.
    EXPECT_EQ(palette_score("Open waveform…", "open"), 1000u);
    EXPECT_EQ(palette_score("Open waveform…", "wave"), 995u);
    EXPECT_EQ(palette_score("Open waveform…", "ow…"), 1u);
    // The leading space has to match too: it is found before "waveform", and an o after it, but no
    // p follows.
    EXPECT_EQ(palette_score("Open waveform…", " open"), std::nullopt);  // the query is not trimmed
    // pos is the walk's bookmark between calls. Quit is the last command in the table, so a second
    // call finds nothing left.
    size_t pos = 0;
    auto first = next_palette_match(&pos, "quit");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->id, C::Quit);
    EXPECT_FALSE(next_palette_match(&pos, "quit").has_value());
}

}  // namespace
}  // namespace vexa::gui
