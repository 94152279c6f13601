#pragma once
// The Project tab: the open project's name, summary, sources by library and wave setups, or the
// ways to make or open one. It changes nothing but the selection: its wishes become requests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/project.h"
#include "gui/app/ui_action.h"

namespace vexa::gui {

struct OpenProject;
class FileChecks;

// "VHDL-2008 · top work.tb · stop at 10 us"; "top: the last entity" without a top.
std::string project_summary(const api::Project& p);
// A library group's header text: the glyph, the name, and "  ·  VHDL-{}" with its version.
std::string library_header_text(const api::Project& p, const std::string& library);

struct PanelGroup {
    std::string library;  // as its first source writes it
    std::string header;
    std::vector<size_t> members;  // indexes into the sources, in order
};
// The library groups in the order of first appearance (names compare ignoring ASCII case).
std::vector<PanelGroup> panel_groups(const api::Project& p);

struct PanelRow {
    std::string name;      // the file name of the path
    std::string resolved;  // against the project's folder
    bool present = false;  // names a file that is not a folder; else drawn in the error colour
    std::string tooltip;
    std::optional<std::string> version;  // "VHDL-1993", the source's own
};
PanelRow panel_row(const OpenProject& project, size_t source, FileChecks& files, bool with_tooltip = true);
std::string panel_row_tooltip(const OpenProject& project, size_t source, const PanelRow& row);

// One frame of the tab; requests are appended to `actions`.
void draw_project_panel(const OpenProject* project, std::optional<uint64_t>& selection, std::vector<UiAction>& actions,
                        FileChecks& files);

}  // namespace vexa::gui
