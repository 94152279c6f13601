#pragma once
// The one entry through which every declarative part is analysed.

#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Analyses the direct children of `node` as declarative items into the current region, in
// source order, then runs the closing checks (subprograms without a body, incomplete types).
// Gives the declarations the items made, in order.
std::vector<DeclId> analyze_declarative_part(Analyzer& a, const NodeRef& node);

}  // namespace vexa::sema
