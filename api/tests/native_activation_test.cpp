// Processes with a sensitivity list whose compiled body is straight start their activations in
// their code at once (`native_activation`); every other body, and every state that the native
// entry does not test, takes the general path. Each run must print what the interpreter prints.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "api/simulation.h"
#include "jit/ir.h"
#include "jit/switches.h"
#include "kernel/kernel.h"
#include "sim/code.h"
#include "sim/interp/process.h"
#include "sim/jit/process_jit.h"
#include "sim/jit/runtime.h"
#include "sim/jit/straight.h"
#include "sim/vprof.h"
#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

// A clock of period 10 ns, the signals `q`, `d` and `n`, and process `p` of `body` in its
// architecture (`decls` before its `begin`); `watch`, when set, adds a process that reports `q`
// and `n` at each of their events.
std::string design(const std::string& sensitivity, const std::string& decls, const std::string& body,
                   bool watch = false) {
    return fmt::format(R"(library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal clk, q, d : std_logic := '0';
  signal n : integer := 0;
  procedure bump(signal s : out integer; v : integer) is begin s <= v + 1; end procedure;
begin
  clk <= not clk after 5 ns;
  d <= not d after 20 ns;
  p: process{}
{}  begin
{}  end process;
{}end architecture;
)",
                       sensitivity, decls, body,
                       watch ? "  w: process (q, n) begin\n"
                               "    report std_logic'image(q) & integer'image(n);\n  end process;\n"
                             : "");
}

struct Outcome {
    std::vector<std::string> lines;
    bool native = false;       // p's next activation starts natively, at the end
    bool ever_native = false;  // at some check during the run
};

// The reports of `text` run to `stop` ns in steps of 10 ns; `mid`, when given, is called once
// after the first `mid_at` ns with the simulation.
Outcome run_design(const std::string& text, const jit::JitSettings& s, uint64_t stop,
                   const std::function<void(Simulation&)>& mid = {}, uint64_t mid_at = 0) {
    jit::set_jit_settings(s);
    sim::reset_thread_jit();
    auto d = std::make_unique<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    sema::add_source_file(*d, "work", "t.vhd", text, false, sema::VhdlVersion::Vhdl2008);
    auto built = build_simulation(std::move(d), "work.t", {});
    Outcome out;
    EXPECT_TRUE(built) << built.error().display();
    if (!built) return out;
    Simulation& simulation = *built;
    sim::ProcessState* p = nullptr;
    for (auto& body : simulation.kernel().bodies)
        if (auto* c = dynamic_cast<sim::ProcessState*>(body ? body->concrete() : nullptr); c && c->info.label == "p")
            p = c;
    EXPECT_NE(p, nullptr);
    auto sink = [&](const kernel::ReportEntry& e) { out.lines.push_back(kernel::format_report_entry(e)); };
    for (uint64_t t = 10; t <= stop; t += 10) {
        RunEnd end = run(simulation, t * 1'000'000, sink);
        if (!end.outcome) out.lines.push_back(end.outcome.error().display());
        if (p && sim::runs_native(*p)) out.ever_native = true;
        if (t == mid_at && mid) mid(simulation);
    }
    if (p) out.native = sim::runs_native(*p);
    jit::set_jit_settings(jit::JitSettings{});
    sim::reset_thread_jit();
    return out;
}

jit::JitSettings eager() {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    return s;
}

// The JIT off, eager, by default, and eager with each of the first runtime calls failing.
std::vector<std::pair<std::string, jit::JitSettings>> variants() {
    std::vector<std::pair<std::string, jit::JitSettings>> v;
    v.emplace_back("eager", eager());
    v.emplace_back("default", jit::JitSettings{});
    for (uint32_t f = 1; f <= 3; ++f) {
        jit::JitSettings s = eager();
        s.fault = f;
        v.emplace_back(fmt::format("fault {}", f), s);
    }
    return v;
}

jit::JitSettings off() {
    jit::JitSettings s;
    s.enabled = false;
    return s;
}

TEST(NativeActivation, OnlyStraightBodiesOfSensitivityListsRunNatively) {
    struct Case {
        const char* name;
        std::string text;
        bool native;  // eagerly compiled, at the end of the run
        bool ever = native;  // at some time during the run
    };
    const std::string edge = "    if rising_edge(clk) then\n";
    const Case cases[] = {
        {"counted register", design(" (clk)", "    variable c : natural := 0;\n",
                                    edge + "      q <= not q; c := (c + 1) mod 7; n <= c;\n    end if;\n"),
         true},
        {"both edges", design(" (clk, d)", "", "    q <= clk xor d;\n"), true},
        {"loop", design(" (clk)", "    variable c : natural := 0;\n",
                        edge + "      for i in 0 to 2 loop c := c + i; end loop; n <= c;\n    end if;\n"),
         false},
        {"procedure call", design(" (clk)", "", edge + "      bump(n, n);\n    end if;\n"), false},
        {"sometimes reports", design(" (clk)", "",
                                     edge + "      q <= d;\n      if d = '1' then report \"d high\"; end if;\n"
                                            "    end if;\n"),
         false},
        {"wait instead of a list", design("", "", edge + "      q <= d;\n    end if;\n    wait on clk;\n", true), true},
        {"final wait on one signal",
         design("", "    variable c : natural := 0;\n",
                "    q <= not q; c := (c + 1) mod 7; n <= c;\n    wait on clk;\n", true),
         true},
        {"final wait on several signals",
         design("", "", "    q <= clk xor d; n <= n + 1;\n    wait on clk, d;\n", true), true},
        {"final wait on a signal it drives",
         design("", "", "    q <= not q after 3 ns;\n    wait on q;\n", true), true},
        {"wait in the middle", design("", "", "    q <= d;\n    wait on clk;\n    n <= n + 1;\n", true), true},
        {"wait at the top", design("", "", "    wait on clk;\n    q <= d;\n    n <= n + 1;\n", true), true},
        {"two waits", design("", "", "    q <= d;\n    wait on clk;\n    n <= n + 1;\n    wait on d;\n", true), false},
        {"wait until", design("", "", "    q <= d; n <= n + 1;\n    wait until rising_edge(clk);\n", true), false},
        {"wait with a timeout", design("", "", "    q <= d; n <= n + 1;\n    wait on d for 3 ns;\n", true), true},
        {"wait for a time", design("", "", "    q <= not q; n <= n + 1;\n    wait for 3 ns;\n", true), true},
        {"final wait, range error after a while",
         design("", "    variable c : integer range 0 to 150 := 0;\n",
                "    c := c + 1; n <= c;\n    wait on clk;\n", true),
         false, true},
        {"range error after a while", design(" (clk)", "    variable c : integer range 0 to 150 := 0;\n",
                                             edge + "      c := c + 1; q <= d;\n    end if;\n"),
         false, true},
        // The failing statement comes after others on lines of their own: its line is reported.
        {"range error after drives", design(" (clk)", "    variable c : integer range 0 to 150 := 0;\n",
                                            edge + "      n <= c;\n      q <= d;\n      c := c + 1;\n    end if;\n"),
         false, true},
        {"overflow after a drive", design(" (clk)", "    variable c : integer := 1;\n",
                                          edge + "      q <= not q;\n      c := c + 12000000;\n      n <= c;\n    end if;\n"),
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome interpreted = run_design(c.text, off(), 2000);
        EXPECT_FALSE(interpreted.ever_native);
        for (const auto& [variant, s] : variants()) {
            SCOPED_TRACE(variant);
            const Outcome compiled = run_design(c.text, s, 2000);
            EXPECT_EQ(compiled.lines, interpreted.lines);
            if (variant == "eager") {
                EXPECT_EQ(compiled.native, c.native);
                EXPECT_EQ(compiled.ever_native, c.ever);
            }
        }
    }
}

// States that change after the arming send the process back to the general path, and the run
// goes on as the interpreter's: the profiler turned on, a stop asked for.
TEST(NativeActivation, ChangesAfterTheArmingTakeTheGeneralPath) {
    const std::string list = design(" (clk)", "    variable c : natural := 0;\n",
                                    "    if rising_edge(clk) then\n      q <= d; c := c + 1; n <= c;\n    end if;\n");
    // Armed at its final wait: the general path goes on after the wait, the variable kept.
    const std::string waits =
        design("", "    variable c : natural := 0;\n", "    q <= d; c := c + 1; n <= c;\n    wait on clk;\n", true);
    for (const std::string& text : {list, waits}) {
        const int8_t before = sim::vprof_detail::mode;
        auto profile = [](Simulation&) { sim::vprof_detail::mode = 1; };
        sim::vprof_detail::mode = 0;
        const Outcome interpreted = run_design(text, off(), 1000, profile, 700);
        sim::vprof_detail::mode = 0;
        const Outcome profiled = run_design(text, eager(), 1000, profile, 700);
        sim::vprof_detail::mode = before;
        EXPECT_TRUE(profiled.ever_native);
        EXPECT_FALSE(profiled.native);
        EXPECT_EQ(profiled.lines, interpreted.lines);
        auto stop = [](Simulation& s) { s.stop.request_stop(StopReason::Request); };
        const Outcome stopped = run_design(text, eager(), 1000, stop, 700);
        EXPECT_TRUE(stopped.ever_native);
        EXPECT_EQ(stopped.lines, run_design(text, off(), 1000, stop, 700).lines);
    }
}

// The native entry is armed at the first activation that ends at the body's end, before the drop
// rule's first runs are counted: those runs count there as on the general path.
TEST(NativeActivation, ArmedBeforeTheFirstRunsAreCounted) {
    const std::string text = design(" (clk)", "    variable c : natural := 0;\n",
                                    "    if rising_edge(clk) then\n      q <= d; c := c + 1; n <= c;\n    end if;\n");
    const Outcome early = run_design(text, eager(), 200);
    EXPECT_TRUE(early.native);
    EXPECT_EQ(early.lines, run_design(text, off(), 200).lines);
}

// Bodies of one block each but for the case's change.
TEST(NativeActivation, StraightBodiesAreThoseWithoutLoopsWaitsOrHandedOperations) {
    using namespace jit;
    auto body = [](std::vector<JitInst> insts, JitTerm end) {
        JitFunc f;
        f.blocks.resize(2);
        f.blocks[0].insts = std::move(insts);
        f.blocks[0].term = term::Branch{0, 1, 1};
        f.blocks[1].term = end;
        return f;
    };
    const auto op = [](sim::OpKind k) { return static_cast<RtOp>(k); };
    struct Case {
        const char* name;
        JitFunc f;
        bool straight;
    };
    JitFunc loop = body({inst::Const{0, 1}}, term::GiveUp{});
    loop.blocks[1].term = term::Jump{0};
    JitFunc handed = body({inst::Const{0, 1}}, term::GiveUp{});
    handed.blocks[1].giveup_to = 0;
    JitFunc past = body({inst::Const{0, 1}}, term::Jump{7});
    const Case cases[] = {
        {"edge, load and drive", body({inst::SigEdge{0, 0, true}, inst::SigLoad8{1, 1, 0},
                                       inst::Rt{op(sim::OpKind::DriveInt), std::nullopt, {}}},
                                      term::GiveUp{}),
         true},
        {"drive of bytes and not", body({inst::Rt{op(sim::OpKind::Not8), std::nullopt, {}},
                                         inst::Rt{op(sim::OpKind::Drive8), std::nullopt, {}}},
                                        term::GiveUp{}),
         true},
        {"a loop", loop, false},
        {"the stop request's test", body({inst::Stopping{0}}, term::GiveUp{}), true},
        {"a handed-over operation", handed, false},
        {"a jump past the blocks", past, false},
        {"a wait", body({}, term::Suspend{}), false},
        {"the body's own wait", body({}, term::BodySuspend{}), false},
        {"a return", body({}, term::Return{}), false},
        {"a report", body({inst::Sync{op(sim::OpKind::Report), {}, {}, {}, 1}}, term::GiveUp{}), false},
        {"a runtime call of a function", body({inst::Rt{op(sim::OpKind::Call), std::nullopt, {}}}, term::GiveUp{}),
         false},
        {"numeric_std arithmetic", body({inst::Rt{op(sim::OpKind::Arith8), std::nullopt, {}}}, term::GiveUp{}),
         true},
        {"a direct call", body({inst::DCall{}}, term::GiveUp{}), false},
        {"a deoptimisation", body({inst::Deopt{}}, term::GiveUp{}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::straight_body(c.f), c.straight) << c.name;
}

}  // namespace
}  // namespace vexa::api
