#pragma once
// The analysis-and-elaboration layer: an analysed design becomes a runnable `Simulation`, and
// the result of each run slice becomes the layer's result.

#include <chrono>
#include <cstdint>
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "jit/switches.h"
#include "kernel/kernel.h"
#include "sim/default_values.h"
#include "sim/elab/elaborate.h"
#include "sim/interp/switches.h"
#include "wave/vcd_write.h"

namespace vexa::kernel {
struct KernelError;
struct Kernel;
enum class RunOutcome : uint8_t;
}  // namespace vexa::kernel

namespace vexa::api {

// The error of this layer and of the programs' loading steps.
struct ApiError {
    struct Io {  // "cannot access {path}: {error}"
        std::string path;
        std::string error;
    };
    struct Input {  // the message alone
        std::string message;
    };
    struct RuleLevel {  // the message alone
        std::string message;
    };
    struct Analysis {};   // "analysis failed"
    struct Elaboration {  // "elaboration failed: " and the messages joined with "; "
        std::vector<std::string> messages;
        std::vector<sim::SimError> errors;  // the same messages as data, in order
        std::vector<kernel::ReportEntry> reports;  // made by evaluations before it stopped
    };
    struct Run {  // the kernel error's text
        std::string message;
    };

    std::variant<Io, Input, RuleLevel, Analysis, Elaboration, Run> detail;

    std::string display() const;
};

// What a run asks of the engine besides its design: the programs fill it from their options and
// environment.
struct RunSettings {
    kernel::Severity stop_level = kernel::Severity::Failure;  // reports that stop the run
    kernel::Severity exit_level = kernel::Severity::Error;    // reports that fail the run
    bool ieee_warnings = true;
    std::optional<uint64_t> order_seed;  // the seeded process order, else the kernel's own
    kernel::KernelStats stats = kernel::KernelStats::Off;
    sim::EngineSwitches engine;  // step budget, natives, triggers, collector, tracing, profiler
    jit::JitSettings jit;        // the JIT's switches, read afresh for each run
    std::optional<std::string> wave_path;  // the waveform database written while the run goes on
    std::optional<std::string> vcd_path;   // the VCD file written while the run goes on
    wave::VcdStates vcd_states = wave::VcdStates::Nine;  // the letters of std_ulogic elements
    bool wave_deltas = true;               // the waveform database keeps delta cycles
};

// The engine's switches read through `lookup` (a variable's name -> its value when set): the
// programs pass their cached environment accessor.
sim::EngineSwitches engine_switches_from(sim::SwitchLookup lookup);

// The settings a run takes from its environment: the kernel statistics (`VEXA_KSTATS`) and the
// engine's switches through `lookup`, the JIT's switches through `jit_lookup` (read afresh for each
// run, so that a later run sees a changed environment). The levels and recordings keep their
// defaults.
RunSettings run_settings_from(sim::SwitchLookup lookup, jit::JitLookup jit_lookup);

// A JIT code store kept without a folder named (`VEXA_JIT_CACHE` unset) goes to the user's,
// `$XDG_CACHE_HOME/vexara/jit` (an absolute `xdg_cache_home`), else `~/.cache/vexara/jit`: the
// programs pass the two from their environment.
void name_default_jit_store(RunSettings& s, const std::optional<std::string>& xdg_cache_home,
                            const std::optional<std::string>& home);

// Why a run was asked to stop from outside.
enum class StopReason : uint8_t { None = 0, Request = 1, Interrupt = 2, MemoryLimit = 3, Terminate = 4 };

// A request to pause or stop a run, shared by the thread that runs it and any other (copies share
// one state). The first stop reason stays; a pause holds until it is cleared. Writing it is one
// lock-free atomic operation, so that a signal handler may do it (`request_word`).
class StopToken {
public:
    StopToken();

    void request_stop(StopReason reason = StopReason::Request) const;
    void request_pause() const;
    void clear_pause() const;
    StopReason stop_reason() const;
    bool pause_requested() const;

    // The word the engine looks at: bit 0 pause, bits 8 and up the stop reason.
    std::atomic<uint32_t>& request_word() const { return *state_; }

private:
    std::shared_ptr<std::atomic<uint32_t>> state_;
};

// An elaborated simulation with the layer's run state; owned by its caller, released as a whole,
// on the thread that built it.
struct Simulation {
    sim::SimulationCore core;
    std::optional<std::string> wave_path;  // the waveform database the run writes
    std::optional<uint32_t> vcd_recorder;  // the recorder writing the VCD file
    // Why the VCD file could not be created or completed; empty once it was completed.
    std::optional<std::string> vcd_failure;
    uint64_t reports_shown = 0;            // report entries handed to the caller so far
    bool recording = false;
    bool finished = false;  // the last slice ended with Finished or StopTime
    bool record_deltas = true;
    RunSettings settings;
    // The shown signals' default values, made when a recording is prepared (none before).
    sim::SignalDefaults default_values;
    StopToken stop;  // copy it before the run to stop or pause it from another thread

    kernel::Kernel& kernel() { return *core.kernel; }
    const kernel::Kernel& kernel() const { return *core.kernel; }
};

// Refuses a design with analysis errors (with `keep_going`, only when the top or a unit it
// needs failed), else elaborates `top` with the `-g` (name, value) settings, in order. The
// design is consumed either way.
std::expected<Simulation, ApiError> build_simulation(
    std::unique_ptr<sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics,
    bool keep_going = false);

// The same for an analysed design that stays as it is: one analysis serves any number of
// simulations, one after another or at the same time on several threads.
std::expected<Simulation, ApiError> build_simulation(
    std::shared_ptr<const sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going = false);

// The result of one run slice: the outcome, with `finished` kept, or `Run` for a kernel error.
std::expected<kernel::RunOutcome, ApiError> finish_run(
    Simulation& sim, std::expected<kernel::RunOutcome, kernel::KernelError> slice);

// Readies the kernel for a recording: marks the simulation as recording, stores every signal's
// recording layout and default value, attaches the design structure and copies `record_deltas`.
// Gives the signals
// that no recording may show (those of hidden rows).
std::vector<kernel::SignalId> prepare_recording(Simulation& sim);

// Records every signal but the hidden ones into a waveform model in memory; gives the recorder
// number.
uint32_t record_in_memory(Simulation& sim);

// The same into the waveform database `path`, written while the run goes on. `Io` with the
// normalised path when the file cannot be created.
std::expected<void, ApiError> record_to_wave_file(Simulation& sim, const std::string& path);

// The settings installed before elaborating: the engine's switches on this thread, then, on the
// elaborated simulation, the stop level, IEEE warnings, process order and statistics.
std::expected<Simulation, ApiError> build_simulation(
    std::unique_ptr<sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going,
    const RunSettings& settings);
std::expected<Simulation, ApiError> build_simulation(
    std::shared_ptr<const sema::Design> design, std::string_view top,
    std::span<const std::pair<std::string, std::string>> generics, bool keep_going,
    const RunSettings& settings);

// Starts the recordings the settings ask for: the waveform database (with `wave_path`) and the
// VCD file (with `vcd_path`), each written while the run goes on. The error is the message the
// programs print: "the waveform database cannot be written: {}"; a VCD file that cannot be
// created is reported by complete_recordings.
std::expected<void, std::string> start_recordings(Simulation& sim);

// Each report entry as the run makes it, in order.
using ReportSink = std::function<void(const kernel::ReportEntry&)>;

// How a call of `run` ended.
struct RunEnd {
    std::expected<kernel::RunOutcome, ApiError> outcome;  // the last slice's outcome or the error
    bool paused = false;                                  // a pause request ended it (Budget)
    StopReason stopped_by = StopReason::None;             // a stop request ended it (Stopped)
};

// The steps of one run slice; the reports it added reach the sink before the next one starts.
inline constexpr uint64_t kSliceSteps = 1000;

// Runs in slices of kSliceSteps steps, not past `stop_time`, until a slice ends for another
// reason than its budget, or the stop token asks for a pause or a stop; the reports each slice
// made go to `reports` before the next slice. May be called again after a pause.
RunEnd run(Simulation& sim, uint64_t stop_time, const ReportSink& reports);

// Told the kernel's time after each slice that ended on its budget, before the next one.
using SliceObserver = std::function<void(uint64_t time)>;
RunEnd run(Simulation& sim, uint64_t stop_time, const ReportSink& reports, const SliceObserver& on_slice);

// The errors that ended processes so far, in order, as data; each one's report carries its text.
std::span<const sim::SimError> run_errors(const Simulation& sim);

// Hands the report entries the sink has not had yet to it, in order, and drops them from the
// kernel (their counts stay in `report_counts`). During `run` a full list is handed over inside
// the slice, so that every report reaches the sink before the run can stop.
void drain_reports(Simulation& sim, const ReportSink& reports);

// Releases the calling thread's native-code back end at the end of a run (the driver's, the
// GUI's): its background compile thread is joined, waiting at most for the compile under way.
// Code that compiled processes still hold stays valid; the next run makes a new back end.
void release_thread_jit();

// The end of the run: the PSL obligations that may not stay open reported (once, stamped with
// `end_time` and delta 0 for a run cut at its stop time, else the kernel's time and delta), the design's files flushed and closed (text
// without a final line feed included); after a run without a kernel error also the kernel's
// statistics (into its `stats_text`). Gives the messages of the files whose contents could not
// be written.
std::vector<std::string> close_run(Simulation& sim, bool run_failed,
                                   std::optional<uint64_t> end_time = std::nullopt);

// Hands what the recorders hold to their files up to the flush point, so that a reader sees the
// run so far: the kernel's time, or just past it when the last slice ended its time step.
void flush_recording(Simulation& sim);

// Tells `told` (on the running thread, once) when the waveform database of record_to_wave_file
// meets its first write failure: the writer's message and the time the waves stop at. The run
// goes on.
void on_recording_write_failure(Simulation& sim, std::function<void(const std::string& message, uint64_t time)> told);

// A bound on the memory of a process that must outlive its run (the GUI): over `bytes`
// resident, the process's memory watchdog (api/memory_watchdog.h) stops the run; `machine` is
// the physical memory it was taken from. No bound while `bytes` is 0.
struct MemoryLimit {
    uint64_t bytes = 0;
    uint64_t machine = 0;
};
// `percent` of the machine's physical memory; no bound when it cannot be read.
MemoryLimit machine_memory_limit(unsigned percent);
// "the simulation uses {} MiB of the machine's {} MiB; stopped so that the window keeps running"
std::string memory_limit_message(uint64_t used, const MemoryLimit& limit);

// Completes the waveform database and the VCD file. Gives the messages of what failed, in order.
std::vector<std::string> complete_recordings(Simulation& sim);

// The run's figures after `run`.
struct RunSummary {
    kernel::RunOutcome outcome = kernel::RunOutcome::Finished;
    uint64_t end_time = 0;    // the stop time for StopTime, else the kernel's time
    int64_t stop_status = 0;  // of std.env stop or finish
    bool exit_level_reached = false;  // a report (a plain line counts as a note) at `exit_level`
};
RunSummary run_summary(const Simulation& sim, kernel::RunOutcome outcome, uint64_t stop_time);

}  // namespace vexa::api
