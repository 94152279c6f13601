/*
 * Performs 64-bit integer and real arithmetic in free functions that share no state. The integer
 * operations return a value or an IntFault, checking before a signed overflow can happen, as that
 * is undefined in C++. The real ones return plain numbers: conversions saturate, and
 * real_overflowed judges a result after the fact.
 */
#include "sim/scalar.h"

#include <cmath>
#include <limits>

namespace vexa::sim {

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

}  // namespace

IntResult int_add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return std::unexpected(IntFault::Overflow);
    return r;
}

IntResult int_sub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return std::unexpected(IntFault::Overflow);
    return r;
}

IntResult int_mul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return std::unexpected(IntFault::Overflow);
    return r;
}

IntResult int_div(int64_t a, int64_t b) {
    if (b == 0) return std::unexpected(IntFault::DivisionByZero);
    if (a == kMin && b == -1) return std::unexpected(IntFault::Overflow);
    return a / b;
}

IntResult int_mod(int64_t a, int64_t b) {
    if (b == 0) return std::unexpected(IntFault::ModByZero);
    if (b == -1) return 0;  // the machine division of kMin by -1 would trap
    int64_t r = a % b;
    // `%` follows the sign of the dividend, so a non-zero remainder of the other sign moves by one
    // divisor: -7 mod 3 goes from -1 to 2, and 7 mod -3 from 1 to -2.
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

IntResult int_rem(int64_t a, int64_t b) {
    if (b == 0) return std::unexpected(IntFault::RemByZero);
    if (b == -1) return 0;
    return a % b;
}

IntResult int_pow(int64_t base, int64_t exponent) {
    if (exponent < 0) return std::unexpected(IntFault::NegativeExponent);
    if (exponent == 0 || base == 1) return 1;
    if (base == 0) return 0;
    if (base == -1) return (exponent & 1) ? -1 : 1;
    // |base| >= 2: 2^64 is out of range, so 64 squarings bound the loop.
    if (exponent >= 64) return std::unexpected(IntFault::Overflow);
    int64_t result = 1;
    int64_t factor = base;
    // Squares the factor once per exponent bit: 3 to the 5th takes 3, skips 9 and takes 81, giving
    // 243. The exit precedes the squaring, or 3 to the 32nd, which fits, would fail on an unused
    // square.
    for (;;) {
        if ((exponent & 1) && __builtin_mul_overflow(result, factor, &result))
            return std::unexpected(IntFault::Overflow);
        exponent >>= 1;
        if (exponent == 0) return result;
        // A square that overflows while bits remain makes the result overflow too.
        if (__builtin_mul_overflow(factor, factor, &factor))
            return std::unexpected(IntFault::Overflow);
    }
}

IntResult int_neg(int64_t a) {
    if (a == kMin) return std::unexpected(IntFault::Overflow);
    return -a;
}

IntResult int_abs(int64_t a) {
    if (a == kMin) return std::unexpected(IntFault::Overflow);
    return a < 0 ? -a : a;
}

double real_pow(double base, int64_t exponent) {
    const bool odd = (exponent & 1) != 0;
    // Above 2^53 the exponent rounds to an even double; the parity is kept apart.
    const double e = static_cast<double>(exponent);
    // The sign bit also catches -0.0, so an odd power of it keeps its sign.
    if (!std::signbit(base) || std::isnan(base)) return std::pow(base, e);
    const double magnitude = std::pow(-base, e);
    return odd ? -magnitude : magnitude;
}

int64_t real_to_int_trunc(double x) {
    // NaN fails both limit comparisons below and would reach the cast, which is undefined for
    // values outside int64_t.
    if (std::isnan(x)) return 0;
    // 2^63 is exactly representable; every double below it truncates into range.
    if (x >= 9223372036854775808.0) return kMax;
    if (x <= -9223372036854775808.0) return kMin;
    return static_cast<int64_t>(x);
}

int64_t real_to_int_round(double x) {
    return real_to_int_trunc(std::round(x));
}

bool real_overflowed(double a, double b, double result) {
    return std::isinf(result) && std::isfinite(a) && std::isfinite(b);
}

}  // namespace vexa::sim
