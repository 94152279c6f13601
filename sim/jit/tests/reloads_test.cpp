// After a statement handed to the interpreter, compiled code takes again only the words of the
// slots that statement may write: what it wrote is seen, what it cannot write keeps the value
// compiled code holds.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/jit/runtime.h"
#include "sim/jit/tests/jit_fixture.h"

namespace vexa::sim {
namespace {

class Reloads : public testing::JitFixture {};

TEST_F(Reloads, HandedOverStatementsLeaveWhatTheyWriteToCompiledCode) {
    struct Case {
        const char* name;
        const char* statements;
    };
    const Case cases[] = {
        {"an assignment of a value the interpreter computes",
         "    n := integer'value(\"12\");\n    m := m + n;\n    n := n + 1;\n"},
        {"a procedure's out parameter", "    set(n, m);\n    m := m + n;\n"},
        {"a procedure of the process", "    own;\n    m := m + n;\n"},
        {"a byte array replaced", "    s := integer'image(m);\n    if s(1) = '3' then m := m + 1; end if;\n"},
        {"an interpreted condition",
         "    if integer'value(\"3\") = m then n := 4; end if;\n    m := m + n;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = fmt::format(R"(  p: process
    variable n : integer := 1;
    variable m : integer := 3;
    variable s : string(1 to 1) := "0";
    procedure own is begin n := n * 2; end procedure;
  begin
{}    m := m + 1; m := m + 1; m := m + 1; m := m + 1; m := m + 1; m := m + 1; m := m + 1; m := m + 1;
    report integer'image(n) & " " & integer'image(m) & " " & s;
    if m > 60 then wait; end if;
    wait for 1 ns;
  end process;
)",
                                             c.statements);
        const std::string design = fmt::format(
            "entity top is end entity;\narchitecture a of top is\n"
            // Its local of an access type keeps it out of every compiled form: compiled code hands
            // the call over.
            "  type real_ptr is access real;\n"
            "  procedure set(variable x : out integer; y : integer) is\n"
            "    variable t : real_ptr;\n"
            "  begin x := y mod 7; end procedure;\n"
            "begin\n{}end architecture;\n",
            body);
        for (uint32_t fault : {0u, 1u, 2u}) {
            SCOPED_TRACE(fault);
            jit::JitSettings off;
            off.enabled = false;
            use(off);
            build(design, {"p"});
            const std::vector<std::string> interpreted = run();
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.dbody = 0;
            s.fault = fault;
            use(s);
            jit::reset_compile_stats();
            build(design, {"p"});
            EXPECT_EQ(run(), interpreted);
            EXPECT_EQ(jit::compile_stats().functions, 1u);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
