// What a run or an analysis starts from: a project file, a file list or one VHDL file, turned
// into the ordered sources with their libraries and versions.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/project.h"
#include "gui/look/settings.h"

namespace vexa::gui {

struct RunInput {
    std::optional<api::Project> project;  // only for a project file
    std::vector<api::ProjectSource> sources;
    std::vector<std::string> warnings;  // "{project path}: {warning}"
};

// A file list's name: the one-letter extension f or F after at least one character.
bool is_file_list_name(std::string_view path);
api::VhdlVersion job_version(Std std);

// Decided by the file name alone; of the job only the path and the version are read. The error
// is the text for the user.
std::expected<RunInput, std::string> load_run_input(const Job& job);

}  // namespace vexa::gui
