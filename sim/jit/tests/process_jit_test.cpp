// Processes run through the compiled tier: the same reports as the interpreter, compiled code
// only where a loop got hot, and no generator mapped by a run that compiles nothing.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/units.h"

#include <algorithm>

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

class ProcessJitRun : public testing::JitFixture {
protected:
    // The output of `body` interpreted, after checking that its compiled run under `s` prints the
    // same, with nothing on standard error and one function compiled.
    std::vector<std::string> compiled_equals_interpreted(const std::string& body,
                                                         const jit::JitSettings& s) {
        std::vector<std::string> interpreted = interpreted_then(body, s);
        ::testing::internal::CaptureStderr();
        const std::vector<std::string> compiled = run();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(compiled, interpreted);
        EXPECT_EQ(jit::compile_stats().functions, 1u);
        return interpreted;
    }
};

jit::JitSettings off() {
    jit::JitSettings s;
    s.enabled = false;
    return s;
}

// Compiling at the first check, at once on this thread.
jit::JitSettings eager() {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    return s;
}

// Compiling at the first check, in the frame form only, with the reasons on.
jit::JitSettings frame_form(bool ops = false) {
    jit::JitSettings s = eager();
    s.dbody = 0;
    s.why = true;
    s.why_ops = ops;
    return s;
}

// A process of one integer variable, `assigns` assignments to it that compile, `reports` reports
// that the interpreter makes and a final wait: 1 + assigns + reports + 1 counted operations.
std::string counted_body(int assigns, int reports) {
    std::string body = "  p: process\n    variable a : integer := 0;\n  begin\n";
    for (int k = 0; k < assigns; ++k) body += "    a := a + 1;\n";
    for (int k = 0; k < reports; ++k) body += "    report to_string(real(a), 3);\n";
    return body + "    wait;\n  end process;\n";
}

TEST_F(ProcessJitRun, CompiledLoopsReportWhatTheInterpreterReports) {
    struct Case {
        const char* name;
        const char* body;
        uint64_t compiles;  // with every loop compiled at its first check
    };
    const Case cases[] = {
        {"nested loops", R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 30 loop
      for i in 0 to 99 loop s := (s + i * k) mod 1009; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
)", 1},
        {"while, next, exit and case", R"(  p: process
    variable n, a, b : integer := 0;
  begin
    while n < 500 loop
      n := n + 1;
      next when n mod 5 = 0;
      case n mod 3 is
        when 0 => a := a + n;
        when 1 to 2 => b := b - 1;
        when others => null;
      end case;
      exit when a > 20000;
    end loop;
    report integer'image(n) & " " & integer'image(a) & " " & integer'image(b);
    wait;
  end process;
)", 1},
        {"a range error in a hot loop", R"(  p: process
    variable x : natural := 40;
  begin
    for k in 1 to 30 loop
      for i in 1 to 3 loop x := x - 1; end loop;
    end loop;
    wait;
  end process;
)", 1},
        {"waits inside the loop", R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 5 loop
      for i in 1 to 50 loop s := s + i; end loop;
      wait for 1 ns;
    end loop;
    report integer'image(s);
    wait;
  end process;
)", 1},
        {"no loop, a report the interpreter makes", R"(  p: process
    variable s : integer := 1;
  begin
    s := s * 7;
    report to_string(real(s), 3);
    wait;
  end process;
)", 0},
        // The frame form takes a straight process whose every operation compiles.
        {"no loop, every operation compiled", R"(  p: process
    variable s : integer := 1;
  begin
    s := s * 7;
    report integer'image(s);
    wait;
  end process;
)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines interpreted = interpreted_then(c.body, eager());
        EXPECT_EQ(run(), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, c.compiles);
    }
}

TEST_F(ProcessJitRun, ARunThatCompilesNothingMapsNoGenerator) {
    // ctest runs each test in a process of its own; after other tests here it cannot tell.
    if (jit::llvm_module_mapped()) GTEST_SKIP() << "an earlier test in this process compiled";
    use(jit::JitSettings{});
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for i in 1 to 3 loop n := n + i; end loop;
    wait for 5 ns;
    report integer'image(n);
    wait;
  end process;
)",
              {"p"});
    EXPECT_EQ(run(), (Lines{"5 ns (delta 0) t.vhd:8:12: note: 6"}));
    EXPECT_EQ(jit::compile_stats().functions, 0u);
    EXPECT_FALSE(jit::llvm_module_mapped());
    // The first compile maps it.
    use(eager());
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for k in 1 to 3 loop
      for i in 1 to 3 loop n := n + i; end loop;
    end loop;
    wait;
  end process;
)",
              {"p"});
    run();
    EXPECT_EQ(jit::compile_stats().functions, 1u);
    EXPECT_TRUE(jit::llvm_module_mapped());
}

TEST_F(ProcessJitRun, ProcessesWithEqualCodeShareOneCompile) {
    use(eager());
    jit::reset_compile_stats();
    build_top(R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 4 loop
      for i in 1 to 5 loop s := s + i * k; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
  q: process
    variable s : integer := 0;
  begin
    for k in 1 to 4 loop
      for i in 1 to 5 loop s := s + i * k; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
)",
              {"p", "q"});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:9:12: note: 150", "0 (delta 0) t.vhd:18:12: note: 150"}));
    EXPECT_EQ(jit::compile_stats().functions, 1u);
    // One code, an entry state of each process's own, where its activations start.
    for (const auto& p : states_) {
        EXPECT_TRUE(has_compiled_code(p->jit.get()));
        EXPECT_NE(p->jit_run, nullptr);
    }
    EXPECT_NE(states_[0]->jit_run, states_[1]->jit_run);
}

// The reasons the frame form gives under VEXA_JIT_WHY, and what it compiles.
TEST_F(ProcessJitRun, FrameFormReasons) {
    std::string many = "  p: process\n    variable v0";
    for (int k = 1; k < 4097; ++k) many += fmt::format(", v{}", k);
    many += " : integer := 0;\n  begin\n    v0 := v1 + 1;\n    wait;\n  end process;\n";
    struct Case {
        const char* name;
        std::string body;
        std::string stderr_text;  // its start
        uint64_t compiles;
    };
    const Case cases[] = {
        {"a real local", R"(  p: process
    variable r : real := 1.5;
    variable n : integer := 0;
  begin
    n := n + 1;
    r := r * 2.0;
    wait;
  end process;
)", "", 1},
        {"a type declared in the process", R"(  p: process
    type small is range 0 to 3;
    variable n : integer := 0;
  begin
    n := n + 1;
    wait;
  end process;
)", "[jit] p: declaration small\n", 0},
        {"constants, variables, subprograms and labels pass", R"(  p: process
    constant c : integer := 3;
    variable n : integer := 0;
    function twice(x : integer) return integer is begin return 2 * x; end function;
  begin
    outer: for i in 1 to 2 loop
      n := n + c;
    end loop outer;
    wait;
  end process;
)", "", 1},
        {"4097 slots", many, "[jit] p: 0 parameters\n", 0},
        {"15 counted, 1 interpreted", counted_body(12, 1), "", 1},
        {"15 counted, 2 interpreted", counted_body(11, 2), "[jit] p: 2 of 15 operations would be interpreted\n", 0},
        {"16 counted, 2 interpreted", counted_body(12, 2), "", 1},
        {"16 counted, 3 interpreted", counted_body(11, 3), "[jit] p: 3 of 16 operations would be interpreted\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines interpreted = interpreted_then(c.body, frame_form());
        ::testing::internal::CaptureStderr();
        const Lines compiled = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compiled, interpreted);
        EXPECT_EQ(err.substr(0, c.stderr_text.size()), c.stderr_text);
        if (c.stderr_text.empty()) {
            EXPECT_EQ(err, "");
        }
        EXPECT_EQ(jit::compile_stats().functions, c.compiles);
    }
}

// The direct process form counts what it hands over among the operations it counts (its end is
// neither): a process whose counted operations all leave is refused with their true number.
TEST_F(ProcessJitRun, DirectFormCountsWhatItHandsOver) {
    const struct {
        const char* name;
        const char* body;
        const char* stderr_text;  // a line of it
    } cases[] = {
        {"two waits", "  p: process\n  begin\n    wait for 1 ns;\n    wait;\n  end process;\n",
         "[jit] p: 2 of 2 operations would be interpreted\n"},
        {"a call that may wait",
         "  p: process\n    procedure w is\n      procedure inner is begin wait for 1 ns; end procedure;\n"
         "    begin inner; end procedure;\n  begin\n    w;\n    wait;\n  end process;\n",
         "[jit] p: 2 of 2 operations would be interpreted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jit::JitSettings s = eager();
        s.dbody = 2;
        s.why = true;
        const Lines interpreted = interpreted_then(c.body, s);
        ::testing::internal::CaptureStderr();
        const Lines compiled = run();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(compiled, interpreted);
        EXPECT_NE(err.find(c.stderr_text), std::string::npos) << err;
    }
}

// Signs and abs on literals are constants: processes that use them compile in the frame form
// (one report among 8 counted operations), with the interpreter's values and range failures.
TEST_F(ProcessJitRun, SignedLiteralsCompileInTheFrameForm) {
    struct Case {
        const char* name;
        const char* statements;
    };
    const Case cases[] = {
        {"a negative literal", "    n := -3;\n"},
        {"a negative initial value", "    n := n + 1;\n"},
        {"a negative operand", "    n := n + (-4);\n    n := n * (-2);\n"},
        {"abs and plus", "    n := abs (-6) + n;\n    n := +2 - n;\n"},
        {"a negative physical literal", "    t := t + (-2 ns);\n    n := n - 1;\n"},
        {"a negative bound in a condition", "    if n > -5 then n := -1; end if;\n"},
        {"a negative value out of range", "    s := -11;\n"},
        {"the lowest integer", "    n := -2147483647 - 1;\n    n := n + 1;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = fmt::format(R"(  p: process
    variable n : integer := -3;
    variable t : time := -5 ns;
    variable s : integer range -10 to 10 := 0;
  begin
{}    n := n + 1;
    n := n - 2;
    n := n * 3;
    report integer'image(n) & " " & time'image(t) & " " & integer'image(s);
    wait;
  end process;
)", c.statements);
        compiled_equals_interpreted(body, frame_form());
    }
}

// Operators outside the integer programs, assertions and reports with literal messages compile
// natively: the output is the interpreter's, failures included, and nothing is handed over.
TEST_F(ProcessJitRun, ScalarOperatorsAndReportsCompileInTheFrameForm) {
    struct Case {
        const char* name;
        const char* statements;
    };
    const Case cases[] = {
        {"sign and abs of a variable", "    n := -n;\n    n := abs n + (-n);\n"},
        {"the negation of the lowest integer fails", "    m := -m;\n"},
        {"abs of the lowest integer fails", "    m := abs m;\n"},
        {"boolean operators", "    b := (n > 2 and not b) or (n < -7 xor b);\n    b := b nand (n /= 0);\n"
                              "    b := b nor b;\n    b := b xnor (n = 1);\n"},
        {"minimum and maximum", "    n := minimum(n, 2) + maximum(n, -9);\n"},
        {"physical arithmetic", "    t := -t * 3;\n    t := abs t / 2;\n    n := t / 1 ns;\n"},
        {"a physical overflow", "    t := t * 9223372036854775807;\n"},
        {"a conversion", "    n := natural(abs n) + integer(k);\n"},
        {"a conversion out of range", "    n := natural(n) + 1;\n"},
        {"the time now", "    if now >= 0 ns then n := n + 1; end if;\n"},
        {"an assertion that holds", "    assert n < 100;\n"},
        {"an assertion without report", "    assert n > 100;\n"},
        {"an assertion with a message", "    assert b report \"b is false\" severity warning;\n"},
        {"a severity from a variable", "    sv := error;\n    assert false report \"computed\" severity sv;\n"},
        {"a failure stops the run", "    report \"stop\" severity failure;\n    n := n + 5;\n"},
        {"messages with images", "    assert n < 100 report \"n = \" & integer'image(n);\n"
                                 "    report \"n + 1 is \" & integer'image(n + 1) & '.';\n"},
        {"a report", "    report \"plain\";\n    report \"noted\" severity note;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = fmt::format(R"(  p: process
    variable n : integer := -3;
    variable m : integer := -2147483647 - 1;
    variable sv : severity_level := note;
    variable k : natural := 7;
    variable t : time := -5 ns;
    variable b : boolean := false;
  begin
{}    n := n + 1;
    report integer'image(n) & " " & time'image(t) & " " & boolean'image(b) & " " & integer'image(m);
    wait;
  end process;
)", c.statements);
        const Lines interpreted = compiled_equals_interpreted(body, frame_form());
        // Without the reasons the cheap refusal before translating runs too: it must not refuse.
        jit::JitSettings quiet = frame_form();
        quiet.why = false;
        EXPECT_EQ(interpreted_then(body, quiet), interpreted);
        EXPECT_EQ(run(), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, 1u);
    }
}

TEST_F(ProcessJitRun, FrameFormNamesEachInterpretedOperation) {
    use(frame_form(true));
    build_top(counted_body(12, 1), {"p"});
    ::testing::internal::CaptureStderr();
    run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[jit] p: operation 13 interpreted: Report { ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

// Integer expressions that do not compile are evaluated by the interpreter in place; where
// something after an effect could still leave the statement, or an effect would run where VHDL
// skips it, the interpreter evaluates the statement's whole value (or drives the whole
// assignment); a statement is handed over whole when an evaluation could change a local.
TEST_F(ProcessJitRun, EvaluatedExpressionsAndTheStatementsHandedOver) {
    struct Case {
        const char* statement;
        int handed;  // operations handed to the interpreter
    };
    const Case cases[] = {
        {"if noisy(a) = 9 then y := 1; end if;", 0},
        {"small := noisy(a);", 0},
        {"y := noisy(a) + 1;", 0},
        {"y := y - 2 * noisy(a);", 0},
        {"if a > 100 and noisy(a) = 9 then y := 2; end if;", 0},
        {"if noisy(a) < 100 and a > 9 then y := 3; end if;", 0},
        {"if noisy(a) / 2 = 4 then y := 6; end if;", 0},
        {"if own = 20 then y := 4; end if;", 1},
        {"y := own + 1;", 1},
        {"if s'last_value = 0 then y := 5; end if;", 0},
        {"s <= noisy(a);", 0},
        {"s <= noisy(a) after 1 ns, noisy(a + 1) after 2 ns;", 0},
        {"s <= own;", 1},
        // Records and integer arrays assigned from what the interpreter evaluates: a call's
        // result, an aggregate with a call in it; a length that does not fit fails as the
        // interpreter's assignment does; a value that changes a local is handed over whole.
        {"pr := make(a); y := pr.x + pr.v(2);", 0},
        {"iv := ramp(a, 3); y := iv(1) + iv(3);", 0},
        {"pr := (noisy(a), (1, 2, 3)); y := pr.x;", 0},
        {"iv := ramp(a, 4);", 0},
        {"iv := (own, 1, 2); y := iv(1);", 1},
        {"pr.v := ramp(a, 3); iv(2) := noisy(a); y := pr.v(2) + iv(2);", 0},
        {"pr := make(pr.x + 1); y := pr.x;", 0},
        {"iv(a mod 3 + 1) := noisy(a); y := iv(1) + iv(2) + iv(3);", 0},
        {"pr.v(own mod 3) := 5;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        std::string body;
        for (int k = 0; k < 12; ++k) body += "      a := a + 1;\n";
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  signal s : integer := 0;
  impure function noisy(n : integer) return integer is
  begin
    report "noisy " & integer'image(n);
    return n mod 10;
  end function;
  type pair is record
    x : integer;
    v : integer_vector(0 to 2);
  end record;
  function make(k : integer) return pair is
  begin
    return (k * 3, (k, -k, k * k));
  end function;
  function ramp(k : integer; n : natural) return integer_vector is
    variable r : integer_vector(1 to n);
  begin
    for i in r'range loop r(i) := i * k; end loop;
    return r;
  end function;
begin
  p: process
    variable a, y : integer := 0;
    variable small : integer range 0 to 9 := 0;
    variable pr : pair;
    variable iv : integer_vector(1 to 3);
    impure function own return integer is
    begin
      a := a + 1;
      return a;
    end function;
  begin
{}    {}
    report integer'image(a) & " " & integer'image(y) & " " & integer'image(small);
    wait;
  end process;
end architecture;
)",
                                               body, c.statement);
        use(off());
        build(design, {"p"});
        const Lines interpreted = run();
        use(frame_form(true));
        jit::reset_compile_stats();
        build(design, {"p"});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(), interpreted);
        const std::string err = ::testing::internal::GetCapturedStderr();
        size_t handed = 0;
        for (size_t at = err.find(" interpreted: "); at != std::string::npos; at = err.find(" interpreted: ", at + 1))
            ++handed;
        EXPECT_EQ(handed, static_cast<size_t>(c.handed)) << err;
        // The process, and `make` or `ramp` when it calls them (their direct forms write the
        // record or integer array where the interpreter's call points).
        const std::string_view st = c.statement;
        const unsigned callees = (st.find("make(") != st.npos ? 1u : 0u) + (st.find("ramp(") != st.npos ? 1u : 0u);
        EXPECT_EQ(jit::compile_stats().functions, 1u + callees) << err;
    }
}

// Each runtime call of an entry that bails out before any effect leaves the work to the
// interpreter, which does it again with the same output.
TEST_F(ProcessJitRun, InjectedFaultsChangeNothing) {
    const char* body = R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 6 loop
      s := s + k;
      report integer'image(s);
      wait for 1 ns;
      if s > 10 then s := s - 3; end if;
    end loop;
    wait;
  end process;
)";
    use(off());
    build_top(body, {"p"});
    const Lines interpreted = run();
    for (uint32_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        jit::JitSettings s = frame_form();
        s.why = false;
        s.fault = n;
        use(s);
        jit::reset_compile_stats();
        build_top(body, {"p"});
        EXPECT_EQ(run(), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, 1u);
    }
}

// The code of a process body is entered at its start and its restart, at the targets of its
// jumps, branches, cases and loops, and after its waits and calls; nowhere else.
TEST_F(ProcessJitRun, ProcessCodeIsEnteredAtTargetsAndAfterWaitsAndCalls) {
    use(off());
    build_top(R"(  p: process
    variable a : integer := 0;
  begin
    a := a + 1;
    if a > 3 then
      a := 0;
    end if;
    report integer'image(a);
    wait for 1 ns;
    a := a + 2;
  end process;
)",
              {"p"});
    const Code& code = *states_[0]->body;
    ASSERT_EQ(code.ops.size(), 9u);
    // 0 declares a; 2 branches to 5 and 4 jumps there; 6 waits; 8 ends.
    ASSERT_EQ(code.ops[2].tag(), CodeOpTag::JumpIfNot);
    ASSERT_EQ(code.ops[4].tag(), CodeOpTag::Jump);
    ASSERT_EQ(code.ops[6].tag(), CodeOpTag::Wait);
    EXPECT_EQ(process_entry_ops(code), (std::vector<uint32_t>{0, 1, 5, 7}));
}

// Compiled code handed back anywhere (every kind of hand-over, and each of the first ten runtime
// calls of an entry bailing out in turn) is entered again at its next entry: the interpreter's
// output, in both forms.
TEST_F(ProcessJitRun, EntriesResumeAfterEveryKindOfHandOver) {
    const std::string decls = R"(entity top is end entity;
architecture a of top is
  signal s, s2 : integer := 0;
  procedure pulse(signal x : out integer; v : integer) is
  begin
    x <= v;
    wait for 1 ns;
  end procedure;
  procedure note(v : integer) is
  begin
    report "v=" & integer'image(v);
  end procedure;
begin
)";
    struct Case {
        const char* what;
        const char* body;
    };
    const Case cases[] = {
        {"back edges when the budget is spent, waits in a loop", R"(  p: process
    variable n : integer := 0;
  begin
    for k in 1 to 3 loop
      while n < 30000 * k loop
        n := n + 1;
        if n mod 9999 = 0 then
          s <= n;
        end if;
      end loop;
      report integer'image(n) & " " & integer'image(s);
      wait for 1 ns;
    end loop;
    wait;
  end process;
)"},
        {"calls that may wait, calls handed over, cases", R"(  p: process
    variable a, b : integer := 0;
  begin
    for k in 1 to 5 loop
      a := a + k;
      b := b + a;
      b := b * 3;
      b := b mod 1000;
      b := b + k;
      b := b - 2;
      b := b * 5;
      b := b mod 777;
      b := b + 1;
      b := b * 2;
      b := b mod 555;
      pulse(s, a);
      note(a + s);
      case a mod 3 is
        when 0 => s2 <= a + 1;
        when 1 => s2 <= a; wait for 0 ns; report "s2 " & integer'image(s2);
        when others => null;
      end case;
      next when a = 6;
      exit when a > 12;
      report "end of pass " & integer'image(k) & " " & integer'image(b);
    end loop;
    wait;
  end process;
)"},
        {"the body's end, declarations before the restart", R"(  p: process
    variable c : integer := 0;
    variable d : integer := 5;
  begin
    c := c + 1;
    wait on s;
    if s > 2 then
      report "p " & integer'image(c) & " " & integer'image(s + d);
    elsif s = 1 then
      s2 <= c;
    end if;
    exit_early: if c = 6 then
      wait;
    end if exit_early;
  end process;
  q: process
  begin
    for k in 1 to 6 loop
      s <= k;
      wait for 1 ns;
    end loop;
    wait;
  end process;
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string design = decls + c.body + "end architecture;\n";
        const std::vector<std::string> labels =
            std::string(c.body).find("  q: process") != std::string::npos ? std::vector<std::string>{"p", "q"}
                                                                          : std::vector<std::string>{"p"};
        use(off());
        build(design, labels);
        const Lines interpreted = run();
        ASSERT_FALSE(interpreted.empty());
        for (uint8_t dbody : {uint8_t{0}, uint8_t{1}})
            for (uint32_t fault = 0; fault <= 10; ++fault) {
                SCOPED_TRACE(fmt::format("dbody {} fault {}", dbody, fault));
                jit::JitSettings s = eager();
                s.dbody = dbody;
                s.fault = fault;
                use(s);
                jit::reset_compile_stats();
                build(design, labels);
                EXPECT_EQ(run(), interpreted);
                EXPECT_GE(jit::compile_stats().functions, 1u);
            }
    }
}

// A condition the interpreter evaluates for compiled code (an impure function that changes a
// variable of the process, which its direct form does not reach) is evaluated once per pass.
TEST_F(ProcessJitRun, InterpretedConditionsAreEvaluatedOnce) {
    const char* body = R"(  p: process
    variable calls, s : integer := 0;
    impure function tick return boolean is
    begin
      calls := calls + 1;
      return calls mod 3 = 0;
    end function;
  begin
    for k in 1 to 30 loop
      s := s + k;
      s := s mod 1000;
      s := s * 3;
      s := s - k;
      s := s mod 977;
      s := s + 1;
      s := s - 1;
      s := s + 2;
      if tick then s := s + 100; end if;
    end loop;
    report integer'image(s) & " " & integer'image(calls);
    wait;
  end process;
)";
    const Lines interpreted = interpreted_then(body, frame_form());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), interpreted);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[jit] tick not compiled: operation 0: VarAssign\n");
    EXPECT_EQ(jit::compile_stats().functions, 1u);
}

// Compiled code that hands back before most waits (here at the call, its first runtime call,
// which the injected fault gives up on every pass) is given up after 64 entries: the process
// goes on interpreted with the same output.
TEST_F(ProcessJitRun, AFrameFormThatKeepsHandingBackIsGivenUp) {
    std::string body = R"(  p: process
    variable s : integer := 0;
    procedure bump(x : inout integer) is begin x := x + 1; end procedure;
  begin
    wait for 1 ns;
)";
    for (int k = 0; k < 26; ++k) body += "    s := (s + " + std::to_string(k) + ") mod 1000;\n";
    body += R"(    if s > 900 then report integer'image(s); end if;
    if now > 200 ns then report "end " & integer'image(s); wait; end if;
    bump(s);
  end process;
)";
    jit::JitSettings s = eager();
    s.dbody = 0;
    s.fault = 1;
    const Lines interpreted = interpreted_then(body, s);
    EXPECT_EQ(run(), interpreted);
    // The process and `bump`.
    EXPECT_EQ(jit::compile_stats().functions, 2u);
    EXPECT_EQ(states_[0]->jit, nullptr);
    EXPECT_EQ(states_[0]->jit_run, nullptr);
}

// An activation that ends compiled at a plain wait leaves the frame behind the words; whatever
// reads the frame next (an operation handed over, the interpreter after the code was given up,
// dropped for the frame form or replaced by a background result) reads the values of now.
TEST_F(ProcessJitRun, FramesLeftBehindAreCaughtUpBeforeTheInterpreterReadsThem) {
    // Ends compiled at `wait for 1 ns` most times; the interpreter reads `n` and `k` for the reals,
    // and for the first report when the second runtime call of an entry bails out (its
    // arguments are handed over first).
    const std::string handover = R"(  p: process
    variable n : integer := 0;
    variable k : integer := 7;
  begin
    n := n + 3;
    k := (k * 5 + n) mod 101;
    if n mod 12 = 0 then report "n " & integer'image(n) & " k " & integer'image(k); end if;
    if n mod 15 = 0 then report to_string(real(n + k), 3); end if;
    if now > 120 ns then report "end " & integer'image(n) & " " & integer'image(k); wait; end if;
    wait for 1 ns;
  end process;
)";
    struct Case {
        const char* name;
        uint8_t dbody;
        uint32_t fault;
        bool background;
        bool keeps_code;  // the process still runs compiled code at the end
    };
    const Case cases[] = {
        {"a hand-over in the middle", 0, 0, false, true},
        {"handed back in the middle", 0, 2, false, true},
        {"given up", 0, 1, false, false},
        {"dropped for the frame form", 2, 1, false, false},
        {"replaced by a background result", 2, 1, true, false},
    };
    use(off());
    build_top(handover, {"p"});
    const Lines interpreted = run();
    ASSERT_GE(interpreted.size(), 9u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jit::JitSettings s = eager();
        s.dbody = c.dbody;
        s.fault = c.fault;
        s.background = c.background;
        s.later_at_once = c.background;
        use(s);
        jit::reset_compile_stats();
        build_top(handover, {"p"});
        // Halfway, then to the end: the values carry across every change of tier.
        Lines half = run(60 * testing::kNs);
        EXPECT_EQ(half, Lines(interpreted.begin(), interpreted.begin() + static_cast<std::ptrdiff_t>(half.size())));
        EXPECT_EQ(run(), interpreted);
        EXPECT_EQ(states_[0]->jit_run != nullptr, c.keeps_code);
    }
}

// The start of a design whose architecture declares `tri`, a function with a loop; its
// statements follow.
const std::string kTriDesign = R"(entity top is end entity;
architecture a of top is
  function tri(n : integer) return integer is
    variable t : integer := 0;
  begin
    for i in 1 to n loop t := t + i; end loop;
    return t;
  end function;
begin
)";

// A unit compiles once it has run the work threshold's operations interpreted, however many
// checks or calls it passed before (or a 16th of it within one activation); a function's work
// counts over all the scopes it is called from. Each design runs under a threshold above its
// work and one below, with the interpreter's output both times.
TEST_F(ProcessJitRun, UnitsCompileOnlyAfterTheirWork) {
    // Twenty calls of `tri`, about 2,600 operations.
    const std::string calls = R"(    variable s : integer := 0;
  begin
    for k in 1 to 20 loop s := (s + tri(50 + k)) mod 1009; end loop;
    report integer'image(s);
    wait;
  end process;
)";
    struct Case {
        const char* name;
        std::string design;  // a whole design, or the statements of `top`'s architecture
        std::vector<std::string> labels;
        const char* skip;  // processes that stay interpreted: their callee's own count decides
        uint64_t below;    // a threshold the work stays under
        uint64_t above;    // one it passes
    };
    const Case cases[] = {
        {"a loop's checks", R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 20 loop
      for i in 0 to 49 loop s := (s + i * k) mod 1009; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
)", {"p"}, "", 1000000, 500},
        // Its work is a 10th of the threshold, in one activation: more than a 16th of it.
        {"a long activation", R"(  p: process
    variable s : integer := 0;
  begin
    for k in 1 to 40 loop
      for i in 0 to 2499 loop s := (s + i * k) mod 1009; end loop;
    end loop;
    report integer'image(s);
    wait;
  end process;
)", {"p"}, "", 100000000, 1000000},
        {"short activations", R"(  p: process
    variable s : integer := 0;
  begin
    s := s + 3;
    if s > 900 then report integer'image(s); wait; end if;
    wait for 1 ns;
  end process;
)", {"p"}, "", 100000, 200},
        {"a function's calls", kTriDesign + "  p: process\n" + calls + "end architecture;\n", {"p"}, "p", 100000, 1000},
        // Each process's calls stay under 4,000, both together pass it: the second one's
        // unit compiles.
        {"a function called from two scopes",
         kTriDesign + "  p: process\n" + calls + "  q: process\n" + calls + "end architecture;\n", {"p", "q"}, "p,q",
         100000, 4000},
    };
    for (const Case& c : cases) {
        for (const bool hot : {false, true}) {
            SCOPED_TRACE(fmt::format("{}, {}", c.name, hot ? "above" : "below"));
            jit::JitSettings s;
            s.background = false;
            if (*c.skip) s.skip = jit::parse_skip_list(c.skip);
            s.hot_work = hot ? c.above : c.below;
            const bool whole = c.design.starts_with("entity");
            use(off());
            whole ? build(c.design, c.labels) : build_top(c.design, c.labels);
            const Lines interpreted = run();
            use(s);
            jit::reset_compile_stats();
            whole ? build(c.design, c.labels) : build_top(c.design, c.labels);
            EXPECT_EQ(run(), interpreted);
            EXPECT_EQ(jit::compile_stats().functions, hot ? 1u : 0u);
        }
    }
}

// A function past the work threshold still waits while its work is under a 32nd of the run's:
// each activation of `p` (which stays interpreted) calls `tri` once beside a loop of `n`
// iterations.
TEST_F(ProcessJitRun, AUnitWithLittleOfTheRunsWorkStaysInterpreted) {
    for (const int n : {20000, 100}) {
        SCOPED_TRACE(n);
        const std::string design = kTriDesign + fmt::format(R"(  p: process
    variable s : integer := 0;
  begin
    for i in 1 to {} loop s := (s + i) mod 1009; end loop;
    s := (s + tri(50)) mod 1009;
    if now > 40 ns then report integer'image(s); wait; end if;
    wait for 1 ns;
  end process;
end architecture;
)", n);
        jit::JitSettings s;
        s.background = false;
        s.skip = jit::parse_skip_list("p");
        s.hot_work = 1000;
        use(off());
        build(design, {"p"});
        const Lines interpreted = run();
        use(s);
        jit::reset_compile_stats();
        build(design, {"p"});
        EXPECT_EQ(run(), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, n == 100 ? 1u : 0u);
    }
}

// The run's first compile loads the code generator: it waits until the unit's rate of work
// promises eight 16ths of the threshold before the stop time. `tri`, called every nanosecond
// (about 100 operations), is counted from its 16th call: 4 ns before a stop at 20 ns is too
// little.
TEST_F(ProcessJitRun, AFirstCompileNeedsWorkAheadBeforeTheStopTime) {
    const std::string design = kTriDesign + R"(  p: process
    variable s : integer := 0;
  begin
    s := (s + tri(50)) mod 1009;
    if now = 35 ns then report integer'image(s); end if;
    if now = 500 ns then report "end"; wait; end if;
    wait for 1 ns;
  end process;
end architecture;
)";
    constexpr uint64_t kNs = 1'000'000;
    const struct {
        uint64_t stop;
        uint32_t compiled;
    } cases[] = {{20 * kNs, 0}, {1000 * kNs, 1}, {UINT64_MAX, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        jit::JitSettings s;
        s.background = false;
        s.skip = jit::parse_skip_list("p");
        s.hot_work = 1000;
        use(off());
        build(design, {"p"});
        const Lines interpreted = run(c.stop);
        use(s);
        jit::reset_compile_stats();
        build(design, {"p"});
        EXPECT_EQ(run(c.stop), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, c.compiled);
    }
}

// Before a stop time a unit's rate of work decides: `tri`, called every nanosecond, makes about
// 5 % of the run's work (the loop of `p`, which stays interpreted, the rest) and compiles once
// its rate promises half the threshold before the stop (a 16th of it, eight times for the first
// compile); `quad`, called twice every 25 ns, never promises a 16th. Without a stop time `tri`
// is too small a share of the run's work.
TEST_F(ProcessJitRun, BeforeAStopTimeTheUnitsRatesDecide) {
    const std::string design = R"(entity top is end entity;
architecture a of top is
  function tri(n : integer) return integer is
    variable t : integer := 0;
  begin
    for i in 1 to n loop t := t + i; end loop;
    return t;
  end function;
  function quad(n : integer) return integer is
    variable t : integer := 0;
  begin
    for i in 1 to n loop t := t + 2 * i; end loop;
    return t;
  end function;
begin
  p: process
    variable s : integer := 0;
  begin
    for i in 1 to 1000 loop s := (s + i) mod 1009; end loop;
    s := (s + tri(50)) mod 1009;
    if now / 1 ns mod 25 = 0 then s := (s + quad(25) + quad(26)) mod 1009; end if;
    if now = 300 ns then report integer'image(s); end if;
    if now = 399 ns then report "end"; wait; end if;
    wait for 1 ns;
  end process;
end architecture;
)";
    constexpr uint64_t kNs = 1'000'000;
    const struct {
        const char* name;
        uint64_t stop;
        const char* skip;
        uint32_t compiled;
    } cases[] = {
        {"tri compiles before a stop time", 400 * kNs, "p", 1},
        {"quad alone does not", 400 * kNs, "p,tri", 0},
        {"without a stop time nothing does", UINT64_MAX, "p", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jit::JitSettings s;
        s.background = false;
        s.skip = jit::parse_skip_list(c.skip);
        s.hot_work = 40000;
        use(off());
        build(design, {"p"});
        const Lines interpreted = run(c.stop);
        use(s);
        jit::reset_compile_stats();
        build(design, {"p"});
        EXPECT_EQ(run(c.stop), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, c.compiled);
    }
}

// Without a stop time a unit compiles once the run has done enough work and the unit its share
// of it, each of its calls running enough operations; before a stop time the rate rule decides
// as before.
TEST_F(ProcessJitRun, WithoutAStopTimeTheWorkSoFarDecides) {
    auto design = [](int iterations) {
        return fmt::format(R"(entity top is end entity;
architecture a of top is
  function heavy(n : integer) return integer is
    variable t : integer := 0;
  begin
    for i in 1 to n loop t := (t + i * 3) mod 1013; end loop;
    return t;
  end function;
  function small(x : integer) return integer is
    variable t : integer := x;
  begin
    for i in 1 to 2 loop t := (t + i) mod 7; end loop;
    return t;
  end function;
  function rare(n : integer) return integer is
    variable t : integer := 0;
  begin
    for i in 1 to n loop t := t + i; end loop;
    return t;
  end function;
begin
  p: process
    variable s : integer := 0;
  begin
    for k in 1 to {} loop
      s := (s + heavy(200)) mod 1009;
      for j in 1 to 40 loop s := (s + small(j)) mod 1009; end loop;
      if k mod 200 = 0 then s := (s + rare(20)) mod 1009; end if;
      wait for 1 ns;
    end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
)",
                           iterations);
    };
    constexpr uint64_t kNs = 1'000'000;
    const struct {
        const char* name;
        int iterations;
        uint64_t stop;
        const char* skip;
        uint32_t compiled;
    } cases[] = {
        {"the unit making most of the work compiles", 800, UINT64_MAX, "p", 1},
        {"not in a short run", 20, UINT64_MAX, "p", 0},
        {"a cold unit does not", 800, UINT64_MAX, "p,heavy,small", 0},
        {"nor one whose calls run few operations", 800, UINT64_MAX, "p,heavy,rare", 0},
        {"before a stop time the rate rule takes the hot unit", 800, 900 * kNs, "p,small", 1},
        {"and leaves the cold one", 800, 900 * kNs, "p,heavy,small", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jit::JitSettings s;
        s.background = false;
        s.skip = jit::parse_skip_list(c.skip);
        s.hot_work = 400'000;  // more than any unit runs: the threshold alone compiles none
        use(off());
        build(design(c.iterations), {"p"});
        const Lines interpreted = run(c.stop);
        use(s);
        jit::reset_compile_stats();
        build(design(c.iterations), {"p"});
        EXPECT_EQ(run(c.stop), interpreted);
        EXPECT_EQ(jit::compile_stats().functions, c.compiled);
    }
}

// The rule without a stop time on its figures (threshold 1,600,000: a 16th is 100,000).
TEST_F(ProcessJitRun, WithoutAStopTimeTheRuleWeighsWorkShareAndCalls) {
    const struct {
        const char* name;
        bool compiled_any;
        uint64_t work, calls, run_work;
        bool hot;
    } cases[] = {
        {"a later compile: a 16th of the threshold", true, 100'000, 100, 800'000, true},
        {"less work", true, 99'999, 100, 800'000, false},
        {"the run has not done 8 16ths yet", true, 100'000, 100, 799'999, false},
        {"less than a 32nd of the run", true, 100'000, 100, 3'200'032, false},
        {"16 operations a call", true, 100'000, 6'250, 800'000, true},
        {"fewer", true, 100'000, 6'251, 800'000, false},
        {"the first compile needs 8 times the work", false, 799'999, 100, 800'000, false},
        {"and gets it", false, 800'000, 100, 800'000, true},
        {"and an 8th of the run", false, 800'000, 100, 6'400'008, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JitUnits units;
        units.compiled_any = c.compiled_any;
        EXPECT_EQ(open_run_hot(units, c.work, c.calls, c.run_work, 1'600'000), c.hot);
    }
}

TEST_F(ProcessJitRun, SkippedUnitsStayInterpreted) {
    jit::JitSettings s = eager();
    s.skip = jit::parse_skip_list("Q, P");
    use(s);
    jit::reset_compile_stats();
    build_top(R"(  p: process
    variable n : integer := 0;
  begin
    for k in 1 to 3 loop
      for i in 1 to 3 loop n := n + i; end loop;
    end loop;
    report integer'image(n);
    wait;
  end process;
)",
              {"p"});
    EXPECT_EQ(run(), (Lines{"0 (delta 0) t.vhd:9:12: note: 18"}));
    EXPECT_EQ(jit::compile_stats().functions, 0u);
}


// A process that calls a procedure that may wait leaves its code at each call and goes on
// compiled after it: in every form, with the procedure compiled or interpreted, over more calls
// than the bail-out rule looks at, the process keeps its code and prints what the interpreter
// prints. Leaving at such a call counted as a bail-out would drop the code after 64 entries.
TEST_F(ProcessJitRun, CallsThatMayWaitKeepTheProcessCompiled) {
    const std::string design = R"(entity top is end entity;
architecture a of top is
  procedure tick(n : natural; variable acc : inout integer) is
  begin
    for i in 1 to n loop
      wait for 1 ns;
      acc := acc + i;
    end loop;
  end procedure;
begin
  p: process
    variable acc, sum : integer := 0;
  begin
    for k in 0 to 199 loop
      sum := sum + k mod 7;
      tick(k mod 3, acc);
      sum := sum + acc mod 5;
    end loop;
    report integer'image(sum) & " " & integer'image(acc);
    wait;
  end process;
end architecture;
)";
    struct Form {
        const char* name;
        uint8_t dbody;  // 0: the frame form and no resumable procedures; 2: the direct form
        bool framed;
    };
    const Form forms[] = {{"direct form, resumable procedure", 2, false},
                          {"frame form, interpreted procedure", 0, false},
                          {"resumable procedure, framed procedures", 1, true}};
    jit::JitSettings off_settings;
    off_settings.enabled = false;
    use(off_settings);
    build(design, {"p"});
    const std::vector<std::string> want = run();
    ASSERT_EQ(want, (Lines{"199 ns (delta 0) t.vhd:19:12: note: 993 265"}));
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        jit::JitSettings s = eager();
        s.dbody = f.dbody;
        s.framed = f.framed;
        use(s);
        build(design, {"p"});
        EXPECT_EQ(run(), want);
        ASSERT_EQ(states_.size(), 1u);
        EXPECT_TRUE(has_compiled_code(states_[0]->jit.get()));
        EXPECT_NE(states_[0]->jit_run, nullptr);
    }
}

// Functions of the design returning byte arrays, called inside the values assigned to a
// variable: each call site whose scalar arguments fix the result's length takes a version of the
// function compiled for them, and the process's code keeps the statement; a length the call site
// leaves open, a result too long for the caller's scratch bytes or a local too long for the byte
// arena stays with the interpreter.
// (e2e jit_byte_results drives signals with the same kinds of values.)
TEST_F(ProcessJitRun, ByteArrayResultsOfUserFunctionsStayInCompiledValues) {
    struct Row {
        const char* name;
        const char* target;  // the subtype of variable t
        const char* value;
        const char* image;  // of t, reported after each assignment
        // Null: the assignment stays compiled; else a line the reasons hold ("": none asked).
        const char* why;
    };
    const Row rows[] = {
        {"length 0", "std_ulogic_vector(7 downto 0)", "fill(x, 0) & k", "to_string(t)", nullptr},
        {"length 1", "std_ulogic_vector(8 downto 0)", "fill(x, 1) & k", "to_string(t)", nullptr},
        {"length 8, assigned straight", "std_ulogic_vector(7 downto 0)", "fill(x, 8)",
         "to_string(t)", nullptr},
        {"length 33", "std_ulogic_vector(32 downto 0)", "fill(not x, 33)", "to_string(t)", nullptr},
        {"null ranges between slices", "std_ulogic_vector(7 downto 0)",
         "fill(x, 0) & k(7 downto 4) & fill(not x, 0) & k(3 downto 0) & fill('1', 0)",
         "to_string(t)", nullptr},
        {"a `to` result", "bit_vector(1 to 5)", "up(b, 5)", "to_string(t)", nullptr},
        {"`downto` results chosen by a case", "std_ulogic_vector(3 downto 0)",
         "pick(k, k(1 downto 0)) & pick(k, k(3 downto 2))", "to_string(t)", nullptr},
        {"a string", "string(1 to 3)", "name(x)", "t", nullptr},
        {"a result passed to another call", "std_ulogic_vector(7 downto 0)",
         "rev(fill(x, 4) & k(3 downto 0))", "to_string(t)", nullptr},
        // Under each injected fault (below) the callee's runtime call may give the call up
        // after the result's bytes began.
        {"a runtime call of the callee after its result began", "unsigned(7 downto 0)",
         "bump(unsigned(k))", "to_string(t)", nullptr},
        {"lengths the call site leaves open", "std_ulogic_vector(7 downto 0)",
         "fill(x, n) & fill(not x, 8 - n)", "to_string(t)", ""},
        {"length 600, its bytes in the byte arena", "std_ulogic_vector(599 downto 0)",
         "fill(x, 600)", "to_string(t(599 downto 596))", nullptr},
        {"length 4000", "std_ulogic_vector(3999 downto 0)", "fill(not x, 4000)",
         "to_string(t(3 downto 0))", nullptr},
        {"a result longer than the caller's scratch bytes", "std_ulogic_vector(4999 downto 0)",
         "fill(x, 5000)", "to_string(t(4999 downto 4996))", ""},
        {"a local longer than the arena takes", "std_ulogic_vector(69999 downto 0)",
         "fill(x, 70000)", "to_string(t(3 downto 0))",
         "fill not compiled: a byte-array local too large"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string design = fmt::format(R"(library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity top is end entity;
architecture a of top is
  function bump(u : unsigned(7 downto 0)) return unsigned is
    variable r : unsigned(7 downto 0);
  begin
    r := u;
    r(0) := '1';
    r := r + 3;
    return r;
  end function;
  function fill(d : std_ulogic; n : natural) return std_ulogic_vector is
    variable v : std_ulogic_vector(n - 1 downto 0);
  begin
    v := (others => d);
    return v;
  end function;
  function up(b : bit; n : natural) return bit_vector is
    variable v : bit_vector(1 to n);
  begin
    v := (others => b);
    v(1) := '1';
    return v;
  end function;
  function pick(vec : std_ulogic_vector(7 downto 0); sel : std_ulogic_vector(1 downto 0)) return std_ulogic_vector is
    variable r : std_ulogic_vector(1 downto 0);
  begin
    case sel is
      when "00" => r := vec(1 downto 0);
      when "01" => r := vec(3 downto 2);
      when "10" => r := vec(5 downto 4);
      when others => r := vec(7 downto 6);
    end case;
    return r;
  end function;
  function name(d : std_ulogic) return string is
    variable s : string(1 to 3);
  begin
    s := (others => '-');
    if d = '1' then s := "one"; end if;
    return s;
  end function;
  function rev(d : std_ulogic_vector(7 downto 0)) return std_ulogic_vector is
    variable r : std_ulogic_vector(7 downto 0);
  begin
    for i in 0 to 7 loop
      r(7 - i) := d(i);
    end loop;
    return r;
  end function;
begin
  p: process
    variable t : {};
    variable x : std_ulogic := '0';
    variable b : bit := '0';
    variable n : natural := 3;
    variable k : std_ulogic_vector(7 downto 0) := "00011011";
  begin
    for i in 0 to 5 loop
      x := not x;
      b := not b;
      n := (n + 1) mod 9;
      k := k(6 downto 0) & k(7);
      t := {};
      wait for 1 ns;
      report {};
    end loop;
    wait;
  end process;
end architecture;
)",
                                               row.target, row.value, row.image);
        jit::JitSettings s = frame_form(true);
        s.stats = true;
        (void)jit::take_jit_stats();
        const std::string err = compiled_stderr(design, s);
        // The interpreter made no operation of the loop (an interpreted step counts as kind -1).
        bool stepped = false;
        for (const jit::JitStatRow& r : jit::take_jit_stats()) stepped = stepped || r.kind == -1;
        if (!row.why) {
            // Every function called compiled, and no operation interpreted.
            EXPECT_EQ(err.find("not compiled"), std::string::npos) << err;
            EXPECT_FALSE(stepped) << err;
        } else
            EXPECT_NE(err.find(row.why), std::string::npos) << err;
        compare_faults_and_noviews(design, s);
        s.dbody = 2;
        compiled_stderr(design, s);
    }
}

}  // namespace
}  // namespace vexa::sim

namespace vexa::sim {
namespace {

// A process's loop calling functions and procedures of integer_vector and record parameters
// with its variables and aggregates: its compiled code passes them as words (the vectors by the
// address of their elements, the records as flat images) to the callees' direct forms, which
// pass their own parameters and record fields on. Each row's last call fails inside a callee or
// on its argument, as the interpreter reports it.
TEST_F(ProcessJitRun, IntegerArraysAndRecordsGoToCompiledCallsAsWords) {
    struct Row {
        const char* name;
        const char* last;  // the call that ends the run
    };
    const Row rows[] = {
        {"an index outside the vector", "acc := acc + item(w, k - 4);"},
        {"a vector of another length than the constrained formal", "acc := acc + first4(w);"},
        {"a result outside its subtype", "n := small(r);"},
        {"an index outside the vector in a procedure", "pick(d, 5, n);"},
        {"a vector of another length than the procedure's formal", "pick(w, 1, n);"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string design = fmt::format(R"(entity top is end entity;
architecture a of top is
  type pair is record
    x : integer;
    c : character;
    v : integer_vector(0 to 2);
    b : bit_vector(3 downto 0);
  end record;
  type outer is record
    p : pair;
    k : natural;
  end record;
  subtype vec4 is integer_vector(1 to 4);
  function total(a : integer_vector) return integer is
    variable s : integer := 0;
  begin
    for i in a'range loop
      s := s + a(i) * (i - a'low + 1);
    end loop;
    return s + a'length * 1000 + a'left;
  end function;
  function first4(a : vec4) return integer is
  begin
    return a(1) * 1000 + a(4) + a'left * 7;
  end function;
  function item(a : integer_vector; i : integer) return integer is
  begin
    return a(i);
  end function;
  function weigh(p : pair) return integer is
  begin
    return p.x + p.v(0) * 2 + p.v(2) * 5 + character'pos(p.c) + bit'pos(p.b(3)) * 100;
  end function;
  function small(p : pair) return natural is
  begin
    return 40 - p.x;
  end function;
  function both(a : integer_vector; o : outer) return integer is
  begin
    return total(a) + weigh(o.p) * 3 + o.k + item(a, a'right);
  end function;
  procedure pick(a : vec4; i : integer; s : out integer) is
  begin
    s := a(i) + a'left * 100;
  end procedure;
  procedure weigh_into(p : pair; acc : inout integer) is
  begin
    acc := (acc + weigh(p) + p.x) mod 1000003;
  end procedure;
  procedure sum_into(a : integer_vector; o : outer; s : out integer) is
    variable t : integer := 0;
  begin
    for i in a'range loop
      t := t + a(i);
    end loop;
    weigh_into(o.p, t);
    s := t + o.k;
  end procedure;
begin
  p: process
    variable acc : integer := 0;
    variable n : natural := 0;
    variable w : integer_vector(0 to 4) := (3, 1, 4, 1, 5);
    variable d : integer_vector(7 downto 4) := (9, 2, 6, 5);
    variable e : integer_vector(1 to 0);
    variable r : pair := (7, 'k', (1, 2, 3), "1010");
    variable o : outer := ((2, 'a', (4, 5, 6), "0101"), 11);
  begin
    for k in 0 to 9 loop
      w(k mod 5) := w(k mod 5) + k;
      d(4 + k mod 4) := k * 3;
      r.x := r.x + k;
      o.k := k;
      acc := (acc + total(w) + total(d) + total(e) + first4(d)) mod 1000003;
      acc := (weigh((k, 'z', (k, k + 1, k + 2), "1111")) + acc + weigh(r) + both(w, o)) mod 1000003;
      weigh_into(r, acc);
      sum_into(d, o, n);
      pick(d, 1 + k mod 4, n);
      acc := (acc + n) mod 1000003;
      if k = 9 then
        report integer'image(acc);
        {}
      end if;
    end loop;
    wait;
  end process;
end architecture;
)",
                                               row.last);
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build(design, {"p"});
        const Lines want = run();
        ASSERT_EQ(want.size(), 2u);
        ASSERT_NE(want[1].find("failure"), std::string::npos);
        for (const uint8_t dbody : {0, 2}) {
            SCOPED_TRACE(dbody);
            jit::JitSettings s = eager();
            s.dbody = dbody;
            s.stats = true;
            use(s);
            (void)jit::take_jit_stats();
            build(design, {"p"});
            EXPECT_EQ(run(), want);
            ASSERT_EQ(states_.size(), 1u);
            EXPECT_TRUE(has_compiled_code(states_[0]->jit.get()));
            // No call of the loop went to the interpreter.
            for (const jit::JitStatRow& r : jit::take_jit_stats())
                EXPECT_FALSE(r.kind >= -16 && r.kind <= -12 && r.name != "item" && r.name != "first4" &&
                             r.name != "small" && r.name != "pick")
                    << r.name << " " << r.kind;
        }
    }
}


// The operation limit counts a run that compiles nothing as the interpreter does: a process
// calls a STRING function whose frame form a skip list must keep from compiling (its loop and
// its calls make the activation's work), with the budget at what the interpreter needs and one
// under it. A frame form counts each operation it hands over in the caller's activation, so
// one compiled under `*` made the activation need 10901 instead of 10353. Compiled code counts
// a call's body at less than the interpreter: the eager run passes at that budget.
TEST_F(ProcessJitRun, TheOperationLimitCountsARunThatCompilesNothingAsTheInterpreter) {
    const std::string design = R"(library ieee;
use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  function pad_el(value : std_ulogic_vector) return std_ulogic is
  begin
    if value'length > 0 and value(value'left) = 'Z' then return 'Z'; end if;
    return '0';
  end function;
  function digits(value : std_ulogic_vector; bpd : positive) return string is
    constant nd : natural := (value'length + bpd - 1) / bpd;
    constant pad : std_ulogic_vector(1 to nd * bpd - value'length) := (others => pad_el(value));
    constant v : std_ulogic_vector(0 to nd * bpd - 1) := pad & To_X01Z(value);
    variable r : string(1 to nd);
    variable d : natural;
  begin
    for i in 0 to nd - 1 loop
      d := 0;
      for j in 0 to bpd - 1 loop
        if v(i * bpd + j) = '1' then d := d * 2 + 1; else d := d * 2; end if;
      end loop;
      r(i + 1) := character'val(character'pos('0') + d);
    end loop;
    return r;
  end function;
begin
  p: process
    variable x : std_ulogic_vector(10 downto 0) := "00100100011";
    variable c : natural := 0;
  begin
    for k in 1 to 300 loop
      if digits(x, 4)(1) = '1' then c := c + 1; end if;
    end loop;
    report integer'image(c);
    wait;
  end process;
end architecture;
)";
    const Lines done{"0 (delta 0) t.vhd:34:12: note: 300"};
    const Lines spent{"0 (delta 0): failure: the process ran 22804 operations without waiting: is a "
                      "`wait` missing in a loop? (in process p)"};
    constexpr uint64_t kNeeded = 11403;  // the interpreter's least budget for the activation
    jit::JitSettings def;
    def.background = false;
    def.hot_work = jit::kDefaultHotWork;
    jit::JitSettings skip_default = def, skip_eager = eager();
    skip_default.skip = skip_eager.skip = jit::parse_skip_list("*");
    struct Case {
        const char* name;
        jit::JitSettings s;
        uint64_t budget;
        const Lines& out;
    };
    const Case cases[] = {
        {"off, at", off(), kNeeded, done},
        {"off, one under", off(), kNeeded - 1, spent},
        {"default, at", def, kNeeded, done},
        {"default, one under", def, kNeeded - 1, spent},
        {"skip *, at", skip_default, kNeeded, done},
        {"skip *, one under", skip_default, kNeeded - 1, spent},
        {"skip *, eager, at", skip_eager, kNeeded, done},
        {"skip *, eager, one under", skip_eager, kNeeded - 1, spent},
        {"eager, at", eager(), kNeeded, done},
    };
    const uint64_t saved = step_budget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.s);
        set_step_budget(c.budget);
        jit::reset_compile_stats();
        build(design, {"p"});
        EXPECT_EQ(run(), c.out);
        if (!c.s.skip.empty()) {
            EXPECT_EQ(jit::compile_stats().functions, 0u);
        }
    }
    set_step_budget(saved);
}

}  // namespace
}  // namespace vexa::sim
