#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cli/compat/tcl.h"

namespace vexa::cli {
namespace {

using Words = std::vector<std::string>;

// Records every command; quits at the command named "stop" (with the code of its argument).
struct Recorder final : CommandHandler {
    std::vector<Words> calls;
    ScriptResult command(std::span<const std::string> words, VariableMap&) override {
        calls.emplace_back(words.begin(), words.end());
        if (words[0] == "stop") return ScriptFlow::quit(words.size() > 1 ? std::optional<int32_t>(std::stoi(words[1])) : std::nullopt);
        if (words[0] == "fail") return std::unexpected(std::string("handler failed"));
        return ScriptFlow::go_on();
    }
};

struct Case {
    std::string script;
    std::vector<Words> calls;  // what the handler receives, in order
    std::string error;         // empty: the script ends without one
};

TEST(CompatTcl, ScriptsAndTheirCommands) {
    ::setenv("TCL_TEST_VAR", "from env", 1);
    ::setenv("VEXA_TCL_TEST_VAR", "switch", 1);
    ::unsetenv("TCL_TEST_MISSING");
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"\n\n  # a comment\n;;  ; \n", {}, ""},
        {"a 1; b 2\nc", {{"a", "1"}, {"b", "2"}, {"c"}}, ""},
        {"echo \"x;y\" {p;q}", {{"echo", "x;y", "p;q"}}, ""},
        {"echo a \\\n  b", {{"echo", "a", "b"}}, ""},
        {"# comment \\\necho hidden\necho shown", {{"echo", "shown"}}, ""},
        {"echo # not a comment", {{"echo", "#", "not", "a", "comment"}}, ""},
        // CRLF lines read like LF lines, but a backslash before CRLF does not continue a comment.
        {"echo a\r\necho b\r\n", {{"echo", "a"}, {"echo", "b"}}, ""},
        {"# comment \\\r\necho shown\r\n", {{"echo", "shown"}}, ""},
        {"echo a \\\r\n b\r\n", {{"echo", "a", "b"}}, ""},
        {"echo {$a [x] \\n}", {{"echo", "$a [x] \\n"}}, ""},
        {"echo $a", {}, "no such variable: a"},
        {"set a 1; echo $a$a $a.b ${a}x $ \\$x", {{"echo", "11", "1.b", "1x", "$", "$x"}}, ""},
        {"set a 1; echo \"$a  z\"", {{"echo", "1  z"}}, ""},
        {"echo \\r \\0 \\x \\\\ \\\" a\\tb a\\nb", {{"echo", "r", "0", "x", "\\", "\"", "a\tb", "a\nb"}}, ""},
        {"echo $env(TCL_TEST_VAR) $env(VEXA_TCL_TEST_VAR)", {{"echo", "from env", "switch"}}, ""},
        {"echo $env(TCL_TEST_MISSING)", {}, "no such variable: env(TCL_TEST_MISSING)"},
        {"echo $env()", {}, "no such variable: env()"},
        {"set arr(k) v; echo $arr(k)", {{"echo", "v"}}, ""},
        {"echo $arr(k)", {}, "no such variable: arr(k)"},
        {"echo \"${b c}\"", {}, "no such variable: b c"},
        {"set nope", {}, "no such variable: nope"},
        {"set a b c d", {}, "set takes a name and a value"},
        {"set", {}, "set takes a name and a value"},
        {"echo 1\nif {1} {echo 2}", {{"echo", "1"}}, "the Tcl command `if` is not supported yet"},
        {"foreach x {1 2} {echo $x}", {}, "the Tcl command `foreach` is not supported yet"},
        {"echo 1\necho {2", {}, "missing close brace or quote"},
        {"echo 1\necho \"2", {}, "missing close brace or quote"},
        {"echo 1; echo a[b]", {{"echo", "1"}}, "command substitution ([...]) is not supported yet"},
        {"echo \"[x]\"", {}, "command substitution ([...]) is not supported yet"},
        {"a; stop 4; c", {{"a"}, {"stop", "4"}}, ""},
        {"a; fail; c", {{"a"}, {"fail"}}, "handler failed"},
        {"echo {a}b \"c\"d", {{"echo", "a", "b", "c", "d"}}, ""},
        {"echo {a {b} c}", {{"echo", "a {b} c"}}, ""},
        {"echo a\\;b \\{", {{"echo", "a;b", "{"}}, ""},
        // Unicode: a non-breaking space separates words; letters of any script name variables.
        {"set \xce\xb1 1; echo\xc2\xa0$\xce\xb1", {{"echo", "1"}}, ""},
    };
    for (const Case& c : cases) {
        Recorder handler;
        VariableMap variables;
        ScriptResult result = run_tcl_script(c.script, variables, handler);
        EXPECT_EQ(handler.calls, c.calls) << c.script;
        if (c.error.empty()) {
            EXPECT_TRUE(result.has_value()) << c.script << ": " << (result ? "" : result.error());
        } else {
            EXPECT_FALSE(result.has_value()) << c.script;
            if (!result) {
                EXPECT_EQ(result.error(), c.error) << c.script;
            }
        }
    }
}

TEST(CompatTcl, QuitCarriesItsCodeAndVariablesOutliveTheScript) {
    Recorder handler;
    VariableMap variables;
    ScriptResult result = run_tcl_script("set x 5; stop 7; set y 1", variables, handler);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, ScriptFlow::Kind::Quit);
    EXPECT_EQ(result->code, 7);
    EXPECT_EQ(variables.at("x"), "5");
    EXPECT_FALSE(variables.contains("y"));
    // A failing script keeps what it set before the failure.
    result = run_tcl_script("set z 2; echo $missing", variables, handler);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(variables.at("z"), "2");
}

TEST(CompatTcl, Utf8Check) {
    EXPECT_TRUE(is_utf8("plain \xce\xb1 \xe4\xb8\xad"));
    EXPECT_FALSE(is_utf8("\xff"));
    EXPECT_FALSE(is_utf8("\xc0\x80"));      // overlong
    EXPECT_FALSE(is_utf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(is_utf8("\xce"));
}

}  // namespace
}  // namespace vexa::cli
