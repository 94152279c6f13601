// The insight tabs inside the application: each body in a frame of its own, an internal fault
// caught at the tab's edge (the rest of the window goes on), the source requests handed to the
// editor after drawing, and the "insight ..." trace lines.
#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/insight/dataflow.h"
#include "gui/insight/explain.h"
#include "gui/insight/mod.h"
#include "gui/look/units.h"
#include "gui/wave_session.h"
#include "platform/check.h"

namespace vexa::gui {

void GuiApp::draw_insight_tab(TabKind kind, std::vector<UiAction>& actions) {
    WaveSession& w = *waves_;
    if (!w.wave || !insight) return;
    const wave::WaveModel& model = w.wave->db.model;
    InsightState& s = *insight;
    const size_t which = kind == TabKind::Why ? 0 : kind == TabKind::Dataflow ? 1 : 2;
    std::vector<OpenSourceRequest> requests;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ui::pt(8), ui::pt(6)));
    ImGui::BeginChild("insight", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGuiWindow* own = ImGui::GetCurrentWindow();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int clips = dl->_ClipRectStack.Size;
    begin_insight_frame(s, model, w.model_generation);
    if (s.fault[which]) {
        insight_hint(fmt::format(fmt::runtime(kInternalErrorHint), *s.fault[which]));
    } else {
        try {
            if (kind == TabKind::Why) why_tab_body(s, model, w.view, w.model_generation, requests);
            else if (kind == TabKind::Dataflow) dataflow_tab_body(s, model, w.view, w.model_generation, requests);
            else deltas_tab_body(s, model, w.view, w.model_generation, requests);
        } catch (const InternalError& fault) {
            // Close what the body left open, back to this tab's own frame.
            while (ImGui::GetCurrentWindow() != own) {
                ImGui::ErrorCheckEndWindowRecover(nullptr);
                ImGui::EndChild();
            }
            ImGui::ErrorCheckEndWindowRecover(nullptr);
            while (dl->_ClipRectStack.Size > clips) dl->PopClipRect();
            s.fault[which] = fault.what();
            requests.clear();
            std::fprintf(stderr, "vexaw: %s\n", fault.what());
            auto dir = write_recovery_files(editor);
            set_notice(dir ? fmt::format("The {} view stopped on an internal error ({}). Every unsaved file was also "
                                         "written to {}.",
                                         tab_display_name(kind), fault.what(), *dir)
                           : fmt::format("The {} view stopped on an internal error ({}).", tab_display_name(kind),
                                         fault.what()));
            insight_hint(fmt::format(fmt::runtime(kInternalErrorHint), *s.fault[which]));
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    for (const OpenSourceRequest& r : requests) {
        if (r.path.empty()) {
            set_notice(std::string(kMissingSourceNotice));
            continue;
        }
        UiAction a;
        a.kind = UiAction::Kind::OpenSource;
        a.path = r.path;
        a.line = r.line;
        a.column = 1;
        actions.push_back(std::move(a));
    }
}

void GuiApp::write_insight_trace(const Frame& f) {
    if (!trace_ || !insight || !f.events.empty() || f.repaint_at) return;
    InsightState& s = *insight;
    for (size_t i = 0; i < 4; ++i)
        if (!s.trace_text[i].empty() && s.trace_text[i] != s.trace_written[i]) {
            s.trace_written[i] = s.trace_text[i];
            trace_->line(s.trace_written[i]);
        }
}

}  // namespace vexa::gui
