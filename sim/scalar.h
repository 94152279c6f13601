#pragma once
// Scalar arithmetic of the predefined operators: 64-bit integer operations that detect every
// overflow, the REAL power, conversions from REAL to integers, and physical values scaled by
// a REAL.

#include <cstdint>
#include <expected>

namespace vexa::sim {

// Why an integer operation has no result. The caller words the message, since it knows the
// operands and the operator.
enum class IntFault : uint8_t {
    Overflow = 0,          // the exact result does not fit in 64 bits
    DivisionByZero = 1,    // `/` by 0
    ModByZero = 2,         // `mod` by 0
    RemByZero = 3,         // `rem` by 0
    NegativeExponent = 4,  // `**` with an exponent below 0
};

using IntResult = std::expected<int64_t, IntFault>;

IntResult int_add(int64_t a, int64_t b);
IntResult int_sub(int64_t a, int64_t b);
IntResult int_mul(int64_t a, int64_t b);
// Truncates toward zero; the smallest integer divided by -1 overflows.
IntResult int_div(int64_t a, int64_t b);
// The remainder with the sign of the divisor; any value mod -1 is 0.
IntResult int_mod(int64_t a, int64_t b);
// The remainder with the sign of the dividend; any value rem -1 is 0.
IntResult int_rem(int64_t a, int64_t b);
// The exact power for every exponent: 0, 1 and -1 as bases never overflow, whatever the
// exponent; any other base overflows as soon as the power leaves 64 bits.
IntResult int_pow(int64_t base, int64_t exponent);
IntResult int_neg(int64_t a);
IntResult int_abs(int64_t a);

// `base` raised to the whole 64-bit exponent (an odd exponent keeps the sign of a negative
// base, also where the exponent is too large to be held exactly in a double).
double real_pow(double base, int64_t exponent);

// Truncates toward zero, saturating at the 64-bit limits; NaN gives 0.
int64_t real_to_int_trunc(double x);
// Rounds to the nearest integer, halves away from zero, saturating; NaN gives 0.
int64_t real_to_int_round(double x);

// Whether a REAL operation overflowed: an infinite result from finite operands.
bool real_overflowed(double a, double b, double result);

}  // namespace vexa::sim
