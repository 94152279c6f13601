#include "cli/compat/tcl.h"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "api/script_reader.h"
#include "platform/env.h"

namespace vexa::cli {

namespace {

constexpr std::array<std::string_view, 11> kRefused = {"if",    "for",   "proc",   "expr",    "eval",   "while",
                                                       "catch", "upvar", "switch", "foreach", "uplevel"};

// Variables from the script's map and the environment; no command substitution.
class TclValues final : public api::WordValues {
public:
    explicit TclValues(const VariableMap& variables) : variables_(variables) {}
    std::expected<std::string, std::string> variable(std::string_view name) override {
        return tcl_variable(variables_, name);
    }
    std::expected<std::string, std::string> command(std::string_view) override {
        return std::unexpected(std::string("command substitution ([...]) is not supported yet"));
    }

private:
    const VariableMap& variables_;
};

}  // namespace

bool is_utf8(std::string_view text) { return api::is_utf8(text); }

std::expected<std::string, std::string> tcl_variable(const VariableMap& variables, std::string_view name) {
    if (name.size() >= 5 && name.starts_with("env(") && name.ends_with(")")) {
        const std::string inner(name.substr(4, name.size() - 5));
        // A script reads the environment as it is now, Vexara's own switches included.
        std::optional<std::string> value =
            inner.starts_with("VEXA_") ? platform::env_switch_now(inner) : platform::env_value(inner.c_str());
        if (value && is_utf8(*value)) return std::move(*value);
        return std::unexpected(fmt::format("no such variable: env({})", inner));
    }
    if (auto it = variables.find(name); it != variables.end()) return it->second;
    return std::unexpected(fmt::format("no such variable: {}", name));
}

std::expected<std::string, std::string> substitute_word(std::string_view raw, const VariableMap& variables) {
    TclValues values(variables);
    return api::substitute_words(raw, api::ScriptDialect::Tcl, values);
}

namespace {

// A command's words: braced ones as written, the others substituted.
std::expected<std::vector<std::string>, std::string> tcl_words(const api::ScriptCommand& command,
                                                               const VariableMap& variables) {
    std::vector<std::string> words;
    words.reserve(command.words.size());
    for (const api::ScriptWord& word : command.words) {
        if (word.form == api::WordForm::Braced) {
            words.push_back(word.text);
            continue;
        }
        auto text = substitute_word(word.text, variables);
        if (!text) return std::unexpected(std::move(text.error()));
        words.push_back(std::move(*text));
    }
    return words;
}

}  // namespace

ScriptResult run_tcl_script(std::string_view text, VariableMap& variables, CommandHandler& handler) {
    auto commands = api::read_script(text, api::ScriptDialect::Tcl);
    if (!commands) return std::unexpected(std::move(commands.error()));
    for (const api::ScriptCommand& command : *commands) {
        auto words = tcl_words(command, variables);
        if (!words) return std::unexpected(std::move(words.error()));
        if (words->empty()) continue;
        const std::string& name = words->front();
        for (std::string_view refused : kRefused)
            if (name == refused) return std::unexpected(fmt::format("the Tcl command `{}` is not supported yet", name));
        if (name == "set") {
            if (words->size() == 2) {
                auto value = tcl_variable(variables, (*words)[1]);
                if (!value) return std::unexpected(std::move(value.error()));
            } else if (words->size() == 3) {
                variables.insert_or_assign((*words)[1], (*words)[2]);
            } else {
                return std::unexpected(std::string("set takes a name and a value"));
            }
            continue;
        }
        ScriptResult flow = handler.command(*words, variables);
        if (!flow || flow->kind == ScriptFlow::Kind::Quit) return flow;
    }
    return ScriptFlow::go_on();
}

}  // namespace vexa::cli
