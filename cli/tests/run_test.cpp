/*
 * Checks the text and exit code a run leaves behind: the printed reports, the exit code rule, the
 * summary line and the rounding of its times. Reports are built by hand and passed straight to the
 * functions under test, so no simulation runs. Times are in femtoseconds, which makes 5'000'000
 * print as 5 ns and 1500 as 1.5 ps.
 */
#include "cli/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/tests/captured_console.h"
#include "kernel/kernel.h"

namespace vexa::cli {
namespace {

using kernel::ReportEntry;

ReportEntry report(Severity severity, std::string message, uint64_t time = 0) {
    ReportEntry e;
    e.severity = severity;
    e.message = std::move(message);
    e.location = "t.vhd:3:12";
    e.time = time;
    return e;
}

// Sets no severity, location or time. Such an entry prints as its bare message, and quiet output
// leaves it out.
ReportEntry plain(std::string message) {
    ReportEntry e;
    e.plain = true;
    e.message = std::move(message);
    return e;
}

TEST(RunReports, QuietKeepsErrorsAndFailuresOnly) {
    std::vector<ReportEntry> reports = {report(Severity::Note, "n"), report(Severity::Warning, "w"),
                                        plain("text"), report(Severity::Error, "e", 5'000'000),
                                        report(Severity::Failure, "f", 1500)};
    Captured all;
    uint64_t shown = 0;
    print_reports(reports, shown, false, all.console);
    EXPECT_EQ(shown, 5u);
    EXPECT_EQ(all.out(),
              "0 (delta 0) t.vhd:3:12: note: n\n"
              "0 (delta 0) t.vhd:3:12: warning: w\n"
              "text\n"
              "5 ns (delta 0) t.vhd:3:12: error: e\n"
              "1.5 ps (delta 0) t.vhd:3:12: failure: f\n");
    Captured quiet;
    // `shown` is the index of the first report not yet printed, so starting at 1 passes over the
    // first one. It ends at 5 although only two lines come out: reports hidden by quiet count as
    // shown too.
    shown = 1;
    print_reports(reports, shown, true, quiet.console);
    EXPECT_EQ(shown, 5u);
    EXPECT_EQ(quiet.out(),
              "5 ns (delta 0) t.vhd:3:12: error: e\n"
              "1.5 ps (delta 0) t.vhd:3:12: failure: f\n");
}

TEST(RunReports, ExitCodeRule) {
    struct Case {
        std::vector<ReportEntry> reports;
        Severity exit_level;
        bool analysis_failed;
        bool recording_failed;
        int64_t stop_status;
        int code;
    };
    // A report at or above the exit level gives 1, as does a failed analysis, a failed recording
    // or a nonzero stop status. Status 3 in the last case still gives 1, so the status itself is
    // not passed on.
    std::vector<Case> cases = {
        {{}, Severity::Error, false, false, 0, 0},
        {{report(Severity::Warning, "w")}, Severity::Error, false, false, 0, 0},
        {{report(Severity::Warning, "w")}, Severity::Warning, false, false, 0, 1},
        {{report(Severity::Error, "e")}, Severity::Error, false, false, 0, 1},
        {{report(Severity::Error, "e")}, Severity::Failure, false, false, 0, 0},
        {{report(Severity::Failure, "f")}, Severity::Error, false, false, 0, 1},
        // A plain line counts as a note.
        {{plain("text")}, Severity::Note, false, false, 0, 1},
        {{plain("text")}, Severity::Warning, false, false, 0, 0},
        {{}, Severity::Error, true, false, 0, 1},
        {{}, Severity::Error, false, true, 0, 1},
        {{}, Severity::Error, false, false, 3, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        kernel::ReportCounts counts;
        for (const ReportEntry& e : c.reports) counts.add(e);
        EXPECT_EQ(run_exit_code(counts, c.exit_level, c.analysis_failed, c.recording_failed, c.stop_status),
                  c.code)
            << "case " << i;
    }
}

TEST(RunReports, SummaryLine) {
    PhaseTimes times{12.4, 0.5, 2.5};
    EXPECT_EQ(summary_line("work.hello", 5'000'000, RunOutcome::Finished, 0, times),
              "simulation of work.hello ended at 5 ns (nothing left to simulate); analysis 12 ms, "
              "elaboration 0 ms, run 2 ms");
    EXPECT_EQ(summary_line("work.tb", 0, RunOutcome::StopTime, 0, {}),
              "simulation of work.tb ended at 0 (stop time reached); analysis 0 ms, elaboration 0 ms, run 0 ms");
    EXPECT_EQ(summary_line("work.tb", 1500, RunOutcome::Stopped, 0, {}),
              "simulation of work.tb ended at 1.5 ps (stopped); analysis 0 ms, elaboration 0 ms, run 0 ms");
    // The same stop as above, but a nonzero status is named in the text.
    EXPECT_EQ(summary_line("work.tb", 1500, RunOutcome::Stopped, 3, {}),
              "simulation of work.tb ended at 1.5 ps (stopped with status 3); analysis 0 ms, elaboration 0 ms, "
              "run 0 ms");
}

TEST(RunReports, MillisecondsRoundToEven) {
    // Halves are exact in binary, so these are true ties: 0.5 goes down to 0, 1.5 up to 2 and 2.5
    // down to 2. Past the half, as with 2.5001, the value rounds up.
    EXPECT_EQ(ms_text(0.5), "0");
    EXPECT_EQ(ms_text(1.5), "2");
    EXPECT_EQ(ms_text(2.5), "2");
    EXPECT_EQ(ms_text(2.5001), "3");
    EXPECT_EQ(ms_text(1234.49), "1234");
}

}  // namespace
}  // namespace vexa::cli
