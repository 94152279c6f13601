// The process pass: kinds, drivers, copy processes, sensitivity sets, wake-up triggers, the
// static sensitivity and reads of the models, unit keys and PSL levels.

#include "sim/elab/processes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/drive.h"
#include "kernel/kernel.h"
#include "kernel/kernel_design.h"
#include "sim/elab/drivers.h"
#include "sim/elab/elaborator.h"
#include "sim/code.h"
#include "sim/debug_form.h"
#include "sim/elab/top.h"
#include "sim/elab/triggers.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/interp/switches.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

struct Pass {
    std::shared_ptr<sema::Design> design;
    std::optional<ElaboratedProcesses> out;
    std::vector<std::string> errors;

    const kernel::KernelDesign& kd() const { return out->design; }

    kernel::SignalId signal(std::string_view name) const {
        for (uint32_t i = 0; i < kd().signals.size(); ++i)
            if (kernel::design_signal_name(kd(), kernel::SignalId(i)) == name)
                return kernel::SignalId(i);
        ADD_FAILURE() << "no signal " << name;
        return kernel::SignalId(UINT32_MAX);
    }
    const ProcessModel& model(std::string_view name) const {
        for (const ProcessModel& m : out->process_models)
            if (kernel::design_process_name(kd(), m.process) == name) return m;
        ADD_FAILURE() << "no process " << name;
        return out->process_models.front();
    }
    kernel::ProcessId process(std::string_view name) const { return model(name).process; }
    kernel::KernelProcess* body(std::string_view name) const {
        return kd().process_bodies[kernel::idx(process(name))].get();
    }
    const ProcessState* state(std::string_view name) const {
        return dynamic_cast<const ProcessState*>(body(name));
    }
    const kernel::CopyProcess* copy(std::string_view name) const {
        return dynamic_cast<const kernel::CopyProcess*>(body(name));
    }
    // The drivers of a process: (signal name, its parts).
    std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>> drivers(
        std::string_view name) const {
        std::vector<std::pair<std::string, std::vector<kernel::ByteRange>>> out_;
        const kernel::ProcessId p = process(name);
        for (const kernel::DesignDriver& d : kd().drivers)
            if (d.process == p)
                out_.emplace_back(std::string(kernel::design_signal_name(kd(), d.signal)),
                                  std::vector<kernel::ByteRange>(d.parts.begin(), d.parts.end()));
        return out_;
    }
    std::optional<uint32_t> static_set(std::string_view name) const {
        for (const kernel::StaticSensitivity& s : kd().static_sensitivity)
            if (s.process == process(name)) return s.set;
        return std::nullopt;
    }
    std::optional<kernel::Trigger> process_trigger(std::string_view name) const {
        for (const kernel::ProcessTrigger& t : kd().process_triggers)
            if (t.process == process(name)) return kd().triggers[t.trigger];
        return std::nullopt;
    }
    // The trigger of the first wait of an interpreted process.
    std::optional<kernel::Trigger> wait_trigger(std::string_view name) const {
        const ProcessState* s = state(name);
        if (!s || s->info.wait_triggers.empty() || !(s->info.wait_triggers[0] & 1))
            return std::nullopt;
        return kd().triggers[s->info.wait_triggers[0] >> 32];
    }
};

Pass run_pass(const std::string& text, std::string_view top = "t") {
    sema::Design analysed = sema::new_design(sema::VhdlVersion::Vhdl2008);
    EXPECT_TRUE(sema::add_source_file(analysed, "work", "t.vhd", text, false,
                                      sema::VhdlVersion::Vhdl2008));
    for (const auto& d : analysed.diagnostics)
        ADD_FAILURE() << sema::format_diagnostic(analysed, d);
    Pass pass;
    pass.design = std::make_shared<sema::Design>();
    pass.design->db = std::exchange(analysed.db, sema::new_db());
    pass.design->files = analysed.files;
    auto unit = find_top_unit(pass.design->db, top);
    EXPECT_TRUE(unit.has_value());
    if (!unit) return pass;
    Elaborator el(make_interp(pass.design), {});
    elaborate_top(el, unit->entity, unit->architecture, {}, unit->block_config);
    auto r = elaborate_processes(el);
    if (r)
        pass.out = std::move(*r);
    else
        pass.errors = r.error();
    EXPECT_TRUE(pass.errors.empty()) << ::testing::PrintToString(pass.errors);
    return pass;
}

const char* kKinds = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, b, y, z, w : std_logic;
  signal v, u : std_logic_vector(7 downto 0);
  procedure p(signal s : in std_logic) is begin end procedure;
begin
  proc: process (a) begin y <= a; end process;
  conc: z <= a and b;
  cond: w <= a when b = '1' else '0';
  asrt: assert a = '1';
  call: p(a);
  copy: u <= v;
  waited: process begin wait on a; y <= a; end process;
end architecture;
)";

TEST(ProcessPass, KindsAndCopyProcesses) {
    Pass p = run_pass(kKinds);
    ASSERT_TRUE(p.out);
    struct Row {
        const char* name;
        ProcessKind kind;
    };
    for (const Row& row : {Row{"/t/proc", ProcessKind::Process},
                           Row{"/t/conc", ProcessKind::ConcurrentAssignment},
                           Row{"/t/cond", ProcessKind::ConcurrentAssignment},
                           Row{"/t/asrt", ProcessKind::ConcurrentAssertion},
                           Row{"/t/call", ProcessKind::ConcurrentProcedureCall}})
        EXPECT_EQ(p.model(row.name).kind, row.kind) << row.name;

    // u <= v copies in the kernel: one driver on all of u, woken by v as a whole.
    const kernel::CopyProcess* c = p.copy("/t/copy");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->source, p.signal("/t/v"));
    EXPECT_FALSE(c->skip_once);
    EXPECT_EQ(p.drivers("/t/copy"), (decltype(p.drivers("")){{"/t/u", {{0, 8}}}}));
    const auto& set = p.kd().sens_sets[c->set];
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].signal, p.signal("/t/v"));
    EXPECT_FALSE(set[0].is_range());
    // A process that waits on its source first skips its first run.
    const kernel::CopyProcess* w = p.copy("/t/waited");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->skip_once);
    // A process statement with a list is also a copy when it only copies.
    EXPECT_NE(p.copy("/t/proc"), nullptr);
    // Everything else is interpreted.
    for (const char* name : {"/t/conc", "/t/cond", "/t/asrt", "/t/call"})
        EXPECT_NE(p.state(name), nullptr) << name;
}

const char* kNotCopies = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, b, clk, d : std_logic;
  signal y2, y3, y5, y6, y7, y8, y9 : std_logic;
  signal x : X01;
  signal i, j : integer;
  signal n : natural;
  signal r : real;
  signal wide : std_logic_vector(7 downto 0);
  signal narrow : std_logic_vector(3 downto 0);
  signal t1 : time := 1 ns;
  type pair is record l, h : integer; end record;
  signal p1, p2 : pair;
begin
  inverted: y2 <= not a;
  rejected: y3 <= reject 1 ns inertial a;
  part: wide(3 downto 0) <= narrow;
  late: postponed y5 <= a;
  listed: process (a, b) begin y6 <= a; end process;
  narrower: x <= a;
  natural_of_int: n <= i;
  other_type: r <= real(i);
  timed: y7 <= a after t1;
  records: p2 <= p1;
  level: process (clk) begin if clk = '1' then y8 <= d; end if; end process;
  clocked_else: process (clk) begin if rising_edge(clk) then y9 <= d; else y9 <= a; end if; end process;
end architecture;
)";

TEST(ProcessPass, AssignmentsThatAreNoPlainCopyAreInterpreted) {
    Pass p = run_pass(kNotCopies);
    ASSERT_TRUE(p.out);
    // A copy would skip the subtype check of x <= a (a may be 'U') and of n <= i.
    for (const char* name : {"/t/inverted", "/t/rejected", "/t/part", "/t/late", "/t/listed",
                             "/t/narrower", "/t/natural_of_int", "/t/other_type", "/t/timed",
                             "/t/records", "/t/level", "/t/clocked_else"}) {
        EXPECT_EQ(p.copy(name), nullptr) << name;
        EXPECT_NE(p.state(name), nullptr) << name;
    }
    // The interpreted process finds the driver of its target.
    const ProcessState* s = p.state("/t/natural_of_int");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->info.process_drivers.contains(p.signal("/t/n")));
    EXPECT_EQ(p.drivers("/t/natural_of_int"), (decltype(p.drivers("")){{"/t/n", {{0, 8}}}}));
}

const char* kMoreCopies = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, clk, y1, y2, q1, q2 : std_logic;
  signal x : X01;
  signal i, j, k : integer;
  signal n : natural;
  signal bi, bj : bit;
  signal v, u : std_logic_vector(7 downto 0);
begin
  delayed: y1 <= a after 1 ns;
  transported: y2 <= transport a after 2 ns;
  ints: j <= i;
  int_of_natural: k <= n;
  bits: bj <= bi;
  wider: y1 <= x;
  ring: process begin i <= j after 1 fs; wait on j; end process;
  reg: process (clk) begin if rising_edge(clk) then q1 <= a; end if; end process;
  fall: process (clk) begin if falling_edge(clk) then u <= v; end if; end process;
  waits_edge: process begin wait until rising_edge(clk); q2 <= a; end process;
end architecture;
)";

TEST(ProcessPass, CopiesWithDelaysOfScalarsAndOnClockEdges) {
    Pass p = run_pass(kMoreCopies);
    ASSERT_TRUE(p.out);
    struct Row {
        const char* name;
        const char* source;
        bool skip_once;
        uint64_t delay;
        kernel::DelayKind mechanism;
    };
    const auto inertial = kernel::DelayKind::Inertial;
    const Row rows[] = {
        {"/t/delayed", "/t/a", false, 1'000'000, inertial},
        {"/t/transported", "/t/a", false, 2'000'000, kernel::DelayKind::Transport},
        {"/t/ints", "/t/i", false, 0, inertial},
        {"/t/int_of_natural", "/t/n", false, 0, inertial},
        {"/t/bits", "/t/bi", false, 0, inertial},
        {"/t/wider", "/t/x", false, 0, inertial},
        {"/t/ring", "/t/j", false, 1, inertial},
        {"/t/reg", "/t/a", true, 0, inertial},
        {"/t/fall", "/t/v", true, 0, inertial},
        {"/t/waits_edge", "/t/a", true, 0, inertial},
    };
    for (const Row& row : rows) {
        const kernel::CopyProcess* c = p.copy(row.name);
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->source, p.signal(row.source)) << row.name;
        EXPECT_EQ(c->skip_once, row.skip_once) << row.name;
        EXPECT_EQ(c->delay, row.delay) << row.name;
        EXPECT_EQ(c->mechanism.kind, row.mechanism) << row.name;
    }
    // A register copies on the clock's edge: it is woken by its list and its trigger.
    const kernel::SignalId clk = p.signal("/t/clk");
    EXPECT_EQ(p.process_trigger("/t/reg"), kernel::Trigger::edge(clk, true));
    EXPECT_EQ(p.process_trigger("/t/fall"), kernel::Trigger::edge(clk, false));
    EXPECT_EQ(p.process_trigger("/t/waits_edge"), kernel::Trigger::edge(clk, true));
    const auto& set = p.kd().sens_sets[p.copy("/t/reg")->set];
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].signal, clk);
    EXPECT_EQ(p.drivers("/t/fall"), (decltype(p.drivers("")){{"/t/u", {{0, 8}}}}));
}

const char* kTriggers = R"(
library ieee;
use ieee.std_logic_1164.all;
package mine is
  function rising_edge(signal s : std_ulogic) return boolean;
end package;
package body mine is
  function rising_edge(signal s : std_ulogic) return boolean is begin return s = '1'; end;
end package body;
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal clk, rst, en, q : std_logic;
  signal v : std_logic_vector(1 downto 0);
  signal b : bit;
begin
  reg: process (clk, rst) begin
    if rst = '1' then q <= '0'; elsif rising_edge(clk) then q <= en; end if;
  end process;
  other: process (clk, rst) begin
    if rst = '1' then q <= '0'; elsif rising_edge(clk) then q <= en; else q <= 'X'; end if;
  end process;
  late: postponed process (clk) begin if rising_edge(clk) then q <= en; end if; end process;
  w_rise: process begin wait until rising_edge(clk); end process;
  w_fall: process begin wait until falling_edge(clk); end process;
  w_one: process begin wait until clk = '1'; end process;
  w_h: process begin wait until clk = 'H'; end process;
  w_left: process begin wait until '1' = clk; end process;
  w_match: process begin wait until clk ?= '1'; end process;
  w_match_left: process begin wait until 'L' ?= clk; end process;
  w_match_vector: process begin wait until v ?= "01"; end process;
  w_match_bit: process begin wait until b ?= '1'; end process;
  m_reg: process (clk) begin if clk ?= 'H' then q <= en; end if; end process;
  w_elem: process begin wait until rising_edge(v(0)); end process;
  w_bit: process begin wait until b = '1'; end process;
  w_and: process begin wait until clk = '1' and en = '1'; end process;
  w_late: postponed process begin wait until rising_edge(clk); end process;
  w_bit_edge: process begin wait until rising_edge(b); end process;
  w_mine: process begin wait until work.mine.rising_edge(clk); end process;
end architecture;
)";

TEST(ProcessPass, WakeUpTriggers) {
    Pass p = run_pass(kTriggers);
    ASSERT_TRUE(p.out);
    const kernel::SignalId clk = p.signal("/t/clk");
    const kernel::SignalId rst = p.signal("/t/rst");
    EXPECT_EQ(p.process_trigger("/t/reg"),
              kernel::Trigger::any({kernel::Trigger::level(rst, kernel::std_logic::L1),
                                    kernel::Trigger::edge(clk, true)}));
    EXPECT_EQ(p.process_trigger("/t/other"), std::nullopt);  // an else part with statements
    EXPECT_EQ(p.process_trigger("/t/late"), std::nullopt);   // postponed
    EXPECT_EQ(p.process_trigger("/t/m_reg"), kernel::Trigger::match(clk, kernel::std_logic::H));
    struct Row {
        const char* name;
        std::optional<kernel::Trigger> trigger;
    };
    const Row rows[] = {
        {"/t/w_rise", kernel::Trigger::edge(clk, true)},
        {"/t/w_fall", kernel::Trigger::edge(clk, false)},
        {"/t/w_one", kernel::Trigger::level(clk, kernel::std_logic::L1)},
        {"/t/w_h", kernel::Trigger::level(clk, kernel::std_logic::H)},
        {"/t/w_left", kernel::Trigger::level(clk, kernel::std_logic::L1)},
        {"/t/w_match", kernel::Trigger::match(clk, kernel::std_logic::L1)},
        {"/t/w_match_left", kernel::Trigger::match(clk, kernel::std_logic::L)},
        {"/t/w_match_vector", std::nullopt},
        {"/t/w_match_bit", std::nullopt},  // BIT's `?=` gives a BIT
        {"/t/w_elem", std::nullopt},
        {"/t/w_bit", std::nullopt},
        {"/t/w_and", std::nullopt},
        {"/t/w_late", std::nullopt},
        {"/t/w_bit_edge", std::nullopt},  // STANDARD's edge function of BIT
        {"/t/w_mine", std::nullopt},      // not std_logic_1164's
    };
    for (const Row& row : rows) EXPECT_EQ(p.wait_trigger(row.name), row.trigger) << row.name;
}

// The switch that turns triggers off is looked up at each elaboration, not once for the program;
// turning the native implementations off does not keep elaboration from recognising the edge
// functions.
TEST(ProcessPass, WhenTheSwitchesAreRead) {
    const EngineSwitches saved = engine_switches();
    EXPECT_TRUE(run_pass(kTriggers).process_trigger("/t/reg"));
    EngineSwitches no_triggers = saved;
    no_triggers.no_triggers = true;
    set_engine_switches(no_triggers);
    {
        Pass p = run_pass(kTriggers);
        ASSERT_TRUE(p.out);
        EXPECT_EQ(p.process_trigger("/t/reg"), std::nullopt);
        EXPECT_EQ(p.wait_trigger("/t/w_rise"), std::nullopt);
    }
    set_engine_switches(saved);
    std::thread([] {
        EngineSwitches no_native;
        no_native.no_native = true;
        set_engine_switches(no_native);
        Pass p = run_pass(kTriggers);
        ASSERT_TRUE(p.out);
        EXPECT_EQ(p.wait_trigger("/t/w_rise"), kernel::Trigger::edge(p.signal("/t/clk"), true));
        EXPECT_EQ(p.wait_trigger("/t/w_fall"), kernel::Trigger::edge(p.signal("/t/clk"), false));
    }).join();
}

// Waits inside procedures get their trigger at the wait, for the signals of each call: the
// same procedure called with two clocks from two processes wakes each only on its own edges.
TEST(ProcessPass, WaitsInProceduresWakeOnTheirCallsTriggers) {
    const char* text = R"vhd(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, b : std_logic := '0';
  signal v : std_logic_vector(0 to 1) := "00";
  procedure ticks(signal c : in std_logic; n : natural; tag : string) is
  begin
    for i in 1 to n loop
      wait until rising_edge(c);
    end loop;
    report tag & " " & time'image(now);
  end procedure;
  procedure high(signal c : in std_logic; tag : string) is
  begin
    wait until c = '1';
    report tag & " high " & time'image(now);
  end procedure;
begin
  a <= not a after 5 ns when now < 200 ns;
  b <= not b after 2 ns when now < 200 ns;
  v <= not v after 3 ns when now < 200 ns;
  pa: process begin ticks(a, 5, "pa a"); ticks(b, 5, "pa b"); high(a, "pa a"); wait; end process;
  pb: process begin ticks(b, 10, "pb b"); high(b, "pb b"); wait; end process;
  pv: process begin ticks(v(0), 3, "pv v(0)"); wait; end process;
end architecture;
)vhd";
    struct Outcome {
        std::vector<std::string> reports;
        std::vector<uint64_t> activations;  // pa, pb, pv
    };
    auto run = [&](bool triggers) {
        const EngineSwitches saved = engine_switches();
        EngineSwitches switches = saved;
        switches.no_triggers = !triggers;
        set_engine_switches(switches);
        Outcome r;
        Pass p = run_pass(text);
        std::vector<kernel::ProcessId> ids;
        if (p.out) ids = {p.process("/t/pa"), p.process("/t/pb"), p.process("/t/pv")};
        set_engine_switches(saved);
        if (!p.out) return r;
        auto built = kernel::build_kernel(std::move(p.out->design),
                                          {kernel::KernelStats::ProcessTimes});
        EXPECT_TRUE(built.has_value());
        if (!built) return r;
        set_engine_switches(switches);
        EXPECT_TRUE(kernel::run_until(*built, UINT64_MAX, UINT64_MAX).has_value());
        set_engine_switches(saved);
        for (const kernel::ReportEntry& e : built->state.reports) r.reports.push_back(e.message);
        for (kernel::ProcessId id : ids)
            r.activations.push_back((*built->state.process_times)[kernel::idx(id)].activations);
        return r;
    };
    const Outcome with = run(true);
    const Outcome without = run(false);
    EXPECT_EQ(with.reports, (std::vector<std::string>{"pv v(0) 15000000 fs", "pb b 38000000 fs",
                                                      "pb b high 42000000 fs", "pa a 45000000 fs",
                                                      "pa b 62000000 fs", "pa a high 65000000 fs"}));
    EXPECT_EQ(with.reports, without.reports);
    // One activation to start, one per edge waited for and one for the level; the first wait of
    // a call site tests its condition in the interpreter until its edge function has a plan. An
    // element of a vector has no trigger.
    EXPECT_EQ(with.activations, (std::vector<uint64_t>{12, 12, 6}));
    EXPECT_EQ(without.activations, (std::vector<uint64_t>{20, 22, 6}));
}

// The register of the testbench design: a trigger on the rising edge of clk.
TEST(ProcessPass, TheCounterOfTheTestbenchWakesOnTheRisingEdgeOfItsClock) {
    std::ifstream in(VEXA_SOURCE_DIR "/tests/e2e/designs/tb.vhd");
    ASSERT_TRUE(in) << VEXA_SOURCE_DIR "/tests/e2e/designs/tb.vhd";
    std::stringstream text;
    text << in.rdbuf();
    Pass p = run_pass(text.str(), "tb");
    ASSERT_TRUE(p.out);
    const std::optional<kernel::Trigger> t = p.process_trigger("/tb/counter");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, kernel::Trigger::edge(p.signal("/tb/clk"), true));
    EXPECT_EQ(debug_form(*t), fmt::format("Edge {{ signal: SignalId({}), rising: true }}",
                                          kernel::idx(p.signal("/tb/clk"))));
}

TEST(ProcessPass, AnAnyOfWithoutArmsIsNoTrigger) {
    using kernel::Trigger;
    EXPECT_FALSE(trigger_can_hold(Trigger::any({})));
    EXPECT_FALSE(trigger_can_hold(Trigger::any({Trigger::any({})})));
    EXPECT_TRUE(trigger_can_hold(Trigger::any({Trigger::any({}), Trigger::level({}, 3)})));
    EXPECT_TRUE(trigger_can_hold(Trigger::edge({}, false)));
    // Declared with one, a process has none and wakes on every event of its set.
    kernel::KernelDesign kd = kernel::new_kernel_design();
    ProcessSetup setup;
    setup.trigger = Trigger::any({});
    setup.wait_triggers.push_back(Trigger::any({}));
    setup.wait_parts.emplace_back();
    setup.interp = make_interp(std::make_shared<sema::Design>());
    setup.code = Rc<Code>::make();
    (void)add_process(kd, ProcessName{{}, {}, kd.names.intern("p")}, false, std::move(setup));
    EXPECT_TRUE(kd.process_triggers.empty());
    EXPECT_TRUE(kd.triggers.empty());
}

const char* kSensitivity = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal a, b, c, y : std_logic;
  signal r : integer;
begin
  listed: process (a, b) begin y <= c; end process;
  one_wait: process begin y <= a; wait on a, b; end process;
  timed: process begin y <= a; wait on a, b for 1 ns; end process;
  two_waits: process begin wait on a; wait on b; end process;
  reads: process begin
    if a = '1' then y <= b; end if;
    r <= 1;
    wait until c'stable(1 ns) and a = '0';
  end process;
end architecture;
)";

TEST(ProcessPass, StaticSensitivityAndReadsOfTheModels) {
    Pass p = run_pass(kSensitivity);
    ASSERT_TRUE(p.out);
    const kernel::SignalId a = p.signal("/t/a"), b = p.signal("/t/b"), c = p.signal("/t/c");
    using Ids = std::vector<kernel::SignalId>;
    EXPECT_EQ(p.model("/t/listed").sensitivity, (Ids{a, b}));
    EXPECT_EQ(p.model("/t/one_wait").sensitivity, (Ids{a, b}));
    EXPECT_TRUE(p.static_set("/t/one_wait").has_value());
    EXPECT_EQ(p.model("/t/timed").sensitivity, Ids{});
    EXPECT_FALSE(p.static_set("/t/timed").has_value());
    EXPECT_EQ(p.model("/t/two_waits").sensitivity, Ids{});
    // Every wait of a process gets its own set.
    const ProcessState* two = p.state("/t/two_waits");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->info.wait_sensitivities.size(), 2u);
    EXPECT_EQ(two->info.wait_sensitivities[0].kind, 1u);
    EXPECT_EQ(p.kd().sens_sets[two->info.wait_sensitivities[1].set][0].signal, b);
    // Reads: targets are not read, an implicit signal stands for its prefix, each signal once.
    EXPECT_EQ(p.model("/t/reads").reads, (Ids{a, b, c}));
    EXPECT_EQ(p.model("/t/reads").driven, (Ids{p.signal("/t/y"), p.signal("/t/r")}));
}

const char* kUnits = R"(
entity t is end entity;
architecture a of t is
  signal s : bit_vector(0 to 2);
begin
  g: for i in 0 to 2 generate
    p: process begin s(i) <= '1'; wait; end process;
  end generate;
  q: process begin wait; end process;
end architecture;
)";

TEST(ProcessPass, ProcessesOfOneStatementShareTheirUnitKey) {
    Pass p = run_pass(kUnits);
    ASSERT_TRUE(p.out);
    auto key = [&](std::string_view name) {
        return p.kd().processes[kernel::idx(p.process(name))].unit_key;
    };
    EXPECT_EQ(key("/t/g(0)/p"), key("/t/g(2)/p"));
    EXPECT_NE(key("/t/g(0)/p"), key("/t/q"));
    EXPECT_EQ(p.model("/t/g(1)/p").label, "p");

    const std::vector<UnitKey> same{{"t", "a", 5}, {"t", "a", 5}};
    EXPECT_EQ(unit_key_ranks(same), (std::vector<uint32_t>{0, 0}));
    const std::vector<UnitKey> keys{{"tb", "a", 1}, {"t", "b", 9}, {"t", "", 9}, {"t", "b", 2}};
    EXPECT_EQ(unit_key_ranks(keys), (std::vector<uint32_t>{0, 1, 2, 3}));
    const std::vector<UnitKey> again{{"z", "a", 1}, {"t", "a", 4}, {"z", "a", 1}};
    EXPECT_EQ(unit_key_ranks(again), (std::vector<uint32_t>{0, 1, 0}));
}

const char* kGuarded = R"(
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal en : bit := '1';
  signal d : std_logic := '0';
  signal g : std_logic bus;
begin
  blk: block (en = '1')
  begin
    g <= guarded d;
  end block;
end architecture;
)";

TEST(ProcessPass, GuardedBlocksDriveTheirGuardSignal) {
    Pass p = run_pass(kGuarded);
    ASSERT_TRUE(p.out);
    const ProcessModel& guard = p.model("/t/blk/guard");
    EXPECT_EQ(guard.kind, ProcessKind::PortConnection);
    EXPECT_EQ(guard.label, "");
    const kernel::SignalId signal = p.signal("/t/blk/guard");
    EXPECT_EQ(guard.driven, std::vector<kernel::SignalId>{signal});
    EXPECT_EQ(guard.sensitivity, std::vector<kernel::SignalId>{p.signal("/t/en")});
    EXPECT_TRUE(p.kd().processes[kernel::idx(guard.process)].immediate);
    EXPECT_EQ(p.drivers("/t/blk/guard"), (decltype(p.drivers("")){{"/t/blk/guard", {{0, 8}}}}));
    // The guarded assignment reads GUARD and drives g.
    const ProcessModel& assign = p.model("/t/blk/_p0");
    EXPECT_EQ(assign.driven, std::vector<kernel::SignalId>{p.signal("/t/g")});
    EXPECT_FALSE(p.kd().processes[kernel::idx(assign.process)].immediate);
    EXPECT_LT(kernel::idx(guard.process), kernel::idx(assign.process));
}

// A clocked cell instantiated N times; `k` is folded into its process, `n` is not read there.
std::string instance_design(int count, std::string_view generics, std::string_view extra = "") {
    return fmt::format(R"(
entity cell is
  generic (k : integer := 1; n : integer := 0);
  port (clk : in bit; d : in integer; q : out integer := 0);
end entity;
architecture rtl of cell is
  {}
begin
  process (clk) begin
    if clk = '1' then q <= d + k; end if;
  end process;
end architecture;
entity t is end entity;
architecture a of t is
  type ints is array (0 to {}) of integer;
  signal w : ints;
  signal clk : bit;
begin
  g: for i in 0 to {} generate
    u: entity work.cell generic map ({}) port map (clk, w(i), w(i + 1));
  end generate;
  clk <= not clk after 1 ns;
end architecture;
)",
                       extra, count, count - 1, generics);
}

TEST(ProcessPass, InstancesShareTheCodeOfTheirProcessStatement) {
    struct Case {
        const char* what;
        int count;
        const char* generics;
        const char* extra;
        uint32_t codes;  // the cells' codes and the clock's
    };
    const Case cases[] = {
        {"equal generics", 4096, "k => 1", "", 2},
        {"a generic the process does not read", 8, "k => 1, n => i", "", 2},
        // A scalar generic is a row: instances that differ in it share the code.
        {"a generic with two values", 8, "k => i mod 2", "", 2},
        {"a generic with a value per instance", 8, "k => i", "", 2},
        {"an unread constant of the instance path", 8, "k => 1",
         "constant here : string := cell'path_name;", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass p = run_pass(instance_design(c.count, c.generics, c.extra));
        ASSERT_TRUE(p.out);
        EXPECT_EQ(p.out->process_codes, c.codes);
        // Each process names its own signals through the shared code's rows.
        const ProcessState* first = p.state("/t/g(0)/u/_p0");
        const ProcessState* last = p.state(fmt::format("/t/g({})/u/_p0", c.count - 1));
        ASSERT_TRUE(first && last);
        // Its generic `k` too: the last row holds the instance's value.
        EXPECT_EQ(first->info.signal_rows.size(), 4u);
        ASSERT_EQ(last->info.signal_rows.size(), 4u);
        for (size_t r = 1; r < 3; ++r)
            EXPECT_NE(debug_form(first->info.signal_rows[r].signal()),
                      debug_form(last->info.signal_rows[r].signal()));
        ASSERT_TRUE(first->info.signal_rows[3].is_int() && last->info.signal_rows[3].is_int());
        if (std::string_view(c.generics) == "k => i") EXPECT_EQ(last->info.signal_rows[3].int_value(), c.count - 1);
    }
}

TEST(ProcessPass, PslLevelsFollowTheReadStatusObjects) {
    // Directive 0's status object 10 is read by directive 1: 1 evaluates after 0.
    std::vector<PslObjects> records{{{10}, {}}, {{}, {10}}, {{}, {}}};
    EXPECT_EQ(psl_levels(records), (std::vector<uint16_t>{1, 2, 1}));
    // A chain: 2 reads 1's status, 1 reads 0's.
    records = {{{10}, {}}, {{11}, {10}}, {{}, {11}}};
    EXPECT_EQ(psl_levels(records), (std::vector<uint16_t>{1, 2, 3}));
    // A cycle stops after as many passes as there are groups (two passes of two groups).
    records = {{{10}, {11}}, {{11}, {10}}};
    EXPECT_EQ(psl_levels(records), (std::vector<uint16_t>{4, 5}));
    // Equal pairs are one group, with one level.
    records = {{{10}, {}}, {{10}, {}}, {{}, {10}}};
    EXPECT_EQ(psl_levels(records), (std::vector<uint16_t>{1, 1, 2}));
}

}  // namespace

// Eight generate iterations, each with `decl` in its declarative part and a process reading it.
TEST(ProcessPass, IterationsShareTheCodeThatReadsTheirConstants) {
    struct Case {
        const char* what;
        const char* decl;
        const char* use;
        uint32_t codes;
    };
    const Case cases[] = {
        {"an integer constant from the parameter", "constant m : integer := n * 2;", "m + 1", 1},
        {"a real constant", "constant r : real := real(n) / 2.0;", "integer(r)", 1},
        {"a constant from an outer constant",
         "constant m : integer := n * 2; constant m2 : integer := m + n;", "m2", 1},
        {"an array constant stays folded", "constant v : bit_vector(0 to n) := (others => '1');",
         "v'length", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass p = run_pass(fmt::format(R"(
entity t is end entity;
architecture a of t is
  type ints is array (0 to 7) of integer;
  signal w : ints;
begin
  g: for n in 0 to 7 generate
    {}
  begin
    process begin
      w(n) <= {};
      wait;
    end process;
  end generate;
end architecture;
)",
                                      c.decl, c.use));
        ASSERT_TRUE(p.out);
        EXPECT_EQ(p.out->process_codes, c.codes);
    }
}

}  // namespace vexa::sim
