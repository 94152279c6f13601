#pragma once
// The analysis phase of a run: the design set up from the options, the sources analysed in
// order, the diagnostics and the --compat summary, and the choice of the top.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::cli {

struct AnalysisOutcome {
    std::optional<int> exit_code;  // set when the run ends with the analysis
    bool failed = false;           // errors that --keep-going let through
    std::string top;               // library.entity, or --top as given
    double ms = 0;                 // how long the analysis took
    std::unique_ptr<sema::Design> design;  // for elaboration, when the run goes on

    AnalysisOutcome();
    AnalysisOutcome(AnalysisOutcome&&) noexcept;
    AnalysisOutcome& operator=(AnalysisOutcome&&) noexcept;
    ~AnalysisOutcome();
};

AnalysisOutcome run_analysis(const RunOptions& options, const Console& console);

// Sets one define: earlier entries of the same name (ASCII case ignored) go, the new one is last.
void replace_named_entry(std::vector<std::pair<std::string, std::string>>& defines, std::string_view name,
                         std::string_view value);

// The summary of errors --compat would accept: `errors` in all, `compat_count` of them of the
// rules `names`; none when compat_count is 0.
std::optional<std::string> compat_summary(size_t errors, size_t compat_count,
                                          const std::vector<std::string_view>& names);

// Applies one --allow, --warn or --deny to the design's rule settings; the message when the name
// is no rule or the rule cannot be lowered.
std::optional<std::string> apply_rule_option(sema::Design& design, std::string_view name, RuleAction action);

// The message for a rule name that is not in the rule table.
std::string unknown_rule_message(std::string_view name);

}  // namespace vexa::cli
