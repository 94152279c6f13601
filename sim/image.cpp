#include "sim/image.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "sim/scalar.h"
#include "sim/text_forms.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::Db;
using sema::TypeDef;
using sema::TypeId;

// The element type of an array type; the type itself when its base is not an array.
TypeId element_type(const Db& db, TypeId t) {
    if (auto* a = db.types[sema::base_type(db, t)].get_if<sema::ArrayDef>()) return a->element;
    return t;
}

// The length of the UTF-8 character that starts with byte `b` (1 for a stray byte).
size_t utf8_length(unsigned char b) {
    if (b >= 0xF0 && b < 0xF8) return 4;
    if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

// The character inside a character literal ('a', or 'é' of two bytes); none for other texts.
std::optional<std::string_view> literal_character(std::string_view text) {
    if (text.size() < 3 || text.front() != '\'' || text.back() != '\'') return std::nullopt;
    std::string_view inner = text.substr(1, text.size() - 2);
    if (utf8_length(static_cast<unsigned char>(inner.front())) != inner.size()) return std::nullopt;
    return inner;
}

template <class ImageFn>
std::string join_elements(const Array& a, ImageFn&& image) {
    std::string out = "(";
    for (uint64_t pos = 0; pos < a.length(); ++pos) {
        if (pos > 0) out += ',';
        out += image(array_get(a, pos));
    }
    out += ')';
    return out;
}

// A literal with the quotes of a character literal removed.
std::string_view bare_literal(std::string_view literal) {
    return literal_character(literal).value_or(literal);
}

// The bare characters of a character array.
std::string character_array_text(const Db& db, TypeId element, const Array& a) {
    std::string out;
    out.reserve(a.length());
    const auto* e = db.types[sema::base_type(db, element)].get_if<sema::EnumerationDef>();
    if (e && a.elems.is_bytes()) {
        // The usual case, a string stored as bytes: the literals straight from the table.
        for (uint8_t b : a.elems.bytes)
            if (b < e->literals.size()) out += bare_literal(db.text(e->literals[b]));
        return out;
    }
    for (uint64_t pos = 0; pos < a.length(); ++pos)
        out += bare_literal(value_image(db, element, array_get(a, pos)));
    return out;
}

std::string array_image(const Db& db, TypeId t, const Array& a) {
    const TypeId element = element_type(db, t);
    if (sema::is_character_array(db, t)) return character_array_text(db, element, a);
    return join_elements(a, [&](const Value& e) { return element_image(db, element, e); });
}

std::string record_image(const Db& db, const sema::RecordDef& def, const Value& v,
                         std::string (*image)(const Db&, TypeId, const Value&)) {
    const std::vector<Value>& fields = v.fields();
    const size_t n = std::min(def.elements.size(), fields.size());
    std::string out = "(";
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        out += image(db, def.elements[i].type, fields[i]);
    }
    out += ')';
    return out;
}

// ---------------------------------------------------------------------------------------------
// White space and numbers

// Unicode white space: the ASCII controls tab to carriage return, blank, and the separators.
bool is_white_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of the UTF-8 character at the start of `s` (s non-empty) and its length; a
// byte that starts no valid character is taken alone as a non-space.
std::pair<uint32_t, size_t> decode_first(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    const size_t n = utf8_length(b);
    if (n == 1 || n > s.size()) return {b < 0x80 ? b : 0xFFFD, 1};
    uint32_t c = b & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        const auto cb = static_cast<unsigned char>(s[i]);
        if ((cb & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (cb & 0x3F);
    }
    return {c, n};
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A 128-bit decimal integer with at most one sign.
std::optional<__int128> parse_int128(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    __int128 n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        if (__builtin_mul_overflow(n, 10, &n) || __builtin_sub_overflow(n, c - '0', &n))
            return std::nullopt;  // accumulated negatively: the smallest value fits
    }
    if (!negative && __builtin_mul_overflow(n, -1, &n)) return std::nullopt;
    return n;
}

ParsedNumber parse_based(std::string_view s, bool negative) {
    const size_t open = s.find_first_of("#:");
    const auto base_text = parse_decimal<uint64_t>(s.substr(0, open));
    if (!base_text || *base_text < 2 || *base_text > 16) return {};
    const auto base = static_cast<int64_t>(*base_text);
    std::string_view rest = s.substr(open + 1);
    const size_t close = rest.find_first_of("#:");
    if (close == std::string_view::npos) return {};
    std::string_view digits = rest.substr(0, close);
    std::string_view exponent_text = rest.substr(close + 1);
    while (!exponent_text.empty() && (exponent_text.front() == 'E' || exponent_text.front() == 'e'))
        exponent_text.remove_prefix(1);
    int32_t exponent = 0;
    if (!exponent_text.empty()) {
        while (!exponent_text.empty() && exponent_text.front() == '+')
            exponent_text.remove_prefix(1);
        auto e = parse_decimal<int32_t>(exponent_text);
        if (!e || exponent_text.empty()) return {};
        exponent = *e;
    }
    const size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    double value = 0;
    for (char c : whole) {
        const int d = digit_value(c);
        if (d >= base) return {};
        value = value * static_cast<double>(base) + d;
    }
    if (point != std::string_view::npos) {
        double scale = 1;
        for (char c : digits.substr(point + 1)) {
            const int d = digit_value(c);
            if (d >= base) return {};
            scale /= static_cast<double>(base);
            value += d * scale;
        }
        value *= std::pow(static_cast<double>(base), exponent);
        return negative ? -value : value;
    }
    if (exponent < 0) return {};
    IntResult scale = int_pow(base, exponent);
    if (!scale) return {};
    IntResult n = int_mul(real_to_int_trunc(value), *scale);
    if (!n) return {};
    if (!negative) return *n;
    if (IntResult m = int_neg(*n)) return *m;
    return {};
}

// A decimal real literal: [sign] digits with one point (not both sides empty), then optionally
// e or E, [sign], digits.
ParsedNumber parse_decimal_real(std::string_view s, bool negative) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i >= s.size() || s[i] != '.') return {};
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (digits == 0) return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return {};
    }
    if (i != s.size()) return {};
    const std::string text(s);  // strtod rounds to nearest and gives inf past the range
    const double value = std::strtod(text.c_str(), nullptr);
    return negative ? -value : value;
}

ParsedNumber parse_decimal_integer(std::string_view s, bool negative) {
    const size_t e = s.find_first_of("eE");
    std::string_view mantissa_text = s.substr(0, e);
    std::string_view exponent_text = e == std::string_view::npos ? "0" : s.substr(e + 1);
    auto mantissa = parse_int128(mantissa_text);
    if (!mantissa) return {};
    while (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
    auto exponent = parse_decimal<int32_t>(exponent_text);
    if (!exponent || exponent_text.empty()) return {};
    if (*exponent < 0) {
        const double value = static_cast<double>(*mantissa) * std::pow(10.0, *exponent);
        return negative ? -value : value;
    }
    __int128 scale = 1;
    for (int32_t k = 0; k < *exponent; ++k)
        if (__builtin_mul_overflow(scale, 10, &scale)) return {};
    __int128 value;
    if (__builtin_mul_overflow(*mantissa, scale, &value)) return {};
    if (negative && __builtin_mul_overflow(value, -1, &value)) return {};
    if (value < std::numeric_limits<int64_t>::min() || value > std::numeric_limits<int64_t>::max())
        return {};
    return static_cast<int64_t>(value);
}

std::string quoted(std::string_view s) {
    return fmt::format("\"{}\"", s);
}

std::string not_a_value(const Db& db, TypeId t, std::string_view s) {
    return fmt::format("{} is not a value of type {}", quoted(s), sema::type_display_name(db, t));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Images

std::string_view enum_literal_text(const Db& db, TypeId t, int64_t position) {
    auto* e = db.types[sema::base_type(db, t)].get_if<sema::EnumerationDef>();
    if (!e || position < 0 || static_cast<uint64_t>(position) >= e->literals.size()) return {};
    return db.text(e->literals[static_cast<size_t>(position)]);
}

std::string physical_image(const Db& db, TypeId t, int64_t value) {
    auto* p = db.types[sema::base_type(db, t)].get_if<sema::PhysicalDef>();
    if (!p || p->units.empty()) return fmt::format("{}", value);
    return fmt::format("{} {}", value, db.text(p->units.front().name));
}

std::string value_image(const Db& db, TypeId t, const Value& v) {
    const TypeDef& base = db.types[sema::base_type(db, t)];
    switch (v.tag()) {
        case ValueTag::Int:
            if (base.get_if<sema::EnumerationDef>())
                return std::string(enum_literal_text(db, t, v.int_value()));
            if (base.get_if<sema::PhysicalDef>()) return physical_image(db, t, v.int_value());
            return fmt::format("{}", v.int_value());
        case ValueTag::Real:
            return real_image_text(v.real_value());
        case ValueTag::Array:
            return array_image(db, t, v.array());
        case ValueTag::Record:
            if (auto* r = base.get_if<sema::RecordDef>())
                return record_image(db, *r, v, element_image);
            return "?";
        default:
            return "?";
    }
}

std::string element_image(const Db& db, TypeId t, const Value& v) {
    std::string image = value_image(db, t, v);
    if (literal_character(image)) return std::string(bare_literal(image));
    return image;
}

std::string composite_image(const Db& db, TypeId t, const Value& v) {
    if (v.is_array()) {
        if (sema::is_character_array(db, t)) {
            const std::string text = character_array_text(db, element_type(db, t), v.array());
            std::string out = "\"";
            for (char c : text) {
                out += c;
                if (c == '"') out += '"';
            }
            out += '"';
            return out;
        }
        const TypeId element = element_type(db, t);
        return join_elements(v.array(),
                             [&](const Value& e) { return composite_image(db, element, e); });
    }
    if (v.is_record()) {
        if (auto* r = db.types[sema::base_type(db, t)].get_if<sema::RecordDef>())
            return record_image(db, *r, v, composite_image);
    }
    return value_image(db, t, v);
}

// ---------------------------------------------------------------------------------------------
// Value texts

std::string_view trim_white_space(std::string_view s) {
    while (!s.empty()) {
        auto [c, n] = decode_first(s);
        if (!is_white_space(c)) break;
        s.remove_prefix(n);
    }
    while (!s.empty()) {
        size_t start = s.size() - 1;
        while (start > 0 && s.size() - start < 4 &&
               (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        auto [c, n] = decode_first(s.substr(start));
        if (start + n != s.size() || !is_white_space(c)) break;
        s.remove_suffix(n);
    }
    return s;
}

ParsedNumber parse_number(std::string_view text) {
    std::string s;
    for (char c : trim_white_space(text))
        if (c != '_') s += c;
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && rest.front() == '-') {
        negative = true;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    if (rest.find_first_of("#:") != std::string_view::npos) return parse_based(rest, negative);
    if (rest.find('.') != std::string_view::npos) return parse_decimal_real(rest, negative);
    return parse_decimal_integer(rest, negative);
}

std::optional<uint64_t> enum_literal_position(const Db& db, TypeId t, std::string_view name) {
    const auto* e = db.types[sema::base_type(db, t)].get_if<sema::EnumerationDef>();
    if (!e) return std::nullopt;
    // Identifiers are kept in lower case; a character literal matches only exactly.
    const bool character = !name.empty() && name.front() == '\'';
    const std::string lower = character ? std::string() : lower_ascii(name);
    for (size_t pos = 0; pos < e->literals.size(); ++pos) {
        const std::string_view literal = db.text(e->literals[pos]);
        if (literal == name || (!character && literal == lower)) return pos;
    }
    return std::nullopt;
}

EvalResult parse_scalar_value(const Db& db, TypeId t, std::string_view text) {
    const std::string_view s = trim_white_space(text);
    const TypeDef& base = db.types[sema::base_type(db, t)];
    if (base.get_if<sema::EnumerationDef>()) {
        if (std::optional<uint64_t> pos = enum_literal_position(db, t, s))
            return Value::of_int(static_cast<int64_t>(*pos));
        return std::unexpected(not_a_value(db, t, s));
    }
    if (base.get_if<sema::FloatingDef>() || base.get_if<sema::UniversalRealDef>()) {
        ParsedNumber n = parse_number(s);
        if (auto* i = std::get_if<int64_t>(&n)) return Value::of_real(static_cast<double>(*i));
        if (auto* r = std::get_if<double>(&n)) return Value::of_real(*r);
        return std::unexpected(fmt::format("{} is not a real number", quoted(s)));
    }
    if (auto* p = base.get_if<sema::PhysicalDef>()) {
        std::optional<std::string_view> number;
        std::string_view unit_text = s;
        for (size_t i = s.size(); i-- > 0;) {
            // The last white space: an ASCII one, or the last byte of a wider one.
            auto [c, n] = decode_first(s.substr(i));
            if (is_white_space(c)) {
                number = trim_white_space(s.substr(0, i));
                unit_text = s.substr(i + n);
                break;
            }
        }
        const std::string unit_lower = lower_ascii(unit_text);
        const sema::PhysicalUnit* unit = nullptr;
        for (const sema::PhysicalUnit& u : p->units)
            if (lower_ascii(db.text(u.name)) == unit_lower) {
                unit = &u;
                break;
            }
        if (!unit) return std::unexpected(not_a_value(db, t, s));
        if (!number) return Value::of_int(unit->value);
        ParsedNumber n = parse_number(*number);
        if (auto* i = std::get_if<int64_t>(&n)) {
            if (IntResult v = int_mul(*i, unit->value)) return Value::of_int(*v);
            return std::unexpected(not_a_value(db, t, s));
        }
        if (auto* r = std::get_if<double>(&n)) {
            const double v = *r * static_cast<double>(unit->value);
            const double nearest = std::round(v);
            const bool close = std::fabs(v - nearest) <= std::max(std::fabs(v), 1.0) * 1e-9;
            return Value::of_int(real_to_int_trunc(close ? nearest : std::floor(v)));
        }
        return std::unexpected(not_a_value(db, t, s));
    }
    const ParsedNumber n = parse_number(s);
    if (auto* i = std::get_if<int64_t>(&n)) return Value::of_int(*i);
    return std::unexpected(fmt::format("{} is not an integer", quoted(s)));
}

}  // namespace vexa::sim
