// Runs of a simulation on their own thread: the messages between the window and the thread, the
// window's handle of a run, the thread's preparation and run loop, and temporary recordings.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/simulation.h"
#include "gui/look/settings.h"
#include "gui/terminal.h"
#include "platform/channel.h"
#include "platform/thread.h"
#include "wave/wave_model.h"

namespace vexa::gui {

// $XDG_RUNTIME_DIR/vexara when XDG_RUNTIME_DIR holds an absolute path, else
// $TMPDIR/vexara-{uid} (/tmp without TMPDIR); created mode 0700, refused when it belongs to
// another user. The error is a sentence.
std::expected<std::string, std::string> temp_recording_folder();
// Runs' recordings: $XDG_CACHE_HOME/vexara/recordings ($HOME/.cache without it), the last two
// folders made 0700 and refused when another user owns them; the temporary folder when neither
// variable holds an absolute path. The error is "cannot access {folder}: {reason}".
std::expected<std::string, std::string> run_recording_folder();
// A new empty file "{prefix}-{pid}-{n}.zvw" there (runs' in run_recording_folder), created
// exclusively (never through a link); n counts up over the process's life, whatever the prefix.
std::expected<std::string, std::string> temp_recording_path(std::string_view prefix);
// Recordings left behind by earlier starts: regular files named run-*.zvw or import-*.zvw (exact
// case) last changed at least this long before `now` (seconds since 1970) are deleted; links and
// everything else stay. Silent; gives how many went.
inline constexpr int64_t kTempRecordingMaxAge = 24 * 3600;
size_t clean_temp_recordings(const std::string& folder, int64_t now);
// The same in the temporary folder and the runs' folder, now.
size_t clean_temp_recordings();


// What the window asks of a run's thread. Pause and stop are the run's `StopToken`.
struct SimCommand {
    enum class Kind : uint8_t { Continue, RunFor, Restart };
    Kind kind = Kind::Continue;
    uint64_t duration = 0;  // RunFor: fs past the time the run stands at
};

struct SimPhase {
    enum class Kind : uint8_t { Analyzing, Running, Paused, Finished };
    Kind kind = Kind::Analyzing;
    uint64_t time = 0;    // Paused: the time the run stands at
    bool failed = false;  // Finished
    friend bool operator==(const SimPhase&, const SimPhase&) = default;
};

namespace sim_event {
// Lines for the terminal, as many as came together (a run slice's reports, one message).
struct Lines {
    TerminalBatch batch;
};
struct Time {
    uint64_t time = 0;
};
struct Phase {
    SimPhase phase;
};
struct RecordingReady {
    std::string path;
};
struct Finished {
    std::string text;  // the final status
    std::optional<wave::WaveModel> waveform;  // when the run recorded in memory
    bool failed = false;
};
// The thread's last message: why the run cannot start or restart, or empty after a stop.
struct Failed {
    std::string message;
    bool failed = false;
};
}  // namespace sim_event

using SimEvent = std::variant<sim_event::Lines, sim_event::Time, sim_event::Phase, sim_event::RecordingReady,
                              sim_event::Finished, sim_event::Failed>;

// The window's handle of the current run. Dropping it stops the run and waits for its thread,
// which looks at the stop request every cycle and after each analysed file.
struct SimRun {
    platform::Sender<SimCommand> commands;
    platform::Receiver<SimEvent> events;
    Job job;
    std::chrono::steady_clock::time_point started;
    SimPhase phase;
    api::StopToken flags;  // pause and stop, shared with the thread
    uint64_t time = 0;     // the last time the thread told
    // Lines sent and not yet drained; the thread waits while there are kMaxLinesInFlight.
    std::shared_ptr<std::atomic<uint64_t>> lines_in_flight = std::make_shared<std::atomic<uint64_t>>(0);
    platform::Thread thread;

    SimRun() = default;
    SimRun(SimRun&&) noexcept = default;
    SimRun& operator=(SimRun&&) noexcept = default;
    ~SimRun();
};

inline constexpr uint64_t kMaxLinesInFlight = 200'000;
// Events a frame takes at most, and the time it spends on them at most (then `more`).
inline constexpr size_t kMaxEventsPerFrame = 50'000;
inline constexpr std::chrono::milliseconds kDrainBudget{4};

// What a frame's drain leaves for the window besides the terminal's lines and the run's time
// and phase.
struct SimDrain {
    bool ended = false;       // the thread sent its last message: drop the run
    bool more = false;        // events are still waiting: ask for another frame
    std::optional<std::pair<std::string, bool>> status;  // the run's status text and whether it failed
    std::optional<wave::WaveModel> waveform;  // a run recorded in memory has ended
    std::vector<std::string> recordings;      // recordings announced, in order
    std::optional<uint64_t> paused_at;        // the newest pause: followed waves grow to it
};

// Takes at most `max_events` waiting events without blocking: lines (and the texts of the end)
// go to the terminal; the newest time and phase become the run's.
SimDrain drain_sim_events(SimRun& run, Terminal& terminal, size_t max_events = kMaxEventsPerFrame,
                          std::chrono::nanoseconds budget = kDrainBudget);

// A command to the thread; dropped when the thread has ended.
void send_sim_command(SimRun& run, SimCommand command);
// Asks the run to stop and wakes a thread that waits for a command.
void stop_simulation(SimRun& run);

// Stack of the simulation thread.
inline constexpr size_t kSimThreadStack = size_t{64} << 20;

// A stop time as the user typed it (a micro sign counts as u); the error is
// "`{}` is not a time (such as 10 us or 250 ns)" with the text as typed.
std::expected<uint64_t, std::string> parse_stop_time(std::string_view text);

// Starts the job on a thread named "simulation", then `initial` (none: it pauses at 0). `wake`
// is called after each event the thread sends (the window's redraw request), on that thread.
// The error is the stop time's, checked before anything starts, or the thread's refusal.
// Over `memory` the thread stops the run with an Error line and ends (the window lives on).
std::expected<SimRun, std::string> start_simulation(const Job& job, std::optional<SimCommand> initial,
                                                    std::function<void()> wake = {}, api::MemoryLimit memory = {});

// The text of a report as the terminal shows it, and its kind.
TerminalLine report_line(const kernel::ReportEntry& entry);

}  // namespace vexa::gui
