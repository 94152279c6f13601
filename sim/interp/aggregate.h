#pragma once
// Aggregates at run time: record aggregates, array aggregates with positional and named
// association, `others`, range choices and slices of the aggregate's own type, with the index
// ranges an assignment target or an enclosing aggregate passes in.

#include <span>
#include <vector>

#include "sim/interp/eval.h"
#include "sim/lower_types.h"

namespace vexa::sim {

struct LElement;

// The aggregate of `elements` of type `ty`; `passed` are index ranges handed in (by a target
// when `from_target`, else by an enclosing aggregate), outermost first; `nested` the constraint
// an enclosing aggregate's subtype places on this one (in `RunTypes::constraints`).
EvalResult eval_aggregate(ExecCtx& ctx, std::span<const LElement> elements, TypeId ty,
                          std::span<const RangeValue> passed, bool from_target, Frame& frame,
                          uint32_t nested = RunConstraint::kNone);

// The value of `value` for a target `target`: an array aggregate takes the target's current
// index range; any other expression is evaluated as it is.
EvalResult eval_with_target(ExecCtx& ctx, const Lx& value, const Lx& target, Frame& frame);

// The rows of an aggregate given the index range of the first one; the message of the first
// row whose length differs.
std::expected<std::vector<Value>, std::string> conform_aggregate_elements(std::vector<Value> vals);

}  // namespace vexa::sim
