#pragma once
// std.reflection: mirrors are protected objects in the access heap whose scope carries a
// `MirrorState`; 'REFLECT makes them, and the methods of the mirror types (which have no VHDL
// bodies) are answered here from the mirror's state.

#include <optional>
#include <span>
#include <string>

#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Interp;
struct MirrorKey;
struct MirrorState;

// Type classes: positions of TYPE_CLASS.
enum class TypeClass : uint8_t {
    Enumeration = 0,
    Integer = 1,
    Floating = 2,
    Physical = 3,
    Record = 4,
    Array = 5,
    Access = 6,
    File = 7,
    Protected = 8,
};

// The class of `t`'s base type; "`'reflect` of type {}" for an incomplete or generic type.
std::expected<TypeClass, std::string> reflect_type_class(const sema::Db& db, TypeId t);

// 'REFLECT: a generic VALUE_MIRROR of `value` (of subtype `t`), or without a value a generic
// SUBTYPE_MIRROR of `t` (interned unless `t` is an array subtype). An access value.
EvalResult subtype_mirror_of(Interp& interp, TypeId t, std::optional<Value> value);

// A new mirror object holding `data` (its `self_id` set here), or the interned one of `key`.
Value new_mirror_object(Interp& interp, MirrorState data, std::optional<MirrorKey> key);

// A method of a mirror type called on the mirror whose state is `mirror`.
EvalResult call_reflection_method(ExecCtx& ctx, sema::DeclId callee, const MirrorState& mirror,
                                  std::span<const Value> args, Frame& frame);

}  // namespace vexa::sim
