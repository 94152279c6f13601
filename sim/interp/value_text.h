#pragma once
// The element texts of a parenthesised 'VALUE text.

#include <optional>
#include <string_view>
#include <vector>

namespace vexa::sim {

// The element texts of "( ... )", split at its top-level commas and trimmed: commas inside
// parentheses, strings and character literals do not split. "()" gives no elements, "(,)" two
// empty ones; none when the trimmed text is not parenthesised.
std::optional<std::vector<std::string_view>> parse_value_text(std::string_view text);

}  // namespace vexa::sim
