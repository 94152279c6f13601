#pragma once
// Short names of remembered runs and open waveforms.

#include <string>
#include <variant>
#include <vector>

#include "gui/look/settings.h"

namespace vexa::gui {

// What the GUI opens as its waveform.
struct LoadFile {
    std::string path;
};
struct LoadDemo {
    bool stress = false;
};
struct LoadVhdlDemo {};
struct LoadRun {
    Job job;
};
using LoadSource = std::variant<LoadFile, LoadDemo, LoadVhdlDemo, LoadRun>;

// The file name, or the whole path when it has none (empty, or ending in "..").
std::string path_display_name(std::string_view path);
std::string job_label(const Job& job);
// The extension of the path's last component, ASCII lower-cased ("" for none or a leading dot
// only); and whether it names a VHDL file (vhd, vhdl, vht, vho), which opens in the editor.
std::string file_extension_lower(std::string_view path);
bool is_vhdl_file(std::string_view path);

// The start page's names: a project by its file stem ("cpu" for cpu.vexaproj, ".vexaproj" for
// a file of that name), the folder line under an entry ("" without a parent).
std::string project_display_name(std::string_view path);
std::string parent_folder_display(std::string_view path);

// The Recent column of the start page: at most 4 projects, 5 runs and 5 waveforms, in that
// order and in stored order.
struct RecentEntry {
    enum class Kind : uint8_t { Project, Run, Waveform };
    Kind kind;
    size_t index;  // into its Settings list
    uint32_t icon;
    std::string name;
    std::string path;
};
std::vector<RecentEntry> start_recent_entries(const Settings& s);
std::string waveform_title(const LoadSource& source);

}  // namespace vexa::gui
