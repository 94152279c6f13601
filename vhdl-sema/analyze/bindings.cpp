// Binding indications and entity aspects.

#include "vhdl-sema/analyze/bindings.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/map_associations.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/unit_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

void index_component(Db& db, DeclId component) {
    db.component_names[db.decls[component].name].push_back(component);
}

namespace {

// A declaration still in the table as a component of that name (the index outlives trial
// declarations that were cut back).
bool indexed_component_ok(const Db& db, DeclId d, Symbol name) {
    return d.value < db.decls.size() && db.decls[d].kind() == DeclKind::Component &&
           db.decls[d].name == name;
}

// The region of the design unit that encloses `region` (the one opened in a context region).
RegionId unit_region_of(const Db& db, RegionId region) {
    RegionId r = region;
    while (true) {
        std::optional<RegionId> parent = db.regions[r].parent;
        if (!parent || db.regions[*parent].kind == RegionKind::Root ||
            db.regions[*parent].kind == RegionKind::Library)
            return r;
        r = *parent;
    }
}

// Whether a library still holds the design unit whose region is `unit` (a unit analysed again
// leaves its old declarations behind).
bool unit_is_current(const Db& db, RegionId unit) {
    auto region_of = [&](DeclId d) -> std::optional<RegionId> {
        const Decl& decl = db.decls[d];
        if (const auto* p = decl.get_if<PackageData>()) return p->region;
        if (const auto* e = decl.get_if<EntityData>()) return e->region;
        if (const auto* a = decl.get_if<ArchitectureData>()) return a->region;
        return std::nullopt;
    };
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const DesignLibrary& lib = db.libraries[LibraryId(i)];
        for (const auto& [name, d] : lib.units)
            if (region_of(d) == unit) return true;
        bool found = false;
        for_each_library_architecture(
            db, lib, [&](Symbol, DeclId d) { found = found || region_of(d) == unit; });
        if (found) return true;
        for (const auto& [name, d] : lib.package_bodies)
            if (region_of(d) == unit) return true;
    }
    return false;
}

// The component a binding binds: visible from the target region first, else any of that name.
std::optional<DeclId> find_bound_component(Analyzer& a, const NodeRef& at, std::string_view name,
                                           std::optional<RegionId> target) {
    Db& db = a.db;
    std::optional<Symbol> sym = db.symbols.lookup(name);
    std::vector<DeclId> candidates;
    if (sym && target) {
        with_region(a, *target, [&] {
            for (DeclId d : visible_decls(a, *sym))
                if (db.decls[d].kind() == DeclKind::Component) candidates.push_back(d);
        });
    }
    if (sym && candidates.empty()) {
        for (DeclId d : components_named(db, *sym))
            if (indexed_component_ok(db, d, *sym)) candidates.push_back(d);
        // Components of units that were analysed again since do not count.
        if (candidates.size() > 1)
            std::erase_if(candidates, [&](DeclId d) {
                return !unit_is_current(db, unit_region_of(db, db.decls[d].region));
            });
    }
    if (candidates.empty()) {
        diag_at_node(a, at, Rule::Undeclared, fmt::format("no component `{}` to bind", name),
                     std::nullopt, "7.3.2");
        return std::nullopt;
    }
    if (candidates.size() > 1) {
        diag_at_node(a, at, Rule::Ambiguous,
                     fmt::format("more than one component `{}` could be the one this binds", name),
                     "configure the architecture that declares or uses it", "7.3.2");
        return std::nullopt;
    }
    return candidates.front();
}

// The region the maps of a binding are analysed in: inside the target region, continuing the
// component's region; the current region's declarations, uses and libraries are copied in
// where the target region does not already see them.
RegionId make_binding_region(Analyzer& a, RegionId component_region,
                             std::optional<RegionId> target) {
    Db& db = a.db;
    RegionId r = new_region(db, RegionKind::Component, target.value_or(a.region));
    set_completes(db, r, component_region);
    if (!target) return r;
    HashSet<RegionId> seen;
    for (std::optional<RegionId> t = *target; t; t = db.regions[*t].parent) seen.insert(*t);
    for (std::optional<RegionId> s = a.region; s; s = db.regions[*s].parent) {
        if (seen.contains(*s)) continue;
        const Region src = db.regions[*s];
        Region& dst = db.regions[r];
        for (DeclId d : src.decls) {
            dst.decls.push_back(d);
            dst.names.add(db.decls[d].name, d);
        }
        for (LibraryId lib : region_libraries(db, src)) own_clauses(db, r).libraries.push_back(lib);
        ++db.change_counter;
        for (const UseEntry& u : region_uses(db, src)) add_use_entry(db, r, u);
    }
    return r;
}

// The ports of the component that a binding's port-map actuals name; reports an actual that
// uses a component port inside a larger expression and, outside configuration
// specifications, the first component port left out.
void check_binding_port_actuals(Analyzer& a, const NodeRef& port_map,
                                std::span<const MapAssociation> map,
                                std::span<const DeclId> component_ports) {
    Db& db = a.db;
    std::vector<bool> associated(component_ports.size(), false);
    for (const MapAssociation& m : map) {
        if (!m.actual) continue;
        std::optional<DeclId> obj = expr_object_decl(db, *m.actual);
        auto it = obj ? std::find(component_ports.begin(), component_ports.end(), *obj)
                      : component_ports.end();
        if (it != component_ports.end()) {
            associated[size_t(it - component_ports.begin())] = true;
        } else if (expr_names_any(db, *m.actual, component_ports)) {
            diag_at_span(a, m.span, Rule::Association,
                         "the actuals of a binding's port map are ports of the component",
                         std::nullopt, "6.5.7.3");
            return;
        }
    }
    if (a.in_configuration_spec) return;
    for (size_t i = 0; i < component_ports.size(); ++i)
        if (!associated[i]) {
            diag_at_node(a, port_map, Rule::Association,
                         fmt::format("port `{}` of the component is not associated in the "
                                     "binding's port map",
                                     db.text(db.decls[component_ports[i]].name)),
                         std::nullopt, "6.5.7.3");
            return;
        }
}

bool has_maps(const NodeRef& binding) {
    return first_child_of_kind(binding, NodeKind::GenericMap) ||
           first_child_of_kind(binding, NodeKind::PortMap);
}

}  // namespace

std::optional<BindingMaps> analyze_binding_indication(Analyzer& a, const NodeRef& binding,
                                                      std::string_view component,
                                                      std::span<const DeclId> generics,
                                                      std::span<const DeclId> ports,
                                                      std::span<const DeclId> excluded,
                                                      std::optional<RegionId> target) {
    Db& db = a.db;
    std::optional<DeclId> comp = find_bound_component(a, binding, component, target);
    if (!comp) return std::nullopt;
    const ComponentData& cd = db.decls[*comp].as<ComponentData>();
    RegionId region = make_binding_region(a, cd.region, target);
    BindingMaps maps;
    bool ok = true;
    std::optional<NodeRef> pm = first_child_of_kind(binding, NodeKind::PortMap);
    with_region(a, region, [&] {
        if (auto gm = first_child_of_kind(binding, NodeKind::GenericMap)) {
            maps.generic_map = analyze_map_associations(a, *gm, generics, excluded);
            ok = maps.generic_map.has_value();
        }
        if (pm) {
            maps.port_map = check_port_actual(a, *pm, ports);
            ok = ok && maps.port_map.has_value();
        }
    });
    if (!ok) return std::nullopt;
    if (pm && maps.port_map) {
        const IdVec<DeclId>& ports_of = db.decls[*comp].as<ComponentData>().ports;
        std::vector<DeclId> component_ports(ports_of.begin(), ports_of.end());
        check_binding_port_actuals(a, *pm, *maps.port_map, component_ports);
    }
    return maps;
}

namespace {

// The unit name of an entity aspect and the architecture of `e(arch)`.
std::optional<EntityArchitectureName> aspect_name(const NodeRef& binding) {
    auto first = syntax::first_child(binding);
    if (!first) return std::nullopt;
    return entity_architecture_name(*first);
}

bool is_generic_component_name(const Db& db, std::string_view component) {
    std::optional<Symbol> sym = db.symbols.lookup(component);
    if (!sym) return false;
    for (DeclId d : components_named(db, *sym))
        if (db.generic_components.contains(d)) return true;
    return false;
}

}  // namespace

std::optional<Binding> analyze_entity_aspect(Analyzer& a, const NodeRef& binding,
                                             std::string_view component,
                                             std::optional<RegionId> target) {
    Db& db = a.db;
    bool maps = has_maps(binding);
    if (!has_own_token(binding, TokenKind::KwUse)) {
        diag_at_node(a, binding, Rule::Association,
                     "a binding indication without an entity aspect adds to the binding of a "
                     "configuration specification, and none binds these instances",
                     "add `use entity lib.e(arch)`", "7.3.2.1");
        return std::nullopt;
    }
    bool entity_word = has_own_token(binding, TokenKind::KwEntity);
    bool config_word = has_own_token(binding, TokenKind::KwConfiguration);
    if (has_own_token(binding, TokenKind::KwOpen) && !entity_word && !config_word)
        return Binding{OpenBinding{}};
    auto name = aspect_name(binding);
    if (!name) return std::nullopt;
    std::optional<DeclId> found = resolve_selected_name(a, name->name);
    if (!found) return std::nullopt;
    DeclId unit = resolve_aliases(db, *found);
    DeclKind kind = db.decls[unit].kind();
    if (!((kind == DeclKind::Entity && entity_word) ||
          (kind == DeclKind::Configuration && config_word))) {
        diag_at_node(a, name->name, Rule::WrongKind,
                     fmt::format("`{}` is not the kind of unit the binding names",
                                 source_text(name->name)),
                     std::nullopt, "7.3.2");
        return std::nullopt;
    }
    if (kind == DeclKind::Configuration) {
        ConfigurationBinding cb{unit, std::nullopt, std::nullopt};
        DeclId entity = db.decls[unit].as<ConfigurationData>().entity;
        if (maps && db.decls[entity].kind() == DeclKind::Entity) {
            EntityData e = db.decls[entity].as<EntityData>();
            auto m = analyze_binding_indication(a, binding, component, e.generics, e.ports, {}, target);
            if (!m) return std::nullopt;
            cb.generic_map = std::move(m->generic_map);
            cb.port_map = std::move(m->port_map);
        }
        return Binding{std::move(cb)};
    }
    EntityBinding eb{unit, name->architecture, std::nullopt, std::nullopt};
    EntityData e = db.decls[unit].as<EntityData>();
    if (!db.generic_entities.contains(unit)) {
        if (maps) {
            auto m = analyze_binding_indication(a, binding, component, e.generics, e.ports, {}, target);
            if (!m) return std::nullopt;
            eb.generic_map = std::move(m->generic_map);
            eb.port_map = std::move(m->port_map);
        }
        return Binding{std::move(eb)};
    }
    if (is_generic_component_name(db, component) ||
        !first_child_of_kind(binding, NodeKind::GenericMap)) {
        // Each instance binds the entity again with its own actual types; the maps here are
        // only tried.
        if (maps) {
            size_t mark = diag_mark(a);
            auto m = analyze_binding_indication(a, binding, component, e.generics, e.ports, {}, target);
            diag_cut_back(a, mark);
            if (m) {
                eb.generic_map = std::move(m->generic_map);
                eb.port_map = std::move(m->port_map);
            }
        }
        return Binding{std::move(eb)};
    }
    auto copy = analyze_instance_generics(a, binding, unit, name->architecture);
    if (!copy) return std::nullopt;
    const EntityData* ce = db.decls[copy->first].get_if<EntityData>();
    if (!ce) return std::nullopt;
    if (!copy->second.empty()) eb.architecture = copy->second;
    std::vector<DeclId> generics, excluded;
    for (DeclId g : e.generics) {
        DeclId use = g;
        for (DeclId cg : ce->generics)
            if (db.decls[cg].name == db.decls[g].name) use = cg;
        generics.push_back(use);
        if (db.decls[g].kind() != DeclKind::Object) excluded.push_back(g);
    }
    std::vector<DeclId> ports(ce->ports.begin(), ce->ports.end());
    auto m = analyze_binding_indication(a, binding, component, generics, ports, excluded, target);
    if (!m) return std::nullopt;
    eb.entity = copy->first;
    eb.generic_map = std::move(m->generic_map);
    eb.port_map = std::move(m->port_map);
    return Binding{std::move(eb)};
}

}  // namespace vexa::sema
