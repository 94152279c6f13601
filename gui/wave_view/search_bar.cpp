/*
 * Draws the search bar over the canvas and turns its input into at most one search and one close
 * per frame. Fields of WaveView carry the text, the wish for keyboard focus, the message and the
 * job from frame to frame. While the child window is being drawn, keys and buttons only set two
 * local variables; the search and the closing steps run once the child has ended and the styles
 * are popped.
 */
#include "gui/wave_view/search_bar.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/input.h"
#include "gui/wave_view/search.h"

namespace vexa::gui {

namespace {

ImU32 im(Rgba c) { return packed(c); }

bool bar_button(const std::string& text, const char* id, const char* hover) {
    const bool hit = ImGui::Button((text + id).c_str());
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(hover, a.x, a.y, b.x, b.y);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hover);
    return hit;
}

}  // namespace

std::string search_hint(const WaveView& view) {
    // A focus_row past the end of rows counts as none, and the hint then stops before the name.
    // The label "top/cpu/clk" gives "value of clk".
    if (!view.focus_row || *view.focus_row >= view.rows.size()) return "value of ";
    const std::string& label = view.rows[*view.focus_row].label;
    const size_t slash = label.rfind('/');
    return "value of " + (slash == std::string::npos ? label : label.substr(slash + 1));
}

void push_floating_bar_style(const ThemePalette& pal) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, im(pal.colors[1]));
    ImGui::PushStyleColor(ImGuiCol_Border, im(pal.colors[8]));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 3));
}

void pop_floating_bar_style() {
    // The counts must match the three variables and two colors pushed above.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
}

void draw_search_bar(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, const ThemePalette& pal) {
    if (!view.search_open) return;
    // At most 422 by 30 pixels, cut to the canvas: with g.right at 1000 the bar spans x 570 to
    // 992, and a canvas_edge of 700 narrows it to 292.
    const ImVec2 a(std::max(g.right - 430, g.canvas_edge), std::max(g.rows_top + 4, g.top));
    const ImVec2 b(g.right - 8, std::min(g.rows_top + 34, g.bottom));
    // ImGui takes a child size of zero or less as relative to the room left, so a bar without room
    // is skipped.
    if (b.x - a.x < 1 || b.y - a.y < 1) return;
    std::optional<bool> direction;
    bool close = false;
    ImGui::SetCursorScreenPos(a);
    push_floating_bar_style(pal);
    if (ImGui::BeginChild("search-bar", ImVec2(b.x - a.x, b.y - a.y), true,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        const std::string hint = search_hint(view);
        char buf[256];
        // Text beyond 255 bytes is cut, and the copy back after the input makes the cut last.
        const size_t n = std::min(view.search_text.size(), sizeof buf - 1);
        std::memcpy(buf, view.search_text.data(), n);
        buf[n] = 0;
        if (view.search_focus) {
            view.search_focus = false;
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(150);
        const bool enter = ImGui::InputTextWithHint("##search", hint.c_str(), buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue);
        view.search_text = buf;
        capture_text(view.search_text.empty() ? hint : view.search_text);
        const bool field_active = ImGui::IsItemActive();
        if (enter) {
            direction = !ImGui::GetIO().KeyShift;
            view.search_focus = true;  // Enter again searches again
        }
        // F3 and Shift+F3 go on searching while the field holds the keys.
        if (field_active && ImGui::IsKeyPressed(static_cast<int>(Key::F3))) direction = !ImGui::GetIO().KeyShift;
        // A click elsewhere or Tab deactivates the field too, so Escape must be pressed in the
        // same frame for the bar to close.
        if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) close = true;
        ImGui::SameLine();
        if (bar_button(icon_text(0xF0457), "##previous", "Previous (Shift+F3)")) direction = false;
        ImGui::SameLine();
        if (bar_button(icon_text(0xF0459), "##next", "Next (Enter, F3)")) direction = true;
        if (view.search_message) {
            ImGui::SameLine();
            ImGui::PushStyleColor(ImGuiCol_Text, im(pal.colors[11]));
            ImGui::TextUnformatted(view.search_message->c_str());
            capture_text(*view.search_message);
            ImGui::PopStyleColor();
        }
        ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - 22, ImGui::GetCursorPosX()));
        if (bar_button("\u2715", "##close", "Close (Escape)")) close = true;
    }
    ImGui::EndChild();
    pop_floating_bar_style();
    if (direction) search_value(view, model, *direction);
    // Closing comes after the search, so a frame that asks for both ends with no job and no
    // message.
    if (close) {
        view.search_open = false;
        view.search_job.reset();
        view.search_message.reset();
    }
}

}  // namespace vexa::gui
