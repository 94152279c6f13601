// Procedure calls from compiled processes: the fast tier enters a procedure's direct form with
// the argument words and stores its out words; every call it does not make the interpreter
// makes on the process's frame. Each case runs interpreted, then compiled, and must report the
// same lines; the statistics tell which tier took the calls.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "jit/rt_context.h"
#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/interp/interp.h"
#include "sim/interp/procedures.h"
#include "sim/interp/subprograms.h"
#include "sim/jit/callx.h"
#include "sim/jit/compile.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    const char* decls;  // of the architecture
    const char* stmts;  // of the process, which declares `acc`, `seen` and `small`
    // Calls of the procedure named first by statistics kind, counted on a compiled run.
    std::map<int64_t, uint64_t> kinds;
};

constexpr const char* kStep = R"(
  procedure step(acc : inout integer; by : in integer; seen : out integer) is
  begin
    acc := (acc + by) mod 65521;
    seen := acc;
  end procedure;)";

// Procedures of 17 parameters: the fast tier has room for 16.
const std::string kWide = fmt::format(R"(
  procedure wide({} : in integer; r : out integer) is
  begin
    r := a0 + a15;
  end procedure;)",
                                      [] {
                                          std::string s;
                                          for (int i = 0; i < 16; ++i) s += fmt::format("{}a{}", i ? ", " : "", i);
                                          return s;
                                      }());

// Calls of `scale` with and without its last argument.
constexpr const char* kScaleCalls = R"(
    for i in 1 to 20 loop
      scale(i, seen); acc := acc + seen;
      scale(i, seen, 2); acc := acc + seen;
    end loop;
    report integer'image(acc);)";

// A procedure the direct form refuses: it calls another.
constexpr const char* kTwice = R"(
  procedure bump(x : inout integer) is
  begin
    x := x + 1;
  end procedure;
  procedure twice(x : inout integer) is
  begin
    assert x < 1000000 report "large";
    bump(x); bump(x);
  end procedure;)";

const Case kCases[] = {
    {"in, inout and out scalars", kStep, R"(
    for i in 1 to 40 loop
      step(acc, i, seen);
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
     {{kStatFast, 40}}},
    {"an argument one above its formal's range", R"(
  subtype upto40 is integer range 0 to 40;
  procedure clip(n : in upto40; r : out integer) is
  begin
    r := n + 1;
  end procedure;)",
     R"(
    for i in 0 to 41 loop
      clip(i, seen);
      acc := acc + seen;
    end loop;
    report integer'image(acc);)",
     {{kStatFast, 41}, {kStatRefused, 1}}},
    {"a literal default", R"(
  procedure scale(n : in integer; r : out integer; by : in integer := 3) is
  begin
    r := n * by;
  end procedure;)",
     kScaleCalls,
     {{kStatFast, 40}}},
    {"a default the interpreter evaluates", R"(
  function three return integer is
  begin
    return 3;
  end function;
  procedure scale(n : in integer; r : out integer; by : in integer := three) is
  begin
    r := n * by;
  end procedure;)",
     kScaleCalls,
     // The direct form leaves at a call the general tier makes: the second call is interpreted.
     {{kStatDefault, 20}}},
    {"17 parameters", nullptr, R"(
    for i in 1 to 20 loop
      wide(i, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, i, seen);
      acc := acc + seen;
    end loop;
    report integer'image(acc);)",
     {{kStatRefused, 20}}},
    {"an out word outside its actual's subtype", kStep, R"(
    for i in 1 to 20 loop
      step(acc, i * 10, small);
    end loop;
    report integer'image(small);)",
     {{kStatFast, 10}}},
    {"a variable named twice goes by reference", kStep, R"(
    acc := 1;
    for i in 1 to 20 loop
      step(acc, acc, seen);
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
     // The direct form gives way to the frame form, which hands the call over: without code
     // until the interpreter's calls have compiled the callee, then with code the fast tier does
     // not take for these actuals.
     {{kStatNoTarget, 4}, {kStatRefused, 18}}},
    {"a callee the direct form refuses", kTwice,
     R"(
    for i in 1 to 20 loop
      twice(acc);
    end loop;
    report integer'image(acc);)",
     {}},
    {"the frame form hands a call over and goes on", kTwice,
     R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      acc := acc + 2; seen := seen + 1; acc := acc - 1; seen := seen - 1;
      twice(acc);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
     {}},
    // A record given as the flat image of an aggregate the process builds; the last one's
    // field is outside its subtype, which the interpreter reports.
    {"a record parameter", R"(
  type pair is record
    x : integer;
    y : natural range 0 to 50;
  end record;
  procedure weigh(p : pair; r : out integer) is
  begin
    r := p.x * 100 + p.y;
  end procedure;)",
     R"(
    for i in 1 to 11 loop
      weigh((i, i * 5 - acc mod 2), seen);
      acc := acc + seen;
    end loop;
    report integer'image(acc);)",
     {{kStatFast, 10}}},
    {"division by zero in the callee", R"(
  procedure quot(a, b : in integer; q : out integer) is
  begin
    q := a / b;
  end procedure;)",
     R"(
    for i in 5 downto 0 loop
      quot(100, i, seen);
      report integer'image(seen);
    end loop;)",
     {{kStatFast, 5}, {kStatRefused, 1}}},
};

class CompiledProcedureCalls : public testing::JitFixture {
protected:
    // The case's output with the JIT off.
    Lines interpreted(const Case& c) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        return run();
    }
    // Compiled from the second activation on with statistics on, their counts restarted.
    void use_compiled(bool background, bool frame_form) {
        jit::JitSettings s;
        s.hot = 1;
        s.background = background;
        s.stats = true;
        if (frame_form) s.dbody = 0;
        use(s);
        (void)jit::take_jit_stats();
    }
    void build_case(const Case& c) {
        build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process\n    variable acc, seen : integer := 0;\n"
                          "    variable small : integer range 0 to 500 := 0;\n  begin\n{}\n    wait;\n"
                          "  end process;\nend architecture;\n",
                          c.decls ? c.decls : kWide.c_str(), c.stmts),
              {"p"});
    }
};

std::string callee_of(const Case& c) {
    const std::string d = c.decls ? c.decls : kWide;
    const size_t at = d.find("procedure ") + 10;
    return d.substr(at, d.find('(', at) - at);
}

TEST_F(CompiledProcedureCalls, CompiledProcessesReportWhatTheInterpreterReports) {
    // In the background, and in the frame form (which goes on after a call it hands over).
    for (const int run_as : {0, 1, 2}) {
        const bool background = run_as == 1;
        for (const Case& c : kCases) {
            SCOPED_TRACE(fmt::format("{}{}", c.name, run_as == 1 ? " (background)" : run_as == 2 ? " (frame form)" : ""));
            const Lines want = interpreted(c);
            use_compiled(background, run_as == 2);
            build_case(c);
            EXPECT_EQ(run(), want);
            if (run_as != 0) continue;
            std::map<int64_t, uint64_t> kinds;
            for (const jit::JitStatRow& r : jit::take_jit_stats())
                if (r.name == callee_of(c) && r.kind <= -10 && r.kind >= -16 && r.operation == 0)
                    kinds[r.kind] += r.count;
            // The loop's first passes run before the process compiles.
            for (const auto& [kind, count] : c.kinds) {
                SCOPED_TRACE(kind);
                EXPECT_LE(kinds[kind], count);
                EXPECT_GE(kinds[kind] + 3, count);
            }
            for (const auto& [kind, count] : kinds) {
                if (!c.kinds.contains(kind)) {
                    EXPECT_EQ(count, 0u) << kind;
                }
            }
        }
    }
}

// A protected counter, and an impure function calling its methods.
constexpr const char* kLevel = R"(
  type counter_t is protected
    procedure add(n : integer);
    impure function total return integer;
  end protected;
  type counter_t is protected body
    variable sum : integer := 0;
    procedure add(n : integer) is
    begin
      sum := (sum + n) mod 65521;
    end procedure;
    impure function total return integer is
    begin
      return sum;
    end function;
  end protected body;
  shared variable counter : counter_t;
  impure function level(n : integer := 2) return integer is
  begin
    counter.add(n);
    return counter.total;
  end function;
  procedure add is begin end procedure;)";

// The frame form hands calls the fast tier cannot make to the general tier, counted by why:
// a default (-12), a method of a protected object (-13: before its code is installed; then its
// code takes the calls, -10), a callee without compiled code (-14:
// impure functions among them). Function calls are made by the interpreter in the middle of
// their statements.
TEST_F(CompiledProcedureCalls, HandedCallsCountTheirTier) {
    const Case rows[] = {
        {"a method of a protected object", kLevel,
         R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      acc := acc + 2; seen := seen + 1; acc := acc - 1; seen := seen - 1;
      counter.add(i);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
         {{kStatObject, 3}, {kStatFast, 30}}},
        {"a callee in the frame form", kTwice, R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      acc := acc + 2; seen := seen + 1; acc := acc - 1; seen := seen - 1;
      twice(acc);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
         // Compiled with the process's code: its fast tier enters the frame form without a frame.
         {{kStatFast, 30}}},
        {"a compiled callee whose variable actual is named twice", kStep, R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      acc := acc + 2; seen := seen + 1; acc := acc - 1; seen := seen - 1;
      step(acc, i, seen);
      step(acc, acc, seen);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
         {{kStatFast, 30}, {kStatRefused, 30}}},
        {"methods of a protected object: a procedure and a function", kLevel, R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      acc := acc + 2; seen := seen + 1; acc := acc - 1; seen := seen - 1;
      counter.add(i);
      seen := counter.total;
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
         {{kStatObject, 5}, {kStatFast, 60}}},
        {"an impure function, with and without its default", kLevel, R"(
    for i in 1 to 20 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      acc := acc + 2; seen := seen + 1; acc := acc - 1; seen := seen - 1;
      seen := level(i);
      acc := acc + seen mod 7;
      if level > 5 then
        acc := acc + 1;
      end if;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
         {{kStatNoTarget, 20}, {kStatDefault, 20}}},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.name);
        const Lines want = interpreted(c);
        use_compiled(false, true);
        build_case(c);
        EXPECT_EQ(run(), want);
        std::map<int64_t, uint64_t> kinds;
        for (const jit::JitStatRow& r : jit::take_jit_stats())
            if (r.kind <= -10 && r.kind >= -16 && r.operation == 0) kinds[r.kind] += r.count;
        for (const auto& [kind, count] : c.kinds) {
            EXPECT_LE(kinds[kind], count);
            EXPECT_GE(kinds[kind] + 3, count);
        }
        EXPECT_EQ(kinds.size(), c.kinds.size());
    }
}

// A frame-form callee of compiled process code: the fast tier enters it without a frame (kind
// -10); where its code leaves an operation to the interpreter, the interpreter makes that
// operation on a frame the code's words fill (kind -20 at the operation), goes on with the call
// there and enters the code again after it, and the out and inout words come back from that
// frame. Nothing is made twice: reports come once, a failure after a report is reported at its
// place once. Also with the first runtime calls of every entry bailing out (VEXA_JIT_FAULT).
TEST_F(CompiledProcedureCalls, TheFastTierGoesOnWhereAFrameFormCalleeLeft) {
    constexpr const char* kNoisy = R"(
  procedure noisy(n : in integer; acc : inout integer; last : out integer) is
    variable s : integer := 0;
  begin
    for i in 0 to n mod 4 loop
      s := s + i * 3;
    end loop;
    if n mod 7 = 0 then
      report "noisy " & integer'image(n) & " " & integer'image(acc);
    end if;
    acc := (acc + s) mod 1000;
    last := s + n;
  end procedure;)";
    struct Row {
        Case c;
        uint64_t left;  // calls of the first procedure whose code left an operation (kind -20)
    };
    const Row rows[] = {
        {{"reports on some calls", kNoisy, R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      noisy(i, acc, seen);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
          {{kStatFast, 30}}},
         4},
        {{"an out word outside its actual's subtype after a report", kNoisy, R"(
    for i in 1 to 30 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      noisy(i * 21, acc, small);
      acc := acc + small mod 5;
    end loop;
    report "not reached";)",
          {{kStatFast, 24}}},
         23},
        {{"a failure after a report", R"(
  procedure risky(n : in integer; acc : inout integer) is
    variable s : integer := n;
  begin
    s := s * 2;
    if n mod 5 = 0 then
      report "risky " & integer'image(n);
    end if;
    acc := acc + 100 / (n - 12);
  end procedure;)",
          R"(
    for i in 1 to 20 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      risky(i, acc);
      acc := acc + seen mod 5;
    end loop;
    report "not reached";)",
          // The division by zero: the code gives the call up before any effect.
          {{kStatFast, 11}, {kStatRefused, 1}}},
         2},
        {{"byte arrays: a string and a vector", R"(
  procedure tagged(s : in string; v : in bit_vector(3 downto 0); n : in integer; acc : inout integer) is
    variable k : integer := s'length;
  begin
    k := k + n + s'left * 10 + v'left * 100;
    if n mod 5 = 0 then
      report s & " " & integer'image(k) & " " & integer'image(s'left) & " " & integer'image(v'left);
    end if;
    if v(3) = '1' then
      k := k + 1;
    end if;
    acc := (acc + k) mod 1000;
  end procedure;)",
          R"(
    for i in 1 to 20 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      tagged("hello", "1011", i, acc);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
          // Four calls leave their reports to the interpreter; the test of v(3) reads the frame.
          {{kStatFast, 20}, {kStatRefused, 1}}},
         7},
        {{"a frame-form callee calling another", R"(
  procedure inner(n : in integer; r : inout integer) is
    variable t : integer := n;
  begin
    t := t * 3 + r;
    if n mod 4 = 0 then
      report "inner " & integer'image(t);
    end if;
    r := t mod 1000;
  end procedure;
  procedure outer(n : in integer; acc : inout integer; last : out integer) is
    variable s : integer := n;
  begin
    s := s + 1;
    inner(s, acc);
    if n mod 6 = 0 then
      report "outer " & integer'image(acc);
    end if;
    last := s;
  end procedure;)",
          R"(
    for i in 1 to 24 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      outer(i, acc, seen);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);)",
          {{kStatFast, 24}}},
         6},
    };
    for (const Row& row : rows) {
        const Case& c = row.c;
        SCOPED_TRACE(c.name);
        for (uint32_t fault = 0; fault <= 4; ++fault) {
            SCOPED_TRACE(fault);
            const Lines want = interpreted(c);
            use_compiled(false, true);
            jit::JitSettings s = jit::jit_settings();
            s.fault = fault;
            use(s);
            build_case(c);
            EXPECT_EQ(run(), want);
            std::map<int64_t, uint64_t> kinds;
            uint64_t left = 0;
            for (const jit::JitStatRow& r : jit::take_jit_stats()) {
                if (r.name != callee_of(c)) continue;
                if (r.kind == -20) left += r.count;
                if (r.kind <= -10 && r.kind >= -16 && r.operation == 0) kinds[r.kind] += r.count;
            }
            if (fault != 0) continue;
            // The loop's first passes run before the process compiles.
            for (const auto& [kind, count] : c.kinds) {
                EXPECT_LE(kinds[kind], count);
                EXPECT_GE(kinds[kind] + 3, count);
            }
            EXPECT_EQ(kinds.size(), c.kinds.size());
            EXPECT_GE(left + 3, row.left);
            EXPECT_LE(left, row.left);
        }
    }
}

// The interpreter runs a procedure that compiled code hands over to its end: a wait, or an
// endless loop, fails the call.
TEST_F(CompiledProcedureCalls, ProceduresRunToTheirEndForCompiledCode) {
    struct Run {
        const char* proc;
        const char* error;  // "" when it returns
    };
    const Run runs[] = {
        {"fine", ""},
        {"waits", "internal error: a procedure called from compiled code waited (please report)"},
        {"spins", "a procedure called from compiled code ran 1000 operations without returning: is a loop "
                  "endless?"},
        {"nested", "a procedure called from compiled code ran 1000 operations without returning: is a loop "
                   "endless?"},
    };
    build(R"(entity top is end entity;
architecture a of top is
  procedure fine is variable n : integer := 0; begin n := n + 1; end procedure;
  procedure waits is begin wait for 1 ns; end procedure;
  procedure spins is variable n : integer := 0; begin loop n := (n + 1) mod 5; end loop; end procedure;
  procedure nested is begin fine; spins; end procedure;
begin
  p: process begin wait; end process;
end architecture;
)",
          {"p"});
    const uint64_t saved = step_budget();
    set_step_budget(1000);
    ExecCtx ctx{kernel_->state, *interp_, states_[0]->info};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.proc);
        const DeclId d = decl_named(r.proc, sema::DeclKind::Subprogram);
        auto code = sim::subprogram_code(*interp_, d);
        ASSERT_TRUE(code.has_value());
        const auto* sub = db().decls[d].get_if<sema::SubprogramData>();
        Frame caller = new_frame(states_[0]->body, Rc<DeclScope>::make());
        Frame callee = new_call_frame(*code, caller.decl_scope, *interp_, d, sub->body.body->region, caller);
        std::expected<Frame, std::string> done = run_procedure_frame(ctx, std::move(callee));
        if (*r.error == 0) {
            EXPECT_TRUE(done.has_value());
        } else {
            ASSERT_FALSE(done.has_value());
            EXPECT_NE(done.error().find(r.error), std::string::npos) << done.error();
        }
    }
    set_step_budget(saved);
}

// A process in the frame form whose procedure never returns: the procedure's direct form spends
// its budget, and the interpreter's run of the call for compiled code reports the endless loop
// at the callee's loop.
TEST_F(CompiledProcedureCalls, AnEndlessProcedureFailsTheCall) {
    const uint64_t saved = step_budget();
    set_step_budget(100000);
    jit::JitSettings s;
    s.hot = 1;
    s.background = false;
    s.dbody = 0;
    use(s);
    build(R"(entity top is end entity;
architecture a of top is
  procedure spin(n : in integer; r : out integer) is
    variable i : integer := 0;
  begin
    while n > 0 loop i := (i + 1) mod 7; end loop;
    r := i;
  end procedure;
begin
  p: process
    variable acc, seen : integer := 0;
  begin
    for i in 0 to 5 loop
      spin(i - 4, seen);
      acc := acc + seen; acc := acc + 1; acc := acc + 2; acc := acc + 3;
      acc := acc + 4; acc := acc + 5; acc := acc + 6; acc := acc + 7;
    end loop;
    wait;
  end process;
end architecture;
)",
          {"p"});
    const Lines got = run();
    set_step_budget(saved);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("t.vhd:6:"), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("a procedure called from compiled code ran 100000 operations without returning"),
              std::string::npos)
        << got[0];
}

TEST(CallChain, PopGivesTheTagOfWordsPushedWithTheSameCount) {
    RtState st;
    jit::RtContext rc;
    rc.state = &st;
    std::array<uint64_t, 3> words{7, 8, 9}, back{};
    EXPECT_EQ(vexa_rt_chain_pop(&rc, reinterpret_cast<uint64_t>(back.data()), 3), static_cast<uint64_t>(-1));
    EXPECT_EQ(vexa_rt_chain_push(&rc, 42, reinterpret_cast<uint64_t>(words.data()), 3, 5), 0u);
    EXPECT_EQ(vexa_rt_chain_push(&rc, 43, reinterpret_cast<uint64_t>(words.data()), 2, 5), 0u);
    // A count that differs drops the record.
    EXPECT_EQ(vexa_rt_chain_pop(&rc, reinterpret_cast<uint64_t>(back.data()), 3), static_cast<uint64_t>(-1));
    EXPECT_EQ(back, (std::array<uint64_t, 3>{}));
    EXPECT_EQ(vexa_rt_chain_pop(&rc, reinterpret_cast<uint64_t>(back.data()), 3), 42u);
    EXPECT_EQ(back, words);
    EXPECT_EQ(vexa_rt_chain_pop(&rc, reinterpret_cast<uint64_t>(back.data()), 0), static_cast<uint64_t>(-1));
}

// Stands in for a procedure's direct code that reports and then gives up inside the fast tier:
// the general tier may not make the call again (the report would come twice), so the process
// fails with the internal error at the call.
int32_t callee_reports_then_gives_up(jit::RtContext* rc, uint64_t*, uint64_t*, int64_t) {
    static const std::string kText = "made by the callee's code";
    vexa_rt_report_bytes(rc, reinterpret_cast<uint64_t>(kText.data()), kText.size(), 0, 0, 0, 0);
    rc->bail_out = 1;
    return 1;
}

TEST_F(CompiledProcedureCalls, ACalleeThatGivesUpAfterAnEffectIsAnInternalError) {
    const Case c{"effect then give-up", kStep, R"(
    for i in 1 to 3 loop
      step(acc, i, seen);
      report integer'image(seen);
      wait for 1 ns;
    end loop;)",
                 {}};
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.dbody = 0;
    use(s);
    build_case(c);
    ASSERT_EQ(run(testing::kNs / 2).size(), 1u);
    ASSERT_TRUE(interp_->jit_units);
    ASSERT_EQ(interp_->jit_units->proc_sites.size(), 1u);
    static uint64_t entry = reinterpret_cast<uint64_t>(&callee_reports_then_gives_up);
    interp_->jit_units->proc_sites[0].slot = &entry;
    const Lines lines = run();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("note: 1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("made by the callee's code"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(kStoppedAfterEffect), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace vexa::sim
