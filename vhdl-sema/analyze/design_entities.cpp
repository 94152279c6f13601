// Entity declarations and architecture bodies.

#include <fmt/format.h>

#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/concurrent_internal.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/library_units.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// The interface declarations of the first clause of that kind.
std::vector<DeclId> entity_interfaces(Analyzer& a, const NodeRef& entity, NodeKind clause_kind,
                                      InterfaceKind kind) {
    // Gives an empty list when the clause or its interface list is absent.
    auto clause = first_child_of_kind(entity, clause_kind);
    if (!clause) return {};
    auto list = first_child_of_kind(*clause, NodeKind::InterfaceList);
    if (!list) return {};
    return analyze_interface_list(a, *list, kind);
}

// Judges by syntax which statements an entity may not hold. Processes are let through here, and
// the passive check in analyze_entity_declaration covers them.
bool misplaced_in_entity(Analyzer& a, const NodeRef& stmt) {
    switch (stmt.kind()) {
    case NodeKind::BlockStmt:
    case NodeKind::ForGenerateStmt:
    case NodeKind::IfGenerateStmt:
    case NodeKind::CaseGenerateStmt:
    case NodeKind::SignalAssignmentStmt:
    case NodeKind::SelectedAssignmentStmt:
        return true;
    case NodeKind::InstantiationStmt:
        // A procedure call without arguments can have the same form as an instantiation, so the
        // name decides: one that denotes a procedure is allowed.
        return !instantiation_names_procedure(a, stmt);
    default:
        return false;
    }
}

}  // namespace

// The entity gets its id before its contents are analysed, because the alias and the records below
// refer to it. Generics come before ports, since port types may use them, and both come before the
// statements.
void analyze_entity_declaration(Analyzer& a, const NodeRef& unit) {
    Db& db = a.db;
    auto token = own_identifier_token(unit);
    if (!token) return;
    const syntax::Token& t = unit.tree().tokens[*token];
    Symbol name = intern_identifier(db, unit.token_text(*token));
    RegionId region = new_region(db, RegionKind::Entity, a.region);
    DeclId entity =
        declare_checked(a, kLibraryRegion, name,
                        Decl{Symbol{}, EntityData{region, {}, {}, {}}, {}, {}}, t.start, t.end);
    replace_library_unit(db, a.library, name, entity);

    RegionId enclosing = a.region;
    a.region = region;
    // The alias makes the entity's own name visible inside it, for instance as a prefix in
    // `e.port_name`. It has to be entered first, so that a declaration of that name inside the
    // entity can replace it.
    declare_checked(a, region, name, Decl{Symbol{}, AliasData{entity}, {}, {}}, t.start, t.end);
    // Cleared so that only defaults met while reading this entity's generics are collected. They
    // are moved into the generic record below, and the field is reset again before the ports are
    // read.
    a.formal_subprogram_defaults = {};
    std::vector<DeclId> generics =
        entity_interfaces(a, unit, NodeKind::GenericClause, InterfaceKind::Generic);
    record_generic_entity(a, entity, unit, enclosing, generics, std::move(a.formal_subprogram_defaults));
    a.formal_subprogram_defaults = {};
    std::vector<DeclId> ports = entity_interfaces(a, unit, NodeKind::PortClause, InterfaceKind::Port);
    // Fetched after both interface lists, as their analysis adds declarations to the database and
    // a reference taken earlier might not survive that.
    EntityData& data = db.decls[entity].as<EntityData>();
    data.generics = IdVec<DeclId>(generics.begin(), generics.end());
    data.ports = IdVec<DeclId>(ports.begin(), ports.end());

    // The items are analysed before the placement check, so a misplaced statement gets its
    // ordinary diagnostics as well as this one.
    ConcurrentPart part = analyze_block_items(a, unit);
    for (NodeRef child : unit.children())
        if (is_statement_like(child.kind()) && misplaced_in_entity(a, child))
            diag_at_node(a, child, Rule::Misplaced,
                         "an entity's statements can only be assertions, procedure calls, "
                         "processes and PSL directives",
                         std::nullopt, "3.2.4");
    // Works on the analysed processes, not on the syntax, and reports at the span
    // process_not_passive returns.
    for (const ConcStmt& s : part.statements)
        if (const ConcProcess* p = s.get_if<ConcProcess>())
            if (auto at = process_not_passive(db, *p))
                diag_at_span(a, *at, Rule::Misplaced,
                             "a process or procedure call in an entity must be passive: it cannot "
                             "assign signals",
                             std::nullopt, "3.2.4");
    // An entity with no declarations and no statements keeps no part (none reads as empty).
    if (part.declarations.empty() && part.statements.empty())
        set_statement_part(db, entity, {});
    else
        store_statement_part(db, entity, std::move(part));
}

// Returns without declaring anything when the name, the entity name or the entity itself cannot be
// had, so an architecture always has an entity to belong to.
void analyze_architecture_body(Analyzer& a, const NodeRef& unit) {
    Db& db = a.db;
    auto token = own_identifier_token(unit);
    if (!token) return;
    const syntax::Token& t = unit.tree().tokens[*token];
    Symbol name = intern_identifier(db, unit.token_text(*token));
    auto entity_node = first_child_of_kind(unit, NodeKind::SimpleName);
    if (!entity_node) return;
    auto entity_tokens = entity_node->own_significant_tokens();
    if (entity_tokens.empty()) return;
    Symbol entity_name = intern_identifier(db, entity_node->token_text(entity_tokens.front()));
    std::optional<DeclId> entity = find_primary(a, *entity_node, entity_name, "entity",
                                                "analyze the entity before its architecture");
    if (!entity) return;
    // The name may be found and still be another kind of primary unit, such as a package; that
    // gets its own message.
    const EntityData* ed = db.decls[*entity].get_if<EntityData>();
    if (!ed) {
        diag_at_node(a, *entity_node, Rule::WrongKind,
                     fmt::format("`{}` is not an entity", db.text(entity_name)), std::nullopt,
                     "3.3.1");
        return;
    }
    // Copied out because the pointer into the declarations should not be used once new ones are
    // added.
    RegionId entity_region = ed->region;
    RegionId context = a.region;
    // The entity's context clauses also apply to its architectures, so they have to be in place
    // before any name in the body is looked up.
    inherit_unit_context(db, context, entity_region);
    RegionId region = new_region(db, RegionKind::Architecture, context);
    // Needed before the body is analysed: declare_checked follows this link to find clashes with
    // the entity's names, and the closing checks follow it to find subprograms whose bodies are
    // due here.
    set_completes(db, region, entity_region);
    DeclId arch = declare_checked(a, context, name,
                                  Decl{Symbol{}, ArchitectureData{region, *entity, {}}, {}, {}},
                                  t.start, t.end);
    add_library_architecture(db, a.library, *entity, arch);
    record_generic_architecture(a, *entity, name, unit, context);
    // The architecture's own name was declared in the surrounding context; from here on,
    // declarations go into the body's region.
    a.region = region;
    ConcurrentPart part = analyze_block_items(a, unit);
    store_statement_part(db, arch, std::move(part));
}

}  // namespace vexa::sema
