// Procedure calls and protected objects, run through elaboration on a real kernel: passing
// rules and copy-back, procedures that wait, method calls and object creation, and the errors
// of each.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/scratch.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/interp/procedures.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/protected.h"
#include "sim/interp/tests/alloc_counter.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

// Analyses the text as file t.vhd in library work under VHDL-2008 and elaborates the entity t. The
// file name matters because expected messages quote positions such as t.vhd:6:5. A failed
// elaboration comes back as the error side of the result, so callers test it before they use the
// core.
ElabResult elab(const std::string& text) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    EXPECT_TRUE(sema::add_source_file(design, "work", "t.vhd", text, false,
                                      sema::VhdlVersion::Vhdl2008));
    // Each diagnostic becomes a non-fatal failure, so elaboration is still tried and its own
    // errors show up in the same test run.
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    return elaborate(design, "t", {});
}

// Formats the entries the kernel has collected in its state, in their stored order, so it is
// called after the run whose output is wanted.
std::vector<std::string> report_lines(const SimulationCore& core) {
    std::vector<std::string> out;
    for (const kernel::ReportEntry& e : core.kernel->state.reports)
        out.push_back(kernel::format_report_entry(e));
    return out;
}

// The report lines of a run of the architecture `arch` of entity t (declarations, then `begin`
// and the statements), to its end.
std::vector<std::string> run_arch(const std::string& arch) {
    ElabResult r = elab("entity t is end entity;\narchitecture a of t is\n" + arch +
                        "\nend architecture;\n");
    if (!r) {
        ADD_FAILURE() << ::testing::PrintToString(r.error());
        // Every expected list compared with this result has at least one entry, so the empty list
        // makes the caller's comparison fail under its case name too.
        return {};
    }
    // Both limits are at their maximum, so the run is not cut short by them. The test processes
    // end by a bare wait, an error or a stop.
    auto outcome = kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX);
    EXPECT_TRUE(outcome.has_value());
    return report_lines(*r);
}

// The messages of the reports alone (without time and position).
std::vector<std::string> messages(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        const size_t at = l.find(": note: ");
        if (at != std::string::npos) {
            // The marker ": note: " is 8 characters long, so "2 ns (delta 0) t.vhd:13:12: note:
            // a=20" becomes "a=20".
            out.push_back(l.substr(at + 8));
            continue;
        }
        const size_t f = l.find(": failure: ");
        // The marker ": failure: " is 11 characters long. The word failure is put back in front so
        // that an error can't be mistaken for a report with the same text. A line with neither
        // marker is kept whole, which makes an unexpected severity visible in the mismatch.
        out.push_back(f == std::string::npos ? l : "failure: " + l.substr(f + 11));
    }
    return out;
}

// One architecture to run and the messages it must give, in order and without extras. The name is
// printed when the comparison fails.
struct RunCase {
    const char* name;
    const char* arch;
    std::vector<std::string> expected;
};

// Each case reads the actuals after the call through reports, so it checks both what the procedure
// saw on entry and what the caller's variables hold on return.
TEST(ProcedureCalls, PassingRulesAndCopyBack) {
    // Some results traced: 40 + 7 splits into 4 and 7. The bump calls take a from 1 to 6 by the
    // default 5, then to 16 and to 116. Flipping "0011" gives "1100", and flipping elements 0 to 1
    // again gives "0000". r.a goes from 1 to 3 through inc and inc1. twice adds 3+2+1 and then
    // 2+1, which makes 9. An out natural starts at 0 and an out integer at -2147483648, the left
    // bounds of their subtypes.
    const std::vector<RunCase> cases = {
        {"out scalars and an expression actual",
         R"(procedure split(x : in integer; q, r : out integer) is
  begin q := x / 10; r := x mod 10; end procedure;
begin
  p: process variable q, r : integer; begin
    split(40 + 7, q, r);
    report integer'image(q) & " " & integer'image(r); wait;
  end process;)",
         {"4 7"}},
        {"an out scalar starts with its subtype's default, whatever the actual holds",
         R"(procedure peek(x : out natural; seen : out integer) is
  begin seen := x; end procedure;
  procedure peek_int(x : out integer; seen : out integer) is
  begin seen := x; end procedure;
begin
  p: process variable a : natural := 9; variable b : integer := 5; variable s : integer; begin
    peek(a, s); report integer'image(s) & " " & integer'image(a);
    peek_int(b, s); report integer'image(s);
    wait;
  end process;)",
         {"0 0", "-2147483648"}},
        {"inout scalars are copied in and written back; open actuals take defaults",
         R"(procedure bump(v : inout integer; n : integer := 5) is
  begin v := v + n; end procedure;
begin
  p: process variable a : integer := 1; begin
    bump(a); bump(a, 10); bump(n => 100, v => a);
    report integer'image(a); wait;
  end process;)",
         {"116"}},
        {"an out formal of an unconstrained array type starts with the actual's bounds and value",
         R"(procedure probe(x : out bit_vector; l, r : out integer; first : out bit) is
  begin l := x'left; r := x'right; first := x(x'left); x := (others => '1'); end procedure;
begin
  p: process variable v : bit_vector(5 downto 2) := "1000"; variable l, r : integer;
    variable b : bit;
  begin
    probe(v, l, r, b);
    report integer'image(l) & " " & integer'image(r) & " " & bit'image(b) & " "
      & integer'image(v'length) & " " & bit'image(v(2));
    wait;
  end process;)",
         {"5 2 '1' 4 '1'"}},
        {"inout composites are written back (also elements and slices as actuals)",
         R"(type rec is record a : integer; b : bit_vector(1 to 2); end record;
  procedure flip(x : inout bit_vector) is
  begin for i in x'range loop x(i) := not x(i); end loop; end procedure;
  procedure inc(r : inout rec) is begin r.a := r.a + 1; r.b := "11"; end procedure;
  procedure inc1(n : inout integer) is begin n := n + 1; end procedure;
begin
  p: process variable v : bit_vector(0 to 3) := "0011"; variable r : rec := (1, "00");
    variable arr : integer_vector(0 to 2) := (1, 2, 3); variable i : integer := 1;
  begin
    flip(v); flip(v(0 to 1));
    inc(r); inc1(r.a); inc1(arr(i));
    report bit'image(v(0)) & bit'image(v(1)) & bit'image(v(2)) & bit'image(v(3)) & " "
      & integer'image(r.a) & " " & bit'image(r.b(1)) & " " & integer'image(arr(1));
    wait;
  end process;)",
         {"'0''0''0''0' 3 '1' 3"}},
        {"procedures call procedures, recurse and return early",
         R"(procedure down(n : in natural; acc : inout integer) is
  begin
    if n = 0 then return; end if;
    acc := acc + n;
    down(n - 1, acc);
  end procedure;
  procedure twice(acc : inout integer) is begin down(3, acc); down(2, acc); end procedure;
begin
  p: process variable s : integer := 0; begin
    twice(s); report integer'image(s); wait;
  end process;)",
         {"9"}},
        {"a procedure declared in the process sees and changes the process's variables",
         R"(begin
  p: process
    variable total : integer := 0;
    procedure add(n : integer) is begin total := total + n; end procedure;
  begin
    add(2); add(3); report integer'image(total); wait;
  end process;)",
         {"5"}},
    };
    for (const RunCase& c : cases) EXPECT_EQ(messages(run_arch(c.arch)), c.expected) << c.name;
}

// The procedure's local progress must survive the wait: a goes 1, 2, then 20 at 2 ns, and the
// second call goes 21, then 210 at 4 ns. The copy-back happens only when the procedure really
// returns, after the wait.
TEST(ProcedureCalls, AProcedureThatWaitsSuspendsTheProcess) {
    const std::vector<std::string> lines = run_arch(R"(
  procedure pause(n : inout integer) is
  begin
    n := n + 1;
    wait for 2 ns;
    n := n * 10;
  end procedure;
begin
  p: process variable a : integer := 1; begin
    pause(a);
    report "a=" & integer'image(a);
    pause(a);
    report "a=" & integer'image(a);
    wait;
  end process;
  q: process begin
    wait for 1 ns; report "q at 1 ns"; wait for 2 ns; report "q at 3 ns"; wait;
  end process;)");
    // Full lines are compared here because the times matter: q reports at 1 ns and 3 ns, in
    // between p's reports, which shows that the wait suspends p alone and leaves the other process
    // running.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "1 ns (delta 0) t.vhd:19:27: note: q at 1 ns",
                         "2 ns (delta 0) t.vhd:13:12: note: a=20",
                         "3 ns (delta 0) t.vhd:19:62: note: q at 3 ns",
                         "4 ns (delta 0) t.vhd:15:12: note: a=210",
                     }));
}

// A process whose activations start with an edge trigger (given here by hand: elaboration gives
// one only to a clocked if statement under a sensitivity list) waits in a procedure on other
// things: the wait's own trigger, or none, is in force, never the process's. The falling edge's
// trigger is not known at its first wait (its call is not yet planned) and the variable's never;
// both suspend again after a false condition.
TEST(ProcedureCalls, AProcedureWaitIsNotFilteredByTheProcessTrigger) {
    // Here `wait` is the single statement put into the body of step, and `expected` holds the time
    // in ns and the value of d after each of the three calls.
    struct Case {
        const char* name;
        const char* wait;
        std::vector<std::string> expected;
    };
    // The clock rises at 5, 15, 25 and 35 ns and falls at 10, 20, 30 and 40 ns, while d changes at
    // 3, 7, 13, 17, 23 and 27 ns. No expected time is a rising edge, so a wait filtered by the
    // process's trigger would give other numbers. The until cases wake at 7 ns with d at '0', find
    // the condition false and go on waiting until 13 ns.
    const std::vector<Case> cases = {
        {"on", "wait on s;", {"3 d='1'", "7 d='0'", "13 d='1'"}},
        {"until a variable", "wait until s = v;", {"3 d='1'", "13 d='1'", "23 d='1'"}},
        {"until a literal", "wait until s = '1';", {"3 d='1'", "13 d='1'", "23 d='1'"}},
        {"falling edge", "wait until falling_edge(c);", {"10 d='0'", "20 d='0'", "30 d='0'"}},
        {"for", "wait for 1 ns;", {"1 d='0'", "2 d='0'", "3 d='1'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is built here and not through run_arch, since it needs a library clause
        // before the entity and the kernel state has to be changed between elaboration and the
        // run. In step, the formal s is d and the formal c is clk.
        ElabResult r = elab(std::string(R"(library ieee; use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  signal clk, d : std_logic := '0';
  procedure step(signal s, c : in std_logic) is
    variable v : std_logic := '1';
  begin
    )") + c.wait + R"(
  end procedure;
begin
  clkgen: clk <= not clk after 5 ns when now < 40 ns;
  stim: d <= '1' after 3 ns, '0' after 7 ns, '1' after 13 ns, '0' after 17 ns,
             '1' after 23 ns, '0' after 27 ns;
  p: process begin
    for i in 1 to 3 loop
      step(d, clk);
      report integer'image(now / 1 ns) & " d=" & std_logic'image(d);
    end loop;
    wait;
  end process;
end architecture;
)");
        ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
        std::optional<kernel::ProcessId> proc;
        std::optional<kernel::SignalId> clk;
        // The ids are taken from the elaborated process models: p by its label, and the clock as
        // the signal driven by the assignment labelled clkgen, whose only target is clk.
        for (const ProcessModel& m : r->process_models) {
            if (m.label == "p") proc = m.process;
            if (m.label == "clkgen" && !m.driven.empty()) clk = m.driven[0];
        }
        ASSERT_TRUE(proc && clk);
        kernel::KernelState& st = r->kernel->state;
        kernel::TriggerLeaf rise;
        rise.signal = kernel::idx(*clk);
        rise.kind = 1;
        // The trigger is interned in the kernel state and then named by the number returned, which
        // both assignments below share.
        const uint32_t trigger = kernel::intern_leaf_trigger(st, rise);
        // The trigger is set both as the process's default and on its current wait record, so it
        // is in place before the first activation and for later ones. This has to come before
        // run_until.
        st.processes[kernel::idx(*proc)].default_trigger = trigger;
        st.waits[kernel::idx(*proc)].trigger = trigger;
        ASSERT_TRUE(kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX).has_value());
        EXPECT_EQ(messages(report_lines(*r)), c.expected);
    }
}

// Copying in and copying back are located at the call statement, while an error in the body keeps
// its own position inside the procedure.
TEST(ProcedureCalls, ErrorsEndTheProcessAtTheCall) {
    // In the first case 7 is written back to a variable limited to 0 to 3, and the missing "not
    // reached" shows that the process stopped there. The second fails before the body runs, as -1
    // is no natural. In the STOP case the run ends without a failure line, so "before" is the
    // whole output.
    const std::vector<RunCase> cases = {
        {"a copy-back that does not fit the actual",
         R"(procedure seven(x : out integer) is begin x := 7; end procedure;
begin
  p: process variable s : integer range 0 to 3; begin
    seven(s); report "not reached"; wait;
  end process;)",
         {"failure: [t.vhd:6:5] value 7 is out of the range of subtype INTEGER (0 to 3) (in "
          "process /t/p)"}},
        {"an actual that does not fit the formal",
         R"(procedure take(x : in natural) is begin end procedure;
begin
  p: process variable s : integer := -1; begin
    take(s); wait;
  end process;)",
         {"failure: [t.vhd:6:5] value -1 is out of the range of subtype NATURAL (0 to "
          "2147483647) (in process /t/p)"}},
        {"an error inside the procedure is located there",
         R"(procedure bad(x : inout integer; d : integer) is begin x := x / d; end procedure;
begin
  p: process variable s : integer := 1; begin
    bad(s, 0); wait;
  end process;)",
         {"failure: [t.vhd:3:56] division by zero (in process /t/p)"}},
        {"a store through the access variable a predefined procedure made null",
         R"(type ip is access integer;
begin
  p: process variable x : ip := new integer'(1); begin
    deallocate(x); x.all := 2; wait;
  end process;)",
         {"failure: [t.vhd:6:20] assignment through a null access value (in process /t/p)"}},
        {"a procedure of the standard packages runs: STOP ends the run at the call",
         R"(begin
  p: process begin
    report "before"; std.env.stop; report "not reached"; wait;
  end process;)",
         {"before"}},
    };
    for (const RunCase& c : cases) EXPECT_EQ(messages(run_arch(c.arch)), c.expected) << c.name;
}

// Each object has its own copy of the body's variables, initialised when the object is made, and a
// method finds them through the object it was called on.
TEST(ProtectedObjects, MethodsRunInTheObjectsScope) {
    // In the first case step is 2 because its initialiser reads c, declared before it and still 0,
    // so the declarations have to be elaborated in order. raw has no initialiser and gets
    // integer's left bound. In the last case shared_acc gets 1 twice and mine gets 5 twice and 7
    // twice, giving 2 and 24. A copied object would have left both sums at 0.
    const std::vector<RunCase> cases = {
        {"two shared objects of one type are independent; a method calls another without prefix",
         R"(type counter_t is protected
    procedure inc; procedure add(n : integer); procedure show(tag : string);
  end protected;
  type counter_t is protected body
    variable c : natural := 0;
    variable step : integer := c + 2;
    variable raw : integer;
    procedure inc is begin c := c + 1; end procedure;
    procedure add(n : integer) is begin for i in 1 to n loop inc; end loop; end procedure;
    procedure show(tag : string) is
    begin
      report tag & integer'image(c) & " " & integer'image(step) & " " & integer'image(raw);
    end procedure;
  end protected body;
  shared variable one, two : counter_t;
begin
  p: process begin
    one.inc; one.inc; two.add(5);
    one.show("one "); two.show("two ");
    wait;
  end process;)",
         {"one 2 2 -2147483648", "two 5 2 -2147483648"}},
        {"a variable of a protected type in a process",
         R"(type acc_t is protected procedure put(n : integer); procedure show; end protected;
  type acc_t is protected body
    variable sum : integer := 0;
    procedure put(n : integer) is begin sum := sum + n; end procedure;
    procedure show is begin report "sum " & integer'image(sum); end procedure;
  end protected body;
begin
  p: process variable a, b : acc_t; begin
    a.put(3); b.put(4); a.put(5); a.show; b.show; wait;
  end process;)",
         {"sum 8", "sum 4"}},
        {"an object passed to a variable parameter is the same object",
         R"(type acc_t is protected procedure put(n : integer); impure function sum return integer;
  end protected;
  type acc_t is protected body
    variable s : integer := 0;
    procedure put(n : integer) is begin s := s + n; end procedure;
    impure function sum return integer is begin return s; end function;
  end protected body;
  shared variable shared_acc : acc_t;
  procedure twice(variable x : inout acc_t; n : integer) is begin x.put(n); x.put(n); end;
begin
  p: process variable mine : acc_t; begin
    twice(shared_acc, 1); twice(mine, 5); twice(mine, 7);
    report integer'image(shared_acc.sum) & " " & integer'image(mine.sum); wait;
  end process;)",
         {"2 24"}},
    };
    for (const RunCase& c : cases) EXPECT_EQ(messages(run_arch(c.arch)), c.expected) << c.name;
}

// The design is only elaborated, not run, so the object and its scope have to exist after
// elaboration alone.
TEST(ProtectedObjects, SharedVariablesGetTheirScopePaths) {
    ElabResult r = elab(R"(entity t is end entity;
architecture a of t is
  type pt is protected procedure f; end protected;
  type pt is protected body variable n : integer := 4; procedure f is begin end; end protected body;
  shared variable v : pt;
begin end architecture;)");
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const sema::Db& db = *r->db;
    // This is the scope of the top unit, which holds the shared variables of the architecture by
    // declaration id.
    Rc<DeclScope> arch = registered_unit(*r->interp, "/t");
    ASSERT_TRUE(arch);
    std::optional<Value> v;
    // A name can belong to several declarations in the database, so a match on "v" counts only if
    // the architecture's scope also holds a value for that id. The search stops at the first such
    // value.
    for (uint32_t i = 0; i < db.decls.size() && !v; ++i)
        if (db.text(db.decls[sema::DeclId(i)].name) == "v")
            if (const Value* found = arch->values.find(sema::DeclId(i))) v = *found;
    ASSERT_TRUE(v && v->is_protected());
    const DeclScope& scope = *protected_scope(*v);
    // The slash path and the colon name are two spellings kept side by side: the first uses the
    // unit and variable names, the second also carries the architecture in brackets. The protected
    // state must give the same colon name as its scope.
    EXPECT_EQ(scope.path(), "/t/v");
    EXPECT_EQ(scope.name(), ":t(a):v");
    EXPECT_EQ(v->protected_state().path_name(), ":t(a):v");
    ASSERT_TRUE(scope.protected_type.has_value());
    // The body declares one variable, n, and one procedure, f, and the scope holds a single value
    // for them.
    ASSERT_EQ(scope.values.size(), 1u);
}

// A shared variable's object lives in the scope its own scope leads back to, and an object's
// variable may hold another object: teardown must still let every scope go.
TEST(ProtectedObjects, TeardownReleasesScopesThatHoldTheirObjects) {
    // The design nests an object inside another and creates the outer type both as a shared
    // variable and as a process variable, so both ways of owning an object take part in the
    // teardown.
    ElabResult r = elab(R"(entity t is end entity;
architecture a of t is
  type inner is protected procedure f; end protected;
  type inner is protected body variable n : integer := 4; procedure f is begin end; end protected body;
  type outer is protected procedure g; end protected;
  type outer is protected body variable i : inner; procedure g is begin i.f; end; end protected body;
  shared variable v : outer;
begin
  p: process variable w : outer; begin v.g; w.g; wait; end process;
end architecture;)");
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    // The run calls methods on both objects first, so the teardown starts from scopes that have
    // been used, including the nested one reached by i.f.
    ASSERT_TRUE(kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX).has_value());
    Rc<DeclScope> kept = registered_unit(*r->interp, "/t");
    ASSERT_TRUE(kept);
    // Assigning an error result destroys the elaborated core held in r. The error list is empty
    // because only the destruction matters.
    r = ElabResult(std::unexpected(std::vector<std::string>{}));
    // Only the test's own handle may be left. A cycle from the scope to the object it holds and
    // back to the scope would keep further references alive and fail here.
    EXPECT_TRUE(kept.unique());
}

// The procedure has an inout, an in and an out scalar, so copying in, the default start of the out
// formal and the copy-back all fall within the measured calls.
TEST(ProcedureCalls, ACallInALoopAllocatesNothingInTheSteadyState) {
    ElabResult r = elab(R"(entity t is end entity;
architecture a of t is
  procedure step(n : inout integer; by : in integer; seen : out integer) is
  begin n := n + by; seen := n; end procedure;
begin
  p: process variable n, s : integer := 0; begin
    step(n, 1, s);
    wait for 1 ns;
  end process;
end architecture;)");
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    kernel::Kernel& k = *r->kernel;
    // p is the only process, so its body is the first one. The cast gives null if the body is of
    // another kind, which the next check catches.
    auto* p = dynamic_cast<ProcessState*>(k.bodies.at(0)->concrete());
    ASSERT_NE(p, nullptr);
    // Past the JIT's tier-up check (the 16th activation), which decides once.
    for (int i = 0; i < 20; ++i) (void)p->run(k.state);
    testing::AllocCounter counter;
    // run is called directly and not through the kernel, so simulation time stands still. Each
    // call resumes after the wait, goes round the process once, calls step and stops at the wait
    // again.
    for (int i = 0; i < 1000; ++i) (void)p->run(k.state);
    EXPECT_EQ(counter.count(), 0u);
    // Slot 0 of the process's own frame is n, its first variable. With one step of 1 per
    // activation, 20 warm-up runs and 1000 measured ones give 1020, which proves that the measured
    // runs did their work and wrote n back.
    EXPECT_EQ(as_int(*scope_get_slot(*p->frames[0].scope, 0)), 1020);
}

}  // namespace
}  // namespace vexa::sim

namespace vexa::sim {
namespace {

// The type declared as `name` in the analysed design.
TypeId type_named(const sema::Db& db, std::string_view name) {
    // Declarations of other kinds with the same name are passed over and the first type
    // declaration wins. If there is none, the test is marked as failed and the none id is
    // returned.
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const sema::Decl& d = db.decls[sema::DeclId(i)];
        if (db.text(d.name) != name) continue;
        if (const auto* t = d.get_if<sema::TypeDeclData>()) return t->type;
    }
    ADD_FAILURE() << "no type " << name;
    return TypeId::none();
}

TEST(ProtectedObjects, PrefixesAndIndexStartsOutsideAnyProcess) {
    ElabResult r = elab(R"(entity t is end entity;
architecture a of t is
  type word is array (7 downto 0) of bit;
begin
  p: process
    variable z : integer := 0;
    subtype idx is integer range 1 / z to 9;
    type row is array (idx range <>) of bit;
  begin wait; end process;
end architecture;)");
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    const sema::Db& db = *r->db;
    // The scratch run supplies an execution context and a frame over a fresh, empty scope, so the
    // helpers can be called directly with no process behind them.
    run_in_scratch(*r->interp, Rc<DeclScope>::make(), [&](ExecCtx& ctx, const LowerCtx&,
                                                          Frame& frame) {
        // A constant integer 4 stands in for the method prefix. It must give an error value, not a
        // crash, because the caller turns that into a located failure.
        const Lx number{*db.standard_types.integer, {}, lx::Const{Value::of_int(4)}};
        auto scope = eval_protected_prefix(ctx, &number, frame);
        ASSERT_FALSE(scope);
        EXPECT_EQ(scope.error(), "a method was called on something that is not a protected object");
        // A null prefix means a method called without one, as when a method calls another of the
        // same object. The answer is the scope in which the running frame was declared.
        auto own = eval_protected_prefix(ctx, nullptr, frame);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->get(), frame.decl_scope.get());

        using Start = std::optional<std::pair<int64_t, Dir>>;
        // STRING is indexed by POSITIVE, so it starts at 1. INTEGER is not an array and gets the
        // fallback of 0, ascending.
        EXPECT_EQ(array_index_start(ctx, *db.standard_types.string), (Start{{1, Dir::To}}));
        EXPECT_EQ(array_index_start(ctx, *db.standard_types.integer), (Start{{0, Dir::To}}));
        // The start of the index type, not of the constraint: word's index type is INTEGER.
        EXPECT_EQ(array_index_start(ctx, type_named(db, "word")),
                  (Start{{INT32_MIN, Dir::To}}));
        // The left bound of idx is 1 / z, which needs a variable of process p. No value can be had
        // for it here, so the result is empty and not an error or a made-up start.
        EXPECT_EQ(array_index_start(ctx, type_named(db, "row")), Start{});
    });
}

// Three kinds of call run 20 times each, so the counters can be compared: one with a copy-back,
// one with nothing to copy back and one on a protected object.
TEST(ProcedureCalls, CallsOnTheGeneralPathAreCountedOutsideProtectedObjects) {
    ElabResult r = elab(R"(entity t is end entity;
architecture a of t is
  procedure counted(n : inout integer) is begin n := n + 1; end procedure;
  procedure planned(n : in integer) is begin end procedure;
  type pt is protected procedure m; end protected;
  type pt is protected body
    variable k : integer := 0;
    procedure m is begin counted(k); end procedure;
  end protected body;
  shared variable v : pt;
begin
  p: process variable n : integer := 0; begin
    for i in 1 to 20 loop counted(n); planned(n); v.m; end loop;
    wait;
  end process;
end architecture;)");
    ASSERT_TRUE(r) << ::testing::PrintToString(r.error());
    ASSERT_TRUE(kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX).has_value());
    const sema::Db& db = *r->db;
    // Counts are added up by name, since one subprogram can have more than one declaration in the
    // database, such as m in the protected type and again in its body.
    std::map<std::string, uint32_t> counts;
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const sema::DeclId d(i);
        if (db.decls[d].get_if<sema::SubprogramData>())
            counts[std::string(db.text(db.decls[d].name))] += call_count(*r->interp, d);
    }
    // The calls made inside the method run in the object's scope and are not counted; a call
    // with a plan (nothing to copy back) is not counted either.
    EXPECT_EQ(counts["counted"], 20u);
    EXPECT_EQ(counts["planned"], 0u);
    EXPECT_EQ(counts["m"], 0u);
}

}  // namespace
}  // namespace vexa::sim

namespace vexa::sim {
namespace {

// Whether a formal shares the caller's variable is made visible by a second path to that variable:
// the nested procedures read or change it by name while the call is still running.
TEST(ProcedureCalls, VariablesPassedByReference) {
    // With other bounds, x(1) is the leftmost element and so lands in v(7), while v keeps 7 as its
    // left bound. In the index cases the actual is chosen once, at the call: hit sets i to 2 but
    // still writes m(0), and put writes v(1) though i + 1 would be 3 by then. For the copied
    // scalar, n still reads 1 inside the call and becomes 11 at return.
    const std::vector<RunCase> cases = {
        {"a fitting inout array is the caller's variable: writes show at once through another path",
         R"(begin
  p: process
    variable v : bit_vector(0 to 3) := "0000";
    procedure set_and_look(x : inout bit_vector) is
    begin
      x(1) := '1';
      report "seen " & bit'image(v(1));
    end procedure;
  begin
    set_and_look(v); report "after " & bit'image(v(1)); wait;
  end process;)",
         {"seen '1'", "after '1'"}},
        {"an inout actual with other bounds is fitted in and written back at return",
         R"(procedure mark(x : inout bit_vector(1 to 4)) is
  begin x(1) := '1'; end procedure;
begin
  p: process variable v : bit_vector(7 downto 4) := "0000"; begin
    mark(v);
    report bit'image(v(7)) & bit'image(v(4)) & " " & integer'image(v'left); wait;
  end process;)",
         {"'1''0' 7"}},
        {"an element selected by an index variable stays selected when the index changes",
         R"(type rows is array (0 to 2) of bit_vector(0 to 1);
begin
  p: process
    variable m : rows := (others => "00");
    variable i : integer := 0;
    procedure hit(x : inout bit_vector) is
    begin i := 2; x(0) := '1'; end procedure;
  begin
    hit(m(i));
    report bit'image(m(0)(0)) & bit'image(m(2)(0)) & " " & integer'image(i); wait;
  end process;)",
         {"'1''0' 2"}},
        {"an inout scalar is always copied: the callee's writes show only at return",
         R"(begin
  p: process
    variable n : integer := 1;
    procedure add(x : inout integer) is
    begin x := x + 10; report "inside " & integer'image(n); end procedure;
  begin
    add(n); report "after " & integer'image(n); wait;
  end process;)",
         {"inside 1", "after 11"}},
        {"an out scalar's actual is the element its index selected at the call",
         R"(begin
  p: process
    variable v : integer_vector(0 to 2) := (others => 0);
    variable i : integer := 0;
    procedure put(x : out integer) is begin i := 2; x := 7; end procedure;
  begin
    put(v(i + 1));
    report integer'image(v(1)) & " " & integer'image(v(2) + v(0)); wait;
  end process;)",
         {"7 0"}},
    };
    for (const RunCase& c : cases) EXPECT_EQ(messages(run_arch(c.arch)), c.expected) << c.name;
}

// The frame of a procedure suspended in its wait, to read how it was made.
struct Suspended {
    // The core owns the kernel and the process that `process` points into, so the pointer is good
    // only as long as this struct holds the core. It stays null if elaboration failed or the body
    // is not a ProcessState.
    ElabResult core;
    ProcessState* process = nullptr;
};
Suspended suspend_in_procedure(const std::string& arch) {
    Suspended s{elab("entity t is end entity;\narchitecture a of t is\n" + arch +
                     "\nend architecture;\n")};
    if (!s.core) {
        ADD_FAILURE() << ::testing::PrintToString(s.core.error());
        return s;
    }
    kernel::Kernel& k = *s.core->kernel;
    s.process = dynamic_cast<ProcessState*>(k.bodies.at(0)->concrete());
    // A single activation enters the procedure and stops at its wait for 1 ns, which leaves the
    // callee's frame on the stack for the test to look at.
    if (s.process) (void)s.process->run(k.state);
    return s;
}

// A frame is marked interpret_only when a write through one reference could change what another
// name in the procedure reads. All the cases pass their arrays by reference, and only the flag
// differs.
TEST(ProcedureCalls, ReferencesThatMayAliasKeepTheFrameInterpreted) {
    struct Case {
        const char* name;
        const char* arch;
        bool interpret_only;
    };
    // A lone reference to a variable the procedure can't name leaves the flag off, and so does a
    // lone in reference. It is set when one variable is passed twice with an inout among them,
    // when the procedure is nested where it can name the variable, and also for v(0 to 1) with v(2
    // to 3): these parts don't overlap, but sharing the variable is enough.
    const std::vector<Case> cases = {
        {"a reference to a process variable, the procedure declared outside",
         R"(procedure w(x : inout bit_vector) is begin wait for 1 ns; end procedure;
begin
  p: process variable v : bit_vector(0 to 1); begin w(v); wait; end process;)",
         false},
        {"the same variable passed twice, once inout",
         R"(procedure w(x : inout bit_vector; y : in bit_vector) is begin wait for 1 ns; end;
begin
  p: process variable v : bit_vector(0 to 1); begin w(v, v); wait; end process;)",
         true},
        {"parts of one variable",
         R"(procedure w(x : inout bit_vector; y : inout bit_vector) is begin wait for 1 ns; end;
begin
  p: process variable v : bit_vector(0 to 3); begin w(v(0 to 1), v(2 to 3)); wait; end process;)",
         true},
        {"a variable the procedure can name itself",
         R"(begin
  p: process
    variable v : bit_vector(0 to 1);
    procedure w(x : inout bit_vector) is begin wait for 1 ns; end procedure;
  begin w(v); wait; end process;)",
         true},
        {"an in reference alone",
         R"(procedure w(x : in bit_vector) is begin wait for 1 ns; end procedure;
begin
  p: process variable v : bit_vector(0 to 1); begin w(v); wait; end process;)",
         false},
    };
    for (const Case& c : cases) {
        Suspended s = suspend_in_procedure(c.arch);
        ASSERT_NE(s.process, nullptr) << c.name;
        // Frame 0 belongs to the process and frame 1 to the suspended procedure. Any other count
        // means that the call did not stop in its wait.
        ASSERT_EQ(s.process->frames.size(), 2u) << c.name;
        const Frame& callee = s.process->frames[1];
        EXPECT_EQ(callee.interpret_only, c.interpret_only) << c.name;
        // Slot 0 is the first formal, x, in every case.
        ASSERT_TRUE(scope_get_slot(*callee.scope, 0).has_value()) << c.name;
        EXPECT_TRUE(scope_get_slot(*callee.scope, 0)->is_by_ref()) << c.name;
        // Writes through a reference reach the caller's variable directly, so nothing may be left
        // to write back at return.
        EXPECT_TRUE(callee.copy_back.empty()) << c.name;
    }
}

}  // namespace
}  // namespace vexa::sim
