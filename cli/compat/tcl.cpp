#include "cli/compat/tcl.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <vector>

#include <fmt/format.h>

#include "platform/env.h"

namespace vexa::cli {

namespace {

struct Char {
    uint32_t cp;
    size_t len;
};

// The character at `at`; a byte that starts no valid sequence reads as itself, one byte long.
Char char_at(std::string_view s, size_t at) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned c = b(at);
    if (c < 0x80) return {c, 1};
    size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    if (len == 0 || at + len > s.size()) return {c, 1};
    uint32_t cp = c & (0x7f >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((b(at + i) & 0xc0) != 0x80) return {c, 1};
        cp = (cp << 6) | (b(at + i) & 0x3f);
    }
    return {cp, len};
}

bool is_white(uint32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool is_alphanumeric(uint32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (utf8 == locale_t(nullptr)) return !is_white(c);
    return iswalnum_l(wint_t(c), utf8) != 0;
}

bool is_name_char(uint32_t c) { return c == '_' || c == ':' || is_alphanumeric(c); }

std::string_view trim(std::string_view s) {
    size_t at = 0;
    while (at < s.size()) {
        const Char c = char_at(s, at);
        if (!is_white(c.cp)) break;
        at += c.len;
    }
    s.remove_prefix(at);
    // Trailing: walk forward, remembering where the last non-white character ended.
    size_t end = 0;
    for (size_t i = 0; i < s.size();) {
        const Char c = char_at(s, i);
        i += c.len;
        if (!is_white(c.cp)) end = i;
    }
    return s.substr(0, end);
}

constexpr std::array<std::string_view, 11> kRefused = {"if",    "for",   "proc",   "expr",    "eval",   "while",
                                                       "catch", "upvar", "switch", "foreach", "uplevel"};

}  // namespace

bool is_utf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const unsigned c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            ++at;
            continue;
        }
        const Char ch = char_at(text, at);
        if (ch.len == 1) return false;
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ch.cp < kLeast[ch.len] || ch.cp > 0x10ffff || (ch.cp >= 0xd800 && ch.cp <= 0xdfff)) return false;
        at += ch.len;
    }
    return true;
}

std::expected<std::vector<std::string>, std::string> split_tcl_commands(std::string_view text) {
    std::vector<std::string> commands;
    std::string current;
    int depth = 0;
    bool in_quote = false;
    bool at_start = true;
    const auto end_command = [&] {
        if (!trim(current).empty()) commands.push_back(current);
        current.clear();
        at_start = true;
        depth = 0;
        in_quote = false;
    };
    for (size_t i = 0; i < text.size();) {
        const Char c = char_at(text, i);
        if (at_start) {
            if (is_white(c.cp)) {
                i += c.len;
                continue;
            }
            if (c.cp == '#') {
                // To the next line feed not escaped by a backslash directly before it.
                size_t j = i + 1;
                while (j < text.size() && !(text[j] == '\n' && text[j - 1] != '\\')) ++j;
                i = j + 1;
                continue;
            }
            at_start = false;
        }
        switch (c.cp) {
            case '\r':
                ++i;
                continue;
            case '"':
                if (depth == 0) in_quote = !in_quote;
                break;
            case '{':
                if (!in_quote) ++depth;
                break;
            case '}':
                if (!in_quote && depth > 0) --depth;
                break;
            case '\n':
            case ';':
                if (depth == 0 && !in_quote) {
                    end_command();
                    ++i;
                    continue;
                }
                break;
            case '\\': {
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    current += ' ';
                    i += 2;
                } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
                    current += ' ';
                    i += 3;
                } else if (i + 1 < text.size()) {
                    const Char next = char_at(text, i + 1);
                    current.append(text.substr(i, 1 + next.len));
                    i += 1 + next.len;
                } else {
                    current += '\\';
                    ++i;
                }
                continue;
            }
            default:
                break;
        }
        current.append(text.substr(i, c.len));
        i += c.len;
    }
    if (depth != 0 || in_quote) return std::unexpected(std::string("missing close brace or quote"));
    end_command();
    return commands;
}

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
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '\\') {
            if (i + 1 >= raw.size()) break;
            const Char next = char_at(raw, i + 1);
            if (next.cp == 'n') out += '\n';
            else if (next.cp == 't') out += '\t';
            else out.append(raw.substr(i + 1, next.len));
            i += 1 + next.len;
            continue;
        }
        if (c == '[') return std::unexpected(std::string("command substitution ([...]) is not supported yet"));
        if (c != '$') {
            const Char ch = char_at(raw, i);
            out.append(raw.substr(i, ch.len));
            i += ch.len;
            continue;
        }
        if (i + 1 >= raw.size()) {
            out += '$';
            ++i;
            continue;
        }
        std::string_view name;
        size_t next;
        if (raw[i + 1] == '{') {
            const size_t close = raw.find('}', i + 2);
            name = raw.substr(i + 2, close == std::string_view::npos ? std::string_view::npos : close - i - 2);
            next = close == std::string_view::npos ? raw.size() : close + 1;
        } else {
            size_t j = i + 1;
            while (j < raw.size()) {
                if (raw[j] == '(') {
                    const size_t close = raw.find(')', j + 1);
                    j = close == std::string_view::npos ? raw.size() : close + 1;
                    break;
                }
                const Char ch = char_at(raw, j);
                if (!is_name_char(ch.cp)) break;
                j += ch.len;
            }
            if (j == i + 1) {
                out += '$';
                ++i;
                continue;
            }
            name = raw.substr(i + 1, j - i - 1);
            next = j;
        }
        auto value = tcl_variable(variables, name);
        if (!value) return std::unexpected(std::move(value.error()));
        out += *value;
        i = next;
    }
    return out;
}

std::expected<std::vector<std::string>, std::string> split_tcl_words(std::string_view command,
                                                                     const VariableMap& variables) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < command.size()) {
        const Char c = char_at(command, i);
        if (is_white(c.cp)) {
            i += c.len;
            continue;
        }
        if (c.cp == '{') {
            int depth = 1;
            size_t j = i + 1;
            while (j < command.size()) {
                if (command[j] == '{') ++depth;
                else if (command[j] == '}' && --depth == 0) break;
                ++j;
            }
            words.emplace_back(command.substr(i + 1, j - i - 1));
            i = j < command.size() ? j + 1 : j;
            continue;
        }
        std::string raw;
        if (c.cp == '"') {
            size_t j = i + 1;
            while (j < command.size() && command[j] != '"') {
                if (command[j] == '\\') {
                    if (j + 1 >= command.size()) {
                        ++j;
                        break;
                    }
                    const Char next = char_at(command, j + 1);
                    raw.append(command.substr(j, 1 + next.len));
                    j += 1 + next.len;
                    continue;
                }
                raw += command[j++];
            }
            i = j < command.size() ? j + 1 : j;
        } else {
            size_t j = i;
            while (j < command.size()) {
                const Char ch = char_at(command, j);
                if (is_white(ch.cp)) break;
                j += ch.len;
            }
            raw = command.substr(i, j - i);
            i = j;
        }
        auto word = substitute_word(raw, variables);
        if (!word) return std::unexpected(std::move(word.error()));
        words.push_back(std::move(*word));
    }
    return words;
}

ScriptResult run_tcl_script(std::string_view text, VariableMap& variables, CommandHandler& handler) {
    auto commands = split_tcl_commands(text);
    if (!commands) return std::unexpected(std::move(commands.error()));
    for (const std::string& command : *commands) {
        auto words = split_tcl_words(command, variables);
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
