#include "cli/run.h"

#include <cmath>

#include <fmt/format.h>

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

}  // namespace vexa::cli
