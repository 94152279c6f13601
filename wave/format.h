// Turning recorded values into the texts the viewer shows, and the radixes that read logic
// vectors as numbers or characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wave/wave_model.h"

namespace vexa::wave {

enum class RadixKind : std::uint8_t {
    Binary,
    Octal,
    Hex,
    Unsigned,
    Signed,
    Ascii,
    Fixed,
    Float,
    Gray,
    Bcd,
};

struct Radix {
    RadixKind kind = RadixKind::Hex;
    bool is_signed = false;           // Fixed
    std::int16_t fraction_bits = 0;   // Fixed
    std::uint8_t exponent_bits = 0;   // Float

    static Radix of(RadixKind kind) { return Radix{kind, false, 0, 0}; }
    static Radix fixed(bool is_signed, std::int16_t fraction_bits) {
        return Radix{RadixKind::Fixed, is_signed, fraction_bits, 0};
    }
    static Radix floating(std::uint8_t exponent_bits) {
        return Radix{RadixKind::Float, false, 0, exponent_bits};
    }
    bool operator==(const Radix&) const = default;
};

// An owned copy of a TraceValue.
struct OwnedValue {
    TraceValueKind kind = TraceValueKind::None;
    std::vector<std::uint8_t> bytes;  // Bytes: packed codes
    std::uint32_t width = 0;
    double real = 0.0;
    std::string text;

    TraceValue view() const;
    bool operator==(const OwnedValue& other) const { return view() == other.view(); }
};

OwnedValue own_value(const TraceValue& value);

// The display text of one value.
std::string format_value(const TraceValue& value, const Radix& radix);

// The word a wave setup file stores ("hex", "sfixed:-3", "float:8") and its inverse.
std::string radix_keyword(const Radix& radix);
std::optional<Radix> parse_radix_keyword(std::string_view text);
// The value-format menu's label ("Hexadecimal", "Floating point (single)").
std::string radix_label(const Radix& radix);
// The radix a signal's type text asks for (sfixed(7 downto -8), float32(8 downto -23)); none
// for ordinary types.
std::optional<Radix> radix_for_type(std::string_view type);

// Numbers of the Fixed and Float radixes: plain decimal for 0.0001 <= |x| < 1e15 (and zero),
// else the shortest exponent form ("1e-5", "2.5e15").
std::string format_real(double x);
std::string format_single(float x);

}  // namespace vexa::wave
