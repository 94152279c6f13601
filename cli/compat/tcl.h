#pragma once
// Simulator scripts: the Tcl dialect of the shared script reader (api/script_reader) with its
// variables and `set`. Every other command goes to the caller's handler; control flow, command
// substitution and expressions are refused with a message.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::cli {

// How a command, or a whole script, ended.
struct ScriptFlow {
    enum class Kind : uint8_t { Continue, Quit };
    Kind kind = Kind::Continue;
    std::optional<int32_t> code;  // Quit's exit code, when one was given

    static ScriptFlow go_on() { return {}; }
    static ScriptFlow quit(std::optional<int32_t> code) { return {Kind::Quit, code}; }
};

// A script's variables; nested scripts share their caller's map. Ordered, so that nothing
// depends on hash order.
using VariableMap = std::map<std::string, std::string, std::less<>>;

using ScriptResult = std::expected<ScriptFlow, std::string>;

// The tool's commands: every command but `set` reaches it, as its words (the first is the name).
class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual ScriptResult command(std::span<const std::string> words, VariableMap& variables) = 0;
};

// Runs a whole script: split into commands first ("missing close brace or quote" runs none),
// then each in order until an error or a Quit.
ScriptResult run_tcl_script(std::string_view text, VariableMap& variables, CommandHandler& handler);

// One bare or quoted word with its escapes and `$` references replaced.
std::expected<std::string, std::string> substitute_word(std::string_view raw, const VariableMap& variables);

// A variable's value; `env(NAME)` reads the process environment.
std::expected<std::string, std::string> tcl_variable(const VariableMap& variables, std::string_view name);


// Whether the bytes are valid UTF-8.
bool is_utf8(std::string_view text);

}  // namespace vexa::cli
