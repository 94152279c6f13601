#pragma once
// Text forms of REAL and TIME values ('IMAGE, TO_STRING with digits, a format or a unit, TEXTIO
// WRITE) and the filling of a field. None of them fails on a value; digit counts and field
// widths above kMaxTextWidth are clamped to it.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

// The largest digit count or field width the text builders apply.
inline constexpr uint64_t kMaxTextWidth = 65535;

// The 'IMAGE text of a REAL: plain decimal from 1.0e-4 up to below 1.0e16 (and zero), else
// the exponent form; shortest digits that read back as the same double (1.0, 1.0e+16, NaN).
std::string real_image_text(double x);
// The shortest digits in exponent form without padding, as messages quote reals: 1e308,
// -1.7976931348623157e308, 2.5e-5.
std::string real_exponent_text(double x);
// One digit, a point and `digits` decimals (no point for 0), then e, a sign and at least two
// exponent digits: 1.500e+00.
std::string format_real_digits(double x, uint64_t digits);
// Plain decimal with exactly `decimals` digits after the point (no point for 0), rounded to
// the nearest, ties to even.
std::string format_real_fixed(double x, uint64_t decimals);
// TO_STRING (VALUE, FORMAT): the printf-like conversions %f, %e and %g (and E, G).
std::string format_real_text(double x, std::string_view format);
// The power of ten of x: the floor of the base-10 logarithm of its magnitude, 0 for zero and
// NaN, the largest 64-bit integer for the infinities.
int64_t real_power_of_ten(double x);

// TO_STRING (VALUE, UNIT) and WRITE of a TIME: `value` and `unit` in femtoseconds (a unit of
// 0 writes fs), the unit named from the units of `time_type`.
std::string format_time_text(const sema::Db& db, sema::TypeId time_type, int64_t value,
                             int64_t unit);
// The number of that text: `value` in whole units, or as a real when not whole.
std::string format_time_number(int64_t value, int64_t unit);

// A decimal number with at most one leading plus sign (or minus sign, for a signed type); none
// for an empty text, a lone sign, any other character or a number outside the type.
template <class Int>
std::optional<Int> parse_decimal(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    Int n = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return n;
}

// `text` filled with spaces to `width` characters: after it when `left`, else before it.
std::string justify_text(std::string_view text, uint64_t width, bool left);

}  // namespace vexa::sim
