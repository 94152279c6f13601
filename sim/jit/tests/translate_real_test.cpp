// REAL values in translated code: processes whose loops hold REALs run in the direct process form
// with the interpreter's results and messages; the runtime side of the inline operations; the IR
// of the REAL operations.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "jit/backend.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate_real.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

// Settings that translate a process at its first check, in the foreground and in the direct
// process form, so that a short test runs compiled code and its compile count is settled when the
// run returns.
jit::JitSettings direct_form() {
    jit::JitSettings s;
    s.hot = 0;
    s.background = false;
    s.dbody = 2;
    return s;
}

class RealJit : public testing::JitFixture {
};

// Wraps the three fragments into process p, with 300 passes of `loop` for i from 0 to 299. The
// fragments bring their own semicolons and line ends. `after` stands behind the loop, so its
// report shows the values left by the last pass.
std::string real_process(const std::string& decls, const std::string& loop, const std::string& after) {
    return "  p: process\n" + decls + "  begin\n    for i in 0 to 299 loop\n" + loop + "    end loop;\n" + after +
           "    wait;\n  end process;\n";
}

TEST_F(RealJit, DirectFormLoopsMatchTheInterpreter) {
    struct Case {
        const char* name;
        std::string body;
    };
    // The start values matter to the failing cases: y = 0.0 makes x / y fail on the first pass,
    // and x = 0.5 times 1.0e300 still fits, so the overflow comes on the second.
    const std::string reals = "    variable x : real := 0.5;\n    variable y : real := 0.0;\n";
    const std::string image = "    report real'image(x) & \" \" & real'image(y);\n";
    // The failing cases reach their error at different points of the loop. The conversion to
    // natural passes once, with 0.5 - 0.75 = -0.25 rounding to 0, and fails on the next pass at
    // -1.0. The subtype case runs about a hundred passes before u exceeds 1.0. In the rounding
    // case x alternates between -2.5 and 2.5, so n alternates between -3 and 3, where rounding to
    // even would give -2 and 2.
    const Case cases[] = {
        {"arithmetic and relations", real_process(reals, "      x := x * 1.0001 + 0.25;\n"
                                                    "      if x > 10.0 then x := x - 10.0; end if;\n"
                                                    "      if x <= 0.5 then y := y + 1.0; end if;\n"
                                                    "      if x /= y then y := y * 0.5; end if;\n"
                                                    "      y := y - x / 3.0;\n",
                                             image)},
        {"negation keeps the sign of zero", real_process(reals, "      y := -y;\n      x := abs (-x) ** 2 / x;\n", image)},
        {"conversions", real_process(reals + "    variable n : integer := 0;\n",
                                "      x := real(i) / 4.0 + 0.125;\n      n := integer(x);\n"
                                "      y := y + real(n);\n",
                                image + "    report integer'image(n);\n")},
        {"rounding half away from zero", real_process(reals + "    variable n, m : integer := 0;\n",
                                                 "      x := real(i mod 2) * 5.0 - 2.5;\n      n := integer(x);\n"
                                                 "      m := m + n;\n      y := -y;\n",
                                                 image + "    report integer'image(n) & integer'image(m);\n")},
        {"a subtype range fails inside the loop",
         real_process("    subtype unit_t is real range 0.0 to 1.0;\n    variable u : unit_t := 0.0;\n"
                 "    variable x : real := 0.0;\n",
                 "      x := x + 0.01;\n      u := x;\n", "    report real'image(u);\n")},
        {"an overflow inside the loop", real_process(reals, "      x := x * 1.0e300;\n", image)},
        {"a division by zero inside the loop", real_process(reals, "      x := x / y;\n", image)},
        {"an integer conversion out of range",
         real_process(reals + "    variable n : natural := 0;\n", "      x := x - 0.75;\n      n := integer(x);\n",
                 image)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns the interpreter's lines and leaves the same body built under the given settings,
        // so the run that follows is the translated one.
        const Lines interpreted = interpreted_then(c.body, direct_form());
        EXPECT_EQ(run(), interpreted);
        // Without this a process that was never translated would pass, because the interpreter
        // would then be compared with itself.
        EXPECT_EQ(jit::compile_stats().functions, 1u);
    }
}

TEST_F(RealJit, RangeChecksOnlyWhereTheSubtypeIsNarrower) {
    // The IR of the loop's assignments: a REAL target gets no check, a 0.0 to 1.0 one gets one.
    struct Case {
        const char* decls;
        // Whether the IR must hold a RealCheck; the test fails both when a needed check is missing
        // and when a needless one appears.
        bool checked;
    };
    const Case cases[] = {
        {"    variable x : real := 0.0;\n", false},
        {"    subtype unit_t is real range 0.0 to 1.0;\n    variable x : unit_t := 0.0;\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decls);
        jit::JitSettings s = direct_form();
        s.ir = "p";
        // Two assignments to x, one computed and one constant, with a relation between them, so
        // that arithmetic, comparison and a possible range check all show up in one listing.
        const std::string body = real_process(c.decls, "      x := x * 0.5;\n      if x < 0.25 then x := 0.75; end if;\n", "");
        // Only the IR matters here, so the interpreter's lines are dropped.
        interpreted_then(body, s);
        ::testing::internal::CaptureStderr();
        run();
        const std::string ir = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(ir.find("Rt { op: RealArith, dst: Some("), std::string::npos) << ir;
        // The first argument is the code of the relation: 12 stands for `<`, the same code as in
        // the "NaN < 1.0" row of the runtime test below.
        EXPECT_NE(ir.find("args: [Imm(12), Var("), std::string::npos) << ir;  // x < 0.25
        EXPECT_EQ(ir.find("op: RealCheck") != std::string::npos, c.checked) << ir;
    }
}

// Calls real_operation directly, without a simulation, so operands such as NaN and -0.0 can be
// given exactly.
TEST(RealRuntime, OperationsGiveUpWhereTheInterpreterReports) {
    // Operands and results are 64-bit words holding the bits of a double. Comparing words tells
    // -0.0 from 0.0, which `==` on doubles would call equal.
    const auto w = [](double d) { return std::bit_cast<uint64_t>(d); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        OpKind op;
        // The meaning of the words depends on the operation. RealArith, RealCmp and RealMath take
        // a code in a0 and their operands after it, while conversions take the value itself in a0
        // and RealCheck takes value, low and high bound.
        uint64_t a0, a1, a2;
        // Empty when the operation gives up and leaves the error or the work to the interpreter; a
        // wrong value in its place would hide a message.
        std::optional<uint64_t> want;
    };
    // An integer operand is passed as a plain integer, not as the bits of a double: the exponents
    // 3 and 400, and the -7 that becomes -7.0. NaN <= 1.0 is 1 here although NaN < 1.0 is 0, so
    // the C++ `<=`, which is false for NaN, would not do for this relation.
    const Case cases[] = {
        {"2.5 rounds to 3", OpKind::IntOfReal, w(2.5), 0, 0, 3},
        {"-2.5 rounds to -3", OpKind::IntOfReal, w(-2.5), 0, 0, static_cast<uint64_t>(-3)},
        {"NaN converts to 0", OpKind::IntOfReal, w(nan), 0, 0, 0},
        {"-0.0 converts to 0", OpKind::IntOfReal, w(-0.0), 0, 0, 0},
        {"past the integers saturates", OpKind::IntOfReal, w(1e300), 0, 0, static_cast<uint64_t>(INT64_MAX)},
        {"negating 0.0 gives -0.0", OpKind::RealArith, 5, w(0.0), 0, w(-0.0)},
        {"abs of -0.0 gives 0.0", OpKind::RealArith, 6, w(-0.0), 0, w(0.0)},
        {"a sum", OpKind::RealArith, 0, w(1.5), w(2.25), w(3.75)},
        {"an overflow", OpKind::RealArith, 2, w(big), w(2.0), std::nullopt},
        {"a zero divisor", OpKind::RealArith, 3, w(1.0), w(0.0), std::nullopt},
        {"a zero divisor of -0.0", OpKind::RealArith, 3, w(1.0), w(-0.0), std::nullopt},
        {"an integer power", OpKind::RealArith, 4, w(-2.0), 3, w(-8.0)},
        {"a power past the doubles", OpKind::RealArith, 4, w(10.0), 400, std::nullopt},
        {"NaN /= NaN", OpKind::RealCmp, 11, w(nan), w(nan), 1},
        {"NaN <= 1.0 as the interpreter orders it", OpKind::RealCmp, 13, w(nan), w(1.0), 1},
        {"NaN < 1.0", OpKind::RealCmp, 12, w(nan), w(1.0), 0},
        {"-0.0 = 0.0", OpKind::RealCmp, 10, w(-0.0), w(0.0), 1},
        {"an integer to a REAL", OpKind::RealOfInt, static_cast<uint64_t>(-7), 0, 0, w(-7.0)},
        {"a failed check", OpKind::RealCheck, w(2.0), w(0.0), w(1.0), std::nullopt},
        {"a square root", OpKind::RealMath, 4, w(2.25), 0, w(1.5)},
        {"the root of a negative", OpKind::RealMath, 4, w(-1.0), 0, std::nullopt},
        {"floor of -1.5", OpKind::RealMath, 1, w(-1.5), 0, w(-2.0)},
        {"round of -2.5", OpKind::RealMath, 2, w(-2.5), 0, w(-3.0)},
        {"a function without a native form here (cbrt)", OpKind::RealMath, 5, w(8.0), 0, std::nullopt},
        {"another operation", OpKind::Len, 0, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so giving up where a value is due fails just as a wrong value does.
        EXPECT_EQ(real_operation(c.op, c.a0, c.a1, c.a2), c.want);
    }
}

}  // namespace
}  // namespace vexa::sim
