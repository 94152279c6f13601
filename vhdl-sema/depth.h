#pragma once
// The analysis depth budget: one limit on how deeply the recursive parts of analysis (static
// evaluation, type walks, nested expressions) may descend. The Analyzer owns one; each recursive
// step holds a DepthGuard. A refused guard marks the budget as exceeded, the computation gives
// up, and the caller reports `nested_too_deeply` instead of taking the cut-short answer as a
// real one. Analysis runs on a thread with a large stack (up to 1 GiB in vexa), which the default
// limit leaves far from full; a smaller stack (a low `ulimit -v`) ends the descent earlier, when
// less than kDepthStackReserve of it is left.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/token.h"

namespace vexa::sema {

inline constexpr uint32_t kDefaultDepthLimit = 10'000;
// The stack kept free below the deepest step; looked at every kDepthStackStride levels.
inline constexpr size_t kDepthStackReserve = size_t{1} << 20;
inline constexpr uint32_t kDepthStackStride = 16;

// True when the calling thread's stack has room for kDepthStackStride more levels.
bool depth_stack_room();

struct DepthBudget {
    uint32_t limit = kDefaultDepthLimit;
    uint32_t depth = 0;     // guards held now
    bool exceeded = false;  // a guard was refused since the last reset

    // Clears the exceeded mark (after it was reported).
    void reset_exceeded() { exceeded = false; }
};

// One level of the budget, held for the duration of a recursive step.
class [[nodiscard]] DepthGuard {
public:
    explicit DepthGuard(DepthBudget& budget)
        : budget_(budget),
          ok_(budget.depth < budget.limit && (budget.depth % kDepthStackStride != 0 || depth_stack_room())) {
        if (ok_)
            ++budget_.depth;
        else
            budget_.exceeded = true;
    }
    ~DepthGuard() {
        if (ok_) --budget_.depth;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    // False when the budget is spent: the step must not go deeper.
    explicit operator bool() const { return ok_; }

private:
    DepthBudget& budget_;
    bool ok_;
};

// The message of an exceeded budget, worded like the parser's own nesting limit.
inline constexpr std::string_view kNestedTooDeeply =
    "the text is nested too deeply to analyze; analysis of this construct stops here";

// The diagnostic a caller reports at the construct whose analysis exceeded the budget.
syntax::Diagnostic nested_too_deeply(syntax::Span span);

}  // namespace vexa::sema
