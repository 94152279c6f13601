#pragma once
// The small slice of Tcl that build and simulator scripts are written in: commands of words,
// comments, braces, quotes, backslashes, `$` variables and `[...]` commands. One reader for the
// two dialects that read it: Tcl's own rules, and the lenient rules OSVVM's `.pro` scripts are
// read with (an unclosed brace runs to the end, backslashes are text, `[...]` words are kept).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::api {

enum class ScriptDialect : uint8_t {
    // An unclosed brace or quote is an error; a backslash escapes the next character anywhere; text
    // after a close brace or quote begins a new word; every Unicode white space separates words;
    // carriage returns are dropped.
    Tcl,
    // An unclosed brace, bracket or quote runs to the end; a backslash is text, but for one before a
    // line feed between words; text after a close brace or quote joins the word; tab, carriage
    // return and space separate words; a `[...]` keeps its blanks and its brackets in the word.
    Pro,
};

enum class WordForm : uint8_t { Bare, Quoted, Braced };

struct ScriptWord {
    std::string text;   // without its braces or quotes; backslash escapes as written
    uint32_t line = 0;  // the line the word begins on
    WordForm form = WordForm::Bare;
};

struct ScriptCommand {
    std::vector<ScriptWord> words;
};

// The commands of a script in order, empty ones left out. Error (Tcl only): "missing close brace
// or quote".
std::expected<std::vector<ScriptCommand>, std::string> read_script(std::string_view text, ScriptDialect dialect,
                                                                   uint32_t first_line = 1);

// What `$name` and `[command]` stand for; an error text ends the substitution.
class WordValues {
public:
    virtual ~WordValues() = default;
    virtual std::expected<std::string, std::string> variable(std::string_view name) = 0;
    virtual std::expected<std::string, std::string> command(std::string_view text) = 0;
};

// A bare or quoted word with `$name`, `${name}`, `$name(index)` and `[...]` replaced, and in Tcl
// its backslash escapes (`\n`, `\t`, any other character as itself). A `$` without a name is
// itself in Tcl and names the empty name in `.pro` scripts. An unclosed `[` takes the word's rest
// but its last character.
std::expected<std::string, std::string> substitute_words(std::string_view raw, ScriptDialect dialect,
                                                         WordValues& values);

// The body `if COND BODY ?elseif COND BODY?... ?else BODY?` runs: the index of its word, or none.
// `holds` tells whether a condition word holds. `then` between a condition and its body is taken.
template <typename Holds>
std::optional<size_t> if_branch(std::span<const std::string> words, Holds&& holds);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view text);

// ---------------------------------------------------------------------------------------------

template <typename Holds>
std::optional<size_t> if_branch(std::span<const std::string> words, Holds&& holds) {
    size_t cond = 1;
    while (cond + 1 < words.size()) {
        size_t body = cond + 1;
        if (words[body] == "then" && body + 1 < words.size()) ++body;
        if (holds(words[cond])) return body;
        const size_t next = body + 1;
        if (next < words.size() && words[next] == "elseif" && next + 2 < words.size()) {
            cond = next + 1;
            continue;
        }
        if (next < words.size() && words[next] == "else" && next + 1 < words.size()) return next + 1;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vexa::api
