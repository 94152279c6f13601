// Function calls run by the interpreter: arguments, defaults, results, the operation limit,
// the call-depth limit, nested subprograms and the steady-state allocation of a call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/thread.h"
#include "sim/interp/calls.h"
#include "sim/interp/procedures.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/tests/alloc_counter.h"
#include "sim/interp/tests/interp_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

class FunctionCalls : public testing::InterpFixture {
protected:
    // Runs process `p` of an architecture with `decls` and the process body `body` (its
    // declarations first).
    Lines run_process(std::string_view decls, std::string_view body) {
        build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                          "  p: process\n{}\n  end process;\nend architecture;\n",
                          decls, body),
              {"p"});
        if (::testing::Test::HasFatalFailure()) return {};
        return run();
    }
};

constexpr std::string_view kFact = R"(
  function fact(n : natural) return natural is
  begin
    if n = 0 then return 1; end if;
    return n * fact(n - 1);
  end function;)";

TEST_F(FunctionCalls, RecursiveFunction) {
    Lines got = run_process(kFact, R"(  begin
    report "5! = " & integer'image(fact(5));
    report "0! = " & integer'image(fact(0));
    wait;)");
    ASSERT_EQ(got.size(), 2u) << fmt::format("{}", fmt::join(got, "\n"));
    EXPECT_EQ(got[0], "0 (delta 0) t.vhd:12:12: note: 5! = 120");
    EXPECT_EQ(got[1], "0 (delta 0) t.vhd:13:12: note: 0! = 1");
}

// Results and arguments are fitted to their subtypes; each failure names the value and the
// subtype, located at the statement that made the call or returned.
TEST_F(FunctionCalls, ArgumentsAndResultsAreChecked) {
    struct Case {
        std::string_view call;
        std::string_view message;
    };
    const Case cases[] = {
        {"fact(-1)", "value -1 is out of the range of subtype NATURAL"},
        {"minus(0)", "value -1 is out of the range of subtype NATURAL"},
    };
    for (const Case& c : cases) {
        Lines got = run_process(fmt::format(R"({}
  function minus(n : natural) return natural is
  begin
    return n - 1;
  end function;)", kFact),
                                fmt::format(R"(    variable i : integer;
  begin
    i := {};
    wait;)", c.call));
        ASSERT_EQ(got.size(), 1u) << c.call;
        EXPECT_NE(got[0].find(c.message), std::string::npos) << got[0];
        EXPECT_NE(got[0].find("(in process p)"), std::string::npos) << got[0];
    }
}

// Functions whose body is one integer expression over their parameters: values, nested calls,
// and each fault worded and located as in any other body (inside the function for its own
// operations, at the call for argument and result subtypes).
constexpr std::string_view kSmall = R"(
  function mix(a, b : integer) return integer is
  begin
    return (a * 31 + b) mod 1000003;
  end function;
  function quot(a, b : integer) return integer is
  begin
    return a / b;
  end function;
  function dec(n : natural) return natural is
  begin
    return n - 1;
  end function;
  function up(n : positive) return integer is
  begin
    return n + 1;
  end function;
  function scaled(a : integer) return integer is
  begin
    return a * 65536;
  end function;
  function deep(n : integer) return integer is
  begin
    return up(1) + deep(n + 1);
  end function;)";

TEST_F(FunctionCalls, SmallBodies) {
    struct Case {
        std::string_view call;
        std::string_view line;
    };
    const Case cases[] = {
        {"mix(mix(1, 2), mix(3, 4))", "0 (delta 0) t.vhd:31:12: note: 1120"},
        {"quot(-7, 2) + quot(7, -2)", "0 (delta 0) t.vhd:31:12: note: -6"},
        {"quot(1, 0)", "0 (delta 0): failure: [t.vhd:10:12] division by zero (in process p)"},
        {"dec(0)",
         "0 (delta 0): failure: [t.vhd:31:12] value -1 is out of the range of subtype NATURAL "
         "(0 to 2147483647) (in process p)"},
        {"up(0)",
         "0 (delta 0): failure: [t.vhd:31:12] value 0 is out of the range of subtype POSITIVE "
         "(1 to 2147483647) (in process p)"},
        {"scaled(40000)",
         "0 (delta 0): failure: [t.vhd:31:12] value 2621440000 is out of the range of subtype "
         "INTEGER (-2147483648 to 2147483647) (in process p)"},
    };
    for (const Case& c : cases) {
        Lines got = run_process(kSmall, fmt::format(R"(  begin
    report integer'image({});
    wait;)", c.call));
        ASSERT_EQ(got.size(), 1u) << c.call;
        EXPECT_EQ(got[0], c.line) << c.call;
    }
    // The depth limit stops the innermost call, however small its body (on a stack large
    // enough for the whole depth).
    Lines got;
    auto t = platform::spawn_thread("deep", size_t(64) << 20, [&] {
        got = run_process(kSmall, R"(  begin
    report integer'image(deep(0));
    wait;)");
    });
    ASSERT_TRUE(t.has_value());
    ASSERT_TRUE(t->join().has_value());
    ASSERT_EQ(got.size(), 1u);
#ifdef __SANITIZE_ADDRESS__
    EXPECT_NE(got[0].find("calls deep, more than the interpreter allows"), std::string::npos)
        << got[0];
#else
    EXPECT_EQ(got[0], fmt::format("0 (delta 0): failure: [t.vhd:26:12] the call of `up` would nest "
                                  "{} calls deep, more than the interpreter allows: is a "
                                  "recursion endless? (in process p)",
                                  kMaxCallDepth + 1));
#endif
}

TEST_F(FunctionCalls, OpenActualsTakeTheirDefaults) {
    Lines got = run_process(R"(
  function add(a : integer; b : integer := 7) return integer is
  begin
    return a + b;
  end function;)",
                            R"(  begin
    report integer'image(add(1)) & " " & integer'image(add(1, 2)) & " " & integer'image(add(b => 3, a => 1));
    wait;)");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "0 (delta 0) t.vhd:11:12: note: 8 3 4");
}

TEST_F(FunctionCalls, UnconstrainedArraysInAndOut) {
    Lines got = run_process(R"(
  function reversed(s : bit_vector) return bit_vector is
    variable r : bit_vector(s'range);
  begin
    for i in s'range loop
      r(i) := s(s'left + s'right - i);
    end loop;
    return r;
  end function;
  function ones(n : natural) return bit_vector is
    variable r : bit_vector(1 to n) := (others => '1');
  begin
    return r;
  end function;)",
                            R"(    variable v : bit_vector(3 downto 0) := "1100";
  begin
    v := reversed(v);
    report to_string(v) & " " & to_string(ones(3)) & " " & integer'image(ones(5)'length);
    wait;)");
    ASSERT_EQ(got.size(), 1u) << fmt::format("{}", fmt::join(got, "\n"));
    EXPECT_NE(got[0].find("note: 0011 111 5"), std::string::npos) << got[0];
}

// A function declared inside another body reaches that body's variables and parameters
// through its static link.
TEST_F(FunctionCalls, NestedSubprogramsSeeTheirEnclosingBody) {
    Lines got = run_process(R"(
  function outer(a : integer) return integer is
    constant base : integer := 100;
    function inner(b : integer) return integer is
    begin
      return base + a + b;
    end function;
  begin
    return inner(1) + inner(2);
  end function;)",
                            R"(    variable k : integer := 5;
    impure function plus_k(x : integer) return integer is
    begin
      return x + k;
    end function;
  begin
    report integer'image(outer(10)) & " " & integer'image(plus_k(1));
    k := 6;
    report integer'image(plus_k(1));
    wait;)");
    ASSERT_EQ(got.size(), 2u) << fmt::format("{}", fmt::join(got, "\n"));
    EXPECT_NE(got[0].find("note: 223 6"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("note: 7"), std::string::npos) << got[1];
}

TEST_F(FunctionCalls, EndWithoutReturn) {
    Lines got = run_process(R"(
  function f(n : integer) return integer is
  begin
    if n > 0 then return n; end if;
  end function;)",
                            R"(  begin
    report integer'image(f(1));
    report integer'image(f(0));
    wait;)");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1],
              "0 (delta 0): failure: [t.vhd:12:12] the end of function `f` was reached without a "
              "return statement (in process p)");
}

constexpr std::string_view kSpin = R"(
  function spin(n : integer) return integer is
    variable i : integer := n;
  begin
    while true loop
      i := i + 1;
    end loop;
  end function;)";

TEST_F(FunctionCalls, EndlessLoopHitsTheOperationLimit) {
    const uint64_t saved = step_budget();
    set_step_budget(1000);
    Lines got = run_process(kSpin, R"(  begin
    report integer'image(spin(1));
    wait;)");
    set_step_budget(saved);
    ASSERT_EQ(got.size(), 1u);
    // Located inside the function, not at the call.
    EXPECT_EQ(got[0],
              "0 (delta 0): failure: [t.vhd:7:11] a function ran 1000 operations without returning: "
              "is a loop endless? (in process p)");
}

// With a budget of 0 every interpreted call fails at its first operation.
TEST_F(FunctionCalls, ZeroBudgetFailsTheFirstOperation) {
    build(fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                      "  p: process begin wait; end process;\nend architecture;\n",
                      kSpin),
          {"p"});
    ProcessInfo info;
    ExecCtx ctx{kernel_->state, *interp_, info};
    DeclId spin = DeclId(0);
    for (uint32_t i = 0; i < db().decls.size(); ++i)
        if (db().text(db().decls[DeclId(i)].name) == "spin") spin = DeclId(i);
    auto code = sim::subprogram_code(*interp_, spin);
    ASSERT_TRUE(code.has_value());
    Frame caller = scratch_frame(*interp_, Rc<DeclScope>::make());
    Frame callee = new_frame(*code, Rc<DeclScope>::make());
    scope_set_slot(*callee.scope, 0, Value::of_int(1));
    const uint64_t saved = step_budget();
    set_step_budget(0);
    EvalResult r = run_function(ctx, std::move(callee));
    set_step_budget(saved);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(),
              "[t.vhd:5:14] a function ran 0 operations without returning: is a loop endless?");
}

TEST_F(FunctionCalls, CalleeWithoutBody) {
    build(R"(package nb is
  function later(n : integer) return integer;
end package;
use work.nb.all;
entity top is end entity;
architecture a of top is
begin
  p: process
  begin
    report integer'image(later(1));
    wait;
  end process;
end architecture;
)",
          {"p"});
    Lines got = run();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0],
              "0 (delta 0): failure: [t.vhd:10:12] subprogram `later` has no body (is its package "
              "body analyzed?) (in process p)");
}

constexpr std::string_view kEndless = R"(
  function forever(n : integer) return integer is
  begin
    return forever(n + 1) + 1;
  end function;)";

// An endless recursion ends with an ordinary error naming the function and the depth; the run
// goes on to its end (the process fails).
TEST_F(FunctionCalls, EndlessRecursionHitsTheDepthLimit) {
    Lines got = run_process(kEndless, R"(  begin
    report integer'image(forever(0));
    wait;)");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("failure: [t.vhd:6:12] the call of `forever` would nest "),
              std::string::npos)
        << got[0];
    EXPECT_NE(got[0].find("calls deep, more than the interpreter allows: is a recursion "
                          "endless? (in process p)"),
              std::string::npos)
        << got[0];
    EXPECT_EQ(call_depth(), 0u);
}

// Procedures called from a function run on a heap stack: an endless recursion among them ends
// at the procedure depth limit.
TEST_F(FunctionCalls, EndlessProcedureRecursionInAFunction) {
    Lines got = run_process(R"(
  procedure down(n : integer) is
  begin
    down(n + 1);
  end procedure;
  function f(n : integer) return integer is
  begin
    down(n);
    return n;
  end function;)",
                            R"(  begin
    report integer'image(f(0));
    wait;)");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], fmt::format("0 (delta 0): failure: [t.vhd:6:5] the call of `down` would nest "
                                  "{} procedure calls deep, more than the interpreter allows: is a "
                                  "recursion endless? (in process p)",
                                  kMaxProcedureDepth + 1));
}

// On a thread with the GUI's 64 MiB stack the full depth is reached without running out of
// stack.
TEST_F(FunctionCalls, EndlessRecursionOnTheGuiStack) {
    Lines got;
    auto t = platform::spawn_thread("deep", size_t(64) << 20, [&] {
        got = run_process(kEndless, R"(  begin
    report integer'image(forever(0));
    wait;)");
    });
    ASSERT_TRUE(t.has_value());
    ASSERT_TRUE(t->join().has_value());
    ASSERT_EQ(got.size(), 1u);
#ifdef __SANITIZE_ADDRESS__
    // Sanitized frames are several times larger: the stack guard stops the recursion first,
    // with the same error.
    EXPECT_NE(got[0].find("calls deep, more than the interpreter allows"), std::string::npos)
        << got[0];
#else
    EXPECT_NE(got[0].find(fmt::format("would nest {} calls deep", kMaxCallDepth + 1)),
              std::string::npos)
        << got[0];
#endif
}

TEST_F(FunctionCalls, SteadyStateCallAllocatesNothing) {
    build(fmt::format(R"(entity top is end entity;
architecture a of top is
{}
  function add(a, b : integer) return integer is
  begin
    return a + b;
  end function;
begin
  p: process
    variable n : integer := 0;
  begin
    wait for 1 ns;
    n := add(n, fact(3));
  end process;
end architecture;
)",
                      kFact),
          {"p"});
    ProcessState& p = *states_[0];
    kernel::KernelState& k = kernel_->state;
    for (int i = 0; i < 10; ++i) (void)p.run(k);
    testing::AllocCounter counter;
    for (int i = 0; i < 1000; ++i) (void)p.run(k);
    EXPECT_EQ(counter.count(), 0u);
    const uint32_t slot = *p.frames[0].code->slots->find(p.frames[0].code->slots->order[0]);
    EXPECT_EQ(as_int(*scope_get_slot(*p.frames[0].scope, slot)), 6 * 1009);
}

TEST_F(FunctionCalls, CallsTakeThePlannedRouteOnce) {
    Lines got = run_process(kFact, R"(  begin
    for i in 1 to 3 loop
      report integer'image(fact(i));
    end loop;
    wait;)");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[2].find("note: 6"), std::string::npos);
    // One code per subprogram, shared by every call.
    EXPECT_EQ(interp_->subprogram_codes.size(), 1u);
}

// Procedures called from a function run on the function's own stack: their out parameters are
// copied back, and a wait among them fails the call (a wait analysis cannot see: the
// procedure's body is in a package body).
TEST_F(FunctionCalls, ProceduresCalledFromFunctions) {
    build(R"(package pk is
  procedure pause;
end package;
package body pk is
  procedure pause is
  begin
    wait for 1 ns;
  end procedure;
end package body;
use work.pk.all;
entity top is end entity;
architecture a of top is
  procedure split(x : in integer; q, r : out integer) is
  begin
    q := x / 10;
    r := x mod 10;
  end procedure;
  function digit_sum(x : integer) return integer is
    variable q, r : integer;
  begin
    split(x, q, r);
    return q + r;
  end function;
  impure function waits return integer is
  begin
    pause;
    return 1;
  end function;
begin
  p: process
  begin
    report integer'image(digit_sum(47));
    report integer'image(waits);
    wait;
  end process;
end architecture;
)",
          {"p"});
    Lines got = run();
    ASSERT_EQ(got.size(), 2u) << fmt::format("{}", fmt::join(got, "\n"));
    EXPECT_NE(got[0].find("note: 11"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("a function cannot wait (in process p)"), std::string::npos)
        << got[1];
}

// Method functions run in their object's scope; two objects keep their own variables.
TEST_F(FunctionCalls, MethodFunctionsOfProtectedObjects) {
    Lines got = run_process(R"(
  type counter_t is protected
    procedure add(n : integer);
    impure function get return integer;
    impure function next_value return integer;
  end protected;
  type counter_t is protected body
    variable c : integer := 0;
    procedure add(n : integer) is begin c := c + n; end procedure;
    impure function get return integer is begin return c; end function;
    impure function next_value return integer is
    begin
      add(1);
      return get;
    end function;
  end protected body;
  shared variable a, b : counter_t;)",
                            R"(  begin
    a.add(5);
    report integer'image(a.next_value) & " " & integer'image(a.get) & " " & integer'image(b.get);
    wait;)");
    ASSERT_EQ(got.size(), 1u) << fmt::format("{}", fmt::join(got, "\n"));
    EXPECT_NE(got[0].find("note: 6 6 0"), std::string::npos) << got[0];
}

}  // namespace
}  // namespace vexa::sim
