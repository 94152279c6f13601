#pragma once
// Alias declarations (LRM 6.6) and signatures (LRM 4.5.3).

#include <optional>
#include <span>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/interface_lists.h"

namespace vexa::sema {

// Analyses an alias declaration into the current region; the alias, followed for an alias of a
// type by the implicit aliases of its literals, units and operations.
std::vector<DeclId> analyze_alias_declaration(Analyzer& a, const NodeRef& decl);

// The subprogram or enumeration literal that a `Signature` node (its name and type marks)
// picks; none after a diagnostic. An explicit declaration is preferred over a predefined one.
std::optional<DeclId> resolve_signature(Analyzer& a, const NodeRef& signature);

// The same over tokens: `marks` are the lexemes between the brackets (type marks, simple or
// selected, commas and `return`). None, without a report, when a type mark names no type or
// no candidate matches.
std::optional<DeclId> pick_by_signature(Analyzer& a, std::span<const DeclId> candidates,
                                        std::span<const OwnLexeme> marks);

}  // namespace vexa::sema
