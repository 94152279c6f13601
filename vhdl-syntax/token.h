#pragma once
// Token vocabulary: spans, tokens, token kinds, reserved words and VHDL versions.

#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace vexa::syntax
