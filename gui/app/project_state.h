#pragma once
// Each project's window state, in ".vexa/{stem}.state" beside the project file: the layout, the
// torn-off windows, the open editor files and the wave setup of the project's last run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/dock.h"
#include "gui/app/tear_off.h"
#include "gui/editor/editor_state.h"

namespace vexa::gui {

struct ProjectState {
    std::optional<DockLayout> dock;
    TabWindows windows;
    std::vector<std::string> editor_files;
    std::vector<OpenFile> editor_views;
    std::optional<std::string> waves;
};

// The state file of a project file: the ".vexa" folder beside it (the path made absolute
// without resolving links), named "{stem}.state" ("project.state" without a stem).
std::string project_state_path(const std::string& project_path);
// The whole file: two header lines naming the project, the record in the compact form (empty
// when it cannot be written), a line end.
std::string project_state_text(std::string_view project_path, const ProjectState& state);
// Reads a state file's text: the "//" lines dropped, then the whole record, else the one
// without the layout; none when neither reads.
std::optional<ProjectState> load_project_state(std::string_view text);
// A path inside `folder` (component by component) made relative to it; others unchanged.
std::string path_within(std::string_view path, std::string_view folder);

}  // namespace vexa::gui
