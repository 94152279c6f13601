#include "vhdl-sema/analyze/design_unit.h"

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/end_labels.h"
#include "vhdl-sema/analyze/library_units.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/analyze/use_clauses.h"
#include "vhdl-sema/analyze/verification_units.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

std::optional<std::string_view> unit_kind_word(NodeKind kind) {
    switch (kind) {
    case NodeKind::ContextDecl:
        return "context";
    case NodeKind::EntityDecl:
        return "entity";
    case NodeKind::PackageDecl:
    case NodeKind::PackageInstantiation:
        return "package";
    case NodeKind::ConfigurationDecl:
        return "configuration";
    default:
        return std::nullopt;
    }
}

void analyze_library_clause(Analyzer& a, const NodeRef& clause) {
    for (uint32_t t : syntax::LibraryClauseView(clause).name_tokens()) {
        LibraryId lib = library_id(a.db, intern_identifier(a.db, clause.token_text(t)));
        add_library_clause(a.db, a.region, lib);
    }
}

namespace {

// Library, use and context items; false for any other node.
bool analyze_context_item(Analyzer& a, const NodeRef& item) {
    switch (item.kind()) {
    case NodeKind::LibraryClause:
        analyze_library_clause(a, item);
        return true;
    case NodeKind::UseClause:
        add_region_items(a, item);
        return true;
    case NodeKind::ContextReference:
        analyze_context_references(a, item);
        return true;
    default:
        return false;
    }
}

void analyze_context_declaration(Analyzer& a, const NodeRef& unit) {
    auto name_token = own_identifier_token(unit);
    if (!name_token) return;
    Symbol name = intern_identifier(a.db, unit.token_text(*name_token));
    RegionId region = new_region(a.db, RegionKind::Root, a.region);
    a.region = region;
    for (NodeRef item : syntax::ContextDeclView(unit).items()) analyze_context_item(a, item);
    const syntax::Token& t = unit.tree().tokens[*name_token];
    DeclId decl = declare_checked(a, kLibraryRegion, name,
                                  Decl{Symbol{}, ContextData{region}, {}, {}}, t.start, t.end);
    replace_library_unit(a.db, a.library, name, decl);
}

// Adds the implicit context clause, `library std, work; use std.standard.all;`, to `region`.
void add_implicit_clauses(Analyzer& a, RegionId region) {
    Db& db = a.db;
    add_library_clause(db, region, library_id(db, intern(db, "std")));
    add_library_clause(db, region, a.library);
    if (db.standard_types.standard_region)
        add_use_entry(db, region, UseEntry::of_region(*db.standard_types.standard_region));
}

// The region that holds only the implicit context clause of the working library, shared by
// the units of one file; each unit's own context region opens inside it.
RegionId shared_implicit_context(Analyzer& a) {
    Db& db = a.db;
    auto holds_implicit_clauses = [&](RegionId r) {
        if (r.value >= db.regions.size()) return false;  // cut back since
        const Region& region = db.regions[r];
        if (region.kind != RegionKind::Root || region.parent != kRootRegion ||
            !region.decls.empty() || region_libraries(db, region).size() != 2 ||
            db.libraries[region_libraries(db, region)[0]].name != intern(db, "std") ||
            region_libraries(db, region)[1] != a.library)
            return false;
        std::optional<RegionId> standard = db.standard_types.standard_region;
        if (!standard) return region_uses(db, region).empty();
        return region_uses(db, region).size() == 1 && region_uses(db, region)[0] == UseEntry::of_region(*standard);
    };
    for (RegionId r : *a.implicit_contexts)
        if (holds_implicit_clauses(r)) return r;
    RegionId r = new_region(db, RegionKind::Root, kRootRegion);
    add_implicit_clauses(a, r);
    a.implicit_contexts->push_back(r);
    return r;
}

}  // namespace

void analyze_design_unit(Analyzer& a, const NodeRef& design_unit) {
    Db& db = a.db;
    check_end_label(a, design_unit, std::nullopt);
    const uint32_t first_decl = static_cast<uint32_t>(db.decls.size());
    a.visible_cache.clear();
    a.declared_in_unit.clear();

    // An entity declares nothing in its context region: without context items of its own it
    // opens in the shared region of the implicit clause.
    bool own_items = false, entity = false;
    for (NodeRef child : design_unit.children()) {
        NodeKind k = child.kind();
        own_items |= k == NodeKind::LibraryClause || k == NodeKind::UseClause ||
                     k == NodeKind::ContextReference;
        entity |= k == NodeKind::EntityDecl;
    }
    RegionId context;
    if (a.implicit_contexts) {
        context = shared_implicit_context(a);
        if (own_items || !entity) context = new_region(db, RegionKind::Root, context);
    } else {
        context = new_region(db, RegionKind::Root, kRootRegion);
        add_implicit_clauses(a, context);
    }
    a.region = context;
    a.unit_context_region = context;

    std::optional<NodeRef> unit;
    for (NodeRef child : design_unit.children())
        if (!analyze_context_item(a, child)) unit = child;
    for (const auto& [file, d] : a.diagnostics)
        if (d.rule == syntax::Rule::Undeclared && d.level == syntax::DiagLevel::Error)
            a.context_failed_mark = a.diagnostics.size();
    if (!unit) return;

    if (auto word = unit_kind_word(unit->kind()))
        if (auto name = own_identifier_token(*unit))
            a.primary_unit = PrimaryUnit{intern_identifier(db, unit->token_text(*name)), *word};

    switch (unit->kind()) {
    case NodeKind::ContextDecl:
        analyze_context_declaration(a, *unit);
        break;
    case NodeKind::EntityDecl:
        analyze_entity_declaration(a, *unit);
        break;
    case NodeKind::ArchitectureBody:
        analyze_architecture_body(a, *unit);
        break;
    case NodeKind::PackageDecl:
        analyze_package_declaration(a, *unit);
        break;
    case NodeKind::PackageBody:
        analyze_package_body(a, *unit);
        break;
    case NodeKind::PackageInstantiation:
        analyze_package_instantiation_unit(a, *unit);
        break;
    case NodeKind::ConfigurationDecl:
        analyze_configuration_declaration(a, *unit);
        break;
    case NodeKind::VerificationUnit:
        analyze_verification_unit(a, *unit);
        break;
    default:
        break;
    }
    check_subprogram_callers(a);
    record_end_label_references(a, first_decl);
}

}  // namespace vexa::sema
