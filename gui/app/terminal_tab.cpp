#include "gui/app/terminal_tab.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "platform/check.h"

namespace vexa::gui {

Pal terminal_kind_colour(TerminalKind kind) {
    switch (kind) {
        case TerminalKind::Output:
        case TerminalKind::Note: return Pal::Text;
        case TerminalKind::Warning: return Pal::Warning;
        case TerminalKind::Error:
        case TerminalKind::Failure: return Pal::Error;
        case TerminalKind::Simulator: return Pal::Muted;
    }
    return Pal::Text;
}

std::string terminal_copy_text(Terminal& t) {
    std::string out;
    const std::deque<uint64_t>& shown = visible_lines(t);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i) out += '\n';
        out += t.lines[shown[i] - t.dropped].text;
    }
    return out;
}

std::optional<std::string> terminal_empty_text(Terminal& t) {
    if (!visible_lines(t).empty()) return std::nullopt;
    if (!t.lines.empty()) return std::string("No line matches the filters.");
    return std::string("Run a simulation (Ctrl+Shift+R) to see its output here.");
}

namespace {

using ui::col;
using ui::pt;

bool toggle(const std::string& text, bool& flag, const char* tip, float min_width) {
    ImGui::PushStyleColor(ImGuiCol_Button, flag ? ImGui::GetColorU32(ImGuiCol_ButtonActive) : 0u);
    const float w = std::max(min_width, ImGui::CalcTextSize(text.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    const bool clicked = ImGui::Button(text.c_str(), ImVec2(w, 0));
    ImGui::PopStyleColor();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(text, a.x, a.y, b.x, b.y);
    capture_text(text);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
    if (clicked) flag = !flag;
    return clicked;
}

bool icon_button(uint32_t icon, const char* id, const char* tip) {
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    const bool clicked = ImGui::Button(fmt::format("{}##{}", icon_text(icon), id).c_str());
    ImGui::PopStyleColor();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(tip, a.x, a.y, b.x, b.y);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
    return clicked;
}

// Draws the filter bar; true when a flag or the filter changed.
bool draw_terminal_filters(Terminal& t) {
    bool changed = false;
    const std::string errors_icon = icon_text(0xF0084);
    const float w = ImGui::CalcTextSize(fmt::format("{}  88888", errors_icon).c_str()).x +
                    2 * ImGui::GetStyle().FramePadding.x;
    changed |= toggle(fmt::format("{}  {}", errors_icon, t.errors), t.show_errors, "Errors and failures", w);
    ImGui::SameLine();
    changed |= toggle(fmt::format("{}  {}", icon_text(0xF0193), t.warnings), t.show_warnings, "Warnings", w);
    ImGui::SameLine();
    changed |= toggle(fmt::format("{}  Notes", icon_text(0xF00F9)), t.show_notes, "Reports of severity note", 0);
    ImGui::SameLine();
    changed |= toggle(fmt::format("{}  Output", icon_text(0xF020A)), t.show_output, "Text the design wrote", 0);
    ImGui::SameLine();
    changed |= toggle(fmt::format("{}  Simulator", icon_text(0xF030B)), t.show_simulator,
                      "The simulator's own messages", 0);
    // From the right edge: Clear, copy, the filter field.
    const float field_w = pt(180);
    const float button_w = ImGui::CalcTextSize(icon_text(0xF028F).c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    ImGui::SameLine();
    const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - field_w - 2 * button_w - 2 * spacing));
    ImGui::SetNextItemWidth(field_w);
    const std::string hint = fmt::format("{}  Filter", icon_text(0xF0460));
    if (ImGui::InputTextWithHint("##terminal-filter", hint.c_str(), &t.filter)) changed = true;
    capture_text(t.filter.empty() ? hint : t.filter);
    ImGui::SameLine();
    if (icon_button(0xF009E, "terminal-copy", "Copy the lines shown"))
        ImGui::SetClipboardText(terminal_copy_text(t).c_str());
    ImGui::SameLine();
    if (icon_button(0xF028F, "terminal-clear", "Clear")) {
        clear(t);
        changed = true;
    }
    return changed;
}

void draw_row(TerminalLineView line, const ThemePalette& p, std::optional<SourceLink>& open) {
    const ImU32 c = col(p[terminal_kind_colour(line.kind)]);
    const std::string_view text = line.text;
    capture_text(text);
    std::optional<SourceLink> link = find_source_link(text);
    ImGui::PushStyleColor(ImGuiCol_Text, c);
    if (!link) {
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopStyleColor();
        return;
    }
    const char* s = text.data();
    ImGui::TextUnformatted(s, s + link->start);
    ImGui::PopStyleColor();
    ImGui::SameLine(0, 0);
    ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Accent]));
    ImGui::TextUnformatted(s + link->start, s + link->end);
    ImGui::PopStyleColor();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, b.y - pt(0.5f)), ImVec2(b.x, b.y - pt(0.5f)), col(p[Pal::Accent]), pt(1));
    const std::string label(text.substr(link->start, link->end - link->start));
    note_labelled_item(label, a.x, a.y, b.x, b.y);
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const std::string tip = fmt::format("Open {}:{} in the editor", link->path, link->line);
        capture_text(tip);
        ImGui::SetTooltip("%s", tip.c_str());
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) open = *link;
    }
    if (link->end < text.size()) {
        ImGui::SameLine(0, 0);
        ImGui::PushStyleColor(ImGuiCol_Text, c);
        ImGui::TextUnformatted(s + link->end, s + text.size());
        ImGui::PopStyleColor();
    }
}

void draw_terminal_list(Terminal& t, const ThemePalette& p) {
    if (std::optional<std::string> note = dropped_note(t)) {
        capture_text(*note);
        ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Muted]));
        ImGui::TextUnformatted(note->c_str());
        ImGui::PopStyleColor();
    }
    if (std::optional<std::string> empty = terminal_empty_text(t)) {
        capture_text(*empty);
        ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::Muted]));
        ImGui::TextUnformatted(empty->c_str());
        ImGui::PopStyleColor();
        return;
    }
    ImGui::PushFont(fonts().mono);
    const float row_h = ImGui::GetTextLineHeight() + 1;
    const float pitch = ImGui::GetTextLineHeightWithSpacing();
    // The list stays out of the store while it is drawn.
    std::deque<uint64_t> shown = std::move(*t.visible);
    t.visible.reset();
    std::optional<SourceLink> open;
    if (ImGui::BeginChild("##terminal-rows", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar)) {
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(shown.size()), pitch);
        while (clipper.Step())
            for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
                const uint64_t n = shown[static_cast<size_t>(r)];
                VEXA_CHECK(n >= t.dropped && n - t.dropped < t.lines.size(), "out of bounds access");
                ImGui::PushID(r);
                draw_row(t.lines[n - t.dropped], p, open);
                ImGui::PopID();
            }
        clipper.End();
        // Within a row of the last frame's bottom it keeps following.
        t.follow = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - row_h;
        if (t.follow) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
    ImGui::PopFont();
    if (open) t.pending_open = std::move(open);
    if (!t.visible) t.visible = std::move(shown);
}

}  // namespace

std::optional<SourceLink> draw_terminal_tab(Terminal& t, const ThemePalette& p) {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pt(6), pt(3)));
    ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + pt(8), ImGui::GetCursorPosY() + pt(4)));
    ImGui::BeginGroup();
    draw_terminal_filters(t);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    ImGui::Dummy(ImVec2(0, pt(4)));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, col(p[Pal::Field]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(pt(8), pt(4)));
    if (ImGui::BeginChild("##terminal-list", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding))
        draw_terminal_list(t, p);
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    std::optional<SourceLink> open = std::move(t.pending_open);
    t.pending_open.reset();
    return open;
}

}  // namespace vexa::gui
