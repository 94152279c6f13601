#pragma once
// Subprogram declarations and bodies, formal generic subprograms and generic subprogram
// templates (LRM 4.2-4.4, 4.10).

#include <memory>
#include <optional>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/generic_records.h"

namespace vexa::sema {

// Analyses a subprogram declaration (`is_body` false), a body, or a formal generic subprogram
// into the current region; the subprogram's DeclId (for a body that completes a declaration,
// the declaration's), or none when nothing was declared.
std::optional<DeclId> analyze_subprogram(Analyzer& a, const NodeRef& decl, bool is_body);

// Analyses a pending or new instance of a generic subprogram: the subprogram's node is analysed
// again under `instance_name` in `instance_region`; the instance's DeclId.
std::optional<DeclId> analyze_subprogram_instance(Analyzer& a, DeclId generic,
                                                  RegionId instance_region, Symbol instance_name);

// Whether `region` lies in a protected type body (or declaration).
bool in_protected_body(const Db& db, RegionId region);

// Checks the procedures that the unit's functions and protected methods call, once every body
// of the unit is analysed: no wait statement is reached from a function or a protected method,
// and a pure function reaches no signal, variable or file declared outside it.
void check_subprogram_callers(Analyzer& a);

}  // namespace vexa::sema
