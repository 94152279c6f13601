#pragma once
// The Run dialog: what to simulate (a project, a file list or a VHDL file) with its top, stop
// time, VHDL version, generics and compatibility mode. Its widgets edit `RunDialog` and report
// requests; the shell carries them out after drawing.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/look/settings.h"
#include "gui/look/theme.h"

namespace vexa::gui {

struct RunDialog {
    std::string path;  // as typed
    std::string top;
    std::string stop;
    std::string generics;  // one NAME=VALUE a line
    std::string applied_path;  // the trimmed path the remembered settings were looked up for
    std::optional<std::string> error;
    bool compat = false;
    bool focus_path = true;
    Std std = Std::V2008;
};

struct RunDialogRequests {
    bool run = false;
    bool browse = false;
    bool cancel = false;
    std::optional<Job> picked;  // a recent run clicked
};

RunDialog new_run_dialog(const std::optional<Job>& job);
// Top, stop, version, generics and compat from the job; the path stays.
void apply_job_to_run_dialog(RunDialog& dialog, const Job& job);

// A typed or pasted path: white space trimmed, then double quotes.
std::string trimmed_text(std::string_view text);

// Before each frame's drawing: a path that changed is looked up in `file_runs` and a remembered
// job fills the fields once.
void refresh_run_dialog(RunDialog& dialog, const std::vector<Job>& file_runs);

// The job the dialog describes, or the message of the first thing wrong with it.
std::expected<Job, std::string> validate_run_dialog(const RunDialog& dialog);

// The dialog's contents inside the shell's modal window.
void draw_run_dialog(RunDialog& dialog, const ThemePalette& palette, const std::vector<Job>& recent_runs,
                     RunDialogRequests& requests);

inline constexpr std::string_view kRunDialogBrowseTitle = "Choose a project, file list or VHDL file to simulate";

}  // namespace vexa::gui
