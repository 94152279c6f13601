// Procedure calls with REAL parameters from compiled processes and subprograms: in, out and
// inout REALs beside integers, defaults, subtype checks on the way in and on the way back, and
// the calls that stay the interpreter's (against the interpreter).

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

using namespace jit;

// Runs one small VHDL design per table row: the row's statements go into process p, whose calls
// pass REALs to procedures declared in the same architecture. Each design is first run with
// default JIT settings; its standard error then shows which calls were compiled, and its last
// output line shows whether the run ended in a range failure. The same design is then run again
// under several fault settings. The statements share p's variables, and a closing report prints
// them all, so a wrong value copied back by a call reaches the output.
class RealCalls : public testing::JitFixture {};

// Whether the why lines say process p hands operations over.
bool process_hands_over(const std::string& err) {
    // The search resumes one character past the last hit, so every line about p is examined, not
    // just the first.
    for (size_t at = err.find("/p: "); at != std::string::npos; at = err.find("/p: ", at + 1)) {
        // On a last line without a newline, end is npos; the count is then huge and substr clamps
        // it to the end of the string.
        const size_t end = err.find('\n', at);
        if (err.substr(at, end - at).find("would be interpreted") != std::string::npos) return true;
    }
    return false;
}

TEST_F(RealCalls, CallShapesGiveTheInterpretersValues) {
    struct Case {
        const char* name;
        const char* body;  // statements of process p (`variable t, u : real; g : gain_t; n : integer`)
        const char* why;   // a line of standard error; empty: the process compiles every call
        bool fails = false;  // the last line is a range failure
    };
    // Failing loops begin in range and cross the bound partway, so good calls precede the bad one.
    // With gain_t ending at 8.0, gain gives 32 / 4.0 = 8.0 at i = 32 and fails at 33 with 8.25;
    // loud passes 8.0 at i = 4 and fails at 5 with 10.0, after its report has printed. Accum with
    // the default step takes u from 0.5 to 10.5 and n to 40.
    const Case cases[] = {
        {"in and out REALs beside an integer",
         "for i in 1 to 40 loop scale(u, i, t); u := u + t * 0.001; end loop;", ""},
        {"inout REAL and integer, the REAL default",
         "for i in 1 to 40 loop accum(u, n); end loop;", ""},
        {"inout REAL and integer, the REAL given",
         "for i in 1 to 40 loop accum(u, n, real(i) * 0.5); end loop;", ""},
        {"an out REAL of a subtype the callee leaves alone",
         "t := 3.0; for i in 1 to 4 loop keep(g); t := t + g; end loop;", ""},
        {"-0.0, a denormal and the bounds round trip",
         "pass(-0.0, t); report real'image(1.0 / (t - 1.0)); pass(4.9406564584124654e-324, t);"
         "report boolean'image(t > 0.0); pass(real'high, t); report real'image(t);"
         "pass(real'low, u); t := u;",
         ""},
        {"the callee's own subtype violated", "for i in 1 to 40 loop gain(real(i), g); end loop;", "", true},
        {"the actual's subtype violated on return",
         "for i in 1 to 40 loop pass(real(i) * 0.25, g); end loop;", "", true},
        {"the formal's subtype violated on the way in",
         "for i in 1 to 40 loop limited(real(i) * 0.25, t); end loop;", "", true},
        {"a callee that reports", "for i in 1 to 3 loop tell(real(i) * 1.5, n); end loop;", ""},
        {"a callee that reports, its out REAL outside the actual's subtype",
         "for i in 1 to 10 loop loud(real(i), g); end loop;", "", true},
        {"UNIFORM called from a procedure",
         "for i in 1 to 40 loop draw(n1, n2, -1.0, 1.0, t); u := u + t; end loop;", ""},
        {"calls from a compiled procedure", "many(40, u, n); t := u;", ""},
        {"a procedure that waits", "pause(1.5, t);", "[jit] pause not compiled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The single pair of braces is where fmt inserts the body, so any other brace added to
        // this VHDL must be doubled. In many, i mod 30 holds gain's result to at most 29 / 4.0 =
        // 7.25, which keeps all 40 passes inside gain_t.
        const std::string design = fmt::format(R"(library ieee;
use ieee.math_real.all;
entity top is end entity;
architecture a of top is
  subtype gain_t is real range 0.0 to 8.0;
  procedure scale(x : in real; k : in integer; y : out real) is
  begin
    y := x * real(k) + 0.125;
  end procedure;
  procedure accum(acc : inout real; n : inout integer; step : in real := 0.25) is
  begin
    acc := acc + step;
    n := n + 1;
  end procedure;
  procedure keep(g : out gain_t) is
  begin
  end procedure;
  procedure gain(x : in real; g : out gain_t) is
  begin
    g := x / 4.0;
  end procedure;
  procedure pass(x : in real; y : out real) is
  begin
    y := x;
  end procedure;
  procedure loud(x : in real; y : out real) is
  begin
    report "loud " & real'image(x);
    y := x * 2.0;
  end procedure;
  procedure tell(x : in real; n : inout integer) is
  begin
    report "tell " & real'image(x);
    n := n + integer(x);
  end procedure;
  procedure limited(x : in gain_t; y : out real) is
  begin
    y := x + 1.0;
  end procedure;
  procedure draw(s1, s2 : inout positive; lo, hi : in real; r : out real) is
    variable v : real;
  begin
    uniform(s1, s2, v);
    r := lo + v * (hi - lo);
  end procedure;
  procedure many(k : in integer; acc : inout real; n : inout integer) is
    variable t : real;
  begin
    for i in 1 to k loop
      scale(acc, 3, t);
      accum(acc, n, t * 0.001);
      gain(real(i mod 30), t);
      acc := acc - t;
    end loop;
  end procedure;
  procedure pause(x : in real; y : out real) is
  begin
    wait for 1 ns;
    y := x * 2.0;
  end procedure;
begin
  p : process
    variable t, u : real := 0.5;
    variable g : gain_t := 1.0;
    variable n : integer := 0;
    variable n1 : positive := 17;
    variable n2 : positive := 4242;
  begin
    {}
    report real'image(t) & " " & real'image(u) & " " & real'image(g) & " " & integer'image(n) & " " &
           integer'image(n1) & " " & integer'image(n2);
    wait;
  end process;
end architecture;
)",
                                               c.body);
        const std::string err = compiled_err(design, JitSettings{});
        // A row with a why needs only that text somewhere in standard error; whether p itself
        // hands operations over is left unchecked there.
        if (*c.why) EXPECT_NE(err.find(c.why), std::string::npos) << err;
        else EXPECT_FALSE(process_hands_over(err)) << err;
        const std::vector<std::string> out = lines();
        // back() on an empty vector is undefined, so this must stop the test, which also skips the
        // remaining rows.
        ASSERT_FALSE(out.empty());
        // Comparing with fails checks both directions: an expected failure must come last, and a
        // row meant to succeed must not end in one.
        EXPECT_EQ(out.back().find("out of the range") != std::string::npos, c.fails) << out.back();
        for (const uint32_t fault : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(fault);
            // Settings are built afresh each time, so only the fault value differs from the
            // defaults used above.
            JitSettings s;
            s.fault = fault;
            compiled_err(design, s);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
