// The waveform loader: every waveform but a run's own recording is opened, imported or built on
// a "waveform-loader" thread, and its one outcome is taken by the UI thread without waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/titles.h"
#include "gui/terminal.h"
#include "gui/toolkit/toolkit.h"
#include "wave/vcd.h"
#include "wave/wave_file.h"

namespace vexa::gui {

using WaveSource = LoadSource;

// Same variant and: paths equal component by component, the same stress flag, every field of
// two runs' jobs.
bool same_source(const WaveSource& a, const WaveSource& b);

// The stack of a loader thread: the VHDL demo analyses the IEEE libraries and elaborates on it.
inline constexpr size_t kLoaderStack = size_t{64} << 20;

// What a loader thread sends: the waveform (with its reading state when the database is still
// being written), or one line for the user.
struct LoadOutcome {
    std::variant<wave::WaveFileDb, std::string> result;
    // The waveform's changes, counted on the loader thread (a walk over every trace).
    std::optional<uint64_t> change_count;
    std::vector<TerminalLine> report_lines;  // the VHDL demo's reports
};

// Runs one load on the calling thread: what loader threads do.
LoadOutcome load_source(const WaveSource& source, wave::LoadProgress& progress);

// The open waveform.
struct LoadedWave {
    wave::WaveFileDb db;  // db.model is the waveform; followed while !db.complete
    WaveSource source;
    std::chrono::nanoseconds load_time{0};
    std::optional<Clock::time_point> next_refresh;
    // (end time, change count) as the status line last counted them.
    mutable std::optional<std::pair<uint64_t, uint64_t>> change_count;
    bool following() const { return !db.complete && db.source != nullptr; }
    // A paused run's recording, read up to the pause: not refreshed until the run goes on.
    bool held = false;
};

struct LoaderThread;  // a started thread and what it shares

// At most one pending load; a new one supersedes it.
class WaveLoader {
public:
    explicit WaveLoader(WakeHandle wake = {});
    ~WaveLoader();  // cancels every load and waits for its thread
    WaveLoader(const WaveLoader&) = delete;
    WaveLoader& operator=(const WaveLoader&) = delete;

    // Starts a load; the pending one is cancelled and its outcome dropped. False when the thread
    // cannot be started.
    bool start(WaveSource source);
    bool pending() const { return pending_ != nullptr; }
    const WaveSource* pending_source() const;
    Clock::time_point pending_since() const;
    // bytes_read and total of the pending load (0, 0 without one).
    std::pair<uint64_t, uint64_t> progress() const;
    // Asks the pending load to stop; its outcome then says "loading was cancelled".
    void cancel();
    // The pending load's outcome when it has arrived; the load then ends.
    std::optional<LoadOutcome> poll();

private:
    void retire(std::unique_ptr<LoaderThread> thread);
    WakeHandle wake_;
    std::unique_ptr<LoaderThread> pending_;
    std::vector<std::unique_ptr<LoaderThread>> retired_;  // superseded, joined once they end
};

}  // namespace vexa::gui
