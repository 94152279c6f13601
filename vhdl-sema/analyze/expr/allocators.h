#pragma once
// Allocators: `new T'(value)`, `new T`, `new T(constraint)` and `new T generic map (...)`.

#include <optional>

#include "vhdl-sema/analyze/expr/expressions.h"

namespace vexa::sema {

// The allocator typed with the expected access type; none after a diagnostic.
std::optional<ExprId> analyze_allocator(Analyzer& a, const NodeRef& node, Expectation expected);

}  // namespace vexa::sema
