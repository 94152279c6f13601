#include "vhdl-syntax/diag.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace vexa::syntax {
namespace {

TEST(RuleTable, RowsAreInOrderWithTheirLevels) {
    auto table = rule_table();
    ASSERT_EQ(table.size(), 31u);
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(static_cast<size_t>(table[i].rule), i);
    EXPECT_EQ(rule_info(Rule::Syntax).name, "syntax");
    EXPECT_EQ(rule_info(Rule::PortSubtype).name, "port-subtype");
    EXPECT_EQ(rule_info(Rule::FutureReservedWord).level, DiagLevel::Warning);
    EXPECT_EQ(rule_info(Rule::DirectiveWarning).level, DiagLevel::Warning);
    int lowerable = 0;
    for (const auto& r : table) lowerable += r.lowerable;
    EXPECT_EQ(lowerable, 15);  // 1, 2, 3 and 19-30
    EXPECT_EQ(rule_info(Rule::MissingSeparator).description,
              "A literal directly followed by a letter or digit (LRM 15.3).");
}

TEST(RuleTable, NamesMatchExactly) {
    EXPECT_EQ(rule_from_name("port-subtype"), Rule::PortSubtype);
    EXPECT_EQ(rule_from_name("use-conflict"), Rule::UseConflict);
    for (const char* bad : {"Port-Subtype", "port_subtype", " port-subtype", "", "syntax "})
        EXPECT_FALSE(rule_from_name(bad).has_value()) << bad;
    for (const auto& r : rule_table()) EXPECT_EQ(rule_from_name(r.name), r.rule);
}

TEST(RuleOverrides, LoweringRefusedForFixedErrors) {
    RuleOverrides o;
    auto err = set_rule_override(o, Rule::Syntax, RuleAction::Warn);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "`syntax` is an error that cannot be lowered: the design has no meaning without it");
    EXPECT_TRUE(set_rule_override(o, Rule::Syntax, RuleAction::Allow).has_value());
    EXPECT_TRUE(o.entries.empty());
    EXPECT_FALSE(set_rule_override(o, Rule::Syntax, RuleAction::Deny).has_value());
}

TEST(RuleOverrides, LaterSettingReplacesEarlier) {
    RuleOverrides o;
    EXPECT_FALSE(set_rule_override(o, Rule::MissingSeparator, RuleAction::Warn));
    EXPECT_FALSE(set_rule_override(o, Rule::FutureReservedWord, RuleAction::Allow));
    EXPECT_FALSE(set_rule_override(o, Rule::MissingSeparator, RuleAction::Deny));
    ASSERT_EQ(o.entries.size(), 2u);
    EXPECT_EQ(o.entries[0].first, Rule::FutureReservedWord);
    EXPECT_EQ(o.entries[1], std::make_pair(Rule::MissingSeparator, RuleAction::Deny));
}

Diagnostic missing_separator() {
    return make_diagnostic("no space between the literal `10` and the text after it", Span{0, 3},
                           "insert a space after `10`, as in `10 ns`", "15.3", DiagLevel::Error,
                           Rule::MissingSeparator);
}

TEST(RuleOverrides, ApplyActionsAndCompat) {
    struct Case {
        const char* name;
        std::vector<std::pair<Rule, RuleAction>> set;
        bool compat;
        Diagnostic in;
        std::optional<DiagLevel> level;  // none: dropped
        std::optional<std::string> help;
    };
    Diagnostic future = make_diagnostic("`view` is a reserved word from VHDL-2019 on", Span{0, 4},
                                        "rename it", nullptr, DiagLevel::Warning, Rule::FutureReservedWord);
    Diagnostic shared = make_diagnostic("shared variable", Span{}, std::nullopt, nullptr, DiagLevel::Error,
                                        Rule::UnprotectedSharedVariable);
    Diagnostic range_warning = make_diagnostic("index", Span{}, std::nullopt, nullptr, DiagLevel::Warning,
                                               Rule::IndexOutOfRange);
    std::vector<Case> cases = {
        {"compat lowers with help", {}, true, missing_separator(), DiagLevel::Warning,
         "accepted in compatibility mode (--compat) and simulated as written; to make it legal: insert a "
         "space after `10`, as in `10 ns`"},
        {"no compat adds hint", {}, false, missing_separator(), DiagLevel::Error,
         "insert a space after `10`, as in `10 ns`; or run with --compat, which accepts it and simulates it "
         "as written"},
        {"compat without help", {}, true, shared, DiagLevel::Warning,
         "accepted in compatibility mode (--compat) and simulated as written"},
        {"hint without help", {}, false, shared, DiagLevel::Error,
         "or run with --compat, which accepts it and simulates it as written"},
        {"deny wins over compat", {{Rule::MissingSeparator, RuleAction::Deny}}, true, missing_separator(),
         DiagLevel::Error, "insert a space after `10`, as in `10 ns`"},
        {"deny raises a warning", {{Rule::FutureReservedWord, RuleAction::Deny}}, false, future,
         DiagLevel::Error, "rename it"},
        {"allow drops", {{Rule::FutureReservedWord, RuleAction::Allow}}, false, future, std::nullopt, {}},
        {"warning of a lowerable rule keeps its help", {}, true, range_warning, DiagLevel::Warning,
         std::nullopt},
        {"untouched rule passes", {{Rule::MissingSeparator, RuleAction::Warn}}, true, future,
         DiagLevel::Warning, "rename it"},
    };
    for (const auto& c : cases) {
        RuleOverrides o;
        o.compat = c.compat;
        for (auto [r, a] : c.set) ASSERT_FALSE(set_rule_override(o, r, a));
        auto out = apply_rule_overrides(o, c.in);
        if (!c.level) {
            EXPECT_FALSE(out.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(out.has_value()) << c.name;
        EXPECT_EQ(out->level, *c.level) << c.name;
        EXPECT_EQ(out->help, c.help) << c.name;
        EXPECT_EQ(out->message, c.in.message) << c.name;
        EXPECT_EQ(out->span, c.in.span) << c.name;
    }
}

TEST(LineStarts, LineEndForms) {
    using V = std::vector<uint32_t>;
    EXPECT_EQ(line_starts(""), V{0});
    EXPECT_EQ(line_starts("a\nb"), (V{0, 2}));
    EXPECT_EQ(line_starts("a\r\nb"), (V{0, 3}));
    EXPECT_EQ(line_starts("a\rb"), (V{0, 2}));
    EXPECT_EQ(line_starts("a\n"), (V{0, 2}));
    EXPECT_EQ(line_starts("\r\n\r\n\n\r"), (V{0, 2, 4, 5, 6}));
}

std::string render(const Diagnostic& d, std::string_view text, std::string_view file = "top.vhd") {
    auto starts = line_starts(text);
    return render_diagnostic(d, file, text, starts);
}

TEST(Render, FullForm) {
    std::string text = "a\nb\nc\nd\ne\nf\n    x := 1\n";
    auto d = make_diagnostic("<message>", Span{16, 19}, "<help>", "15.3");
    EXPECT_EQ(render(d, text),
              "error[syntax]: <message>\n"
              " --> top.vhd:7:5\n"
              "  |\n"
              "7 |     x := 1\n"
              "  |     ^^^\n"
              "  = help: <help>\n"
              "  = LRM 15.3\n");
}

TEST(Render, EdgeCases) {
    // At the very end of a text ending with a line end: the last, empty line, one mark.
    auto at_end = make_diagnostic("m", Span{4, 4}, std::nullopt, nullptr, DiagLevel::Warning,
                                  Rule::FutureReservedWord);
    EXPECT_EQ(render(at_end, "abc\n"),
              "warning[future-reserved-word]: m\n --> top.vhd:2:1\n  |\n2 | \n  | ^\n");

    // A span running over several lines is marked to the end of its first line only (CRLF kept out).
    std::string multi = "l1\r\nl2\r\nfoo bar\r\nl4\r\nl5 x\r\n";
    auto span_lines = make_diagnostic("m", Span{12, 24});
    EXPECT_EQ(render(span_lines, multi), "error[syntax]: m\n --> top.vhd:3:5\n  |\n3 | foo bar\n  |     ^^^\n");

    // TABs show as one space each, marks still under the span.
    auto tabbed = make_diagnostic("m", Span{2, 5});
    EXPECT_EQ(render(tabbed, "\t\tabc;"), "error[syntax]: m\n --> top.vhd:1:3\n  |\n1 |   abc;\n  |   ^^^\n");

    // Three-digit line numbers widen the gutter.
    std::string many;
    for (int i = 0; i < 120; ++i) many += "x\n";
    auto deep = make_diagnostic("m", Span{2 * 119, 2 * 119 + 1});
    EXPECT_EQ(render(deep, many), "error[syntax]: m\n   --> top.vhd:120:1\n    |\n120 | x\n    | ^\n");

    // Invalid UTF-8 in the source line shows as U+FFFD; an empty span gets one mark.
    auto bad = make_diagnostic("m", Span{1, 1});
    EXPECT_EQ(render(bad, "a\xE9z"), "error[syntax]: m\n --> top.vhd:1:2\n  |\n1 | a\xEF\xBF\xBDz\n  |  ^\n");
}

// A long line shows a window around the span's start, so that a run of errors on one line
// prints (and holds) a bounded text per error; lines up to the limit keep the whole form.
TEST(Render, LongLinesShowAWindowAroundTheSpan) {
    struct Case {
        const char* name;
        std::string text;
        Span span;
        std::string line;   // the source line as shown
        std::string marks;  // the marks line after the gutter
    };
    const std::string longest(kMaxShownLine, ';');
    const std::string semis(16000, ';');
    std::string wide = std::string(300, 'a') + "\xC3\xA9" + std::string(300, 'b');
    const std::vector<Case> cases = {
        {"a line at the limit is whole", longest, Span{150, 151}, longest,
         std::string(150, ' ') + "^"},
        {"near the start: no leading cut", semis, Span{10, 11},
         std::string(10 + kWindowAfter, ';') + "...", std::string(10, ' ') + "^"},
        {"in the middle: cut on both sides", semis, Span{8000, 8001},
         "..." + std::string(kWindowBefore + kWindowAfter, ';') + "...",
         std::string(3 + kWindowBefore, ' ') + "^"},
        {"near the end: no trailing cut", semis, Span{15990, 15991},
         "..." + std::string(kWindowBefore + 10, ';'), std::string(3 + kWindowBefore, ' ') + "^"},
        {"marks stop at the window's end", semis, Span{8000, 9000},
         "..." + std::string(kWindowBefore + kWindowAfter, ';') + "...",
         std::string(3 + kWindowBefore, ' ') + std::string(kWindowAfter, '^')},
        // The window's edge would cut the two-byte character: it moves to keep it out.
        {"the cut keeps whole characters", wide, Span{361, 362},
         "..." + std::string(kWindowBefore - 1, 'b') + std::string(kWindowAfter, 'b') + "...",
         std::string(3 + kWindowBefore - 1, ' ') + "^"},
    };
    for (const Case& c : cases) {
        std::string out = render(make_diagnostic("m", c.span), c.text);
        EXPECT_EQ(out, fmt::format("error[syntax]: m\n --> top.vhd:1:{}\n  |\n1 | {}\n  | {}\n",
                                   c.span.start + 1, c.line, c.marks))
            << c.name;
    }
    // 16,000 errors on one line of 16,000 bytes print a few hundred bytes each.
    size_t total = 0;
    for (uint32_t i = 0; i < 16000; i += 97)
        total += render(make_diagnostic("m", Span{i, i + 1}), semis).size();
    EXPECT_LT(total, 165u * 300);
}

// NUL, other control characters and a byte-order mark are named, never copied raw; the marks
// stay under the span.
TEST(Render, InvisibleCharactersAreNamed) {
    EXPECT_EQ(shown_text(std::string_view("a\0b", 3)), "a\\0b");
    EXPECT_EQ(shown_text("\xEF\xBB\xBF"
                         "entity"),
              "<BOM>entity");
    EXPECT_EQ(shown_text("\x1B[2J\x7F"), "\\x1B[2J\\x7F");
    EXPECT_EQ(shown_text("caf\xC3\xA9 \xE9"), "caf\xC3\xA9 \xEF\xBF\xBD");
    EXPECT_EQ(render(make_diagnostic("m", Span{3, 4}), std::string_view("x\0y;z", 5)),
              "error[syntax]: m\n --> top.vhd:1:4\n  |\n1 | x\\0y;z\n  |     ^\n");
    EXPECT_EQ(render(make_diagnostic("m", Span{0, 3}),
                     "\xEF\xBB\xBF"
                     "entity e is end;"),
              "error[syntax]: m\n --> top.vhd:1:1\n  |\n1 | <BOM>entity e is end;\n  | ^^^^^\n");
}

TEST(SourcePositions, FormatLocationAndSourcePosition) {
    SourceLines src;
    src.files.push_back({"(builtin)", line_starts("")});
    src.files.push_back({"src/top.vhd", line_starts("entity\n  e is\n")});
    src.files.push_back({"src/pkg.vhd", line_starts("p\nq\nr\n")});
    src.files.push_back({"secret.vhd", line_starts("x\n")});
    src.protected_files.push_back(3);
    EXPECT_EQ(format_location(src, SourcePos{1, 9}), "src/top.vhd:2:3");
    EXPECT_EQ(format_location(src, std::nullopt), "?");
    EXPECT_EQ(format_location(src, SourcePos{7, 0}), "?");
    EXPECT_EQ(format_location(src, SourcePos{3, 1000}), "(protected)");

    PathTable table;
    EXPECT_EQ(source_position(src, table, 2, 4), (PathLine{0, 3}));
    EXPECT_EQ(source_position(src, table, 1, 0), (PathLine{1, 1}));
    EXPECT_EQ(source_position(src, table, 2, 0), (PathLine{0, 1}));
    EXPECT_FALSE(source_position(src, table, 3, 0).has_value());
    EXPECT_FALSE(source_position(src, table, 9, 0).has_value());
    EXPECT_EQ(table.paths, (std::vector<std::string>{"src/pkg.vhd", "src/top.vhd"}));
}

TEST(Utf8Lossy, ValidKeptInvalidReplaced) {
    EXPECT_EQ(utf8_lossy("abc"), "abc");
    EXPECT_EQ(utf8_lossy("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(utf8_lossy("\xE9"), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8_lossy("\xC3"), "\xEF\xBF\xBD");             // truncated
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(utf8_lossy("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vexa::syntax
