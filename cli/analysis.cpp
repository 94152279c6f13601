#include "cli/analysis.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "api/project.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/path.h"
#include "vhdl-sema/design.h"

namespace vexa::cli {

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

void replace_named_entry(std::vector<std::pair<std::string, std::string>>& defines, std::string_view name,
                         std::string_view value) {
    std::erase_if(defines, [&](const auto& entry) { return equal_ignoring_ascii_case(entry.first, name); });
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

namespace {

struct DiagnosticRow {
    std::string text;
    bool error = false;
};

std::vector<DiagnosticRow> collect_diagnostics(const sema::Design& design) {
    std::vector<DiagnosticRow> rows;
    rows.reserve(design.diagnostics.size());
    for (const sema::RecordedDiagnostic& d : design.diagnostics) {
        rows.push_back({sema::format_diagnostic(design, d), d.diagnostic.level == syntax::DiagLevel::Error});
    }
    return rows;
}

bool is_compat_rule(syntax::Rule rule) {
    const syntax::RuleInfo& info = syntax::rule_info(rule);
    return info.lowerable && info.level == syntax::DiagLevel::Error;
}

// Errors of the rules --compat lowers, and those rules' names in order of first occurrence.
std::pair<size_t, std::vector<std::string_view>> compat_error_counts(const sema::Design& design) {
    size_t count = 0;
    std::vector<std::string_view> names;
    for (const sema::RecordedDiagnostic& d : design.diagnostics) {
        if (d.diagnostic.level != syntax::DiagLevel::Error || !is_compat_rule(d.diagnostic.rule)) continue;
        ++count;
        std::string_view name = syntax::rule_info(d.diagnostic.rule).name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return {count, names};
}

double elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

AnalysisOutcome::AnalysisOutcome() = default;
AnalysisOutcome::AnalysisOutcome(AnalysisOutcome&&) noexcept = default;
AnalysisOutcome& AnalysisOutcome::operator=(AnalysisOutcome&&) noexcept = default;
AnalysisOutcome::~AnalysisOutcome() = default;

std::optional<std::string> apply_rule_option(sema::Design& design, std::string_view name, RuleAction action) {
    std::optional<syntax::Rule> rule = syntax::rule_from_name(name);
    if (!rule) return unknown_rule_message(name);
    return syntax::set_rule_override(design.overrides, *rule, action);
}

AnalysisOutcome run_analysis(const RunOptions& options, const Console& console) {
    AnalysisOutcome outcome;
    const auto start = std::chrono::steady_clock::now();

    auto owned = std::make_unique<sema::Design>(sema::new_design(options.std));
    sema::Design& design = *owned;
    design.db.psl_comments = options.psl;
    for (const NameValue& define : options.defines) replace_named_entry(design.db.defines, define.first, define.second);
    design.overrides.compat = options.compat;
    for (const auto& [name, action] : options.rule_overrides) {
        if (std::optional<std::string> message = apply_rule_option(design, name, action)) {
            fmt::print(console.err, "error: {}\n", *message);
            outcome.exit_code = 2;
            return outcome;
        }
    }

    for (const RunSource& source : options.sources) {
        std::string path = platform::normalize_path(source.path);
        auto bytes = platform::read_file(source.path);
        if (!bytes) {
            fmt::print(console.err, "error: cannot access {}: {}\n", path, bytes.error());
            outcome.exit_code = 2;
            return outcome;
        }
        sema::add_source_file(design, source.library, path, std::move(*bytes), false,
                              source.version.value_or(options.std));
    }

    std::vector<DiagnosticRow> rows = collect_diagnostics(design);
    size_t errors = 0;
    for (const DiagnosticRow& row : rows) {
        fmt::print(console.err, "{}", row.text);
        if (row.error) ++errors;
    }
    auto [compat_count, names] = compat_error_counts(design);
    std::optional<std::string> summary = compat_summary(errors, compat_count, names);

    if (errors > 0) {
        if (!options.keep_going) {
            if (summary) fmt::print(console.err, "analysis failed: {}\n", *summary);
            else fmt::print(console.err, "analysis failed\n");
            outcome.exit_code = 1;
            return outcome;
        }
        if (summary) fmt::print(console.err, "note: {}\n", *summary);
        if (options.analyze_only) {
            outcome.exit_code = 1;
            return outcome;
        }
        outcome.failed = true;
    } else if (options.analyze_only) {
        outcome.exit_code = 0;
        return outcome;
    }

    if (platform::env_value("VEXA_PHASES")) {
        fmt::print(console.err, "[analysis done in {:.0f} ms]\n", elapsed_ms(start));
    }
    if (options.top) {
        outcome.top = *options.top;
    } else if (std::optional<std::string> top = api::default_top(design.db)) {
        outcome.top = *top;
    } else {
        fmt::print(console.err, "error: no entity was analyzed; give the top with --top\n");
        outcome.exit_code = 1;
        return outcome;
    }
    outcome.design = std::move(owned);
    return outcome;
}

}  // namespace vexa::cli
