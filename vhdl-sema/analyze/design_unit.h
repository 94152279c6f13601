#pragma once
// Design units: the context clause, library clauses, context declarations and the dispatch of
// the library unit to the analysis of its kind.

#include <optional>
#include <string_view>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Analyses one design unit (its context clause and library unit) into the database.
void analyze_design_unit(Analyzer& a, const NodeRef& design_unit);

// The kind word of a library unit node in the failure bookkeeping; none for secondary units.
std::optional<std::string_view> unit_kind_word(syntax::NodeKind kind);

// Makes the libraries of a library clause visible in the current region.
void analyze_library_clause(Analyzer& a, const NodeRef& clause);

}  // namespace vexa::sema
