#pragma once
// Packages nested in declarative parts, subprogram instantiations, disconnection
// specifications, mode views and groups.

#include <optional>
#include <utility>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

std::optional<DeclId> analyze_nested_package(Analyzer& a, const NodeRef& decl);
void analyze_nested_package_body(Analyzer& a, const NodeRef& body);
std::optional<DeclId> analyze_subprogram_instantiation(Analyzer& a, const NodeRef& decl);
void analyze_disconnection_specification(Analyzer& a, const NodeRef& spec);

// Whether formal type `formal`, after substitution, matches actual type `actual`: a formal
// generic type not yet associated matches anything, others compare base types.
bool subst_type_matches(const HashMap<TypeId, TypeId>& subst, const Db& db, TypeId formal,
                        TypeId actual);

// Mode views (LRM 6.5.2) and group templates and groups (LRM 6.9, 6.10).
std::optional<DeclId> analyze_mode_view_declaration(Analyzer& a, const NodeRef& decl);
std::optional<DeclId> analyze_group_declaration(Analyzer& a, const NodeRef& decl);

}  // namespace vexa::sema

namespace vexa::sema {

// A mode view name, or its `converse` attribute: the view and whether it is converse; none
// after a diagnostic.
std::optional<std::pair<DeclId, bool>> resolve_view_name(Analyzer& a, const NodeRef& name);
// The view of a `ModeViewIndication`, its converse flag and its subtype (the one written after
// `of`, else the view's).
struct ViewIndication {
    DeclId view;
    bool converse = false;
    TypeId subtype;
};
std::optional<ViewIndication> resolve_mode_view_indication(Analyzer& a, const NodeRef& ind);

}  // namespace vexa::sema
