#pragma once
// Values of literal texts: decimal and based abstract literals, and the expansion of bit string
// literals. Pure functions of their text; the callers decide what an invalid literal means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <expected>

namespace vexa::sema {

enum class AbstractKind : uint8_t { Integer = 0, Real = 1, Invalid = 2 };

struct AbstractValue {
    AbstractKind kind = AbstractKind::Invalid;
    int64_t integer = 0;
    double real = 0;

    static AbstractValue of_integer(int64_t v) { return {AbstractKind::Integer, v, 0}; }
    static AbstractValue of_real(double v) { return {AbstractKind::Real, 0, v}; }
    static AbstractValue invalid() { return {}; }
    bool is_integer() const { return kind == AbstractKind::Integer; }
    bool is_real() const { return kind == AbstractKind::Real; }
    bool is_invalid() const { return kind == AbstractKind::Invalid; }
    friend bool operator==(const AbstractValue&, const AbstractValue&) = default;
};

// The value of a decimal or based abstract literal (underscores allowed, any letter case).
// Invalid for malformed text and for integers that do not fit in 64 bits; a based literal
// needs at least one digit.
AbstractValue abstract_literal_value(std::string_view text);

// The value of an integer literal (decimal or based, no point, no sign) up to 2^64 - 1: the
// magnitude of a negative number as well as of a positive one.
std::optional<uint64_t> integer_literal_magnitude(std::string_view text);

// The longest expansion a bit string may have (a length above it is refused).
inline constexpr uint64_t kMaxBitStringLength = uint64_t(1) << 24;

// The characters of a bit string literal as written (`8sx"F"`, `X%A5%`), leftmost first, or the
// message that says why it has no value.
std::expected<std::string, std::string> expand_bit_string(std::string_view text);

}  // namespace vexa::sema
