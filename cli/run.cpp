#include "cli/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "api/simulation.h"
#include "jit/backend.h"
#include "cli/analysis.h"
#include "cli/options.h"
#include "cli/project_options.h"
#include "cli/watchdog.h"
#include "jit/switches.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "platform/interrupt.h"
#include "vhdl-sema/design.h"
#include "wave/time_text.h"

namespace vexa::cli {

std::string ms_text(double ms) {
    // nearbyint rounds in the default mode: to the nearest, ties to even.
    return fmt::format("{:.0f}", std::nearbyint(ms));
}

void print_reports(std::span<const kernel::ReportEntry> reports, uint64_t& shown, bool quiet,
                   const Console& console) {
    for (uint64_t i = shown; i < reports.size(); ++i) {
        const kernel::ReportEntry& entry = reports[i];
        if (quiet && (entry.plain || entry.severity < Severity::Error)) continue;
        fmt::print(console.out, "{}\n", kernel::format_report_entry(entry));
    }
    shown = reports.size();
}

int run_exit_code(const kernel::ReportCounts& reports, Severity exit_level, bool analysis_failed,
                  bool recording_failed, int64_t stop_status) {
    if (analysis_failed || recording_failed || stop_status != 0) return 1;
    return reports.reach(exit_level) ? 1 : 0;
}

std::string summary_line(std::string_view top, uint64_t end_time, RunOutcome outcome,
                         int64_t stop_status, const PhaseTimes& times) {
    std::string reason;
    switch (outcome) {
        case RunOutcome::Finished: reason = "nothing left to simulate"; break;
        case RunOutcome::StopTime: reason = "stop time reached"; break;
        case RunOutcome::Stopped:
        case RunOutcome::Budget:
            reason = stop_status != 0 ? fmt::format("stopped with status {}", stop_status) : "stopped";
            break;
    }
    return fmt::format("simulation of {} ended at {} ({}); analysis {} ms, elaboration {} ms, run {} ms", top,
                       wave::format_time(end_time), reason, ms_text(times.analysis_ms),
                       ms_text(times.elaboration_ms), ms_text(times.run_ms));
}

std::string interrupt_line(uint64_t time, std::string_view process) {
    if (process.empty()) return fmt::format("interrupted at {}", wave::format_time(time));
    return fmt::format("interrupted at {} (in process {})", wave::format_time(time), process);
}

namespace {

double elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void print_phase(const Console& console, std::string_view phase, double ms) {
    if (platform::env_switch("VEXA_PHASES")) fmt::print(console.err, "[{} done in {} ms]\n", phase, ms_text(ms));
}

// The messages of an elaboration that did not give a simulation, after the reports that its
// evaluations made (an assertion that explains the error comes first).
void print_elaboration_error(const api::ApiError& error, std::string_view top, bool quiet,
                             const Console& console) {
    if (std::holds_alternative<api::ApiError::Analysis>(error.detail)) {
        fmt::print(console.err,
                   "error: {} cannot be elaborated: it, or a design unit it uses, failed to analyze (the "
                   "errors are above)\n",
                   top);
    } else if (const auto* elab = std::get_if<api::ApiError::Elaboration>(&error.detail)) {
        uint64_t shown = 0;
        print_reports(elab->reports, shown, quiet, console);
        std::fflush(console.out);
        for (size_t i = 0; i < elab->messages.size(); ++i) {
            fmt::print(console.err, "error: {}\n", elab->messages[i]);
            // Where the error's source is known, its place as analysis errors give it.
            if (i < elab->errors.size() && elab->errors[i].place && elab->errors[i].place->line != 0) {
                const sim::SimErrorPlace& p = *elab->errors[i].place;
                fmt::print(console.err, " --> {}:{}:{}\n", p.file, p.line, p.column);
            }
        }
        fmt::print(console.err, "elaboration of {} failed\n", top);
    } else {
        fmt::print(console.err, "error: {}\n", error.display());
    }
}

// What the run takes from the options and from the environment.
api::RunSettings run_settings(const RunOptions& options) {
    api::RunSettings s = api::run_settings_from(&platform::env_switch, &platform::env_switch_now);
    s.stop_level = options.stop_level;
    s.exit_level = options.exit_level;
    s.ieee_warnings = options.ieee_warnings;
    s.order_seed = options.order_seed;
    // An activation may run twice a call's budget: N rounds up to an even count; 0 is no limit.
    if (options.max_steps)
        s.engine.step_budget = *options.max_steps == 0 ? UINT64_MAX : *options.max_steps / 2 + *options.max_steps % 2;
    if (options.jit) s.jit.enabled = *options.jit;
    if (options.jit_cache) {
        s.jit.store = *options.jit_cache != "off";
        s.jit.store_folder = s.jit.store ? *options.jit_cache : std::string();
    }
    api::name_default_jit_store(s, platform::env_value("XDG_CACHE_HOME"), platform::home_folder());
    s.wave_path = options.wave_path;
    s.vcd_path = options.vcd_path;
    s.vcd_states = options.vcd_four_states ? wave::VcdStates::Four : wave::VcdStates::Nine;
    s.wave_deltas = options.wave_deltas;
    return s;
}

// Prints the recording messages; true when there was one.
bool print_recording_failures(api::Simulation& sim, const Console& console) {
    const std::vector<std::string> failures = api::complete_recordings(sim);
    for (const std::string& message : failures) fmt::print(console.err, "error: {}\n", message);
    return !failures.empty();
}

}  // namespace

int elaborate_and_run(AnalysisOutcome analysis, const RunOptions& options, const Console& console) {
    // Last out: the back end (and its compile thread) goes after the simulation.
    struct ReleaseJit {
        ~ReleaseJit() { api::release_thread_jit(); }
    } release_jit;
    PhaseTimes times;
    times.analysis_ms = analysis.ms;
    const std::string top = analysis.top;

    const auto elaboration_start = std::chrono::steady_clock::now();
    std::expected<api::Simulation, api::ApiError> built = api::build_simulation(
        std::move(analysis.design), top, merged_generics(options), options.keep_going, run_settings(options));
    if (!built) {
        print_elaboration_error(built.error(), top, options.quiet, console);
        return 1;
    }
    api::Simulation& sim = *built;
    times.elaboration_ms = elapsed_ms(elaboration_start);
    // Output to a file or a pipe reaches it at least every 100 ms while reports are made, so
    // that a reader such as `tee` follows the run (the memory watchdog flushes it in pauses).
    auto last_flush = std::chrono::steady_clock::now();
    const api::ReportSink print = [&](const kernel::ReportEntry& entry) {
        if (options.quiet && (entry.plain || entry.severity < Severity::Error)) return;
        fmt::print(console.out, "{}\n", kernel::format_report_entry(entry));
        const auto now = std::chrono::steady_clock::now();
        if (now - last_flush >= std::chrono::milliseconds(100)) {
            std::fflush(console.out);
            last_flush = now;
        }
    };

    // The reports made while elaborating count with --elaborate-only too: a failing assertion
    // there is a failure, never a success.
    if (options.elaborate_only) {
        api::drain_reports(sim, print);
        return run_exit_code(sim.kernel().state.report_counts, options.exit_level, analysis.failed, false, 0);
    }
    print_phase(console, "elaboration", times.elaboration_ms);

    // Ctrl-C or SIGTERM stops the run between two steps; the files and recordings are completed
    // as after a stop. A second one ends the process at once. Taken before the recordings start,
    // so that no signal finds their files made and the handler not yet there.
    platform::InterruptGuard interrupt(sim.stop.request_word(), uint32_t(api::StopReason::Interrupt) << 8,
                                       uint32_t(api::StopReason::Terminate) << 8);
    if (auto started = api::start_recordings(sim); !started) {
        fmt::print(console.err, "error: {}\n", started.error());
        return 1;
    }

    // Over --max-memory the watchdog stops the run the same way (it prints the error itself).
    set_memory_stop(&sim.stop.request_word(), uint32_t(api::StopReason::MemoryLimit) << 8);
    const auto run_start = std::chrono::steady_clock::now();
    api::RunEnd end = api::run(sim, options.stop_time, print);
    set_memory_stop(nullptr, 0);
    // Text written without a final line feed, and buffered file contents, are not lost.
    // A run cut at the stop time ended there, even when its last event came earlier.
    const std::optional<uint64_t> end_time =
        end.outcome && *end.outcome == kernel::RunOutcome::StopTime
            ? std::optional<uint64_t>(options.stop_time)
            : std::nullopt;
    const std::vector<std::string> file_errors = api::close_run(sim, !end.outcome.has_value(), end_time);
    for (const std::string& e : file_errors) fmt::print(console.err, "error: {}\n", e);
    api::drain_reports(sim, print);
    if (!end.outcome) {
        // What was recorded up to the error stays readable.
        print_recording_failures(sim, console);
        fmt::print(console.err, "error: {}\n", end.outcome.error().display());
        times.run_ms = elapsed_ms(run_start);
        if (!options.quiet && options.summary) {
            const api::RunSummary summary = api::run_summary(sim, RunOutcome::Stopped, options.stop_time);
            fmt::print(console.out, "{}\n", summary_line(top, summary.end_time, summary.outcome, 0, times));
        }
        return 1;
    }
    const kernel::Kernel& kernel = sim.kernel();
    if (end.stopped_by == api::StopReason::Interrupt || end.stopped_by == api::StopReason::Terminate)
        fmt::print(console.err, "{}\n",
                   interrupt_line(kernel.state.now, kernel::process_name(kernel.state, kernel.state.interrupted_process)));
    if (!kernel.stats_text.empty()) fmt::print(console.err, "{}", kernel.stats_text);
    times.run_ms = elapsed_ms(run_start);
    print_phase(console, "run", times.run_ms);
    if (platform::env_switch("VEXA_PHASES")) {
        const std::string here = jit::format_compile_stats(jit::compile_stats());
        fmt::print(console.err, "{}{}", here,
                   jit::format_background_compile_stats(jit::background_compile_stats(), !here.empty()));
        fmt::print(console.err, "{}", jit::format_store_stats(jit::store_stats()));
    }
    const bool recording_failed = print_recording_failures(sim, console);

    const api::RunSummary summary = api::run_summary(sim, *end.outcome, options.stop_time);
    if (!options.quiet && options.summary) {
        fmt::print(console.out, "{}\n",
                   summary_line(top, summary.end_time, summary.outcome, summary.stop_status, times));
    }
    if (end.stopped_by == api::StopReason::MemoryLimit) return 3;
    // 128 + the signal's number, as a shell reports a program that the signal ended.
    if (end.stopped_by == api::StopReason::Interrupt) return 130;
    if (end.stopped_by == api::StopReason::Terminate) return 143;
    const int code = run_exit_code(kernel.state.report_counts, options.exit_level, analysis.failed,
                                   recording_failed, summary.stop_status);
    return file_errors.empty() ? code : std::max(code, 1);
}

}  // namespace vexa::cli
