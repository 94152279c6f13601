/*
 * Checks the VHDL lexer by comparing its tokens and diagnostics with expected ones written as
 * readable text. In the table tests, a row goes through run_cases to lex, which calls lex_source
 * and verifies the token invariants; dump then turns the tokens into one string, and describe_all
 * does the same for diagnostics, so a mismatch shows up as a difference between strings. The tests
 * that do not fit a table call lex or lex_source directly: empty input, very long inputs, the size
 * limit and random text. Offsets in tokens and spans are byte positions in the source text, with
 * the end exclusive.
 */
#include "vhdl-syntax/lexer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vexa::syntax {
namespace {

constexpr auto V93 = VhdlVersion::Vhdl1993;
constexpr auto V02 = VhdlVersion::Vhdl2002;
constexpr auto V08 = VhdlVersion::Vhdl2008;
constexpr auto V19 = VhdlVersion::Vhdl2019;

// Makes control and non-ASCII bytes visible, so byte 0xA0 becomes the four characters `\xA0`. A
// backslash is passed through unchanged, which means the result cannot always be turned back into
// the input; it serves for comparison and failure messages only.
std::string escape(std::string_view s) {
    std::string out;
    // Reading bytes as unsigned char matters: with a signed char, 0xE9 would be negative and would
    // satisfy c < 0x20 for the wrong reason, and its hexadecimal form would come out wrong.
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F)
            out += fmt::format("\\x{:02X}", c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// Folds ASCII letters only. Latin-1 letters such as 0xC9 stay as they are, which is enough here
// because the result is compared with reserved-word spellings.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// The invariants every token list holds: the tokens cover the text without gaps or overlaps,
// no token is empty, kinds 123 and 174 never occur, reserved-word tokens spell their word and
// delimiter tokens spell their delimiter.
void expect_token_invariants(std::string_view text, const TokenList& tokens) {
    // Carries the end of the previous token forward. Comparing it with the next start detects a
    // gap and an overlap with the same check, and starting at 0 makes the first token begin at the
    // first byte.
    uint32_t expected_start = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        ASSERT_EQ(t.start, expected_start) << "token " << i << " of " << escape(text);
        ASSERT_LT(t.start, t.end) << "token " << i << " of " << escape(text);
        ASSERT_LE(t.end, text.size()) << "token " << i << " of " << escape(text);
        // The checks below work on the numeric value of the kind, so renumbering TokenKind means
        // revisiting the literal bounds 123, 128, 171 and 174 here.
        uint8_t k = kind_byte(t.kind);
        ASSERT_NE(k, 123) << escape(text);
        ASSERT_LT(k, 174) << escape(text);
        std::string_view s = text.substr(t.start, t.end - t.start);
        // Reserved words occupy the values below kReservedWordCount. The source may use either
        // case, so `ENTITY` is lowered to `entity` before it is compared with the keyword text.
        if (k < kReservedWordCount) {
            EXPECT_EQ(lowered(s), keyword_text(t.kind)) << escape(text);
        }
        // `!` can be a replacement for `|` or a strong mark, and `!_` is a strong mark too. One
        // kind therefore has more than one spelling, and these texts are exempt from the
        // comparison with the kind's name.
        bool bang = s == "!" || s == "!_";
        if (k >= 128 && k <= 171 && k != kind_byte(TokenKind::Tick) && !bang) {
            EXPECT_EQ(s, token_kind_name(t.kind)) << escape(text);
        }
        expected_start = t.end;
    }
    // The loop only proves that tokens join up; this proves that they reach the end of the text.
    // For an empty list it demands an empty text.
    ASSERT_EQ(expected_start, text.size()) << escape(text);
}

// Entry point for the tests that expect lexing to succeed. Its defaults, VHDL-2008 with PSL off,
// are what a table row gets when it names neither. The invariants are checked on each successful
// call, so a row verifies coverage as well as its expected tokens.
LexResult lex(std::string_view text, VhdlVersion version = V08, bool psl = false) {
    auto r = lex_source(text, version, psl);
    EXPECT_TRUE(r.has_value()) << escape(text);
    // EXPECT_TRUE records a failure without leaving the function, so this return is what prevents
    // dereferencing a result that holds an error. The caller then goes on with an empty token
    // list.
    if (!r) return {};
    expect_token_invariants(text, r->tokens);
    return std::move(*r);
}

// Gives the kind label used in the expected strings. Reserved words share `kw` and ordinary
// delimiters share `op`, because the token text printed beside the label tells them apart. Bar and
// StrongMark have labels of their own since both can be spelled `!`, and Tick has one to contrast
// with character literals.
std::string short_name(TokenKind k) {
    uint8_t b = kind_byte(k);
    // Tested on the number ahead of the switch; otherwise reserved words would fall into the
    // default branch and be labelled `op`.
    if (b < kReservedWordCount) return "kw";
    switch (k) {
        case TokenKind::Whitespace:
            return "ws";
        case TokenKind::Newline:
            return "nl";
        case TokenKind::Comment:
            return "com";
        case TokenKind::BlockComment:
            return "blk";
        case TokenKind::Identifier:
            return "id";
        case TokenKind::ExtendedIdentifier:
            return "xid";
        case TokenKind::AbstractLiteral:
            return "lit";
        case TokenKind::CharacterLiteral:
            return "chr";
        case TokenKind::StringLiteral:
            return "str";
        case TokenKind::BitStringLiteral:
            return "bits";
        case TokenKind::Tick:
            return "tick";
        case TokenKind::Bar:
            return "bar";
        case TokenKind::StrongMark:
            return "strong";
        case TokenKind::Invalid:
            return "bad";
        default:
            return "op";
    }
}

// "id[a] tick['] id[length]": short kind name and text of every token.
std::string dump(std::string_view text, const TokenList& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        // Separates tokens with a single space but adds none before the first, so an empty list
        // gives an empty string. Whitespace tokens remain distinct as `ws[ ]`.
        if (!out.empty()) out.push_back(' ');
        out += short_name(t.kind) + "[" + escape(text.substr(t.start, t.end - t.start)) + "]";
    }
    return out;
}

// An expected diagnostic in the form a table row can write briefly. Level and rule default to a
// syntax error, so rows spell them out only for warnings and other rules. The views do not own
// their text, so whatever they refer to must outlive the row.
struct Want {
    std::string_view message;
    std::string_view help;  // empty: no help
    std::string_view lrm;   // empty: no section
    // Byte offsets, end exclusive: for the input `a__b`, the two underscores are the span 1 to 3.
    uint32_t start;
    uint32_t end;
    DiagLevel level = DiagLevel::Error;
    Rule rule = Rule::Syntax;
};

std::string describe(std::string_view message, std::optional<std::string_view> help,
                     std::string_view lrm, Span span, DiagLevel level, Rule rule) {
    return fmt::format("{}..{} {} rule={} lrm={} | {} | help={}", span.start, span.end,
                       level == DiagLevel::Error ? "error" : "warning", static_cast<int>(rule), lrm,
                       message, help ? *help : "<none>");
}

// Keeps the order in which the lexer reported the diagnostics, so the tables check order too. A
// null lrm pointer is turned into an empty string, the form a Want uses for no section.
std::vector<std::string> describe_all(const std::vector<Diagnostic>& ds) {
    std::vector<std::string> out;
    for (const Diagnostic& d : ds)
        out.push_back(describe(d.message,
                               d.help ? std::optional<std::string_view>(*d.help) : std::nullopt,
                               d.lrm ? d.lrm : "", d.span, d.level, d.rule));
    return out;
}

std::vector<std::string> describe_all(const std::vector<Want>& ws) {
    std::vector<std::string> out;
    for (const Want& w : ws)
        out.push_back(describe(
            w.message, w.help.empty() ? std::nullopt : std::optional<std::string_view>(w.help),
            w.lrm, Span{w.start, w.end}, w.level, w.rule));
    return out;
}

// One table row: source text, the dump it should produce, its diagnostics, and the lexer settings.
// Fields are filled by position, so a row that sets version or psl without expecting diagnostics
// must write `{}` in between.
struct Case {
    // A row given as a plain string literal ends at its first zero byte. Text containing a zero
    // byte needs a string_view with an explicit length.
    std::string_view text;
    std::string_view tokens;
    // Leaving this out means that no diagnostics are accepted, not that they go unchecked.
    std::vector<Want> diags = {};
    VhdlVersion version = V08;
    bool psl = false;
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the input and settings to failures raised anywhere inside this iteration, including
        // those from lex. Without it, a failure in a long table would not tell which row caused
        // it.
        SCOPED_TRACE(fmt::format("text \"{}\", version {}, psl {}", escape(c.text),
                                 version_display_name(c.version), c.psl));
        LexResult r = lex(c.text, c.version, c.psl);
        // EXPECT rather than ASSERT lets the diagnostics and the remaining rows still be checked
        // after a token mismatch.
        EXPECT_EQ(dump(c.text, r.tokens), c.tokens);
        EXPECT_EQ(describe_all(r.diagnostics), describe_all(c.diags));
    }
}

// Messages shared by several cases.
constexpr std::string_view kUnderscoreMsg = "misplaced underscore in a number";
constexpr std::string_view kUnderscoreHelp =
    "an underscore may only separate two digits, as in `1_000`";
constexpr std::string_view kUtf8Help =
    "VHDL source text is ISO 8859-1, and this is a UTF-8 character; outside comments, use ASCII";
constexpr std::string_view kBinaryHelp = "the file may be binary or use an unexpected encoding";
constexpr std::string_view kFutureHelp =
    "rename it to keep this code portable to newer VHDL versions";
constexpr std::string_view kBaseHelp = "the base of a based literal must be between 2 and 16";
constexpr std::string_view kStringOpenHelpQuote =
    "add the closing `\"`; a string cannot span lines, so join parts on several lines with `&`";

// Builds the error for text glued to a literal. The span starts at the literal and runs through
// the first character of what follows: `10ns` gives 0 to 3, not 0 to 4.
Want missing_separator(std::string_view literal_msg, std::string_view help, uint32_t start,
                       uint32_t end) {
    return Want{literal_msg, help, "15.3", start, end, DiagLevel::Error, Rule::MissingSeparator};
}

// Empty input must give empty lists in each of the four versions, with PSL recognition switched
// on.
TEST(Lexer, EmptyTextHasNoTokens) {
    for (auto v : {V93, V02, V08, V19}) {
        LexResult r = lex("", v, true);
        EXPECT_TRUE(r.tokens.empty());
        EXPECT_TRUE(r.diagnostics.empty());
    }
}

TEST(Lexer, TriviaAndLineEnds) {
    run_cases({
        {" \t\v\f\xA0x", "ws[ \\t\\x0B\\x0C\\xA0] id[x]"},
        {"a\nb\r\nc\rd\r", "id[a] nl[\\n] id[b] nl[\\r\\n] id[c] nl[\\r] id[d] nl[\\r]"},
        {"\r\r\n\n\r", "nl[\\r] nl[\\r\\n] nl[\\n] nl[\\r]"},
        {"a -- note\r\nb", "id[a] ws[ ] com[-- note] nl[\\r\\n] id[b]"},
        {"-- a\rb", "com[-- a] nl[\\r] id[b]"},
        {"--", "com[--]"},
        {"-- \xC3\xA9\x01\x85 \"", "com[-- \\xC3\\xA9\\x01\\x85 \"]"},
        {"/* a\n */x", "blk[/* a\\n */] id[x]"},
        {"/**/", "blk[/**/]"},
        {"/*/ x",
         "blk[/*/ x]",
         {{"block comment is not closed", "add `*/` where the comment should end", "15.9", 0, 2}}},
        {"x /* a",
         "id[x] ws[ ] blk[/* a]",
         {{"block comment is not closed", "add `*/` where the comment should end", "15.9", 2, 4}}},
    });
}

// The version decides whether a word such as `protected` is reserved; before that version it is an
// identifier with a warning. Repeated underscores are reported once, at the first pair: `ab___`
// gives 2 to 4 and no further error for its ending. `until_` and `BEFORE_` are accepted despite
// the trailing underscore, while `x_` is an error. Text that is wrong in this way still becomes
// one identifier token.
TEST(Lexer, ReservedWordsAndIdentifiers) {
    // The row with `a`, an encoded character and `b` splits its literal in two because a C++
    // hexadecimal escape takes as many hexadecimal digits as follow; joined, the `b` would become
    // part of the escape.
    run_cases({
        {"entity e is end;", "kw[entity] ws[ ] id[e] ws[ ] kw[is] ws[ ] kw[end] op[;]"},
        {"ENTITY End_1 iS", "kw[ENTITY] ws[ ] id[End_1] ws[ ] kw[iS]"},
        {"restrict_guarantee restrict_guarantee_x",
         "kw[restrict_guarantee] ws[ ] id[restrict_guarantee_x]"},
        {"property", "kw[property]"},
        {"property",
         "id[property]",
         {{"`property` is a reserved word from VHDL-2008 on", kFutureHelp, "", 0, 8,
           DiagLevel::Warning, Rule::FutureReservedWord}},
         V02},
        {"Protected",
         "id[Protected]",
         {{"`protected` is a reserved word from VHDL-2002 on", kFutureHelp, "", 0, 9,
           DiagLevel::Warning, Rule::FutureReservedWord}},
         V93},
        {"protected", "kw[protected]", {}, V02},
        {"x VIEW",
         "id[x] ws[ ] id[VIEW]",
         {{"`view` is a reserved word from VHDL-2019 on", kFutureHelp, "", 2, 6, DiagLevel::Warning,
           Rule::FutureReservedWord}}},
        {"view private", "kw[view] ws[ ] kw[private]", {}, V19},
        {"a__b",
         "id[a__b]",
         {{"identifier contains two underscores in a row",
           "use a single underscore, or write it as the extended identifier `\\a__b\\`", "15.4.2",
           1, 3}}},
        {"ab___",
         "id[ab___]",
         {{"identifier contains two underscores in a row",
           "use a single underscore, or write it as the extended identifier `\\ab___\\`", "15.4.2",
           2, 4}}},
        {"until_ BEFORE_ x_",
         "id[until_] ws[ ] id[BEFORE_] ws[ ] id[x_]",
         {{"identifier ends with an underscore", "remove the trailing underscore", "15.4.2", 16,
           17}}},
        {"_x", "bad[_] id[x]", {{"character `_` is not allowed here", "", "15.2", 0, 1}}},
        {"caf\xE9 \xE9t\xE9", "id[caf\\xE9] ws[ ] id[\\xE9t\\xE9]"},
        {"\xC3", "id[\\xC3]"},
        {"a\xC3\xA9"
         "b",
         "id[a] bad[\\xC3\\xA9] id[b]",
         {{"character `\xC3\xA9` is not allowed here", kUtf8Help, "15.2", 1, 3}}},
        // Latin-1 letters in a word are never reserved and never warned about.
        {"vi\xE9w", "id[vi\\xE9w]", {}, V93},
    });
}

// Backslashes are doubled once for C++ and again for VHDL. The row with four actual backslashes is
// an opening one, a doubled pair and a closing one, so its name is a single backslash; two actual
// backslashes form an empty name, which is an error. An unclosed name ends before the line end,
// and lexing resumes there.
TEST(Lexer, ExtendedIdentifiers) {
    constexpr std::string_view help =
        "add the closing `\\`; to include a backslash in the name, write it twice";
    run_cases({
        {"\\a b\\ x", "xid[\\a b\\] ws[ ] id[x]"},
        {"\\a\\\\b\\", "xid[\\a\\\\b\\]"},
        {"\\\\\\\\", "xid[\\\\\\\\]"},
        {"\\\\", "xid[\\\\]", {{"extended identifier is empty", "", "15.4.3", 0, 2}}},
        {"\\abc", "xid[\\abc]", {{"extended identifier is not closed", help, "15.4.3", 0, 4}}},
        {"\\ab\r\ncd",
         "xid[\\ab] nl[\\r\\n] id[cd]",
         {{"extended identifier is not closed", help, "15.4.3", 0, 3}}},
    });
}

// The longest delimiter wins: `***` splits into `**` and `*`. When a three-character delimiter
// does not complete, the lexer must fall back to its first character alone, so `<-x` gives `<`,
// `-`, `x`. In `<--x` the fallback leaves `--` to start a comment.
TEST(Lexer, Delimiters) {
    run_cases({
        {"&()***+,- ->./=/:=:;",
         "op[&] op[(] op[)] op[**] op[*] op[+] op[,] op[-] ws[ ] op[->] "
         "op[.] op[/=] op[/] op[:=] op[:] op[;]"},
        {"< <-> << <= <> = => > >= >>",
         "op[<] ws[ ] op[<->] ws[ ] op[<<] ws[ ] op[<=] ws[ ] op[<>] ws[ ] op[=] ws[ ] op[=>] "
         "ws[ ] op[>] ws[ ] op[>=] ws[ ] op[>>]"},
        {"? ?/= ?<= ?< ?= ?>= ?> ??",
         "op[?] ws[ ] op[?/=] ws[ ] op[?<=] ws[ ] op[?<] ws[ ] op[?=] ws[ ] op[?>=] ws[ ] op[?>] "
         "ws[ ] op[??]"},
        {"@[]^`{}| |-> |=>",
         "op[@] op[[] op[]] op[^] op[`] op[{] op[}] bar[|] ws[ ] op[|->] ws[ ] op[|=>]"},
        // Two-byte starts of three-byte delimiters that do not complete.
        {"<-x ?/x |-x |=x",
         "op[<] op[-] id[x] ws[ ] op[?] op[/] id[x] ws[ ] bar[|] op[-] id[x] "
         "ws[ ] bar[|] op[=] id[x]"},
        {"<--x", "op[<] com[--x]"},
        {"?", "op[?]"},
        {"|-", "bar[|] op[-]"},
    });
}

// A doubled delimiter stays inside the string, and arbitrary bytes are allowed there. With `%` as
// the delimiter, an inner `"` is reported at its own position, and VHDL-2019 rejects the
// replacement itself at the opening mark; in both cases the token remains a string. An unclosed
// string stops before the line end.
TEST(Lexer, StringLiterals) {
    run_cases({
        {"\"ab\"\"c\" \"\"", "str[\"ab\"\"c\"] ws[ ] str[\"\"]"},
        {"\"\xC3\xA9\x01%'\"", "str[\"\\xC3\\xA9\\x01%'\"]"},
        {"\"a", "str[\"a]", {{"string literal is not closed", kStringOpenHelpQuote, "15.7", 0, 2}}},
        {"x \"ab\ncd",
         "id[x] ws[ ] str[\"ab] nl[\\n] id[cd]",
         {{"string literal is not closed", kStringOpenHelpQuote, "15.7", 2, 5}}},
        {"%a%%b%", "str[%a%%b%]"},
        {"%a%%b%",
         "str[%a%%b%]",
         {{"`%` as a replacement for `\"` is not allowed in VHDL-2019",
           "write `\"`; replacement characters were removed in VHDL-2019", "15.7", 0, 1}},
         V19},
        {"%a\"b%",
         "str[%a\"b%]",
         {{"a string delimited by `%` cannot contain `\"`",
           "delimit the string with `\"` and double the quotation mark inside", "15.7", 2, 3}}},
        {"%ab\r",
         "str[%ab] nl[\\r]",
         {{"string literal is not closed",
           "add the closing `%`; a string cannot span lines, so join parts on several lines with "
           "`&`",
           "15.7", 0, 3}}},
    });
}

// The preceding token settles what an apostrophe means. After a name, `all`, `)`, `]` or a
// character literal it is a tick, even if a character and another apostrophe follow, so `v(1)'x'`
// holds two ticks. A space does not cancel this: `a 'b'` is lexed the same way. After `(` or an
// operator, `'a'` is a character literal, which is why `t'('a')` contains both.
TEST(Lexer, TickOrCharacterLiteral) {
    run_cases({
        {"a'length", "id[a] tick['] id[length]"},
        {"x := 'a';", "id[x] ws[ ] op[:=] ws[ ] chr['a'] op[;]"},
        {"x.all'length", "id[x] op[.] kw[all] tick['] id[length]"},
        {"f(x)'image", "id[f] op[(] id[x] op[)] tick['] id[image]"},
        {"v(1)'x'", "id[v] op[(] lit[1] op[)] tick['] id[x] tick[']"},
        {"m[a]'b", "id[m] op[[] id[a] op[]] tick['] id[b]"},
        {"\\e\\'a", "xid[\\e\\] tick['] id[a]"},
        {"'a''b'", "chr['a'] tick['] id[b] tick[']"},
        {"(''')", "op[(] chr['''] op[)]"},
        {"t'('a')", "id[t] tick['] op[(] chr['a'] op[)]"},
        {"a 'b'", "id[a] ws[ ] tick['] id[b] tick[']"},
        {"= ' '", "op[=] ws[ ] chr[' ']"},
        {"= '\xE9'", "op[=] ws[ ] chr['\\xE9']"},
        {"''", "tick['] tick[']"},
        {"'", "tick[']"},
        {"'\x01'",
         "tick['] bad[\\x01] tick[']",
         {{"invalid byte 0x01 in the source text", kBinaryHelp, "15.2", 1, 2}}},
    });
}

// A point or an exponent belongs to the number only if digits follow. `1..2` is therefore four
// tokens, and `1e+` is `1`, `e` and `+` with a missing-separator error. `1_a` reports the
// underscore first and the missing space second. A UTF-8 character directly after a number gives
// just the invalid-character error, whereas a Latin-1 letter counts as glued text.
TEST(Lexer, DecimalLiterals) {
    run_cases({
        {"1_000 3.14 1.0E-3 2e5 1E+2_0",
         "lit[1_000] ws[ ] lit[3.14] ws[ ] lit[1.0E-3] ws[ ] lit[2e5] ws[ ] lit[1E+2_0]"},
        {"10ns",
         "lit[10] id[ns]",
         {missing_separator("no space between the literal `10` and the text after it",
                            "insert a space after `10`, as in `10 ns`", 0, 3)}},
        {"1.5e",
         "lit[1.5] id[e]",
         {missing_separator("no space between the literal `1.5` and the text after it",
                            "insert a space after `1.5`, as in `10 ns`", 0, 4)}},
        {"1e+",
         "lit[1] id[e] op[+]",
         {missing_separator("no space between the literal `1` and the text after it",
                            "insert a space after `1`, as in `10 ns`", 0, 2)}},
        {"10\xE9",
         "lit[10] id[\\xE9]",
         {missing_separator("no space between the literal `10` and the text after it",
                            "insert a space after `10`, as in `10 ns`", 0, 3)}},
        {"10\xC3\xA9",
         "lit[10] bad[\\xC3\\xA9]",
         {{"character `\xC3\xA9` is not allowed here", kUtf8Help, "15.2", 2, 4}}},
        {"1. 1.x 1..2", "lit[1] op[.] ws[ ] lit[1] op[.] id[x] ws[ ] lit[1] op[.] op[.] lit[2]"},
        {"1__0", "lit[1__0]", {{kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 1, 2}}},
        {"1_", "lit[1_]", {{kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 1, 2}}},
        {"1.5_ 2E1_",
         "lit[1.5_] ws[ ] lit[2E1_]",
         {{kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 3, 4},
          {kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 8, 9}}},
        {"1_a",
         "lit[1_] id[a]",
         {{kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 1, 2},
          missing_separator("no space between the literal `1_` and the text after it",
                            "insert a space after `1_`, as in `10 ns`", 0, 3)}},
    });
}

// Digits are checked against the base, but not the exponent: `2#1#E3` is valid. Underscores are
// skipped when reading the base, so `1_7` is 17 and rejected. A bad base suppresses digit errors,
// as `99999999999#Z#` shows, and that base is also too large for 32 bits. With `:` in place of
// `#`, a range such as `1:2` must remain separate tokens.
TEST(Lexer, BasedLiterals) {
    auto open = [](char d, uint32_t start, uint32_t end) {
        // Want stores views, so the help texts need storage that outlives this call; static
        // strings provide it.
        static std::string help[2] = {"add the closing `#`, as in `16#FF#`",
                                      "add the closing `:`, as in `16#FF:`"};
        // The comparison serves as an index: `#` gives false and picks entry 0, while `:` gives
        // true and picks entry 1.
        return Want{"based literal is not closed", help[d == ':'], "15.5.3", start, end};
    };
    run_cases({
        {"16#FF# 16#ff#e2 2#1_0.1#E-3 16##",
         "lit[16#FF#] ws[ ] lit[16#ff#e2] ws[ ] "
         "lit[2#1_0.1#E-3] ws[ ] lit[16##]"},
        {"16#FG#", "lit[16#FG#]", {{"digit `G` is too large for base 16", "", "15.5.3", 4, 5}}},
        {"8#99#", "lit[8#99#]", {{"digit `9` is too large for base 8", "", "15.5.3", 2, 3}}},
        {"2#1#E3", "lit[2#1#E3]"},
        {"1#0#", "lit[1#0#]", {{"base 1 is not allowed", kBaseHelp, "15.5.3", 0, 1}}},
        {"1_7#0#", "lit[1_7#0#]", {{"base 17 is not allowed", kBaseHelp, "15.5.3", 0, 3}}},
        {"99999999999#Z#",
         "lit[99999999999#Z#]",
         {{"base 99999999999 is not allowed", kBaseHelp, "15.5.3", 0, 11}}},
        {"16#FF", "lit[16#FF]", {open('#', 0, 5)}},
        {"16#FZ",
         "lit[16#FZ]",
         {open('#', 0, 5), {"digit `Z` is too large for base 16", "", "15.5.3", 4, 5}}},
        {"16#F.", "lit[16#F.]", {open('#', 0, 5)}},
        {"16#_F# 16#F_#",
         "lit[16#_F#] ws[ ] lit[16#F_#]",
         {{kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 3, 4},
          {kUnderscoreMsg, kUnderscoreHelp, "15.5.2", 11, 12}}},
        {"16#F#1",
         "lit[16#F#] lit[1]",
         {missing_separator("no space between the literal `16#F#` and the text after it",
                            "insert a space after `16#F#`, as in `10 ns`", 0, 6)}},
        {"2:101:", "lit[2:101:]"},
        {"2:101:",
         "lit[2:101:]",
         {{"`:` as a replacement for `#` is not allowed in VHDL-2019",
           "write `#`; replacement characters were removed in VHDL-2019", "15.5.3", 1, 2}},
         V19},
        {"16:1.0.1:", "lit[16:1.0] op[.] lit[1] op[:]", {open(':', 0, 6)}},
        {"a(1:2) 1::", "id[a] op[(] lit[1] op[:] lit[2] op[)] ws[ ] lit[1] op[:] op[:]"},
    });
}

// A base specifier must touch the opening quote and be a known one; `XY"1"` is an identifier and a
// string. A length alone does not make a bit string either, so `12"F"` is a number and a string,
// without a missing-separator error. Unlike in ordinary strings, a doubled quote does not continue
// the literal: `b"0""1"` ends after the `0`.
TEST(Lexer, BitStringLiterals) {
    run_cases({
        {"x\"FF\" 12UX\"F\" D\"12\" sb\"1\" O\"7\"",
         "bits[x\"FF\"] ws[ ] bits[12UX\"F\"] ws[ ] bits[D\"12\"] ws[ ] bits[sb\"1\"] ws[ ] "
         "bits[O\"7\"]"},
        {"XY\"1\" ud\"1\"", "id[XY] str[\"1\"] ws[ ] id[ud] str[\"1\"]"},
        {"12\"F\"", "lit[12] str[\"F\"]"},
        {"12abc\"F\"",
         "lit[12] id[abc] str[\"F\"]",
         {missing_separator("no space between the literal `12` and the text after it",
                            "insert a space after `12`, as in `10 ns`", 0, 3)}},
        {"b\"0\"\"1\"", "bits[b\"0\"] str[\"1\"]"},
        {"x%F\"%", "bits[x%F\"%]"},
        {"12x%F%",
         "bits[12x%F%]",
         {{"`%` as a replacement for `\"` is not allowed in VHDL-2019",
           "write `\"`; replacement characters were removed in VHDL-2019", "15.8", 3, 4}},
         V19},
        {"b\"01",
         "bits[b\"01]",
         {{"bit string literal is not closed", "add the closing `\"`", "15.8", 0, 4}}},
        {"ux%0\n",
         "bits[ux%0] nl[\\n]",
         {{"bit string literal is not closed", "add the closing `%`", "15.8", 0, 4}}},
    });
}

// `!` is a strong mark directly after certain PSL words or `}`, and otherwise stands for `|`.
// Unlike the tick rule, a space breaks the link: `eventually !` gives a bar. These rows run with
// PSL comments switched off, so the distinction does not depend on that setting.
TEST(Lexer, PslStrongMarkAndBarReplacement) {
    // The span 1 to 2 fits the one row that uses it, `a!b`, where the `!` is the second byte.
    constexpr Want bang19{"`!` as a replacement for `|` is not allowed in VHDL-2019",
                          "write `|`; replacement characters were removed in VHDL-2019", "15.3", 1,
                          2};
    run_cases({
        {"eventually! a", "id[eventually] strong[!] ws[ ] id[a]"},
        {"next!_ until! NEXT_EVENT_A!",
         "kw[next] strong[!_] ws[ ] kw[until] strong[!] ws[ ] "
         "id[NEXT_EVENT_A] strong[!]"},
        {"}!_x", "op[}] strong[!_] id[x]"},
        {"a!b", "id[a] bar[!] id[b]"},
        {"a!b", "id[a] bar[!] id[b]", {bang19}, V19},
        {"eventually !", "id[eventually] ws[ ] bar[!]"},
        {"!", "bar[!]"},
        {"until_!", "id[until_] bar[!]"},
    });
}

// With PSL on, a comment whose first word is `psl`, in either case, shrinks to that marker and the
// rest of the line is lexed as code. The statement may go on over several lines, where each
// leading `--` becomes a comment token by itself, until a `;` outside brackets ends it. After
// that, comments are ordinary again. `pslx` does not count as the marker.
TEST(Lexer, PslInComments) {
    run_cases({
        {"--psl assert always a;\n-- x",
         "com[--psl] ws[ ] kw[assert] ws[ ] id[always] ws[ ] id[a] op[;] nl[\\n] com[-- x]",
         {},
         V08,
         true},
        {"--psl assert always a;\n-- x",
         "com[--psl assert always a;] nl[\\n] com[-- x]",
         {},
         V08,
         false},
        {"-- \t PSL\tx", "com[-- \\t PSL] ws[\\t] id[x]", {}, V08, true},
        {"-- pslx y", "com[-- pslx y]", {}, V08, true},
        {"-- psl", "com[-- psl]", {}, V08, true},
        {"-- psl\r\n", "com[-- psl] nl[\\r\\n]", {}, V08, true},
        {"-- psl assert always\n-- (a -> b);\nx",
         "com[-- psl] ws[ ] kw[assert] ws[ ] id[always] nl[\\n] com[--] ws[ ] op[(] id[a] ws[ ] "
         "op[->] ws[ ] id[b] op[)] op[;] nl[\\n] id[x]",
         {},
         V08,
         true},
        // A `;` inside brackets does not end the PSL text.
        {"-- psl assert {a;b};\n-- c",
         "com[-- psl] ws[ ] kw[assert] ws[ ] op[{] id[a] op[;] id[b] op[}] op[;] nl[\\n] com[-- c]",
         {},
         V08,
         true},
        {"-- psl assert ((a));-- c",
         "com[-- psl] ws[ ] kw[assert] ws[ ] op[(] op[(] id[a] op[)] op[)] op[;] com[-- c]",
         {},
         V08,
         true},
        // An unbalanced `)` leaves the depth below zero; the next `;` still ends the text.
        {"-- psl a);-- c", "com[-- psl] ws[ ] id[a] op[)] op[;] com[-- c]", {}, V08, true},
        // No future-reserved-word warning inside PSL text, the usual one after it.
        {"-- psl property p;\nproperty",
         "com[-- psl] ws[ ] id[property] ws[ ] id[p] op[;] nl[\\n] "
         "id[property]",
         {{"`property` is a reserved word from VHDL-2008 on", kFutureHelp, "", 19, 27,
           DiagLevel::Warning, Rule::FutureReservedWord}},
         V93,
         true},
        {"-- psl view x;", "com[-- psl] ws[ ] id[view] ws[ ] id[x] op[;]", {}, V08, true},
    });
}

// Each rejected character becomes one invalid token with one diagnostic, and lexing continues
// after it. Well-formed UTF-8 is grouped, so the three bytes of a euro sign give one error from 0
// to 3. Malformed sequences are read byte by byte as Latin-1 instead. Messages show a Latin-1
// character re-encoded as UTF-8: source byte 0xA9 is printed as the bytes 0xC2 0xA9.
TEST(Lexer, InvalidText) {
    run_cases({
        {"#", "bad[#]", {{"character `#` is not allowed here", "", "15.2", 0, 1}}},
        {"$~",
         "bad[$] bad[~]",
         {{"character `$` is not allowed here", "", "15.2", 0, 1},
          {"character `~` is not allowed here", "", "15.2", 1, 2}}},
        {"\xA9\xD7\xF7",
         "bad[\\xA9] bad[\\xD7] bad[\\xF7]",
         {{"character `\xC2\xA9` is not allowed here", "", "15.2", 0, 1},
          {"character `\xC3\x97` is not allowed here", "", "15.2", 1, 2},
          {"character `\xC3\xB7` is not allowed here", "", "15.2", 2, 3}}},
        {"\x01\x7F\x85",
         "bad[\\x01] bad[\\x7F] bad[\\x85]",
         {{"invalid byte 0x01 in the source text", kBinaryHelp, "15.2", 0, 1},
          {"invalid byte 0x7F in the source text", kBinaryHelp, "15.2", 1, 2},
          {"invalid byte 0x85 in the source text", kBinaryHelp, "15.2", 2, 3}}},
        {std::string_view("\0", 1),
         "bad[\\x00]",
         {{"invalid byte 0x00 in the source text", kBinaryHelp, "15.2", 0, 1}}},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80",
         "bad[\\xE2\\x82\\xAC] bad[\\xF0\\x9F\\x98\\x80]",
         {{"character `\xE2\x82\xAC` is not allowed here", kUtf8Help, "15.2", 0, 3},
          {"character `\xF0\x9F\x98\x80` is not allowed here", kUtf8Help, "15.2", 3, 7}}},
        // A byte-order mark is named, not shown as the invisible character it is.
        {"\xEF\xBB\xBF"
         "entity",
         "bad[\\xEF\\xBB\\xBF] kw[entity]",
         {{"character `<BOM>` (a UTF-8 byte-order mark) is not allowed here",
           "VHDL source text is ISO 8859-1: save the file without a byte-order mark", "15.2", 0,
           3}}},
        // A UTF-8 character whose lead byte is 0xD7.
        {"\xD7\x90",
         "bad[\\xD7\\x90]",
         {{"character `\xD7\x90` is not allowed here", kUtf8Help, "15.2", 0, 2}}},
        // An encoded surrogate is no UTF-8: 0xED is a letter, 0xA0 a space, 0x80 invalid.
        {"\xED\xA0\x80",
         "id[\\xED] ws[\\xA0] bad[\\x80]",
         {{"invalid byte 0x80 in the source text", kBinaryHelp, "15.2", 2, 3}}},
        // Overlong and truncated sequences are Latin-1 letters.
        {"\xC0\xAF \xE0\x80\x80 \xF4\x90\x80\x80 \xE2\x82",
         "id[\\xC0] bad[\\xAF] ws[ ] id[\\xE0] bad[\\x80] bad[\\x80] ws[ ] id[\\xF4] bad[\\x90] "
         "bad[\\x80] bad[\\x80] ws[ ] id[\\xE2] bad[\\x82]",
         {{"character `\xC2\xAF` is not allowed here", "", "15.2", 1, 2},
          {"invalid byte 0x80 in the source text", kBinaryHelp, "15.2", 4, 5},
          {"invalid byte 0x80 in the source text", kBinaryHelp, "15.2", 5, 6},
          {"invalid byte 0x90 in the source text", kBinaryHelp, "15.2", 8, 9},
          {"invalid byte 0x80 in the source text", kBinaryHelp, "15.2", 9, 10},
          {"invalid byte 0x80 in the source text", kBinaryHelp, "15.2", 10, 11},
          {"invalid byte 0x82 in the source text", kBinaryHelp, "15.2", 13, 14}}},
    });
}

// Combines rules tested separately above, such as `'1'` being a character literal after `=` and a
// backtick being a token of its own before `if`.
TEST(Lexer, RealisticLines) {
    run_cases({
        {"s <= a when b = '1' else c; -- done",
         "id[s] ws[ ] op[<=] ws[ ] id[a] ws[ ] kw[when] ws[ ] id[b] ws[ ] op[=] ws[ ] chr['1'] "
         "ws[ ] kw[else] ws[ ] id[c] op[;] ws[ ] com[-- done]"},
        {"wait for 10 ns;", "kw[wait] ws[ ] kw[for] ws[ ] lit[10] ws[ ] id[ns] op[;]"},
        {"`if VHDL_VERSION >= \"2008\"",
         "op[`] kw[if] ws[ ] id[VHDL_VERSION] ws[ ] op[>=] ws[ ] str[\"2008\"]"},
        {"<<signal .tb.x : bit>>",
         "op[<<] kw[signal] ws[ ] op[.] id[tb] op[.] id[x] ws[ ] op[:] ws[ ] id[bit] op[>>]"},
    });
}

TEST(Lexer, TokensOutgrowingTheFirstEstimate) {
    // The list starts with room for a token per two bytes and grows from the density seen: a
    // dense text throughout, and a sparse start (a long comment) before dense text.
    struct Case {
        // An owned string, because one of the heads is built at run time. This local Case hides
        // the table-row type of the same name.
        std::string head;
        size_t dense_pairs;
    };
    // Each pair is two bytes and two tokens, so dense text needs twice the first estimate: 200000
    // pairs are 400000 bytes and 400000 tokens. In the second case 300003 bytes of comment and
    // newline yield just two tokens, so the density seen at first is far too low for the 800000
    // tokens that follow.
    const Case cases[] = {{"", 200000}, {"--" + std::string(300000, 'c') + "\n", 400000}};
    for (const Case& c : cases) {
        std::string text = c.head;
        for (size_t i = 0; i < c.dense_pairs; ++i) text += i % 2 ? "b;" : "a(";
        LexResult r = lex(text);
        // An ASSERT inside lex's helper leaves only that helper. Without this check the loops
        // below would go on to index a token list already known to be wrong.
        if (HasFatalFailure()) return;
        // A non-empty head is one comment token plus one newline token, which shifts the first
        // pair to index 2.
        const uint32_t head_tokens = c.head.empty() ? 0 : 2;
        ASSERT_EQ(r.tokens.size(), head_tokens + 2 * c.dense_pairs);
        EXPECT_TRUE(r.diagnostics.empty());
        for (uint32_t i = head_tokens; i < r.tokens.size(); i += 2) {
            // Recovers the pair number from the token index. Even pairs were written as `a(` and
            // odd ones as `b;`, so with two head tokens, index 4 is pair 1 and must be followed by
            // a semicolon.
            const bool odd = (i - head_tokens) / 2 % 2 == 1;
            ASSERT_EQ(r.tokens[i].kind, TokenKind::Identifier) << i;
            ASSERT_EQ(r.tokens[i + 1].kind, odd ? TokenKind::Semicolon : TokenKind::LParen) << i;
        }
    }
}

// Calls lex_source directly because lex treats an error result as a test failure.
TEST(Lexer, RefusesTextsOf4GiB) {
    // The view below claims 4 GiB but is backed by this one byte, so a lexer that read past index
    // 0 before checking the length would access memory outside the buffer.
    static const char buffer[1] = {'a'};
    // Only the length is looked at before the refusal.
    std::string_view huge(buffer, size_t{1} << 32);
    // The length is 4294967296, one more than a 32-bit offset can hold.
    auto r = lex_source(huge, V08, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "source files are limited to 4 GiB");
}

// Expects no particular tokens: any text, however malformed, must lex successfully, be covered by
// its tokens and have diagnostics that lie inside it.
TEST(Lexer, RandomTextsAreCoveredCompletely) {
    // Pieces chosen to form openers without closers, delimiters cut short and partial UTF-8
    // sequences when joined at random. The last entry is a zero byte in the source but arrives as
    // an empty view, since a string_view made from a literal stops at the first zero.
    static const std::string_view fragments[] = {
        "entity", " ",    "\n",       "\r",   "\r\n",       "--",   "-- psl ",   "/*",       "*/",
        "\"",     "%",    "'",        "\\",   "16#",        "#",    ":",         "2:1",      "x\"",
        "12ux",   "1_",   "__",       "e+",   "E",          ".",    "!",         "!_",       "}",
        "{",      "(",    ")",        ";",    "eventually", "view", "protected", "\xC3\xA9", "\xE9",
        "\xA0",   "\x80", "\xF0\x9F", "?/",   "<-",         "|-",   "|=",        "?<",       "`",
        "all",    "'a'",  "10ns",     "abc_", "\x00",
    };
    // The fixed seed gives the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        size_t len = rng() % 40;
        // Even rounds join fragments to reach deep lexer states; odd rounds use raw bytes, which
        // cover the whole range 0 to 255.
        bool use_fragments = round % 2 == 0;
        for (size_t i = 0; i < len; ++i) {
            if (use_fragments) {
                std::string_view f = fragments[rng() % std::size(fragments)];
                // Turns the empty view back into the zero byte it stands for; appending it
                // unchanged would add nothing.
                text.append(f.empty() ? std::string_view("\0", 1) : f);
            } else {
                text.push_back(static_cast<char>(rng() & 0xFF));
            }
        }
        // The cast yields the values 0 to 3 in turn. The psl flag changes every four rounds, so
        // each of those values is run with PSL on and off.
        auto version = static_cast<VhdlVersion>(round % 4);
        bool psl = (round / 4) % 2 == 0;
        auto r = lex_source(text, version, psl);
        // ASSERT is needed here because the next line dereferences the result.
        ASSERT_TRUE(r);
        expect_token_invariants(text, r->tokens);
        for (const Diagnostic& d : r->diagnostics) {
            // An empty span is permitted, and so is one that ends exactly at the end of the text.
            ASSERT_LE(d.span.start, d.span.end) << escape(text);
            ASSERT_LE(d.span.end, text.size()) << escape(text);
        }
        // Stops after the first round in which the invariant helper failed fatally, since its
        // ASSERTs do not end this test by themselves.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vexa::syntax
