#include "cli/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "api/simulation.h"
#include "cli/analysis.h"
#include "cli/options.h"
#include "cli/project_options.h"
#include "kernel/recording.h"
#include "platform/env.h"
#include "sim/interp/files.h"
#include "sim/interp/interp.h"
#include "vhdl-sema/design.h"
#include "wave/reader.h"
#include "wave/time_text.h"
#include "wave/vcd_write.h"
#include "wave/wave_model.h"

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

int run_exit_code(std::span<const kernel::ReportEntry> reports, Severity exit_level,
                  bool analysis_failed, bool recording_failed, int64_t stop_status) {
    if (analysis_failed || recording_failed || stop_status != 0) return 1;
    for (const kernel::ReportEntry& entry : reports) {
        Severity severity = entry.plain ? Severity::Note : entry.severity;
        if (severity >= exit_level) return 1;
    }
    return 0;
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

std::expected<RunOutcome, std::string> run_slices(kernel::Kernel& kernel, uint64_t stop_time,
                                                  uint64_t& reports_shown, bool quiet,
                                                  const Console& console, const FinishSlice& finish) {
    for (;;) {
        std::expected<RunOutcome, std::string> outcome =
            finish(kernel::run_until(kernel, stop_time, kSliceSteps));
        print_reports(kernel.state.reports, reports_shown, quiet, console);
        if (!outcome || *outcome != RunOutcome::Budget) return outcome;
    }
}

namespace {

double elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void print_phase(const Console& console, std::string_view phase, double ms) {
    if (platform::env_switch("VEXA_PHASES")) fmt::print(console.err, "[{} done in {} ms]\n", phase, ms_text(ms));
}

// The messages of an elaboration that did not give a simulation.
void print_elaboration_error(const api::ApiError& error, std::string_view top, const Console& console) {
    if (std::holds_alternative<api::ApiError::Analysis>(error.detail)) {
        fmt::print(console.err,
                   "error: {} cannot be elaborated: it, or a design unit it uses, failed to analyze (the "
                   "errors are above)\n",
                   top);
    } else if (const auto* elab = std::get_if<api::ApiError::Elaboration>(&error.detail)) {
        for (const std::string& message : elab->messages) fmt::print(console.err, "error: {}\n", message);
        fmt::print(console.err, "elaboration of {} failed\n", top);
    } else {
        fmt::print(console.err, "error: {}\n", error.display());
    }
}

// Starts the recordings the options ask for; false (with the message printed) when the waveform
// database cannot be created.
bool start_recording(api::Simulation& sim, const RunOptions& options, const Console& console) {
    if (options.wave_path) {
        sim.record_deltas = options.wave_deltas;
        auto started = api::record_to_wave_file(sim, *options.wave_path);
        if (!started) {
            fmt::print(console.err, "error: the waveform database cannot be written: {}\n",
                       started.error().display());
            return false;
        }
    } else if (options.vcd_path) {
        sim.record_deltas = false;
        api::record_in_memory(sim);
    }
    return true;
}

// Completes the waveform database and writes the VCD file, from the database when the run wrote
// one; true when either failed (the message printed).
bool complete_recording(api::Simulation& sim, const RunOptions& options, const Console& console) {
    kernel::Kernel& kernel = sim.kernel();
    bool failed = false;
    if (sim.wave_path) {
        auto finished = kernel::finish_recording_labeled(kernel, sim.wave_path);
        if (!finished) {
            fmt::print(console.err, "error: the waveform database was not completed: cannot access {}: {}\n",
                       finished.error().label, finished.error().message);
            failed = true;
        }
    }
    if (!options.vcd_path) return failed;
    std::expected<void, wave::WaveError> written;
    if (sim.wave_path) {
        auto db = wave::open_wave_db(*sim.wave_path);
        written = db ? wave::write_vcd(*options.vcd_path, *db) : std::unexpected(std::move(db.error()));
    } else if (std::optional<wave::WaveModel> model = kernel::take_memory_recording(kernel)) {
        written = wave::write_vcd(*options.vcd_path, *model);
    } else {
        written = std::unexpected(wave::WaveError{wave::WaveErrorKind::Other, "nothing was recorded"});
    }
    if (!written) {
        fmt::print(console.err, "error: the VCD file was not written: {}\n", written.error().message);
        failed = true;
    }
    return failed;
}

}  // namespace

int elaborate_and_run(AnalysisOutcome analysis, const RunOptions& options, const Console& console) {
    PhaseTimes times;
    times.analysis_ms = analysis.ms;
    const std::string top = analysis.top;

    const auto elaboration_start = std::chrono::steady_clock::now();
    std::expected<api::Simulation, api::ApiError> built =
        api::build_simulation(std::move(analysis.design), top, merged_generics(options), options.keep_going);
    if (!built) {
        print_elaboration_error(built.error(), top, console);
        return 1;
    }
    api::Simulation& sim = *built;
    kernel::Kernel& kernel = sim.kernel();
    times.elaboration_ms = elapsed_ms(elaboration_start);

    // The reports made while elaborating count with --elaborate-only too: a failing assertion
    // there is a failure, never a success.
    if (options.elaborate_only) {
        print_reports(kernel.state.reports, sim.reports_shown, options.quiet, console);
        return run_exit_code(kernel.state.reports, options.exit_level, analysis.failed, false, 0);
    }

    if (sim.core.interp) {
        sim.core.interp->stop_severity = static_cast<uint64_t>(options.stop_level);
        sim.core.interp->ieee_warnings = options.ieee_warnings;
    }
    if (options.order_seed) kernel.order_policy = {kernel::OrderPolicyKind::Shuffle, *options.order_seed};
    kernel.options.stats = kernel::kernel_stats_setting(platform::env_switch("VEXA_KSTATS"));
    if (kernel.options.stats == kernel::KernelStats::ProcessTimes && !kernel.state.process_times)
        kernel.state.process_times.emplace();
    print_phase(console, "elaboration", times.elaboration_ms);

    if (!start_recording(sim, options, console)) return 1;

    const auto run_start = std::chrono::steady_clock::now();
    FinishSlice finish = [&](std::expected<RunOutcome, kernel::KernelError> slice)
        -> std::expected<RunOutcome, std::string> {
        std::expected<RunOutcome, api::ApiError> outcome = api::finish_run(sim, std::move(slice));
        if (!outcome) return std::unexpected(outcome.error().display());
        return *outcome;
    };
    std::expected<RunOutcome, std::string> outcome =
        run_slices(kernel, options.stop_time, sim.reports_shown, options.quiet, console, finish);
    // Text written without a final line feed, and buffered file contents, are not lost.
    std::vector<std::string> file_errors;
    if (sim.core.interp) file_errors = sim::finish_run_files(kernel.state, *sim.core.interp);
    for (const std::string& e : file_errors) fmt::print(console.err, "error: {}\n", e);
    if (!outcome) {
        // What was recorded up to the error stays readable.
        print_reports(kernel.state.reports, sim.reports_shown, options.quiet, console);
        complete_recording(sim, options, console);
        fmt::print(console.err, "error: {}\n", outcome.error());
        return 1;
    }
    kernel::finish_kernel_stats(kernel);
    if (!kernel.stats_text.empty()) fmt::print(console.err, "{}", kernel.stats_text);
    print_reports(kernel.state.reports, sim.reports_shown, options.quiet, console);
    times.run_ms = elapsed_ms(run_start);
    print_phase(console, "run", times.run_ms);
    const bool recording_failed = complete_recording(sim, options, console);

    const int64_t stop_status = kernel.state.stop_status;
    if (!options.quiet && options.summary) {
        const uint64_t end = *outcome == RunOutcome::StopTime ? options.stop_time : kernel.state.now;
        fmt::print(console.out, "{}\n", summary_line(top, end, *outcome, stop_status, times));
    }
    const int code = run_exit_code(kernel.state.reports, options.exit_level, analysis.failed,
                                   recording_failed, stop_status);
    return file_errors.empty() ? code : std::max(code, 1);
}

}  // namespace vexa::cli
