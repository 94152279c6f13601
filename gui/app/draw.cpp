/*
 * Draws the main window, its start page and its pop-up windows with ImGui, again on each frame,
 * from the state in GuiApp. Clicks on commands and recent entries are not carried out here: they
 * are appended to the caller's list of UiAction, while the windows and the palette change their
 * own fields in GuiApp directly. draw_main_window stacks the menu bar, toolbar, central area and
 * status bar, and returns the FrameLayout that show_command_palette needs to place itself. Much of
 * the text is painted through the draw list over an invisible or unlabelled widget, so positions
 * are read before that widget moves the cursor.
 */
#include "gui/app/draw.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "gui/app/command_line.h"
#include "gui/app/dock_view.h"
#include "gui/app/gui_app.h"
#include "gui/app/menus.h"
#include "gui/app/palette_match.h"
#include "gui/app/status.h"
#include "gui/app/titles.h"
#include "gui/assets.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"

namespace vexa::gui {

namespace {

using ui::col;
using ui::pal;
using ui::pt;

// Rounds to the nearest 1/32, which a float holds exactly: 10.02 becomes 321 / 32 = 10.03125.
float round32(float v) { return std::round(v * 32) / 32; }

// The end pointer is passed along, so the text needs no terminating zero, and percent signs in it
// are drawn as they are because no format string is involved.
void text_colored(ImU32 c, std::string_view s) {
    capture_text(s);
    ImGui::PushStyleColor(ImGuiCol_Text, c);
    ImGui::TextUnformatted(s.data(), s.data() + s.size());
    ImGui::PopStyleColor();
}

// Measures at the font's own size with wrapping off, so the font need not be the current one.
// Callers must pass the font they then draw with, or centred and right-aligned text shifts.
ImVec2 text_size(ImFont* f, std::string_view s) {
    return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, s.data(), s.data() + s.size());
}

// A panel across the window: a fixed, undecorated window filled with palette entry `fill`.
bool begin_panel(const char* id, ImVec2 pos, ImVec2 size, ImVec2 padding, ImU32 fill) {
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
    bool open = ImGui::Begin(id, nullptr,
                             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
    // Begin has already taken in the padding, border, rounding and fill, so they are dropped here
    // and don't reach child windows or popups opened inside the panel. The caller must call
    // ImGui::End even when this returns false.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    return open;
}

// ---- menus ----

struct MenuColumns {
    // Widest label and widest shortcut text of one menu, in pixels. A shortcut width of 0 means
    // that the menu has no shortcut column.
    float label = 0, shortcut = 0;
};

// A first pass over the entries, so that each row can be given the same width and the shortcuts
// line up on the right. Separators and the theme submenu don't count. The focus flag must be the
// one given to draw_command_item, since the shortcut text depends on it.
MenuColumns measure(const std::vector<MenuEntry>& entries, bool editor_focused) {
    MenuColumns m;
    ImFont* f = ImGui::GetFont();
    for (const MenuEntry& e : entries) {
        if (e.kind != MenuEntry::Kind::Item) continue;
        const Command& c = command(e.id);
        m.label = std::max(m.label, text_size(f, c.label).x);
        m.shortcut = std::max(m.shortcut, text_size(f, shortcut_text_in_focus(c, editor_focused)).x);
    }
    return m;
}

// A row is an empty Selectable that takes the clicks, with icon, label and shortcut painted over
// it at fixed offsets from the row's start.
void draw_command_item(CommandId id, bool enabled, bool editor_focused, const MenuColumns& cols,
                       std::vector<UiAction>& actions) {
    const Command& c = command(id);
    const float slot = pt(18), gap = pt(8);
    // The shortcut column and its gap are added only if some entry has a shortcut. With one pixel
    // per point, a label of 120 and a shortcut of 50 give 18 + 8 + 120 + 32 + 50 = 228, and
    // without shortcuts 146.
    float width = slot + gap + cols.label + (cols.shortcut > 0 ? pt(32) + cols.shortcut : 0);
    ImGui::PushID(static_cast<int>(command_index(id)));
    ImVec2 at = ImGui::GetCursorScreenPos();
    // The label is the same for each row, so the ID pushed from the command's index is what tells
    // the rows apart.
    bool clicked = ImGui::Selectable("##item", false, enabled ? 0 : ImGuiSelectableFlags_Disabled, ImVec2(width, 0));
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* f = ImGui::GetFont();
    float h = ImGui::GetItemRectSize().y;
    float ty = at.y + (h - f->FontSize) / 2;
    ImU32 text = ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    std::string icon = icon_text(c.icon);
    ImU32 muted = enabled ? pal(Pal::Muted) : ImGui::GetColorU32(ImGuiCol_TextDisabled);
    if (!icon.empty()) dl->AddText(ImVec2(at.x + (slot - text_size(f, icon).x) / 2, ty), muted, icon.c_str());
    dl->AddText(ImVec2(at.x + slot + gap, ty), text, c.label.data(), c.label.data() + c.label.size());
    std::string sc = shortcut_text_in_focus(c, editor_focused);
    if (!sc.empty())
        dl->AddText(ImVec2(at.x + width - text_size(f, sc).x, ty), ImGui::GetColorU32(ImGuiCol_TextDisabled), sc.c_str());
    // Queued for the caller, so the state that the rest of this frame is drawn from does not
    // change halfway through the menu.
    if (clicked && enabled) actions.push_back(UiAction::command(id));
}

// Shared by the toolbar popup and the Theme submenu, and must be called inside an open popup
// because a choice closes the current one.
void theme_radio_list(bool with_separator, std::vector<UiAction>& actions) {
    ThemeChoice current = current_theme_choice();
    for (int i = 0; i < kThemeChoiceCount; ++i) {
        // The loop index serves both as the ThemeChoice value and as the index into
        // kThemeCommands, so the two must keep the same order.
        auto choice = static_cast<ThemeChoice>(i);
        if (ImGui::RadioButton(theme_choice_name(choice), current == choice)) {
            actions.push_back(UiAction::command(kThemeCommands[i]));
            ImGui::CloseCurrentPopup();
        }
        if (i == 0 && with_separator) ImGui::Separator();
    }
}

// Runs only while the menu is open. The index is the position in kMenuTitles, so menu_entries must
// number its menus in the same order.
void draw_menu_body(size_t index, const MenuBarState& state, std::vector<UiAction>& actions) {
    std::vector<MenuEntry> entries = menu_entries(index, state);
    // Measuring has to finish before the first row is drawn, as a later, longer label would
    // otherwise widen only the rows after it.
    MenuColumns cols = measure(entries, state.editor_focused);
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
            case MenuEntry::Kind::Separator: ImGui::Separator(); break;
            case MenuEntry::Kind::Item: draw_command_item(e.id, e.enabled, state.editor_focused, cols, actions); break;
            case MenuEntry::Kind::ThemeSubmenu: {
                std::string title = icon_text(0xF01DD) + "   Theme";
                if (ImGui::BeginMenu(title.c_str())) {
                    theme_radio_list(true, actions);
                    ImGui::EndMenu();
                }
                break;
            }
        }
    }
}

void draw_main_menu(const MenuBarState& state, std::vector<UiAction>& actions) {
    for (size_t i = 0; i < kMenuTitles.size(); ++i) {
        std::string title(kMenuTitles[i]);
        if (ImGui::BeginMenu(title.c_str())) {
            draw_menu_body(i, state, actions);
            ImGui::EndMenu();
        }
    }
}

// ---- toolbar ----

void draw_toolbar_right_group(float right, float center_y, std::vector<UiAction>& actions) {
    const ThemePalette& p = current_palette();
    // Theme menu button, rightmost.
    ImFont* f15 = fonts().size15;
    std::string glyph = icon_text(0xF01DD);
    ImVec2 gsize = text_size(f15, glyph);
    ImVec2 bsize(gsize.x + pt(12), pt(24));
    // The group is laid out from right to left. With one pixel per point, a right edge of 1000 and
    // a glyph 15 wide, this button starts at 1000 - 27 = 973, and a search button 260 wide starts
    // at 973 - 8 - 260 = 705.
    float x = right - bsize.x;
    ImGui::SetCursorScreenPos(ImVec2(x, center_y - bsize.y / 2));
    ImGui::PushFont(f15);
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(6), (bsize.y - f15->FontSize) / 2));
    // Only the glyph shows, as ImGui hides what follows "##" and uses it for the ID alone.
    // OpenPopup and the BeginPopup below must run at the same ID level to mean the same popup.
    if (ImGui::Button((glyph + "##theme").c_str(), bsize)) ImGui::OpenPopup("theme-menu");
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    // This asks about the last item, so it must stay between the button and the popup's contents.
    // The larger font is already popped, which keeps the tooltip and the popup in the normal one.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Theme");
    if (ImGui::BeginPopup("theme-menu")) {
        theme_radio_list(false, actions);
        ImGui::EndPopup();
    }
    // Command search button, to its left.
    ImFont* f = ImGui::GetFont();
    // Both texts are built on the first call and then kept, so a later change of the shortcut
    // would not show here. Their widths are still measured on each call.
    static const std::string left = fmt::format("{}   Search commands", icon_text(0xF0151));
    static const std::string sc = first_shortcut_text(command(CommandId::ShowAllCommands));
    float w = std::max(pt(260), text_size(f, left).x + text_size(f, sc).x + pt(40));
    ImVec2 size(w, pt(24));
    ImVec2 at(x - pt(8) - w, center_y - size.y / 2);
    ImGui::SetCursorScreenPos(at);
    // The button comes before its painting because the fill depends on whether the pointer is over
    // it.
    bool clicked = ImGui::InvisibleButton("search-commands", size);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImVec2 end(at.x + size.x, at.y + size.y);
    ImU32 fill = col(p[Pal::Field]);
    if (ImGui::IsItemHovered()) fill = col(p[Pal::Hover]);
    dl->AddRectFilled(at, end, fill, pt(5));
    dl->AddRect(at, end, col(p[Pal::Border]), pt(5), 0, pt(1));
    float ty = at.y + (size.y - f->FontSize) / 2;
    dl->AddText(ImVec2(at.x + pt(8), ty), col(p[Pal::Muted]), left.c_str());
    dl->AddText(ImVec2(end.x - pt(8) - text_size(f, sc).x, ty), col(p[Pal::Muted]), sc.c_str());
    if (clicked) actions.push_back(UiAction::command(CommandId::ShowAllCommands));
}

// ---- start page ----

void start_section_heading(std::string_view text) {
    ImGui::PushFont(fonts().size15);
    text_colored(pal(Pal::Text), text);
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, pt(6)));
}

// Draws a two-line entry, the name above its parent folder, as a single click target. The index
// must differ between entries drawn in the same list, because the button's own label is constant.
bool recent_entry_button(int index, uint32_t icon, const std::string& name, std::string_view path, float width) {
    ImFont* f13 = fonts().body;
    ImFont* f11 = fonts().small;
    std::string first = fmt::format("{}   {}", icon_text(icon), name);
    std::string second = parent_folder_display(path);
    // Room for both lines plus 10 points: with fonts of 13 and 11 and one pixel per point, 34. The
    // second line then starts at 5 + 13 = 18 and ends at 29.
    ImVec2 size(width, f13->FontSize + f11->FontSize + pt(10));
    ImGui::PushID(index);
    ImVec2 at = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::InvisibleButton("recent", size);
    bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (hovered) dl->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), pal(Pal::Hover), pt(5));
    dl->AddText(f13, f13->FontSize, ImVec2(at.x + pt(4), at.y + pt(4)), pal(Pal::Accent), first.c_str());
    dl->AddText(f11, f11->FontSize, ImVec2(at.x + pt(4) + pt(24), at.y + pt(5) + f13->FontSize), pal(Pal::Muted),
                second.c_str());
    // The path goes in as an argument and not as the format, since a folder name may contain a
    // percent sign.
    if (hovered) ImGui::SetTooltip("%s", lossy_utf8(path).c_str());
    return clicked;
}

// Lays out a heading, then two columns of equal width, then a hint. The columns are ImGui groups
// placed by hand, so the cursor has to be moved up for the second one and below both afterwards.
void draw_start_page(float width, void* logo, const Settings& s, std::vector<UiAction>& actions) {
    const ThemePalette& p = current_palette();
    ImGui::BeginGroup();
    ImGui::Image(logo, ImVec2(pt(64), pt(64)));
    ImGui::SameLine(0, pt(12));
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, pt(6)));
    ImGui::PushFont(fonts().size30);
    text_colored(col(p[Pal::Text]), "Vexara");
    ImGui::PopFont();
    text_colored(col(p[Pal::Muted]), "VHDL simulator and waveform viewer · version 0.8.0 · preview");
    ImGui::EndGroup();
    ImGui::EndGroup();
    ImGui::Dummy(ImVec2(0, pt(32)));

    float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Both columns and the gap together fill the width: 760 with a gap of 8 gives 376 each.
    float colw = (width - spacing) / 2;
    // Kept so that the second column can start at the height of the first, after the first has
    // moved the cursor down.
    ImVec2 top = ImGui::GetCursorScreenPos();
    // Start column.
    ImGui::BeginGroup();
    ImGui::PushID("start");
    // An item of no height that makes the group at least as wide as the column, even where its
    // contents are narrower.
    ImGui::Dummy(ImVec2(colw, 0));
    start_section_heading("Start");
    // The order here is the order on the page. start_texts is built from the same array and read
    // with the same index.
    static constexpr CommandId start_ids[] = {CommandId::OpenProject,  CommandId::NewProject,
                                              CommandId::RunSimulation, CommandId::OpenWaveform,
                                              CommandId::OpenDemoWaveform, CommandId::SimulateVhdlDemo,
                                              CommandId::ShowAllCommands};
    // Their texts never change: made once, so that a steady frame allocates nothing here.
    static const auto start_texts = [] {
        std::array<std::pair<std::string, std::string>, std::size(start_ids)> t;
        for (size_t i = 0; i < t.size(); ++i) {
            const Command& c = command(start_ids[i]);
            t[i] = {fmt::format("{}   {}", icon_text(c.icon), c.label), first_shortcut_text(c)};
        }
        return t;
    }();
    ImFont* f = ImGui::GetFont();
    for (size_t k = 0; k < std::size(start_ids); ++k) {
        const CommandId id = start_ids[k];
        ImGui::PushID(static_cast<int>(command_index(id)));
        ImVec2 at = ImGui::GetCursorScreenPos();
        // The button has no visible label, because its text goes to the left edge and its shortcut
        // to the right edge, both painted below.
        bool clicked = ImGui::Button("##start", ImVec2(colw, pt(28)));
        ImGui::PopID();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        float ty = at.y + (pt(28) - f->FontSize) / 2;
        const auto& [text, sc] = start_texts[k];
        dl->AddText(ImVec2(at.x + pt(10), ty), col(p[Pal::Accent]), text.c_str());
        if (!sc.empty()) dl->AddText(ImVec2(at.x + colw - pt(10) - text_size(f, sc).x, ty), col(p[Pal::Muted]), sc.c_str());
        if (clicked) actions.push_back(UiAction::command(id));
    }
    ImGui::PopID();
    ImGui::EndGroup();
    // Straight after EndGroup the last item is the whole group, so this is the bottom of the
    // column.
    float left_bottom = ImGui::GetItemRectMax().y;
    // Recent column.
    ImGui::SetCursorScreenPos(ImVec2(top.x + colw + spacing, top.y));
    ImGui::BeginGroup();
    ImGui::PushID("recent");
    ImGui::Dummy(ImVec2(colw, 0));
    start_section_heading("Recent");
    // The hint stands in for the list only if all three histories are empty.
    if (s.recent_waves.empty() && s.recent_runs.empty() && s.recent_projects.empty()) {
        text_colored(col(p[Pal::Muted]), "Files you open and run show here.");
    } else {
        int n = 0;
        for (const RecentEntry& e : start_recent_entries(s)) {
            // The counter advances for each entry, clicked or not, so that each row gets its own
            // ID.
            if (!recent_entry_button(n++, e.icon, e.name, e.path, colw)) continue;
            switch (e.kind) {
                case RecentEntry::Kind::Project: actions.push_back(UiAction::open_project(e.path)); break;
                // The entry's index refers to the settings' own list of runs, so
                // start_recent_entries must be given the same settings object that is indexed
                // here.
                case RecentEntry::Kind::Run: actions.push_back(UiAction::edit_run(s.recent_runs[e.index])); break;
                case RecentEntry::Kind::Waveform: actions.push_back(UiAction::open_path(e.path)); break;
            }
        }
    }
    ImGui::PopID();
    ImGui::EndGroup();
    float right_bottom = ImGui::GetItemRectMax().y;
    // Continues below the taller column. Setting the cursor is needed because the second group
    // left it under the right column only.
    ImGui::SetCursorScreenPos(ImVec2(top.x, std::max(left_bottom, right_bottom) + ImGui::GetStyle().ItemSpacing.y));
    ImGui::Dummy(ImVec2(0, pt(36)));
    // The wrap position is measured from the window's left edge, not from the cursor, so the
    // cursor's offset is added to the width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Muted]));
    ImGui::TextWrapped("Drop a waveform (.vcd, .zvw) on the window to view it, a project (.vexaproj) to open it, "
                       "or a file list (.f) or VHDL file to simulate it.");
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

// The MIT License text that the colour themes' notices refer to.
constexpr std::string_view kMitLicense =
    "MIT License\n\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
    "associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
    "without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
    "copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
    "following conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all copies or substantial "
    "portions of the Software.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
    "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN "
    "AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE "
    "OR OTHER DEALINGS IN THE SOFTWARE.\n";

// Copies the asset's bytes by their count, so the data need not end in a zero and may hold one.
std::string asset_text(std::string_view name) {
    auto b = asset(name);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace

// The page numbers follow the tabs in show_licenses_window, so a new tab needs a case here at the
// same position. Page 0 and any number above 4 give the program's own text.
std::string license_page_text(size_t page) {
    switch (page) {
        case 1: return asset_text("inter_copyright");
        case 2: return asset_text("jetbrains_mono_copyright");
        case 3: return asset_text("lucide_license");
        case 4:
            return fmt::format(
                "The color palettes of these themes are used with thanks; only their colors are used.\n\n"
                "Colours after the One Dark theme\n"
                "Colours after the Dracula theme\n"
                "Colours after the Nord theme\n"
                "Colours after the Solarized theme\n\n{}",
                kMitLicense);
        default: {
            std::string text = "Vexara @VERSION@\n";
            // The marker is 9 characters long. Each search starts again from the beginning, so
            // kVersion must not contain the marker itself, or the loop would never end.
            for (size_t at; (at = text.find("@VERSION@")) != std::string::npos;) text.replace(at, 9, kVersion);
            return text;
        }
    }
}

// Puts the start page in a scrolling child that fills the space left, centred from side to side.
void draw_start_page_body(GuiApp& app, std::vector<UiAction>& actions) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, col(current_palette()[Pal::Field]));
    ImGui::BeginChild("start-page", ImVec2(0, 0), false);
    ImVec2 avail = ImGui::GetContentRegionAvail();
    // With one pixel per point, 1000 available gives a page 760 wide and a left margin of 120.
    // With 320 available the lower bound of 300 wins over 272, and the margin is kept at 16.
    float pw = std::clamp(avail.x - pt(48), pt(300), pt(760));
    ImGui::Dummy(ImVec2(0, round32(std::max(avail.y * 0.10f, pt(24)))));
    float left = round32(std::max((avail.x - pw) / 2, pt(16)));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + left);
    // The group makes the shifted cursor the left edge for the lines inside it. Without it only
    // the first line would be indented.
    ImGui::BeginGroup();
    draw_start_page(pw, app.logo, app.settings, actions);
    ImGui::EndGroup();
    ImGui::Dummy(ImVec2(0, pt(24)));
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

// Fixes the heights from the font size and places the panels from them: menu bar and toolbar from
// the top, status bar from the bottom, central area in between. app.dock_view must be set, as it
// is dereferenced.
FrameLayout draw_main_window(GuiApp& app, const Frame& frame, std::vector<UiAction>& actions) {
    FrameLayout layout;
    const ThemePalette& p = current_palette();
    float w = frame.width, h = frame.height;
    layout.width = w;
    ImFont* f = ImGui::GetFont();
    float row = f->FontSize + 2 * ImGui::GetStyle().FramePadding.y;

    // Menu bar panel.
    float menu_h = row + pt(4);
    // ImGui's own main menu bar holds the menus, drawn over the panel in its colours.
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, col(p[Pal::Chrome]));
    // This padding makes ImGui's menu bar as tall as planned. With a font of 13, a frame padding
    // of 3 and one pixel per point, row is 19 and menu_h is 23, so the padding is 5 and the bar 13
    // + 10 = 23. The toolbar starts at menu_h, so a mismatch would leave a gap or an overlap.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(6), (menu_h - f->FontSize) / 2));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    if (ImGui::BeginMainMenuBar()) {
        // Popped in both branches, so the bar's padding and border setting don't leak into the
        // menus, and the style stack stays balanced when the bar isn't drawn.
        ImGui::PopStyleVar(2);
        MenuBarState state;
        state.project_open = app.project_open();
        state.wave_open = app.wave_open();
        state.document_open = app.document_open();
        state.editor_focused = app.editor_has_focus();
        // Without a run the phase keeps its initial value. The cast goes by number, so the values
        // of the run's phase kind and of RunPhase must agree.
        if (app.run) {
            state.run_phase = static_cast<RunPhase>(app.run->phase.kind);
            state.run_busy = *state.run_phase == RunPhase::Analyzing || *state.run_phase == RunPhase::Running;
        }
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(8), pt(4.5f)));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pt(6), pt(6)));
        draw_main_menu(state, actions);
        ImGui::PopStyleVar(2);
        ImGui::EndMainMenuBar();
    } else {
        ImGui::PopStyleVar(2);
    }
    ImGui::PopStyleColor();

    // Run toolbar panel: its right group holds the theme and search buttons.
    float tool_h = pt(24) + pt(6);
    if (begin_panel("##toolbar", ImVec2(0, menu_h), ImVec2(w, tool_h), ImVec2(pt(6), pt(3)), col(p[Pal::Chrome]))) {
        ImGui::SetCursorScreenPos(ImVec2(pt(6), menu_h + (tool_h - pt(26)) / 2));
        app.draw_run_toolbar_row(actions);
        draw_toolbar_right_group(w - pt(6), menu_h + tool_h / 2, actions);
    }
    // Outside the condition on purpose: ImGui wants an End for each Begin, whatever Begin
    // returned.
    ImGui::End();

    // Status bar panel.
    float status_h = row + pt(4);
    float status_y = h - status_h;
    const std::optional<Pal> status_fill = app.status_fill_now();  // the run's phase colours it
    if (begin_panel("##statusbar", ImVec2(0, status_y), ImVec2(w, status_h), ImVec2(pt(8), pt(2)),
                    col(p[status_fill.value_or(Pal::Chrome)]))) {
        // The run segment, then the waveform segment: what loads, or what is open.
        {
            const WaveStatus ws = wave_status(app.waves());
            ImGui::SetCursorScreenPos(ImVec2(pt(8), status_y + (status_h - f->FontSize) / 2));
            app.draw_run_status_segment(status_text_colour(p, status_fill));
            for (size_t i = 0; i < ws.texts.size(); ++i) {
                if (i) ImGui::SameLine(0, pt(14));
                text_colored(col(status_text_colour(p, status_fill)), ws.texts[i]);
            }
            // Shown only when there is no run, no run status and no waveform text to show.
            if (ws.texts.empty() && !app.run && !app.run_status) text_colored(col(status_text_colour(p, status_fill)), "Ready");
            if (ws.progress) {
                ImGui::SameLine(0, pt(10));
                // The empty overlay text suppresses the percentage that ImGui would otherwise
                // write on the bar.
                ImGui::ProgressBar(*ws.progress, ImVec2(pt(160), f->FontSize), "");
            }
        }
        // Right edge for the next text, moving left as texts are placed. With a width of 1000 and
        // one pixel per point it starts at 992, and a frame time 60 wide moves it to 992 - 60 - 14
        // = 918, where the cursor readout ends. Without a frame time the readout ends at 992.
        float right_x = w - pt(8);
        if (app.frame_time) {
            std::string text = frame_time_text(*app.frame_time);
            right_x -= text_size(f, text).x;
            ImGui::SetCursorScreenPos(ImVec2(right_x, status_y + (status_h - f->FontSize) / 2));
            text_colored(col(p[Pal::Muted]), text);
            right_x -= pt(14);
        }
        // The wave view's cursors, left of the frame time.
        if (const WaveSession& ws = app.waves(); ws.wave) {
            // The readout may have no text, in which case nothing is drawn.
            if (auto text = cursor_readout(ws.view.cursor, ws.view.cursor2, ws.wave->db.model.time_unit)) {
                ImGui::SetCursorScreenPos(ImVec2(right_x - text_size(f, *text).x, status_y + (status_h - f->FontSize) / 2));
                text_colored(col(p[Pal::Text]), *text);
            }
        }
    }
    ImGui::End();

    // Central panel: the start page (the dock comes later).
    float top = menu_h + tool_h;
    layout.central_top = top;
    layout.central_bottom = status_y;
    // In a very low window the status bar can lie above the toolbar's end, which makes the
    // difference negative. The floor of 1 keeps the size positive, as ImGui takes 0 as a request
    // to fit the contents. The dock is given the same rectangle as its window.
    if (begin_panel("##central", ImVec2(0, top), ImVec2(w, std::max(status_y - top, 1.0f)), ImVec2(0, 0), col(p[Pal::Chrome])))
        draw_main_dock(app, *app.dock_view, 0, top, w, std::max(status_y - top, 1.0f), actions);
    ImGui::End();
    return layout;
}

// The window's close button clears app.show_shortcuts through the pointer handed to Begin. The
// position is only a first proposal, so a window the user has moved stays there.
void show_shortcuts_window(GuiApp& app) {
    ImGui::SetNextWindowPos(ImVec2(pt(120), pt(90)), ImGuiCond_FirstUseEver);
    // The window sizes itself to its table, so this caps its height: with one pixel per point, a
    // viewport of 800 allows 680, and one of 300 still allows 200.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, std::max(ImGui::GetMainViewport()->Size.y - pt(120), pt(200))));
    if (ImGui::Begin("Keyboard shortcuts", &app.show_shortcuts,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(pt(12), pt(3)));
        if (ImGui::BeginTable("shortcuts", 2, ImGuiTableFlags_RowBg)) {
            // One PopFont serves either push, so a row may ask for the mono or the strong font but
            // not both. The loop below ensures this by passing r.strong and its opposite.
            auto row = [](std::string_view a, std::string_view b, bool mono, bool strong = false) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                if (mono) ImGui::PushFont(fonts().mono);
                if (strong) ImGui::PushFont(fonts().size14);
                ImGui::TextUnformatted(a.data(), a.data() + a.size());
                if (mono || strong) ImGui::PopFont();
                ImGui::TableSetColumnIndex(1);
                ImGui::TextUnformatted(b.data(), b.data() + b.size());
            };
            for (const ShortcutRow& r : shortcut_window_rows())
                row(r.keys, r.description, !r.strong, r.strong);
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    ImGui::End();
}

// Closing the window clears app.show_about. The group keeps the name and the version stacked to
// the right of the logo.
void show_about_window(GuiApp& app) {
    if (ImGui::Begin("About Vexara", &app.show_about,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
        const ThemePalette& p = current_palette();
        ImGui::Image(app.logo, ImVec2(pt(56), pt(56)));
        ImGui::SameLine(0, pt(8));
        ImGui::BeginGroup();
        ImGui::PushFont(fonts().size22);
        ImGui::TextUnformatted("Vexara");
        ImGui::PopFont();
        text_colored(col(p[Pal::Muted]), "Version 0.8.0 (preview)");
        ImGui::EndGroup();
        ImGui::Dummy(ImVec2(0, pt(8)));
        ImGui::TextUnformatted("An HDL simulator, with a waveform viewer and a code editor.");
        ImGui::Dummy(ImVec2(0, pt(4)));
        text_colored(col(p[Pal::Muted]), fmt::format("Renderer: {} · linux", app.renderer_text));
    }
    ImGui::End();
}

// app.licenses_page says both that a page is chosen and which one. Begin needs a bool for its
// close button, so a local one is used and turned into a reset of the page at the end.
void show_licenses_window(GuiApp& app) {
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(pt(680), pt(500)), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Licenses", &open)) {
        const ThemePalette& p = current_palette();
        const char* pages[] = {"Vexara", "Inter font", "JetBrains Mono font", "Lucide icons", "Themes"};
        uint8_t page = app.licenses_page.value_or(0);
        if (page > 4) page = 0;
        for (uint8_t i = 0; i < 5; ++i) {
            if (i > 0) ImGui::SameLine();
            // A Selectable without a width would take the rest of the line, so each tab gets the
            // width of its own text plus some room.
            ImVec2 size = ImGui::CalcTextSize(pages[i]);
            if (ImGui::Selectable(pages[i], page == i, 0, ImVec2(size.x + pt(8), 0))) app.licenses_page = i;
        }
        ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Muted]));
        ImGui::TextWrapped("The notices of the other software components of this build will be shown here once the "
                           "release packaging generates them.");
        ImGui::PopStyleColor();
        ImGui::Separator();
        ImGui::BeginChild("license-text", ImVec2(0, 0), false);
        ImGui::PushFont(fonts().mono_small);
        // The page is read again here and not taken from the local variable, so that a tab clicked
        // above shows its text in the same frame.
        std::string text = license_page_text(app.licenses_page.value_or(0));
        // A wrap position of 0 means the right edge of the child window, so the text follows the
        // window's width.
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopTextWrapPos();
        ImGui::PopFont();
        ImGui::EndChild();
    }
    ImGui::End();
    if (!open) app.licenses_page.reset();
}

// Handles the keys first and draws afterwards, so the highlight already shows the new selection.
// Returns the command picked by Enter or by a click. A pick leaves app.palette_open as it is, so
// closing the palette then falls to the caller, while Escape closes it here.
std::optional<CommandId> show_command_palette(GuiApp& app, const FrameLayout& layout, const PaletteKeys& keys) {
    std::vector<PaletteMatch> matches = palette_matches(app.palette_query);
    // The list may have become shorter since the last frame, so the selection is pulled back into
    // range: 5 with three matches becomes 2. The empty case is split off because size() - 1 would
    // wrap around.
    if (matches.empty()) app.palette_selected = 0;
    else app.palette_selected = std::min<uint32_t>(app.palette_selected, static_cast<uint32_t>(matches.size() - 1));
    if (keys.escape) {
        app.palette_open = false;
        return std::nullopt;
    }
    std::optional<CommandId> chosen;
    // The counts allow several presses in one frame. The selection stops at either end and does
    // not wrap around, and with no matches both loops leave it at 0.
    for (int i = 0; i < keys.up; ++i)
        if (app.palette_selected > 0) --app.palette_selected;
    for (int i = 0; i < keys.down; ++i)
        if (app.palette_selected + 1 < matches.size()) ++app.palette_selected;
    if (keys.enter && app.palette_selected < matches.size()) chosen = matches[app.palette_selected].id;

    const ThemePalette& p = current_palette();
    // At most 520 points wide, with 16 left free on either side in a narrow window: a layout 400
    // wide gives 368 at one pixel per point.
    float w = std::min(layout.width - pt(32), pt(520));
    ImGui::SetNextWindowPos(ImVec2(layout.width / 2 - w / 2, layout.central_top + pt(60)));
    ImGui::SetNextWindowSize(ImVec2(w, 0));
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pt(8), pt(8)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, pt(6));
    if (ImGui::Begin("##palette", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_AlwaysAutoResize)) {
        float inner = ImGui::GetContentRegionAvail().x;
        text_colored(col(p[Pal::Muted]), icon_text(0xF0151));
        ImGui::SameLine();
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
        // Gives the query field the keyboard when no widget is active. Doing so while one is
        // active would disturb typing or a click in progress.
        if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
        // The matches were computed before this edit, so the list follows the new text on the next
        // frame. The selection goes to the first row at once, as the old row number means nothing
        // in the new list.
        if (ImGui::InputTextWithHint("##query", "Type a command", &app.palette_query)) app.palette_selected = 0;
        ImGui::Separator();
        if (matches.empty()) {
            text_colored(col(p[Pal::Muted]), "No matching command");
        } else {
            ImFont* f = ImGui::GetFont();
            for (size_t i = 0; i < matches.size() && i < 14; ++i) {
                const Command& c = command(matches[i].id);
                ImGui::PushID(static_cast<int>(i));
                ImVec2 at = ImGui::GetCursorScreenPos();
                float row_h = ImGui::GetFrameHeight();
                std::string icon = icon_text(c.icon);
                ImGui::Dummy(ImVec2(pt(16), row_h));
                if (!icon.empty())
                    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + (pt(16) - text_size(f, icon).x) / 2, at.y + (row_h - f->FontSize) / 2),
                                                        col(p[Pal::Muted]), icon.c_str());
                ImGui::SameLine();
                std::string label(c.label);
                ImGui::AlignTextToFramePadding();
                ImVec2 ls = text_size(f, label);
                if (ImGui::Selectable(label.c_str(), i == app.palette_selected, 0, ImVec2(ls.x, row_h - ImGui::GetStyle().FramePadding.y * 2)))
                    chosen = c.id;
                std::string sc = first_shortcut_text(c);
                if (!sc.empty()) {
                    // The offset counts from the window's left edge, while inner leaves out the
                    // padding, so the padding is added back. With an inner width of 504, a text of
                    // 60 and a padding of 8 it starts at 452 and ends at 512.
                    ImGui::SameLine(inner - text_size(f, sc).x + ImGui::GetStyle().WindowPadding.x);
                    text_colored(col(p[Pal::Muted]), sc);
                }
                ImGui::PopID();
            }
        }
    }
    ImGui::End();
    // Popped only after the window is done, since the row code above reads WindowPadding from the
    // style and needs the value pushed here.
    ImGui::PopStyleVar(2);
    return chosen;
}

// Sets ok to true on a click and otherwise leaves it alone, so the caller must start it at false.
void draw_alert_contents(const ThemePalette& p, std::string_view message, bool& ok) {
    float width = pt(520);
    ImGui::BeginGroup();
    ImGui::PushFont(fonts().size22);
    text_colored(col(p[Pal::Error]), icon_text(0xF0084));
    ImGui::PopFont();
    ImGui::SameLine(0, pt(4));
    ImGui::PushFont(fonts().size14);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + pt(4));
    ImGui::TextUnformatted(message.data(), message.data() + message.size());
    ImGui::PopFont();
    // Gives the group its full width even under a short message, so that the button's right edge
    // has a fixed place.
    ImGui::Dummy(ImVec2(width, pt(10)));
    ImVec2 bs = ImGui::CalcTextSize("  OK  ");
    // The width ImGui will give the button, its text plus the padding on both sides, needed in
    // advance to align it to the right.
    float bw = bs.x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + width - bw);
    if (ImGui::Button("  OK  ")) ok = true;
    ImGui::EndGroup();
}

// On a click, answer receives the index into answers, and otherwise it is left untouched. The
// texts also serve as the buttons' IDs, so they must differ from each other.
void draw_question_contents(const ThemePalette& p, std::string_view title, std::string_view text,
                            const std::vector<std::string>& answers, std::optional<size_t>& answer) {
    float width = pt(520);
    ImGui::BeginGroup();
    ImGui::PushFont(fonts().size22);
    text_colored(col(p[Pal::Warning]), icon_text(0xF0193));
    ImGui::PopFont();
    ImGui::SameLine(0, pt(4));
    ImGui::BeginGroup();
    ImGui::PushFont(fonts().size15);
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
    ImGui::PopFont();
    text_colored(col(p[Pal::Muted]), text);
    ImGui::EndGroup();
    ImGui::Dummy(ImVec2(width, pt(12)));
    // The buttons read in list order, the last at the right edge.
    float total = 0;
    std::vector<float> widths;
    for (const std::string& a : answers) {
        float bw = std::max(pt(84), ImGui::CalcTextSize(a.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
        widths.push_back(bw);
        total += bw;
    }
    // Adds the gaps between the buttons. Two buttons of 84 and 100 with a spacing of 8 make 192,
    // so the row starts at 520 - 192 = 328 at one pixel per point. The empty list is handled apart
    // because size() - 1 is unsigned and would wrap.
    total += ImGui::GetStyle().ItemSpacing.x * static_cast<float>(answers.empty() ? 0 : answers.size() - 1);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + width - total);
    for (size_t i = 0; i < answers.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        // The first answer is the highlighted one, so the caller's order decides which button
        // stands out.
        bool primary = i == 0;
        if (primary) {
            ImGui::PushStyleColor(ImGuiCol_Button, col(p[Pal::Accent]));
            ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::OnAccent]));
        }
        if (ImGui::Button(answers[i].c_str(), ImVec2(widths[i], pt(26)))) answer = i;
        if (primary) ImGui::PopStyleColor(2);
    }
    ImGui::EndGroup();
}

// Returns true on the frame in which the notice is dismissed. app.notice is not cleared here: the
// caller must do it, or the next call opens the dialog again.
bool show_notice_dialog(GuiApp& app, bool escape_pressed) {
    if (!app.notice) return false;
    const char* id = "##notice";
    // Opened only once per notice, as this function runs on each frame while the popup stays open
    // by itself.
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Size.x / 2, vp->Size.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    bool done = false;
    ImGui::GetCurrentContext()->DimBgRatio = 1.0f;  // no fade-in: the loop draws no frames to animate it
    if (ImGui::BeginPopupModal(id, nullptr,
                               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings)) {
        bool ok = false;
        draw_alert_contents(current_palette(), *app.notice, ok);
        // A click on the dimmed background dismisses, as Escape does.
        bool outside = ImGui::IsMouseClicked(0) &&
                       !ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
        // A press on the OK button makes that button the active item, which would normally hide
        // the window from the hover test. The flag for active items in that test keeps such a
        // press from counting as a click outside.
        if (ok || escape_pressed || outside) {
            done = true;
            ImGui::CloseCurrentPopup();
        }
        // Unlike End for windows, EndPopup belongs only to a BeginPopupModal that returned true,
        // so it stays inside the condition.
        ImGui::EndPopup();
    }
    return done;
}

}  // namespace vexa::gui
