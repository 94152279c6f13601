#include "wave/paths.h"

#include <algorithm>
#include <vector>

namespace vexa::wave {

std::string scope_path(const WaveModel& model, std::uint32_t scope) {
    std::vector<std::uint32_t> rows;
    for (std::uint32_t row = scope; row != 0 && row < model.scopes.size();) {
        rows.push_back(row);
        auto parent = model.scopes[row].parent;
        if (!parent) break;
        row = *parent;
    }
    std::string out;
    for (std::size_t i = rows.size(); i-- > 0;) {
        out += '/';
        out += model.scopes[rows[i]].name;
    }
    return out;
}

std::string signal_path(const WaveModel& model, std::uint32_t var) {
    const WaveVar& v = model.vars[var];
    return scope_path(model, v.scope) + "/" + v.name;
}

namespace {
std::optional<std::uint32_t> child_named(const WaveModel& model, std::uint32_t scope,
                                         std::string_view name) {
    for (std::uint32_t c : model.scopes[scope].children)
        if (model.scopes[c].name == name) return c;
    return std::nullopt;
}
}  // namespace

size_t find_path_separator(std::string_view path, char separator, size_t from) {
    for (size_t i = from; i < path.size(); ++i) {
        if (path[i] == separator) return i;
        if (path[i] != '\\') continue;
        // Skip to the closing backslash; a doubled one stays inside.
        size_t j = i + 1;
        for (;; j += 2) {
            j = path.find('\\', j);
            if (j == std::string_view::npos || j + 1 >= path.size() || path[j + 1] != '\\') break;
        }
        if (j != std::string_view::npos) i = j;
    }
    return std::string_view::npos;
}

size_t rfind_path_separator(std::string_view path, char separator) {
    size_t last = std::string_view::npos;
    for (size_t at = find_path_separator(path, separator); at != std::string_view::npos;
         at = find_path_separator(path, separator, at + 1))
        last = at;
    return last;
}

std::optional<std::uint32_t> find_scope_by_path(const WaveModel& model, std::string_view path) {
    if (path.empty() || path[0] != '/' || model.scopes.empty()) return std::nullopt;
    std::string_view rest = path.substr(1);
    std::uint32_t scope = 0;
    while (true) {
        auto slash = find_path_separator(rest, '/');
        std::string_view piece = rest.substr(0, slash);
        auto next = child_named(model, scope, piece);
        if (!next) return std::nullopt;
        scope = *next;
        if (slash == std::string_view::npos) return scope;
        rest = rest.substr(slash + 1);
    }
}

std::optional<std::uint32_t> find_signal_by_path(const WaveModel& model, std::string_view path) {
    if (path.empty() || path[0] != '/' || model.scopes.empty()) return std::nullopt;
    std::string_view rest = path.substr(1);
    std::uint32_t scope = 0;
    while (true) {
        for (std::uint32_t v : model.scopes[scope].vars)
            if (model.vars[v].name == rest) return v;
        auto slash = find_path_separator(rest, '/');
        if (slash == std::string_view::npos) return std::nullopt;
        auto next = child_named(model, scope, rest.substr(0, slash));
        if (!next) return std::nullopt;
        scope = *next;
        rest = rest.substr(slash + 1);
    }
}

std::string parent_path(std::string_view path) {
    auto slash = rfind_path_separator(path, '/');
    if (slash == std::string_view::npos || slash == 0) return {};
    return std::string(path.substr(0, slash));
}

std::optional<std::uint32_t> first_signal_in_subtree(const WaveModel& model, std::uint32_t scope) {
    std::optional<std::uint32_t> best;
    std::vector<std::uint32_t> stack{scope};
    while (!stack.empty()) {
        std::uint32_t row = stack.back();
        stack.pop_back();
        const WaveScope& s = model.scopes[row];
        for (std::uint32_t v : s.vars)
            if (!best || v < *best) best = v;
        stack.insert(stack.end(), s.children.begin(), s.children.end());
    }
    return best;
}

bool scope_is_composite(const WaveModel& model, std::uint32_t scope) {
    std::string_view kind = model.scopes[scope].kind;
    std::string_view word = kind.substr(0, kind.find(' '));
    return word == "array" || word == "record";
}

}  // namespace vexa::wave
