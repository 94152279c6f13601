#pragma once
// The run toolbar (open, run dialog, run / continue, pause, stop, restart, run for, the wave
// view's zoom and change keys) and the run segment of the status line. Buttons only append
// commands to the frame's actions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/app/ui_action.h"
#include "gui/look/theme.h"
#include "gui/sim_run.h"

namespace vexa::gui {

// A run's status text after it ended, and whether it failed.
using RunStatus = std::pair<std::string, bool>;

struct RunButtonState {
    std::string_view label;
    std::string_view tooltip;
    bool enabled = true;
};
// The Run button by the run's phase (none: no run).
RunButtonState run_button_state(const std::optional<SimPhase>& phase);

struct RunBarEnables {
    bool pause = false, stop = false, restart = false, run_for = false;
};
// `job_to_run`: a project is open or a run is remembered; `run_for_valid`: the step time parses.
RunBarEnables run_bar_enables(const std::optional<SimPhase>& phase, bool job_to_run, bool run_for_valid);

// The label, or "{label} ({first shortcut})".
std::string command_tooltip(CommandId id);

// The status line's fill (none: the plain panel colour); status_text_colour gives its text colour.
std::optional<Pal> status_fill(const std::optional<SimPhase>& phase, const std::optional<RunStatus>& status);

// The run segment's icon (0 for a spinner) and text; none when there is nothing to say.
struct RunSegment {
    uint32_t icon = 0;
    bool spinner = false;
    bool success_colour = false;  // the icon in the success colour
    std::string text;
};
std::optional<RunSegment> run_segment(const std::optional<SimPhase>& phase, uint64_t time,
                                      const std::optional<RunStatus>& status);

struct RunBarInput {
    std::optional<SimPhase> phase;
    bool job_to_run = false;
    bool wave_open = false;
    std::string* run_for = nullptr;  // edited in place
};
// The toolbar row from the current cursor position, left to right.
void draw_run_toolbar(const RunBarInput& in, const ThemePalette& palette, std::vector<UiAction>& actions);
// The run segment at the cursor, then a separator.
void draw_run_segment(const RunSegment& segment, const ThemePalette& palette, Rgba text_colour);

}  // namespace vexa::gui
