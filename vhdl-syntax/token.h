#pragma once
// Token vocabulary: spans, tokens, token lists, token kinds, reserved words and VHDL versions.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vexa::syntax {

struct Span {
    uint32_t start = 0;
    uint32_t end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// One ordered byte; 255 stands for "no version" where a stored version may be absent.
enum class VhdlVersion : uint8_t { Vhdl1993 = 0, Vhdl2002 = 1, Vhdl2008 = 2, Vhdl2019 = 3 };
inline constexpr uint8_t kNoVersion = 255;

// "VHDL-1993" ... "VHDL-2019".
std::string_view version_display_name(VhdlVersion v);
// "1993" ... "2019": the value of the conditional-analysis identifier VHDL_VERSION.
std::string_view version_year_text(VhdlVersion v);
// Exactly "1993"/"93", "2002"/"02", "2008"/"08", "2019"/"19".
std::optional<VhdlVersion> parse_vhdl_version(std::string_view text);

// Token kinds. 0-116 are the reserved words in alphabetical order.
enum class TokenKind : uint8_t {
    KwAbs = 0, KwAccess, KwAfter, KwAlias, KwAll, KwAnd, KwArchitecture, KwArray, KwAssert, KwAssume,
    KwAssumeGuarantee = 10, KwAttribute, KwBegin, KwBlock, KwBody, KwBuffer, KwBus, KwCase, KwComponent,
    KwConfiguration,
    KwConstant = 20, KwContext, KwCover, KwDefault, KwDisconnect, KwDownto, KwElse, KwElsif, KwEnd, KwEntity,
    KwExit = 30, KwFairness, KwFile, KwFor, KwForce, KwFunction, KwGenerate, KwGeneric, KwGroup, KwGuarded,
    KwIf = 40, KwImpure, KwIn, KwInertial, KwInout, KwIs, KwLabel, KwLibrary, KwLinkage, KwLiteral,
    KwLoop = 50, KwMap, KwMod, KwNand, KwNew, KwNext, KwNor, KwNot, KwNull, KwOf,
    KwOn = 60, KwOpen, KwOr, KwOthers, KwOut, KwPackage, KwParameter, KwPort, KwPostponed, KwPrivate,
    KwProcedure = 70, KwProcess, KwProperty, KwProtected, KwPure, KwRange, KwRecord, KwRegister, KwReject,
    KwRelease,
    KwRem = 80, KwReport, KwRestrict, KwRestrictGuarantee, KwReturn, KwRol, KwRor, KwSelect, KwSequence,
    KwSeverity,
    KwShared = 90, KwSignal, KwSla, KwSll, KwSra, KwSrl, KwStrong, KwSubtype, KwThen, KwTo,
    KwTransport = 100, KwType, KwUnaffected, KwUnits, KwUntil, KwUse, KwVariable, KwView, KwVmode, KwVprop,
    KwVunit = 110, KwWait, KwWhen, KwWhile, KwWith, KwXnor, KwXor,

    Whitespace = 117,
    Newline = 118,
    Comment = 119,
    BlockComment = 120,
    Identifier = 121,
    ExtendedIdentifier = 122,
    ReservedWordGroup = 123,  // never given to a token
    AbstractLiteral = 124,
    CharacterLiteral = 125,
    StringLiteral = 126,
    BitStringLiteral = 127,
    Ampersand = 128,    // &
    Tick = 129,         // '
    LParen = 130,       // (
    RParen = 131,       // )
    Star = 132,         // *
    Plus = 133,         // +
    Comma = 134,        // ,
    Minus = 135,        // -
    Dot = 136,          // .
    Slash = 137,        // /
    Colon = 138,        // :
    Semicolon = 139,    // ;
    Lt = 140,           // <
    Eq = 141,           // =
    Gt = 142,           // >
    Backquote = 143,    // `
    Bar = 144,          // | (or ! as its replacement)
    LBracket = 145,     // [
    RBracket = 146,     // ]
    LBrace = 147,       // {
    RBrace = 148,       // }
    Question = 149,     // ?
    At = 150,           // @
    Caret = 151,        // ^
    Arrow = 152,        // =>
    DoubleStar = 153,   // **
    VarAssign = 154,    // :=
    Ne = 155,           // /=
    Ge = 156,           // >=
    Le = 157,           // <=
    Box = 158,          // <>
    Condition = 159,    // ??
    MatchEq = 160,      // ?=
    MatchNe = 161,      // ?/=
    MatchLt = 162,      // ?<
    MatchLe = 163,      // ?<=
    MatchGt = 164,      // ?>
    MatchGe = 165,      // ?>=
    DoubleLt = 166,     // <<
    DoubleGt = 167,     // >>
    RightArrow = 168,   // ->
    Equivalence = 169,  // <->
    BarArrow = 170,     // |->
    BarDoubleArrow = 171,  // |=>
    StrongMark = 172,   // ! or !_ after a PSL word or }
    Invalid = 173,
    Eof = 174,          // lookahead past the last token; never stored
};

inline constexpr int kReservedWordCount = 117;

struct Token {
    uint32_t start = 0;
    uint32_t end = 0;
    TokenKind kind = TokenKind::Invalid;
    friend bool operator==(const Token&, const Token&) = default;
};

static_assert(sizeof(Token) == 12, "tokens are 12-byte values");

constexpr uint8_t kind_byte(TokenKind k) { return static_cast<uint8_t>(k); }

constexpr bool is_reserved_word(TokenKind k) {
    return kind_byte(k) < kReservedWordCount || k == TokenKind::ReservedWordGroup;
}
constexpr bool is_identifier(TokenKind k) {
    return k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier;
}
constexpr bool is_open_bracket(TokenKind k) {
    return k == TokenKind::LParen || k == TokenKind::LBracket || k == TokenKind::LBrace;
}
constexpr bool is_close_bracket(TokenKind k) {
    return k == TokenKind::RParen || k == TokenKind::RBracket || k == TokenKind::RBrace;
}
constexpr bool is_trivia(TokenKind k) {
    return kind_byte(k) >= 117 && kind_byte(k) <= 120;
}
// Group of a kind in the order whitespace(0), newline, comment, block comment, identifier,
// extended identifier, reserved word(6), abstract literal, ...
constexpr uint8_t token_group(TokenKind k) {
    return kind_byte(k) < kReservedWordCount ? 6 : static_cast<uint8_t>(kind_byte(k) - 117);
}

// Lower-case text of a reserved word (kind 0-116).
std::string_view keyword_text(TokenKind k);
// Version from which a reserved word is reserved.
VhdlVersion keyword_version(TokenKind k);
// Kind of a lowered word if it is reserved in `version`; words of 19+ bytes or with non-ASCII
// bytes are never reserved.
std::optional<TokenKind> lookup_reserved_word(std::string_view lowered, VhdlVersion version);
// As lookup_reserved_word, ignoring the version: the word is in the table at all.
std::optional<TokenKind> lookup_any_reserved_word(std::string_view lowered);

// Short human name of a kind for dumps and tests: the word for reserved words, the delimiter
// text for delimiters, a name such as "identifier" otherwise.
std::string_view token_kind_name(TokenKind k);

// True for the nine PSL words after which `!` is the strong mark (ASCII case ignored).
bool is_psl_strong_word(std::string_view text);

// The tokens of a tree, kept compactly: a start and a kind per token. Tokens cover the text
// without gaps, so a token ends where the next one starts; one more start holds the last end.
class TokenList {
public:
    class Iterator {
    public:
        using value_type = Token;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const TokenList* list, uint32_t index) : list_(list), index_(index) {}
        Token operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const Iterator& o) const { return index_ == o.index_; }

    private:
        const TokenList* list_ = nullptr;
        uint32_t index_ = 0;
    };

    TokenList() = default;
    // `tokens` must cover a text without gaps, in order.
    TokenList(std::span<const Token> tokens);
    TokenList(std::initializer_list<Token> tokens)
        : TokenList(std::span<const Token>(tokens.begin(), tokens.size())) {}

    uint32_t size() const { return static_cast<uint32_t>(kinds_.size()); }
    bool empty() const { return kinds_.empty(); }
    Token operator[](size_t i) const {
        return {starts_[i], starts_[i + 1], kinds_[i]};
    }
    Token front() const { return (*this)[0]; }
    Token back() const { return (*this)[kinds_.size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    size_t memory_bytes() const {
        return starts_.capacity() * sizeof(uint32_t) + kinds_.capacity() * sizeof(TokenKind);
    }
    std::span<const TokenKind> kinds() const { return kinds_; }

    // Filling front to back, as the lexer does: `append` gives each token's start and kind, and
    // `close` the end of the last; only a closed list reads as tokens, and it is not filled
    // again.
    size_t capacity() const { return kinds_.capacity(); }
    // Room for `n` tokens. The tokens move over in steps, the pages of each step given back as
    // it is copied, so that growing never holds two whole copies.
    void reserve(size_t n);
    [[gnu::always_inline]] void append(uint32_t start, TokenKind kind) {
        starts_.push_back(start);
        kinds_.push_back(kind);
    }
    // Also gives back the room left over.
    void close(uint32_t end);
    uint32_t last_start() const { return starts_.back(); }
    TokenKind last_kind() const { return kinds_.back(); }

    // Gives the memory of tokens [begin, end) back to the system, for tokens that nothing reads
    // any more (the tokens around them keep their values; those inside read as unspecified).
    void release(uint32_t begin, uint32_t end);
    friend bool operator==(const TokenList&, const TokenList&) = default;

private:
    std::vector<uint32_t> starts_;  // size() + 1 entries when not empty
    std::vector<TokenKind> kinds_;
};

}  // namespace vexa::syntax
