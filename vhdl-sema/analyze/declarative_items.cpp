/*
 * Walks the children of a node as declarations, hands each to the analyser for its kind and
 * collects the ids of what was declared. An item first passes the placement rules; one that breaks
 * them is reported and goes no further. The analysers declare into the region a.region names, so
 * the closing checks can read the finished region once the loop ends. Those checks report
 * subprograms, protected types, deferred constants and incomplete types that were never completed.
 * Along the way, the syntax of simple items may be handed to a releaser as soon as each has been
 * analysed.
 */
#include "vhdl-sema/analyze/declarative_items.h"

#include <utility>

#include <fmt/format.h>

#include "vhdl-sema/analyze/aliases.h"
#include "vhdl-sema/analyze/attribute_specs.h"
#include "vhdl-sema/analyze/components.h"
#include "vhdl-sema/analyze/configurations.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/psl.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/nested_units.h"
#include "vhdl-sema/analyze/objects.h"
#include "vhdl-sema/analyze/subprograms.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/syntax_release.h"
#include "vhdl-sema/analyze/types.h"
#include "vhdl-sema/analyze/use_clauses.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// The placement rules; true when the item was reported and is to be skipped.
bool misplaced(Analyzer& a, const NodeRef& item, RegionKind entry_kind) {
    RegionKind now = a.db.regions[a.region].kind;
    NodeKind k = item.kind();
    // This rule uses the region kind taken before the first item, while the rules below read the
    // kind of the current region.
    if (entry_kind == RegionKind::Subprogram && k == NodeKind::ComponentDecl) {
        diag_at_node(a, item, Rule::Misplaced, "a component cannot be declared in a subprogram",
                     std::nullopt, "4.3");
        return true;
    }
    // Both specifications apply to concurrent structure (component instances and guarded signals),
    // so regions of sequential code refuse them.
    if ((now == RegionKind::Subprogram || now == RegionKind::Process) &&
        (k == NodeKind::ConfigurationSpec || k == NodeKind::DisconnectionSpec)) {
        diag_at_node(a, item, Rule::Misplaced,
                     fmt::format("{} cannot appear in a process or subprogram",
                                 k == NodeKind::ConfigurationSpec
                                     ? "a configuration specification"
                                     : "a disconnection specification"),
                     "put it in the declarative part of the architecture, block or package", "11.3");
        return true;
    }
    // A region with completes set is itself a body, and subprogram bodies belong there. Without it
    // the region is the declaration, where only the specification may stand.
    if (k == NodeKind::SubprogramBody &&
        (now == RegionKind::Package || now == RegionKind::Protected) &&
        !a.db.regions[a.region].completes) {
        diag_at_node(a, item, Rule::Misplaced,
                     fmt::format("a subprogram body cannot appear in a {} declaration",
                                 now == RegionKind::Package ? "package" : "protected type"),
                     "declare the subprogram here and write its body in the body", "4.7");
        return true;
    }
    // Nested packages arrived with VHDL-2008. Under VHDL-2002, for instance, a package inside an
    // architecture is reported and skipped, so none of its names are declared.
    if ((k == NodeKind::PackageDecl || k == NodeKind::PackageBody) &&
        a.version < VhdlVersion::Vhdl2008) {
        diag_at_node(a, item, Rule::Misplaced,
                     "before VHDL-2008 a package is declared only as a library unit", std::nullopt,
                     "4.7");
        return true;
    }
    return false;
}

void analyze_use_clause_item(Analyzer& a, const NodeRef& item) {
    // One clause may list several names. Each is resolved by itself, so a name that gives no entry
    // does not stop those after it.
    for (NodeRef name : item.children())
        if (auto entry = analyze_use_clause(a, name)) add_use_entry(a.db, a.region, std::move(*entry));
}

// Returns nothing when the identifier or type mark is absent or the mark does not resolve; the
// attribute is then not declared.
std::optional<DeclId> analyze_attribute_declaration(Analyzer& a, const NodeRef& item) {
    auto name = own_identifier_token(item);
    if (!name) return std::nullopt;
    // The type mark is the first child node; the attribute's own name is a token of the item, not
    // a child.
    auto mark = nth_child(item, 0);
    if (!mark) return std::nullopt;
    std::optional<TypeId> type = resolve_type_mark(a, *mark);
    if (!type) return std::nullopt;
    // A forbidden type is reported but the attribute is still declared with it, so later uses of
    // the name find a declaration.
    if (auto forbidden = forbidden_type_class(a.db, *type))
        diag_at_node(a, item, Rule::WrongKind,
                     fmt::format("an attribute cannot be of {} type, nor have a subelement of one "
                                 "({})",
                                 *forbidden, type_display_name(a.db, *type)),
                     std::nullopt, "6.7");
    const syntax::Token& t = item.tree().tokens[*name];
    return declare_checked(a, a.region, intern_identifier(a.db, item.token_text(*name)),
                           Decl{Symbol{}, AttributeData{*type}, {}, {}}, t.start, t.end);
}

// File, signal and constant follow from the node kind alone. Variables share one node kind and are
// told apart by the keyword: `shared variable v : t;` gives SharedVariable, `variable v : t;`
// gives Variable.
ObjectClass object_class_of(const NodeRef& item) {
    switch (item.kind()) {
    case NodeKind::ConstantDecl:
        return ObjectClass::Constant;
    case NodeKind::SignalDecl:
        return ObjectClass::Signal;
    case NodeKind::FileDecl:
        return ObjectClass::File;
    default:
        return has_own_token(item, TokenKind::KwShared) ? ObjectClass::SharedVariable
                                                        : ObjectClass::Variable;
    }
}

// True for a subprogram that still needs a body. Declarations without SubprogramData, aliases
// among them, give false.
bool lacks_body(const Db& db, DeclId d, std::optional<Symbol> foreign) {
    const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
    if (!s || s->body.kind != SubprogramImplKind::None) return false;
    // Formal subprograms get their implementation from an association, and generic ones are kept
    // in a table of their own, so an empty body field means nothing for either.
    if (db.formal_subprograms.count(d) || db.generic_subprograms.count(d)) return false;
    // A `foreign` attribute on the subprogram says its implementation lies outside VHDL, so no
    // body is expected.
    if (foreign && find_attribute_value(db, *foreign, d)) return false;
    return true;
}

// Must run after the items of the region have been analysed, since a body may follow its
// declaration at any distance. It covers the current region and, when that region completes
// another, the declarations of the completed one.
void check_missing_bodies(Analyzer& a, const NodeRef& node) {
    const Db& db = a.db;
    std::string_view lib = db.text(db.libraries[a.library].name);
    // Subprograms of the standard libraries may be left without VHDL bodies, so units in these two
    // libraries skip all the checks below.
    if (lib == "std" || lib == "ieee") return;
    const Region& region = db.regions[a.region];
    // A package declaration legitimately leaves bodies open. They are looked for when the region
    // that completes it is checked.
    if (region.kind == RegionKind::Package) return;
    // The same holds for a protected type declaration; a protected body has completes set and goes
    // on.
    if (region.kind == RegionKind::Protected && !region.completes) return;
    // Empty when the symbol table holds no such name, in which case lacks_body leaves out the
    // attribute test.
    std::optional<Symbol> foreign = db.symbols.lookup("foreign");
    std::vector<DeclId> own(region.decls.begin(), region.decls.end());
    for (DeclId d : own)
        if (lacks_body(db, d, foreign))
            diag_at_span(a, db.decls[d].span, Rule::Undeclared,
                         fmt::format("subprogram `{}` is declared here but has no body",
                                     db.text(db.decls[d].name)),
                         std::nullopt, "4.2.1");
    // Protected types declared here (or in the package this body completes) without a body.
    auto check_protected = [&](std::span<const DeclId> decls) {
        for (DeclId d : decls) {
            const TypeDeclData* t = db.decls[d].get_if<TypeDeclData>();
            if (!t) continue;
            const ProtectedDef* p = db.types[t->type].get_if<ProtectedDef>();
            // The body link is on the type definition, so a body found in another region, such as
            // the package body, satisfies the declaration too.
            if (!p || p->body) continue;
            diag_at_span(a, db.decls[d].span, Rule::Undeclared,
                         fmt::format("protected type `{}` has no body",
                                     db.text(db.decls[d].name)),
                         fmt::format("write `type {} is protected body ... end protected body;` "
                                     "in the same declarative part (for a package, in its body)",
                                     db.text(db.decls[d].name)),
                         "5.6.3");
        }
    };
    // The region's own types are checked unless it is a protected body; the next step adds those
    // of the package being completed.
    if (region.kind != RegionKind::Protected) check_protected(region.decls);
    if (region.completes && db.regions[*region.completes].kind == RegionKind::Package)
        check_protected(db.regions[*region.completes].decls);
    if (region.completes && db.regions[*region.completes].kind == RegionKind::Package)
        for (DeclId d : db.regions[*region.completes].decls) {
            // A deferred constant counts as completed once the package's own declaration has a
            // default value. `constant c : integer;` in the package with no valued redeclaration
            // in the body leaves that field empty and is reported here.
            if (!db.deferred_constants.count(d)) continue;
            const ObjectData* o = db.decls[d].get_if<ObjectData>();
            if (o && !o->default_value)
                diag_at_span(a, db.decls[d].span, Rule::Undeclared,
                             fmt::format("deferred constant `{}` has no full declaration in the "
                                         "package body",
                                         db.text(db.decls[d].name)),
                             "declare it again with its value in the package body", "4.8");
        }
    // For a protected body, a package body or an architecture, the subprograms of the completed
    // region are due as well. The message goes to the node being analysed, because that is where
    // the body is absent, not to the declaration.
    if (region.completes) {
        const auto& completed = db.regions[*region.completes].decls;
        std::vector<DeclId> linked(completed.begin(), completed.end());
        for (DeclId d : linked)
            if (lacks_body(db, d, foreign))
                diag_at_node(a, node, Rule::Undeclared,
                             fmt::format("subprogram `{}` of the declaration has no body here",
                                         db.text(db.decls[d].name)),
                             std::nullopt, "4.2.1");
    }
}

// Takes the declarations gathered by the loop, not the region's list. The type's kind is read at
// the end, so `type cell;` followed later by its full declaration is no longer Incomplete and
// passes.
void check_incomplete_types(Analyzer& a, const std::vector<DeclId>& declared) {
    const Db& db = a.db;
    for (DeclId d : declared) {
        const TypeDeclData* t = db.decls[d].get_if<TypeDeclData>();
        if (!t || db.types[t->type].kind() != TypeKind::Incomplete) continue;
        std::string_view name = db.text(db.decls[d].name);
        diag_at_span(a, db.decls[d].span, Rule::Undeclared,
                     fmt::format("incomplete type `{}` has no full type declaration in this "
                                 "declarative part",
                                 name),
                     fmt::format("declare `type {} is ...` after it, in the same declarative part",
                                 name),
                     "5.4.2");
    }
}

// Whether an item's syntax can go once the item is analysed: the items that declare objects,
// types other than protected ones, subtypes, aliases, attributes, components and subprogram
// specifications, and use clauses.
bool releasable_item(const NodeRef& item) {
    // Kinds not named here keep their syntax: subprogram bodies, nested packages, instantiations,
    // configuration specifications and files, among others. A new item kind is therefore kept
    // until it is added to the list.
    switch (item.kind()) {
    case NodeKind::UseClause:
    case NodeKind::ConstantDecl:
    case NodeKind::SignalDecl:
    case NodeKind::VariableDecl:
    case NodeKind::SubtypeDecl:
    case NodeKind::AliasDecl:
    case NodeKind::AttributeDecl:
    case NodeKind::AttributeSpec:
    case NodeKind::ComponentDecl:
    case NodeKind::SubprogramDecl:
        return true;
    // A type declaration qualifies unless one of its children is a protected type declaration or
    // body.
    case NodeKind::TypeDecl:
        for (NodeRef c : item.children())
            if (c.kind() == NodeKind::ProtectedTypeDecl || c.kind() == NodeKind::ProtectedTypeBody)
                return false;
        return true;
    default:
        return false;
    }
}

// Hands an analysed item to the releaser as the loop over the items moves on. Its syntax is
// kept when a record now holds the file or a configuration specification keeps a node.
struct ItemRelease {
    // Null when the item may not be released; the destructor then does nothing and the two counts
    // are unused.
    SyntaxReleaser* releaser;
    const Analyzer& a;
    uint32_t node;
    // The number of owners of the file tree before the item was analysed. A different number
    // afterwards means a record has taken or dropped a share of it.
    long holders;
    size_t config_regions;
    // Runs at the end of the loop turn, after the switch, whichever case was taken. The second
    // argument asks for the syntax to be kept: with 3 owners before and 4 after, or one more entry
    // in region_config_specs, it is true.
    ~ItemRelease() {
        if (!releaser) return;
        releaser->done(node, a.file_tree.use_count() != holders ||
                                 a.db.region_config_specs.size() != config_regions);
    }
};

}  // namespace

// The release_items flag is taken and cleared before the loop, so a call made from within an
// item's analysis finds it false. The releaser is also dropped when the node belongs to a tree
// other than the current file's.
std::vector<DeclId> analyze_declarative_part(Analyzer& a, const NodeRef& node) {
    std::vector<DeclId> declared;
    RegionKind entry_kind = a.db.regions[a.region].kind;
    // Nested declarative parts keep their syntax.
    SyntaxReleaser* releaser =
        std::exchange(a.release_items, false) && a.file_tree && &a.file_tree->tree == &node.tree()
            ? a.syntax_releaser
            : nullptr;
    for (NodeRef item : node.children()) {
        // Skipping comes before the release guard is built, so a misplaced item is not handed to
        // the releaser.
        if (misplaced(a, item, entry_kind)) continue;
        SyntaxReleaser* item_releaser = releaser && releasable_item(item) ? releaser : nullptr;
        // The counts have to be taken before the analysis for the guard to notice a change. It
        // must also live until the end of the loop body, hence a named local.
        ItemRelease release{item_releaser, a, item.index(),
                            item_releaser ? a.file_tree.use_count() : 0,
                            item_releaser ? a.db.region_config_specs.size() : 0};
        switch (item.kind()) {
        case NodeKind::UseClause:
            analyze_use_clause_item(a, item);
            break;
        case NodeKind::TypeDecl:
        case NodeKind::SubtypeDecl: {
            // Remembers where the diagnostics stand, so that a failure below is judged only by
            // what this item adds.
            size_t mark = diag_mark(a);
            auto d = item.kind() == NodeKind::TypeDecl ? analyze_type_definition(a, item)
                                                       : analyze_subtype_declaration(a, item);
            // When nothing was declared and an error was reported, the name is remembered as
            // failed, which keeps later uses from being reported as undeclared.
            if (d) declared.push_back(*d);
            else note_failed_declaration(a, item, mark);
            break;
        }
        case NodeKind::AttributeDecl:
            if (auto d = analyze_attribute_declaration(a, item)) declared.push_back(*d);
            break;
        case NodeKind::ConstantDecl:
        case NodeKind::SignalDecl:
        case NodeKind::VariableDecl:
        case NodeKind::FileDecl: {
            // One item can declare several objects: `signal a, b : bit;` adds two ids to the
            // result, in source order.
            auto ds = analyze_object_declaration(a, item, object_class_of(item));
            declared.insert(declared.end(), ds.begin(), ds.end());
            break;
        }
        case NodeKind::AliasDecl: {
            auto ds = analyze_alias_declaration(a, item);
            declared.insert(declared.end(), ds.begin(), ds.end());
            break;
        }
        case NodeKind::AttributeSpec:
            analyze_attribute_specification(a, item);
            break;
        case NodeKind::SubprogramDecl:
        case NodeKind::SubprogramBody:
            // The last argument tells the shared analyser whether it has a body or only a
            // specification.
            if (auto d = analyze_subprogram(a, item, item.kind() == NodeKind::SubprogramBody))
                declared.push_back(*d);
            break;
        case NodeKind::PackageInstantiation:
            if (auto d = analyze_package_instantiation(a, item, false)) declared.push_back(*d);
            break;
        case NodeKind::SubprogramInstantiation:
            if (auto d = analyze_subprogram_instantiation(a, item)) declared.push_back(*d);
            break;
        case NodeKind::PackageDecl:
            if (auto d = analyze_nested_package(a, item)) declared.push_back(*d);
            break;
        // Bodies and specifications complete or annotate something declared elsewhere, so cases
        // like this one add nothing to the result.
        case NodeKind::PackageBody:
            analyze_nested_package_body(a, item);
            break;
        case NodeKind::GroupDecl:
            if (auto d = analyze_group_declaration(a, item)) declared.push_back(*d);
            break;
        case NodeKind::ModeViewDecl:
            if (auto d = analyze_mode_view_declaration(a, item)) declared.push_back(*d);
            break;
        case NodeKind::DisconnectionSpec:
            analyze_disconnection_specification(a, item);
            break;
        case NodeKind::ConfigurationSpec:
            analyze_configuration_specification(a, item);
            break;
        case NodeKind::ComponentDecl:
            if (auto d = analyze_component_declaration(a, item)) declared.push_back(*d);
            break;
        case NodeKind::PslDefaultClock:
            // PSL items can stand among declarations or among statements. Those in the statement
            // part are left alone here, so that they are not taken as declarations.
            if (!psl_item_in_statement_part(node, item)) analyze_psl_default_clock(a, item);
            break;
        case NodeKind::PslDecl:
            if (!psl_item_in_statement_part(node, item)) analyze_psl_declaration(a, item);
            break;
        default:
            // Items whose analysis is not built yet are passed over, like statements.
            break;
        }
    }
    // Both checks need the whole part: a body or full type may be the last item, so neither can
    // move into the loop.
    check_missing_bodies(a, node);
    check_incomplete_types(a, declared);
    return declared;
}

}  // namespace vexa::sema
