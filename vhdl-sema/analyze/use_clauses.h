#pragma once
// Use clauses (LRM 12.4) and context references (LRM 13.4).

#include <optional>
#include <span>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// The visibility entry of one name of a use clause; none after an error.
std::optional<UseEntry> analyze_use_clause(Analyzer& a, const NodeRef& name);
// Every name of a use clause, appended to the current region's entries.
void add_region_items(Analyzer& a, const NodeRef& use_clause);
// Applies each context declaration a context reference names to the current region.
void analyze_context_references(Analyzer& a, const NodeRef& reference);

// Whether the result or a parameter of the subprogram has one of the base types.
bool subprogram_mentions_types(std::span<const TypeId> base_types, const Db& db,
                               const SubprogramData& subprogram);

}  // namespace vexa::sema
