#include "vhdl-syntax/token.h"

#include <array>
#include <cstring>

namespace vexa::syntax {

namespace {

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

// Candidates bucketed by (length, first letter): a flat list of kinds and the start of each bucket.
struct KeywordIndex {
    std::array<uint16_t, (kMaxKeywordLen + 1) * 26 + 1> bucket_start{};
    std::array<uint8_t, kReservedWordCount> kinds{};
};

constexpr size_t bucket_of(size_t len, char first) {
    return len * 26 + static_cast<size_t>(first - 'a');
}

constexpr KeywordIndex make_index() {
    KeywordIndex ix{};
    std::array<uint16_t, (kMaxKeywordLen + 1) * 26> counts{};
    for (int k = 0; k < kReservedWordCount; ++k)
        ++counts[bucket_of(kKeywords[k].size(), kKeywords[k][0])];
    uint16_t acc = 0;
    for (size_t b = 0; b < counts.size(); ++b) {
        ix.bucket_start[b] = acc;
        acc = static_cast<uint16_t>(acc + counts[b]);
    }
    ix.bucket_start[counts.size()] = acc;
    std::array<uint16_t, (kMaxKeywordLen + 1) * 26> fill{};
    for (int k = 0; k < kReservedWordCount; ++k) {
        size_t b = bucket_of(kKeywords[k].size(), kKeywords[k][0]);
        ix.kinds[ix.bucket_start[b] + fill[b]++] = static_cast<uint8_t>(k);
    }
    return ix;
}

constexpr KeywordIndex kIndex = make_index();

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
    if (n < 2 || n > kMaxKeywordLen) return std::nullopt;
    char first = w[0];
    if (first < 'a' || first > 'z') return std::nullopt;
    size_t b = bucket_of(n, first);
    for (uint16_t i = kIndex.bucket_start[b]; i < kIndex.bucket_start[b + 1]; ++i) {
        uint8_t k = kIndex.kinds[i];
        if (std::memcmp(kKeywords[k].data() + 1, w.data() + 1, n - 1) == 0)
            return static_cast<TokenKind>(k);
    }
    return std::nullopt;
}

std::optional<TokenKind> lookup_reserved_word(std::string_view lowered, VhdlVersion version) {
    auto k = lookup_any_reserved_word(lowered);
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

}  // namespace vexa::syntax
