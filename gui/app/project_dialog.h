#pragma once
// The project settings dialog's state and its checks: a working copy of the open project, the
// texts as typed, the page shown and the file requests; Save turns them into a new project or
// names the first fault and its page.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/project.h"

namespace vexa::gui {

struct OpenProject;
class FileChecks;

enum class PendingFiles : uint8_t { Sources = 0, WaveSetups = 1, None = 2 };

struct ProjectDialog {
    api::Project project;  // the working copy
    std::optional<size_t> selected_source;
    std::string folder;
    std::string name;
    std::string top_text, stop_time_text, order_seed_text, waveform_text, vcd_text;
    std::optional<std::string> error;
    std::optional<std::string> notice;
    PendingFiles pending_files = PendingFiles::None;
    uint8_t page = 0;  // 0 Sources, 1 Top level, 2 Simulation, 3 Waves
};

ProjectDialog new_project_dialog(const OpenProject& open);

struct SettingsFault {
    std::string message;
    uint8_t page = 0;
    friend bool operator==(const SettingsFault&, const SettingsFault&) = default;
};
// The project Save gives, or the first fault; the dialog is not changed.
std::expected<api::Project, SettingsFault> validate_settings(const ProjectDialog& d);
// Generics ("generic") or defines ("conditional analysis identifier"): trimmed, empty rows
// dropped; the first fault's message otherwise.
std::expected<std::vector<api::ProjectPair>, std::string> check_named_values(const std::vector<api::ProjectPair>& rows,
                                                                             std::string_view kind);

// The chosen files into the working copy: after the selected source (else at the end), in its
// library (else the last source's, else "work"), relative to the folder; sources listed already
// are counted in the notice.
void add_dialog_sources(ProjectDialog& d, const std::vector<std::string>& paths);
// Appended relative to the folder; setups listed already are left out silently.
void add_dialog_wave_setups(ProjectDialog& d, const std::vector<std::string>& paths);
// A source row's button: -1 up, +1 down, 0 remove.
void apply_source_row(ProjectDialog& d, size_t row, int direction);
// Appends the first rule of the table not listed, at warn; nothing once every rule is listed.
void add_rule(api::Project& p);
// Paths equal component by component ('/' separates; repeated separators and "." do not count,
// a leading "." neither, unlike same_path's).
bool same_components(std::string_view a, std::string_view b);

struct DialogOutcome {
    bool saved = false;  // else cancelled
    api::Project project;
};
// The dialog's content for one frame; file requests go to `pending_files`, Save and Cancel to
// `outcome`.
void draw_project_settings(ProjectDialog& d, std::optional<DialogOutcome>& outcome, FileChecks& files);

}  // namespace vexa::gui
