#include "vhdl-sema/analyze/selected_names.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/aliases.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/libraries/builtin_sources.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

std::optional<LibraryId> library_of_decl(const Db& db, DeclId decl) {
    for (uint32_t i = 0; i < db.libraries.size(); ++i)
        if (db.libraries[LibraryId(i)].decl == decl) return LibraryId(i);
    return std::nullopt;
}

std::optional<DeclId> find_library_unit(Analyzer& a, LibraryId library, Symbol name) {
    {
        const auto& units = a.db.libraries[library].units;
        if (auto it = units.find(name); it != units.end()) return it->second;
    }
    if (a.loader) {
        DiagList loaded = a.loader(a.db, library, name);
        for (auto& d : loaded) a.diagnostics.push_back(std::move(d));
    }
    const auto& units = a.db.libraries[library].units;
    if (auto it = units.find(name); it != units.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> unit_qualified_name(const Db& db, DeclId decl) {
    RegionId region = db.decls[decl].region;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const DesignLibrary& lib = db.libraries[LibraryId(i)];
        // Sorted for a deterministic answer when several units share a region.
        std::vector<std::pair<uint32_t, DeclId>> units;
        for (const auto& [sym, unit] : lib.units) units.emplace_back(unit.value, unit);
        std::sort(units.begin(), units.end());
        for (const auto& [raw, unit] : units) {
            const PackageData* p = db.decls[unit].get_if<PackageData>();
            if (p && p->region == region)
                return fmt::format("{}.{}", db.text(lib.name), db.text(db.decls[unit].name));
        }
    }
    return std::nullopt;
}

namespace {

// Follows aliases and object aliases whose aliased name is a plain object name.
DeclId resolve_object_aliases(const Db& db, DeclId d) {
    for (uint32_t steps = 0; steps <= db.decls.size(); ++steps) {
        d = resolve_aliases(db, d);
        const ObjectAliasData* oa = db.decls[d].get_if<ObjectAliasData>();
        if (!oa) return d;
        const AnalyzedExpr& e = db.exprs[oa->target];
        if (e.kind != AnalyzedExprKind::Name) return d;
        d = e.decl();
    }
    return d;
}

void add_reference(Analyzer& a, const NodeRef& node, uint32_t token, DeclId decl) {
    if (a.quiet()) return;
    const syntax::Token& t = node.tree().tokens[token];
    a.references.push_back(NameReference{t.start, t.end, decl});
}

std::string empty_library_hint(const Db& db, LibraryId library) {
    std::string name(db.text(db.libraries[library].name));
    std::string lower = ascii_lower(name);
    auto starts = [&](std::string_view p) { return lower.rfind(p, 0) == 0; };
    if (starts("uvvm_") || starts("bitvis_"))
        return fmt::format("library `{}` has no design units yet: compile {} once from your copy "
                           "with `vexa lib compile {} FOLDER`, or analyze its sources before the "
                           "files that use it",
                           name, "UVVM", "uvvm");
    if (lower == "osvvm" || starts("osvvm_"))
        return fmt::format("library `{}` has no design units yet: compile {} once from your copy "
                           "with `vexa lib compile {} FOLDER`, or analyze its sources before the "
                           "files that use it",
                           name, "OSVVM", "osvvm");
    return fmt::format("library `{}` has no design units yet: analyze its sources into it first, "
                       "before the files that use it",
                       name);
}

// Whether the library's units come on demand from the built-in texts or compiled-library
// records: its unit table may then be empty without anything being missing.
bool library_loads_on_demand(const Db& db, LibraryId library) {
    std::string_view name = db.text(db.libraries[library].name);
    if (name == "std" || name == "ieee") return true;
    if (db.library_records)
        for (const LibraryRecordRow& row : *db.library_records)
            if (row.library == name) return true;
    return false;
}

bool library_has_failed_unit(const Db& db, LibraryId library) {
    for (const auto& [key, failed] : db.failed_units)
        if (key.first == library) return true;
    return false;
}

}  // namespace

bool report_use_conflict(Analyzer& a, const NodeRef& node, Symbol name,
                         std::span<const DeclId> decls) {
    const Db& db = a.db;
    if (decls.size() < 2) return false;
    for (DeclId d : decls)
        if (is_overloadable(db, d)) return false;
    DeclId first = resolve_object_aliases(db, decls[0]);
    bool all_same = true;
    for (DeclId d : decls)
        if (resolve_object_aliases(db, d) != first) all_same = false;
    if (all_same) return false;
    std::vector<std::string> described;
    for (DeclId d : decls) described.push_back(unit_qualified_name(db, d).value_or("?"));
    diag_at_node(a, node, Rule::UseConflict,
                 fmt::format("`{}` is made visible by more than one use clause ({}), so neither "
                             "is visible",
                             db.text(name), fmt::join(described, " and ")),
                 fmt::format("name the one you mean, such as `{}.{}`", described[0], db.text(name)),
                 "12.4");
    return true;
}

std::optional<DeclId> resolve_selected_name(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    DepthGuard guard(a.depth_budget);
    if (!guard) {
        a.diagnostics.emplace_back(a.file, nested_too_deeply(node_span(node.tree(), node.index())));
        return std::nullopt;
    }
    switch (node.kind()) {
    case NodeKind::SimpleName: {
        auto token = syntax::SimpleNameView(node).token();
        if (!token) return std::nullopt;
        Symbol name = intern_identifier(db, node.token_text(*token));
        std::vector<DeclId> found = visible_decls(a, name);
        if (found.empty()) {
            if (declaration_failed(a, name)) return std::nullopt;
            // A library (ieee is built in) is visible only through a library clause.
            bool library = find_library(db, name).has_value() || db.text(name) == "ieee";
            diag_at_node(a, node, Rule::Undeclared,
                         fmt::format("`{}` is not declared", db.text(name)),
                         library ? fmt::format("`{}` is a library: add `library {};` before the "
                                               "unit",
                                               db.text(name), db.text(name))
                                 : "check the spelling, or add the library or use clause that "
                                   "declares it",
                         library ? "13.2" : "12.3");
            return std::nullopt;
        }
        if (found.size() > 1 && report_use_conflict(a, node, name, found)) return std::nullopt;
        add_reference(a, node, *token, found[0]);
        return found[0];
    }
    case NodeKind::SelectedName: {
        syntax::SelectedNameView view(node);
        auto suffix_token = view.suffix_token();
        if (!suffix_token) return std::nullopt;
        Symbol suffix = intern_identifier(db, node.token_text(*suffix_token));
        auto prefix_node = view.prefix();
        if (!prefix_node) return std::nullopt;
        std::optional<DeclId> prefix = resolve_selected_name(a, *prefix_node);
        if (!prefix) return std::nullopt;
        DeclId p = resolve_aliases(db, *prefix);
        std::optional<DeclId> found;
        std::optional<LibraryId> library;
        auto first_in = [&](RegionId r) -> std::optional<DeclId> {
            auto list = db.regions[r].lookup(suffix);
            if (list.empty()) return std::nullopt;
            return list[0];
        };
        const Decl& pd = db.decls[p];
        switch (pd.kind()) {
        case DeclKind::Library:
            library = library_of_decl(db, p);
            if (library) found = find_library_unit(a, *library, suffix);
            if (found) report_obsolete_unit(a, node, *found);
            break;
        case DeclKind::Package: {
            // A package body's name inside the body also names what its package declares.
            std::optional<RegionId> r = pd.as<PackageData>().region;
            for (int guard = 0; r && !found && guard < 8; ++guard) {
                found = first_in(*r);
                r = db.regions[*r].completes;
            }
            break;
        }
        case DeclKind::Entity:
        case DeclKind::Architecture:
        case DeclKind::Subprogram:
            if (prefix_node->kind() == NodeKind::SimpleName) {
                std::optional<RegionId> r;
                if (auto* e = pd.get_if<EntityData>()) r = e->region;
                if (auto* ar = pd.get_if<ArchitectureData>()) r = ar->region;
                if (auto* s = pd.get_if<SubprogramData>()) r = s->scope;
                if (r) found = first_in(*r);
            }
            break;
        case DeclKind::Label:
            if (auto it = db.label_regions.find(p); it != db.label_regions.end())
                found = first_in(it->second);
            break;
        default:
            break;
        }
        if (found) {
            add_reference(a, node, *suffix_token, *found);
            return found;
        }
        if (library && check_unit_dependency(a, node, *library, suffix)) return std::nullopt;
        // A library named by another name (`work`) is shown by both.
        Symbol shown = pd.name;
        if (library && prefix_node->kind() == NodeKind::SimpleName)
            if (auto t = syntax::SimpleNameView(*prefix_node).token())
                shown = intern_identifier(db, prefix_node->token_text(*t));
        std::string where = fmt::format("`{}`", db.text(shown));
        if (library && db.libraries[*library].name != shown)
            where = fmt::format("`{}` (library `{}`)", db.text(shown),
                                db.text(db.libraries[*library].name));
        std::optional<std::string> help;
        if (library && db.libraries[*library].units.empty() &&
            !library_has_failed_unit(db, *library) && !library_loads_on_demand(db, *library))
            help = empty_library_hint(db, *library);
        if (library)
            if (auto first = builtin_first_version(db.text(db.libraries[*library].name),
                                                   db.text(suffix)))
                help = fmt::format("package `{}` is part of {}: analyse with `--std {}`",
                                   db.text(suffix), syntax::version_display_name(*first),
                                   syntax::version_year_text(*first).substr(2));
        diag_at_node(a, node, Rule::Undeclared,
                     fmt::format("`{}` is not declared in {}", db.text(suffix), where),
                     std::move(help), "8.3");
        return std::nullopt;
    }
    case NodeKind::Signature:
        return resolve_signature(a, node);
    default:
        diag_at_node(a, node, Rule::WrongKind,
                     "expected the name of a library, design unit or package item", std::nullopt,
                     "8.1");
        return std::nullopt;
    }
}

}  // namespace vexa::sema
