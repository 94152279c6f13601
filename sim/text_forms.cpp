#include "sim/text_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "sim/scalar.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

// inf, -inf and NaN, which every form writes alike; none for a finite x.
std::optional<std::string> special_text(double x) {
    if (std::isnan(x)) return std::string("NaN");
    if (std::isinf(x)) return std::string(x < 0 ? "-inf" : "inf");
    return std::nullopt;
}

// std::to_chars into a string; a negative precision asks for the shortest digits.
std::string chars(double x, std::chars_format form, int precision = -1) {
    // The fixed form of the largest double has 309 digits before the point.
    std::string out(static_cast<size_t>(std::max(precision, 0)) + 400, '\0');
    auto r = precision < 0 ? std::to_chars(out.data(), out.data() + out.size(), x, form)
                           : std::to_chars(out.data(), out.data() + out.size(), x, form, precision);
    out.resize(static_cast<size_t>(r.ptr - out.data()));
    return out;
}

int clamp_count(uint64_t n) {
    return static_cast<int>(std::min(n, kMaxTextWidth));
}

// Trailing zeros of a text with a point removed, then a trailing point.
void strip_fraction_zeros(std::string& s) {
    if (s.find('.') == std::string::npos) return;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
}

// The length of the last UTF-8 character of a non-empty text.
size_t last_char_length(std::string_view s) {
    size_t n = 1;
    while (n < s.size() && n < 4 && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

}  // namespace

std::string real_image_text(double x) {
    if (auto s = special_text(x)) return *s;
    const double a = std::fabs(x);
    if (a == 0.0 || (a >= 1e-4 && a < 1e16)) {
        std::string s = chars(x, std::chars_format::fixed);
        if (s.find('.') == std::string::npos) s += ".0";
        return s;
    }
    std::string s = chars(x, std::chars_format::scientific);  // 1e+16, 1.5e-07
    const size_t e = s.find('e');
    if (s.find('.') == std::string::npos) s.insert(e, ".0");
    return s;
}

std::string real_exponent_text(double x) {
    if (auto s = special_text(x)) return *s;
    std::string s = chars(x, std::chars_format::scientific);
    const size_t e = s.find('e');
    std::string exponent = s.substr(e + 1);
    s.resize(e + 1);
    if (exponent.front() == '-') s += '-';
    exponent.erase(0, 1);  // the sign
    const size_t nonzero = exponent.find_first_not_of('0');
    s += nonzero == std::string::npos ? std::string("0") : exponent.substr(nonzero);
    return s;
}

std::string format_real_digits(double x, uint64_t digits) {
    if (auto s = special_text(x)) return *s;
    return chars(x, std::chars_format::scientific, clamp_count(digits));
}

std::string format_real_fixed(double x, uint64_t decimals) {
    if (auto s = special_text(x)) return *s;
    return chars(x, std::chars_format::fixed, clamp_count(decimals));
}

int64_t real_power_of_ten(double x) {
    if (std::isnan(x) || x == 0.0) return 0;
    if (std::isinf(x)) return std::numeric_limits<int64_t>::max();
    // Forty digits cannot round up to the next power of ten: the exponent is exact.
    std::string s = chars(std::fabs(x), std::chars_format::scientific, 40);
    int64_t exponent = 0;
    std::string_view e(s);
    e.remove_prefix(e.find('e') + 1);
    if (e.front() == '+') e.remove_prefix(1);
    std::from_chars(e.data(), e.data() + e.size(), exponent);
    return exponent;
}

std::string format_real_text(double x, std::string_view format) {
    if (format.empty() || format.front() != '%') return std::string(format);
    std::string_view conversion = "f";
    std::string_view body;
    if (format.size() > 1) {
        const size_t n = last_char_length(format.substr(1));
        conversion = format.substr(format.size() - n);
        body = format.substr(1, format.size() - 1 - n);
    }
    const char c = conversion.size() == 1 ? conversion.front() : '\0';
    const bool left = !body.empty() && body.front() == '-';
    while (!body.empty() && std::string_view(" #+-0").find(body.front()) != std::string_view::npos)
        body.remove_prefix(1);
    const size_t point = body.find('.');
    const uint64_t width = parse_decimal<uint64_t>(body.substr(0, point)).value_or(0);
    const uint64_t precision = point == std::string_view::npos
                                   ? 6
                                   : parse_decimal<uint64_t>(body.substr(point + 1)).value_or(6);

    std::string text;
    if (c == 'e' || c == 'E') {
        text = format_real_digits(x, precision);
    } else if (c == 'g' || c == 'G') {
        const int64_t p =
            precision == 0 ? 1 : static_cast<int64_t>(std::min(precision, kMaxTextWidth));
        const int64_t power = real_power_of_ten(x);
        if (power < -4 || power >= p) {
            text = format_real_digits(x, static_cast<uint64_t>(p - 1));
            const size_t e = text.find('e');
            if (e != std::string::npos && text.find('.') < e) {
                std::string mantissa = text.substr(0, e);
                strip_fraction_zeros(mantissa);
                text = mantissa + text.substr(e);
            }
        } else {
            text = format_real_fixed(x, static_cast<uint64_t>(p - 1 - power));
            strip_fraction_zeros(text);
        }
    } else {
        text = format_real_fixed(x, precision);
    }
    if (c == 'E' || c == 'G')
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; });
    return justify_text(text, width, left);
}

std::string format_time_text(const sema::Db& db, sema::TypeId time_type, int64_t value,
                             int64_t unit) {
    std::string_view name = "fs";
    if (auto* physical = db.types[sema::base_type(db, time_type)].get_if<sema::PhysicalDef>()) {
        for (const sema::PhysicalUnit& u : physical->units) {
            if (u.value == unit) {
                name = db.text(u.name);
                break;
            }
        }
    }
    if (unit == 0) return fmt::format("{} fs", value);
    return fmt::format("{} {}", format_time_number(value, unit), name);
}

std::string format_time_number(int64_t value, int64_t unit) {
    if (unit == 0) return fmt::format("{}", value);
    // A remainder by -1 is 0; the one quotient that overflows is written as a real.
    if (*int_rem(value, unit) == 0) {
        if (IntResult q = int_div(value, unit)) return fmt::format("{}", *q);
    }
    const double q = static_cast<double>(value) / static_cast<double>(unit);
    const int64_t power = real_power_of_ten(q);
    std::string text =
        format_real_fixed(q, static_cast<uint64_t>(std::max<int64_t>(1, 14 - power)));
    strip_fraction_zeros(text);
    return text;
}

std::string justify_text(std::string_view text, uint64_t width, bool left) {
    width = std::min(width, kMaxTextWidth);
    if (text.size() >= width) return std::string(text);
    std::string out;
    out.reserve(width);
    const size_t pad = width - text.size();
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
    return out;
}

}  // namespace vexa::sim
