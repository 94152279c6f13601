#pragma once
// The interpreter's per-run caches of name resolution and run-time subtypes, filled on first use
// and never emptied, and the hand-over slot of nested aggregates. The `Interp` holds one.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/adt.h"
#include "sim/interp/types.h"

namespace vexa::sema {
struct Constraint;
}

namespace vexa::sim {

struct SlotMap;

struct EvalCaches {
    // Objects found in no scope (package-level objects), by declaration.
    platform::IdMap<sema::DeclId, Value> global_values;
    // Declarations whose initial value is being evaluated.
    platform::IdMap<sema::DeclId, bool> resolving;
    // Analysed expressions lowered without locals.
    platform::IdMap<sema::ExprId, std::shared_ptr<const Lx>> lowered_exprs;
    // Range constraints lowered once per body: per constraint, (slot map of the body, range).
    platform::IdMap<sema::RangeId,
                    std::vector<std::pair<const SlotMap*, std::shared_ptr<const LRange>>>>
        constraint_ranges;
    // Per TypeId; an empty slot was never computed.
    std::vector<std::optional<ScalarRangeInfo>> scalar_ranges;
    // Whether the integer `x` lies in the static range cached for `t`: then fitting `x` to `t`
    // gives it back unchanged (`fit_to_subtype` fills the cache on first use).
    bool holds_int(sema::TypeId t, int64_t x) const {
        if (t.value >= scalar_ranges.size() || !scalar_ranges[t.value]) return false;
        const ScalarRangeInfo& r = *scalar_ranges[t.value];
        return r.fast_kind == 3 && r.fast_a <= x && x <= r.fast_b;
    }
    // Default values of static types.
    platform::IdMap<sema::TypeId, Value> default_values;
};

}  // namespace vexa::sim
