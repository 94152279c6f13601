#pragma once
// The run of an elaborated design: the kernel in slices, the report lines after each slice, the
// summary line and the exit code.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "cli/program.h"

namespace vexa::cli {

struct AnalysisOutcome;
struct RunOptions;

using kernel::RunOutcome;

// The three phase durations in milliseconds.
struct PhaseTimes {
    double analysis_ms = 0;
    double elaboration_ms = 0;
    double run_ms = 0;
};

// A duration in whole milliseconds: the nearest, a tie going to the even one.
std::string ms_text(double ms);

// Prints the entries from `shown` on, each as its line on standard output, and advances
// `shown`; with `quiet` only the reports of severity error or failure.
void print_reports(std::span<const kernel::ReportEntry> reports, uint64_t& shown, bool quiet,
                   const Console& console);

// 1 when the analysis failed, a recording failed, a stop gave a status other than 0, or a report
// (a plain line counts as a note) is at or above `exit_level`; else 0.
int run_exit_code(const kernel::ReportCounts& reports, Severity exit_level,
                  bool analysis_failed, bool recording_failed, int64_t stop_status);

// "simulation of {top} ended at {time} ({reason}); analysis {} ms, elaboration {} ms, run {} ms"
std::string summary_line(std::string_view top, uint64_t end_time, RunOutcome outcome,
                         int64_t stop_status, const PhaseTimes& times);

// "interrupted at {time}": the line a run stopped by an interrupt (Ctrl-C) prints, followed by
// " (in process {process})" when one was running.
std::string interrupt_line(uint64_t time, std::string_view process = {});

// Everything after the analysis: elaboration of the top, the run, the summary; the exit code.
// An interrupt (SIGINT) during the run stops it as a stop would, with its files complete.
int elaborate_and_run(AnalysisOutcome analysis, const RunOptions& options, const Console& console);

}  // namespace vexa::cli
