// The project in the frame: the Project tab's requests, the settings dialog's modal window and
// its file requests, the project dialogs' answers, and the project's setup for its first run.

#include <imgui.h>

#include <fmt/format.h>

#include "gui/app/gui_app.h"
#include "gui/app/project_panel.h"
#include "gui/look/theme.h"
#include "gui/toolkit/hooks.h"
#include "gui/unicode.h"
#include "gui/wave_session.h"
#include "gui/wave_view/setup.h"
#include "platform/folders.h"

namespace vexa::gui {

// Carries out the Project tab's requests and runs the project's dialogs from one frame to the
// next. A request either acts at once or leaves a mark for later: dialogs.request asks for a file
// dialog, whose paths come back through project_dialog_answer, and pending_files on the settings
// dialog is turned into such a request by show_project_dialog. Edits made in the settings dialog
// reach the project when its outcome says saved. A wave setup kept in project_setup waits until a
// run of the project has waves.
void GuiApp::apply_project_request(const UiAction& a) {
    using P = ProjectPanelAction;
    switch (a.project_action) {
        case P::OpenSource:
            // A folder is refused with the same notice as a missing path. The check is made here
            // again because the file may have gone since the row was drawn.
            if (auto kind = platform::item_kind(a.path, true); kind && *kind != platform::ItemKind::Folder) {
                open_source(a.path);
            } else {
                set_notice(fmt::format("{} is not there.", lossy_utf8(a.path)));
            }
            return;
        case P::RemoveSource:
            // The index was taken while drawing, so it is checked against the list as it is now.
            if (!project || a.index >= project->settings.sources.size()) return;
            // A file changed on disk is not overwritten: the source stays until it is opened again.
            if (std::optional<std::string> changed = changed_on_disk(*project)) {
                set_notice(fmt::format("Could not save the project: {}", *changed));
                return;
            }
            // Later sources move down by one: removing index 1 of three makes the old index 2 the
            // new index 1.
            project->settings.sources.erase(project->settings.sources.begin() + static_cast<std::ptrdiff_t>(a.index));
            save_project();
            return;
        case P::AddSources:
            open_project_settings();
            // The files are added to the dialog's own list, so the dialog has to be there first;
            // without one the request is dropped.
            if (project_dialog) project_dialog->pending_files = PendingFiles::Sources;
            return;
        case P::OpenSettings: open_project_settings(); return;
        case P::RunProject:
            if (project) {
                Job job;
                job.path = project->path;
                start_run(job, SimCommand{SimCommand::Kind::Continue, 0});
            }
            return;
        case P::ShowWaveSetup: load_wave_setup(a.path); return;
        case P::NewProject: dialogs.request = FileDialogKind::NewProject; return;
        case P::OpenProject: dialogs.request = FileDialogKind::OpenProject; return;
        case P::ImportFileList: dialogs.request = FileDialogKind::ImportFileList; return;
    }
}

// An empty list of paths means the user cancelled. The result tells whether the kind belongs to
// the project, so false leaves the answer to the caller.
bool GuiApp::project_dialog_answer(FileDialogKind kind, const std::vector<std::string>& paths) {
    using K = FileDialogKind;
    const bool cancelled = paths.empty();
    switch (kind) {
        case K::NewProject:
            if (cancelled) pending_file_list.reset();
            else make_project(paths.front(), std::nullopt);
            return true;
        case K::OpenProject:
            if (cancelled) pending_file_list.reset();
            else open_project(paths.front());
            return true;
        case K::ImportFileList:
            if (cancelled) {
                pending_file_list.reset();
            } else {
                // An import takes two dialogs: the chosen list is remembered here while the second
                // one asks where to save the project. Choosing a.txt and then p makes
                // make_project(p, a.txt).
                pending_file_list = paths.front();
                dialogs.request = K::SaveImportedProject;
            }
            return true;
        case K::SaveImportedProject: {
            std::optional<std::string> list = std::move(pending_file_list);
            // A moved-from optional still holds a value, so it is reset explicitly; otherwise a
            // later answer would find an empty path in it.
            pending_file_list.reset();
            if (!cancelled && list) make_project(paths.front(), list);
            return true;
        }
        case K::AddSources:
            if (project_dialog) add_dialog_sources(*project_dialog, paths);
            return true;
        case K::AddWaveSetups:
            if (project_dialog) add_dialog_wave_setups(*project_dialog, paths);
            return true;
        default: return false;
    }
}

void GuiApp::show_project_dialog() {
    if (!project_dialog) return;
    // A notice and a file dialog are modal too: the settings wait under them.
    const bool escape = project_dialog_escape;
    // The key press is used up even when the function returns early below, so an Escape pressed
    // under a notice does not cancel the settings once the notice is gone.
    project_dialog_escape = false;
    if (notice || dialogs.open) return;
    std::optional<DialogOutcome> outcome;
    bool backdrop = false;
    // Asked for in each frame that gets here, which brings the modal back after frames that
    // returned early. ImGui takes the ID from ### onwards, so this matches the titled name below.
    ImGui::OpenPopup("###project-dialog");
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal("Project settings###project-dialog", nullptr,
                               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
        draw_project_settings(*project_dialog, outcome, file_checks);
        const ImVec2 m = ImGui::GetIO().MouseClickedPos[0], at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        // A list opened from the page can reach past the window's edge, so a click on a hovered
        // item there is not taken for the backdrop.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsAnyItemHovered() &&
            (m.x < at.x || m.y < at.y || m.x >= at.x + size.x || m.y >= at.y + size.y))
            backdrop = true;
        ImGui::EndPopup();
    }
    // Escape or the backdrop count as Cancel while no file request waits.
    if (!outcome && (escape || backdrop) && project_dialog->pending_files == PendingFiles::None && !dialogs.open)
        outcome = DialogOutcome{false, {}};
    // The page's file request: a dialog unless one is open.
    const PendingFiles asked = project_dialog->pending_files;
    // Cleared whether or not a dialog follows, so one wish cannot open a second dialog in a later
    // frame.
    project_dialog->pending_files = PendingFiles::None;
    if (asked != PendingFiles::None && !dialogs.open)
        dialogs.request = asked == PendingFiles::Sources ? FileDialogKind::AddSources : FileDialogKind::AddWaveSetups;
    if (!outcome) return;
    project_dialog.reset();
    if (trace_) trace_->line(outcome->saved ? "project dialog saved" : "project dialog cancelled");
    if (outcome->saved && project) {
        project->settings = std::move(outcome->project);
        save_project();
    }
}

void GuiApp::draw_project_tab(std::vector<UiAction>& actions) {
    draw_project_panel(project ? &*project : nullptr, project_panel_selection, actions, file_checks);
}

void GuiApp::apply_project_setup(const Job& job) {
    // Until the project's own run has a wave, the setup stays stored; a run of another file does
    // not use it up.
    if (!project_setup || !project || !same_path(job.path, project->path) || !waves().wave) return;
    std::string text = std::move(*project_setup);
    // Taken out before parsing, so it is applied at most once and a later run leaves the view
    // alone. Text that does not parse is dropped as well.
    project_setup.reset();
    if (auto setup = parse_wave_setup(text)) apply_wave_setup(waves().view, waves().wave->db.model, *setup);
}

}  // namespace vexa::gui
