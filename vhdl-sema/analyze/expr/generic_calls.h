#pragma once
// Calls that reach subprograms through their generics: copies of subprograms whose parameters
// have anonymous formal generic types (`x : type is private`), made per call for the actual
// types and memoised per (callee, types), and calls whose name carries a generic map, which
// instantiate the generic subprogram once per call site (LRM 4.2.1, 6.5.3, 9.3.4).

#include <optional>
#include <span>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Records a subprogram declaration or body (`is_body`) whose parameters mention an anonymous
// formal generic type, so that calls can copy it; a body replaces a recorded declaration.
void record_generic_typed_subprogram(Analyzer& a, DeclId subprogram, const NodeRef& node,
                                     RegionId enclosing, bool is_body);

// The copy of generic-typed `callee` for the types of `args` (one per formal, none where the
// formal takes its default): the callee analysed again with each anonymous parameter type
// replaced by its argument's type. None when the callee is not generic-typed or the copy
// fails (reported once per callee and types).
std::optional<DeclId> instantiate_for_call(Analyzer& a, const NodeRef& call, DeclId callee,
                                           std::span<const ExprId> args);

// The region of the instance that a call with a generic map (`f generic map (...) (args)`)
// makes of the generic function or procedure `name` denotes (in `region`, or visible); made
// once per call node. None when the name denotes no such subprogram or the instance fails
// (both reported). Without `keep_failure` a failure is not remembered, so that a later analysis
// of the same call (after a trial whose diagnostics are dropped) reports it.
std::optional<RegionId> ensure_instance_body(Analyzer& a, const NodeRef& call, Symbol name,
                                             std::optional<RegionId> region, bool procedure,
                                             bool keep_failure = true);

}  // namespace vexa::sema
