#pragma once
// The user's saved settings: theme, recent files and runs, the run-for time.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexa::gui {

enum class ThemeChoice : uint8_t {
    System = 0,
    Dark = 1,
    Light = 2,
    OneDark = 3,
    Dracula = 4,
    Nord = 5,
    SolarizedLight = 6,
};
inline constexpr int kThemeChoiceCount = 7;
const char* theme_choice_member(ThemeChoice t);  // "System", "Dark", ...
const char* theme_choice_name(ThemeChoice t);    // "Follow system", "Vexara Dark", ...

enum class Std : uint8_t { V1993 = 0, V2002 = 1, V2008 = 2, V2019 = 3 };

// One remembered simulation run.
struct Job {
    std::string path;
    std::optional<std::string> top;
    std::optional<std::string> stop;
    Std std = Std::V2008;
    std::vector<std::pair<std::string, std::string>> generics;
    bool compat = false;
};
// Equal in all six fields, the paths component by component.
bool operator==(const Job& a, const Job& b);

struct Settings {
    ThemeChoice theme = ThemeChoice::System;
    std::vector<std::string> recent_waves;
    std::vector<Job> recent_runs;
    std::vector<Job> file_runs;
    std::vector<std::string> recent_projects;
    std::string run_for = "10 us";
};

inline constexpr size_t kRecentLimit = 8;
inline constexpr size_t kFileRunLimit = 64;

// True when the paths have the same components (doubled separators and "." do not count).
bool same_path(std::string_view a, std::string_view b);

// The compact text of the "settings" entry. Paths that are not UTF-8 cannot be written: they
// (and the runs they belong to) are left out, and each one left out is added to `dropped`.
std::string encode_settings(const Settings& s, std::vector<std::string>* dropped);
// None when the text does not decode; the caller then uses the defaults.
std::optional<Settings> decode_settings(std::string_view text);

void remember_recent_path(std::vector<std::string>& list, const std::string& path);
// Adds a started run to file_runs (unless its input is a project) and recent_runs.
void remember_run(Settings& s, const Job& job);

// The form in which two paths of one file compare equal: absolute and lexically normalised.
std::string comparable_path(std::string_view path);
const Job* find_file_run(const std::vector<Job>& runs, std::string_view path);

}  // namespace vexa::gui
