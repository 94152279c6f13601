#include "api/simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/recording.h"
#include "wave/vcd_write.h"
#include "wave/wave_model.h"
#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

// A design with the files analysed into library work, in order.
std::unique_ptr<sema::Design> design_of(
    const std::vector<std::pair<std::string, std::string>>& files) {
    auto design = std::make_unique<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    for (const auto& [path, text] : files)
        sema::add_source_file(*design, "work", path, text, false, sema::VhdlVersion::Vhdl2008);
    return design;
}

TEST(ApiError, DisplaysEachVariant) {
    EXPECT_EQ((ApiError{ApiError::Io{"a/b.vhd", "No such file"}}).display(),
              "cannot access a/b.vhd: No such file");
    EXPECT_EQ((ApiError{ApiError::Input{"bad list"}}).display(), "bad list");
    EXPECT_EQ((ApiError{ApiError::RuleLevel{"no rule x"}}).display(), "no rule x");
    EXPECT_EQ((ApiError{ApiError::Analysis{}}).display(), "analysis failed");
    EXPECT_EQ((ApiError{ApiError::Elaboration{{"a", "b"}, {}, {}}}).display(), "elaboration failed: a; b");
    EXPECT_EQ((ApiError{ApiError::Run{"boom"}}).display(), "boom");
}

TEST(BuildSimulation, RefusesAnalysisErrorsWithoutKeepGoing) {
    auto design =
        design_of({{"t.vhd", "entity t is end; architecture a of t is begin end;"},
                   {"bad.vhd", "entity bad is end; architecture a of bad is begin x <= 1; end;"}});
    auto sim = build_simulation(std::move(design), "t", {});
    ASSERT_FALSE(sim);
    EXPECT_EQ(sim.error().display(), "analysis failed");
}

TEST(BuildSimulation, KeepGoingRefusesOnlyWhenTheTopFailed) {
    auto bad_top = build_simulation(
        design_of({{"t.vhd", "entity t is end; architecture a of t is begin x <= 1; end;"}}), "t",
        {}, true);
    ASSERT_FALSE(bad_top);
    EXPECT_EQ(bad_top.error().display(), "analysis failed");

    // The error lies in a file the top does not use: elaboration is tried and speaks for itself.
    auto other = build_simulation(
        design_of({{"t.vhd", "entity t is end; architecture a of t is begin end;"},
                   {"bad.vhd", "entity bad is end; architecture a of bad is begin x <= 1; end;"}}),
        "nosuch", {}, true);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().display(),
              "elaboration failed: no entity or configuration `nosuch` was analyzed");
}

TEST(BuildSimulation, KeepGoingFollowsTheUnitsTheTopUses) {
    const char* pkg_bad = "package p is constant c : integer := nosuch; end;";
    const char* pkg_good = "package q is constant c : integer := 1; end;";
    const char* top_uses_p = "use work.p.all; entity t is end; architecture a of t is begin end;";
    const char* top_uses_q = "use work.q.all; entity t is end; architecture a of t is begin end;";
    const char* inst_bad = "entity t is end; architecture a of t is begin u: entity work.bad; end;";
    const char* bad_entity = "entity bad is end; architecture a of bad is begin x <= 1; end;";
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        bool refused;
    };
    const std::vector<Case> cases = {
        {{{"p.vhd", pkg_bad}, {"q.vhd", pkg_good}, {"t.vhd", top_uses_p}}, true},
        {{{"p.vhd", pkg_bad}, {"q.vhd", pkg_good}, {"t.vhd", top_uses_q}}, false},
        {{{"bad.vhd", bad_entity}, {"t.vhd", inst_bad}}, true},
    };
    for (const Case& c : cases) {
        auto sim = build_simulation(design_of(c.files), "t", {}, true);
        const bool refused = !sim && std::holds_alternative<ApiError::Analysis>(sim.error().detail);
        EXPECT_EQ(refused, c.refused) << c.files.back().second;
    }
}

TEST(BuildSimulation, MissingTopQuotesTheNameAsTyped) {
    struct Case {
        const char* top;
        const char* message;
    };
    const Case cases[] = {
        {"NoSuch", "no entity or configuration `NoSuch` was analyzed"},
        {"ieee.T", "no entity or configuration `ieee.T` was analyzed"},
        {"work.t.x", "no entity or configuration `work.t.x` was analyzed"},
        {"P", "no entity or configuration `P` was analyzed"},  // a package is no top
        {"E", "entity `E` has no architecture"},
    };
    for (const Case& c : cases) {
        auto sim = build_simulation(design_of({{"t.vhd",
                                                "entity t is end; architecture a of t is begin end;"
                                                "package p is end; entity e is end;"}}),
                                    c.top, {});
        ASSERT_FALSE(sim) << c.top;
        const auto* e = std::get_if<ApiError::Elaboration>(&sim.error().detail);
        ASSERT_NE(e, nullptr) << c.top;
        EXPECT_EQ(e->messages, std::vector<std::string>{c.message}) << c.top;
    }
}

const char* kHello = R"(entity hello is end entity;
architecture a of hello is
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
)";

// Runs in slices of `budget` steps up to `stop`, as a program does, and gives the report lines.
std::vector<std::string> run_lines(Simulation& sim, uint64_t stop, kernel::RunOutcome& last) {
    std::vector<std::string> lines;
    for (;;) {
        auto slice = kernel::run_until(sim.kernel(), stop, 1000);
        auto outcome = finish_run(sim, std::move(slice));
        EXPECT_TRUE(outcome.has_value());
        if (!outcome) break;
        const auto& reports = sim.kernel().state.reports;
        for (; sim.reports_shown < reports.size(); ++sim.reports_shown)
            lines.push_back(kernel::format_report_entry(reports[sim.reports_shown]));
        last = *outcome;
        if (*outcome != kernel::RunOutcome::Budget) break;
    }
    return lines;
}

TEST(BuildSimulation, HelloRunsItsProcess) {
    auto sim = build_simulation(design_of({{"hello.vhd", kHello}}), "hello", {});
    ASSERT_TRUE(sim) << sim.error().display();
    EXPECT_EQ(sim->reports_shown, 0u);
    EXPECT_FALSE(sim->finished);
    EXPECT_TRUE(sim->record_deltas);
    kernel::RunOutcome outcome = kernel::RunOutcome::Budget;
    std::vector<std::string> lines = run_lines(*sim, UINT64_MAX, outcome);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0 (delta 0) hello.vhd:9:12: note: hello, sum is 6",
                         "0 (delta 0) hello.vhd:10:12: warning: n is 6",
                         "5 ns (delta 0) hello.vhd:12:12: error: done",
                     }));
    EXPECT_EQ(outcome, kernel::RunOutcome::Finished);
    EXPECT_TRUE(sim->finished);
    EXPECT_EQ(sim->kernel().state.now, 5'000'000u);
}

// Elaboration resolves the constants of every package the design loaded; the standard ones
// must elaborate without a stop, and the process then uses them.
TEST(BuildSimulation, DesignUsingTheStandardPackages) {
    auto sim = build_simulation(design_of({{"p.vhd", R"(
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use ieee.math_real.all;
use std.textio.all;
entity p is end entity;
architecture a of p is
  constant half : real := MATH_PI / 2.0;
begin
  process
    variable l : std_logic := '1';
  begin
    report "pi/2 > 1.5: " & boolean'image(half > 1.5) & ", l = " & std_logic'image(l);
    wait;
  end process;
end architecture;
)"}}),
                                "p", {});
    ASSERT_TRUE(sim) << sim.error().display();
    kernel::RunOutcome outcome = kernel::RunOutcome::Budget;
    EXPECT_EQ(run_lines(*sim, UINT64_MAX, outcome),
              std::vector<std::string>{"0 (delta 0) p.vhd:14:12: note: pi/2 > 1.5: true, l = '1'"});
}

TEST(BuildSimulation, HelloStopsAtTheStopTime) {
    auto sim = build_simulation(design_of({{"hello.vhd", kHello}}), "hello", {});
    ASSERT_TRUE(sim) << sim.error().display();
    kernel::RunOutcome outcome = kernel::RunOutcome::Budget;
    std::vector<std::string> lines = run_lines(*sim, 2'000'000, outcome);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(outcome, kernel::RunOutcome::StopTime);
    EXPECT_TRUE(sim->finished);
}

// The memory recording takes every signal with its layout and the design structure; the
// delta-cycle switch follows record_deltas, which a memory recording of the driver clears.
TEST(RecordInMemory, RecordsEverySignalWithItsLayout) {
    auto sim = build_simulation(
        design_of({{"r.vhd", R"(
entity r is end entity;
architecture a of r is
  signal n : integer := 0;
  signal v : bit_vector(1 downto 0) := "01";
begin
  n <= 5 after 1 ns;
  v <= "10" after 2 ns;
end architecture;
)"}}),
        "r", {});
    ASSERT_TRUE(sim) << sim.error().display();
    sim->record_deltas = false;
    record_in_memory(*sim);
    kernel::Kernel& k = sim->kernel();
    EXPECT_TRUE(sim->recording);
    EXPECT_FALSE(sim->wave_path);
    EXPECT_FALSE(k.wave_deltas);
    EXPECT_EQ(k.state.record_shapes.size(), 2u);
    ASSERT_TRUE(k.design_structure);
    EXPECT_EQ(k.design_structure->signals.size(), 2u);
    while (kernel::run_until(k, kernel::kNever, 1000) == kernel::RunOutcome::Budget) {
    }
    std::optional<wave::WaveModel> model = kernel::take_memory_recording(k);
    ASSERT_TRUE(model);
    std::string vcd;
    wave::write_vcd_text(*model, vcd);
    EXPECT_NE(vcd.find("$var string 1 ! n $end\n$var wire 2 \" v[1:0] $end\n"), std::string::npos) << vcd;
    EXPECT_NE(vcd.find("#1000000\ns5 !\n#2000000\nb10 \"\n"), std::string::npos) << vcd;
}

// A store kept without a folder goes to the user's cache; a named folder and a store turned off
// stay as they are.
TEST(RunSettings, DefaultJitStoreFolder) {
    struct Case {
        bool store;
        std::string folder;
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {true, "", "/x/cache", "/h", "/x/cache/vexara/jit"},
        {true, "", "relative", "/h", "/h/.cache/vexara/jit"},
        {true, "", std::nullopt, "/h", "/h/.cache/vexara/jit"},
        {true, "", std::nullopt, std::nullopt, ""},
        {true, "/named", "/x/cache", "/h", "/named"},
        {false, "", "/x/cache", "/h", ""},
    };
    for (const Case& c : cases) {
        RunSettings s;
        s.jit.store = c.store;
        s.jit.store_folder = c.folder;
        name_default_jit_store(s, c.xdg, c.home);
        EXPECT_EQ(s.jit.store_folder, c.expected) << c.folder << " " << c.xdg.value_or("-");
    }
}

}  // namespace
}  // namespace vexa::api
