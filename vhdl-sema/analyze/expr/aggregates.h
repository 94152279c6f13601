#pragma once
// Aggregates of array and record types.

#include <optional>

#include "vhdl-sema/analyze/expr/expressions.h"

namespace vexa::sema {

// The aggregate typed with the expected array or record type; none after a diagnostic.
std::optional<ExprId> analyze_aggregate(Analyzer& a, const NodeRef& node, Expectation expected);

}  // namespace vexa::sema
