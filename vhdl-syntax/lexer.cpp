/*
 * Turns VHDL source text into a gapless list of tokens plus diagnostics, in one pass from the
 * first byte to the last. The main loop looks up the class of the byte at the current position and
 * hands over to one scanning method, which moves the position past the token before pushing it.
 * Tokens carry only a kind and a start offset, so the end of one is the start of the next and bad
 * text must become a token too. Scanning methods share the position, the last significant kind and
 * the state of a PSL comment. Errors do not stop a scan at once: enough of them set the loop's
 * limit to zero, and the rest of the text then becomes a single invalid token.
 */
#include "vhdl-syntax/lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <fmt/format.h>

namespace vexa::syntax {

namespace {

// What the first byte of a token decides.
enum ByteClass : uint8_t {
    kOther = 0,  // delimiter or invalid text
    kSpace,      // space, TAB, VT, FF, 0xA0
    kLf,
    kCr,
    kQuote,  // " or %
    kApostrophe,
    kMinus,
    kSlash,
    kBackslash,
    kDigit,
    kLetter,  // ASCII letter
    kHigh,    // 0xC0-0xFF except 0xD7, 0xF7: a letter unless it begins a UTF-8 character
};

// Later assignments override earlier ones, so the order matters: 0xD7 and 0xF7, the multiplication
// and division signs of ISO 8859-1, are taken back out of the letter range after the loop has
// filled it. Bytes that are not named here, such as 0x80-0x9F, stay kOther and end up in
// lex_delimiter.
constexpr std::array<uint8_t, 256> make_class_table() {
    std::array<uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kLetter;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLetter;
    for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
    for (int c = 0xC0; c <= 0xFF; ++c) t[c] = kHigh;
    t[0xD7] = kOther;
    t[0xF7] = kOther;
    t[' '] = t['\t'] = t['\v'] = t['\f'] = t[0xA0] = kSpace;
    t['\n'] = kLf;
    t['\r'] = kCr;
    t['"'] = t['%'] = kQuote;
    t['\''] = kApostrophe;
    t['-'] = kMinus;
    t['/'] = kSlash;
    t['\\'] = kBackslash;
    return t;
}
constexpr std::array<uint8_t, 256> kClass = make_class_table();

// Must accept the same bytes as swar_not_alnum, because scan_word uses this table for the last few
// bytes of the text and the eight-byte test elsewhere. The underscore and bytes from 0x80 up are
// left out on purpose; scan_word treats them one by one.
constexpr std::array<bool, 256> make_alnum_table() {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kAlnum = make_alnum_table();

// The cast back to uint8_t wraps bytes below '0' to large values, so one comparison tests both
// ends: '/' gives 255 and ':' gives 10, and both fail.
constexpr bool is_digit(uint8_t c) {
    return static_cast<uint8_t>(c - '0') < 10;
}
// Setting bit 0x20 folds capitals onto small letters, and the neighbours still fail: '@' becomes
// 0x60 and wraps to 255, while '[' becomes 0x7B and gives 26.
constexpr bool is_ascii_letter(uint8_t c) {
    return static_cast<uint8_t>((c | 0x20) - 'a') < 26;
}
constexpr uint8_t ascii_lower(uint8_t c) {
    return static_cast<uint8_t>(static_cast<uint8_t>(c - 'A') < 26 ? c + 32 : c);
}
constexpr bool is_space(uint8_t c) {
    return kClass[c] == kSpace;
}
// The printable bytes of ISO 8859-1. Control bytes 0x00-0x1F and 0x7F-0x9F are excluded, so they
// cannot stand in a character literal, and lex_invalid reports them by number.
constexpr bool is_graphic(uint8_t c) {
    return (c >= 0x20 && c <= 0x7E) || c >= 0xA0;
}
constexpr bool is_digit_or_letter(uint8_t c, bool letters) {
    return is_digit(c) || (letters && is_ascii_letter(c));
}

// The length is filled in from the lead byte even when the sequence proves broken or cut off, so
// test `valid` before using it to advance.
struct Utf8Char {
    bool valid = false;
    uint8_t length = 0;  // from the lead byte; 0 when the byte leads no sequence
};

// Whether the bytes begin a valid UTF-8 character of 2 to 4 bytes.
Utf8Char utf8_char_at(const uint8_t* p, size_t remaining) {
    // Bytes 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 and up would lie beyond
    // U+10FFFF, so neither counts as a lead byte. The caller must make sure that at least one byte
    // remains.
    uint8_t b = p[0];
    uint8_t len = b >= 0xC2 && b <= 0xDF   ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
    if (len == 0) return {false, 0};
    // A sequence cut off by the end of the text is not valid, so its lead byte is then read as an
    // ISO 8859-1 letter.
    if (remaining < len) return {false, len};
    // Only the second byte has a range that depends on the lead byte. The narrower limits shut out
    // overlong forms (after 0xE0 and 0xF0), surrogates (after 0xED) and values above U+10FFFF
    // (after 0xF4).
    uint8_t lo = 0x80, hi = 0xBF;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    if (p[1] < lo || p[1] > hi) return {false, len};
    for (uint8_t i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return {false, len};
    return {true, len};
}

// Accepts B, O, X and D alone, and B, O or X after U or S, in either case. D takes no sign prefix,
// so `UD` is refused, and so is an empty or longer run.
bool is_base_specifier(std::string_view letters) {
    auto up = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    if (letters.size() == 1) {
        char c = up(letters[0]);
        return c == 'B' || c == 'O' || c == 'X' || c == 'D';
    }
    if (letters.size() == 2) {
        char a = up(letters[0]), c = up(letters[1]);
        return (a == 'U' || a == 'S') && (c == 'B' || c == 'O' || c == 'X');
    }
    return false;
}

// A byte read as ISO 8859-1, as UTF-8 text.
std::string latin1_char(uint8_t b) {
    std::string s;
    if (b < 0x80) {
        s.push_back(static_cast<char>(b));
    } else {
        // Two bytes are enough for the whole range up to 0xFF. For 0xA7, the top two bits give
        // 0xC2 and the low six give 0xA7, which is U+00A7 in UTF-8.
        s.push_back(static_cast<char>(0xC0 | (b >> 6)));
        s.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
    return s;
}

// Only the first argument is folded, so the second must already be in lower case or nothing will
// match.
bool equals_ignore_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(static_cast<uint8_t>(a[i])) != static_cast<uint8_t>(lower[i])) return false;
    return true;
}

// Lowers the ASCII capitals among eight bytes; no carry crosses a byte.
inline uint64_t swar_ascii_lower(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t low7 = w & (kOnes * 0x7F);
    // Bit 7 of each sum answers a comparison. 'A' is 0x41 and 0x41 + 0x3F = 0x80 sets it, while
    // '@' falls one short; in the next line '[' is the first byte to reach 0x80. The largest sum
    // is 0x7F + 0x3F = 0xBE, hence no carry.
    uint64_t ge_a = low7 + kOnes * (0x80 - 'A');
    uint64_t gt_z = low7 + kOnes * (0x7F - 'Z');
    // Masking with ~w drops bytes from 0x80 up, whose low seven bits can look like a capital: 0xC1
    // would otherwise pass for 'A'. Shifting the surviving 0x80 right by two gives 0x20, the bit
    // that separates capitals from small letters.
    uint64_t upper = ge_a & ~gt_z & ~w & (kOnes * 0x80);
    return w | (upper >> 2);
}

// 0x80 in each of the eight bytes that is not an ASCII letter or digit; no carry crosses a byte.
inline uint64_t swar_not_alnum(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t x = w & (kOnes * 0x7F);
    // Folds case so that one range test covers both alphabets. The digit test keeps using x,
    // because setting 0x20 would turn control bytes 0x10-0x19 into digits.
    uint64_t y = x | (kOnes * 0x20);
    uint64_t digit = (x + kOnes * (0x80 - '0')) & ~(x + kOnes * (0x7F - '9'));
    uint64_t alpha = (y + kOnes * (0x80 - 'a')) & ~(y + kOnes * (0x7F - 'z'));
    return ~((digit | alpha) & ~w) & (kOnes * 0x80);
}

// With the lowest address in the lowest byte, counting trailing zero bits finds the first matching
// byte in the text. On a big-endian machine find_line_end and scan_word would pick the wrong one.
static_assert(std::endian::native == std::endian::little, "the byte scans assume little endian");

// Versions of the reserved words, filled on first use so that the word loop needs no call.
const std::array<VhdlVersion, kReservedWordCount>& keyword_versions() {
    static const std::array<VhdlVersion, kReservedWordCount> versions = [] {
        // Indexed by the number of the token kind, which relies on the reserved words being kinds
        // 0 to kReservedWordCount - 1.
        std::array<VhdlVersion, kReservedWordCount> v{};
        for (int k = 0; k < kReservedWordCount; ++k)
            v[k] = keyword_version(static_cast<TokenKind>(k));
        return v;
    }();
    return versions;
}

constexpr size_t kNone = ~size_t{0};
constexpr uint8_t kNoKind = 255;
// Also bounds the writes of lowered_word: 18 rounds up to 24, which fits its 32-byte buffer. A
// limit above 32 would let it write past the end.
constexpr size_t kMaxReservedLen = 18;

// State of one pass over one text. The text is only pointed to, so the caller's buffer must
// outlive this object. An instance is good for a single run, since nothing resets the position,
// limit or error count.
struct VhdlLexer {
    const uint8_t* text;
    size_t size;
    size_t pos = 0;
    TokenList tokens;
    std::vector<Diagnostic> diagnostics;
    uint32_t errors = 0;
    size_t limit;  // the main loop stops here: the text's size, or 0 after too many errors
    VhdlVersion version;
    uint8_t last_kind = kNoKind;  // last non-trivia kind pushed, kNoKind at the start
    bool psl_in_comments;
    // Set while the tokens of a PSL comment are being produced. It outlasts the line: further `--`
    // marks are skipped as short comments until a semicolon outside all brackets ends the PSL
    // text.
    bool in_psl_comment = false;
    int32_t psl_depth = 0;
    char lower_buffer[32];
    // Held as a reference so that lex_word indexes the table directly and does not go through the
    // function's static on each word.
    const std::array<VhdlVersion, kReservedWordCount>& kw_versions = keyword_versions();

    VhdlLexer(std::string_view src, VhdlVersion v, bool psl)
        : text(reinterpret_cast<const uint8_t*>(src.data())),
          size(src.size()),
          limit(src.size()),
          version(v),
          psl_in_comments(psl) {
        // Room for a token per two bytes, more than most texts need: pages never written cost
        // nothing, and growing costs a copy.
        tokens.reserve(size / 2 + 16);
    }

    // Has no bounds check: from <= to <= size must hold. The view points into the source text.
    std::string_view slice(size_t from, size_t to) const {
        return {reinterpret_cast<const char*>(text) + from, to - from};
    }
    // Reading past the end gives 0, so lookahead for a specific character needs no bounds check. A
    // zero byte in the text looks the same, so code that must recognise the end compares with
    // size.
    uint8_t at(size_t i) const { return i < size ? text[i] : 0; }

    // Set pos to the end of the token before calling: grow_tokens divides by pos to estimate the
    // density, and the next token starts there.
    [[gnu::always_inline]] void push_token(TokenKind kind, size_t start) {
        if (tokens.size() == tokens.capacity()) [[unlikely]]
            grow_tokens();
        tokens.append(static_cast<uint32_t>(start), kind);
        uint8_t k = kind_byte(kind);
        // Kinds 117 to 120 leave last_kind alone, which lets lex_apostrophe see the last
        // significant token even when something like a space lies between.
        if (k < 117 || k > 120) last_kind = k;
        if (in_psl_comment) [[unlikely]]
            track_psl_depth(kind);
    }

    // Room for the rest of the text at the token density seen so far, and at least half again;
    // never more than one token per byte.
    [[gnu::noinline]] void grow_tokens() {
        size_t have = tokens.size();
        // pos cannot be 0 here, because the first reservation holds at least 16 tokens and each
        // token covers at least one byte. As an example, 600 tokens in the first 1000 bytes of a
        // 3000-byte text give 600 * 3000 / 1000 * 1.05 = 1890.
        auto estimate = static_cast<size_t>(static_cast<double>(have) * static_cast<double>(size) /
                                            static_cast<double>(pos) * 1.05);
        tokens.reserve(std::min(std::max({estimate, have + have / 2, size_t{64}}), size));
    }

    // Follows bracket nesting to find the semicolon that ends a PSL comment. In `{a; b};` the
    // first semicolon comes at depth 1 and is passed over, and the second comes at depth 0 and
    // ends it.
    void track_psl_depth(TokenKind kind) {
        switch (kind) {
            case TokenKind::LParen:
            case TokenKind::LBracket:
            case TokenKind::LBrace:
                ++psl_depth;
                break;
            case TokenKind::RParen:
            case TokenKind::RBracket:
            case TokenKind::RBrace:
                --psl_depth;
                break;
            case TokenKind::Semicolon:
                // The test is `< 1` and not `== 0` so that a surplus closing bracket, which makes
                // the depth negative, cannot keep the PSL text open. The reset gives the next PSL
                // comment a start at zero.
                if (psl_depth < 1) {
                    in_psl_comment = false;
                    psl_depth = 0;
                }
                break;
            default:
                break;
        }
    }

    void push_lexer_diagnostic(Diagnostic d) {
        // Warnings do not count towards the maximum. Setting limit to 0 only keeps run() from
        // starting another token; the scan in progress still finishes and pushes its own, so the
        // tokens stay gapless up to pos.
        if (d.level == DiagLevel::Error && ++errors == kMaxErrorsPerFile) limit = 0;
        diagnostics.push_back(std::move(d));
    }

    // Kept out of line so that the formatting and allocation of messages stay away from the
    // scanning loops. It records the problem only: the caller still has to advance pos and push a
    // token.
    [[gnu::noinline, gnu::cold]] void error(std::string message, size_t start, size_t end,
                                            std::optional<std::string> help, const char* lrm,
                                            Rule rule = Rule::Syntax) {
        push_lexer_diagnostic(make_diagnostic(
            std::move(message), Span{static_cast<uint32_t>(start), static_cast<uint32_t>(end)},
            std::move(help), lrm, DiagLevel::Error, rule));
    }

    // Under versions other than VHDL-2019 a replacement character is accepted without any
    // diagnostic. In each case the token is lexed as if the modern character had been written.
    void replacement_char_note(size_t offset, char written, char replaced, const char* lrm) {
        if (version == VhdlVersion::Vhdl2019) [[unlikely]]
            replacement_char_error(offset, written, replaced, lrm);
    }

    [[gnu::noinline, gnu::cold]] void replacement_char_error(size_t offset, char written,
                                                             char replaced, const char* lrm) {
        error(fmt::format("`{}` as a replacement for `{}` is not allowed in VHDL-2019", written,
                          replaced),
              offset, offset + 1,
              fmt::format("write `{}`; replacement characters were removed in VHDL-2019", replaced),
              lrm);
    }

    // Decides whether `!` marks a strong PSL operator or replaces `|`. The token directly before
    // it must be `}` or a word that is_psl_strong_word accepts. Spaces are tokens too, so one
    // space before the `!` is enough to make it a bar.
    bool psl_bang_allowed(size_t offset) const {
        // Tokens leave no gaps: the last one ends at `offset`.
        if (tokens.empty()) return false;
        const TokenKind kind = tokens.last_kind();
        if (kind == TokenKind::RBrace) return true;
        if (kind != TokenKind::Identifier && !is_reserved_word(kind)) return false;
        return is_psl_strong_word(slice(tokens.last_start(), offset));
    }

    // A byte 0xC0-0xFF (other than 0xD7, 0xF7) that begins no valid UTF-8 character.
    bool is_latin1_letter_at(size_t i) const {
        return i < size && kClass[text[i]] == kHigh && !utf8_char_at(text + i, size - i).valid;
    }

    // Each pass must push a token that starts at the old pos and move pos by at least one byte, or
    // the loop would hang or leave a gap. The limit is read again on each pass because an error
    // inside a scan may have set it to 0.
    void run() {
        while (pos < limit) {
            size_t start = pos;
            uint8_t b = text[pos];
            uint8_t cls = kClass[b];
            // Words and spaces make most tokens: test for them before the general dispatch.
            if (cls == kLetter) {
                lex_word(start);
                continue;
            }
            if (cls == kSpace) {
                ++pos;
                while (pos < size && is_space(text[pos])) ++pos;
                push_token(TokenKind::Whitespace, start);
                continue;
            }
            switch (cls) {
                case kLf:
                    ++pos;
                    push_token(TokenKind::Newline, start);
                    break;
                case kCr:
                    // CR LF is a single newline token of two bytes, while a CR on its own is also
                    // a newline.
                    pos += (pos + 1 < size && text[pos + 1] == '\n') ? 2 : 1;
                    push_token(TokenKind::Newline, start);
                    break;
                case kQuote:
                    lex_string(start, b);
                    break;
                case kApostrophe:
                    lex_apostrophe(start);
                    break;
                case kMinus:
                    if (at(pos + 1) == '-')
                        lex_comment(start);
                    else
                        lex_delimiter(start, b);
                    break;
                case kSlash:
                    if (at(pos + 1) == '*')
                        lex_block_comment(start);
                    else
                        lex_delimiter(start, b);
                    break;
                case kBackslash:
                    lex_extended_identifier(start);
                    break;
                case kDigit:
                    lex_number(start);
                    break;
                case kHigh:
                    // A complete UTF-8 character is reported as invalid text, while the same lead
                    // byte without valid followers starts a word. So 0xE9 before a space is a
                    // letter, but 0xC3 0xA9 is one invalid character.
                    if (utf8_char_at(text + pos, size - pos).valid)
                        lex_invalid(start, b);
                    else
                        lex_word(start);
                    break;
                default:
                    lex_delimiter(start, b);
                    break;
            }
        }
    }

    // Scans a string closed by the same character that opened it, given as d. An unclosed string
    // ends before the line break, which then becomes its own newline token, so the damage stays on
    // one line.
    void lex_string(size_t start, uint8_t d) {
        if (d == '%') replacement_char_note(start, '%', '"', "15.7");
        pos = start + 1;
        for (;;) {
            if (pos >= size || text[pos] == '\n' || text[pos] == '\r') {
                error("string literal is not closed", start, pos,
                      fmt::format("add the closing `{}`; a string cannot span lines, so join "
                                  "parts on several lines with `&`",
                                  static_cast<char>(d)),
                      "15.7");
                break;
            }
            uint8_t c = text[pos];
            if (c == d) {
                // A doubled delimiter stands for one such character inside the string: `"a""b"` is
                // one token of six bytes. Both bytes must be skipped together, or the second would
                // be taken for the closing mark.
                if (at(pos + 1) == d) {
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            if (d == '%' && c == '"')
                error("a string delimited by `%` cannot contain `\"`", pos, pos + 1,
                      "delimit the string with `\"` and double the quotation mark inside", "15.7");
            ++pos;
        }
        push_token(TokenKind::StringLiteral, start);
    }

    // Tells a tick from a character literal by the significant token before it. In `t'('1')` the
    // bytes after `t` would also fit the literal `'('`, but after an identifier the apostrophe is
    // a tick. The next one follows `(`, so `'1'` becomes a literal.
    void lex_apostrophe(size_t start) {
        switch (last_kind) {
            case kind_byte(TokenKind::Identifier):
            case kind_byte(TokenKind::ExtendedIdentifier):
            case kind_byte(TokenKind::CharacterLiteral):
            case kind_byte(TokenKind::RParen):
            case kind_byte(TokenKind::RBracket):
            case kind_byte(TokenKind::KwAll):
                pos = start + 1;
                push_token(TokenKind::Tick, start);
                return;
            default:
                break;
        }
        // Looks only at the third byte for the closing mark, so `'''` is the literal of an
        // apostrophe. If the form does not fit, the apostrophe alone becomes a tick and no error
        // is raised here.
        if (start + 2 < size && text[start + 2] == '\'' && is_graphic(text[start + 1])) {
            pos = start + 3;
            push_token(TokenKind::CharacterLiteral, start);
        } else {
            pos = start + 1;
            push_token(TokenKind::Tick, start);
        }
    }

    void lex_comment(size_t start) {
        if (psl_in_comments) {
            // Inside PSL text only the two dashes become a comment token, so what follows them on
            // the line is lexed as ordinary tokens.
            if (in_psl_comment) {
                pos = start + 2;
                push_token(TokenKind::Comment, start);
                return;
            }
            size_t i = start + 2;
            while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (i + 3 <= size && ascii_lower(text[i]) == 'p' && ascii_lower(text[i + 1]) == 's' &&
                ascii_lower(text[i + 2]) == 'l') {
                uint8_t after = at(i + 3);
                // The word must end here: `-- psl assert` opens PSL text, while `-- pslx` is a
                // plain comment. The token stops right after `psl`, and the main loop goes on with
                // the bytes behind it.
                if (i + 3 == size || after == ' ' || after == '\t' || after == '\n' ||
                    after == '\r') {
                    in_psl_comment = true;
                    pos = i + 3;
                    push_token(TokenKind::Comment, start);
                    return;
                }
            }
        }
        pos = find_line_end(start + 2);
        push_token(TokenKind::Comment, start);
    }

    // First CR or LF at or after `from`, or the end of the text.
    size_t find_line_end(size_t from) const {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        const uint8_t* p = text + from;
        const uint8_t* e = text + size;
        while (e - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            uint64_t lf = w ^ (kOnes * '\n');
            uint64_t cr = w ^ (kOnes * '\r');
            // XOR turns a matching byte into zero, and the subtraction then sets its high bit. A
            // borrow can wrongly flag a byte, but only one above a real match, so the lowest flag
            // is exact, and it is the only one used.
            uint64_t hit = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
            if (hit != 0) return static_cast<size_t>(p - text) + (std::countr_zero(hit) >> 3);
            p += 8;
        }
        while (p < e && *p != '\n' && *p != '\r') ++p;
        return static_cast<size_t>(p - text);
    }

    void lex_block_comment(size_t start) {
        size_t i = start + 2;
        for (;;) {
            const void* star = i < size ? std::memchr(text + i, '*', size - i) : nullptr;
            if (star == nullptr) {
                error("block comment is not closed", start, start + 2,
                      "add `*/` where the comment should end", "15.9");
                // The unclosed comment swallows the rest of the text as one token, which keeps the
                // main loop from reporting errors in what was meant as comment. The diagnostic
                // marks only the two opening bytes.
                pos = size;
                break;
            }
            i = static_cast<size_t>(static_cast<const uint8_t*>(star) - text);
            if (i + 1 < size && text[i + 1] == '/') {
                pos = i + 2;
                break;
            }
            ++i;
        }
        push_token(TokenKind::BlockComment, start);
    }

    // Works like lex_string with a backslash as delimiter: `\a\\b\` is one name with a backslash
    // inside, and a line break ends an unclosed one. A length of exactly two bytes after closing
    // means that nothing stood between the marks.
    void lex_extended_identifier(size_t start) {
        pos = start + 1;
        bool closed = false;
        while (pos < size) {
            uint8_t c = text[pos];
            if (c == '\n' || c == '\r') break;
            if (c == '\\') {
                if (at(pos + 1) == '\\') {
                    pos += 2;
                    continue;
                }
                ++pos;
                closed = true;
                break;
            }
            ++pos;
        }
        if (!closed)
            error("extended identifier is not closed", start, pos,
                  "add the closing `\\`; to include a backslash in the name, write it twice",
                  "15.4.3");
        else if (pos - start == 2)
            error("extended identifier is empty", start, pos, std::nullopt, "15.4.3");
        push_token(TokenKind::ExtendedIdentifier, start);
    }

    // A run of digits (and letters when allowed) with underscores; an underscore is misplaced when
    // it starts the run or no digit follows it.
    void check_underscores(bool letters) {
        size_t run_start = pos;
        while (pos < size) {
            uint8_t c = text[pos];
            if (is_digit_or_letter(c, letters)) {
                ++pos;
                continue;
            }
            if (c != '_') break;
            // For `1__0` the first underscore is reported because another underscore follows, and
            // the second passes because a digit does, so the pair gives one error. At the end of
            // the text at() returns 0, which reports a trailing underscore as well.
            if (pos == run_start || !is_digit_or_letter(at(pos + 1), letters))
                error("misplaced underscore in a number", pos, pos + 1,
                      "an underscore may only separate two digits, as in `1_000`", "15.5.2");
            ++pos;
        }
    }

    // `E` or `e`, an optional sign and at least one digit.
    void lex_exponent() {
        // If no digit follows, pos stays on the `e`, which is then not part of the number. In
        // `10else` the literal is `10`, and lex_number reports the missing space.
        if (pos >= size || (text[pos] | 0x20) != 'e') return;
        size_t i = pos + 1;
        if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
        if (i < size && is_digit(text[i])) {
            pos = i;
            check_underscores(false);
        }
    }

    void lex_number(size_t start) {
        pos = start;
        check_underscores(false);
        // Looks for a bit string with a length in front, such as `12UX"F"`. Up to three letters
        // are collected, one more than the longest base specifier, so that a run of three fails
        // the test and is not cut to a valid two.
        if (pos < size && is_ascii_letter(text[pos])) {
            size_t e = pos;
            while (e < size && e - pos < 3 && is_ascii_letter(text[e])) ++e;
            if (e < size && (text[e] == '"' || text[e] == '%') &&
                is_base_specifier(slice(pos, e))) {
                pos = e;
                lex_bit_string(start);
                return;
            }
        }
        uint8_t c = at(pos);
        // The point belongs to the number only when a digit follows; otherwise it is left for the
        // next token.
        if (c == '.' && pos + 1 < size && is_digit(text[pos + 1])) {
            ++pos;
            check_underscores(false);
            lex_exponent();
        } else if (c == '#') {
            lex_based_literal(start, '#');
        } else if (c == ':' && colon_based_literal_follows()) {
            replacement_char_note(pos, ':', '#', "15.5.3");
            lex_based_literal(start, ':');
        } else {
            lex_exponent();
        }
        push_token(TokenKind::AbstractLiteral, start);
        // The token is already pushed, so this only adds an error; the text behind the number is
        // lexed next on its own. The span reaches one byte further than the token to show where
        // they touch.
        if (pos < size &&
            (is_digit(text[pos]) || is_ascii_letter(text[pos]) || is_latin1_letter_at(pos))) {
            std::string lit = utf8_lossy(slice(start, pos));
            error(fmt::format("no space between the literal `{}` and the text after it", lit),
                  start, pos + 1, fmt::format("insert a space after `{}`, as in `10 ns`", lit),
                  "15.3", Rule::MissingSeparator);
        }
    }

    // After `:` at pos: a non-empty run of letters, digits, `_` and `.` ending at another `:`.
    bool colon_based_literal_follows() const {
        size_t i = pos + 1;
        while (i < size &&
               (is_digit(text[i]) || is_ascii_letter(text[i]) || text[i] == '_' || text[i] == '.'))
            ++i;
        return i > pos + 1 && i < size && text[i] == ':';
    }

    // On entry pos is at the opening delimiter, and the base is the text from start up to it. Adds
    // no token itself: lex_number pushes one whatever is reported here.
    void lex_based_literal(size_t start, uint8_t d) {
        size_t first = pos;
        uint64_t base = 0;
        for (size_t i = start; i < first; ++i)
            if (text[i] != '_' && base <= 0xFFFFFFFFull) base = base * 10 + (text[i] - '0');
        if (base > 0xFFFFFFFFull) base = 0;

        ++pos;
        check_underscores(true);
        if (pos < size && text[pos] == '.') {
            ++pos;
            check_underscores(true);
        }
        size_t digits_end = pos;
        if (pos < size && text[pos] == d) {
            ++pos;
            lex_exponent();
        } else {
            error("based literal is not closed", start, pos,
                  fmt::format("add the closing `{}`, as in `16#FF{}`", static_cast<char>(d),
                              static_cast<char>(d)),
                  "15.5.3");
        }

        if (base < 2 || base > 16) {
            // The message quotes the digits as written, because the numeric value may have been
            // set to 0 above. Returning here skips the digit check, which has no meaning without a
            // usable base.
            std::string base_digits;
            for (size_t i = start; i < first; ++i)
                if (text[i] != '_') base_digits.push_back(static_cast<char>(text[i]));
            error(fmt::format("base {} is not allowed", base_digits), start, first,
                  "the base of a based literal must be between 2 and 16", "15.5.3");
            return;
        }
        // The range ends before the closing delimiter, so an exponent is not checked against the
        // base. Underscores and the point are skipped. In `2#12#` the digit 2 is not below base 2
        // and is reported; the loop then stops, giving at most one such error per literal.
        for (size_t i = first + 1; i < digits_end; ++i) {
            uint8_t c = text[i];
            uint32_t value;
            if (is_digit(c))
                value = c - '0';
            else if (is_ascii_letter(c))
                value = static_cast<uint32_t>((c | 0x20) - 'a') + 10;
            else
                continue;
            if (value >= base) {
                error(
                    fmt::format("digit `{}` is too large for base {}", static_cast<char>(c), base),
                    i, i + 1, std::nullopt, "15.5.3");
                break;
            }
        }
    }

    // pos at the opening quote; pushes 127 from start.
    void lex_bit_string(size_t start) {
        uint8_t q = text[pos];
        if (q == '%') replacement_char_note(pos, '%', '"', "15.8");
        size_t i = pos + 1;
        while (i < size && text[i] != q && text[i] != '\n' && text[i] != '\r') ++i;
        if (i < size && text[i] == q) {
            pos = i + 1;
        } else {
            pos = i;
            error("bit string literal is not closed", start, pos,
                  fmt::format("add the closing `{}`", static_cast<char>(q)), "15.8");
        }
        push_token(TokenKind::BitStringLiteral, start);
    }

    // End of the word whose bytes after the first begin at i: ASCII letters and digits, `_`, and
    // bytes 0xC0-0xFF (but 0xD7, 0xF7) that begin no UTF-8 character. Notes the first `__` and
    // whether a non-ASCII byte occurs.
    size_t scan_word(size_t i, bool& ascii, size_t& double_underscore) const {
        for (;;) {
            for (;;) {
                if (i + 8 > size) {
                    while (i < size && kAlnum[text[i]]) ++i;
                    break;
                }
                uint64_t w;
                std::memcpy(&w, text + i, 8);
                // An underscore or a byte from 0x80 up also stops the fast scan. The code below
                // then either accepts that single byte and resumes, or ends the word there.
                uint64_t stop = swar_not_alnum(w);
                if (stop != 0) {
                    i += static_cast<size_t>(std::countr_zero(stop)) >> 3;
                    break;
                }
                i += 8;
            }
            if (i >= size) return i;
            uint8_t c = text[i];
            if (c == '_') {
                if (double_underscore == kNone && i + 1 < size && text[i + 1] == '_')
                    double_underscore = i;
                ++i;
            } else if (kClass[c] == kHigh && !utf8_char_at(text + i, size - i).valid) {
                ascii = false;
                ++i;
            } else {
                return i;
            }
        }
    }

    // Reads a word and decides between bit string, reserved word and identifier. The bit string
    // test comes first, because the `x` in `x"FF"` would otherwise become an identifier followed
    // by a string.
    void lex_word(size_t start) {
        bool ascii = text[start] < 0x80;
        size_t double_underscore = kNone;
        pos = scan_word(start + 1, ascii, double_underscore);
        size_t len = pos - start;

        if (len <= 2 && pos < size && (text[pos] == '"' || text[pos] == '%') &&
            is_base_specifier(slice(start, pos))) {
            lex_bit_string(start);
            return;
        }

        std::optional<TokenKind> reserved;
        if (ascii && len >= 2 && len <= kMaxReservedLen) {
            reserved = lookup_any_reserved_word(lowered_word(start, len));
            // A word that is reserved only in a later version fails this test and stays an
            // identifier, but `reserved` remains set so that report_identifier can warn about it.
            if (reserved && kw_versions[kind_byte(*reserved)] <= version) [[likely]] {
                push_token(*reserved, start);
                return;
            }
        }
        if (double_underscore != kNone || text[pos - 1] == '_' || reserved) [[unlikely]]
            report_identifier(start, double_underscore, reserved);
        push_token(TokenKind::Identifier, start);
    }

    // The checks of an identifier from start to pos that is not a reserved word.
    [[gnu::noinline]] void report_identifier(size_t start, size_t double_underscore,
                                             std::optional<TokenKind> future_word) {
        std::string_view word = slice(start, pos);
        if (double_underscore != kNone) {
            // `a__` breaks both underscore rules but gets only this error, because the check for a
            // trailing underscore is in the else branch. `before_` and `until_` are exempt from
            // that check inside and outside PSL text.
            error("identifier contains two underscores in a row", double_underscore,
                  double_underscore + 2,
                  fmt::format("use a single underscore, or write it as the extended identifier "
                              "`\\{}\\`",
                              utf8_lossy(word)),
                  "15.4.2");
        } else if (word.back() == '_' && !equals_ignore_case(word, "before_") &&
                   !equals_ignore_case(word, "until_")) {
            error("identifier ends with an underscore", pos - 1, pos,
                  "remove the trailing underscore", "15.4.2");
        }
        // Independent of the underscore checks above. As a warning it does not bring the lexer
        // closer to its error limit.
        if (future_word && !in_psl_comment) {
            push_lexer_diagnostic(make_diagnostic(
                fmt::format("`{}` is a reserved word from {} on", keyword_text(*future_word),
                            version_display_name(keyword_version(*future_word))),
                Span{static_cast<uint32_t>(start), static_cast<uint32_t>(pos)},
                "rename it to keep this code portable to newer VHDL versions", nullptr,
                DiagLevel::Warning, Rule::FutureReservedWord));
        }
    }

    // The word of `len` ASCII bytes (2-18) at start, lowered into the fixed buffer.
    std::string_view lowered_word(size_t start, size_t len) {
        // Whole eight-byte blocks are copied, so a word of 5 bytes reads 8 and may take in text
        // behind it; the returned length hides the extra. Near the end of the text, where a block
        // would read too far, the loop over single bytes is used.
        size_t rounded = (len + 7) & ~size_t{7};
        if (start + rounded <= size) {
            for (size_t i = 0; i < rounded; i += 8) {
                uint64_t w;
                std::memcpy(&w, text + start + i, 8);
                w = swar_ascii_lower(w);
                std::memcpy(lower_buffer + i, &w, 8);
            }
        } else {
            for (size_t i = 0; i < len; ++i)
                lower_buffer[i] = static_cast<char>(ascii_lower(text[start + i]));
        }
        // The view points into the shared buffer, and the next call overwrites it.
        return {lower_buffer, len};
    }

    void lex_delimiter(size_t start, uint8_t b) {
        uint8_t c1 = at(start + 1);
        uint8_t c2 = at(start + 2);
        size_t len = 1;
        TokenKind k;
        switch (b) {
            case '&':
                k = TokenKind::Ampersand;
                break;
            case '(':
                k = TokenKind::LParen;
                break;
            case ')':
                k = TokenKind::RParen;
                break;
            case '*':
                k = c1 == '*' ? (len = 2, TokenKind::DoubleStar) : TokenKind::Star;
                break;
            case '+':
                k = TokenKind::Plus;
                break;
            case ',':
                k = TokenKind::Comma;
                break;
            case '.':
                k = TokenKind::Dot;
                break;
            case '-':
                k = c1 == '>' ? (len = 2, TokenKind::RightArrow) : TokenKind::Minus;
                break;
            case '/':
                k = c1 == '=' ? (len = 2, TokenKind::Ne) : TokenKind::Slash;
                break;
            case ':':
                k = c1 == '=' ? (len = 2, TokenKind::VarAssign) : TokenKind::Colon;
                break;
            case ';':
                k = TokenKind::Semicolon;
                break;
            case '<':
                // `<->` needs both following bytes to fit. `<-1` therefore gives `<` and then `-`,
                // each as its own token.
                if (c1 == '-' && c2 == '>')
                    k = TokenKind::Equivalence, len = 3;
                else if (c1 == '<')
                    k = TokenKind::DoubleLt, len = 2;
                else if (c1 == '=')
                    k = TokenKind::Le, len = 2;
                else if (c1 == '>')
                    k = TokenKind::Box, len = 2;
                else
                    k = TokenKind::Lt;
                break;
            case '=':
                k = c1 == '>' ? (len = 2, TokenKind::Arrow) : TokenKind::Eq;
                break;
            case '>':
                if (c1 == '=')
                    k = TokenKind::Ge, len = 2;
                else if (c1 == '>')
                    k = TokenKind::DoubleGt, len = 2;
                else
                    k = TokenKind::Gt;
                break;
            case '?':
                // `?/` without `=` is not a delimiter, so it falls through to a single `?`, and
                // the slash is lexed next.
                if (c1 == '/' && c2 == '=')
                    k = TokenKind::MatchNe, len = 3;
                else if (c1 == '<')
                    k = c2 == '=' ? (len = 3, TokenKind::MatchLe) : (len = 2, TokenKind::MatchLt);
                else if (c1 == '>')
                    k = c2 == '=' ? (len = 3, TokenKind::MatchGe) : (len = 2, TokenKind::MatchGt);
                else if (c1 == '=')
                    k = TokenKind::MatchEq, len = 2;
                else if (c1 == '?')
                    k = TokenKind::Condition, len = 2;
                else
                    k = TokenKind::Question;
                break;
            case '@':
                k = TokenKind::At;
                break;
            case '[':
                k = TokenKind::LBracket;
                break;
            case ']':
                k = TokenKind::RBracket;
                break;
            case '^':
                k = TokenKind::Caret;
                break;
            case '`':
                k = TokenKind::Backquote;
                break;
            case '{':
                k = TokenKind::LBrace;
                break;
            case '}':
                k = TokenKind::RBrace;
                break;
            case '|':
                if ((c1 == '-' || c1 == '=') && c2 == '>')
                    k = c1 == '-' ? TokenKind::BarArrow : TokenKind::BarDoubleArrow, len = 3;
                else
                    k = TokenKind::Bar;
                break;
            case '!':
                if (psl_bang_allowed(start)) {
                    k = TokenKind::StrongMark;
                    // The suffix `!_` is taken as one mark, since the underscore would otherwise
                    // be left over as invalid text.
                    if (c1 == '_') len = 2;
                } else {
                    k = TokenKind::Bar;
                    replacement_char_note(start, '!', '|', "15.3");
                }
                break;
            default:
                lex_invalid(start, b);
                return;
        }
        pos = start + len;
        push_token(k, start);
    }

    // Consumes one whole character, so that a UTF-8 sequence gives one error and one token, not
    // one for each byte. It also receives 0xD7, which is no letter but can begin a UTF-8
    // character, and for that reason the test is made again here.
    void lex_invalid(size_t start, uint8_t b) {
        Utf8Char u = utf8_char_at(text + start, size - start);
        if (u.valid && slice(start, start + u.length) == "\xEF\xBB\xBF") {
            pos = start + u.length;
            error("character `<BOM>` (a UTF-8 byte-order mark) is not allowed here", start, pos,
                  "VHDL source text is ISO 8859-1: save the file without a byte-order mark",
                  "15.2");
        } else if (u.valid) {
            pos = start + u.length;
            error(fmt::format("character `{}` is not allowed here", slice(start, pos)), start, pos,
                  "VHDL source text is ISO 8859-1, and this is a UTF-8 character; outside "
                  "comments, use ASCII",
                  "15.2");
        } else if (is_graphic(b)) {
            // The message must be valid UTF-8, so a single byte such as 0xA7 is converted before
            // it is quoted. Bytes that cannot be shown are given as a number in the branch below.
            pos = start + 1;
            error(fmt::format("character `{}` is not allowed here", latin1_char(b)), start, pos,
                  std::nullopt, "15.2");
        } else {
            pos = start + 1;
            error(fmt::format("invalid byte 0x{:02X} in the source text", b), start, pos,
                  "the file may be binary or use an unexpected encoding", "15.2");
        }
        push_token(TokenKind::Invalid, start);
    }
};

}  // namespace

// Problems in the VHDL text come back as diagnostics in a successful result; the error string is
// used only for a text that is too large. Empty text gives no tokens and no diagnostics.
std::expected<LexResult, std::string> lex_source(std::string_view text, VhdlVersion version,
                                                 bool psl_in_comments) {
    // Offsets are stored as uint32_t, and the text size itself is passed to close(), so the size
    // must stay below 2^32.
    if (text.size() >= (uint64_t{1} << 32))
        return std::unexpected(std::string("source files are limited to 4 GiB"));
    VhdlLexer lx(text, version, psl_in_comments);
    lx.run();
    if (lx.pos < lx.size) {
        // Too many errors: the rest of the text is one token, reported once.
        const size_t start = lx.pos;
        // Added directly to the list and not through push_lexer_diagnostic, so it is outside the
        // error count. Its span is empty and marks where lexing stopped. If the last allowed error
        // falls in the final token, nothing remains and this message does not appear.
        lx.diagnostics.push_back(
            make_diagnostic(std::string(kTooManyErrors),
                            Span{static_cast<uint32_t>(start), static_cast<uint32_t>(start)}));
        lx.pos = lx.size;
        lx.push_token(TokenKind::Invalid, start);
    }
    // The list holds start offsets only, so the last token gets its end from this call. It must
    // come after the last push.
    lx.tokens.close(static_cast<uint32_t>(lx.pos));
    return LexResult{std::move(lx.tokens), std::move(lx.diagnostics)};
}

}  // namespace vexa::syntax
