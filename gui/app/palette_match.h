#pragma once
// Matching the command palette's query against the command labels.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gui/app/commands.h"

namespace vexa::gui {

struct PaletteMatch {
    uint32_t score;
    CommandId id;
};

// The score of a label against a query (both lower-cased fully here), or none when it does
// not match: 0 for an empty query, 1000 minus the byte offset of a substring, 1 for a
// subsequence.
std::optional<uint32_t> palette_score(std::string_view label, std::string_view query);

// The next match at or after `*position` in the table; advances `*position`.
std::optional<PaletteMatch> next_palette_match(size_t* position, std::string_view query);

// All matches, highest score first, table order among equals.
std::vector<PaletteMatch> palette_matches(std::string_view query);

}  // namespace vexa::gui
