/*
 * Lexes short VHDL texts, runs the tool directive pass over the tokens, and compares the tokens
 * that stay significant and the diagnostics with expected strings. Most tests go through `run`,
 * which derives one flag per token from the lexer's output, hands tokens and flags to
 * `apply_tool_directives`, and turns what is left into plain text. The flags are the state that
 * matters: the pass switches tokens off in them and leaves the token list whole. A few tests call
 * the helpers for predefined names, string literals and conditions directly, without the pass.
 */
#include "vhdl-syntax/directives.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "vhdl-syntax/lexer.h"

namespace vexa::syntax {
namespace {

using V = VhdlVersion;

// "level rule lrm @`spanned text`: message [help]" per diagnostic, one per line.
std::string describe_directives(std::string_view text, const std::vector<Diagnostic>& diags) {
    std::string out;
    for (const auto& d : diags) {
        // The separator goes before each entry but the first, so an empty list gives "" and the
        // last line has no trailing newline. The tables rely on both when they expect "" for no
        // diagnostics.
        if (!out.empty()) out += '\n';
        // Spans are byte offsets, so `text` must be the same text the pass ran on. `substr` throws
        // when a span starts past the end. A diagnostic without an LRM reference prints `-`, since
        // fmt rejects a null C string; the `warning` and `error` directives give such diagnostics.
        out += fmt::format("{} {} {} @`{}`: {}", level_name(d.level), rule_info(d.rule).name,
                           d.lrm ? d.lrm : "-",
                           text.substr(d.span.start, d.span.end - d.span.start), d.message);
        if (d.help) out += fmt::format(" [{}]", *d.help);
    }
    return out;
}

// Holds copies and offsets, with no view into the source text, so a result outlives the temporary
// strings that several tests pass to `run`.
struct PassResult {
    std::string seen;   // texts of the tokens still significant, joined by spaces
    std::string diags;  // describe_directives
    // Parallel to `tokens`: entry i is nonzero while token i is still significant.
    std::vector<uint8_t> flags;
    TokenList tokens;
};

// Lexes, sets up the flags, applies the directives and collects the outcome. Without `ids` no user
// identifier is defined, and an undefined identifier reads as an empty string in a condition.
PassResult run(std::string_view text, V version, const UserIdentifiers& ids = {}) {
    PassResult r;
    auto lexed = lex_source(text, version, false);
    EXPECT_TRUE(lexed.has_value());
    // EXPECT records the failure but does not leave the function, and ASSERT cannot be used in a
    // function that returns a value. This check keeps a failed lex from being dereferenced and
    // returns an empty result.
    if (!lexed) return r;
    r.tokens = lexed->tokens;
    // The pass gets flags that already leave out whitespace and comments, so a directive that
    // selects text has nothing to switch on. The vector must have one entry per token before the
    // call.
    for (const Token& t : r.tokens) r.flags.push_back(is_trivia(t.kind) ? 0 : 1);
    auto diags = apply_tool_directives(text, r.tokens, r.flags, version, ids);
    for (size_t i = 0; i < r.tokens.size(); ++i) {
        if (!r.flags[i]) continue;
        // Tokens are joined by one space whatever stood between them in the source. A backquote
        // that starts no directive is a token of its own, so "a `if" comes out as "a ` if".
        if (!r.seen.empty()) r.seen += ' ';
        r.seen += text.substr(r.tokens[i].start, r.tokens[i].end - r.tokens[i].start);
    }
    r.diags = describe_directives(text, diags);
    return r;
}

// The pass attaches this same help to each malformed condition, so it is kept in one place and the
// cases differ only in the text they point at.
constexpr const char* kCondHelp =
    "conditions compare an identifier with a string, as in `VHDL_VERSION >= \"2019\"`, combined "
    "with and, or, not and parentheses";

// Builds the diagnostic expected once per text when directives appear before VHDL-2019.
// `directive` is the source text from the backquote to the last token of the line, and `version`
// is the display form, such as VHDL-2008.
std::string version_error(std::string_view directive, std::string_view version) {
    return fmt::format(
        "error syntax 15.11 @`{}`: tool directives are VHDL-2019; this file is analyzed as {} "
        "[analyze the file with --std 19, or remove the directive]",
        directive, version);
}

// `at` is the source text under the span, which is what tells one malformed condition from
// another. When something is missing at the end, the span covers the last word present: "`if X =
// then" is reported at `=`.
std::string cond_error(std::string_view at) {
    return fmt::format(
        "error syntax 24.2.1 @`{}`: unexpected text in a conditional analysis expression [{}]", at,
        kCondHelp);
}

// `diags` is a `std::string` where the other texts are C strings because many expected values are
// built by the helpers above or joined from several of them.
struct Case {
    const char* name;
    const char* text;
    V version;
    const char* seen;
    std::string diags;
};

// Checks selection and messages together, because an error must not stop the pass. Before
// VHDL-2019 the first directive that counts gives one version error and the blocks still select
// text. `protect` lines do not count in 2008 but do in 2002. A condition that cannot be read takes
// no branch, yet its block is still open, so the matching `end` closes it quietly. An `else` or
// `elsif` after the `else` is reported and changes nothing: with A undefined, the chain a / else b
// / elsif c / else d keeps only a.
TEST(Directives, SelectionAndMessages) {
    // Conditional blocks and protected envelopes share one nesting stack. Inside an open envelope
    // an `else` finds the envelope on top, not the `if` below it, and is reported as unmatched,
    // while a plain `end` closes the envelope. Nesting is tracked in skipped text too, so an inner
    // `end` does not close the outer block. Skipped text silences `warning` and the report about
    // protected code, but malformed directives in it are still reported. Unclosed blocks are
    // reported at the end of the text, the outer one first.
    const Case cases[] = {
        {"two blocks in a 2008 file: one version error, both still select",
         "`if TOOL_TYPE = \"SIMULATION\" then\na\n`end if\n"
         "`if TOOL_VENDOR /= \"Vexara\" then\nb\n`else\nc\n`end\n",
         V::Vhdl2008, "a c", version_error("`if TOOL_TYPE = \"SIMULATION\" then", "VHDL-2008")},
        {"if/else on the version, 2019",
         "`if VHDL_VERSION = \"2019\" then\nnew\n`else\nold\n`end if\n", V::Vhdl2019, "new", ""},
        {"if/else on the version, 2008",
         "`if VHDL_VERSION = \"2019\" then\nnew\n`else\nold\n`end if\n", V::Vhdl2008, "old",
         version_error("`if VHDL_VERSION = \"2019\" then", "VHDL-2008")},
        {"version compared as bytes", "`if VHDL_VERSION >= \"2008\" then\nyes\n`end\n", V::Vhdl2019,
         "yes", ""},
        {"protect lines do not count in 2008",
         "`protect author = \"someone\"\na\n`protect data_method = \"aes128-cbc\"\n", V::Vhdl2008,
         "a", ""},
        {"protect lines count in 2002", "`protect author = \"someone\"\na\n`PROTECT x\n",
         V::Vhdl2002, "a", version_error("`protect author = \"someone\"", "VHDL-2002")},
        {"protect in 2008 does not use up the single report",
         "`protect author = \"x\"\n`if A = \"\" then\na\n`end\n`else\n", V::Vhdl2008, "a",
         version_error("`if A = \"\" then", "VHDL-2008") + "\n" +
             "error syntax 24.2.1 @``else`: ``else` without a matching ``if`"},
        {"undefined identifier is empty",
         "`if NOT_DEFINED = \"x\" then\na\n`elsif NOT_DEFINED = \"\" then\nb\n`end\n", V::Vhdl2019,
         "b", ""},
        {"lone identifier", "`if X then\na\n`end if\nb\n", V::Vhdl2019, "b", cond_error("X")},
        {"empty condition is reported at the directive", "`if then\na\n`end\n", V::Vhdl2019, "",
         cond_error("`if then")},
        {"missing string after the operator points at the last word", "`if X = then\na\n`end\n",
         V::Vhdl2019, "", cond_error("=")},
        {"missing operator", "`if X \"a\" then\na\n`end\n", V::Vhdl2019, "", cond_error("\"a\"")},
        {"left-over words", "`if X = \"\" Y = \"\" then\na\n`end\n", V::Vhdl2019, "",
         cond_error("Y")},
        {"unclosed parenthesis", "`if (X = \"\" then\na\n`end\n", V::Vhdl2019, "",
         cond_error("\"\"")},
        {"missing then", "`if X = \"\"\na\n`end\n", V::Vhdl2019, "",
         "error syntax 24.2.1 @``if X = \"\"`: ``if` condition must end with `then` "
         "[write ``if VHDL_VERSION >= \"2019\" then`]"},
        {"missing then on elsif", "`if X = \"a\" then\na\n`ELSIF X = \"\"\nb\n`end\n", V::Vhdl2019,
         "",
         "error syntax 24.2.1 @``ELSIF X = \"\"`: ``elsif` condition must end with `then` "
         "[write ``elsif VHDL_VERSION >= \"2019\" then`]"},
        {"words after the last then are ignored", "`if A = \"\" then 1 2 (\na\n`end\n", V::Vhdl2019,
         "a", ""},
        {"the last then ends the condition", "`if X = \"then\" then junk then\na\n`end junk\n",
         V::Vhdl2019, "", cond_error("then")},
        {"elsif chain takes the first true branch",
         "`if A = \"1\" then\na\n`elsif A = \"\" then\nb\n`elsif B = \"\" "
         "then\nc\n`else\nd\n`end\n",
         V::Vhdl2019, "b", ""},
        {"elsif after else and else after else",
         "`if A = \"\" then\na\n`else\nb\n`elsif A = \"\" then\nc\n`else\nd\n`end\ne\n",
         V::Vhdl2019, "a e",
         "error syntax 24.2.1 @``elsif A = \"\" then`: ``elsif` without a matching ``if`\n"
         "error syntax 24.2.1 @``else`: ``else` without a matching ``if`"},
        {"end without if", "a\n`end if\n", V::Vhdl2019, "a",
         "error syntax 24.2.1 @``end if`: ``end` without a matching ``if`"},
        {"elsif without if", "`elsif A = \"\" then\na\n", V::Vhdl2019, "a",
         "error syntax 24.2.1 @``elsif A = \"\" then`: ``elsif` without a matching ``if`"},
        {"nested if inside skipped text is tracked",
         "`if A = \"x\" then\na\n`if B = \"\" then\nb\n`end\nc\n`else\nd\n`end\ne\n", V::Vhdl2019,
         "d e", ""},
        {"conditions in skipped text still report", "`if A = \"x\" then\n`if B then\n`end\n`end\n",
         V::Vhdl2019, "", cond_error("B")},
        {"unclosed if at the end of the file", "`if A = \"\" then\na\n`if B = \"\" then\nb\n",
         V::Vhdl2019, "a b",
         "error syntax 24.2.1 @``if A = \"\" then`: ``if` without a matching ``end` "
         "[add ``end if` where the conditional text ends]\n"
         "error syntax 24.2.1 @``if B = \"\" then`: ``if` without a matching ``end` "
         "[add ``end if` where the conditional text ends]"},
        {"warning and error", "`warning \"look \"\"here\"\"\"\n`Error \"stop\" extra\n",
         V::Vhdl2019, "",
         "warning directive-warning - @``warning \"look \"\"here\"\"\"`: look \"here\"\n"
         "error directive-error - @``Error \"stop\" extra`: stop"},
        {"warning in skipped text is silent, but a missing message is not",
         "`if A = \"x\" then\n`warning \"hidden\"\n`error\n`end\n", V::Vhdl2019, "",
         "error syntax 24.2.1 @``error`: ``error` needs a message [write ``error \"message\"`]"},
        {"warning with a non-string", "`warning hello\n", V::Vhdl2019, "",
         "error syntax 24.2.1 @``warning hello`: ``warning` needs a message "
         "[write ``warning \"message\"`]"},
        {"empty directive", "  `  -- nothing\nx\n", V::Vhdl2019, "x",
         "error syntax 15.11 @``  -- nothing`: empty tool directive "
         "[write a directive name after ```, such as ``if`]"},
        {"unknown directive", "`Define X \"1\"\nx\n", V::Vhdl2019, "x",
         "error syntax 15.11 @``Define X \"1\"`: unknown tool directive ``define` "
         "[the standard directives are `if, `elsif, `else, `end, `warning, `error and `protect]"},
        {"empty directive in 2002 reports the version first", "`\n", V::Vhdl2002, "",
         version_error("`", "VHDL-2002") + "\n" +
             "error syntax 15.11 @```: empty tool directive "
             "[write a directive name after ```, such as ``if`]"},
        {"protected envelope",
         "a\n`protect begin_protected\n`protect data_block\nQmFzZTY0IGRhdGE=;\n`protect "
         "end_protected\nb\n",
         V::Vhdl2019, "a b",
         "error unsupported 24.1 @``protect begin_protected`: protected code (IEEE 1735, "
         "encrypted) "
         "is not supported yet: Vexara cannot decrypt it [the protected block is left out of the "
         "analysis; use a simulation model of the IP that is not encrypted, if its supplier has "
         "one]"},
        {"unclosed envelope skips to the end",
         "a\n`protect BEGIN_PROTECTED\nxyz\n`end_protected\nb\n", V::Vhdl2019, "a",
         "error unsupported 24.1 @``protect BEGIN_PROTECTED`: protected code (IEEE 1735, "
         "encrypted) is not supported yet: Vexara cannot decrypt it [the protected block is left "
         "out of the analysis; use a simulation model of the IP that is not encrypted, if its "
         "supplier has one]\n"
         "error syntax 15.11 @``end_protected`: unknown tool directive ``end_protected` [the "
         "standard directives are `if, `elsif, `else, `end, `warning, `error and `protect]\n"
         "error syntax 24.1 @``protect BEGIN_PROTECTED`: ``protect begin_protected` without a "
         "matching ``protect end_protected`"},
        {"envelope inside skipped text reports nothing but still nests",
         "`if A = \"x\" then\n`protect begin_protected\n`else\nhidden\n`protect "
         "end_protected\n`end\nb\n",
         V::Vhdl2019, "b", "error syntax 24.2.1 @``else`: ``else` without a matching ``if`"},
        {"end_protected without begin", "`if A = \"\" then\n`protect end_protected\na\n`end\n",
         V::Vhdl2019, "a",
         "error syntax 24.1 @``protect end_protected`: ``protect end_protected` without a matching "
         "``protect begin_protected`"},
        {"end pops a protect entry too", "`protect begin_protected\nx\n`end\ny\n", V::Vhdl2019, "y",
         "error unsupported 24.1 @``protect begin_protected`: protected code (IEEE 1735, "
         "encrypted) "
         "is not supported yet: Vexara cannot decrypt it [the protected block is left out of the "
         "analysis; use a simulation model of the IP that is not encrypted, if its supplier has "
         "one]"},
        {"a backquote after other tokens is no directive", "a `if\n  /* c */ `end\n", V::Vhdl2019,
         "a ` if", "error syntax 24.2.1 @``end`: ``end` without a matching ``if`"},
        {"a backquote after a skipped token is no directive either",
         "`if A = \"x\" then\nb `else\n`end\nc\n", V::Vhdl2019, "c", ""},
    };
    // The name is streamed into both checks because the loop has one source line for the whole
    // table, and a failure would otherwise not say which case it belongs to.
    for (const Case& c : cases) {
        PassResult r = run(c.text, c.version);
        EXPECT_EQ(r.seen, c.seen) << c.name;
        EXPECT_EQ(r.diags, c.diags) << c.name;
    }
}

// Covers comparison and logical operators through a real `if` block. Logical operators have equal
// rank and group from the left: with A = "b" and B = "", `A = "b" or B = "x" and B = "y"` is (true
// or false) and false, which is false. With the last two in parentheses it is true or false, which
// is true. `not` takes just the next comparison or parenthesized group.
TEST(Directives, ConditionOperators) {
    struct CondCase {
        const char* condition;
        bool value;
    };
    // A = "b", B = "", VHDL_VERSION = "2019".
    const CondCase cases[] = {
        {"A = \"b\"", true},
        {"A = \"B\"", false},  // case matters in values
        {"a = \"b\"", true},   // not in names
        {"A /= \"b\"", false},
        {"A < \"ba\"", true},  // a proper prefix is smaller
        {"A <= \"b\"", true},
        {"A > \"a\"", true},
        {"A >= \"c\"", false},
        {"B < \"\"", false},
        {"TOOL_NAME = \"Vexara\" and tool_edition = \"preview\" and TOOL_VERSION = \"0.8.0\"",
         true},
        {"A = \"b\" or B = \"x\" and B = \"y\"", false},  // strictly left to right
        {"A = \"b\" or (B = \"x\" and B = \"y\")", true},
        {"not A = \"x\" and B = \"y\"", false},  // not binds to one operand
        {"not (A = \"x\" and B = \"y\")", true},
        {"not not A = \"b\"", true},
        {"A = \"b\" xor B = \"\"", false},
        {"A = \"b\" nand B = \"\"", false},
        {"A = \"x\" nor B = \"x\"", true},
        {"A = \"x\" xnor B = \"x\"", true},
        {"((A = \"b\"))", true},
        {"VHDL_VERSION > \"2008\"", true},
        {"TOOL_TYPE = \"SIMULATION\"", true},
        {"TOOL_VENDOR = \"Vexara\"", true},
        {"C = \"q\"\"\"", true},
    };
    // `a` and `A` are the same name, and the cases expect the value listed first, "b", so
    // "ignored" must not show up. The value of `c` holds a single quote character, which the
    // condition has to write doubled inside its literal.
    const UserIdentifiers ids = {{"a", "b"}, {"B", ""}, {"A", "ignored"}, {"c", "q\""}};
    for (const CondCase& c : cases) {
        std::string text = fmt::format("`if {} then\nyes\n`end\n", c.condition);
        PassResult r = run(text, V::Vhdl2019, ids);
        // A condition that fails to parse also leaves `seen` empty, just like a false one.
        // Requiring no diagnostics is what separates the two.
        EXPECT_EQ(r.diags, "") << c.condition;
        EXPECT_EQ(r.seen, c.value ? "yes" : "") << c.condition;
    }
}

// One text is run under three sets of definitions to reach each of its branches. The lower-case
// `mode` must match `MODE`; with no definition the name equals "" and the `elsif` is taken; "slow"
// matches neither string and falls through to `else`.
TEST(Directives, DefinedIdentifiersAreSeen) {
    const char* text =
        "`if MODE = \"fast\" then\nfast\n`elsif MODE = \"\" then\nnone\n`else\nother\n`end\n";
    EXPECT_EQ(run(text, V::Vhdl2019, {{"mode", "fast"}}).seen, "fast");
    EXPECT_EQ(run(text, V::Vhdl2019, {}).seen, "none");
    EXPECT_EQ(run(text, V::Vhdl2019, {{"MODE", "slow"}}).seen, "other");
    // Predefined names win over user definitions.
    EXPECT_EQ(
        run("`if VHDL_VERSION = \"1993\" then\nx\n`end\n", V::Vhdl2019, {{"VHDL_VERSION", "1993"}})
            .seen,
        "");
}

// Looks up predefined names without regard to case. `VHDL_VERSION` follows the version passed in.
TEST(Directives, ToolDirectiveValues) {
    EXPECT_EQ(tool_directive_value("VHDL_VERSION", V::Vhdl1993), "1993");
    EXPECT_EQ(tool_directive_value("vhdl_version", V::Vhdl2002), "2002");
    EXPECT_EQ(tool_directive_value("VHDL_Version", V::Vhdl2008), "2008");
    EXPECT_EQ(tool_directive_value("VHDL_VERSION", V::Vhdl2019), "2019");
    EXPECT_EQ(tool_directive_value("TOOL_TYPE", V::Vhdl2019), "SIMULATION");
    EXPECT_EQ(tool_directive_value("tool_vendor", V::Vhdl2019), "Vexara");
    EXPECT_EQ(tool_directive_value("TOOL_NAME", V::Vhdl2019), "Vexara");
    EXPECT_EQ(tool_directive_value("TOOL_EDITION", V::Vhdl2019), "preview");
    // ConditionOperators compares with the same version string, so both tests have to change when
    // the reported version does.
    EXPECT_EQ(tool_directive_value("TOOL_VERSION", V::Vhdl2019), "0.8.0");
    // A longer name must not match on its prefix. The result is `nullopt`, not an empty string, so
    // a caller can tell an unknown name from one whose value is empty.
    EXPECT_EQ(tool_directive_value("TOOL_VERSIONS", V::Vhdl2019), std::nullopt);
    EXPECT_EQ(tool_directive_value("", V::Vhdl2019), std::nullopt);
}

TEST(Directives, StringLiteralValue) {
    EXPECT_EQ(string_literal_value("\"abc\""), "abc");
    EXPECT_EQ(string_literal_value("\"\""), "");
    // Between the outer quotes stand a, a doubled quote, b and two doubled quotes. Each pair
    // becomes one character, which gives a"b"".
    EXPECT_EQ(string_literal_value("\"a\"\"b\"\"\"\"\""), "a\"b\"\"");
    EXPECT_EQ(string_literal_value("%50%"), "50");
    // The byte 0xE9 is not valid UTF-8 by itself and comes back as U+FFFD, three bytes long, so
    // the value can go into messages as valid UTF-8.
    EXPECT_EQ(string_literal_value("\"caf\xE9\""), "caf\xEF\xBF\xBD");
    // A lone delimiter is both the first and the last character; removing delimiters must not run
    // below zero length.
    EXPECT_EQ(string_literal_value("\""), "");
}

// Calls the condition evaluator without the directive pass. It reads the longest condition it can
// and tells how many words it took, so text left over is no error at this level.
TEST(Directives, EvalReportsTokensUsed) {
    const std::string text = "A = \"1\" B";
    auto lexed = lex_source(text, V::Vhdl2019, false);
    ASSERT_TRUE(lexed.has_value());
    std::vector<Token> words;
    // Whitespace is dropped first, so `used` counts words and not lexer tokens.
    for (const Token& t : lexed->tokens)
        if (!is_trivia(t.kind)) words.push_back(t);
    auto r = eval_directive_condition(words, text, V::Vhdl2019, {{"A", "1"}});
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->value);
    // A, = and "1" make the condition; B stays for the caller.
    EXPECT_EQ(r->used, 3u);

    // With no words there is nothing to point at, so the error carries the empty span 0..0. In the
    // full pass, an empty condition is reported at the whole directive instead.
    auto none = eval_directive_condition({}, text, V::Vhdl2019, {});
    ASSERT_FALSE(none.has_value());
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(none.error().span, (Span{0, 0}));
    EXPECT_STREQ(none.error().lrm, "24.2.1");
}

// An evaluator that called itself for each parenthesis or `not` could exhaust the stack at these
// depths.
TEST(Directives, DeepNestingDoesNotOverflow) {
    std::string cond(200000, '(');
    cond += "A = \"\"";
    cond += std::string(200000, ')');
    PassResult r = run("`if " + cond + " then\nyes\n`end\n", V::Vhdl2019);
    EXPECT_EQ(r.seen, "yes");
    EXPECT_EQ(r.diags, "");
    std::string nots;
    // The count is odd on purpose: `A = ""` is true for an undefined A, and an odd number of
    // negations makes it false, so the text is skipped. An even count would select it.
    for (int i = 0; i < 100001; ++i) nots += "not ";
    EXPECT_EQ(run("`if " + nots + "A = \"\" then\nyes\n`end\n", V::Vhdl2019).seen, "");
}

// Uses CR LF line ends and a comment on the directive line, so trivia appears both on directive
// lines and in skipped text.
TEST(Directives, DirectiveLinesAndSkippedTextKeepTheirTokens) {
    const std::string text = "`if A = \"x\" then -- c\r\nskip me\r\n`end\r\nkeep";
    PassResult r = run(text, V::Vhdl2019);
    EXPECT_EQ(r.seen, "keep");
    // Every token is still there, in order; only flags changed. Newlines keep flag 0.
    std::string joined;
    // Adding up the tokens by offset gives back the whole text only if none was removed, reordered
    // or resized.
    for (const Token& t : r.tokens) joined += text.substr(t.start, t.end - t.start);
    EXPECT_EQ(joined, text);
    for (size_t i = 0; i < r.tokens.size(); ++i) {
        if (is_trivia(r.tokens[i].kind)) {
            EXPECT_EQ(r.flags[i], 0) << i;
        }
    }
}

// A backquote inside a comment or a string literal is part of that token, so the pass finds no
// directive. At VHDL-2008 a false match would also show up as a version error.
TEST(Directives, NoBackquoteLeavesFlagsAlone) {
    PassResult r = run("entity e is -- `if in a comment\nend; \"`end\"", V::Vhdl2008);
    EXPECT_EQ(r.seen, "entity e is end ; \"`end\"");
    EXPECT_EQ(r.diags, "");
}

}  // namespace
}  // namespace vexa::syntax
