// The editor's steps of the per-frame update: analysis results, the schedule of requests and
// the disk check with its changed-on-disk question.

#include <imgui.h>

#include <cmath>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/editor/analysis.h"
#include "gui/editor/watch.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

void GuiApp::editor_frame_steps(Frame& f) {
    const double now = ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0;
    const std::optional<Job> context = job_to_run();
    for (size_t i : apply_analysis_results(editor)) {
        const Document& d = editor.documents[i];
        size_t errors = 0;
        for (const Problem& p : d.problems) errors += p.level == syntax::DiagLevel::Error;
        if (trace_) trace_->line(fmt::format("problems {} {} {}", lossy_utf8(d.path), errors, d.problems.size() - errors));
    }
    std::optional<double> due;
    schedule_analysis(editor, now, context, wake, due);
    if (due) f.repaint_after(std::chrono::milliseconds(static_cast<int64_t>(std::ceil(*due * 1000.0))));

    bool focused = editor_window_focused_;
    for (const InputEvent& e : f.events)
        if (e.kind == InputEvent::Kind::Focus) focused = e.pressed;
    editor_window_focused_ = focused;
    const bool gained = focused && !editor.had_focus;
    editor.had_focus = focused;
    if (editor.documents.empty()) return;
    f.tick_after(std::chrono::milliseconds(2000));
    DiskCheckState state;
    state.question_pending = editor_question.has_value();
    if (editor_question && editor_question->kind == EditorQuestion::Kind::ChangedOnDisk)
        state.asked_about = editor_question->document;
    if (std::optional<uint64_t> ask = check_disk(editor, now, gained, state))
        ask_editor_question({EditorQuestion::Kind::ChangedOnDisk, *ask});
}

void GuiApp::answer_changed_on_disk_question(uint64_t document, size_t answer) {
    answer_changed_on_disk(editor, document, answer, ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0);
}

}  // namespace vexa::gui
