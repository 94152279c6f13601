#pragma once
// External names: the path text with its generate indexes filled in, and the object the path
// denotes in the elaborated design. A signal gives its shared signal reference, a protected
// object its shared handle, a variable a reference that reads and writes the variable's live
// entry in its scope, a constant its value. Resolutions are cached per (scope path, path text)
// in `Interp::external_name_cache` for the rest of the run.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "sim/interp/eval.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct Interp;

// The path with every "#k" placeholder replaced by the text of index expression k (the last
// one first, so "#1" never eats into "#10"). An enumeration index gives its position number,
// the form in which elaboration names generate iterations.
std::expected<std::string, std::string> external_name_path(ExecCtx& ctx, std::string_view path,
                                                           std::span<const Lx> indexes,
                                                           Frame& frame);

// The object of class `cls` that `path` (as `external_name_path` gave it) denotes, seen from
// the frame's declaration scope; `ty` is the subtype the external name declares.
EvalResult resolve_external_name(ExecCtx& ctx, sema::ObjectClass cls, std::string_view path,
                                 TypeId ty, Frame& frame);

// Both steps for a lowered external name (`lx::External`).
EvalResult resolve_external(ExecCtx& ctx, const Lx& e, Frame& frame);

// " (declared at file:line:col)" of the first type declaration of `ty`, or the empty text.
std::string declared_at_suffix(const Interp& interp, TypeId ty);

}  // namespace vexa::sim
