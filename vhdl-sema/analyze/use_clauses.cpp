#include "vhdl-sema/analyze/use_clauses.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/node_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

bool subprogram_mentions_types(std::span<const TypeId> base_types, const Db& db,
                               const SubprogramData& subprogram) {
    auto in = [&](TypeId t) {
        return std::find(base_types.begin(), base_types.end(), t) != base_types.end();
    };
    SubprogramProfile p = subprogram_profile(db, subprogram);
    if (p.return_type && in(*p.return_type)) return true;
    return std::any_of(p.params.begin(), p.params.end(), in);
}

namespace {

// The base type of a type or subtype declaration.
std::optional<TypeId> declared_type(const Db& db, DeclId d) {
    const Decl& decl = db.decls[d];
    if (auto* t = decl.get_if<TypeDeclData>()) return base_type(db, t->type);
    if (auto* s = decl.get_if<SubtypeData>()) return base_type(db, s->type);
    return std::nullopt;
}

// From VHDL-2008, naming a type also makes its literals, units and operations visible.
void add_type_operations(const Db& db, RegionId region, std::vector<DeclId>& list) {
    std::vector<TypeId> types;
    for (DeclId d : list)
        if (auto t = declared_type(db, d)) types.push_back(*t);
    if (types.empty()) return;
    const Region& r = db.regions[region];
    std::vector<Symbol> op_names;
    for (DeclId d : r.decls) {
        const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
        if (s && s->is_predefined() && subprogram_mentions_types(types, db, *s))
            op_names.push_back(db.decls[d].name);
    }
    auto listed = [&](DeclId d) { return std::find(list.begin(), list.end(), d) != list.end(); };
    auto typed = [&](TypeId t) {
        return std::find(types.begin(), types.end(), base_type(db, t)) != types.end();
    };
    for (DeclId d : r.decls) {
        if (listed(d)) continue;
        const Decl& decl = db.decls[d];
        bool add = false;
        if (auto* lit = decl.get_if<EnumerationLiteralData>()) add = typed(lit->type);
        else if (auto* unit = decl.get_if<UnitData>()) add = typed(unit->type);
        else if (auto* s = decl.get_if<SubprogramData>()) {
            if (subprogram_mentions_types(types, db, *s))
                add = s->is_predefined() || std::find(op_names.begin(), op_names.end(),
                                                      decl.name) != op_names.end();
        }
        if (add) list.push_back(d);
    }
}

}  // namespace

std::optional<UseEntry> analyze_use_clause(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    if (node.kind() != NodeKind::SelectedName) {
        diag_at_node(a, node, Rule::WrongKind,
                     "a use clause needs a selected name, such as `ieee.std_logic_1164.all`",
                     std::nullopt, "12.4");
        return std::nullopt;
    }
    syntax::SelectedNameView view(node);
    auto suffix = view.suffix_token();
    auto prefix_node = view.prefix();
    if (!suffix || !prefix_node) return std::nullopt;
    uint32_t suffix_token = *suffix;
    std::optional<DeclId> prefix = resolve_selected_name(a, *prefix_node);
    if (!prefix) return std::nullopt;
    bool all = view.is_all();
    const Decl& pd = db.decls[*prefix];
    switch (pd.kind()) {
    case DeclKind::Library: {
        auto library = library_of_decl(db, *prefix);
        if (!library) return std::nullopt;
        if (all) return UseEntry::of_library(*library);
        Symbol suffix = intern_identifier(db, node.token_text(suffix_token));
        if (auto unit = find_library_unit(a, *library, suffix)) {
            report_obsolete_unit(a, node, *unit);
            return UseEntry::of_decls({*unit});
        }
        if (check_unit_dependency(a, node, *library, suffix)) return std::nullopt;
        std::string_view lib_name = db.text(db.libraries[*library].name);
        diag_at_node(a, node, Rule::Undeclared,
                     fmt::format("`{}` is not in library `{}`", db.text(suffix), lib_name),
                     fmt::format("check the spelling, or analyze the file that declares `{}` into "
                                 "library `{}` first",
                                 db.text(suffix), lib_name),
                     "12.4");
        return std::nullopt;
    }
    case DeclKind::Package: {
        RegionId region = pd.as<PackageData>().region;
        if (db.generic_packages.contains(*prefix)) {
            diag_at_node(a, *prefix_node, Rule::WrongKind,
                         fmt::format("`{}` is an uninstantiated package: a use clause cannot name "
                                     "its declarations",
                                     db.text(pd.name)),
                         "instantiate it (`package p is new ...`) and use the instance", "12.4");
            return std::nullopt;
        }
        if (all) return UseEntry::of_region(region);
        Symbol suffix = intern_identifier(db, node.token_text(suffix_token));
        auto names = db.regions[region].lookup(suffix);
        if (names.empty()) {
            diag_at_node(a, node, Rule::Undeclared,
                         fmt::format("`{}` is not declared in this package", db.text(suffix)),
                         std::nullopt, "12.4");
            return std::nullopt;
        }
        std::vector<DeclId> list(names.begin(), names.end());
        if (a.version >= VhdlVersion::Vhdl2008) add_type_operations(db, region, list);
        return UseEntry::of_decls(std::move(list));
    }
    default:
        diag_at_node(a, *prefix_node, Rule::WrongKind, "a use clause must name a library or a package",
                     std::nullopt, "12.4");
        return std::nullopt;
    }
}

void add_region_items(Analyzer& a, const NodeRef& use_clause) {
    for (NodeRef name : syntax::UseClauseView(use_clause).names())
        if (auto entry = analyze_use_clause(a, name)) add_use_entry(a.db, a.region, std::move(*entry));
}

void analyze_context_references(Analyzer& a, const NodeRef& reference) {
    Db& db = a.db;
    for (NodeRef name : syntax::ContextReferenceView(reference).names()) {
        std::optional<DeclId> d = resolve_selected_name(a, name);
        if (!d) continue;
        const ContextData* ctx = db.decls[*d].get_if<ContextData>();
        if (!ctx) {
            diag_at_node(a, name, Rule::WrongKind,
                         "a context reference must name a context declaration", std::nullopt,
                         "13.4");
            continue;
        }
        // Copies: adding to the current region may move the referenced region's lists.
        auto from_libraries = region_libraries(db, db.regions[ctx->region]);
        auto from_uses = region_uses(db, db.regions[ctx->region]);
        std::vector<LibraryId> libraries(from_libraries.begin(), from_libraries.end());
        std::vector<UseEntry> uses(from_uses.begin(), from_uses.end());
        if (!libraries.empty())
            own_clauses(db, a.region).libraries.append(libraries.begin(), libraries.end());
        ++db.change_counter;
        if (!uses.empty()) own_clauses(db, a.region).uses.append(uses.begin(), uses.end());
        ++db.change_counter;
    }
}

}  // namespace vexa::sema
