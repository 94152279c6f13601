#pragma once
// Component declarations.

#include <optional>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Declares a component in the current region with its own region, generics and ports; none
// without a name.
std::optional<DeclId> analyze_component_declaration(Analyzer& a, const NodeRef& decl);

}  // namespace vexa::sema
