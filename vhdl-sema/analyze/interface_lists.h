#pragma once
// Interface lists of generic clauses, port clauses and subprogram parameters (LRM 6.5).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Analyses the elements of an `InterfaceList` into the current region; the declarations made,
// in source order. `kind` is also the InterfaceKind of each object.
std::vector<DeclId> analyze_interface_list(Analyzer& a, const NodeRef& list, InterfaceKind kind);

// One significant token: its kind and lower-cased text.
using OwnLexeme = std::pair<syntax::TokenKind, std::string>;
// The class of a formal generic type by the incomplete type definition at `start`.
GenericTypeClass generic_type_class_of(std::span<const OwnLexeme> lexemes, size_t start);

}  // namespace vexa::sema
