/*
 * Turns a component declaration into a Decl with its own region, generics and ports. The Decl
 * enters the enclosing region first with empty lists; the two clauses are then analysed inside the
 * component's region, and the lists are filled in last. The formal subprogram defaults kept on the
 * Analyzer are swapped out while this runs, and must be back in place before the enclosing
 * analysis goes on.
 */
#include "vhdl-sema/analyze/components.h"

#include "vhdl-sema/analyze/bindings.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/generic_bindings.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

std::vector<DeclId> clause_list(Analyzer& a, const NodeRef& decl, NodeKind clause_kind,
                                InterfaceKind kind) {
    auto clause = first_child_of_kind(decl, clause_kind);
    if (!clause) return {};
    auto list = first_child_of_kind(*clause, NodeKind::InterfaceList);
    if (!list) return {};
    return analyze_interface_list(a, *list, kind);
}

}  // namespace

std::optional<DeclId> analyze_component_declaration(Analyzer& a, const NodeRef& decl) {
    auto token = own_identifier_token(decl);
    if (!token) return std::nullopt;
    Db& db = a.db;
    const syntax::Token& t = decl.tree().tokens[*token];
    RegionId region = new_region(db, RegionKind::Component, a.region);
    DeclId component =
        declare_checked(a, a.region, intern_identifier(db, decl.token_text(*token)),
                        Decl{Symbol{}, ComponentData{region, {}, {}}, {}, {}}, t.start, t.end);
    std::vector<DeclId> generics, ports;
    // The enclosing declaration's defaults are set aside so that what the clauses below collect
    // belongs to this component alone and goes to record_generic_component.
    FormalSubprogramDefaults saved = std::move(a.formal_subprogram_defaults);
    a.formal_subprogram_defaults = {};
    with_region(a, region, [&] {
        generics = clause_list(a, decl, NodeKind::GenericClause, InterfaceKind::Generic);
        ports = clause_list(a, decl, NodeKind::PortClause, InterfaceKind::Port);
    });
    FormalSubprogramDefaults defaults = std::move(a.formal_subprogram_defaults);
    a.formal_subprogram_defaults = std::move(saved);
    record_generic_component(a, component, decl, a.region, generics, std::move(defaults));
    // Copies made for instances stay out of the name index.
    if (!a.quiet()) index_component(db, component);
    // Fetched by id only now, after the clauses have added their own declarations to the same
    // database.
    if (ComponentData* c = db.decls[component].get_if<ComponentData>()) {
        c->generics = IdVec<DeclId>(generics.begin(), generics.end());
        c->ports = IdVec<DeclId>(ports.begin(), ports.end());
    }
    return component;
}

}  // namespace vexa::sema
