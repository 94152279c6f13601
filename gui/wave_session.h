// The open waveform of the GUI and what the per-frame update does with it: starting loads,
// taking their outcome, following a growing database, and the status line's waveform segment.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "gui/hierarchy.h"
#include "gui/loader.h"
#include "gui/wave_view/tab.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct Settings;

struct WaveSession {
    explicit WaveSession(WakeHandle wake) : loader(wake) {}

    WaveLoader loader;
    std::optional<LoadedWave> wave;
    WaveView view = new_wave_view();
    WavesTabState tab;  // the Waves tab's widgets between frames
    HierarchyState hierarchy;
    bool keep_view_on_load = false;
    // Bumped on every install of a model (a first load, another file, a reload): caches that hold
    // indexes into the model compare it and start over when it changed.
    uint64_t model_generation = 0;
    std::optional<std::string> failed_load;  // the last load's "Could not open ..." until the next load
    std::optional<std::string> image_progress;  // "Preparing the image… {} %" while an SVG waits
};

// Starts a load; the view is kept when the source is the open waveform's own.
bool start_wave_load(WaveSession& s, WaveSource source);

// What taking a load's outcome asks of the application.
struct WaveLoadEvents {
    std::optional<std::string> notice;  // a load that failed: its "Could not open ..." line
    std::optional<std::string> title;       // the window's new title
    std::optional<std::string> trace_line;  // "loaded {title} {signals} {changes} {end fs}"
    std::optional<std::string> recent_wave;  // goes to the front of the recent waveforms
    bool loaded = false;  // a model was installed
    std::vector<TerminalLine> report_lines;  // the VHDL demo's reports, for the Terminal
};

// One frame's loader, follow and page cache steps. `repaint` gets the delay of the next frame they need.
WaveLoadEvents wave_frame_steps(WaveSession& s, Clock::time_point now,
                                std::optional<std::chrono::milliseconds>& repaint);

// Applies a Loaded outcome (exposed for tests).
WaveLoadEvents take_loaded(WaveSession& s, wave::WaveFileDb db, const WaveSource& source,
                           std::chrono::nanoseconds load_time, Clock::time_point now,
                           std::optional<uint64_t> change_count = std::nullopt);

// The status line's waveform texts, left to right: "Loading {}…" while loading (with the
// progress, 0 to 1, when the size is known), else the title, "{n} signals · {n} changes · end
// {time}", "loaded in {:.2} s" and "recording" while it grows.
struct WaveStatus {
    std::vector<std::string> texts;
    std::optional<float> progress;
};
WaveStatus wave_status(const WaveSession& s);

// 115775 -> "115,775".
std::string grouped_number(uint64_t n);

}  // namespace vexa::gui
