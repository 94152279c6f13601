#pragma once
// Object declarations: constants, signals, variables, shared variables and files (LRM 6.4.2).

#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Analyses one object declaration of class `cls` into the current region; the objects declared,
// one per identifier (a full constant declaration gives its deferred constant's DeclId). Empty
// when the subtype indication fails.
std::vector<DeclId> analyze_object_declaration(Analyzer& a, const NodeRef& decl, ObjectClass cls);

}  // namespace vexa::sema
