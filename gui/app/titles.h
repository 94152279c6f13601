#pragma once
// Short names of remembered runs and open waveforms.

#include <string>
#include <variant>

#include "gui/app/settings.h"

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
std::string waveform_title(const LoadSource& source);

}  // namespace vexa::gui
