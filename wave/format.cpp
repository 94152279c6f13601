/*
 * Turns recorded trace values into display text and maps radixes to and from keywords, labels and
 * type names. format_value handles reals, texts and events directly; a logic value is first
 * unpacked into one code per element, then passed to the formatter its radix selects. In those
 * formatters element 0 is the most significant, and a code that does not read as 0 or 1 yields a
 * letter or '?' in place of digits. Numbers of any width pass through BigUint, so decimal output
 * does not depend on a machine integer's size. The functions keep no state between calls.
 */
#include "wave/format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace vexa::wave {
namespace {

using Codes = std::vector<std::uint8_t>;

// Two codes share a byte, so element i is in byte i / 2. Elements past the end of the bytes and
// codes above kLogicDash both become X, so the result has exactly `width` entries that are valid
// indexes for letter().
Codes logic_codes(const TraceValue& v) {
    Codes codes(v.width);
    for (std::uint32_t i = 0; i < v.width; ++i) {
        std::uint8_t c = (i / 2 < v.bytes.size()) ? logic_code_at(v.bytes, i) : kLogicX;
        codes[i] = c <= kLogicDash ? c : kLogicX;
    }
    return codes;
}

char letter(std::uint8_t code) { return kLogicCodeChars[code <= kLogicDash ? code : kLogicX]; }

// L and H count as 0 and 1; any other code makes the value, or the group it is in, unreadable as a
// number.
bool is_bit(std::uint8_t c) {
    return c == kLogic0 || c == kLogic1 || c == kLogicL || c == kLogicH;
}
// False also for codes that are not bits, so callers must test is_bit as well before they use the
// result.
bool bit_of(std::uint8_t c) { return c == kLogic1 || c == kLogicH; }

// The one character of a value (or group) that cannot be read as bits.
char unknown_letter(const std::uint8_t* codes, std::size_t n) {
    // Equal codes give their own letter; a mix, such as three zeros and an X, gives X. The loop
    // starts at 1 and the return tests n first, so an empty value never reads codes[0].
    for (std::size_t i = 1; i < n; ++i)
        if (codes[i] != codes[0]) return 'X';
    return n == 0 ? 'X' : letter(codes[0]);
}

std::string logic_digits(const Codes& codes) {
    std::string out(codes.size(), ' ');
    for (std::size_t i = 0; i < codes.size(); ++i) out[i] = letter(codes[i]);
    return out;
}

// The bits, element 0 first, or none when a code is not a bit.
std::optional<std::vector<bool>> logic_bits(const Codes& codes) {
    // An empty value gives an empty vector, not none; format_decimal then prints it as 0.
    std::vector<bool> bits(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!is_bit(codes[i])) return std::nullopt;
        bits[i] = bit_of(codes[i]);
    }
    return bits;
}

// An unsigned integer of any size in 32-bit limbs, least significant first.
struct BigUint {
    // Zero is the empty vector once trimmed. Zero limbs at the top are allowed until then, which
    // is why zero() looks at the contents rather than the size.
    std::vector<std::uint32_t> limbs;

    bool zero() const {
        for (auto l : limbs)
            if (l) return false;
        return true;
    }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    }
};

BigUint from_bits(const std::vector<bool>& bits) {
    BigUint v;
    // One limb more than the full words, to hold a partial word; when the width is a multiple of
    // 32 it stays zero and trim() drops it.
    v.limbs.assign(bits.size() / 32 + 1, 0);
    const std::size_t n = bits.size();
    // The last element has weight 1, so bit i of the number comes from n - 1 - i: the elements 1,
    // 0, 1, 1 give 11.
    for (std::size_t i = 0; i < n; ++i)
        if (bits[n - 1 - i]) v.limbs[i / 32] |= std::uint32_t{1} << (i % 32);
    v.trim();
    return v;
}

// 2^w - v over w bits: the magnitude of a negative two's complement value.
std::vector<bool> negate_bits(std::vector<bool> bits) {
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = !bits[i];
    // Adds one to the inverted bits, carrying from the last element towards element 0. 1101 (-3 in
    // four bits) inverts to 0010 and becomes 0011, 3. The lowest value 1000 comes back as 1000,
    // which is right because the result is read as unsigned: 8.
    for (std::size_t i = bits.size(); i-- > 0;) {
        if (!bits[i]) {
            bits[i] = true;
            break;
        }
        bits[i] = false;
    }
    return bits;
}

// Multiplies by 2^n: whole words move limbs and the rest shifts within them, so n = 35 moves one
// limb and three bits.
void shift_left(BigUint& v, std::uint32_t n) {
    if (v.zero()) return;
    const std::uint32_t words = n / 32, rest = n % 32;
    std::vector<std::uint32_t> out(v.limbs.size() + words + 1, 0);
    for (std::size_t i = 0; i < v.limbs.size(); ++i) {
        // Widened to 64 bits so that the bits pushed out at the top land in the next limb. With
        // rest = 0 the upper half is simply zero, with no need for a 32-bit shift by 32, which is
        // undefined. The extra limb in `out` takes what the last one pushes out.
        std::uint64_t x = std::uint64_t{v.limbs[i]} << rest;
        out[i + words] |= static_cast<std::uint32_t>(x);
        out[i + words + 1] |= static_cast<std::uint32_t>(x >> 32);
    }
    v.limbs = std::move(out);
    v.trim();
}

// Divides by 10^9 again and again, so each remainder is nine decimal digits, lowest first. The
// number is consumed on the way, hence the parameter by value.
std::string decimal_text(BigUint v) {
    v.trim();
    if (v.limbs.empty()) return "0";
    std::vector<std::uint32_t> chunks;
    while (!v.limbs.empty()) {
        std::uint64_t rem = 0;
        for (std::size_t i = v.limbs.size(); i-- > 0;) {
            // rem is below 10^9, so cur is below 10^9 * 2^32 and the quotient always fits a 32-bit
            // limb.
            std::uint64_t cur = (rem << 32) | v.limbs[i];
            v.limbs[i] = static_cast<std::uint32_t>(cur / 1000000000u);
            rem = cur % 1000000000u;
        }
        chunks.push_back(static_cast<std::uint32_t>(rem));
        // The loop ends only when no limbs are left, so limbs that became zero must go after each
        // division.
        v.trim();
    }
    std::string out = fmt::format("{}", chunks.back());
    // Every chunk but the highest needs its leading zeros: 5000000007 is split into 7 and 5 and
    // must print as 5 followed by 000000007.
    for (std::size_t i = chunks.size() - 1; i-- > 0;) out += fmt::format("{:09}", chunks[i]);
    return out;
}

// Octal and hex digits, three or four codes each. Only a group with an unreadable code loses its
// digit; its neighbours still print theirs.
std::string format_radix_groups(const Codes& codes, unsigned group) {
    const std::size_t n = codes.size();
    std::string out;
    // Groups are aligned to the least significant end, so the first one takes the remainder: ten
    // codes in hex split into 2, 4 and 4. An empty value skips the loop and gives an empty text.
    std::size_t first = n % group == 0 ? group : n % group;
    for (std::size_t start = 0; start < n; start += (start == 0 ? first : group)) {
        std::size_t len = start == 0 ? std::min(first, n) : group;
        const std::uint8_t* g = codes.data() + start;
        unsigned value = 0;
        bool bits = true;
        for (std::size_t i = 0; i < len; ++i) {
            if (!is_bit(g[i])) bits = false;
            value = value * 2 + (bit_of(g[i]) ? 1 : 0);
        }
        out += bits ? "0123456789ABCDEF"[value] : unknown_letter(g, len);
    }
    return out;
}

// Every decimal digit depends on all the bits, so one unreadable code replaces the whole number
// with a single letter, unlike the grouped radixes.
std::string format_decimal(const Codes& codes, bool is_signed) {
    auto bits = logic_bits(codes);
    if (!bits) return std::string(1, unknown_letter(codes.data(), codes.size()));
    // Element 0 is the sign. When it is set the magnitude is at least 1, so "-0" cannot appear;
    // 1101 prints as -3.
    if (is_signed && !bits->empty() && (*bits)[0])
        return "-" + decimal_text(from_bits(negate_bits(*bits)));
    return decimal_text(from_bits(*bits));
}

std::string format_gray(const Codes& codes) {
    auto bits = logic_bits(codes);
    if (!bits) return std::string(1, unknown_letter(codes.data(), codes.size()));
    std::vector<bool> bin(bits->size());
    // Each binary bit is the previous binary bit XOR the Gray bit, so the order from element 0
    // onwards matters: 1101 becomes 1001 and prints as 9.
    for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = i == 0 ? (*bits)[0] : (bin[i - 1] != (*bits)[i]);
    return decimal_text(from_bits(bin));
}

// Groups of four aligned to the least significant end; a group worth 10 to 15 is no decimal digit
// and prints as '?'.
std::string format_bcd(const Codes& codes) {
    const std::size_t n = codes.size();
    std::string out;
    std::size_t first = n % 4 == 0 ? 4 : n % 4;
    for (std::size_t start = 0; start < n; start += (start == 0 ? first : 4)) {
        std::size_t len = start == 0 ? std::min(first, n) : 4;
        const std::uint8_t* g = codes.data() + start;
        unsigned value = 0;
        bool bits = true;
        for (std::size_t i = 0; i < len; ++i) {
            if (!is_bit(g[i])) bits = false;
            value = value * 2 + (bit_of(g[i]) ? 1 : 0);
        }
        out += !bits ? unknown_letter(g, len) : value <= 9 ? static_cast<char>('0' + value) : '?';
    }
    // Drops leading zeros but keeps the last character, so "005" becomes "5" and "000" becomes
    // "0". A letter or '?' stops the stripping.
    std::size_t drop = 0;
    while (drop + 1 < out.size() && out[drop] == '0') ++drop;
    return out.substr(drop);
}

// Eight codes per character, aligned to the least significant end. '?' stands for a character with
// an unreadable code, '.' for one outside the printable range 32 to 126.
std::string format_ascii(const Codes& codes) {
    const std::size_t n = codes.size();
    std::string out = "\"";
    std::size_t first = n % 8 == 0 ? 8 : n % 8;
    for (std::size_t start = 0; start < n; start += (start == 0 ? first : 8)) {
        std::size_t len = start == 0 ? std::min(first, n) : 8;
        const std::uint8_t* g = codes.data() + start;
        unsigned value = 0;
        bool bits = true;
        for (std::size_t i = 0; i < len; ++i) {
            if (!is_bit(g[i])) bits = false;
            value = value * 2 + (bit_of(g[i]) ? 1 : 0);
        }
        out += !bits ? '?' : (value >= 32 && value <= 126) ? static_cast<char>(value) : '.';
    }
    return out + "\"";
}

// The nearest double of the bits as an unsigned number.
double bits_double(const std::vector<bool>& bits) {
    double d = 0;
    for (bool b : bits) d = d * 2 + (b ? 1 : 0);
    return d;
}

// The value is the integer in the bits divided by 2^f; a negative f multiplies instead.
std::string format_fixed(const Codes& codes, bool is_signed, int f) {
    auto bits = logic_bits(codes);
    if (!bits) return std::string(1, unknown_letter(codes.data(), codes.size()));
    const bool negative = is_signed && !bits->empty() && (*bits)[0];
    std::vector<bool> mag = negative ? negate_bits(*bits) : *bits;
    // Kept apart from the integer part because that can be 0 while the value is negative, as in
    // -0.5.
    const char* sign = negative ? "-" : "";
    // Within these limits the result is exact. 120 bits fit the 128-bit m, and the fraction, below
    // 2^f, stays below 10^38 after its multiplication by 5^f, which also fits. Raising the 38
    // would let it overflow.
    if (f >= -60 && f <= 38 && bits->size() <= 120) {
        if (f <= 0) {
            BigUint v = from_bits(mag);
            // No fraction bits exist here, only a scale: 0101 with f = -3 is 5 * 8 and prints as
            // 40.
            shift_left(v, static_cast<std::uint32_t>(-f));
            std::string digits = decimal_text(v);
            return (negative && digits != "0") ? "-" + digits : digits;
        }
        unsigned __int128 m = 0;
        for (bool b : mag) m = (m << 1) | (b ? 1 : 0);
        unsigned __int128 ip = m >> f;
        unsigned __int128 fp = m & ((static_cast<unsigned __int128>(1) << f) - 1);
        BigUint ib;
        for (int i = 0; i < 4; ++i) ib.limbs.push_back(static_cast<std::uint32_t>(ip >> (32 * i)));
        std::string int_text = decimal_text(ib);
        if (fp == 0) return fmt::format("{}{}", sign, int_text);
        // fp / 2^f equals fp * 5^f / 10^f, so the product holds the f decimal digits after the
        // point. For 110001 with f = 4, m is 49, ip 3 and fp 1; 1 * 625 gives "625".
        for (int i = 0; i < f; ++i) fp *= 5;
        BigUint fb;
        for (int i = 0; i < 4; ++i) fb.limbs.push_back(static_cast<std::uint32_t>(fp >> (32 * i)));
        std::string frac = decimal_text(fb);
        // decimal_text drops leading zeros, which carry weight after the point: "625" must become
        // "0625" for 3.0625. This comes before the trailing zeros are cut, while the expected
        // length is still f.
        if (frac.size() < static_cast<std::size_t>(f)) frac.insert(0, f - frac.size(), '0');
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        return fmt::format("{}{}.{}", sign, int_text, frac);
    }
    // Outside the exact limits a double is used, so digits beyond its 53-bit precision are
    // rounded.
    double v = bits_double(mag);
    if (negative) v = -v;
    return format_real(std::ldexp(v, -f));
}

// Layout from element 0: one sign bit, e exponent bits, then the m remaining bits as fraction.
std::string format_float(const Codes& codes, unsigned e) {
    auto bits = logic_bits(codes);
    if (!bits) return std::string(1, unknown_letter(codes.data(), codes.size()));
    const std::size_t w = bits->size();
    // At least one fraction bit must remain besides sign and exponent. The check also keeps m from
    // wrapping around, since it is unsigned.
    if (e == 0 || w < e + 2) return "?";
    const std::size_t m = w - 1 - e;
    auto field = [&](std::size_t from, std::size_t n) {
        std::uint64_t x = 0;
        for (std::size_t i = 0; i < n; ++i) x = (x << 1) | ((*bits)[from + i] ? 1 : 0);
        return x;
    };
    // The two widths the machine has itself are reinterpreted bit for bit, which covers their
    // zeros, subnormals, infinities and NaNs without the arithmetic below.
    if (e == 8 && m == 23) return format_single(std::bit_cast<float>(static_cast<std::uint32_t>(field(0, 32))));
    if (e == 11 && m == 52) return format_real(std::bit_cast<double>(field(0, 64)));
    const bool negative = (*bits)[0];
    const std::uint64_t E = field(1, e);
    // field() returns 64 bits, so of a longer fraction only the leading 64 are used. Scaling by
    // 2^-p below keeps them at their place value.
    const std::size_t p = std::min<std::size_t>(m, 64);
    const double d = static_cast<double>(field(1 + e, p));
    // With e = 5 the bias is 15.
    const std::int64_t bias = (std::int64_t{1} << (e - 1)) - 1;
    double r;
    if (E == (std::uint64_t{1} << e) - 1) {
        bool any = false;
        // Looks at the whole fraction, also the bits beyond the 64 in d: a single one set makes
        // the value NaN instead of infinity.
        for (std::size_t i = 1 + e; i < w; ++i) any = any || (*bits)[i];
        r = any ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    } else if (E == 0) {
        // Subnormal: no implied leading 1, and the exponent is that of E = 1. With e = 5 and m =
        // 10 the smallest is 2^-10 * 2^-14 = 2^-24.
        r = std::ldexp(std::ldexp(d, -static_cast<int>(p)), static_cast<int>(1 - bias));
    } else {
        // Normal: an implied 1 precedes the fraction. With e = 5 and m = 10, E = 16 and d = 512
        // give 1.5 * 2^1 = 3.
        r = std::ldexp(1.0 + std::ldexp(d, -static_cast<int>(p)),
                       static_cast<int>(static_cast<std::int64_t>(E) - bias));
    }
    if (negative) r = -r;
    // These formats fit a float without loss, so its shorter digits are enough to tell the values
    // apart.
    if (e <= 8 && m <= 23) return format_single(static_cast<float>(r));
    return format_real(r);
}

// Shortest digits in the given notation; exponents without "+" and leading zeros.
template <typename F>
std::string shortest(F x, std::chars_format form) {
    // Fixed notation of the smallest doubles needs more than 320 characters, and plain_real asks
    // for it at any magnitude. The result's error code is not looked at, so the buffer must stay
    // large enough.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, form);
    std::string s(buf, res.ptr);
    auto epos = s.find('e');
    if (epos == std::string::npos) return s;
    std::string mant = s.substr(0, epos), exp = s.substr(epos + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    // to_chars writes a sign and at least two exponent digits: 1e+20 becomes 1e20 and 1.5e-07
    // becomes 1.5e-7.
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mant + "e" + (neg ? "-" : "") + exp;
}

// Never uses an exponent, so 1e20 prints all its 21 digits, and infinity has no plus sign;
// format_real differs in both.
std::string plain_real(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return shortest(x, std::chars_format::fixed);
}

// Optional sign, then digits only; no overflow.
template <typename Int>
std::optional<Int> parse_int(std::string_view s, bool allow_minus) {
    bool neg = false;
    // A plus is accepted even when a minus is not.
    if (!s.empty() && (s[0] == '+' || (allow_minus && s[0] == '-'))) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Also refuses a second sign, as in "+-5", which from_chars would otherwise take as a negative
    // number for signed types.
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse with the sign so that the lowest value is reachable.
    std::string text = neg ? "-" + std::string(s) : std::string(s);
    Int v{};
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // A number too large for Int gives none rather than a wrapped value: 300 does not parse as an
    // 8-bit integer.
    if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string_view trim_blanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// The reverse of own_value: only the member that belongs to the kind is read. The width goes along
// with the bytes because they cannot tell it: five codes and six both take three bytes.
TraceValue OwnedValue::view() const {
    switch (kind) {
        case TraceValueKind::Bytes:
            return TraceValue::of_bytes(bytes, width);
        case TraceValueKind::Real:
            return TraceValue::of_real(real);
        case TraceValueKind::Text:
            return TraceValue::of_text(text);
        case TraceValueKind::None:
            break;
    }
    return TraceValue::none();
}

// Copies only the member that belongs to the kind; the others keep their defaults.
OwnedValue own_value(const TraceValue& value) {
    OwnedValue o;
    o.kind = value.kind;
    if (value.kind == TraceValueKind::Bytes) {
        o.bytes.assign(value.bytes.begin(), value.bytes.end());
        o.width = value.width;
    } else if (value.kind == TraceValueKind::Real) {
        o.real = value.real;
    } else if (value.kind == TraceValueKind::Text) {
        o.text = std::string(value.text);
    }
    return o;
}

std::string format_real(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "+inf";
    const double a = std::fabs(x);
    // Fixed notation from 0.0001 up to but not including 1e15, and for zero; outside it 0.00005
    // prints as 5e-5.
    if (a == 0 || (a >= 0.0001 && a < 1e15)) return shortest(x, std::chars_format::fixed);
    return shortest(x, std::chars_format::scientific);
}

// Stays in float so that the shortest digits are those of a float: 0.1f prints as 0.1, while
// widened to double it would print as 0.10000000149011612.
std::string format_single(float x) {
    if (std::isnan(x) || std::isinf(x)) return format_real(x);
    const float a = std::fabs(x);
    if (a == 0 || (a >= 0.0001f && a < 1e15f)) return shortest(x, std::chars_format::fixed);
    return shortest(x, std::chars_format::scientific);
}

std::string format_value(const TraceValue& value, const Radix& radix) {
    switch (value.kind) {
        case TraceValueKind::Real:
            return plain_real(value.real);
        case TraceValueKind::Text:
            return std::string(value.text);
        case TraceValueKind::None:
            return "event";
        case TraceValueKind::Bytes:
            break;
    }
    const Codes codes = logic_codes(value);
    // A single code shows its own letter whatever the radix, so a one-bit value that is 1 prints
    // as 1 under Signed too, not -1.
    if (codes.size() == 1) return std::string(1, letter(codes[0]));
    switch (radix.kind) {
        case RadixKind::Binary:
            return logic_digits(codes);
        case RadixKind::Octal:
            return format_radix_groups(codes, 3);
        case RadixKind::Hex:
            return format_radix_groups(codes, 4);
        case RadixKind::Unsigned:
            return format_decimal(codes, false);
        case RadixKind::Signed:
            return format_decimal(codes, true);
        case RadixKind::Ascii:
            return format_ascii(codes);
        case RadixKind::Fixed:
            return format_fixed(codes, radix.is_signed, radix.fraction_bits);
        case RadixKind::Float:
            return format_float(codes, radix.exponent_bits);
        case RadixKind::Gray:
            return format_gray(codes);
        case RadixKind::Bcd:
            return format_bcd(codes);
    }
    // Reached only when the kind is none of those listed.
    return logic_digits(codes);
}

namespace {
struct RadixWord {
    RadixKind kind;
    const char* word;
    const char* label;
};
// Used for writing and for parsing, so changing a word makes text written with the old one
// unreadable to parse_radix_keyword. Fixed and Float are absent because their keywords carry a
// number.
constexpr RadixWord kPlainRadixes[] = {
    {RadixKind::Binary, "binary", "Binary"},
    {RadixKind::Octal, "octal", "Octal"},
    {RadixKind::Hex, "hex", "Hexadecimal"},
    {RadixKind::Unsigned, "unsigned", "Unsigned decimal"},
    {RadixKind::Signed, "signed", "Signed decimal"},
    {RadixKind::Ascii, "ascii", "ASCII"},
    {RadixKind::Gray, "gray", "Gray code"},
    {RadixKind::Bcd, "bcd", "BCD"},
};
}  // namespace

// parse_radix_keyword reads the result back: "sfixed:8" is signed with 8 fraction bits, "float:8"
// has 8 exponent bits.
std::string radix_keyword(const Radix& radix) {
    if (radix.kind == RadixKind::Fixed)
        return fmt::format("{}:{}", radix.is_signed ? "sfixed" : "ufixed", radix.fraction_bits);
    if (radix.kind == RadixKind::Float) return fmt::format("float:{}", radix.exponent_bits);
    for (const auto& r : kPlainRadixes)
        if (r.kind == radix.kind) return r.word;
    return "hex";
}

std::string radix_label(const Radix& radix) {
    if (radix.kind == RadixKind::Fixed)
        return fmt::format("{} fixed point, {} fraction bits", radix.is_signed ? "Signed" : "Unsigned",
                           radix.fraction_bits);
    if (radix.kind == RadixKind::Float) {
        // The name follows from the exponent bits alone; the width of the value plays no part.
        switch (radix.exponent_bits) {
            case 5:
                return "Floating point (half)";
            case 8:
                return "Floating point (single)";
            case 11:
                return "Floating point (double)";
            case 15:
                return "Floating point (quadruple)";
            default:
                return fmt::format("Floating point, {} exponent bits", radix.exponent_bits);
        }
    }
    for (const auto& r : kPlainRadixes)
        if (r.kind == radix.kind) return r.label;
    return "Hexadecimal";
}

// Words must match exactly, including case. The plain ones are tried first, and only the forms
// with a number need the colon.
std::optional<Radix> parse_radix_keyword(std::string_view text) {
    for (const auto& r : kPlainRadixes)
        if (text == r.word) return Radix::of(r.kind);
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view head = text.substr(0, colon), rest = text.substr(colon + 1);
    if (head == "float") {
        auto e = parse_int<std::uint8_t>(rest, false);
        if (!e || *e < 2 || *e > 30) return std::nullopt;
        return Radix::floating(*e);
    }
    if (head == "sfixed" || head == "ufixed") {
        // The minus is allowed because a negative count is meaningful: format_fixed then scales
        // the integer up.
        auto f = parse_int<std::int16_t>(rest, true);
        if (!f) return std::nullopt;
        return Radix::fixed(head == "sfixed", *f);
    }
    return std::nullopt;
}

// Derives a radix from a type name with its range, and gives none for types other than the fixed
// and floating point ones or for bounds that are not plain integers.
std::optional<Radix> radix_for_type(std::string_view type) {
    auto open = type.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view head = type.substr(0, open), inside = type.substr(open + 1);
    // The closing parenthesis must be the last character, so anything after it gives none.
    if (inside.empty() || inside.back() != ')') return std::nullopt;
    inside.remove_suffix(1);
    std::size_t cut = inside.find(" downto ");
    // The length of " downto ", blanks included; " to " below has 4.
    std::size_t cut_len = 8;
    if (cut == std::string_view::npos) {
        cut = inside.find(" to ");
        cut_len = 4;
    }
    if (cut == std::string_view::npos) return std::nullopt;
    auto left = parse_int<std::int64_t>(trim_blanks(inside.substr(0, cut)), true);
    auto right = parse_int<std::int64_t>(trim_blanks(inside.substr(cut + cut_len)), true);
    if (!left || !right) return std::nullopt;
    if (head == "sfixed" || head == "ufixed") {
        // Keeps the negated bound within 16 bits: 32768 becomes -32768 and -32767 becomes 32767.
        if (*right < -32767 || *right > 32768) return std::nullopt;
        // The right bound is the index of the lowest bit, so its negative is the number of
        // fraction bits: "sfixed(3 downto -4)" has 4.
        return Radix::fixed(head == "sfixed", static_cast<std::int16_t>(-*right));
    }
    if (head == "float" || head == "float32" || head == "float64" || head == "float128") {
        // The left bound is the sign's index and equals the exponent width: "float(8 downto -23)"
        // has 8 exponent bits. The limits are those of parse_radix_keyword, so a radix found here
        // survives being written as a keyword and read back.
        if (*left < 2 || *left > 30) return std::nullopt;
        return Radix::floating(static_cast<std::uint8_t>(*left));
    }
    return std::nullopt;
}

}  // namespace vexa::wave
