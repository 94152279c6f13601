/*
 * Decodes, checks, repairs, classifies, lowers and trims UTF-8 text. Characters beyond ASCII are
 * read through decode_utf8, which moves the caller's position and gives a marker value for a bad
 * byte; each loop then decides whether that means failure, a replacement character, a byte kept as
 * it is, or the end of the white space. Character classes and simple lower-case pairs are found by
 * binary search in the included tables, which must therefore stay sorted. The functions share no
 * changing state.
 */
#include "gui/unicode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vexa::gui {

namespace {

// Both ends belong to the range. in_ranges needs its table sorted by lo, without overlaps.
struct CodeRange {
    uint32_t lo, hi;
};
struct LowerPair {
    uint32_t from, to;
};
// Up to three codes for one character; a zero entry is unused, and to_lower_full skips it.
struct LowerSpecial {
    uint32_t from;
    uint32_t to[3];
};

#include "gui/unicode_tables.inc"

template <size_t N>
bool in_ranges(const CodeRange (&table)[N], uint32_t code) {
    // Finds the first range that starts after the code; the one before it is the only candidate.
    // With ranges 10-20 and 30-40, code 25 finds 30-40, steps back to 10-20 and fails against 20.
    auto it = std::upper_bound(std::begin(table), std::end(table), code,
                               [](uint32_t c, const CodeRange& r) { return c < r.lo; });
    if (it == std::begin(table)) return false;
    --it;
    return code <= it->hi;
}

constexpr uint32_t kBad = 0xFFFFFFFF;

}  // namespace

// `pos` must be below s.size(): the first byte is read without a check.
uint32_t decode_utf8(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    uint32_t code = 0;
    // The smallest code that needs this length, so that overlong forms are refused below: C0 80
    // decodes to 0, under 0x80.
    uint32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, code = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, code = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, code = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kBad;
    }
    if (pos + len > s.size()) {
        ++pos;
        return kBad;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    for (int i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Passes over the first byte alone, so that the byte that broke the sequence is
            // decoded afresh and may start a good character.
            ++pos;
            return kBad;
        }
        code = (code << 6) | (b & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return kBad;
    }
    pos += len;
    return code;
}

// The code is not checked: callers must test for kBad first and pass at most 0x10FFFF.
void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_valid_utf8(std::string_view text) {
    size_t pos = 0;
    // ASCII eight bytes at a time, then character by character from the first byte that is not.
    for (uint64_t word = 0; pos + 8 <= text.size(); pos += 8) {
        std::memcpy(&word, text.data() + pos, 8);
        // A set top bit means a byte beyond ASCII. `pos` stays at the start of this word, and the
        // loop below decodes from there, as it does a tail shorter than eight bytes.
        if (word & 0x8080808080808080ull) break;
    }
    while (pos < text.size())
        if (decode_utf8(text, pos) == kBad) return false;
    return true;
}

// One U+FFFD per bad byte, not per sequence: a text that ends after E2 82 gives two.
std::string lossy_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = pos;
        uint32_t c = decode_utf8(text, pos);
        if (c == kBad)
            append_utf8(out, 0xFFFD);
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

bool is_printable(uint32_t code) { return in_ranges(kPrintable, code); }
bool is_alphabetic(uint32_t code) { return in_ranges(kAlphabetic, code); }
bool is_numeric(uint32_t code) { return in_ranges(kNumeric, code); }

bool is_white_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string to_lower_full(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b);
            ++pos;
            continue;
        }
        size_t start = pos;
        uint32_t c = decode_utf8(text, pos);
        if (c == kBad) {
            out.append(text.substr(start, pos - start));
            continue;
        }
        // Looked up before the simple pairs, so an entry here wins over one there.
        auto sp = std::find_if(std::begin(kLowerSpecial), std::end(kLowerSpecial),
                               [&](const LowerSpecial& s) { return s.from == c; });
        if (sp != std::end(kLowerSpecial)) {
            for (uint32_t t : sp->to)
                if (t != 0) append_utf8(out, t);
            continue;
        }
        auto it = std::lower_bound(std::begin(kLowerSimple), std::end(kLowerSimple), c,
                                   [](const LowerPair& p, uint32_t v) { return p.from < v; });
        append_utf8(out, (it != std::end(kLowerSimple) && it->from == c) ? it->to : c);
    }
    return out;
}

std::string_view trim_white_space(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e) {
        size_t p = b;
        const uint32_t c = decode_utf8(s, p);
        if (c == 0xFFFFFFFF || !is_white_space(c)) break;
        b = p;
    }
    while (e > b) {
        // The last character's first byte: back over continuation bytes.
        size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        size_t p = start;
        const uint32_t c = decode_utf8(s, p);
        // `p != e` catches stray continuation bytes: for 'a' followed by 80, the walk back reaches
        // 'a', whose decoding ends before `e`, so trimming stops.
        if (p != e || c == 0xFFFFFFFF || !is_white_space(c)) break;
        e = start;
    }
    return s.substr(b, e - b);
}

}  // namespace vexa::gui
