// The Project tab's drawing.

#include "gui/app/project_panel.h"

#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "gui/app/project.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"

namespace vexa::gui {

namespace {

using ui::pt;

// Reads the rectangle of ImGui's last item, so it must be called straight after the item it names,
// before another one is submitted.
void note_last(std::string_view label) {
    note_labelled_item(label, ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                       ImGui::GetItemRectMax().y);
}

void label(std::string_view text, Pal colour) {
    capture_text(text);
    ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(colour));
    // The end pointer is passed because a string_view need not end in a zero byte. Unformatted
    // output also keeps a percent sign in a name literal.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

// The glyph is the button's whole label and therefore its ImGui ID, so two buttons with the same
// glyph need different ID scopes. The tooltip doubles as the name the item is noted under.
bool icon_button(uint32_t glyph, const char* tooltip) {
    const std::string text = icon_text(glyph);
    const bool clicked = ImGui::Button(text.c_str());
    note_last(tooltip);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip);
    return clicked;
}

// Noted under the words alone, while the captured text includes the glyph as drawn.
bool words_button(uint32_t glyph, std::string_view words) {
    const std::string text = fmt::format("{}  {}", icon_text(glyph), words);
    const bool clicked = ImGui::Button(text.c_str());
    note_last(words);
    capture_text(text);
    return clicked;
}

// The last component as text; a path without one is shown whole.
std::string file_name_text(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // "rtl/cpu.vhd" gives "cpu.vhd", but "rtl/" leaves an empty name and "../.." leaves "..",
    // which would tell the reader nothing, so those are shown whole.
    if (name.empty() || name == "." || name == "..") return lossy_utf8(path);
    return lossy_utf8(name);
}

// Changes ASCII letters only, so the bytes of a UTF-8 character stay intact and the result does
// not depend on the locale.
std::string lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void draw_no_project(std::vector<UiAction>& actions) {
    ImGui::Dummy(ImVec2(0, pt(16)));
    const float width = ImGui::GetContentRegionAvail().x;
    // Moves the cursor so that the next item sits in the middle; it has to be called just before
    // that item. With a width of 300, text of 80 and padding of 4 a side, the item is 88 wide and
    // starts 106 in. Text wider than the tab starts at the left edge.
    auto centred = [&](std::string_view text) {
        const float w = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + ImGui::GetStyle().FramePadding.x * 2;
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - w) * 0.5f));
    };
    centred("No project is open");
    label("No project is open", Pal::Muted);
    ImGui::Dummy(ImVec2(0, pt(8)));
    struct Entry {
        uint32_t glyph;
        const char* words;
        ProjectPanelAction action;
    };
    static constexpr Entry kEntries[] = {{0xF023F, "New project\u2026", ProjectPanelAction::NewProject},
                                         {0xF0247, "Open project\u2026", ProjectPanelAction::OpenProject},
                                         {0xF032A, "Import file list\u2026", ProjectPanelAction::ImportFileList}};
    for (const Entry& e : kEntries) {
        // Must be the same string words_button builds, or the measured width would not be that of
        // the button.
        centred(fmt::format("{}  {}", icon_text(e.glyph), e.words));
        if (words_button(e.glyph, e.words)) actions.push_back(UiAction::project(e.action));
    }
}

void draw_header(const OpenProject& project, std::vector<UiAction>& actions) {
    const std::string name = project_stem(project.path);
    ImGui::PushFont(fonts().heading);
    label(name, Pal::Text);
    ImGui::PopFont();
    // PopFont submits no item, so the hover test still refers to the name above.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", lossy_utf8(project.path).c_str());
    // Right to left, touching: Project settings rightmost.
    float buttons = 0;
    // These are the glyphs of the three buttons below and must change along with them. At 16 wide
    // with padding of 4 a side, they take 72 together, so with the content's right edge at 400 the
    // first starts at 328.
    for (uint32_t glyph : {0xF013Cu, 0xF023Fu, 0xF030Bu})
        buttons += ImGui::CalcTextSize(icon_text(glyph).c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - buttons));
    // The width above counts no gaps, so the horizontal spacing is zero while the buttons are
    // drawn; the vertical spacing is kept.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, ImGui::GetStyle().ItemSpacing.y));
    if (icon_button(0xF013C, "Run the project")) actions.push_back(UiAction::project(ProjectPanelAction::RunProject));
    ImGui::SameLine();
    if (icon_button(0xF023F, "Add source files")) actions.push_back(UiAction::project(ProjectPanelAction::AddSources));
    ImGui::SameLine();
    if (icon_button(0xF030B, "Project settings")) actions.push_back(UiAction::project(ProjectPanelAction::OpenSettings));
    ImGui::PopStyleVar();
}

// Submits one empty selectable for the whole row and then paints the glyph, name and version over
// it, so that a click anywhere on the row counts. The index i must be valid; it serves as the
// row's ID, as the selection and as the index in a removal request.
void draw_source_row(const OpenProject& project, size_t i, std::optional<uint64_t>& selection,
                     std::vector<UiAction>& actions, FileChecks& files) {
    // The tooltip is left out here and built below for the hovered row, which spares formatting it
    // for the others.
    const PanelRow row = panel_row(project, i, files, false);
    ImGui::PushID(static_cast<int>(i));
    // Kept before the selectable moves the cursor, as the texts are painted from this point.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // An empty selection equals no index, so no row is highlighted then. The flag lets the second
    // click of a double click report too: the first click selects, the second also opens.
    if (ImGui::Selectable("##row", selection == i, ImGuiSelectableFlags_AllowDoubleClick,
                          ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetTextLineHeight()))) {
        selection = i;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            actions.push_back(UiAction::project(ProjectPanelAction::OpenSource, row.resolved));
    }
    note_last(row.name);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", panel_row_tooltip(project, i, row).c_str());
    if (ImGui::BeginPopupContextItem("##source-menu")) {
        // A right click does not trigger the selectable, so the row whose menu is open is selected
        // here.
        selection = i;
        if (ImGui::Selectable(fmt::format("{}  Open", icon_text(0xF00C3)).c_str()))
            actions.push_back(UiAction::project(ProjectPanelAction::OpenSource, row.resolved));
        if (ImGui::Selectable(fmt::format("{}  Copy path", icon_text(0xF009E)).c_str()))
            ImGui::SetClipboardText(lossy_utf8(row.resolved).c_str());
        ImGui::Separator();
        // The source is not erased while the list is being drawn, so the indexes held by the
        // groups stay valid for the rest of the frame.
        if (ImGui::Selectable(fmt::format("{}  Remove from the project", icon_text(0xF018E)).c_str()))
            actions.push_back(UiAction::project(ProjectPanelAction::RemoveSource, {}, i));
        ImGui::EndPopup();
    }
    // The row's content over the selectable.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const std::string glyph = icon_text(0xF00C3);
    // Draw list text is not an ImGui item: it neither moves the cursor nor takes the mouse from
    // the row.
    dl->AddText(start, ui::pal(row.present ? Pal::Muted : Pal::Error), glyph.c_str());
    const float after = ImGui::CalcTextSize(glyph.c_str()).x + ImGui::CalcTextSize("  ").x;
    dl->AddText(ImVec2(start.x + after, start.y), ui::pal(row.present ? Pal::Text : Pal::Error), row.name.c_str());
    capture_text(row.name);
    if (row.version) {
        // Aligned to the right: with the row's edge at 400, a text 60 wide and a margin of 4, it
        // starts at 336.
        const float w = ImGui::CalcTextSize(row.version->c_str()).x;
        dl->AddText(ImVec2(ImGui::GetItemRectMax().x - w - pt(4), start.y), ui::pal(Pal::Muted), row.version->c_str());
        capture_text(*row.version);
    }
    ImGui::PopID();
}

void draw_source_list(const OpenProject& project, std::optional<uint64_t>& selection, std::vector<UiAction>& actions,
                      FileChecks& files) {
    const api::Project& p = project.settings;
    // There is no return here, since a project without sources can still have wave setups to list
    // below.
    if (p.sources.empty()) {
        ImGui::Dummy(ImVec2(0, pt(8)));
        label("No sources yet: add the design's files.", Pal::Muted);
        if (words_button(0xF023F, "Add files\u2026")) actions.push_back(UiAction::project(ProjectPanelAction::AddSources));
    }
    for (const PanelGroup& g : panel_groups(p)) {
        ImGui::PushStyleColor(ImGuiCol_Text, ui::pal(Pal::Text));
        // The ID comes from the lowered library name and not from the header shown, so a group
        // stays open or closed when its version changes or when another source's spelling, Work
        // for work, becomes the first.
        const bool open = ImGui::TreeNodeEx(("lib:" + lower_text(g.library)).c_str(),
                                            ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_SpanAvailWidth, "%s",
                                            g.header.c_str());
        ImGui::PopStyleColor();
        note_last(g.library);
        capture_text(g.header);
        ImGui::SameLine();
        label(fmt::format("{}", g.members.size()), Pal::Muted);
        // A closed node has pushed nothing on the ID stack, so TreePop must be skipped too.
        if (!open) continue;
        // Rows out of sight take their height only, in one piece.
        const float row = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
        // The top limit lies one row above the window because y is a row's upper edge: a row that
        // starts just above the window can still show its lower part.
        const float top = ImGui::GetWindowPos().y - row, bottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
        float skipped = 0;
        for (size_t i : g.members) {
            // Skipped rows have not moved the cursor yet, so their height is added to find where
            // this row would be.
            const float y = ImGui::GetCursorScreenPos().y + skipped;
            if (y < top || y > bottom) {
                skipped += row;
                continue;
            }
            // ImGui adds one item spacing after the Dummy, so that much is taken off. With a line
            // of 16 and spacing of 4, ten skipped rows make 200: a Dummy of 196 and the spacing of
            // 4.
            if (skipped > 0) ImGui::Dummy(ImVec2(0, skipped - ImGui::GetStyle().ItemSpacing.y));
            skipped = 0;
            draw_source_row(project, i, selection, actions, files);
        }
        // Rows skipped at the end still need their height, or the scroll range would shrink and
        // whatever follows the group would move up.
        if (skipped > 0) ImGui::Dummy(ImVec2(0, skipped - ImGui::GetStyle().ItemSpacing.y));
        ImGui::TreePop();
    }
    if (p.wave_setups.empty()) return;
    ImGui::Dummy(ImVec2(0, pt(6)));
    label("Wave setups", Pal::Muted);
    for (size_t i = 0; i < p.wave_setups.size(); ++i) {
        const std::string& setup = p.wave_setups[i];
        const std::string name = file_name_text(setup);
        // The offset keeps these IDs apart from the source rows' small indexes; setup 0 gets
        // 1073741824, which still fits an int.
        ImGui::PushID(static_cast<int>(i + (uint64_t{1} << 30)));
        const ImVec2 start = ImGui::GetCursorScreenPos();
        // Passed as not selected, so a setup is never highlighted, and a single click has no
        // effect.
        if (ImGui::Selectable("##setup", false, ImGuiSelectableFlags_AllowDoubleClick,
                              ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetTextLineHeight())) &&
            ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            actions.push_back(UiAction::project(ProjectPanelAction::ShowWaveSetup, api::resolve_path(project.folder, setup)));
        note_last(name);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s\nDouble-click to show it", lossy_utf8(setup).c_str());
        const std::string glyph = icon_text(0xF055B);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddText(start, ui::pal(Pal::Muted), glyph.c_str());
        dl->AddText(ImVec2(start.x + ImGui::CalcTextSize(glyph.c_str()).x + ImGui::CalcTextSize("  ").x, start.y),
                    ui::pal(Pal::Text), name.c_str());
        capture_text(name);
        ImGui::PopID();
    }
}

}  // namespace

// Declared ahead because draw_project_panel calls it before its definition.
void draw_project_body(const OpenProject* project, std::optional<uint64_t>& selection, std::vector<UiAction>& actions,
                       FileChecks& files);

std::string project_summary(const api::Project& p) {
    std::string out = fmt::format("VHDL-{}", api::version_year(p.std));
    out += p.top ? fmt::format(" \u00b7 top {}", *p.top) : std::string(" \u00b7 top: the last entity");
    // Without a stop time this part is left out, whereas a missing top is spelled out.
    if (p.stop_time) out += fmt::format(" \u00b7 stop at {}", *p.stop_time);
    return out;
}

std::string library_header_text(const api::Project& p, const std::string& library) {
    std::string out = fmt::format("{}  {}", icon_text(0xF0129), library);
    if (std::optional<api::VhdlVersion> v = api::project_library_std(p, library))
        out += fmt::format("  \u00b7  VHDL-{}", api::version_year(*v));
    return out;
}

// Libraries work, util, Work give two groups: work with members 0 and 2, and util with member 1.
// The first spelling is the one kept for the header.
std::vector<PanelGroup> panel_groups(const api::Project& p) {
    std::vector<PanelGroup> out;
    for (size_t i = 0; i < p.sources.size(); ++i) {
        const std::string& library = p.sources[i].library;
        auto g = std::find_if(out.begin(), out.end(), [&](const PanelGroup& x) { return api::same_name(x.library, library); });
        if (g == out.end()) {
            out.push_back({library, library_header_text(p, library), {}});
            // push_back may move the elements and invalidate g, so it is taken again from the new
            // end.
            g = out.end() - 1;
        }
        g->members.push_back(i);
    }
    return out;
}

// The source index is not checked, so the caller must pass one within the list.
PanelRow panel_row(const OpenProject& project, size_t source, FileChecks& files, bool with_tooltip) {
    const api::SourceEntry& s = project.settings.sources[source];
    PanelRow r;
    r.name = file_name_text(s.path);
    r.resolved = api::resolve_path(project.folder, s.path);
    r.present = files.is_file(r.resolved);
    // The tooltip's text depends on present and resolved, so both must be filled in first.
    if (with_tooltip) r.tooltip = panel_row_tooltip(project, source, r);
    if (s.version) r.version = fmt::format("VHDL-{}", api::version_year(*s.version));
    return r;
}

// A present file is shown as the project writes its path; a missing one is shown resolved, so the
// user sees where it was looked for.
std::string panel_row_tooltip(const OpenProject& project, size_t source, const PanelRow& row) {
    return row.present ? fmt::format("{}\nDouble-click to open it", lossy_utf8(project.settings.sources[source].path))
                       : fmt::format("{}\nThe file is not there.", lossy_utf8(row.resolved));
}

// Draws the tab from the project as it stands and collects wishes in actions; the selection is the
// only state it changes itself. A null project leads to the buttons for making or opening one.
void draw_project_panel(const OpenProject* project, std::optional<uint64_t>& selection, std::vector<UiAction>& actions,
                        FileChecks& files) {
    // The tab's frame: 6 points left and right, 4 above and below.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pt(6), pt(4)));
    const bool shown = ImGui::BeginChild("##project-tab", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    // The child has read its padding in BeginChild, so the style is restored at once and does not
    // reach windows opened inside.
    ImGui::PopStyleVar();
    if (shown) draw_project_body(project, selection, actions, files);
    // ImGui requires EndChild even when BeginChild returned false.
    ImGui::EndChild();
}

void draw_project_body(const OpenProject* project, std::optional<uint64_t>& selection, std::vector<UiAction>& actions,
                       FileChecks& files) {
    if (!project) {
        draw_no_project(actions);
        return;
    }
    // The list can have become shorter since the last frame, so an index past its end is dropped
    // before anything is drawn with it.
    if (selection && *selection >= project->settings.sources.size()) selection.reset();
    draw_header(*project, actions);
    label(project_summary(project->settings), Pal::Muted);
    ImGui::Dummy(ImVec2(0, pt(4)));
    // A child of its own lets the list scroll while the header and summary stay in place. It is
    // also the window whose position and height decide which rows are skipped.
    if (ImGui::BeginChild("##project-sources", ImVec2(0, 0), false))
        draw_source_list(*project, selection, actions, files);
    ImGui::EndChild();
}

}  // namespace vexa::gui
