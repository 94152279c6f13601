#pragma once
// Static evaluation for the translator: expressions whose value cannot change while the design
// runs (literals, predefined operators of such operands, bounds of static scalar subtypes) are
// computed once at translation time, by the interpreter's own evaluation, and become constants
// of the unit. Nothing here runs after translation.

#include <optional>

#include "sim/predefined.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Lx;
class Value;
using sema::TypeId;

// Whether `e` is static: a literal, a predefined operator or conversion of static operands, or a
// bound attribute of a scalar type whose range is static.
bool is_static_expr(ExecCtx& ctx, const Lx& e, Frame& frame);

// The object `e` names: `e` itself, or the prefix of a slice of `e` at static bounds; null for a
// slice of other bounds.
const Lx* static_slice_root(ExecCtx& ctx, const Lx& e, Frame& frame);

// The integer or REAL value of a static `e`; none when `e` is not static, its evaluation fails
// (the run then reports it where the interpreter would) or it is of another kind.
std::optional<Value> static_scalar_value(ExecCtx& ctx, const Lx& e, Frame& frame);

// The integer value of `e` in the running process when it cannot change while the process runs:
// literals, constants (generics, architecture and package constants), generate parameters and
// predefined operators of them. Its value may differ between processes that share code, so
// compiled code computes it again at run time; none for any other expression.
std::optional<int64_t> instance_int_value(ExecCtx& ctx, const Lx& e, Frame& frame);

// The range of a floating subtype whose bounds are static; none otherwise.
std::optional<RealRangeValue> static_real_range(ExecCtx& ctx, TypeId t, Frame& frame);

// The (low, high) bounds of a discrete subtype whose range is static; none otherwise.
std::optional<std::pair<int64_t, int64_t>> static_discrete_bounds(ExecCtx& ctx, TypeId t, Frame& frame);

}  // namespace vexa::sim
