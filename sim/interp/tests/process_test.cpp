// Interpreted processes on a kernel: statements, waits, the body-end rule, the limits and the
// failure of a process.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "sim/interp/tests/alloc_counter.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/interp/tests/run_fixture.h"

namespace vexa::sim {
namespace {

using testing::kNs;
using Lines = std::vector<std::string>;

class ProcessRun : public testing::InterpFixture {};

TEST_F(ProcessRun, LoopsReportsAndAssertions) {
    build(R"(entity top is end entity;
architecture a of top is
  constant greeting : string := "hello";
begin
  p: process
    variable n : integer := 0;
  begin
    for i in 1 to 3 loop n := n + i; end loop;
    report greeting & ", sum is " & integer'image(n);
    assert n = 7 report "n is " & integer'image(n) severity warning;
    wait for 5 ns;
    report "done" severity error;
    wait;
  end process;
end architecture;
)",
          {"p"});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0) t.vhd:9:12: note: hello, sum is 6",
                         "0 (delta 0) t.vhd:10:12: warning: n is 6",
                         "5 ns (delta 0) t.vhd:12:12: error: done",
                     }));
}

TEST_F(ProcessRun, ControlFlow) {
    build_top(R"(  p: process
    variable n, k : integer := 0;
  begin
    for i in 3 downto 5 loop n := n + 100; end loop;
    for i in 5 to 5 loop n := n + 1; end loop;
    for i in 4 downto 1 loop
      next when i = 3;
      exit when i = 1;
      n := n + i * 10;
    end loop;
    while k < 4 loop k := k + 1; end loop;
    if n = 61 and k = 4 then report "if"; elsif n > 0 then report "elsif"; else report "else"; end if;
    case k is
      when 1 | 2 => report "one or two";
      when 3 to 5 => report "three to five";
      when others => report "others";
    end case;
    case n is
      when 0 => report "zero";
      when others => null;
    end case;
    report integer'image(n) & " " & integer'image(k);
    wait;
  end process;
)",
          {"p"});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0) t.vhd:14:37: note: if",
                         "0 (delta 0) t.vhd:17:29: note: three to five",
                         "0 (delta 0) t.vhd:24:12: note: 61 4",
                     }));
}

TEST_F(ProcessRun, ArrayElementsAndSlices) {
    build_top(R"(  p: process
    type iv is array (natural range <>) of integer;
    variable v : iv(0 to 3) := (others => 7);
    variable s : string(1 to 5) := "hello";
    variable k : integer := 4;
    type rec is record a : integer; b : string(1 to 2); end record;
    variable r : rec;
  begin
    r.a := 3;
    r.b := "xy";
    r.b(2) := 'z';
    assert r.a = 3 and r.b = "xz" report "record store";
    for i in v'range loop v(i) := i * i; end loop;
    s(1) := 'j';
    v(0 to 1) := (5, 6);
    assert v(0) = 5 and v(1) = 6 and v(2) = 4 report "slice store";
    v := (others => 0);
    assert v(3) = 0;
    s(4 to 5) := "ly";
    report integer'image(v(3)) & " " & s;
    v(k) := 1;
    wait;
  end process;
)",
          {"p"});
    Lines got = run();
    ASSERT_EQ(got.size(), 2u) << got[0];
    EXPECT_EQ(got[0], "0 (delta 0) t.vhd:22:12: note: 0 jelly");
    EXPECT_EQ(got[1], "0 (delta 0): failure: [t.vhd:23:5] index 4 is out of the range 0 to 3 of IV (in process p)");
}

// The statement shortcuts (real arithmetic over held reals, element stores with a program
// index, calls of short bodies, in-place shifts) keep every check of the ordinary path: each
// case reports its result or fails with the ordinary message.
TEST(ProcessShortcuts, StatementShortcutsKeepTheirChecks) {
    const struct {
        const char* body;
        const char* want;
    } cases[] = {
        {"x := x * 2.0 + 1.0; report real'image(x);", "4.0"},
        {"x := 1.0e308; x := x * 10.0;", "failure: [t.vhd:12:19] floating-point overflow in 1e308 * 1e1"},
        {"x := x / (x - x);", "failure: [t.vhd:12:5] division by zero"},
        {"p := p + 2.0;",
         "failure: [t.vhd:12:5] value 2.500000e+00 is out of the range of subtype REAL (0.000000e+00 to 1.000000e+00)"},
        {"if x > 1.0 and not (x < 1.5) then report \"ordered\"; end if;", "ordered"},
        {"v(k mod 4) := f(k, 3); report integer'image(v(2));", "3"},
        {"v(k mod 4) := f(k, 9);", "failure: [t.vhd:12:5] value -3 is out of the range of subtype NATURAL"},
        {"v(k + 10) := 1;", "failure: [t.vhd:12:5] index 16 is out of the range 0 to 3"},
        {"v(1) := k - 10;", "failure: [t.vhd:12:5] value -4 is out of the range of subtype NATURAL"},
        {"r := g(k - 10);", "failure: [t.vhd:12:5] value -4 is out of the range of subtype NATURAL"},
        {"bv := bv rol 3; bv := bv srl (k - 1); report to_string(bv);", "00000001"},
    };
    for (const auto& c : cases) {
        const std::string arch = fmt::format(
            "  type nv is array (0 to 3) of natural;\n"
            "  function f(a, b : integer) return natural is begin return a - b; end function;\n"
            "  function g(a : natural) return integer is begin return a + 1; end function;\n"
            "begin\n"
            "  p: process\n"
            "    variable x : real := 1.5; variable p : real range 0.0 to 1.0 := 0.5;\n"
            "    variable v : nv := (others => 0); variable k : integer := 6; variable r : integer;\n"
            "    variable bv : bit_vector(7 downto 0) := x\"A5\";\n  begin\n"
            "    {}\n    wait;\n  end process;",
            c.body);
        const std::vector<std::string> got = testing::run_arch(arch).messages;
        ASSERT_EQ(got.size(), 1u) << c.body;
        EXPECT_TRUE(got[0].starts_with(c.want)) << got[0] << "\nwant: " << c.want;
    }
}

TEST_F(ProcessRun, ProcessesInterleaveThroughTimedWaits) {
    build_top(R"(  p: process begin
    for i in 1 to 3 loop report "p" & integer'image(i); wait for 2 ns; end loop;
    wait;
  end process;
  q: process begin
    wait for 1 ns;
    for i in 1 to 2 loop report "q" & integer'image(i); wait for 2 ns; end loop;
    wait;
  end process;
)",
          {"p", "q"});
    Lines got = run();
    Lines want = {"0 (delta 0) t.vhd:4:33: note: p1", "1 ns (delta 0) t.vhd:9:33: note: q1",
                  "2 ns (delta 0) t.vhd:4:33: note: p2", "3 ns (delta 0) t.vhd:9:33: note: q2",
                  "4 ns (delta 0) t.vhd:4:33: note: p3"};
    EXPECT_EQ(got, want);
}

TEST_F(ProcessRun, AssertionDefaultsAndSeverities) {
    build_top(R"(  p: process begin
    assert false;
    assert 1 > 2 report "custom" severity note;
    report "warned" severity warning;
    assert true report "never";
    report "stop" severity failure;
    report "not reached";
    wait;
  end process;
)",
          {"p"});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0) t.vhd:4:12: error: Assertion violation.",
                         "0 (delta 0) t.vhd:5:12: note: custom",
                         "0 (delta 0) t.vhd:6:12: warning: warned",
                         "0 (delta 0) t.vhd:8:12: failure: stop",
                     }));
    EXPECT_FALSE(states_[0]->dead);
}

TEST_F(ProcessRun, StopSeverityStopsAtItsLevel) {
    build_top(R"(  p: process begin
    report "one" severity warning;
    report "two";
    wait;
  end process;
)",
          {"p"});
    interp_->stop_severity = 1;
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:4:12: warning: one"}));
    EXPECT_EQ(interp_->asserts.counts[1], 1u);
}

TEST_F(ProcessRun, DisabledSeverityIsNeitherReportedNorCounted) {
    build_top(R"(  p: process begin
    report "hidden" severity warning;
    report "shown";
    wait;
  end process;
)",
          {"p"});
    interp_->asserts.enabled[1] = false;
    interp_->stop_severity = 1;
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:5:12: note: shown"}));
    EXPECT_EQ(interp_->asserts.counts[1], 0u);
    EXPECT_EQ(interp_->asserts.counts[0], 1u);
}

// The first failure ends its cycle: q, woken in the same cycle after p, does not run.
TEST_F(ProcessRun, NegativeTimeouts) {
    build_top(R"(  p: process begin
    wait for -1 ns;
  end process;
  q: process begin
    wait for -1500 fs;
  end process;
)",
          {"p", "q"});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0): failure: the timeout of a wait statement is negative: "
                         "-1 ns (in process p)",
                     }));
}

TEST_F(ProcessRun, NegativeTimeoutBelowANanosecond) {
    build_top(R"(  q: process begin
    wait for -1500 fs;
  end process;
)",
          {"q"});
    EXPECT_EQ(run(), (Lines{
                         "0 (delta 0): failure: the timeout of a wait statement is negative: "
                         "-1500 fs (in process q)",
                     }));
}

TEST_F(ProcessRun, WaitUntilWithTimeout) {
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    wait for 0 ns;
    report "zero";
    wait until n > 0 for 10 ns;
    report "woken";
    wait;
  end process;
)",
          {"p"});
    EXPECT_EQ(run(), (Lines{"0 (delta 1) t.vhd:7:12: note: zero",
                            "10 ns (delta 0) t.vhd:9:12: note: woken"}));
}

TEST_F(ProcessRun, RunTimeErrorFailsTheProcessOnce) {
    build_top(R"(  p: process
    variable n : integer := integer'high;
  begin
    wait for 1 ns;
    n := n + 1;
    report "not reached";
    wait;
  end process;
)",
          {"p"});
    Lines got = run();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].starts_with("1 ns (delta 0): failure: [t.vhd:7:5] ")) << got[0];
    EXPECT_TRUE(got[0].ends_with(" (in process p)")) << got[0];
    EXPECT_TRUE(states_[0]->dead);
    // A dead process answers asleep at once, with no effect.
    kernel::ProcessOutcome o = states_[0]->run(kernel_->state);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::Forever);
    EXPECT_EQ(kernel_->state.reports.size(), 1u);
}

TEST_F(ProcessRun, ProcessWithoutWaitFailsAtItsPassLimit) {
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    n := n + 1;
  end process;
)",
          {"p"});
    EXPECT_EQ(run(), (Lines{"0 (delta 0): failure: the process ran through its body 1000000 "
                            "times without waiting: without a sensitivity list, it needs a "
                            "`wait` statement (in process p)"}));
}

TEST_F(ProcessRun, StepBudgetEndsALoopThatNeverWaits) {
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    while true loop n := (n + 1) mod 10; end loop;
  end process;
  q: process begin
    wait;
  end process;
)",
          {"p", "q"});
    const uint64_t saved = step_budget();
    set_step_budget(500);
    Lines got = run();
    set_step_budget(0);
    ProcessState* q = states_[1];
    q->started = false;
    q->dead = false;
    kernel::ProcessOutcome o = q->run(kernel_->state);
    set_step_budget(saved);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::Forever);
    EXPECT_EQ(got, (Lines{"0 (delta 0): failure: the process ran 1000 operations without "
                          "waiting: is a `wait` missing in a loop? (in process p)"}));
    EXPECT_EQ(kernel::format_report_entry(kernel_->state.reports.back()),
              "0 (delta 0): failure: the process ran 0 operations without waiting: is a `wait` "
              "missing in a loop? (in process q)");
}

// Native calls count by the elements they go through, inside loops too: a hundred additions of
// 32-bit vectors a pass spend a budget of 10,000 operations (limit 20,000) in about 14 passes,
// before the 50th (about 100 passes when the calls count nothing).
TEST_F(ProcessRun, NativeCallsCountTheirWorkInTheBudget) {
    build(R"(library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable u : unsigned(31 downto 0) := (others => '0');
    variable n : natural := 0;
  begin
    loop
      for i in 1 to 100 loop
        u := u + 1;
      end loop;
      n := n + 1;
      if n = 50 then report "reached 50 passes"; end if;
    end loop;
  end process;
end architecture;
)",
          {"p"});
    const uint64_t saved = step_budget();
    set_step_budget(10000);
    Lines got = run();
    set_step_budget(saved);
    EXPECT_EQ(got, (Lines{"0 (delta 0): failure: the process ran 20000 operations without "
                          "waiting: is a `wait` missing in a loop? (in process p)"}));
}

TEST_F(ProcessRun, AfterAFailureAProcessYields) {
    build_top(R"(  p: process begin
    report "x" severity failure;
    report "after";
    wait;
  end process;
)",
          {"p"});
    Lines got = run();
    EXPECT_EQ(got, (Lines{"0 (delta 0) t.vhd:4:12: failure: x"}));
    // The yield: woken again after 0 fs, with the next statement still to run.
    ProcessState& p = *states_[0];
    EXPECT_TRUE(p.waited);
    EXPECT_FALSE(p.wait.has_value());
}

TEST_F(ProcessRun, SteadyStateActivationAllocatesNothing) {
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    wait for 1 ns;
    n := n + 1;
  end process;
)",
          {"p"});
    ProcessState& p = *states_[0];
    kernel::KernelState& k = kernel_->state;
    for (int i = 0; i < 10; ++i) (void)p.run(k);
    testing::AllocCounter counter;
    for (int i = 0; i < 1000; ++i) {
        kernel::ProcessOutcome o = p.run(k);
        ASSERT_EQ(o.kind, kernel::OutcomeKind::Time);
        ASSERT_EQ(o.timeout, kNs);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(as_int(*scope_get_slot(*p.frames[0].scope, 0)), 1009);
}

class StatementRun : public testing::InterpFixture {};

TEST_F(StatementRun, CaseChoicesOfArrays) {
    build(R"(library ieee; use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is begin
  p: process
    variable v : std_ulogic_vector(1 downto 0);
  begin
    for i in 0 to 5 loop
      case i is
        when 0 => v := "10";
        when 1 => v := "11";
        when 2 => v := "H0";
        when 3 => v := "1L";
        when 4 => v := "X0";
        when others => v := "0-";
      end case;
      case? v is
        when "1-" => report "match " & integer'image(i);
        when others => report "no match " & integer'image(i);
      end case?;
    end loop;
    wait;
  end process;
end architecture;
)",
          {"p"});
    Lines got = run();
    ASSERT_EQ(got.size(), 6u) << ::testing::PrintToString(got);
    const char* want[] = {"match 0", "match 1", "match 2", "match 3", "no match 4", "no match 5"};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(got[i].ends_with(want[i])) << got[i];
}

TEST_F(StatementRun, TraceLinesForStatementsWithAPosition) {
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for i in 1 to 2 loop
      n := n + i;
    end loop;
    wait;
  end process;
)",
          {"p"});
    interp_->trace_ops = true;
    ::testing::internal::CaptureStderr();
    run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The declaration, then the assignment twice; the loop operations and the wait have no
    // position.
    EXPECT_EQ(err, "[op] t.vhd:4:14\n[op] t.vhd:7:7\n[op] t.vhd:7:7\n");
}

TEST_F(StatementRun, WaitUntilTestedAgainOnWakeUp) {
    build_top(R"(  p: process
    variable c : boolean := false;
  begin
    wait until c for 10 ns;
    report "resumed";
    wait;
  end process;
)",
          {"p"});
    ProcessState& p = *states_[0];
    // As if elaboration had interned the wait's set as set 5.
    p.info.wait_sensitivities = {{1, 5}};
    kernel::KernelState& k = kernel_->state;
    kernel::ProcessOutcome o = p.run(k);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::SensitivityAndTime);
    EXPECT_EQ(o.set, 5u);
    EXPECT_EQ(o.timeout, 10 * kNs);
    ASSERT_TRUE(p.wait.has_value());
    EXPECT_EQ(p.wait->deadline, 10 * kNs);
    EXPECT_FALSE(p.wait->has_trigger);

    // Woken by an event at 3 ns while c is false: suspends again for what is left.
    k.now = 3 * kNs;
    o = p.run(k);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::SensitivityAndTime);
    EXPECT_EQ(o.timeout, 7 * kNs);
    ASSERT_TRUE(p.wait.has_value());
    EXPECT_EQ(p.wait->deadline, 10 * kNs);
    EXPECT_TRUE(k.reports.empty());

    // Once c holds, the process resumes.
    scope_set_slot(*p.frames[0].scope, 0, Value::of_int(1));
    k.now = 4 * kNs;
    o = p.run(k);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::Forever);
    ASSERT_EQ(k.reports.size(), 1u);
    EXPECT_EQ(k.reports[0].message, "resumed");
}

TEST_F(StatementRun, AWaitWithATriggerResumesWithoutTestingItsCondition) {
    build_top(R"(  p: process
    variable c : boolean := false;
  begin
    wait until c;
    report "resumed";
    wait;
  end process;
)",
          {"p"});
    ProcessState& p = *states_[0];
    p.info.wait_sensitivities = {{1, 5}};
    p.info.wait_triggers = {uint64_t{0} << 32 | 1};  // kernel trigger 0
    kernel::KernelState& k = kernel_->state;
    // No kernel process is running, so the trigger is only recorded in the saved wait.
    kernel::ProcessOutcome o = p.run(k);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::Sensitivity);
    ASSERT_TRUE(p.wait.has_value());
    EXPECT_TRUE(p.wait->has_trigger);
    o = p.run(k);
    ASSERT_EQ(k.reports.size(), 1u);
    EXPECT_EQ(k.reports[0].message, "resumed");
}

TEST_F(StatementRun, WaitWithoutClausesSleepsForever) {
    build_top(R"(  p: process begin
    wait;
  end process;
)",
          {"p"});
    kernel::ProcessOutcome o = states_[0]->run(kernel_->state);
    EXPECT_EQ(o.kind, kernel::OutcomeKind::Forever);
}

TEST_F(StatementRun, SensitivityListBodyEndsWaitingOnItsSet) {
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    n := n + 1;
  end process;
)",
          {"p"});
    ProcessState& p = *states_[0];
    p.info.has_sensitivity = true;
    p.info.sensitivity = 3;
    for (int i = 0; i < 3; ++i) {
        kernel::ProcessOutcome o = p.run(kernel_->state);
        EXPECT_EQ(o.kind, kernel::OutcomeKind::Sensitivity);
        EXPECT_EQ(o.set, 3u);
    }
    EXPECT_EQ(as_int(*scope_get_slot(*p.frames[0].scope, 0)), 3);
}

TEST_F(StatementRun, RunOnceProcessSleepsAtItsEnd) {
    build_top(R"(  p: process begin
    report "once";
  end process;
)",
          {"p"});
    states_[0]->info.run_once = true;
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:4:12: note: once"}));
}

}  // namespace
}  // namespace vexa::sim
