// The Search tab's body: the scope labels from the run and the edited file, the panel, and
// the search or the opening it asks for.
#include <imgui.h>

#include "gui/app/gui_app.h"
#include "gui/editor/search_panel.h"
#include <fmt/format.h>

#include "gui/unicode.h"

namespace vexa::gui {

void GuiApp::draw_search_tab() {
    // The current run: the most recent one (projects are not opened yet).
    std::optional<Job> run;
    if (!settings.recent_runs.empty()) run = settings.recent_runs.front();
    std::optional<std::string> run_label;
    if (run) {
        std::string name = file_name_or_path(run->path);
        if (!name.empty() && name != "/") run_label = name;
    }
    std::optional<std::string> folder = search_folder(editor);
    std::optional<std::string> folder_label = folder ? std::optional(lossy_utf8(*folder)) : std::nullopt;
    PanelAction a = draw_search_panel(editor.search, run_label, folder_label, ImGui::GetTime());
    if (a.kind == PanelAction::Kind::Search) {
        start_file_search(editor, run, wake);
    } else if (a.kind == PanelAction::Kind::Open) {
        open_panel_target(a);
    }
}

}  // namespace vexa::gui
