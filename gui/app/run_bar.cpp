/*
 * Turns the phase and status of a simulation run into button labels, enabled states, colours and
 * text, and draws them with ImGui. The upper functions are pure: they map a phase and an optional
 * status to small structs and touch no ImGui state. The drawing functions below use the button
 * state and the enables anew each frame, while the segment arrives ready made from the caller. A
 * click does not act on the run; it appends a command to the frame's action list for the caller to
 * carry out. Drawing needs a current ImGui window, and each item's rectangle must be reported
 * before the next item is submitted.
 */
#include "gui/app/run_bar.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include <fmt/format.h>

#include "gui/app/commands.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/units.h"
#include "gui/toolkit/hooks.h"
#include "wave/time_text.h"

namespace vexa::gui {

using K = SimPhase::Kind;

// Paused at time 0 means that no simulated time has passed, so the button still says "Run"; from
// any later time it says "Continue". It is disabled only while the run is analyzing or running.
RunButtonState run_button_state(const std::optional<SimPhase>& phase) {
    if (!phase) return {"Run", "Run the last simulation (F5)", true};
    switch (phase->kind) {
        case K::Analyzing:
        case K::Running: return {"Run", "Run the last simulation (F5)", false};
        case K::Paused:
            if (phase->time == 0) return {"Run", "Run from time 0 (F5)", true};
            return {"Continue", "Continue the run (F5)", true};
        case K::Finished: return {"Run again", "Run again from time 0 (F5)", true};
    }
    return {"Run", "Run the last simulation (F5)", true};
}

// Stop works in each phase but Finished, so it can also end the analysis, while Pause needs a
// running simulation. Restart needs a job only when there is no run. Run for depends on a valid
// time and an idle run; it ignores `job_to_run`.
RunBarEnables run_bar_enables(const std::optional<SimPhase>& phase, bool job_to_run, bool run_for_valid) {
    RunBarEnables e;
    const bool busy = phase && (phase->kind == K::Analyzing || phase->kind == K::Running);
    e.pause = phase && phase->kind == K::Running;
    e.stop = phase && phase->kind != K::Finished;
    e.restart = phase ? phase->kind != K::Analyzing : job_to_run;
    e.run_for = run_for_valid && !busy;
    return e;
}

std::string command_tooltip(CommandId id) {
    const Command& c = command(id);
    std::string keys = first_shortcut_text(c);
    if (keys.empty()) return std::string(c.label);
    return fmt::format("{} ({})", c.label, keys);
}

// The order sets the priority: a live phase wins over the status of an earlier end. A finished run
// gets no colour from its phase and falls through to the status, where only a failure is filled.
std::optional<Pal> status_fill(const std::optional<SimPhase>& phase, const std::optional<RunStatus>& status) {
    if (phase && (phase->kind == K::Analyzing || phase->kind == K::Running)) return Pal::Accent;
    if (phase && phase->kind == K::Paused) return Pal::Warning;
    if (status && status->second) return Pal::Error;
    return std::nullopt;
}

// The ended look has two sources: with a Finished phase the failure flag comes from the phase, and
// without a run it comes from the kept status. The words come from the status in both cases.
std::optional<RunSegment> run_segment(const std::optional<SimPhase>& phase, uint64_t time,
                                      const std::optional<RunStatus>& status) {
    auto ended = [&](bool failed) {
        RunSegment s;
        s.icon = failed ? 0xF0084 : 0xF0226;
        s.success_colour = !failed;
        // A run can be Finished before its status is known; "Ended" stands in until then.
        s.text = status ? status->first : std::string("Ended");
        return s;
    };
    if (!phase) {
        if (!status) return std::nullopt;
        return ended(status->second);
    }
    RunSegment s;
    switch (phase->kind) {
        case K::Analyzing:
            s.spinner = true;
            s.text = "Analyzing and elaborating…";
            return s;
        case K::Running:
            s.spinner = true;
            s.text = fmt::format("Running · {}", wave::format_time(time));
            return s;
        case K::Paused:
            s.icon = 0xF007F;
            s.text = fmt::format("Paused at {}", wave::format_time(phase->time));
            return s;
        case K::Finished: return ended(phase->failed);
    }
    return std::nullopt;
}

namespace {

using ui::col;
using ui::pt;

// Reads the rectangle of the last submitted item, so it must directly follow the widget it
// describes.
void note_item(std::string_view label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
    capture_text(label);
}

// The click is returned as an action; the tooltip text doubles as the label under which the button
// is noted.
void command_button(CommandId id, bool enabled, std::vector<UiAction>& actions) {
    const std::string glyph = icon_text(command(id).icon);
    // The glyph is the button's whole label, so the command's index goes into the ID to keep two
    // buttons with the same icon apart.
    ImGui::PushID(static_cast<int>(command_index(id)));
    ImGui::BeginDisabled(!enabled);
    ImGui::PushFont(fonts().size15);
    // A colour of 0 is fully transparent: at rest only the glyph shows, and the hover and pressed
    // colours still apply.
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    const bool clicked = ImGui::Button(glyph.c_str(), ImVec2(pt(28), pt(26)));
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::EndDisabled();
    ImGui::PopID();
    const std::string tip = command_tooltip(id);
    // ImGui reports a disabled item as not hovered unless this flag is given, and the tooltip
    // should also explain a greyed button. The icon font is popped by now, so the tip is drawn in
    // the ordinary font.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tip.c_str());
    note_item(tip);
    if (clicked && enabled) actions.push_back(UiAction::command(id));
}

void separator(const ThemePalette& p) {
    ImGui::Dummy(ImVec2(pt(2), 0));
    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + pt(3)), ImVec2(at.x, at.y + pt(23)), col(p[Pal::Border]));
    ImGui::Dummy(ImVec2(pt(1), pt(26)));
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(pt(2), 0));
    ImGui::SameLine();
}

}  // namespace

void draw_run_toolbar(const RunBarInput& in, const ThemePalette& p, std::vector<UiAction>& actions) {
    // Narrows only the horizontal gap. The matching pop is the last statement, so an early return
    // in between would leave the style stack unbalanced.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(pt(2), ImGui::GetStyle().ItemSpacing.y));
    command_button(CommandId::OpenWaveform, true, actions);
    ImGui::SameLine();
    command_button(CommandId::RunSimulation, true, actions);
    ImGui::SameLine();
    separator(p);
    // The Run button: one width for its three labels.
    {
        const RunButtonState st = run_button_state(in.phase);
        const std::string icon = icon_text(0xF013C);
        float widest = 0;
        // Measured with the icon, as drawn. Taking the widest label keeps the buttons to the right
        // from moving when the phase changes the text.
        for (std::string_view l : {"Run", "Continue", "Run again"})
            widest = std::max(widest, ImGui::CalcTextSize(fmt::format("{}  {}", icon, l).c_str()).x);
        const std::string text = fmt::format("{}  {}", icon, st.label);
        ImGui::BeginDisabled(!st.enabled);
        ImGui::PushStyleColor(ImGuiCol_Button, col(p[Pal::Accent]));
        ImGui::PushStyleColor(ImGuiCol_Text, col(p[Pal::OnAccent]));
        // ImGui takes the ID from the "###" part alone, so the button keeps its identity when the
        // label changes from "Run" to "Continue", even in the middle of a press.
        const bool clicked = ImGui::Button((text + "###run-button").c_str(),
                                           ImVec2(widest + 2 * ImGui::GetStyle().FramePadding.x, pt(26)));
        ImGui::PopStyleColor(2);
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("%s", st.enabled ? std::string(st.tooltip).c_str() : "Running");
        note_item(text);
        // Noted a second time without the icon, so the button can also be found by its plain
        // label.
        note_labelled_item(st.label, ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                           ImGui::GetItemRectMax().y);
        if (clicked && st.enabled) actions.push_back(UiAction::command(CommandId::RunContinue));
    }
    ImGui::SameLine();
    // Parsed anew each frame, before the field is drawn: an edit changes the colour and the Run
    // for button one frame later. Without a text to edit, `valid` stays false and that button is
    // disabled.
    bool valid = false;
    if (in.run_for) valid = parse_stop_time(*in.run_for).has_value();
    const RunBarEnables e = run_bar_enables(in.phase, in.job_to_run, valid);
    command_button(CommandId::Pause, e.pause, actions);
    ImGui::SameLine();
    command_button(CommandId::Stop, e.stop, actions);
    ImGui::SameLine();
    command_button(CommandId::Restart, e.restart, actions);
    ImGui::SameLine();
    separator(p);
    if (in.run_for) {
        ImGui::SetNextItemWidth(pt(64));
        ImGui::PushStyleColor(ImGuiCol_Text, col(p[valid ? Pal::Text : Pal::Error]));
        // An input field is as high as its font plus twice the padding. With a font of 14 in a
        // height of 26 the padding is 6, which lines the field up with the buttons.
        const float pad_y = std::max(0.0f, (pt(26) - ImGui::GetFontSize()) / 2);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
        ImGui::InputText("##run-for", in.run_for);
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        capture_text(*in.run_for);
        const char* tip = "How long Run for runs (such as 10 us or 250 ns)";
        note_labelled_item(tip, ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                           ImGui::GetItemRectMax().y);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
        ImGui::SameLine();
    }
    command_button(CommandId::RunForStep, e.run_for, actions);
    ImGui::SameLine();
    separator(p);
    // Each pass ends with SameLine, the last one too, so the NewLine after the loop is what closes
    // the row.
    for (CommandId id : {CommandId::ZoomToFit, CommandId::ZoomIn, CommandId::ZoomOut, CommandId::CursorPrevChange,
                         CommandId::CursorNextChange}) {
        command_button(id, in.wave_open, actions);
        ImGui::SameLine();
    }
    ImGui::NewLine();
    ImGui::PopStyleVar();
}

// The spinner takes precedence over the icon, and with neither only the text is drawn. The caller
// adds the gap that follows.
void draw_run_segment(const RunSegment& s, const ThemePalette& p, Rgba text) {
    const ImU32 c = col(text);
    if (s.spinner) {
        // A turning arc of size 12.
        const float r = pt(6);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 centre(at.x + r, at.y + ImGui::GetFontSize() / 2);
        // The angle comes from the clock, at 6 radians a second or about one turn a second, so no
        // state is kept. The arc spans 4.2 radians, two thirds of a circle. It moves only when
        // frames are drawn, which drain_run requests during a busy run.
        const float a0 = static_cast<float>(ImGui::GetTime() * 6.0);
        ImGui::GetWindowDrawList()->PathArcTo(centre, r - pt(1), a0, a0 + 4.2f, 16);
        ImGui::GetWindowDrawList()->PathStroke(c, 0, pt(2));
        // Drawing into the draw list does not move the cursor, so this reserves the arc's space
        // before the text.
        ImGui::Dummy(ImVec2(2 * r, ImGui::GetFontSize()));
        ImGui::SameLine(0, pt(6));
    } else if (s.icon) {
        const std::string glyph = icon_text(s.icon);
        ImGui::PushStyleColor(ImGuiCol_Text, s.success_colour ? col(p[Pal::Success]) : c);
        ImGui::TextUnformatted(glyph.c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine(0, pt(6));
    }
    capture_text(s.text);
    ImGui::PushStyleColor(ImGuiCol_Text, c);
    ImGui::TextUnformatted(s.text.c_str());
    ImGui::PopStyleColor();
}

}  // namespace vexa::gui
