/*
 * Checks 64-bit integer and floating-point arithmetic at the edges of their ranges. The integer
 * tables run operations through one function-pointer type and compare results as text, so a value
 * and a fault can stand in the same column. The other tests call negation, absolute value, real
 * power, real-to-integer conversion and the real overflow check directly.
 */
#include "sim/scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vexa::sim {
namespace {

// The smallest integer is -2^63 and the largest 2^63 - 1, so the negation of kMin does not fit.
// Many of the cases below rest on this.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

using IntOp = IntResult (*)(int64_t, int64_t);

struct IntCase {
    const char* name;
    IntOp op;
    int64_t a, b;
    IntResult expected;
};

// Gives values and faults one printable form, so a failed comparison shows which fault was
// returned. The word in front keeps a fault code from looking like a number.
std::string show(const IntResult& r) {
    return r ? std::to_string(*r) : "fault " + std::to_string(static_cast<int>(r.error()));
}

TEST(ScalarTest, IntegerOperationsTable) {
    const auto over = std::unexpected(IntFault::Overflow);
    // mod takes the sign of the divisor and rem that of the dividend: -7 mod 3 is 2, -7 rem 3 is
    // -1. For min mod max the remainder is -1, and adding max gives max - 1. min / -1 overflows,
    // but min mod -1 and min rem -1 are 0; they need care, because C++ leaves kMin % -1 undefined.
    const IntCase cases[] = {
        {"max + 1", int_add, kMax, 1, over},
        {"min + -1", int_add, kMin, -1, over},
        {"max + min", int_add, kMax, kMin, -1},
        {"min - 1", int_sub, kMin, 1, over},
        {"0 - min", int_sub, 0, kMin, over},
        {"-1 - min", int_sub, -1, kMin, kMax},
        {"2^32 * 2^31", int_mul, int64_t{1} << 32, int64_t{1} << 31, over},
        {"-2^32 * 2^31", int_mul, -(int64_t{1} << 32), int64_t{1} << 31, kMin},
        {"min * -1", int_mul, kMin, -1, over},
        {"7 / 0", int_div, 7, 0, std::unexpected(IntFault::DivisionByZero)},
        {"min / -1", int_div, kMin, -1, over},
        {"-7 / 2", int_div, -7, 2, -3},
        {"min / 1", int_div, kMin, 1, kMin},
        {"-7 mod 3", int_mod, -7, 3, 2},
        {"7 mod -3", int_mod, 7, -3, -2},
        {"-7 mod -3", int_mod, -7, -3, -1},
        {"6 mod -3", int_mod, 6, -3, 0},
        {"7 mod 0", int_mod, 7, 0, std::unexpected(IntFault::ModByZero)},
        {"min mod -1", int_mod, kMin, -1, 0},
        {"min mod max", int_mod, kMin, kMax, kMax - 1},
        {"-7 rem 3", int_rem, -7, 3, -1},
        {"7 rem -3", int_rem, 7, -3, 1},
        {"7 rem 0", int_rem, 7, 0, std::unexpected(IntFault::RemByZero)},
        {"min rem -1", int_rem, kMin, -1, 0},
        {"min rem 2", int_rem, kMin, 2, 0},
    };
    for (const IntCase& c : cases) EXPECT_EQ(show(c.op(c.a, c.b)), show(c.expected)) << c.name;
}

TEST(ScalarTest, IntegerPowerIsExactForEveryExponent) {
    const auto over = std::unexpected(IntFault::Overflow);
    // The low 32 bits are zero, so an exponent cut to 32 bits would turn 2 ** 2^32 into 1 instead
    // of an overflow.
    const int64_t two32 = int64_t{1} << 32;
    // Bases 0, 1 and -1 have a result for huge exponents too, with parity deciding the sign for
    // -1, so the work must not grow with the exponent itself. -2 ** 63 is exactly kMin and fits,
    // while 2 ** 63 does not. A negative exponent is a fault even for base 1.
    const IntCase cases[] = {
        {"2 ** 62", int_pow, 2, 62, int64_t{1} << 62},
        {"2 ** 63", int_pow, 2, 63, over},
        {"-2 ** 63", int_pow, -2, 63, kMin},
        {"-2 ** 64", int_pow, -2, 64, over},
        {"5 ** 0", int_pow, 5, 0, 1},
        {"0 ** 0", int_pow, 0, 0, 1},
        {"3 ** -1", int_pow, 3, -1, std::unexpected(IntFault::NegativeExponent)},
        {"1 ** -1", int_pow, 1, -1, std::unexpected(IntFault::NegativeExponent)},
        {"3 ** 39", int_pow, 3, 39, 4052555153018976267},
        {"3 ** 40", int_pow, 3, 40, over},
        {"10 ** 18", int_pow, 10, 18, 1000000000000000000},
        {"10 ** 19", int_pow, 10, 19, over},
        {"-3 ** 3", int_pow, -3, 3, -27},
        {"2 ** 2^32", int_pow, 2, two32, over},
        {"-2 ** 2^32 + 1", int_pow, -2, two32 + 1, over},
        {"1 ** 2^32", int_pow, 1, two32, 1},
        {"1 ** max", int_pow, 1, kMax, 1},
        {"0 ** 2^32", int_pow, 0, two32, 0},
        {"0 ** max", int_pow, 0, kMax, 0},
        {"-1 ** 2^32", int_pow, -1, two32, 1},
        {"-1 ** 2^32 + 1", int_pow, -1, two32 + 1, -1},
        {"-1 ** max", int_pow, -1, kMax, -1},
        {"min ** 1", int_pow, kMin, 1, kMin},
        {"min ** 2", int_pow, kMin, 2, over},
    };
    for (const IntCase& c : cases) EXPECT_EQ(show(c.op(c.a, c.b)), show(c.expected)) << c.name;
}

TEST(ScalarTest, NegationAndAbsOverflowOnlyAtTheSmallestInteger) {
    EXPECT_FALSE(int_neg(kMin).has_value());
    EXPECT_FALSE(int_abs(kMin).has_value());
    EXPECT_EQ(*int_neg(kMax), kMin + 1);
    EXPECT_EQ(*int_abs(kMin + 1), kMax);
    EXPECT_EQ(*int_abs(-5), 5);
}

TEST(ScalarTest, RealPowerUsesTheWholeExponent) {
    const int64_t two32 = int64_t{1} << 32;
    EXPECT_EQ(real_pow(2.0, 10), 1024.0);
    EXPECT_EQ(real_pow(2.0, -2), 0.25);
    // The low 32 bits of 2^32 are 0; the whole exponent overflows or underflows.
    EXPECT_TRUE(std::isinf(real_pow(2.0, two32)));
    EXPECT_EQ(real_pow(0.5, two32), 0.0);
    EXPECT_EQ(real_pow(2.0, -two32), 0.0);
    // The logarithm is about 2^32 * 1e-7, or 429.5, which is roughly 10^186.5.
    EXPECT_GT(real_pow(1.0000001, two32), 1e186);
    // An odd exponent too large for a double keeps the sign of a negative base.
    EXPECT_EQ(real_pow(-1.0, kMax), -1.0);
    EXPECT_EQ(real_pow(-1.0, kMax - 1), 1.0);
    EXPECT_EQ(real_pow(-1.0, kMin), 1.0);
    EXPECT_EQ(real_pow(-2.0, 3), -8.0);
    EXPECT_TRUE(std::isinf(real_pow(-2.0, kMax)) && real_pow(-2.0, kMax) < 0);
    // -0.0 compares equal to 0.0, so the sign bit is checked instead.
    EXPECT_TRUE(std::signbit(real_pow(-0.0, 3)));
    EXPECT_EQ(real_pow(-0.0, -1), -INFINITY);
    EXPECT_TRUE(std::isnan(real_pow(NAN, 3)));
}

TEST(ScalarTest, RealToIntegerConversions) {
    // Halves round away from zero: 2.5 gives 3 and -0.5 gives -1. NaN gives 0 and values out of
    // range stop at kMin or kMax, since a plain C++ cast of these is undefined. 2^63 is already
    // out of range; the last case, 2^63 - 1024, is the largest double below it and converts
    // exactly.
    struct Case {
        double x;
        int64_t trunc, round;
    } const cases[] = {
        {2.7, 2, 3},
        {-2.7, -2, -3},
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {2.5, 2, 3},
        {NAN, 0, 0},
        {1e300, kMax, kMax},
        {-1e300, kMin, kMin},
        {INFINITY, kMax, kMax},
        {9223372036854775808.0, kMax, kMax},
        {-9223372036854775808.0, kMin, kMin},
        {9223372036854774784.0, 9223372036854774784, 9223372036854774784},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(real_to_int_trunc(c.x), c.trunc) << c.x;
        EXPECT_EQ(real_to_int_round(c.x), c.round) << c.x;
    }
}

TEST(ScalarTest, RealOverflowIsAnInfiniteResultOfFiniteOperands) {
    EXPECT_TRUE(real_overflowed(1e308, 10.0, 1e308 * 10.0));
    // An infinite operand explains the infinite result, so this is no overflow. A NaN result, as
    // in the last line, does not count either.
    EXPECT_FALSE(real_overflowed(INFINITY, 1.0, INFINITY));
    EXPECT_FALSE(real_overflowed(1.0, 2.0, 3.0));
    EXPECT_FALSE(real_overflowed(0.0, 0.0, NAN));
}

}  // namespace
}  // namespace vexa::sim
