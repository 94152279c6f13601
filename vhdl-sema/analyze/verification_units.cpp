#include "vhdl-sema/analyze/verification_units.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/concurrent.h"
#include "vhdl-sema/analyze/configurations.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/unit_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

using UnitKey = std::pair<LibraryId, Symbol>;

constexpr const char* kNoInstanceHelp =
    "name the path from the top entity through instance, block and generate labels (a for "
    "generate's with its index, `g(1)`), all analyzed before";

bool same_label(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

std::string written_text(const NodeRef& node) {
    Span s = node_span(node.tree(), node.index());
    return std::string(node.text().substr(s.start, s.end - s.start));
}

std::string_view library_name(const Analyzer& a) {
    return a.db.text(a.db.libraries[a.library].name);
}

bool is_name(NodeKind k) {
    return k == NodeKind::SimpleName || k == NodeKind::SelectedName ||
           k == NodeKind::CallOrIndexName;
}

// The binding name of a unit's header when it names an entity (`e` or `e(a)`), which binds the
// unit by its declaration.
bool bound_by_declaration(const NodeRef& unit) {
    auto bound = syntax::VerificationUnitView(unit).bound_unit();
    return bound &&
           (bound->kind() == NodeKind::SimpleName || bound->kind() == NodeKind::CallOrIndexName);
}

// The Analyzer switched to another parsed file (diagnostics carry that file) and back. Name
// references made in the other file are dropped: the reference list belongs to this file.
class SourceSwitch {
public:
    SourceSwitch(Analyzer& a, const std::shared_ptr<const SourceRecord>& source)
        : a_(a), tree_(a.file_tree), file_(a.file), version_(a.version),
          references_(a.references.size()) {
        if (!source || source == a.file_tree) return;
        switched_ = true;
        a.file_tree = source;
        a.file = source->file;
        a.version = source->version;
    }
    ~SourceSwitch() {
        if (!switched_) return;
        a_.file_tree = std::move(tree_);
        a_.file = file_;
        a_.version = version_;
        if (a_.references.size() > references_) a_.references.resize(references_);
    }
    SourceSwitch(const SourceSwitch&) = delete;
    SourceSwitch& operator=(const SourceSwitch&) = delete;

private:
    Analyzer& a_;
    std::shared_ptr<const SourceRecord> tree_;
    FileId file_;
    VhdlVersion version_;
    size_t references_;
    bool switched_ = false;
};

void append_part(ConcurrentPart& to, ConcurrentPart from) {
    to.declarations.append(from.declarations.begin(), from.declarations.end());
    to.statements.append(std::make_move_iterator(from.statements.begin()),
                         std::make_move_iterator(from.statements.end()));
}

// The architecture's statement part: its own followed by the joined units'.
void rebuild_joined_part(Db& db, DeclId architecture, const ArchitectureVunits& joined) {
    bool joins = std::any_of(joined.units.begin(), joined.units.end(),
                             [](const JoinedVunit& u) { return u.part != nullptr; });
    if (!joins) {
        set_statement_part(db, architecture, joined.own);
        return;
    }
    ConcurrentPart part = joined.own ? db.statement_parts[*joined.own] : ConcurrentPart{};
    for (const JoinedVunit& u : joined.units)
        if (u.part) append_part(part, *u.part);
    store_statement_part(db, architecture, std::move(part));
}

// Takes back what an earlier analysis of the unit bound: a unit analysed again replaces its
// former bindings instead of adding to them.
void forget_bindings(Db& db, const UnitKey& key) {
    std::erase_if(db.vunit_bindings, [&](const VunitBinding& b) {
        return b.library == key.first && b.unit == key.second;
    });
    std::vector<DeclId> changed;
    for (auto& [arch, joined] : db.architecture_vunits) {
        size_t before = joined.units.size();
        std::erase_if(joined.units, [&](const JoinedVunit& u) {
            return u.library == key.first && u.unit == key.second;
        });
        if (joined.units.size() != before) changed.push_back(arch);
    }
    for (DeclId arch : changed) rebuild_joined_part(db, arch, db.architecture_vunits[arch]);
}

void join_to_architecture(Db& db, DeclId architecture, const UnitKey& key, ConcurrentPart part) {
    auto it = db.architecture_vunits.find(architecture);
    if (it == db.architecture_vunits.end()) {
        OptionalId<PartId> own = statement_part_id(db, architecture);
        if (!own) return;
        it = db.architecture_vunits.insert_or_assign(architecture, ArchitectureVunits{own, {}}).first;
    }
    it->second.units.push_back(
        JoinedVunit{key.first, key.second, std::make_shared<const ConcurrentPart>(std::move(part))});
    rebuild_joined_part(db, architecture, it->second);
}

// The first identifier of a name node's own tokens (a selected name's suffix).
std::optional<Symbol> own_name_symbol(Analyzer& a, const NodeRef& name) {
    auto token = own_identifier_token(name);
    if (!token) return std::nullopt;
    return intern_identifier(a.db, name.token_text(*token));
}

const VunitSource* find_source(const Db& db, LibraryId library, Symbol name) {
    auto it = db.vunit_sources.find({library, name});
    return it == db.vunit_sources.end() ? nullptr : &it->second;
}

// The names of the unit's inherit clauses, in order.
std::vector<NodeRef> inherited_names(const NodeRef& unit) {
    std::vector<NodeRef> names;
    for (NodeRef child : unit.children())
        if (child.kind() == NodeKind::InheritClause)
            for (NodeRef name : child.children())
                if (is_name(name.kind())) names.push_back(name);
    return names;
}

// Analyses the units that `unit` inherits, directly or through the units it inherits, each once
// and before the units that inherit it.
void bind_inherited(Analyzer& a, const NodeRef& unit, std::vector<UnitKey>& seen,
                    ConcurrentPart& result) {
    for (const NodeRef& name : inherited_names(unit)) {
        auto symbol = own_name_symbol(a, name);
        if (!symbol) continue;
        UnitKey key{a.library, *symbol};
        const VunitSource* source = find_source(a.db, a.library, *symbol);
        if (!source) {
            diag_at_node(a, name, Rule::Undeclared,
                         fmt::format("verification unit `{}` is not in library `{}`",
                                     a.db.text(*symbol), library_name(a)),
                         "analyze it before the units that inherit it", "13.1");
            continue;
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        VunitSource copy = *source;
        SourceSwitch sw(a, copy.file);
        if (!a.file_tree) continue;
        NodeRef inherited = a.file_tree->node(copy.node);
        bind_inherited(a, inherited, seen, result);
        append_part(result, analyze_block_items(a, inherited));
    }
}

// Binding to `e` or `e(a)`.
void bind_to_entity(Analyzer& a, const NodeRef& unit, const NodeRef& name, const UnitKey& key,
                    RegionId context) {
    Db& db = a.db;
    auto unsupported = [&] {
        diag_at_node(a, name, Rule::Unsupported, "a verification unit bound to an instance path",
                     "bind it to the entity: `vunit v (e)` or `vunit v (e(a))`", "13.1");
    };
    NodeRef entity_node = name;
    std::optional<std::string> architecture_text;
    if (name.kind() == NodeKind::CallOrIndexName) {
        syntax::CallOrIndexNameView call(name);
        auto prefix = call.prefix();
        if (!prefix || prefix->kind() != NodeKind::SimpleName || !call.association_list())
            return unsupported();
        entity_node = *prefix;
        int simple = 0;
        for (NodeRef element : call.arguments()) {
            auto actual = syntax::AssociationElementView(element).actual();
            if (!actual || actual->kind() != NodeKind::SimpleName) continue;
            ++simple;
            if (auto t = own_identifier_token(*actual))
                architecture_text = std::string(actual->token_text(*t));
        }
        if (simple > 1) return unsupported();
    }
    auto entity_token = own_identifier_token(entity_node);
    if (!entity_token) return;
    std::string_view entity_text = entity_node.token_text(*entity_token);
    std::optional<Symbol> entity = find_name(db, entity_text);
    const DesignLibrary& work = db.libraries[a.library];
    std::optional<DeclId> arch;
    if (entity) {
        if (!architecture_text)
            arch = latest_architecture(db, work, *entity);
        else if (std::optional<Symbol> arch_name = find_name(db, *architecture_text))
            arch = library_architecture(db, work, *entity, *arch_name);
    }
    if (!arch) {
        // An entity whose analysis failed is reported as such, pointing at its file.
        if (entity && check_unit_dependency(a, name, a.library, *entity)) return;
        diag_at_node(a, name, Rule::Undeclared,
                     fmt::format("no architecture of `{}` in library `{}` to bind the "
                                 "verification unit to",
                                 entity ? std::string(db.text(*entity)) : ascii_lower(entity_text),
                                 library_name(a)),
                     "analyze the design unit before its verification units", "13.1");
        return;
    }
    auto part = bind_verification_unit(a, unit, context, *arch);
    if (part) join_to_architecture(db, *arch, key, std::move(*part));
}

// The statement named `label` among the lists: the first that is no process.
const ConcStmt* find_labelled(const std::vector<const ThinVec<ConcStmt>*>& lists,
                              std::string_view label) {
    for (const ThinVec<ConcStmt>* list : lists)
        for (const ConcStmt& s : *list) {
            std::string_view l;
            if (const auto* i = s.get_if<ConcInstance>()) l = i->label;
            else if (const auto* b = s.get_if<ConcBlock>()) l = b->label;
            else if (const auto* f = s.get_if<ForGenerate>()) l = f->label;
            else if (const auto* g = s.get_if<IfGenerate>()) l = g->label;
            else if (const auto* c = s.get_if<CaseGenerate>()) l = c->label;
            else continue;
            if (same_label(l, label)) return &s;
        }
    return nullptr;
}

// The architecture an instance statement elaborates, when analysed.
std::optional<DeclId> instance_architecture(const Db& db, const InstantiatedUnit& unit) {
    const Decl& d = db.decls[unit.decl];
    switch (unit.kind) {
    case InstantiatedUnitKind::Entity:
        return find_architecture(db, d.name, unit.architecture
                                                 ? std::optional<std::string_view>(*unit.architecture)
                                                 : std::nullopt);
    case InstantiatedUnitKind::Component:
        return find_architecture(db, d.name, std::nullopt);
    case InstantiatedUnitKind::Configuration: {
        // The architecture its root block configuration names.
        const ConfigurationData* c = d.get_if<ConfigurationData>();
        if (!c || !c->block) return std::nullopt;
        return find_architecture(db, db.decls[c->entity].name, c->block->label);
    }
    }
    return std::nullopt;
}

// Follows an instance path from the top entity; gives the path text and the architecture of its
// last instance.
std::optional<std::pair<std::string, DeclId>> follow_instance_path(Analyzer& a,
                                                                  const NodeRef& name) {
    const Db& db = a.db;
    auto segments = name_to_path(name);
    if (!segments || segments->empty()) return std::nullopt;
    const PathSegment& first = segments->front();
    std::optional<Symbol> top = find_name(db, first.name);
    if (!top) return std::nullopt;
    const DesignLibrary& work = db.libraries[a.library];
    std::optional<DeclId> found;
    if (!first.argument)
        found = latest_architecture(db, work, *top);
    else if (std::optional<Symbol> arch_name = find_name(db, *first.argument))
        found = library_architecture(db, work, *top, *arch_name);
    if (!found) return std::nullopt;
    DeclId arch = *found;
    const ConcurrentPart* part = statement_part(db, arch);
    if (!part) return std::nullopt;

    std::string path = "/" + first.name;
    std::vector<const ThinVec<ConcStmt>*> lists{&part->statements};
    for (size_t i = 1; i < segments->size(); ++i) {
        const PathSegment& seg = (*segments)[i];
        const ConcStmt* s = find_labelled(lists, seg.name);
        if (!s) return std::nullopt;
        lists.clear();
        if (const auto* inst = s->get_if<ConcInstance>()) {
            auto next = instance_architecture(db, inst->unit);
            if (!next) return std::nullopt;
            const ConcurrentPart* next_part = statement_part(db, *next);
            if (!next_part) return std::nullopt;
            arch = *next;
            lists.push_back(&next_part->statements);
        } else if (const auto* b = s->get_if<ConcBlock>()) {
            lists.push_back(&b->part.statements);
        } else if (const auto* f = s->get_if<ForGenerate>()) {
            if (!seg.argument) return std::nullopt;
            path += "/" + seg.name + "(" + *seg.argument + ")";
            lists.push_back(&f->part.statements);
            continue;
        } else if (const auto* g = s->get_if<IfGenerate>()) {
            for (const IfGenerateAlternative& alt : g->alternatives)
                lists.push_back(&alt.part.statements);
            if (g->otherwise) lists.push_back(&g->otherwise->statements);
        } else if (const auto* c = s->get_if<CaseGenerate>()) {
            for (const CaseGenerateAlternative& alt : c->alternatives)
                lists.push_back(&alt.part.statements);
        }
        path += "/" + seg.name;
    }
    return std::pair{std::move(path), arch};
}

void bind_to_path(Analyzer& a, const NodeRef& unit, const NodeRef& name, const UnitKey& key,
                  RegionId context) {
    auto found = follow_instance_path(a, name);
    if (!found) {
        auto segments = name_to_path(name);
        if (segments && !segments->empty())
            if (auto top = find_name(a.db, segments->front().name);
                top && check_unit_dependency(a, name, a.library, *top))
                return;
        diag_at_node(a, name, Rule::Undeclared,
                     fmt::format("no instance `{}` to bind the verification unit to",
                                 written_text(name)),
                     kNoInstanceHelp, "13.1");
        return;
    }
    auto part = bind_verification_unit(a, unit, context, found->second);
    if (!part) return;
    a.db.vunit_bindings.push_back(VunitBinding{
        std::move(found->first), std::make_shared<const ConcurrentPart>(std::move(*part)),
        key.first, key.second, found->second});
}

}  // namespace

std::optional<ConcurrentPart> bind_verification_unit(Analyzer& a, const NodeRef& unit,
                                                     RegionId context, DeclId architecture) {
    Db& db = a.db;
    const ArchitectureData* arch = db.decls[architecture].get_if<ArchitectureData>();
    if (!arch) return std::nullopt;
    RegionId region = new_region(db, RegionKind::Block, arch->region);
    {
        // The unit's context clause holds inside its items, with the implicit clauses of the
        // region it opens in.
        const Region& from = db.regions[context];
        IdVec<DeclId> decls = from.decls;
        NameMap names = from.names;
        // Outermost clauses first, as when the unit held them all.
        std::vector<RegionId> chain{context};
        for (std::optional<RegionId> p = from.parent; p; p = db.regions[*p].parent)
            chain.push_back(*p);
        ThinVec<UseEntry> uses;
        ThinVec<LibraryId> libraries;
        for (auto r = chain.rbegin(); r != chain.rend(); ++r) {
            const Region& outer = db.regions[*r];
            std::span<const UseEntry> outer_uses = region_uses(db, outer);
            uses.append(outer_uses.begin(), outer_uses.end());
            std::span<const LibraryId> outer_libraries = region_libraries(db, outer);
            libraries.append(outer_libraries.begin(), outer_libraries.end());
        }
        Region& to = db.regions[region];
        to.decls = std::move(decls);
        to.names = std::move(names);
        if (!uses.empty() || !libraries.empty())
            to.clauses =
                db.region_clauses.push_back(RegionClauses{std::move(uses), std::move(libraries)});
        ++db.change_counter;
    }
    return with_region(a, region, [&] {
        ConcurrentPart result;
        std::vector<UnitKey> seen;
        if (auto own = syntax::VerificationUnitView(unit).name_token())
            seen.emplace_back(a.library, intern_identifier(db, unit.token_text(*own)));
        bind_inherited(a, unit, seen, result);
        append_part(result, analyze_block_items(a, unit));
        return result;
    });
}

void analyze_verification_unit(Analyzer& a, const NodeRef& unit) {
    Db& db = a.db;
    auto name_token = syntax::VerificationUnitView(unit).name_token();
    if (!name_token) return;
    Symbol name = intern_identifier(db, unit.token_text(*name_token));
    UnitKey key{a.library, name};
    RegionId context = a.unit_context_region.value_or(a.region);
    forget_bindings(db, key);
    if (a.file_tree)
        db.vunit_sources.insert_or_assign(key, VunitSource{a.file_tree, unit.index(), context});

    auto bound = syntax::VerificationUnitView(unit).bound_unit();
    if (!bound) {
        const syntax::Token& t = unit.tree().tokens[*name_token];
        declare_checked(a, context, name, Decl{Symbol{}, LabelData{}, {}, {}}, t.start, t.end);
        return;
    }
    switch (bound->kind()) {
    case NodeKind::SimpleName:
    case NodeKind::CallOrIndexName:
        bind_to_entity(a, unit, *bound, key, context);
        break;
    case NodeKind::SelectedName:
        bind_to_path(a, unit, *bound, key, context);
        break;
    case NodeKind::Error:
        break;  // reported by the parser
    default:
        diag_at_node(a, *bound, Rule::Undeclared,
                     fmt::format("no instance `{}` to bind the verification unit to",
                                 written_text(*bound)),
                     kNoInstanceHelp, "13.1");
        break;
    }
}

std::vector<ConcurrentPart> analyze_vunit_bindings(Analyzer& a, const NodeRef& item,
                                                   const std::optional<VunitBindingTarget>& target) {
    Db& db = a.db;
    std::vector<NodeRef> indications;
    for (NodeRef child : item.children())
        if (child.kind() == NodeKind::BindingIndication && is_vunit_binding(child))
            indications.push_back(child);
    if (indications.empty()) return {};
    if (!target) {
        diag_at_node(a, indications.front(), Rule::WrongKind,
                     "`use vunit` for instances not bound to an entity", std::nullopt, "7.3.4");
        return {};
    }
    Symbol entity = db.decls[target->entity].name;
    auto architecture = find_architecture(
        db, entity,
        target->architecture ? std::optional<std::string_view>(*target->architecture) : std::nullopt);
    if (!architecture) return {};

    std::vector<ConcurrentPart> parts;
    for (const NodeRef& indication : indications) {
        for (NodeRef name : syntax::BindingIndicationView(indication).unit_names()) {
            if (!is_name(name.kind())) continue;
            auto symbol = own_name_symbol(a, name);
            if (!symbol) continue;
            const VunitSource* source = find_source(db, a.library, *symbol);
            if (!source) {
                diag_at_node(a, name, Rule::Undeclared,
                             fmt::format("verification unit `{}` is not in library `{}`",
                                         db.text(*symbol), library_name(a)),
                             "analyze it before the configuration", "7.3.4");
                continue;
            }
            VunitSource copy = *source;
            if (!copy.file) continue;
            NodeRef unit = copy.file->node(copy.node);
            if (bound_by_declaration(unit)) {
                diag_at_node(a, name, Rule::WrongKind,
                             fmt::format("verification unit `{}` is bound by its declaration "
                                         "already",
                                         db.text(*symbol)),
                             std::nullopt, "7.3.4");
                continue;
            }
            SourceSwitch sw(a, copy.file);
            if (auto part = bind_verification_unit(a, unit, copy.context, *architecture))
                parts.push_back(std::move(*part));
        }
    }
    return parts;
}

}  // namespace vexa::sema
