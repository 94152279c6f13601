// The expression editor's floating frame as ImGui widgets.
#include <imgui.h>

#include <cstring>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/toolkit/hooks.h"
#include "gui/wave_view/expr_editor.h"
#include "gui/wave_view/search_bar.h"

namespace vexa::gui {

namespace {

constexpr const char* kHelp =
    "An expression of signals, as VHDL writes it: not, and, or, xor, = /= < <= > >=, + -, & and slices x(7 downto 4); "
    "a signal by its name, or by its path in braces {/tb/dut/x}";

// Reads the rectangle of the last submitted item, so it must directly follow the widget it labels.
void note(const char* label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
}

}  // namespace

// Runs once per frame. The check comes first, so that the button and the message below have a
// verdict to show.
void draw_expr_editor(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, const ThemePalette& pal) {
    ExprEditor& e = view.expr_editor;
    if (!e.open) return;
    check_expr_editor(e, model);
    const WaveArea r = expr_editor_rect(view, g);
    // ImGui takes a child size of zero or less as "fill the remaining space", so a collapsed
    // rectangle must not reach `BeginChild`.
    if (r.x1 - r.x0 < 1 || r.y1 - r.y0 < 1) return;
    // The widgets only set these flags. Acting on them waits until the frame is finished, since
    // both actions can clear the editor state that the widgets are still reading.
    bool accept = false, cancel = false;
    ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y0));
    push_floating_bar_style(pal);
    if (ImGui::BeginChild("expr-editor", ImVec2(r.x1 - r.x0, r.y1 - r.y0), true,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
        ImGui::PushStyleColor(ImGuiCol_Text, packed(pal.colors[12]));
        ImGui::TextUnformatted(icon_text(0xF036A).c_str());
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kHelp);
        ImGui::SameLine();
        char buf[1024];
        const size_t n = std::min(e.text.size(), sizeof buf - 1);
        std::memcpy(buf, e.text.data(), n);
        buf[n] = 0;
        // The request is used up once; repeating it each frame would keep pulling the focus back
        // to the field. It applies to the next widget, so it has to stand before the input.
        if (e.focus) {
            e.focus = false;
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(280);
        const char* hint = "valid and ready, count = 10, addr(7 downto 4)";
        // With this flag the return value reports Enter, not edits, so the buffer is copied back
        // every frame whatever the result.
        if (ImGui::InputTextWithHint("##expr", hint, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) accept = true;
        e.text = buf;
        capture_text(e.text.empty() ? hint : e.text);
        // Escape makes the field inactive, so the two together mean it was pressed while typing
        // here. Losing focus by a click elsewhere doesn't cancel.
        if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) cancel = true;
        ImGui::SameLine();
        const bool ok = e.check == ExprEditor::Check::Ok;
        const char* label = e.old_text ? "Change" : "Add";
        // Disabling stops only the button. Enter in the field still sets `accept`, and
        // `accept_expr_editor` then returns the focus without closing.
        if (!ok) ImGui::BeginDisabled();
        if (ImGui::Button(label)) accept = true;
        if (!ok) ImGui::EndDisabled();
        note(label);
        const std::string message = expr_editor_message(e);
        const float close_w = 22;
        if (!message.empty()) {
            const float w = ImGui::CalcTextSize(message.c_str()).x;
            // Right-aligns the message before the close button: with a content edge at 632 and a
            // text 50 wide it starts at 632 - 22 - 8 - 50 = 552. The second operand keeps a long
            // message from sliding back over the Add or Change button.
            ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - close_w - 8 - w, ImGui::GetCursorPosX() + 8));
            ImGui::PushStyleColor(ImGuiCol_Text, packed(pal.colors[e.check == ExprEditor::Check::Ok ? 11 : 16]));
            ImGui::TextUnformatted(message.c_str());
            ImGui::PopStyleColor();
            // The message goes through "%s" so that a percent sign in it isn't read as a format.
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", message.c_str());
            capture_text(message);
        }
        ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - close_w, ImGui::GetCursorPosX()));
        // ImGui shows only what precedes "##"; the rest just makes the ID distinct.
        if (ImGui::Button("\u2715##close-expr")) cancel = true;
        note("Close (Escape)");
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Close (Escape)");
    }
    // `EndChild` is due even when `BeginChild` returned false, hence its place outside the block.
    ImGui::EndChild();
    pop_floating_bar_style();
    if (accept) accept_expr_editor(view);
    if (cancel) cancel_expr_editor(view);
}

}  // namespace vexa::gui
