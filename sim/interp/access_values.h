#pragma once
// Access values in expressions and assignments: allocators, dereference (`p.all` and the
// implicit dereference of `p.f`, `p(i)`), stores into designated objects, and the length check
// of an access subtype with an index constraint.

#include <expected>
#include <string>

#include "sim/value.h"

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Lx;

// `new T` or `new T'(v)`: a new heap object holding the initial value (or the designated
// subtype's default), as a non-null access value.
EvalResult eval_allocator(ExecCtx& ctx, const Lx& e, Frame& frame);
// The value of the object that the Deref node `e` designates: "dereference of a null access
// value", or the heap's error for an object that is gone.
EvalResult eval_deref(ExecCtx& ctx, const Lx& e, Frame& frame);

// `p.all := v` for the Deref target `deref`, `v` fitted to `ty`.
std::expected<void, std::string> assign_designated(ExecCtx& ctx, const Lx& deref, TypeId ty,
                                                   Value v, Frame& frame);
// `p.all(i) := v`, `p.all(a to b) := v`, `p.f := v`: an Index, Slice or Field target whose prefix
// is a Deref. The designated object keeps its value when the store fails.
std::expected<void, std::string> assign_designated_part(ExecCtx& ctx, const Lx& target,
                                                        TypeId ty, Value v, Frame& frame);

// DEALLOCATE(P) for the actual `p`, a variable of an access type: frees what it designates and
// makes it null.
std::expected<void, std::string> deallocate_actual(ExecCtx& ctx, const Lx& p, Frame& frame);

// For a non-null access value `v` of an access subtype `t` with an index constraint: the error
// "the object an access value designates has {} elements, its subtype {} (LRM 5.4.1)" when the
// designated array's length differs from the constraint's.
std::expected<void, std::string> check_designated_length(ExecCtx& ctx, const Value& v, TypeId t,
                                                         Frame& frame);

}  // namespace vexa::sim
