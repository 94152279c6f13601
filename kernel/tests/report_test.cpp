#include <cstdlib>

#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

constexpr uint64_t kNs = 1000000;

TEST(Reports, EntryText) {
    struct Case {
        ReportEntry entry;
        const char* text;
    };
    const Case cases[] = {
        {{"p", "tb.vhd:14", "bad value", 10 * kNs, 2, false, Severity::Error},
         "10 ns (delta 2) tb.vhd:14: error: bad value"},
        {{"", "", "hello", 0, 0, false, Severity::Note}, "0 (delta 0): note: hello"},
        {{"", "", "careful", 1500, 1, false, Severity::Warning},
         "1.5 ps (delta 1): warning: careful"},
        {{"p", "x.vhd:1", "stop", 3 * kNs, 0, false, Severity::Failure},
         "3 ns (delta 0) x.vhd:1: failure: stop"},
        {{"p", "ignored", "a bare line", 5, 3, true, Severity::Note}, "a bare line"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_report_entry(c.entry), c.text);
}

TEST(Reports, ErrorTexts) {
    struct Case {
        KernelError error;
        const char* text;
    };
    const Case cases[] = {
        {{KernelError::MultipleDrivers{"s", {"p1", "p2"}}},
         "signal s has 2 drivers (p1, p2) but is not resolved: declare it with a resolved type "
         "such as std_logic, or drive it from one process (LRM 14.7.3.2)"},
        {{KernelError::DeltaLimit{5 * kNs, 10000, {"a", "b"}, {"p"}}},
         "the model does not settle at 5 ns: 10000 delta cycles without time advancing. Still "
         "changing: a, b; processes involved: p. Look for a zero-delay loop between them"},
        {{KernelError::PostponedDelta{"pp"}},
         "postponed process pp caused a delta cycle: a postponed process must not assign with zero "
         "delay"},
        {{KernelError::Resolution{"r", "no body"}}, "the resolution function of r failed: no body"},
        {{KernelError::ValueSize{"v", 3, 8}}, "a value of 3 bytes does not fit signal v (8 bytes)"},
        {{KernelError::DriverQueue{"/t/s", "/t/p", 2 * kNs, 64}},
         "the driver of signal /t/s in process /t/p holds more than 64 pending transactions at "
         "2 ns: does it schedule transactions without end ahead of the time?"},
        {{KernelError::ValueArena{(uint64_t{5} << 30) + 1}},
         "the values of the design's signals and of their drivers take 5121 MiB, more than the "
         "4096 MiB a run can hold"},
        {{KernelError::DriverQueue{"/t/d", "", 2 * kNs, 64}},
         "the driver of signal /t/d in the kernel holds more than 64 pending transactions at 2 ns: "
         "does it schedule transactions without end ahead of the time?"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

Kernel two_process_kernel(KernelOptions options = {}) {
    KernelDesign d = new_kernel_design();
    test::add_idle(d, "first");
    test::add_idle(d, "second");
    return test::build(std::move(d), options);
}

TEST(Reports, PushAndFlush) {
    Kernel k = two_process_kernel();
    KernelState& st = k.state;
    push_report(st, Severity::Warning, "w", "f.vhd:1");  // no process runs yet
    st.current_process = ProcessId{1};
    st.now = 7;
    st.delta = 3;
    push_message(st, "plain");
    EXPECT_FALSE(st.stop_requested);
    push_report(st, Severity::Failure, "fail", "");
    EXPECT_TRUE(st.stop_requested);
    ASSERT_EQ(st.reports.size(), 3u);
    EXPECT_EQ(st.reports[0].process, "");
    EXPECT_EQ(st.reports[1].process, "second");
    EXPECT_TRUE(st.reports[1].plain);
    EXPECT_EQ(st.reports[1].severity, Severity::Note);
    EXPECT_EQ(st.reports[2].time, 7u);
    EXPECT_EQ(st.reports[2].delta, 3u);

    // Flushed entries carry the kernel's time, delta and process, not their own.
    flush_reports(k);  // no sink: nothing
    EXPECT_EQ(st.reports.size(), 3u);
    st.stop_requested = false;
    k.report_sink = [] {
        return std::vector<ReportEntry>{
            {"elsewhere", "loc", "late", 99, 9, false, Severity::Failure},
            {"elsewhere", "x", "text", 99, 9, true, Severity::Error}};
    };
    st.current_process = ProcessId{0};
    flush_reports(k);
    ASSERT_EQ(st.reports.size(), 5u);
    EXPECT_EQ(st.reports[3].process, "first");
    EXPECT_EQ(st.reports[3].time, 7u);
    EXPECT_EQ(st.reports[3].delta, 3u);
    EXPECT_EQ(st.reports[3].location, "loc");
    EXPECT_TRUE(st.stop_requested);
    EXPECT_TRUE(st.reports[4].plain);
    EXPECT_EQ(st.reports[4].location, "");
    EXPECT_EQ(st.reports[4].severity, Severity::Note);
}

TEST(Reports, KernelStatistics) {
    {
        Kernel k = two_process_kernel();
        int drained = 0;
        k.stats_hook = [&] {
            ++drained;
            return std::vector<ReportEntry>{{"", "", "tail", 0, 0, true, Severity::Note}};
        };
        finish_kernel_stats(k);
        finish_kernel_stats(k);
        EXPECT_EQ(k.stats_text, "");
        EXPECT_EQ(drained, 1);  // drained once, also without statistics
        ASSERT_EQ(k.state.reports.size(), 1u);
        EXPECT_EQ(k.state.reports[0].message, "tail");
    }
    {
        Kernel k = two_process_kernel(KernelOptions{KernelStats::Counters});
        k.state.activations = 4;
        k.state.transactions = 3;
        k.state.events = 2;
        k.state.delta_cycles = 1;
        k.state.time_steps = 5;
        finish_kernel_stats(k);
        finish_kernel_stats(k);
        EXPECT_EQ(k.stats_text,
                  "[kernel] activations 4 transactions 3 events 2 delta cycles 1 time steps 5\n");
    }
    {
        KernelDesign d = new_kernel_design();
        for (int i = 0; i < 30; ++i) test::add_idle(d, "p" + std::to_string(i));
        Kernel k = test::build(std::move(d), KernelOptions{KernelStats::ProcessTimes});
        ASSERT_TRUE(k.state.process_times.has_value());
        // Process 3 is the most expensive; the table lacks entries past 27 (never ran).
        k.state.process_times->assign(28, ProcessTime{1, 1000});
        (*k.state.process_times)[3] = ProcessTime{4, 2500000};
        (*k.state.process_times)[5] = ProcessTime{0, 0};
        finish_kernel_stats(k);
        const std::string& out = k.stats_text;
        std::vector<std::string> lines;
        for (size_t pos = 0; pos < out.size();) {
            size_t end = out.find('\n', pos);
            lines.push_back(out.substr(pos, end - pos));
            pos = end + 1;
        }
        ASSERT_EQ(lines.size(), 26u);
        EXPECT_EQ(lines[1], "\t[kernel]       2.5 ms         4 activations   625000 ns each  p3");
        EXPECT_EQ(lines[2], "\t[kernel]       0.0 ms         1 activations     1000 ns each  p0");
        // Equal times keep process order: p0, p1, p2, p4, ... and the rows that did not run last.
        EXPECT_EQ(lines[5], "\t[kernel]       0.0 ms         1 activations     1000 ns each  p4");
    }
    {
        KernelDesign d = new_kernel_design();
        test::add_idle(d, "never");
        Kernel k = test::build(std::move(d), KernelOptions{KernelStats::ProcessTimes});
        finish_kernel_stats(k);
        const std::string& out = k.stats_text;
        EXPECT_NE(
            out.find("\t[kernel]       0.0 ms         0 activations        0 ns each  never\n"),
            std::string::npos)
            << out;
    }
}

}  // namespace
}  // namespace vexa::kernel
