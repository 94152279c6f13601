// Element texts of composite 'VALUE texts.

#include "sim/interp/value_text.h"

#include "sim/image.h"

namespace vexa::sim {

std::optional<std::vector<std::string_view>> parse_value_text(std::string_view text) {
    const std::string_view s = trim_white_space(text);
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return std::nullopt;
    const std::string_view inner = s.substr(1, s.size() - 2);
    std::vector<std::string_view> out;
    int depth = 0;
    bool in_string = false;
    size_t start = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (in_string) {
            if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '\'' && i + 2 < inner.size() && inner[i + 2] == '\'') {
            i += 2;  // a character literal, taken whole
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.push_back(trim_white_space(inner.substr(start, i - start)));
            start = i + 1;
        }
    }
    const std::string_view last = trim_white_space(inner.substr(start));
    if (!last.empty() || !out.empty()) out.push_back(last);
    return out;
}

}  // namespace vexa::sim
