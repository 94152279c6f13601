// Inlining of calls in compiled processes and functions: each case runs interpreted, then
// compiled at the first loop check, and must report the same lines; the JIT's lines on standard
// error name what was inlined and why a callee was not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

// One row of the test's table, filled by position: a row that sets a late field such as `skip`
// must spell out the earlier ones, while trailing fields fall back to their defaults. `want` and
// `never` are plain substrings looked for in what the compiled run writes to standard error.
struct Case {
    const char* name;
    std::string decls;        // the architecture's
    std::string proc_decls;   // the process's
    const char* stmts;        // inside `for k in 1 to 40 loop ... end loop;`
    // Passed on as `inline_budget` unchanged. The rows expect nested functions to be inlined at 0
    // too; a nonzero value is used where the reason for refusing a callee has to appear.
    uint64_t budget = 0;      // VEXA_JIT_INLINE
    std::vector<std::string> want;   // parts of standard error
    std::vector<std::string> never = {};  // not in standard error
    // Set before the interpreted run as well, so both runs are cut off by the same limit.
    uint64_t steps = 0;              // the step budget, 0 for the default
    const char* skip = "";           // VEXA_JIT_SKIP
};

// A function of `ops` operations: its local, an assertion (which the function form does not
// take: nothing is compiled), `s := s + 1;` lines, its return and its end.
std::string long_function(const char* name, int ops) {
    // With the local as operation 0, the assertion is operation 1, which is the index the row of
    // 1024 operations expects in the refusal. It gets that far only if the size check has let the
    // function through.
    std::string body = "      assert s > 0 severity note;\n";
    // The other four operations are the local, the assertion, the return and the end: 1025 gives
    // 1021 additions and 1024 gives 1020. Below 4 no addition is made and the function still has
    // four.
    for (int i = 0; i < ops - 4; ++i) body += "      s := s + 1;\n";
    return fmt::format("    function {}(x : integer) return integer is\n      variable s : integer := x;\n"
                       "    begin\n{}      return s;\n    end function;\n",
                       name, body);
}

// Goes into the process's declarations, which makes `h` a nested function. Called with `k mod 8`
// it takes 0 to 7: for 7 it returns 28, and for 0 the range `1 to 0` is null, so the loop is
// skipped and 0 comes back.
constexpr const char* kSum = R"(
    function h(n : integer) return integer is
      variable s : integer := 0;
    begin
      for i in 1 to n loop s := s + i; end loop;
      return s;
    end function;)";

class Inlining : public testing::JitFixture {
protected:
    // Puts the row's pieces into one design. `acc` is declared after `proc_decls`, so the row's
    // functions cannot refer to it and reach it only through their results. It is reported once,
    // after all forty passes, so one line carries the sum of every call; the final `wait` keeps
    // the process from starting over.
    std::string text(const Case& c) const {
        return fmt::format("entity top is end entity;\narchitecture a of top is\n{}\nbegin\n"
                           "  p: process\n{}\n    variable acc : integer := 0;\n  begin\n"
                           "    for k in 1 to 40 loop\n{}\n    end loop;\n"
                           "    report integer'image(acc);\n    wait;\n  end process;\nend architecture;\n",
                           c.decls, c.proc_decls, c.stmts);
    }
};

// Several rows change behaviour late in the loop, so good passes come before the bad one. `q`
// divides 100 by 40 - k: k = 36 gives 25, but k = 37 gives 33, outside 0 to 30, so the range error
// comes before the division by zero that k = 40 would bring. `spin` stops ending at k = 31, where
// its step budget of 100000 has to cut it off, and `down` gets 30 - 31 = -1 for a natural at the
// same k. `rd`'s assertion starts failing at k = 30.
const Case kCases[] = {
    {"a nested function is inlined; the architecture's is not under a budget", R"(
  function g(n : integer) return integer is
  begin
    return n + 1;
  end function;)",
     kSum, "      acc := acc + h(k mod 8) + g(k);", 10,
     {"[jit] h inlined (", "[jit] g not inlinable: declared in a Architecture region\n"}},
    {"without a budget nothing says why a callee is not inlined", R"(
  function g(n : integer) return integer is
  begin
    return n + 1;
  end function;)",
     kSum, "      acc := acc + h(k mod 8) + g(k);", 0, {"[jit] h inlined ("}, {"not inlinable"}},
    {"a nested function of 1025 operations is too large", "", long_function("big", 1025),
     "      acc := acc + big(k);", 2000, {"[jit] big: too large to inline\n"}, {"big inlined"}},
    {"one of 1024 operations passes the size check", "", long_function("big", 1024), "      acc := acc + big(k);",
     2000, {"[jit] big: operation 1 of the function to inline: "}, {"too large"}},
    {"a recursive nested function is inlined once", "", R"(
    function r(n : natural) return natural is
    begin
      if n = 0 then return 0; end if;
      return n + r(n - 1);
    end function;)",
     "      acc := acc + r(k mod 6) * 2 + r(k mod 3);", 0, {"[jit] r inlined ("}},
    {"three levels deep at most", "", R"(
    function f4(n : integer) return integer is begin return n + 4; end function;
    function f3(n : integer) return integer is begin return f4(n) + 3; end function;
    function f2(n : integer) return integer is begin return f3(n) + 2; end function;
    function f1(n : integer) return integer is begin return f2(n) + 1; end function;)",
     "      acc := acc + f1(k);", 0, {"[jit] f3 inlined (", "[jit] f2 inlined (", "[jit] f1 inlined ("},
     {"f4 inlined"}},
    {"errors in an inlined body are the interpreter's", R"(
  subtype small is integer range 0 to 30;)", R"(
    function q(a, b : integer) return small is
      variable r : integer;
    begin
      r := a / b;
      return r;
    end function;)",
     "      acc := acc + q(100, 40 - k);", 0, {"[jit] q inlined ("}},
    {"an endless loop in an inlined body", "", R"(
    function spin(n : integer) return integer is
      variable i : integer := 0;
    begin
      while n > 30 loop i := (i + 1) mod 7; end loop;
      return i + n;
    end function;)",
     "      acc := acc + spin(k);", 0, {"[jit] spin inlined ("}, {}, 100000},
    {"a function the skip list names is not inlined", "", R"(
    function twice(n : integer) return integer is
    begin
      return n * 2;
    end function;)",
     "      acc := acc + twice(k);", 0, {}, {"twice inlined"}, 0, "twice"},
    {"byte-array arguments are inlined; one of another length than a body relies on is not", "", R"(
    function weigh(v : bit_vector) return integer is
      variable n : integer := 0;
    begin
      for i in v'range loop
        if v(i) = '1' then n := n + i; end if;
      end loop;
      return n * 100 + v'left * 10 + v'right;
    end function;
    function pat(v : bit_vector) return integer is
    begin
      if (v & "1") = "0111" then return 7; end if;
      return v'length;
    end function;
    function last(s : string) return integer is
    begin
      return character'pos(s(s'right)) + s'length;
    end function;
    variable b : bit_vector(5 downto 0) := "101100";
    variable t : string(1 to 4) := "abcd";)",
     "      b := b(4 downto 0) & b(5);\n      acc := acc + weigh(b) + weigh(b(3 downto 1)) + weigh(\"110\") + "
     "pat(b(2 downto 0)) + pat(b) + last(t) + last(t(1 to k mod 4 + 1));",
     0, {"[jit] weigh inlined (", "[jit] pat inlined (", "[jit] last inlined ("}},
    {"procedure calls in an inlined body: scalars and an inout vector", R"(
  procedure step(acc : inout integer; by : in integer; seen : out natural) is
  begin
    acc := (acc * 3 + by) mod 1009;
    seen := acc mod 7;
  end procedure;
  procedure flip(v : inout bit_vector; k : integer) is
  begin
    for i in v'range loop
      if (i + k) mod 3 = 0 then v(i) := not v(i); end if;
    end loop;
  end procedure;)", R"(
    function u(n : integer) return integer is
      variable a : integer := n;
      variable h : natural := 0;
      variable t : bit_vector(0 to 5) := "011010";
    begin
      step(a, n, h);
      flip(t, n);
      flip(t(2 to 4), h);
      if t(1) = '1' then a := a + 100; end if;
      return a + h;
    end function;)",
     "      acc := acc + u(k);", 0, {"[jit] u inlined (", "[jit] step: ", "[jit] flip: "}},
    {"an error in a procedure an inlined body calls", R"(
  procedure down(x : in natural; acc : inout integer) is
  begin
    acc := acc - x;
  end procedure;)", R"(
    function d(n : integer) return integer is
      variable a : integer := 0;
    begin
      down(30 - n, a);
      return a;
    end function;)",
     "      acc := acc + d(k);", 0, {"[jit] d inlined (", "[jit] down: "}},
    {"a body the function form does not take", "", R"(
    function rd(n : integer) return integer is
    begin
      assert n < 30 report "big" severity note;
      return n + 1;
    end function;)",
     "      acc := acc + rd(k);", 0, {"[jit] rd: operation 0 of the function to inline: "}, {"rd inlined"}},
};

// Runs each row twice in the same thread, first with the JIT off to get the expected lines, then
// with the row's settings. Only the second run's standard error is searched.
TEST_F(Inlining, InlinedCallsReportWhatTheInterpreterReports) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Kept so that a row's small budget does not carry over to the next row; it is put back
        // once both runs are over.
        const uint64_t saved = step_budget();
        if (c.steps) set_step_budget(c.steps);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        // The design is built anew for each run, since after the first one process `p` has reached
        // its `wait` and would have nothing left to do.
        build(text(c), {"p"});
        const Lines want = run();
        jit::JitSettings s;
        // With no warm-up, the loop is compiled from its first check, so nearly all of the forty
        // passes test compiled code.
        s.hot = 0;
        // Compiling in the foreground makes the JIT's lines come out during `run`, while standard
        // error is being captured.
        s.background = false;
        s.inline_budget = c.budget;
        s.why = true;
        s.trace = true;
        s.skip = jit::parse_skip_list(c.skip);
        use(s);
        build(text(c), {"p"});
        ::testing::internal::CaptureStderr();
        // The capture opens after the build and closes right after the run, so `err` holds just
        // what this run wrote.
        const Lines got = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        set_step_budget(saved);
        // Lines are compared whole and in order, so a run that ends early must also stop at the
        // same point as the interpreter.
        EXPECT_EQ(got, want);
        // A failure prints the whole captured text next to the missing part, since the JIT's
        // reason for refusing is usually what explains it.
        for (const std::string& w : c.want) EXPECT_NE(err.find(w), std::string::npos) << w << "\n" << err;
        for (const std::string& w : c.never) EXPECT_EQ(err.find(w), std::string::npos) << w << "\n" << err;
    }
}

}  // namespace
}  // namespace vexa::sim
