#pragma once
// Alias declarations (LRM 6.6) and signatures (LRM 4.5.3).

#include <optional>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Analyses an alias declaration into the current region; the alias, followed for an alias of a
// type by the implicit aliases of its literals, units and operations.
std::vector<DeclId> analyze_alias_declaration(Analyzer& a, const NodeRef& decl);

// The subprogram or enumeration literal that a `Signature` node (its name and type marks)
// picks; none after a diagnostic. An explicit declaration is preferred over a predefined one.
std::optional<DeclId> resolve_signature(Analyzer& a, const NodeRef& signature);

}  // namespace vexa::sema
