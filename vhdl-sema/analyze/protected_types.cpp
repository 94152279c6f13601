/*
 * Analyses protected types and their bodies, and makes instances of generic ones by analysing the
 * same syntax nodes again in a new region. A declaration with generics leaves a record in
 * `db.generic_protected_types`, and its body later adds its own tree and node to that record. An
 * instance associates its actuals first, then runs the declaration and body analyses with the
 * analyzer's state swapped by `enter` and `leave`. If the body is not known yet, the instance
 * waits in `db.pending_protected_instances` until the body arrives.
 */
#include "vhdl-sema/analyze/protected_types.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/nested_units.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

// The analyzer state that a re-analysis in another file and region replaces.
struct SavedState {
    // The first four fields say where the analysis stands; the others are settings and caches that
    // hold just for that place.
    RegionId region;
    FileId file;
    LibraryId library;
    std::shared_ptr<const SourceRecord> tree;
    FormalSubprogramDefaults defaults;
    bool instantiating;
    std::unique_ptr<ExprMemos> memos;  // per node of another tree: set aside
    VisibleCache visible;
};

// Puts the analyzer in the given place with empty caches and returns what `leave` needs to undo
// it. The two calls must pair up, because the instantiation depth is counted up here and down
// there.
SavedState enter(Analyzer& a, RegionId region, FileId file, LibraryId library,
                 std::shared_ptr<const SourceRecord> tree) {
    SavedState s{a.region, a.file, a.library, a.file_tree, std::move(a.formal_subprogram_defaults),
                 a.instantiating_protected, {}, {}};
    a.formal_subprogram_defaults = {};
    s.memos = std::move(a.expr_memos);
    s.visible = std::move(a.visible_cache);
    // A moved-from container need not be empty, so the cache is cleared explicitly before the new
    // region uses it.
    a.visible_cache.clear();
    a.region = region;
    a.file = file;
    a.library = library;
    a.file_tree = std::move(tree);
    ++a.instantiation_depth;
    return s;
}

// Consumes the saved state: caches built during the re-analysis are discarded and the earlier ones
// moved back.
void leave(Analyzer& a, SavedState s) {
    --a.instantiation_depth;
    a.region = s.region;
    a.file = s.file;
    a.library = s.library;
    a.file_tree = std::move(s.tree);
    a.formal_subprogram_defaults = std::move(s.defaults);
    a.instantiating_protected = s.instantiating;
    a.expr_memos = std::move(s.memos);
    a.visible_cache = std::move(s.visible);
}

}  // namespace

DeclId analyze_protected_type_declaration(Analyzer& a, const NodeRef& def, Symbol name, Span span,
                                          std::optional<std::pair<DeclId, TypeId>> completes) {
    Db& db = a.db;
    bool instantiating = a.instantiating_protected;
    // The flag is read once and cleared, so a protected type nested among the items is handled as
    // an ordinary declaration and not as the one being instantiated.
    a.instantiating_protected = false;
    RegionId region = new_region(db, RegionKind::Protected, a.region);
    auto clause = first_child_of_kind(def, NodeKind::GenericClause);
    std::vector<DeclId> generics;
    FormalSubprogramDefaults defaults;
    // While instantiating, the generics are already associated in the surrounding instance region,
    // so the clause is not declared a second time.
    if (clause && !instantiating) {
        with_region(a, region, [&] {
            if (auto list = first_child_of_kind(*clause, NodeKind::InterfaceList))
                generics = analyze_interface_list(a, *list, InterfaceKind::Generic);
        });
        // The defaults of formal subprograms move to this type's record and are cleared, so they
        // do not leak into a later generic list.
        defaults = std::move(a.formal_subprogram_defaults);
        a.formal_subprogram_defaults = {};
    }
    DeclId d;
    if (completes) {
        // The incomplete type is overwritten in place, so uses that already hold its TypeId see
        // the full definition.
        db.types[completes->second] = TypeDef{ProtectedDef{region, std::nullopt}, name};
        d = completes->first;
    } else {
        TypeId type = add_type(db, TypeDef{ProtectedDef{region, std::nullopt}, name});
        d = declare_checked(a, a.region, name, Decl{name, TypeDeclData{type}, a.region, span},
                            span.start, span.end);
    }
    // Runs after the type is declared, so the items can name the type itself.
    with_region(a, region, [&] { analyze_declarative_part(a, def); });
    // No record is made while instantiating. That is why an instance's own body analysis finds no
    // generic record for it and does not look for pending instances.
    if (clause && !instantiating && a.file_tree) {
        auto record = std::make_shared<GenericProtectedType>();
        record->decl_tree = a.file_tree;
        record->decl_node = def.index();
        record->region = a.region;
        record->file = a.file;
        record->library = a.library;
        record->generics = std::move(generics);
        record->defaults = std::move(defaults);
        db.generic_protected_types.insert_or_assign(d, std::move(record));
    }
    return d;
}

std::optional<DeclId> analyze_protected_body(Analyzer& a, const NodeRef& body, Symbol name) {
    Db& db = a.db;
    std::optional<DeclId> found;
    for (DeclId d : visible_decls(a, name)) {
        const TypeDeclData* t = db.decls[d].get_if<TypeDeclData>();
        if (!t) continue;
        const ProtectedDef* p = db.types[t->type].get_if<ProtectedDef>();
        // A type that already has a body is passed over, so a second body for it ends in the
        // diagnostic below.
        if (p && !p->body) {
            found = d;
            break;
        }
    }
    if (!found) {
        diag_at_node(a, body, Rule::Undeclared,
                     fmt::format("there is no protected type `{}` without a body to complete",
                                 db.text(name)),
                     "declare `type ... is protected` before its body", "5.6.3");
        return std::nullopt;
    }
    if (auto* slot = db.generic_protected_types.get(*found); slot && *slot && a.file_tree) {
        // The copied pointer keeps the record alive while the nested analyses below may change the
        // map.
        std::shared_ptr<GenericProtectedType> record = *slot;
        record->body_tree = a.file_tree;
        record->body_node = body.index();
        record->body_region = a.region;
        std::vector<RegionId> pending;
        // The list is moved out and its entry erased before the loop, so each waiting instance
        // gets its body once.
        if (auto* list = db.pending_protected_instances.get(*found)) pending = std::move(*list);
        db.pending_protected_instances.erase(*found);
        for (RegionId instance : pending) {
            size_t mark = diag_mark(a);
            SavedState s = enter(a, instance, record->file, record->library, record->body_tree);
            analyze_protected_body(a, record->body_tree->node(record->body_node), name);
            leave(a, std::move(s));
            // Diagnostics of these late bodies are dropped.
            diag_cut_back(a, mark);
        }
    }
    TypeId type = db.decls[*found].as<TypeDeclData>().type;
    RegionId declaration = db.types[type].as<ProtectedDef>().region;
    RegionId region = new_region(db, RegionKind::Protected, a.region);
    set_completes(db, region, declaration);
    // Set before the items are analysed, so the type already counts as completed while its own
    // body is being processed.
    db.types[type].as<ProtectedDef>().body = region;
    with_region(a, region, [&] { analyze_declarative_part(a, body); });
    return found;
}

std::optional<TypeId> instantiate_protected_type(Analyzer& a, const NodeRef& at, const NodeRef& name,
                                                 std::optional<NodeRef> generic_map, Span span) {
    Db& db = a.db;
    std::optional<DeclId> generic = resolve_selected_name(a, name);
    if (!generic) return std::nullopt;
    auto* slot = db.generic_protected_types.get(*generic);
    if (!slot || !*slot) {
        diag_at_node(a, name, Rule::WrongKind,
                     fmt::format("`{}` is not a generic protected type", source_text(name)),
                     std::nullopt, "5.6.4");
        return std::nullopt;
    }
    std::shared_ptr<GenericProtectedType> record = *slot;
    Symbol type_name = db.decls[*generic].name;
    // Once the body is known, its region is the parent, so names visible to the body can be found
    // from the instance too.
    RegionId parent = record->body_region.value_or(record->region);
    RegionId instance = new_region(db, RegionKind::Package, parent);
    if (!associate_generics(a, at, record->generics, record->defaults, record->decl_tree, instance,
                            generic_map_records(a, generic_map), true))
        return std::nullopt;

    size_t mark = diag_mark(a);
    SavedState s = enter(a, instance, record->file, record->library, record->decl_tree);
    // Must follow `enter`, which saves the old value; the declaration analysis clears the flag
    // again.
    a.instantiating_protected = true;
    ++a.quiet_depth;
    VEXA_CHECK(record->decl_node < record->decl_tree->tree.nodes.size(), "node index out of range");
    DeclId d = analyze_protected_type_declaration(a, record->decl_tree->node(record->decl_node),
                                                  type_name, span);
    if (record->body_tree) {
        a.file_tree = record->body_tree;
        analyze_protected_body(a, record->body_tree->node(record->body_node), type_name);
    } else {
        // The body has not been seen yet: analyze_protected_body completes this instance when it
        // comes.
        db.pending_protected_instances[*generic].push_back(instance);
    }
    --a.quiet_depth;
    std::optional<TypeId> result;
    if (const TypeDeclData* t = db.decls[d].get_if<TypeDeclData>()) result = t->type;
    leave(a, std::move(s));
    if (result) db.protected_instance_origins.insert_or_assign(*result, *generic);

    // Messages from inside the generic are folded into one at the instance: the first error is
    // quoted and the rest are cut back. Without an error, lesser diagnostics vanish as well.
    std::optional<std::string> first_error;
    for (size_t i = mark; i < a.diagnostics.size(); ++i)
        if (a.diagnostics[i].second.level == syntax::DiagLevel::Error) {
            first_error = a.diagnostics[i].second.message;
            break;
        }
    diag_cut_back(a, mark);
    if (first_error) {
        diag_at_node(a, at, Rule::Instance,
                     fmt::format("instantiating `{}` failed: {}", source_text(name), *first_error),
                     std::nullopt, "5.6.4");
        return std::nullopt;
    }
    return result;
}

}  // namespace vexa::sema
