#pragma once
// Variable assignment: every store of a value into a variable (assignment statements, the copy
// back of out and inout parameters, stores through variables passed by reference and the stores
// compiled code asks for). The target is a lowered expression naming what receives the value:
// a variable, an alias, an element, slice or field of another target, the object an access
// value designates, an aggregate of targets, or a parameter conversion around a target.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/interp/eval.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct LElement;

using AssignResult = std::expected<void, std::string>;

// Assigns `v` to `target` (fitted to the target's subtype first); a parameter conversion target
// converts the value before the inner target receives it.
AssignResult assign_target(ExecCtx& ctx, const Lx& target, Value v, Frame& frame);
// `v := v op count` for a local variable `v` holding a byte-stored array, a shift or rotate of
// itself by a count without side effects: the elements move where they are stored. None (nothing
// evaluated) for a statement of another shape.
std::optional<AssignResult> assign_shift_in_place(ExecCtx& ctx, const Lx& target, const Lx& value,
                                                  Frame& frame);
// Assigns `v` to `target` fitted to `ty`.
AssignResult assign_variable(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame);
// `v` fitted for a target of subtype `ty` that holds `current`: an array target keeps its own
// bounds (a length mismatch is an error), everything else goes through `fit_to_subtype`.
EvalResult fit_value_to_target(ExecCtx& ctx, std::optional<Value> current, Value v, TypeId ty,
                               Frame& frame);
// The parts of `v` for the element targets of an aggregate target of type `ty`, in order.
std::expected<std::vector<Value>, std::string> assign_aggregate_target(
    ExecCtx& ctx, std::span<const LElement> elements, TypeId ty, const Value& v, Frame& frame);
// The variable `decl` names seen from `frame`, where it is stored: the frame's scope, the scopes
// of its static link, the declaration scopes, then the package-level values; null when no place
// holds a value for it.
Value* find_variable(ExecCtx& ctx, Frame& frame, DeclId decl);
// Stores `v` (fitted to `ty`) into the declaration's object in the frame's declaration scopes,
// or in the interpreter's global values; the frame's own slots are not written.
AssignResult assign_value_to_object(ExecCtx& ctx, DeclId decl, TypeId ty, Value v, Frame& frame);

// Stores one element of the array held in a scope entry: "index {} is out of the range {} {} {}"
// or the length message of conforming.
AssignResult store_local_array_element(std::optional<Value>& entry, int64_t index, Value v);
// The record with one field replaced (conformed to the old field): "not a record".
EvalResult set_record_field(Value record, uint32_t field, Value v);

}  // namespace vexa::sim
