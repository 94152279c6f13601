// Runs through the layer: slices and their reports, stop and pause requests from another thread,
// and the same design run several times in one process, one after another and at the same time.
#include "api/simulation.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/tests/spawn_vexa.h"
#include "kernel/kernel.h"
#include "kernel/kernel_design.h"
#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

using kernel::RunOutcome;
using sim::set_engine_switches;
using kernel::Severity;

// Reports its count every `every` activations and waits 1 fs, `limit` times.
class Counter final : public kernel::KernelProcess {
public:
    Counter(uint64_t every, uint64_t limit) : every_(every), limit_(limit) {}
    kernel::ProcessOutcome run(kernel::KernelState& st) override {
        if (count_ % every_ == 0) kernel::push_report(st, Severity::Note, std::to_string(count_), "c.vhd:1:1");
        if (++count_ == limit_) return kernel::ProcessOutcome::forever();
        return kernel::ProcessOutcome::after(1);
    }

private:
    uint64_t every_;
    uint64_t limit_;
    uint64_t count_ = 0;
};

Simulation counter_simulation(uint64_t every, uint64_t limit) {
    kernel::KernelDesign d = kernel::new_kernel_design();
    kernel::DesignProcess p;
    p.name = ":t:counter";
    p.body = std::make_unique<Counter>(every, limit);
    kernel::append_process(d, std::move(p));
    Simulation sim;
    sim.core.kernel = std::make_unique<kernel::Kernel>(std::move(*kernel::build_kernel(std::move(d))));
    return sim;
}

TEST(Run, EachSliceHandsOverWhatItAddedBeforeTheNext) {
    Simulation sim = counter_simulation(1000, 2500);
    std::vector<std::string> lines;
    RunEnd end = run(sim, kernel::kNever, [&](const kernel::ReportEntry& e) {
        lines.push_back(kernel::format_report_entry(e));
    });
    ASSERT_TRUE(end.outcome.has_value());
    EXPECT_EQ(*end.outcome, RunOutcome::Finished);
    EXPECT_TRUE(sim.finished);
    EXPECT_EQ(sim.reports_shown, 3u);
    EXPECT_EQ(lines, (std::vector<std::string>{"0 (delta 0) c.vhd:1:1: note: 0",
                                               "1 ps (delta 0) c.vhd:1:1: note: 1000",
                                               "2 ps (delta 0) c.vhd:1:1: note: 2000"}));
}

// Makes `n` reports in one activation, then fails.
class Chatter final : public kernel::KernelProcess {
public:
    explicit Chatter(uint64_t n) : n_(n) {}
    kernel::ProcessOutcome run(kernel::KernelState& st) override {
        for (uint64_t i = 0; i < n_; ++i) kernel::push_report(st, Severity::Note, std::to_string(i), "c.vhd:1:1");
        kernel::push_report(st, Severity::Error, "done", "c.vhd:2:1");
        return kernel::ProcessOutcome::forever();
    }

private:
    uint64_t n_;
};

TEST(Run, ReportsReachTheSinkWhileAnActivationRunsAndAreDropped) {
    kernel::KernelDesign d = kernel::new_kernel_design();
    kernel::DesignProcess p;
    p.name = ":t:chatter";
    p.body = std::make_unique<Chatter>(5 * kernel::kReportBatch + 3);
    kernel::append_process(d, std::move(p));
    Simulation sim;
    sim.core.kernel = std::make_unique<kernel::Kernel>(std::move(*kernel::build_kernel(std::move(d))));
    uint64_t seen = 0;
    size_t most_held = 0;
    bool in_order = true;
    RunEnd end = run(sim, kernel::kNever, [&](const kernel::ReportEntry& e) {
        most_held = std::max(most_held, sim.kernel().state.reports.size());
        if (e.severity == Severity::Note && e.message != std::to_string(seen)) in_order = false;
        ++seen;
    });
    ASSERT_TRUE(end.outcome.has_value());
    EXPECT_EQ(seen, 5 * kernel::kReportBatch + 4);
    EXPECT_TRUE(in_order);
    EXPECT_LE(most_held, kernel::kReportBatch);
    EXPECT_TRUE(sim.kernel().state.reports.empty());
    EXPECT_EQ(sim.reports_shown, seen);
    // The counts stay for the exit code.
    const RunSummary summary = run_summary(sim, *end.outcome, kernel::kNever);
    EXPECT_TRUE(summary.exit_level_reached);
    EXPECT_EQ(sim.kernel().state.report_counts.by_severity[0], 5 * kernel::kReportBatch + 3);
}

TEST(Run, StopsAtTheStopTime) {
    Simulation sim = counter_simulation(1, 100);
    std::vector<std::string> lines;
    RunEnd end = run(sim, 2, [&](const kernel::ReportEntry& e) { lines.push_back(e.message); });
    ASSERT_TRUE(end.outcome.has_value());
    EXPECT_EQ(*end.outcome, RunOutcome::StopTime);
    EXPECT_EQ(lines, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(run_summary(sim, *end.outcome, 2).end_time, 2u);
}

TEST(Run, RequestsBeforeASliceEndTheRunAtOnce) {
    Simulation sim = counter_simulation(1, 100);
    sim.stop.request_pause();
    RunEnd paused = run(sim, kernel::kNever, nullptr);
    EXPECT_TRUE(paused.paused);
    EXPECT_EQ(sim.kernel().state.now, 0u);
    sim.stop.clear_pause();
    sim.stop.request_stop(StopReason::Interrupt);
    sim.stop.request_stop(StopReason::Request);  // the first reason stays
    RunEnd stopped = run(sim, kernel::kNever, nullptr);
    ASSERT_TRUE(stopped.outcome.has_value());
    EXPECT_EQ(*stopped.outcome, RunOutcome::Stopped);
    EXPECT_EQ(stopped.stopped_by, StopReason::Interrupt);
}

std::unique_ptr<sema::Design> design_of(const std::string& path, const std::string& text) {
    auto design = std::make_unique<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    sema::add_source_file(*design, "work", path, text, false, sema::VhdlVersion::Vhdl2008);
    return design;
}

const char* kLooping = R"(entity spin is end entity;
architecture a of spin is
  signal s : integer := 0;
begin
  busy: process
  begin
    report "looping";
    loop null; end loop;
  end process;
  other: process
  begin
    s <= s + 1;
    wait for 1 ns;
  end process;
end architecture;
)";

// A process that never waits yields to a stop asked from another thread; the run ends as for a
// stop, not with the step budget's error.
TEST(Run, AStopFromAnotherThreadEndsAProcessThatNeverWaits) {
    // No step budget can end the loop: only the request can.
    RunSettings settings;
    settings.engine.step_budget = UINT64_MAX / 2;
    auto built = build_simulation(design_of("spin.vhd", kLooping), "spin", {}, false, settings);
    ASSERT_TRUE(built) << built.error().display();
    Simulation& sim = *built;
    StopToken token = sim.stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        token.request_stop(StopReason::Request);
    });
    std::vector<std::string> lines;
    RunEnd end = run(sim, kernel::kNever, [&](const kernel::ReportEntry& e) { lines.push_back(e.message); });
    stopper.join();
    set_engine_switches(sim::EngineSwitches{});
    ASSERT_TRUE(end.outcome.has_value()) << end.outcome.error().display();
    EXPECT_EQ(*end.outcome, RunOutcome::Stopped);
    EXPECT_EQ(end.stopped_by, StopReason::Request);
    EXPECT_EQ(lines, std::vector<std::string>{"looping"});
    EXPECT_EQ(sim.kernel().state.now, 0u);
}

// A pause ends the slice with the looping process yielded; the run goes on after it.
TEST(Run, APauseEndsTheSliceAndTheRunGoesOn) {
    RunSettings settings;
    settings.engine.step_budget = UINT64_MAX / 2;
    auto built = build_simulation(design_of("spin.vhd", kLooping), "spin", {}, false, settings);
    ASSERT_TRUE(built) << built.error().display();
    Simulation& sim = *built;
    StopToken token = sim.stop;
    std::thread pauser([&] { token.request_pause(); });
    pauser.join();
    RunEnd first = run(sim, kernel::kNever, nullptr);
    EXPECT_TRUE(first.paused);
    token.clear_pause();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        token.request_stop();
    });
    RunEnd second = run(sim, kernel::kNever, nullptr);
    stopper.join();
    set_engine_switches(sim::EngineSwitches{});
    ASSERT_TRUE(second.outcome.has_value());
    EXPECT_EQ(*second.outcome, RunOutcome::Stopped);
}

const char* kHierarchy = R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity counter is
  generic (width : positive := 4);
  port (clk : in std_logic; q : out std_logic_vector(width - 1 downto 0));
end entity;
architecture rtl of counter is
  signal n : natural := 0;
begin
  process (clk)
  begin
    if rising_edge(clk) then
      n <= (n + 1) mod 2 ** width;
    end if;
  end process;
  q <= std_logic_vector(to_unsigned(n, width));
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;
entity tb is end entity;
architecture sim of tb is
  signal clk : std_logic := '0';
  signal a : std_logic_vector(3 downto 0);
  signal b : std_logic_vector(5 downto 0);
  component counter is
    generic (width : positive := 4);
    port (clk : in std_logic; q : out std_logic_vector(width - 1 downto 0));
  end component;
begin
  clk <= not clk after 5 ns when now < 200 ns;
  u1: entity work.counter generic map (width => 4) port map (clk => clk, q => a);
  u2: component counter generic map (width => 6) port map (clk => clk, q => b);
  log: process
    file f : text open write_mode is "tb_log.txt";
    variable l : line;
  begin
    for i in 1 to 5 loop
      wait until rising_edge(clk);
      write(l, string'("a=")); write(l, to_integer(unsigned(a)));
      write(l, string'(" b=")); write(l, to_integer(unsigned(b)));
      writeline(f, l);
      report "step " & integer'image(i);
    end loop;
    write(l, string'("tail without a line end"));
    write(f, l.all);
    wait;
  end process;
end architecture;
)";

void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunOutput {
    std::string error;
    std::vector<std::string> reports;
    std::string file;
    std::string vcd;
    RunOutcome outcome = RunOutcome::Budget;
    uint64_t end_time = 0;

    bool operator==(const RunOutput&) const = default;
};

// Runs the analysed testbench in its own folder, as `vexa --vcd tb.vcd tb.vhd` would.
RunOutput run_testbench(const std::shared_ptr<const sema::Design>& design,
                        const std::filesystem::path& folder) {
    RunOutput out;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    RunSettings settings;
    settings.vcd_path = (folder / "tb.vcd").string();
    auto built = build_simulation(design, "tb", {}, false, settings);
    if (!built) {
        out.error = built.error().display();
        return out;
    }
    Simulation& sim = *built;
    // The component instance's composed port map lies in the elaboration's own layer.
    if (sim.core.interp->expr_layer->node_count() <= design->db.exprs.node_count())
        out.error = "the elaboration composed no expression of its own";
    sim.core.interp->working_folder = folder.string();
    if (auto started = start_recordings(sim); !started) {
        out.error = started.error();
        return out;
    }
    RunEnd end = run(sim, kernel::kNever, [&](const kernel::ReportEntry& e) {
        out.reports.push_back(kernel::format_report_entry(e));
    });
    close_run(sim, !end.outcome.has_value());
    drain_reports(sim, [&](const kernel::ReportEntry& e) { out.reports.push_back(kernel::format_report_entry(e)); });
    for (const std::string& failure : complete_recordings(sim)) out.error += failure;
    if (!end.outcome) {
        out.error += end.outcome.error().display();
        return out;
    }
    out.outcome = *end.outcome;
    out.end_time = run_summary(sim, *end.outcome, kernel::kNever).end_time;
    out.file = read_text(folder / "tb_log.txt");
    out.vcd = read_text(folder / "tb.vcd");
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// `vexa --vcd tb.vcd --no-summary tb.vhd` in its own folder.
RunOutput run_vexa(const std::filesystem::path& folder) {
    RunOutput out;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    write_text(folder / "tb.vhd", kHierarchy);
    const pid_t pid = spawn_vexa(folder, {"--vcd", "tb.vcd", "--no-summary", "tb.vhd"}, "stdout.txt");
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.error = "vexa did not run";
        return out;
    }
    out.reports = lines_of(read_text(folder / "stdout.txt"));
    out.outcome = RunOutcome::Finished;
    out.end_time = 200'000'000;
    out.file = read_text(folder / "tb_log.txt");
    out.vcd = read_text(folder / "tb.vcd");
    return out;
}

// One analysed design run twice in one process and twice at the same time on two threads: each
// run gives the reports, file and VCD of a `vexa` run, and the analysed design stays as it was.
TEST(Run, RunsAgainInOneProcessAndAtTheSameTimeOnTwoThreads) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vexa_api_runs_" + std::to_string(::getpid()));
    const std::shared_ptr<const sema::Design> design = design_of("tb.vhd", kHierarchy);
    const sema::ExprStoreMark analysed = design->db.exprs.mark();
    const RunOutput first = run_testbench(design, root / "first");
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.outcome, RunOutcome::Finished);
    EXPECT_EQ(first.end_time, 200'000'000u);
    EXPECT_EQ(first.reports,
              (std::vector<std::string>{
                  "5 ns (delta 0) tb.vhd:46:14: note: step 1", "15 ns (delta 0) tb.vhd:46:14: note: step 2",
                  "25 ns (delta 0) tb.vhd:46:14: note: step 3", "35 ns (delta 0) tb.vhd:46:14: note: step 4",
                  "45 ns (delta 0) tb.vhd:46:14: note: step 5"}));
    EXPECT_EQ(first.file, "a=0 b=0\na=1 b=1\na=2 b=2\na=3 b=3\na=4 b=4\ntail without a line end");
    EXPECT_NE(first.vcd.find("$scope module u1 $end"), std::string::npos) << first.vcd;
    EXPECT_EQ(run_vexa(root / "vexa"), first);

    const RunOutput second = run_testbench(design, root / "second");
    EXPECT_EQ(second, first);

    RunOutput left, right;
    std::thread a([&] { left = run_testbench(design, root / "left"); });
    std::thread b([&] { right = run_testbench(design, root / "right"); });
    a.join();
    b.join();
    EXPECT_EQ(left, first);
    EXPECT_EQ(right, first);
    EXPECT_EQ(design->db.exprs.mark(), analysed);
    std::filesystem::remove_all(root);
}

const char* kNestedError = R"(entity nest is end entity;
architecture a of nest is
  type arr is array (0 to 3) of integer;
  function pick(a : arr; i : integer) return integer is
  begin
    return a(i);
  end function;
  procedure use_it(i : integer; r : out integer) is
  begin
    r := pick((1, 2, 3, 4), i);
  end procedure;
begin
  p: process
    variable v : integer;
  begin
    use_it(4, v);
    wait;
  end process;
end architecture;
)";

// A run-time error deep in a call reaches the caller with the place of the failing statement
// and the process, and its report reads as the rendered error.
TEST(Errors, ARunTimeErrorInANestedCallIsData) {
    auto built = build_simulation(design_of("nest.vhd", kNestedError), "nest", {}, false, RunSettings{});
    ASSERT_TRUE(built) << built.error().display();
    std::vector<std::string> lines;
    RunEnd end = run(*built, kernel::kNever, [&](const kernel::ReportEntry& e) {
        lines.push_back(kernel::format_report_entry(e));
    });
    ASSERT_TRUE(end.outcome.has_value());
    std::span<const sim::SimError> errors = run_errors(*built);
    ASSERT_EQ(errors.size(), 1u);
    const sim::SimError& e = errors[0];
    EXPECT_EQ(e.kind, sim::SimErrorKind::Run);
    ASSERT_TRUE(e.place.has_value());
    EXPECT_EQ(e.place->file, "nest.vhd");
    EXPECT_EQ(e.place->line, 6u);
    EXPECT_EQ(e.place->column, 12u);  // the indexed name
    EXPECT_EQ(e.path, "/nest/p");
    EXPECT_EQ(e.message, "index 4 is out of the range 0 to 3 of ARR");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0 (delta 0): failure: " + sim::render_sim_error(e));
    EXPECT_EQ(sim::render_sim_error(e),
              "[nest.vhd:6:12] index 4 is out of the range 0 to 3 of ARR (in process /nest/p)");
}

// An instance bound to an entity without an architecture: the error names the instance and the
// place of its statement; the text is the one printed.
TEST(Errors, AMissingBindingIsData) {
    const char* text = R"(entity leaf is end entity;
entity top is end entity;
architecture a of top is
  component leaf is end component;
begin
  u1: leaf;
end architecture;
)";
    auto built = build_simulation(design_of("top.vhd", text), "top", {}, false, RunSettings{});
    ASSERT_FALSE(built);
    const auto* elab = std::get_if<ApiError::Elaboration>(&built.error().detail);
    ASSERT_NE(elab, nullptr) << built.error().display();
    ASSERT_EQ(elab->errors.size(), elab->messages.size());
    ASSERT_EQ(elab->errors.size(), 1u);
    const sim::SimError& e = elab->errors[0];
    EXPECT_EQ(e.kind, sim::SimErrorKind::Elaboration);
    EXPECT_EQ(e.path, "/top/u1");
    EXPECT_EQ(e.message, "entity leaf has no architecture");
    ASSERT_TRUE(e.place.has_value());
    EXPECT_EQ(e.place->file, "top.vhd");
    EXPECT_EQ(e.place->line, 6u);
    EXPECT_EQ(e.place->column, 3u);
    EXPECT_EQ(elab->messages[0], "/top/u1: entity leaf has no architecture");
    EXPECT_EQ(sim::render_sim_error(e), elab->messages[0]);
}

// An elaboration error of an object keeps the object's path apart from the message.
TEST(Errors, ElaborationErrorsKeepTheirPath) {
    const char* text = R"(entity t is generic (n : integer := -1); end entity;
architecture a of t is
  signal s : natural := n;
begin
end architecture;
)";
    auto built = build_simulation(design_of("t.vhd", text), "t", {}, false, RunSettings{});
    ASSERT_FALSE(built);
    const auto* elab = std::get_if<ApiError::Elaboration>(&built.error().detail);
    ASSERT_NE(elab, nullptr) << built.error().display();
    ASSERT_EQ(elab->errors.size(), 1u);
    EXPECT_EQ(elab->errors[0].path, "/t/s");
    EXPECT_EQ(elab->errors[0].message, "value -1 is out of the range of subtype NATURAL (0 to 2147483647)");
    EXPECT_EQ(elab->messages[0], "/t/s: value -1 is out of the range of subtype NATURAL (0 to 2147483647)");
}

TEST(Errors, RenderingTable) {
    sim::SimErrorPlace place;
    place.file = "a.vhd";
    place.line = 3;
    place.column = 7;
    sim::SimErrorPlace hidden;
    hidden.file = "(protected)";
    const struct {
        sim::SimError error;
        const char* text;
    } cases[] = {
        {{sim::SimErrorKind::Elaboration, std::nullopt, "/t/u", "bad"}, "/t/u: bad"},
        {{sim::SimErrorKind::Elaboration, std::nullopt, "", "no entity"}, "no entity"},
        {{sim::SimErrorKind::Run, place, "/t/p", "boom"}, "[a.vhd:3:7] boom (in process /t/p)"},
        {{sim::SimErrorKind::Run, hidden, "/t/p", "boom"}, "[(protected)] boom (in process /t/p)"},
        {{sim::SimErrorKind::Run, std::nullopt, "/t/p", "`return` in a process"},
         "`return` in a process (in process /t/p)"},
    };
    for (const auto& c : cases) EXPECT_EQ(sim::render_sim_error(c.error), c.text);
}

}  // namespace
}  // namespace vexa::api
