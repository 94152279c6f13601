// Configuration declarations, block configurations, component configurations and
// configuration specifications.

#include "vhdl-sema/analyze/configurations.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/attribute_specs.h"
#include "vhdl-sema/analyze/concurrent_internal.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/ranges.h"
#include "vhdl-sema/analyze/generic_bindings.h"
#include "vhdl-sema/analyze/library_units.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/analyze/use_clauses.h"
#include "vhdl-sema/analyze/verification_units.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/unit_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

std::vector<std::string> configuration_item_words(const NodeRef& item) {
    std::vector<std::string> words;
    const auto& tokens = item.tree().tokens;
    bool first = true;
    for (uint32_t t : item.own_significant_tokens()) {
        if (first) {
            first = false;
            continue;
        }
        TokenKind k = tokens[t].kind;
        if (k == TokenKind::KwEnd || k == TokenKind::Semicolon) break;
        words.push_back(ascii_lower(item.token_text(t)));
    }
    return words;
}

namespace {

constexpr const char* kGenerateSpecMessage =
    "a generate specification must be a static expression or discrete range";

// The architecture `label` of `entity`, found in the library that holds the entity.
std::optional<DeclId> find_configured_architecture(const Db& db, DeclId entity,
                                                   std::string_view label) {
    std::optional<Symbol> arch = db.symbols.lookup(label);
    if (!arch) return std::nullopt;
    Symbol name = db.decls[entity].name;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const DesignLibrary& lib = db.libraries[LibraryId(i)];
        const DeclId* u = lib.units.get(name);
        if (!u || *u != entity) continue;
        return library_architecture(db, lib, name, *arch);
    }
    return std::nullopt;
}

bool region_within(const Db& db, RegionId r, RegionId outer) {
    for (std::optional<RegionId> x = r; x; x = db.regions[*x].parent)
        if (*x == outer) return true;
    return false;
}

// The region of the block or generate statement labelled `label` somewhere inside `outer`;
// the first by declaration order when several are.
std::optional<RegionId> find_nested_block(const Db& db, RegionId outer, std::string_view label) {
    std::optional<Symbol> sym = db.symbols.lookup(label);
    if (!sym) return std::nullopt;
    std::optional<std::pair<DeclId, RegionId>> best;
    for (const auto& [decl, region] : db.label_regions) {
        const Decl& d = db.decls[decl];
        if (d.name != *sym || db.regions[region].kind != RegionKind::Block) continue;
        if (!region_within(db, d.region, outer)) continue;
        if (!best || decl.value < best->first.value) best = std::pair{decl, region};
    }
    if (!best) return std::nullopt;
    return best->second;
}

bool is_plain_name(const Db& db, ExprId e) {
    return db.exprs[e].kind == AnalyzedExprKind::Name;
}

// The generate specification of `spec` (a parenthesised node) into `out`; false after a
// diagnostic.
bool analyze_generate_spec(Analyzer& a, const NodeRef& spec, BlockConfiguration& out) {
    Db& db = a.db;
    auto inner = syntax::first_child(spec);
    if (!inner) {
        diag_at_node(a, spec, Rule::Range, kGenerateSpecMessage, std::nullopt, "3.4.2");
        return false;
    }
    if (inner->kind() == NodeKind::SimpleName) {
        size_t mark = diag_mark(a);
        a.quiet_depth++;
        std::optional<DeclId> d = resolve_selected_name(a, *inner);
        a.quiet_depth--;
        diag_cut_back(a, mark);
        if (!d) {
            std::string text = source_text(*inner);
            auto b = text.find_first_not_of(" \t\r\n");
            auto e = text.find_last_not_of(" \t\r\n");
            out.alternative = ascii_lower(b == std::string::npos ? "" : text.substr(b, e - b + 1));
            return true;
        }
    }
    std::optional<RangeId> range;
    NodeKind k = inner->kind();
    if (k == NodeKind::Range || k == NodeKind::SubtypeIndication || is_range_attribute_name(*inner)) {
        range = analyze_range(a, *inner, std::nullopt);
    } else {
        size_t mark = diag_mark(a);
        std::optional<TypeId> type = (k == NodeKind::SimpleName || k == NodeKind::SelectedName)
                                         ? resolve_name_quietly(a, *inner)
                                         : std::nullopt;
        diag_cut_back(a, mark);
        if (type) {
            range = analyze_range(a, *inner, std::nullopt);
        } else if (auto e = analyze_expr(a, *inner, Expectation{})) {
            range = db.exprs.add_explicit_range(*e, false, *e, db.exprs[*e].ty);
        }
    }
    if (!range) {
        diag_at_node(a, spec, Rule::Range, kGenerateSpecMessage, std::nullopt, "3.4.2");
        return false;
    }
    const AnalyzedRange r = db.exprs[*range];
    bool ok = true;
    switch (r.kind) {
    case RangeKind::Explicit: {
        StaticValue l = eval_static(db, r.left());
        StaticValue h = eval_static(db, r.right());
        if (l.is_int() && h.is_int()) {
            out.bounds = std::pair{std::min(l.as_int(), h.as_int()), std::max(l.as_int(), h.as_int())};
            return true;
        }
        ok = !expr_not_static(a, r.left(), false) && !expr_not_static(a, r.right(), false);
        break;
    }
    case RangeKind::ArrayAttribute:
        ok = is_plain_name(db, r.array_prefix()) || !expr_not_static(a, r.array_prefix(), false);
        break;
    case RangeKind::TypeRange:
        break;
    case RangeKind::RangeRecord:
        ok = !expr_not_static(a, ExprId(r.a), false);
        break;
    }
    if (!ok) {
        diag_at_node(a, spec, Rule::Range, kGenerateSpecMessage, std::nullopt, "3.4.2");
        return false;
    }
    out.range = *range;
    return true;
}

}  // namespace

std::optional<BlockConfiguration> analyze_block_configuration(Analyzer& a, const NodeRef& item,
                                                              BlockConfigMode mode) {
    Db& db = a.db;
    std::vector<std::string> words = configuration_item_words(item);
    if (words.empty()) return std::nullopt;
    BlockConfiguration out;
    out.label = words.front();
    std::optional<RegionId> item_region;
    switch (mode.mode) {
    case BlockMode::Architecture: {
        auto arch = find_configured_architecture(db, mode.entity, out.label);
        if (!arch) {
            diag_at_node(a, item, Rule::Undeclared,
                         fmt::format("`{}` is not an analyzed architecture of entity `{}`",
                                     out.label, db.text(db.decls[mode.entity].name)),
                         "name an architecture of the entity, analyzed before the configuration",
                         "3.4.2");
            return std::nullopt;
        }
        item_region = db.decls[*arch].as<ArchitectureData>().region;
        break;
    }
    case BlockMode::Nested: {
        // The items configure the statements of the named block itself.
        item_region = find_nested_block(db, mode.region, out.label);
        if (!item_region) {
            diag_at_node(a, item, Rule::Undeclared,
                         fmt::format("`{}` is not the label of a block or generate statement here",
                                     out.label),
                         "a nested block configuration names a block or generate statement of "
                         "the block it is in",
                         "3.4.2");
            return std::nullopt;
        }
        break;
    }
    case BlockMode::Free:
        break;
    }

    if (auto spec = first_child_of_kind(item, NodeKind::ParenExpr)) {
        bool ok = with_region(a, item_region.value_or(a.region),
                              [&] { return analyze_generate_spec(a, *spec, out); });
        if (!ok) return std::nullopt;
    }

    for (NodeRef child : item.children()) {
        if (child.kind() == NodeKind::UseClause) {
            add_region_items(a, child);
        } else if (child.kind() == NodeKind::ConfigurationItem) {
            auto sub = analyze_component_binding(a, child, item_region);
            if (!sub) return std::nullopt;
            out.items.push_back(std::move(*sub));
        }
    }
    return out;
}

namespace {

bool list_contains_all(const std::vector<std::string>& outer, const std::vector<std::string>& inner) {
    for (const std::string& l : inner)
        if (std::none_of(outer.begin(), outer.end(),
                         [&](const std::string& o) { return ascii_iequal(o, l); }))
            return false;
    return true;
}

// The first specification of the region that the instance list of a component configuration
// finds, in the order labels, all, others.
std::shared_ptr<const InstanceBinding> find_primary_spec(const Db& db, RegionId region,
                                                         const InstanceList& list,
                                                         std::string_view component) {
    const auto* specs = db.region_config_specs.get(region);
    if (!specs) return nullptr;
    auto first_of = [&](auto&& pred) -> std::shared_ptr<const InstanceBinding> {
        for (const auto& s : *specs)
            if (ascii_iequal(s->component, component) && pred(*s)) return s;
        return nullptr;
    };
    auto of_kind = [&](InstanceListKind k) {
        return first_of([&](const InstanceBinding& s) { return s.instances.kind == k; });
    };
    switch (list.kind) {
    case InstanceListKind::All:
        return of_kind(InstanceListKind::All);
    case InstanceListKind::Others:
        return of_kind(InstanceListKind::Others);
    case InstanceListKind::Labels:
        if (auto s = first_of([&](const InstanceBinding& s) {
                return s.instances.kind == InstanceListKind::Labels &&
                       list_contains_all(s.instances.labels, list.labels);
            }))
            return s;
        if (auto s = of_kind(InstanceListKind::All)) return s;
        return of_kind(InstanceListKind::Others);
    }
    return nullptr;
}

// Merges an incremental map into the primary one; false after reporting a port associated
// twice.
bool merge_map(Analyzer& a, const NodeRef& at, std::vector<MapAssociation>& primary,
               const std::vector<MapAssociation>& incremental, bool ports) {
    for (const MapAssociation& m : incremental) {
        auto it = std::find_if(primary.begin(), primary.end(),
                               [&](const MapAssociation& p) { return p.formal == m.formal; });
        if (it == primary.end()) {
            primary.push_back(m);
        } else if (!ports || !it->actual) {
            *it = m;
        } else {
            diag_at_node(a, at, Rule::Association,
                         fmt::format("port `{}` is associated already in the primary binding",
                                     a.db.text(a.db.decls[m.formal].name)),
                         std::nullopt, "7.3.2.1");
            return false;
        }
    }
    return true;
}

// The incremental binding indication `b` over the primary binding `p`; none after a
// diagnostic (or silently when the primary entity is not an entity).
std::optional<Binding> incremental_binding(Analyzer& a, const NodeRef& b, const EntityBinding& p,
                                           std::string_view component,
                                           std::optional<RegionId> target) {
    Db& db = a.db;
    MapList gm, pm;
    if (has_own_token(b, TokenKind::KwEntity) || has_own_token(b, TokenKind::KwConfiguration) ||
        has_own_token(b, TokenKind::KwOpen)) {
        auto got = analyze_entity_aspect(a, b, component, target);
        if (!got) return std::nullopt;
        const EntityBinding* e = std::get_if<EntityBinding>(&*got);
        if (!e || e->entity != p.entity || e->architecture != p.architecture) {
            diag_at_node(a, b, Rule::Association,
                         "an incremental binding names the entity and architecture of the "
                         "configuration specification it adds to",
                         std::nullopt, "7.3.2.1");
            return std::nullopt;
        }
        gm = e->generic_map;
        pm = e->port_map;
    } else {
        const EntityData* ed = db.decls[p.entity].get_if<EntityData>();
        if (!ed) return std::nullopt;
        EntityData e = *ed;
        auto maps = analyze_binding_indication(a, b, component, e.generics, e.ports, {}, target);
        if (!maps) return std::nullopt;
        gm = std::move(maps->generic_map);
        pm = std::move(maps->port_map);
    }
    EntityBinding merged{p.entity, p.architecture, std::nullopt, std::nullopt};
    auto merge = [&](const MapList& primary, const MapList& inc, bool ports, MapList& out) {
        if (!inc) {
            out = primary;
            return true;
        }
        std::vector<MapAssociation> m = primary.value_or(std::vector<MapAssociation>{});
        if (!merge_map(a, b, m, *inc, ports)) return false;
        out = std::move(m);
        return true;
    };
    if (!merge(p.generic_map, gm, false, merged.generic_map)) return std::nullopt;
    if (!merge(p.port_map, pm, true, merged.port_map)) return std::nullopt;
    return Binding{std::move(merged)};
}

struct FlagGuard {
    bool& flag;
    bool saved;
    FlagGuard(bool& f, bool value) : flag(f), saved(f) { flag = value; }
    ~FlagGuard() { flag = saved; }
};

}  // namespace

std::optional<ConfigurationItem> analyze_component_binding(Analyzer& a, const NodeRef& item,
                                                           std::optional<RegionId> target) {
    Db& db = a.db;
    std::vector<std::string> words = configuration_item_words(item);
    auto colon = std::find(words.begin(), words.end(), ":");
    if (colon == words.end()) {
        BlockConfigMode mode;
        if (target) mode = BlockConfigMode{BlockMode::Nested, DeclId{}, *target};
        auto block = analyze_block_configuration(a, item, mode);
        if (!block) return std::nullopt;
        return ConfigurationItem{std::make_shared<const BlockConfiguration>(std::move(*block))};
    }

    InstanceBinding rec;
    rec.span = node_span(item.tree(), item.index());
    for (auto it = words.begin(); it != colon; ++it)
        if (*it != ",") rec.instances.labels.push_back(*it);
    if (rec.instances.labels.size() == 1 && rec.instances.labels[0] == "all") {
        rec.instances = InstanceList{InstanceListKind::All, {}};
    } else if (rec.instances.labels.size() == 1 && rec.instances.labels[0] == "others") {
        rec.instances = InstanceList{InstanceListKind::Others, {}};
    }
    for (auto it = words.end(); it != colon + 1;) {
        --it;
        if (*it != ".") {
            rec.component = *it;
            break;
        }
    }
    if (rec.component.empty()) return std::nullopt;

    std::optional<NodeRef> b;
    for (NodeRef c : item.children())
        if (c.kind() == NodeKind::BindingIndication && !is_vunit_binding(c)) {
            b = c;
            break;
        }

    std::optional<EntityBinding> primary;
    if (!a.in_configuration_spec && target) {
        auto spec = find_primary_spec(db, *target, rec.instances, rec.component);
        if (spec && spec->binding && !spec->binding_node)
            if (const auto* e = std::get_if<EntityBinding>(&*spec->binding)) primary = *e;
    }

    if (b && primary) {
        FlagGuard flag(a.in_configuration_spec, true);
        rec.binding = incremental_binding(a, *b, *primary, rec.component, target);
        if (!rec.binding) return std::nullopt;
    } else if (b) {
        rec.binding = analyze_entity_aspect(a, *b, rec.component, target);
        if (!rec.binding) return std::nullopt;
    } else if (primary) {
        rec.binding = Binding{*primary};
    }

    std::optional<VunitBindingTarget> vunit_target;
    if (rec.binding)
        if (const auto* e = std::get_if<EntityBinding>(&*rec.binding))
            vunit_target = VunitBindingTarget{e->entity, e->architecture};
    rec.vunit_parts = analyze_vunit_bindings(a, item, vunit_target);

    if (b && rec.binding) {
        if (const auto* e = std::get_if<EntityBinding>(&*rec.binding);
            e && db.generic_entities.contains(e->entity)) {
            if (!bind_configured_instances(a, rec, *e, *b, target)) return std::nullopt;
            rec.binding_node = BindingNode{a.file, b->index()};
        }
    }

    if (auto nested = first_child_of_kind(item, NodeKind::ConfigurationItem)) {
        BlockConfigMode mode;
        if (rec.binding)
            if (const auto* e = std::get_if<EntityBinding>(&*rec.binding))
                mode = BlockConfigMode{BlockMode::Architecture, e->entity, RegionId{}};
        auto block = analyze_block_configuration(a, *nested, mode);
        if (!block) return std::nullopt;
        rec.block_configuration = std::make_shared<const BlockConfiguration>(std::move(*block));
    }
    return ConfigurationItem{std::make_shared<const InstanceBinding>(std::move(rec))};
}

void analyze_configuration_specification(Analyzer& a, const NodeRef& spec) {
    std::optional<ConfigurationItem> item;
    {
        FlagGuard flag(a.in_configuration_spec, true);
        item = analyze_component_binding(a, spec, a.region);
    }
    if (!item || item->kind() != ConfigurationItemKind::Component) return;
    a.db.region_config_specs[a.region].push_back(
        std::get<std::shared_ptr<const InstanceBinding>>(item->data));
}

std::shared_ptr<const InstanceBinding> applicable_config_spec(const Db& db, RegionId region,
                                                              std::string_view component,
                                                              std::string_view label) {
    const auto* specs = db.region_config_specs.get(region);
    if (!specs) return nullptr;
    for (InstanceListKind pass :
         {InstanceListKind::Labels, InstanceListKind::All, InstanceListKind::Others})
        for (const auto& s : *specs)
            if (binding_covers(*s, pass, component, label)) return s;
    return nullptr;
}

void check_config_spec_placement(Analyzer& a, const NodeRef& body, const ConcurrentPart& part) {
    const auto* specs = a.db.region_config_specs.get(a.region);
    if (!specs) return;
    // Instances of this statement part, also those whose analysis failed.
    std::vector<std::string> labels;
    for (const ConcStmt& s : part.statements)
        if (const ConcInstance* i = s.get_if<ConcInstance>()) labels.push_back(i->label);
    for (NodeRef child : body.children())
        if (child.kind() == NodeKind::InstantiationStmt)
            if (auto l = first_child_of_kind(child, NodeKind::Label))
                if (auto t = own_identifier_token(*l)) labels.emplace_back(child.token_text(*t));
    // The labels of the part's other concurrent statements.
    std::vector<std::string> other_labels;
    for (NodeRef child : body.children())
        if (child.kind() != NodeKind::InstantiationStmt)
            if (auto l = first_child_of_kind(child, NodeKind::Label))
                if (auto t = own_identifier_token(*l)) other_labels.emplace_back(child.token_text(*t));
    // The component of each analysed component instance.
    std::vector<std::pair<std::string, std::string_view>> components;
    for (const ConcStmt& s : part.statements)
        if (const ConcInstance* i = s.get_if<ConcInstance>();
            i && i->unit.kind == InstantiatedUnitKind::Component)
            components.emplace_back(i->label, a.db.text(a.db.decls[i->unit.decl].name));
    std::vector<std::string> configured;
    for (const auto& s : *specs) {
        if (s->instances.kind != InstanceListKind::Labels) continue;
        // Each fault is reported at the specification.
        auto report = [&](Rule rule, std::string message, const char* lrm) {
            if (s->span.end > s->span.start)
                diag_at_span(a, s->span, rule, std::move(message), std::nullopt, lrm);
            else
                diag_at_node(a, body, rule, std::move(message), std::nullopt, lrm);
        };
        for (const std::string& l : s->instances.labels) {
            auto same = [&](const std::string& x) { return ascii_iequal(x, l); };
            if (std::any_of(labels.begin(), labels.end(), same)) {
                if (std::any_of(configured.begin(), configured.end(), same))
                    report(Rule::Redeclaration,
                           fmt::format("instance `{}` has more than one configuration "
                                       "specification",
                                       l),
                           "7.3.1");
                configured.push_back(l);
                auto c = std::find_if(components.begin(), components.end(),
                                      [&](const auto& x) { return ascii_iequal(x.first, l); });
                if (c == components.end() && std::none_of(part.statements.begin(), part.statements.end(),
                                                          [&](const ConcStmt& st) {
                                                              const ConcInstance* i = st.get_if<ConcInstance>();
                                                              return i && ascii_iequal(i->label, l);
                                                          }))
                    continue;
                if (c == components.end())
                    report(Rule::WrongKind,
                           fmt::format("instance `{}` is not an instance of a component, so "
                                       "a configuration specification cannot bind it",
                                       l),
                           "7.3.1");
                else if (!ascii_iequal(c->second, s->component))
                    report(Rule::WrongKind,
                           fmt::format("instance `{}` is an instance of component `{}`, not "
                                       "`{}`",
                                       l, c->second, s->component),
                           "7.3.1");
                continue;
            }
            if (std::any_of(other_labels.begin(), other_labels.end(), same)) {
                report(Rule::WrongKind,
                       fmt::format("`{}` labels a concurrent statement that is not a component "
                                   "instance, so a configuration specification cannot bind it",
                                   l),
                       "7.3.1");
                continue;
            }
            report(Rule::Misplaced,
                   fmt::format("the configuration specification for `{}` is not in the "
                               "declarative part of the block that holds instance `{}`",
                               l, l),
                   "7.1");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Configuration declarations

void analyze_configuration_declaration(Analyzer& a, const NodeRef& unit) {
    Db& db = a.db;
    syntax::ConfigurationDeclView view(unit);
    auto name_token = view.name_token();
    if (!name_token) return;
    Symbol name = intern_identifier(db, unit.token_text(*name_token));
    auto entity_name = view.entity_name();
    if (!entity_name) return;

    std::optional<DeclId> entity;
    std::vector<uint32_t> own = entity_name->own_significant_tokens();
    if (!own.empty()) {
        uint32_t last = own.back();
        Symbol e = intern_identifier(db, entity_name->token_text(last));
        const DeclId* d = db.libraries[a.library].units.get(e);
        if (d && db.decls[*d].kind() == DeclKind::Entity) entity = *d;
        // `lib.e` before VHDL-2019: `lib` is the configuration's own library.
        if (entity && entity_name->kind() == NodeKind::SelectedName &&
            a.version < VhdlVersion::Vhdl2019)
            if (auto prefix = syntax::first_child(*entity_name);
                prefix && prefix->kind() == NodeKind::SimpleName) {
                std::string lib = ascii_lower(source_text(*prefix));
                if (lib != "work" && lib != ascii_lower(db.text(db.libraries[a.library].name)))
                    entity.reset();
            }
        if (!entity && a.version >= VhdlVersion::Vhdl2019 &&
            entity_name->kind() == NodeKind::SelectedName) {
            size_t mark = diag_mark(a);
            std::optional<DeclId> r = resolve_selected_name(a, *entity_name);
            diag_cut_back(a, mark);
            if (r && db.decls[resolve_aliases(db, *r)].kind() == DeclKind::Entity)
                entity = resolve_aliases(db, *r);
        }
        if (entity && !a.quiet()) {
            const syntax::Token& t = entity_name->tree().tokens[last];
            a.references.push_back(NameReference{t.start, t.end, *entity});
        }
    }
    if (!entity) {
        diag_at_node(a, *entity_name, Rule::Undeclared,
                     fmt::format("no entity `{}` was analyzed into this library to configure",
                                 source_text(*entity_name)),
                     std::nullopt, "3.4.1");
        return;
    }

    for (NodeRef child : unit.children())
        if (child.kind() == NodeKind::UseClause) add_region_items(a, child);

    BlockConfiguration root;
    if (auto item = first_child_of_kind(unit, NodeKind::ConfigurationItem)) {
        auto block = analyze_block_configuration(
            a, *item, BlockConfigMode{BlockMode::Architecture, *entity, RegionId{}});
        if (!block) return;
        root = std::move(*block);
    }
    std::optional<std::string> arch;
    if (!root.label.empty()) arch = root.label;
    root.vunit_parts = analyze_vunit_bindings(a, unit, VunitBindingTarget{*entity, arch});

    const syntax::Token& t = unit.tree().tokens[*name_token];
    auto shared = std::make_shared<BlockConfiguration>(std::move(root));
    DeclId config =
        declare_checked(a, kLibraryRegion, name,
                        Decl{Symbol{}, ConfigurationData{*entity, shared}, {}, {}}, t.start, t.end);
    replace_library_unit(db, a.library, name, config);
    declare_checked(a, a.unit_context_region.value_or(a.region), name,
                    Decl{Symbol{}, AliasData{config}, {}, {}}, t.start, t.end);

    std::vector<NodeRef> attribute_specs = collect_children_of_kind(unit, NodeKind::AttributeSpec);
    if (attribute_specs.empty()) return;
    HashSet<AttributeSpecKey> before;
    for (const auto& [key, value] : db.attribute_specs) before.insert(key);
    for (const NodeRef& spec : attribute_specs) analyze_attribute_specification(a, spec);
    std::vector<std::pair<AttributeSpecKey, ExprId>> added;
    for (const auto& [key, value] : db.attribute_specs)
        if (!before.contains(key)) added.emplace_back(key, value);
    // The attributes apply to the configuration itself.
    for (const auto& [key, value] : added) {
        db.attribute_specs.erase(key);
        db.attribute_specs.insert_or_assign(AttributeSpecKey::by_decl(key.attribute, config), value);
    }
}

}  // namespace vexa::sema
