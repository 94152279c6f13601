// Static evaluation for the translator: constant subexpressions and subtype bounds become
// constants of the unit; what is not static, or fails, is left to run.

#include <gtest/gtest.h>

#include <bit>

#include "jit/switches.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/runtime.h"

namespace vexa::sim {
namespace {

class StaticEval : public testing::JitFixture {
protected:
    // The IR of process `p` of `body`, translated in the direct form at its first check, and
    // whether its run reported what the interpreter reports.
    std::string ir_of(const std::string& body) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_top(body, {"p"});
        const std::vector<std::string> interpreted = run();
        jit::JitSettings s;
        s.hot = 0;
        s.background = false;
        s.dbody = 2;
        s.ir = "p";
        use(s);
        build_top(body, {"p"});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(), interpreted);
        return ::testing::internal::GetCapturedStderr();
    }
};

std::string loop_of(const std::string& decls, const std::string& stmt) {
    return "  p: process\n" + decls + "    variable n : integer := 0;\n    variable x : real := 0.0;\n  begin\n" +
           "    for i in 0 to 99 loop\n" + stmt + "    end loop;\n    report integer'image(n);\n    wait;\n  end process;\n";
}

std::string bits(double d) { return std::to_string(std::bit_cast<int64_t>(d)); }

TEST_F(StaticEval, ConstantsAndBoundsAreFoldedAtTranslation) {
    struct Case {
        const char* name;
        std::string body;
        std::string ir;  // a line the IR holds
    };
    const Case cases[] = {
        {"a subtype's bound", loop_of("    subtype small is integer range 0 to 3 * 3;\n", "      n := small'high;\n"),
         ", v: 9 }"},
        {"a REAL subtype's computed bound",
         loop_of("    subtype r_t is real range -1.0 to 2.0 * 1.5;\n    variable y : r_t := 0.0;\n",
                 "      y := real(i) / 50.0;\n"),
         "Imm(" + bits(3.0) + ")"},
        {"a REAL constant expression", loop_of("", "      x := x + 2.0 ** 3;\n"), ", v: " + bits(8.0) + " }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ir = ir_of(c.body);
        EXPECT_NE(ir.find(c.ir), std::string::npos) << ir;
    }
}

TEST_F(StaticEval, WhatFailsIsLeftToTheRun) {
    // 2**40 does not fit INTEGER: the loop range is reported as the interpreter reports it, and
    // a division by zero is not folded.
    const std::string ir = ir_of("  p: process\n    variable n : integer := 0;\n  begin\n"
                                 "    for i in 0 to 2**40 loop n := n + 1; exit when n = 3; end loop;\n"
                                 "    wait;\n  end process;\n");
    EXPECT_NE(ir.find("Check { v: "), std::string::npos) << ir;
    ir_of(loop_of("", "      if i = 99 then n := 1 / (i - 99); end if;\n"));
}

}  // namespace
}  // namespace vexa::sim
