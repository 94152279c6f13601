#pragma once
// Protected type declarations and bodies, and instances of generic protected types (LRM 5.6).

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/generic_records.h"

namespace vexa::sema {

// Declares the protected type `name` (or completes the incomplete type `completes`, its
// declaration and type) and analyses its declarative items in a new region.
DeclId analyze_protected_type_declaration(
    Analyzer& a, const NodeRef& def, Symbol name, Span span,
    std::optional<std::pair<DeclId, TypeId>> completes = std::nullopt);
// Completes the protected type `name` with this body; none after a diagnostic.
std::optional<DeclId> analyze_protected_body(Analyzer& a, const NodeRef& body, Symbol name);
// The type of a new instance of the generic protected type that `name` denotes, with the
// actuals of `generic_map` (none: the defaults); none after a diagnostic at `at`.
std::optional<TypeId> instantiate_protected_type(Analyzer& a, const NodeRef& at,
                                                 const NodeRef& name,
                                                 std::optional<NodeRef> generic_map, Span span);

}  // namespace vexa::sema
