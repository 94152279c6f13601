#include "api/script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa::api {
namespace {

using Commands = std::vector<std::vector<std::string>>;

std::string read_both(std::string_view text, ScriptDialect dialect, Commands& out) {
    auto read = read_script(text, dialect);
    if (!read) return read.error();
    for (const ScriptCommand& command : *read) {
        auto& words = out.emplace_back();
        for (const ScriptWord& word : command.words) words.push_back(word.text);
    }
    return "";
}

// The same text read by the two dialects: where they agree and where they part.
TEST(ScriptReader, TheTwoDialects) {
    struct Case {
        std::string text;
        Commands tcl;
        Commands pro;
        std::string tcl_error = {};
    };
    const std::vector<Case> cases = {
        {"a 1; b {x y}\n# c\nd \"p q\"", {{"a", "1"}, {"b", "x y"}, {"d", "p q"}}, {{"a", "1"}, {"b", "x y"}, {"d", "p q"}}},
        {"a \\\n b", {{"a", "b"}}, {{"a", "b"}}},
        {"a {x}y \"p\"q", {{"a", "x", "y", "p", "q"}}, {{"a", "xy", "pq"}}},
        {"a b\\;c", {{"a", "b\\;c"}}, {{"a", "b\\"}, {"c"}}},
        {"a [b c]d", {{"a", "[b", "c]d"}}, {{"a", "[b c]d"}}},
        {"a {x\ny", {}, {{"a", "x\ny"}}, "missing close brace or quote"},
        // A quote inside a word is text: the command still ends at the semicolon.
        {"a x\"y; b z\"", {{"a", "x\"y"}, {"b", "z\""}}, {{"a", "x\"y"}, {"b", "z\""}}},
        {"a {x \\} y}", {{"a", "x \\} y"}}, {{"a", "x \\", "y}"}}},
        {"a\xc2\xa0" "b\r\nc", {{"a", "b"}, {"c"}}, {{"a\xc2\xa0" "b"}, {"c"}}},
    };
    for (const Case& c : cases) {
        Commands tcl, pro;
        EXPECT_EQ(read_both(c.text, ScriptDialect::Tcl, tcl), c.tcl_error) << c.text;
        EXPECT_EQ(read_both(c.text, ScriptDialect::Pro, pro), "") << c.text;
        EXPECT_EQ(tcl, c.tcl) << c.text;
        EXPECT_EQ(pro, c.pro) << c.text;
    }
    auto lines = read_script("a {\n\n} b\n\\\nc \"\n\" d", ScriptDialect::Tcl, 10);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].words[2].line, 12u);
    EXPECT_EQ((*lines)[1].words[0].line, 14u);
    EXPECT_EQ((*lines)[1].words[2].line, 15u);
    EXPECT_EQ((*lines)[0].words[1].form, WordForm::Braced);
    EXPECT_EQ((*lines)[1].words[1].form, WordForm::Quoted);
}

struct Values final : WordValues {
    std::expected<std::string, std::string> variable(std::string_view name) override {
        if (name == "missing") return std::unexpected(std::string("no such variable"));
        return "<" + std::string(name) + ">";
    }
    std::expected<std::string, std::string> command(std::string_view text) override {
        return "(" + std::string(text) + ")";
    }
};

TEST(ScriptReader, Substitution) {
    struct Case {
        std::string raw;
        std::string tcl;
        std::string pro;
    };
    const std::vector<Case> cases = {
        {"$a.b ${x y}z $::osvvm::T", "<a>.b <x y>z <::osvvm::T>", "<a>.b <x y>z <::osvvm::T>"},
        {"$arr(k)x $ \\$a a\\tb", "<arr(k)>x $ $a a\tb", "<arr(k)>x <> \\<a> a\\tb"},
        {"a[b c]d [e", "a(b c)d ()", "a(b c)d ()"},
        {"\xce\xb1$\xce\xb2-", "\xce\xb1<\xce\xb2>-", "\xce\xb1<\xce\xb2>-"},
    };
    Values values;
    for (const Case& c : cases) {
        EXPECT_EQ(substitute_words(c.raw, ScriptDialect::Tcl, values).value_or("error"), c.tcl) << c.raw;
        EXPECT_EQ(substitute_words(c.raw, ScriptDialect::Pro, values).value_or("error"), c.pro) << c.raw;
    }
    auto failed = substitute_words("x $missing", ScriptDialect::Tcl, values);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "no such variable");
}

TEST(ScriptReader, IfBranches) {
    using W = std::vector<std::string>;
    const auto branch = [](const W& words) {
        return if_branch(words, [](const std::string& condition) { return condition == "1"; });
    };
    EXPECT_EQ(branch(W{"if", "1", "A"}), 2u);
    EXPECT_EQ(branch(W{"if", "0", "A"}), std::nullopt);
    EXPECT_EQ(branch(W{"if", "0", "A", "else", "B"}), 4u);
    EXPECT_EQ(branch(W{"if", "0", "A", "elseif", "1", "B", "else", "C"}), 5u);
    EXPECT_EQ(branch(W{"if", "0", "A", "elseif", "0", "B", "else", "C"}), 7u);
    EXPECT_EQ(branch(W{"if", "1", "then", "A"}), 3u);
    EXPECT_EQ(branch(W{"if", "0", "then", "A", "else", "B"}), 5u);
    EXPECT_EQ(branch(W{"if", "1"}), std::nullopt);
    EXPECT_EQ(branch(W{"if", "0", "A", "else"}), std::nullopt);
}

}  // namespace
}  // namespace vexa::api
