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

}  // namespace vexa::cli
