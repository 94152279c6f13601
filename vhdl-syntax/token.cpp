/*
 * Maps reserved words to kinds and back, names kinds and versions, and stores token lists
 * compactly. A word lookup hashes a few bytes into a table built at compile time, then confirms
 * the candidate by comparing its whole text; the version filter sits on top of that. A TokenList
 * keeps starts and kinds in two parallel vectors, and is filled by reserve and append, then
 * finished once by close, which adds the last end. Large lists hand memory back to the system
 * while growing, on closing and through release.
 */
#include "vhdl-syntax/token.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/check.h"
#include "platform/pages.h"

namespace vexa::syntax {

namespace {

// The index of a word is its TokenKind value, so this order must match the enum. Inserting a word
// also shifts the numbers in version_of_keyword.
constexpr std::array<std::string_view, kReservedWordCount> kKeywords = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "assume",
    "assume_guarantee", "attribute", "begin", "block", "body", "buffer", "bus", "case", "component",
    "configuration",
    "constant", "context", "cover", "default", "disconnect", "downto", "else", "elsif", "end", "entity",
    "exit", "fairness", "file", "for", "force", "function", "generate", "generic", "group", "guarded",
    "if", "impure", "in", "inertial", "inout", "is", "label", "library", "linkage", "literal",
    "loop", "map", "mod", "nand", "new", "next", "nor", "not", "null", "of",
    "on", "open", "or", "others", "out", "package", "parameter", "port", "postponed", "private",
    "procedure", "process", "property", "protected", "pure", "range", "record", "register", "reject",
    "release",
    "rem", "report", "restrict", "restrict_guarantee", "return", "rol", "ror", "select", "sequence",
    "severity",
    "shared", "signal", "sla", "sll", "sra", "srl", "strong", "subtype", "then", "to",
    "transport", "type", "unaffected", "units", "until", "use", "variable", "view", "vmode", "vprop",
    "vunit", "wait", "when", "while", "with", "xnor", "xor",
};

// The cases are indexes into kKeywords: 73 is "protected", 69 "private" and 107 "view". Kinds that
// are not reserved words fall to the default too.
constexpr VhdlVersion version_of_keyword(int k) {
    switch (k) {
        case 73: return VhdlVersion::Vhdl2002;
        case 9: case 10: case 21: case 22: case 23: case 31: case 34: case 66: case 72: case 79:
        case 82: case 83: case 88: case 96: case 108: case 109: case 110:
            return VhdlVersion::Vhdl2008;
        case 69: case 107: return VhdlVersion::Vhdl2019;
        default: return VhdlVersion::Vhdl1993;
    }
}

constexpr size_t kMaxKeywordLen = 18;

// Perfect hash of the keywords on (length, first two bytes, last two bytes): a multiplicative hash
// into 1024 slots, each holding a kind or 255. The constant is chosen so that no two words share
// a slot (checked below at compile time).
constexpr uint64_t kHashMul = 0x1799a7da313b7e29ull;
constexpr int kHashBits = 10;
// Cannot clash with a kind, as the stored ones stop at 116.
constexpr uint8_t kEmptySlot = 255;

// Packs the four bytes into bits 0 to 31 and the length above them, then takes the top 10 bits of
// the product, giving 0 to 1023. The bytes are unsigned so that values above 127 do not spread
// sign bits over the key. In a two-letter word both pairs are the same bytes.
constexpr size_t hash_slot(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, size_t len) {
    uint64_t key = uint64_t{c0} | uint64_t{c1} << 8 | uint64_t{c2} << 16 | uint64_t{c3} << 24 |
                   uint64_t{len} << 32;
    return static_cast<size_t>((key * kHashMul) >> (64 - kHashBits));
}

struct KeywordTable {
    std::array<uint8_t, size_t{1} << kHashBits> slot{};
    bool collision_free = true;
};

constexpr KeywordTable make_table() {
    KeywordTable t{};
    for (auto& s : t.slot) s = kEmptySlot;
    for (int k = 0; k < kReservedWordCount; ++k) {
        std::string_view w = kKeywords[k];
        size_t n = w.size();
        size_t s = hash_slot(static_cast<uint8_t>(w[0]), static_cast<uint8_t>(w[1]),
                             static_cast<uint8_t>(w[n - 2]), static_cast<uint8_t>(w[n - 1]), n);
        // A clash still overwrites the slot, but the flag stays false and the static_assert then
        // stops the build.
        if (t.slot[s] != kEmptySlot) t.collision_free = false;
        t.slot[s] = static_cast<uint8_t>(k);
    }
    return t;
}

constexpr KeywordTable kTable = make_table();
static_assert(kTable.collision_free, "keyword hash has a collision");

// Copying through memcpy allows any alignment, which the overlapping reads below need.
template <typename T>
inline T load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Equality of two texts of the same length n (2 <= n <= 18) with overlapping fixed-size loads.
inline bool same_text(const char* a, const char* b, size_t n) {
    // For n = 11 the loads cover bytes 0-7 and 3-10. For n = 18 they cover 0-7 and 10-17, and the
    // middle load fills in bytes 8 and 9.
    if (n >= 8) {
        bool head = load<uint64_t>(a) == load<uint64_t>(b);
        bool tail = load<uint64_t>(a + n - 8) == load<uint64_t>(b + n - 8);
        // The middle load must be skipped up to 16 bytes: at n = 9 it would read past the end of
        // both texts.
        bool mid = n <= 16 || load<uint64_t>(a + 8) == load<uint64_t>(b + 8);
        return head & tail & mid;
    }
    // The same overlap with smaller loads: n = 5 reads bytes 0-3 and 1-4, n = 3 reads 0-1 and 1-2.
    if (n >= 4)
        return (load<uint32_t>(a) == load<uint32_t>(b)) &
               (load<uint32_t>(a + n - 4) == load<uint32_t>(b + n - 4));
    return (load<uint16_t>(a) == load<uint16_t>(b)) &
           (load<uint16_t>(a + n - 2) == load<uint16_t>(b + n - 2));
}

// Indexed by kind minus 117, so the 58 entries run from Whitespace (117) to Eof (174) in enum
// order.
constexpr std::array<std::string_view, 58> kOtherKindNames = {
    "whitespace", "newline", "comment", "block comment", "identifier", "extended identifier",
    "reserved word", "abstract literal", "character literal", "string literal", "bit string literal",
    "&", "'", "(", ")", "*", "+", ",", "-", ".", "/", ":", ";", "<", "=", ">", "`", "|", "[", "]",
    "{", "}", "?", "@", "^", "=>", "**", ":=", "/=", ">=", "<=", "<>", "??", "?=", "?/=", "?<",
    "?<=", "?>", "?>=", "<<", ">>", "->", "<->", "|->", "|=>", "strong mark", "invalid text",
    "end of file",
};

}  // namespace

std::string_view version_display_name(VhdlVersion v) {
    switch (v) {
        case VhdlVersion::Vhdl1993: return "VHDL-1993";
        case VhdlVersion::Vhdl2002: return "VHDL-2002";
        case VhdlVersion::Vhdl2008: return "VHDL-2008";
        case VhdlVersion::Vhdl2019: return "VHDL-2019";
    }
    // Reached only by a value outside the four enumerators, which is treated as VHDL-2008.
    return "VHDL-2008";
}

std::string_view version_year_text(VhdlVersion v) {
    switch (v) {
        case VhdlVersion::Vhdl1993: return "1993";
        case VhdlVersion::Vhdl2002: return "2002";
        case VhdlVersion::Vhdl2008: return "2008";
        case VhdlVersion::Vhdl2019: return "2019";
    }
    return "2008";
}

std::optional<VhdlVersion> parse_vhdl_version(std::string_view text) {
    if (text == "1993" || text == "93") return VhdlVersion::Vhdl1993;
    if (text == "2002" || text == "02") return VhdlVersion::Vhdl2002;
    if (text == "2008" || text == "08") return VhdlVersion::Vhdl2008;
    if (text == "2019" || text == "19") return VhdlVersion::Vhdl2019;
    return std::nullopt;
}

std::string_view keyword_text(TokenKind k) {
    uint8_t b = kind_byte(k);
    return b < kReservedWordCount ? kKeywords[b] : std::string_view{};
}

VhdlVersion keyword_version(TokenKind k) { return version_of_keyword(kind_byte(k)); }

std::optional<TokenKind> lookup_any_reserved_word(std::string_view w) {
    size_t n = w.size();
    // Must come before the reads below: p[1] and p[n - 2] need at least two bytes.
    if (n < 2 || n > kMaxKeywordLen) return std::nullopt;
    const char* p = w.data();
    uint8_t k = kTable.slot[hash_slot(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]),
                                      static_cast<uint8_t>(p[n - 2]),
                                      static_cast<uint8_t>(p[n - 1]), n)];
    // The order matters: 255 would index past kKeywords, and same_text reads n bytes from both
    // sides, so the lengths must agree first.
    if (k == kEmptySlot || kKeywords[k].size() != n || !same_text(kKeywords[k].data(), p, n))
        return std::nullopt;
    return static_cast<TokenKind>(k);
}

std::optional<TokenKind> lookup_reserved_word(std::string_view lowered, VhdlVersion version) {
    auto k = lookup_any_reserved_word(lowered);
    // Versions compare by age: "view" needs 2019, so asking for 2008 yields nothing.
    if (k && version_of_keyword(kind_byte(*k)) <= version) return k;
    return std::nullopt;
}

std::string_view token_kind_name(TokenKind k) {
    uint8_t b = kind_byte(k);
    if (b < kReservedWordCount) return kKeywords[b];
    if (b <= 174) return kOtherKindNames[b - 117];
    return "?";
}

bool is_psl_strong_word(std::string_view text) {
    static constexpr std::string_view kWords[] = {
        "eventually", "next", "next_a", "next_e", "next_event", "next_event_a", "next_event_e",
        "until", "before",
    };
    // The shortest word is "next" and the longest "next_event_a" with 12 bytes; the upper limit
    // also keeps the loop inside buf.
    if (text.size() < 4 || text.size() > 12) return false;
    char buf[12];
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        buf[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    std::string_view low(buf, text.size());
    for (auto w : kWords)
        if (w == low) return true;
    return false;
}

// Stores each start once and the final end last: tokens 3-5 and 5-6 become starts 3, 5, 6. An
// empty input leaves both vectors empty, without an end entry.
TokenList::TokenList(std::span<const Token> tokens) {
    if (tokens.empty()) return;
    starts_.reserve(tokens.size() + 1);
    kinds_.reserve(tokens.size());
    // Beginning at the first token's own start lets a list begin anywhere in the text, while later
    // tokens must join exactly, without gap or overlap.
    uint32_t end = tokens.front().start;
    for (const Token& t : tokens) {
        VEXA_CHECK(t.start == end, "tokens leave a gap in the text");
        end = t.end;
        starts_.push_back(t.start);
        kinds_.push_back(t.kind);
    }
    starts_.push_back(tokens.back().end);
}

namespace {

// Moves `from` into a buffer of room `n`, giving its pages back step by step as they are copied.
template <typename T>
void move_to_room(std::vector<T>& from, size_t n) {
    std::vector<T> to;
    to.reserve(n);
    constexpr size_t kStep = (size_t(1) << 18) / sizeof(T);
    for (size_t at = 0; at < from.size(); at += kStep) {
        const size_t end = std::min(from.size(), at + kStep);
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
                  from.begin() + static_cast<std::ptrdiff_t>(end));
        // Only after the copy, since the old contents cannot be relied on once released.
        platform::release_pages(from.data() + at, (end - at) * sizeof(T));
    }
    from.swap(to);
}

}  // namespace

void TokenList::reserve(size_t n) {
    // Only grows; a smaller request leaves the list as it is.
    if (n <= kinds_.capacity()) return;
    // One entry more than the kinds, kept for the end that close appends.
    move_to_room(starts_, n + 1);
    move_to_room(kinds_, n);
}

void TokenList::close(uint32_t end) {
    // An empty list gets no end entry, so it stays equal to a default-constructed one.
    if (!kinds_.empty()) starts_.push_back(end);
    // A small list is copied to its size (its room may lie on pages already in use); a large
    // one gives the pages of its remainder back.
    constexpr size_t kSmall = size_t(4) << 20;  // bytes
    // Five bytes per token, so lists with room for up to 838860 tokens count as small.
    if (kinds_.capacity() * (sizeof(uint32_t) + 1) < kSmall) {
        starts_.shrink_to_fit();
        kinds_.shrink_to_fit();
        return;
    }
    // The capacity itself does not change, so memory_bytes still counts this room.
    platform::release_pages(starts_.data() + starts_.size(),
                            (starts_.capacity() - starts_.size()) * sizeof(uint32_t));
    platform::release_pages(kinds_.data() + kinds_.size(), kinds_.capacity() - kinds_.size());
}

void TokenList::release(uint32_t begin, uint32_t end) {
    end = std::min(end, size());
    // Also keeps end - begin - 1 below from wrapping around.
    if (begin >= end) return;
    // Token `end - 1` ends where `starts_[end]` says: that entry stays.
    platform::release_pages(starts_.data() + begin + 1, size_t(end - begin - 1) * sizeof(uint32_t));
    platform::release_pages(kinds_.data() + begin, size_t(end - begin) * sizeof(TokenKind));
}

}  // namespace vexa::syntax
