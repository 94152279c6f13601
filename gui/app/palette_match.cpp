#include "gui/app/palette_match.h"

#include <algorithm>

#include "gui/unicode.h"

namespace vexa::gui {

namespace {

std::optional<uint32_t> score_lowered(std::string_view label, std::string_view query) {
    if (query.empty()) return 0;
    size_t at = label.find(query);
    if (at != std::string_view::npos) return at >= 1000 ? 0u : static_cast<uint32_t>(1000 - at);
    // Subsequence by characters.
    size_t lp = 0, qp = 0;
    while (qp < query.size()) {
        size_t qs = qp;
        decode_utf8(query, qp);
        std::string_view ch = query.substr(qs, qp - qs);
        size_t found = label.find(ch, lp);
        if (found == std::string_view::npos) return std::nullopt;
        lp = found + ch.size();
    }
    return 1;
}

}  // namespace

std::optional<uint32_t> palette_score(std::string_view label, std::string_view query) {
    return score_lowered(to_lower_full(label), to_lower_full(query));
}

std::optional<PaletteMatch> next_palette_match(size_t* position, std::string_view query) {
    std::string q = to_lower_full(query);
    while (*position < kCommandCount) {
        const Command& c = command(command_at(*position));
        ++*position;
        if (auto s = score_lowered(to_lower_full(c.label), q)) return PaletteMatch{*s, c.id};
    }
    return std::nullopt;
}

std::vector<PaletteMatch> palette_matches(std::string_view query) {
    std::vector<PaletteMatch> out;
    std::string q = to_lower_full(query);
    for (const Command& c : command_table())
        if (auto s = score_lowered(to_lower_full(c.label), q)) out.push_back({*s, c.id});
    std::stable_sort(out.begin(), out.end(), [](const PaletteMatch& a, const PaletteMatch& b) { return a.score > b.score; });
    return out;
}

}  // namespace vexa::gui
