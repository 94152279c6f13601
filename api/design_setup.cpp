#include "api/design_setup.h"

#include <fmt/format.h>

#include "api/project.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/diag.h"

namespace vexa::api {

void replace_named_entry(std::vector<std::pair<std::string, std::string>>& defines, std::string_view name,
                         std::string_view value) {
    std::erase_if(defines, [&](const auto& entry) { return same_name(entry.first, name); });
    defines.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> compat_summary(size_t errors, size_t compat_count,
                                          const std::vector<std::string_view>& names) {
    if (compat_count == 0) return std::nullopt;
    std::string kinds = fmt::format(
        "code the LRM forbids whose meaning is clear ({}), which some libraries rely on", fmt::join(names, ", "));
    if (errors == compat_count) {
        return fmt::format("{} error{}, all of {}; run with --compat to accept it and simulate it as written",
                           errors, errors == 1 ? "" : "s", kinds);
    }
    return fmt::format("{} errors; {} of them {} of {} and --compat accepts, the others must be fixed", errors,
                       compat_count, compat_count == 1 ? "is" : "are", kinds);
}

std::string unknown_rule_message(std::string_view name) {
    std::vector<std::string_view> names;
    for (const syntax::RuleInfo& info : syntax::rule_table()) names.push_back(info.name);
    return fmt::format("unknown diagnostic rule `{}`; the rules are: {}", name, fmt::join(names, ", "));
}

std::optional<std::string> apply_rule_option(sema::Design& design, std::string_view name,
                                             syntax::RuleAction action) {
    std::optional<syntax::Rule> rule = syntax::rule_from_name(name);
    if (!rule) return unknown_rule_message(name);
    return syntax::set_rule_override(design.overrides, *rule, action);
}

}  // namespace vexa::api
