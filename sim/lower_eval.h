#pragma once
// The run-time meaning of two lowered forms: a predefined binary operation applied to its
// operand values, and a flattened concatenation evaluated part by part.

#include <span>
#include <utility>

#include "sim/value.h"

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Lx;

// The `Binary` node's operation applied to its evaluated operands (left first).
EvalResult apply_binary(ExecCtx& ctx, const Lx& node, Value a, Value b, Frame& frame);

// A relation's overflow of a physical `Binary` node as TIME's (or its type's) range error.
EvalResult physical_binary_overflow(ExecCtx& ctx, const Lx& node, Value a, Value b, Frame& frame);

// The parts of a `Concat` node of type `ty` evaluated in order and joined: the result starts at
// the left bound of the index subtype of `ty` and runs in its direction; when every part is an
// array with no elements, the last part's value as it is.
EvalResult eval_concat(ExecCtx& ctx, std::span<const std::pair<Lx, bool>> parts, TypeId ty,
                       Frame& frame);

}  // namespace vexa::sim
