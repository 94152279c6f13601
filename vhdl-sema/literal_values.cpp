#include "vhdl-sema/literal_values.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

namespace vexa::sema {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string normalise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '_') continue;
        out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c);
    }
    return out;
}

// Decimal digits only, at least one, fitting in `max`.
std::optional<uint64_t> parse_unsigned(std::string_view s, uint64_t max) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::string_view strip_plus(std::string_view s) {
    while (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

bool valid_decimal_real(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t before = 0, after = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++before;
    if (i >= s.size() || s[i] != '.') return false;
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++after;
    if (before + after == 0) return false;
    if (i == s.size()) return true;
    if (s[i] != 'e') return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    return exp_digits > 0 && i == s.size();
}

int digit_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
}

// The digits in `base` times base^exponent, up to 2^64 - 1.
std::optional<uint64_t> scaled_magnitude(std::string_view digits, uint64_t base, uint64_t exponent) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int d = digit_value(c);
        if (static_cast<uint64_t>(d) >= base) return std::nullopt;
        if (__builtin_mul_overflow(value, base, &value) ||
            __builtin_add_overflow(value, static_cast<uint64_t>(d), &value))
            return std::nullopt;
    }
    for (uint64_t i = 0; i < exponent && value != 0; ++i)
        if (__builtin_mul_overflow(value, base, &value)) return std::nullopt;
    return value;
}

// A decimal integer without a point: mantissa digits and the exponent, split at 'e'.
std::optional<uint64_t> decimal_magnitude(std::string_view text) {
    std::string_view mantissa = text;
    uint64_t exponent = 0;
    if (size_t e = text.find('e'); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        auto exp = parse_unsigned(strip_plus(text.substr(e + 1)), UINT32_MAX);
        if (!exp || *exp > 18) return std::nullopt;  // 10^19 is past every 64-bit value
        exponent = *exp;
    }
    for (char c : mantissa)
        if (!is_digit(c)) return std::nullopt;
    return scaled_magnitude(mantissa, 10, exponent);
}

AbstractValue decimal_value(const std::string& s) {
    if (s.find('.') != std::string::npos) {
        if (!valid_decimal_real(s)) return AbstractValue::invalid();
        return AbstractValue::of_real(std::strtod(s.c_str(), nullptr));
    }
    std::string_view text = s;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    auto magnitude = decimal_magnitude(text);
    if (!magnitude || *magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX)))
        return AbstractValue::invalid();
    return AbstractValue::of_integer(negative ? static_cast<int64_t>(0 - *magnitude)
                                              : static_cast<int64_t>(*magnitude));
}

// A based literal taken apart: base#digits#exponent.
struct BasedParts {
    int base = 0;
    std::string_view digits;
    int64_t exponent = 0;
};

std::optional<BasedParts> based_parts(std::string_view text, size_t open) {
    std::string_view base_text = text.substr(0, open);
    if (!base_text.empty() && base_text.front() == '+') base_text.remove_prefix(1);
    auto base = parse_unsigned(base_text, UINT32_MAX);
    if (!base || *base < 2 || *base > 36) return std::nullopt;
    size_t close = text.find(text[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view digits = text.substr(open + 1, close - open - 1);
    if (digits.empty()) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    int64_t exponent = 0;
    if (!rest.empty()) {
        if (rest.front() != 'e') return std::nullopt;
        std::string_view e = strip_plus(rest.substr(1));
        bool negative = !e.empty() && e.front() == '-';
        if (negative) e.remove_prefix(1);
        auto magnitude = parse_unsigned(e, negative ? uint64_t(INT32_MAX) + 1 : INT32_MAX);
        if (!magnitude) return std::nullopt;
        exponent = negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude);
    }
    return BasedParts{static_cast<int>(*base), digits, exponent};
}

AbstractValue based_value(const std::string& s, size_t open) {
    std::optional<BasedParts> parts = based_parts(s, open);
    if (!parts) return AbstractValue::invalid();
    const int b = parts->base;
    const std::string_view digits = parts->digits;
    if (size_t point = digits.find('.'); point != std::string_view::npos) {
        double mantissa = 0;
        for (char c : digits.substr(0, point)) {
            int d = digit_value(c);
            if (d >= b) return AbstractValue::invalid();
            mantissa = mantissa * b + d;
        }
        double scale = 1;
        for (char c : digits.substr(point + 1)) {
            int d = digit_value(c);
            if (d >= b) return AbstractValue::invalid();
            scale /= b;
            mantissa += d * scale;
        }
        return AbstractValue::of_real(std::pow(double(b), double(parts->exponent)) * mantissa);
    }
    if (parts->exponent < 0) return AbstractValue::invalid();
    auto magnitude = scaled_magnitude(digits, static_cast<uint64_t>(b),
                                      static_cast<uint64_t>(parts->exponent));
    if (!magnitude || *magnitude > uint64_t(INT64_MAX)) return AbstractValue::invalid();
    return AbstractValue::of_integer(static_cast<int64_t>(*magnitude));
}

}  // namespace

AbstractValue abstract_literal_value(std::string_view text) {
    std::string s = normalise(text);
    size_t open = s.find_first_of("#:");
    if (open != std::string::npos) return based_value(s, open);
    return decimal_value(s);
}

std::optional<uint64_t> integer_literal_magnitude(std::string_view text) {
    std::string s = normalise(text);
    if (s.find('.') != std::string::npos) return std::nullopt;
    size_t open = s.find_first_of("#:");
    if (open == std::string::npos) return decimal_magnitude(s);
    std::optional<BasedParts> parts = based_parts(s, open);
    if (!parts || parts->exponent < 0) return std::nullopt;
    return scaled_magnitude(parts->digits, static_cast<uint64_t>(parts->base),
                            static_cast<uint64_t>(parts->exponent));
}

std::expected<std::string, std::string> expand_bit_string(std::string_view text) {
    size_t quote = text.find_first_of("\"%");
    if (quote == std::string_view::npos) return std::unexpected("bit string without a quote");
    std::string_view prefix = text.substr(0, quote);
    std::string_view body = text.substr(quote);
    while (!body.empty() && (body.front() == '"' || body.front() == '%')) body.remove_prefix(1);
    while (!body.empty() && (body.back() == '"' || body.back() == '%')) body.remove_suffix(1);
    if (!body.empty() && (body.front() == '_' || body.back() == '_' ||
                          body.find("__") != std::string_view::npos))
        return std::unexpected("an underline in a bit string literal stands between two digits");
    std::string digits;
    for (char c : body)
        if (c != '_') digits.push_back(c);

    std::string spec = normalise(prefix);
    size_t n = 0;
    while (n < spec.size() && is_digit(spec[n])) ++n;
    std::optional<uint64_t> length;
    if (n > 0) {
        length = parse_unsigned(std::string_view(spec).substr(0, n), UINT64_MAX);
        if (!length) return std::unexpected("bad length");
    }
    std::string base = spec.substr(n);
    bool is_signed = false, decimal = false;
    int bits = 0;
    if (base == "b" || base == "ub") bits = 1;
    else if (base == "o" || base == "uo") bits = 3;
    else if (base == "x" || base == "ux") bits = 4;
    else if (base == "sb") bits = 1, is_signed = true;
    else if (base == "so") bits = 3, is_signed = true;
    else if (base == "sx") bits = 4, is_signed = true;
    else if (base == "d") decimal = true;
    else return std::unexpected(fmt::format("unknown base specifier `{}`", base));
    if (is_signed && length && digits.empty())
        return std::unexpected("an empty signed bit string literal cannot have a length");
    if (length && *length > kMaxBitStringLength)
        return std::unexpected(fmt::format("the length {} is too large", *length));

    std::string out;
    if (decimal) {
        std::string number;
        for (char c : digits) {
            if (!is_digit(c)) return std::unexpected("a decimal bit string may only contain digits");
            number.push_back(c);
        }
        // Repeated halving of the decimal text, least significant bit first.
        size_t start = number.find_first_not_of('0');
        if (!digits.empty() && start == std::string::npos) out = "0";
        std::string rev;
        while (start != std::string::npos) {
            int carry = 0;
            for (size_t i = start; i < number.size(); ++i) {
                int cur = carry * 10 + (number[i] - '0');
                number[i] = static_cast<char>('0' + cur / 2);
                carry = cur % 2;
            }
            rev.push_back(static_cast<char>('0' + carry));
            start = number.find_first_not_of('0');
        }
        if (!rev.empty()) out.assign(rev.rbegin(), rev.rend());
    } else {
        int radix = 1 << bits;
        for (char c : digits) {
            int v = 99;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'A' && c <= 'Z') v = 10 + c - 'A';
            else if (c >= 'a' && c <= 'z') v = 10 + c - 'a';
            if (v < radix) {
                for (int b = bits - 1; b >= 0; --b) out.push_back((v >> b) & 1 ? '1' : '0');
            } else {
                out.append(static_cast<size_t>(bits), c);
            }
        }
    }
    if (!length) return out;
    uint64_t l = *length;
    if (out.size() < l) {
        if (is_signed && out.empty())
            return std::unexpected("an empty signed bit string literal cannot have a length");
        char fill = is_signed ? out.front() : '0';
        out.insert(out.begin(), static_cast<size_t>(l - out.size()), fill);
    } else if (out.size() > l) {
        size_t drop = out.size() - static_cast<size_t>(l);
        if (is_signed && l == 0)
            return std::unexpected(fmt::format("the value does not fit in {} bits", l));
        char keep = is_signed ? out[drop] : '0';
        for (size_t i = 0; i < drop; ++i)
            if (out[i] != keep)
                return std::unexpected(fmt::format("the value does not fit in {} bits", l));
        out.erase(0, drop);
    }
    return out;
}

}  // namespace vexa::sema
