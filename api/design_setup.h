#pragma once
// Setting up a design from a user's settings: defines, rule levels and the --compat summary.
// Shared by `vexa` and `vexa-lsp`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::syntax {
enum class RuleAction : uint8_t;
}
namespace vexa::sema {
struct Design;
}

namespace vexa::api {

// Sets one define: earlier entries of the same name (ASCII case ignored) go, the new one is last.
void replace_named_entry(std::vector<std::pair<std::string, std::string>>& defines, std::string_view name,
                         std::string_view value);

// The summary of errors --compat would accept: `errors` in all, `compat_count` of them of the
// rules `names`; none when compat_count is 0.
std::optional<std::string> compat_summary(size_t errors, size_t compat_count,
                                          const std::vector<std::string_view>& names);

// Applies one --allow, --warn or --deny to the design's rule settings; the message when the name
// is no rule or the rule cannot be lowered.
std::optional<std::string> apply_rule_option(sema::Design& design, std::string_view name,
                                             syntax::RuleAction action);

// The message for a rule name that is not in the rule table.
std::string unknown_rule_message(std::string_view name);

}  // namespace vexa::api
