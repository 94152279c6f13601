#include "vhdl-sema/analyze/library_units.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/declarative_items.h"
#include "vhdl-sema/analyze/standard_package.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/interface_lists.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

struct UnitName {
    Symbol name;
    uint32_t start = 0, end = 0;
};

std::optional<UnitName> unit_name(Analyzer& a, const NodeRef& unit) {
    auto token = own_identifier_token(unit);
    if (!token) return std::nullopt;
    const syntax::Token& t = unit.tree().tokens[*token];
    return UnitName{intern_identifier(a.db, unit.token_text(*token)), t.start, t.end};
}

}  // namespace

void inherit_unit_context(Db& db, RegionId target, RegionId source) {
    // The context regions around `source` up to the first one the target lies in (a shared
    // implicit context), innermost first.
    std::vector<RegionId> target_chain;
    for (std::optional<RegionId> r = target; r && target_chain.size() <= db.regions.size();
         r = db.regions[*r].parent)
        target_chain.push_back(*r);
    auto in_target_chain = [&](RegionId r) {
        return std::find(target_chain.begin(), target_chain.end(), r) != target_chain.end();
    };
    std::vector<RegionId> sources;
    for (std::optional<RegionId> r = db.regions[source].parent;
         r && !in_target_chain(*r) && sources.size() <= db.regions.size();
         r = db.regions[*r].parent)
        sources.push_back(*r);
    // Clauses the unit already has (the implicit ones, say) are not copied again.
    const size_t own_libraries = region_libraries(db, db.regions[target]).size();
    const size_t own_uses = region_uses(db, db.regions[target]).size();
    auto has = [&](auto list_of, size_t own, const auto& x) {
        for (size_t i = 0; i < target_chain.size(); ++i) {
            auto list = list_of(db.regions[target_chain[i]]);
            auto end = i == 0 ? list.begin() + std::ptrdiff_t(own) : list.end();
            if (std::find(list.begin(), end, x) != end) return true;
        }
        return false;
    };
    auto libraries_of = [&](const Region& r) { return region_libraries(db, r); };
    auto uses_of = [&](const Region& r) { return region_uses(db, r); };
    for (RegionId s : sources) {
        auto source_libraries = region_libraries(db, db.regions[s]);
        auto source_uses = region_uses(db, db.regions[s]);
        std::vector<LibraryId> libraries(source_libraries.begin(), source_libraries.end());
        std::vector<UseEntry> uses(source_uses.begin(), source_uses.end());
        for (LibraryId l : libraries)
            if (!has(libraries_of, own_libraries, l))
                own_clauses(db, target).libraries.push_back(l);
        for (const UseEntry& u : uses)
            if (!has(uses_of, own_uses, u)) own_clauses(db, target).uses.push_back(u);
    }
    ++db.change_counter;
}

std::optional<DeclId> find_primary(Analyzer& a, const NodeRef& name_node, Symbol name,
                                   std::string_view kind_word, std::string_view help) {
    std::optional<DeclId> found = find_library_unit(a, a.library, name);
    if (!found) {
        if (check_unit_dependency(a, name_node, a.library, name)) return std::nullopt;
        diag_at_node(a, name_node, Rule::Undeclared,
                     fmt::format("{} `{}` is not in library `{}`", kind_word, a.db.text(name),
                                 a.db.text(a.db.libraries[a.library].name)),
                     std::string(help), "13.5");
        return std::nullopt;
    }
    report_obsolete_unit(a, name_node, *found);
    if (!a.quiet()) {
        auto tokens = name_node.own_significant_tokens();
        if (!tokens.empty()) {
            const syntax::Token& t = name_node.tree().tokens[tokens.front()];
            a.references.push_back(NameReference{t.start, t.end, *found});
        }
    }
    return found;
}

// The interface list of a unit's generic or port clause, analysed into the current region.
static std::vector<DeclId> analyze_clause_list(Analyzer& a, const NodeRef& unit,
                                               NodeKind clause_kind, InterfaceKind kind) {
    auto clause = first_child_of_kind(unit, clause_kind);
    if (!clause) return {};
    auto list = first_child_of_kind(*clause, NodeKind::InterfaceList);
    if (!list) return {};
    return analyze_interface_list(a, *list, kind);
}

void analyze_package_declaration(Analyzer& a, const NodeRef& unit) {
    auto name = unit_name(a, unit);
    if (!name) return;
    RegionId region = new_region(a.db, RegionKind::Package, a.region);
    DeclId decl =
        declare_checked(a, kLibraryRegion, name->name,
                        Decl{Symbol{}, PackageData{region, {}}, {}, {}}, name->start, name->end);
    replace_library_unit(a.db, a.library, name->name, decl);
    // The package's own name is visible inside it, from its context region so that `use`
    // clauses of the package do not export it.
    declare_checked(a, a.region, name->name, Decl{Symbol{}, AliasData{decl}, {}, {}}, name->start,
                    name->end);
    a.region = region;
    bool standard = is_standard_package(a.db, a.library, name->name);
    if (standard) a.db.standard_types.standard_region = region;
    if (auto generics = first_child_of_kind(unit, NodeKind::GenericClause);
        generics && a.version < VhdlVersion::Vhdl2008)
        diag_at_node(a, *generics, Rule::Unsupported, "a package with generics needs VHDL-2008",
                     std::nullopt, "4.7");
    RegionId enclosing = a.db.regions[region].parent.value_or(kRootRegion);
    bool generic = first_child_of_kind(unit, NodeKind::GenericClause).has_value();
    if (generic) a.formal_subprogram_defaults = {};
    std::vector<DeclId> formals = analyze_clause_list(a, unit, NodeKind::GenericClause, InterfaceKind::Generic);
    // A generic package keeps its syntax as a template, the standard package its types' spans.
    a.release_items = !generic && !standard;
    analyze_declarative_part(a, unit);
    if (standard) finish_standard_package(a);
    if (generic) register_generic_package_template(a, decl, unit.index(), enclosing, std::move(formals));
}

void analyze_package_body(Analyzer& a, const NodeRef& unit) {
    auto name = unit_name(a, unit);
    if (!name) return;
    std::optional<DeclId> package;
    {
        // The body names its package with its own identifier.
        package = find_library_unit(a, a.library, name->name);
        if (!package) {
            if (check_unit_dependency(a, unit, a.library, name->name)) return;
            diag_at_span(a, Span{name->start, name->end}, Rule::Undeclared,
                         fmt::format("package `{}` is not in library `{}`",
                                     a.db.text(name->name),
                                     a.db.text(a.db.libraries[a.library].name)),
                         "analyze the package before its body", "13.5");
            return;
        }
        report_obsolete_unit(a, unit, *package);
    }
    const PackageData* pd = a.db.decls[*package].get_if<PackageData>();
    if (!pd) {
        diag_at_span(a, Span{name->start, name->end}, Rule::WrongKind,
                     fmt::format("`{}` is not a package", a.db.text(name->name)), std::nullopt,
                     "4.8");
        return;
    }
    // The body's name names its package.
    if (!a.quiet()) a.references.push_back(NameReference{name->start, name->end, *package});
    RegionId package_region = pd->region;
    RegionId context = a.region;
    inherit_unit_context(a.db, context, package_region);
    RegionId region = new_region(a.db, RegionKind::PackageBody, context);
    set_completes(a.db, region, package_region);
    DeclId decl =
        declare_checked(a, context, name->name, Decl{Symbol{}, PackageData{region, {}}, {}, {}},
                        name->start, name->end);
    set_library_package_body(a.db, a.library, name->name, decl);
    a.region = region;
    analyze_declarative_part(a, unit);
    instantiate_package_body(a, *package, unit.index(), context);
}

void analyze_package_instantiation_unit(Analyzer& a, const NodeRef& unit) {
    analyze_package_instantiation(a, unit, true);
}

}  // namespace vexa::sema
