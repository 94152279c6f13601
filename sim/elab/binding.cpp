#include "sim/elab/binding.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/elab/elaborator.h"
#include "sim/elab/lookups.h"
#include "sim/elab/name_predicates.h"
#include "sim/elab/ports.h"
#include "platform/thread.h"
#include "sim/elab/scratch.h"
#include "sim/interp/interp.h"
#include "sim/interp/subprograms.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/config_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim {

namespace {

using sema::MapAssociation;

std::string_view decl_name(const sema::Db& db, sema::DeclId d) {
    return db.text(db.decls[d].name);
}

// The component configuration of `config` for the instance: one naming its label, else one for
// `all`, else one for `others`, each of the instance's component.
std::shared_ptr<const sema::InstanceBinding> component_configuration(
    const sema::BlockConfiguration& config, std::string_view component, std::string_view label) {
    for (sema::InstanceListKind pass : {sema::InstanceListKind::Labels, sema::InstanceListKind::All,
                                        sema::InstanceListKind::Others})
        for (const sema::ConfigurationItem& item : config.items) {
            const auto* b = std::get_if<std::shared_ptr<const sema::InstanceBinding>>(&item.data);
            if (b && *b && sema::binding_covers(**b, pass, component, label)) return *b;
        }
    return nullptr;
}

// The binding analysis made for this instance of a component whose entity has generic types,
// subprograms or packages.
const sema::GenericInstanceBinding* generic_instance_binding(const sema::Db& db,
                                                             sema::DeclId component) {
    for (const sema::ComponentInstance& ci : db.component_instances) {
        if (ci.component != component) continue;
        const auto* b = db.generic_instance_bindings.get({component, ci.maps_region.value});
        if (b && *b) return b->get();
    }
    return nullptr;
}

// The architecture of `entity`: the instantiated copy's, else the one named (basic identifiers
// case-folded) or the one analysed last, in the library that holds the entity.
std::optional<sema::DeclId> choose_architecture(const sema::Db& db, sema::DeclId entity,
                                                const std::optional<std::string>& name) {
    if (const sema::DeclId* a = db.instance_architectures.get(entity)) return *a;
    const sema::Symbol entity_name = db.decls[entity].name;
    for (const sema::DesignLibrary& lib : db.libraries) {
        const sema::DeclId* unit = lib.units.get(entity_name);
        if (!unit || *unit != entity) continue;
        if (!name) return sema::latest_architecture(db, lib, entity_name);
        std::optional<sema::Symbol> arch = sema::find_name(db, *name);
        if (!arch) return std::nullopt;
        return sema::library_architecture(db, lib, entity_name, *arch);
    }
    return std::nullopt;
}

// What a binding indication or the default binding names, before the architecture is chosen.
struct Target {
    sema::DeclId entity;
    std::optional<std::string> architecture;
};

// Default binding: the table's entry for the instance, else the first library unit named as
// the component (which must be an entity).
std::optional<Target> default_binding(const sema::Db& db, sema::DeclId component) {
    if (const sema::GenericInstanceBinding* b = generic_instance_binding(db, component))
        return Target{b->entity, b->architecture};
    const sema::Symbol name = db.decls[component].name;
    for (const sema::DesignLibrary& lib : db.libraries) {
        const sema::DeclId* unit = lib.units.get(name);
        if (!unit) continue;
        if (!db.decls[*unit].get_if<sema::EntityData>()) return std::nullopt;
        return Target{*unit, std::nullopt};
    }
    return std::nullopt;
}

const std::vector<MapAssociation>* map_of(const sema::MapList& m) {
    return m ? &*m : nullptr;
}

std::string unbound_warning(std::string_view path) {
    return fmt::format(
        "{}: component instance is not bound: no entity of its name, and no configuration binds "
        "it (LRM 7.3.3)",
        path);
}

}  // namespace

BindingDecision decide_binding(const sema::Db& db, const sema::BlockConfiguration* current,
                               const sema::ConcInstance& inst, std::string_view path) {
    return decide_binding(db, current, inst, [&] { return std::string(path); });
}

BindingDecision decide_binding(const sema::Db& db, const sema::BlockConfiguration* current,
                               const sema::ConcInstance& inst,
                               const std::function<std::string()>& path) {
    BindingDecision out;
    BoundInstance bound;
    std::optional<Target> target;
    const sema::DeclId unit = inst.unit.decl;

    switch (inst.unit.kind) {
        case sema::InstantiatedUnitKind::Entity:
            target = Target{unit, inst.unit.architecture};
            break;
        case sema::InstantiatedUnitKind::Configuration:
            if (const auto* conf = db.decls[unit].get_if<sema::ConfigurationData>()) {
                target = Target{conf->entity, std::nullopt};
                if (conf->block) target->architecture = conf->block->label;
                bound.block_config = conf->block;
            }
            break;
        case sema::InstantiatedUnitKind::Component: {
            const std::string_view component = decl_name(db, unit);
            std::shared_ptr<const sema::InstanceBinding> found;
            if (current) found = component_configuration(*current, component, inst.label);
            if (!found) found = inst.binding;
            bool by_default = !found || !found->binding;
            if (found) {
                for (const sema::ConcurrentPart& part : found->vunit_parts)
                    bound.vunits.push_back(&part);
                bound.block_config = found->block_configuration;
            }
            if (found && found->binding) {
                const sema::Binding& b = *found->binding;
                if (std::holds_alternative<sema::OpenBinding>(b)) return out;  // a shell
                if (const auto* c = std::get_if<sema::ConfigurationBinding>(&b)) {
                    const auto* conf = db.decls[c->configuration].get_if<sema::ConfigurationData>();
                    if (conf) {
                        target = Target{conf->entity, std::nullopt};
                        if (conf->block) target->architecture = conf->block->label;
                        bound.block_config = conf->block;
                        bound.generic_map = map_of(c->generic_map);
                        bound.port_map = map_of(c->port_map);
                    } else {
                        by_default = true;
                    }
                } else {
                    const auto& e = std::get<sema::EntityBinding>(b);
                    const sema::GenericInstanceBinding* g =
                        found->binding_node ? generic_instance_binding(db, unit) : nullptr;
                    if (g) {
                        target = Target{g->entity, g->architecture};
                        bound.generic_map = map_of(g->generic_map);
                        bound.port_map = map_of(g->port_map);
                    } else {
                        target = Target{e.entity, e.architecture};
                        bound.generic_map = map_of(e.generic_map);
                        bound.port_map = map_of(e.port_map);
                    }
                }
            }
            if (by_default) {
                target = default_binding(db, unit);
                if (!target) {
                    out.warning = unbound_warning(path());
                    return out;
                }
            }
            break;
        }
    }
    if (!target) {
        out.warning = unbound_warning(path());
        return out;
    }
    if (!db.decls[target->entity].get_if<sema::EntityData>()) return out;
    std::optional<sema::DeclId> arch =
        choose_architecture(db, target->entity, target->architecture);
    if (!arch) {
        out.error =
            fmt::format("{}: entity {} has no architecture", path(), decl_name(db, target->entity));
        return out;
    }
    bound.entity = target->entity;
    bound.architecture = *arch;
    out.bound = std::move(bound);
    return out;
}

namespace {

const MapAssociation* association_for(std::span<const MapAssociation> map, sema::DeclId formal) {
    for (const MapAssociation& m : map)
        if (m.formal == formal) return &m;
    return nullptr;
}

// One entry per generic, the actual of `map` for it evaluated in `scope`; generics that are not
// constants are skipped.
std::vector<GenericEntry> generic_entries(const sema::Db& db,
                                          std::span<const sema::DeclId> generics,
                                          std::span<const MapAssociation> map,
                                          const Rc<DeclScope>& scope) {
    std::vector<GenericEntry> out;
    out.reserve(generics.size());
    for (sema::DeclId g : generics) {
        GenericEntry e;
        e.scope = scope;
        e.skip = !db.decls[g].get_if<sema::ObjectData>();
        if (const MapAssociation* m = association_for(map, g)) e.actual = m->actual;
        out.push_back(std::move(e));
    }
    return out;
}

sema::TypeId formal_type(const sema::Db& db, sema::DeclId d) {
    const auto* obj = db.decls[d].get_if<sema::ObjectData>();
    return obj ? obj->type : sema::kFallbackType;
}

// The default map of the binding level: each entity formal associated with the component
// formal of its name, or `open` when the component has none.
std::vector<MapAssociation> default_map(Elaborator& el, std::span<const sema::DeclId> entity,
                                        std::span<const sema::DeclId> component, sema::Span span) {
    const sema::Db& db = el.db();
    std::vector<MapAssociation> out;
    out.reserve(entity.size());
    for (sema::DeclId formal : entity) {
        MapAssociation m;
        m.formal = formal;
        m.span = span;
        for (sema::DeclId c : component) {
            if (db.decls[c].name != db.decls[formal].name) continue;
            m.actual = el.expr_store->add_name(c, formal_type(db, c), span);
            break;
        }
        out.push_back(std::move(m));
    }
    return out;
}

// The first-level values of the component's generics, in a scratch scope below `scope`: the
// instance's actual, else the generic's default; failures are error lines.
Rc<DeclScope> component_generic_values(Elaborator& el, const sema::ConcInstance& inst,
                                       const sema::ComponentData& comp, const Rc<DeclScope>& scope,
                                       const DeclScope& instance) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    Rc<DeclScope> values = new_inner_scope(scope);
    for (sema::DeclId g : comp.generics) {
        const auto* obj = db.decls[g].get_if<sema::ObjectData>();
        if (!obj) continue;
        std::optional<sema::ExprId> expr;
        if (const MapAssociation* m = association_for(inst.generic_map, g)) expr = m->actual;
        if (!expr) expr = obj->default_value;
        if (!expr) continue;
        EvalResult v = elab_eval_expr(interp, *expr, values);
        if (v) v = elab_fit_to_subtype(interp, std::move(*v), obj->type, values);
        if (!v) {
            add_error(el, instance.path(),
                      fmt::format("generic {} of the component: {}", decl_name(db, g), v.error()));
            continue;
        }
        values->values[g] = std::move(*v);
    }
    return values;
}

// The component's port map composed with the binding's into one map of the entity's ports.
std::vector<MapAssociation> compose_port_maps(Elaborator& el, const sema::ConcInstance& inst,
                                              const sema::ComponentData& comp,
                                              std::span<const MapAssociation> binding_map) {
    const sema::Db& db = el.db();
    sema::ExprStore& store = *el.expr_store;
    NameSubstitutes actuals;
    for (sema::DeclId p : comp.ports) {
        const MapAssociation* m = association_for(inst.port_map, p);
        actuals.insert_or_assign(p, m ? m->actual : std::nullopt);
    }
    std::vector<MapAssociation> out;
    out.reserve(binding_map.size());
    for (const MapAssociation& a : binding_map) {
        MapAssociation c;
        c.formal = a.formal;
        c.span = a.span;
        if (a.actual) {
            const sema::AnalyzedExpr& actual = store[*a.actual];
            const MapAssociation* i = nullptr;
            if (actual.kind == sema::AnalyzedExprKind::Name && !inst.port_map.empty())
                i = association_for(inst.port_map, actual.decl());
            if (i) {
                if (i->formal_conversion) {
                    NameSubstitutes to_formal;
                    to_formal.insert_or_assign(
                        i->formal, store.add_name(a.formal, formal_type(db, a.formal), inst.span));
                    c.formal_conversion = substitute_names(store, *i->formal_conversion, to_formal);
                }
                c.actual_conversion = i->actual_conversion;
                c.elements = i->elements;
                c.element_inertial = i->element_inertial;
                c.inertial = i->inertial;
                c.span = i->span;
            }
            c.actual = substitute_names(store, *a.actual, actuals);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// A path short enough for a message: its first and last levels around the count of those left
// out.
std::string elided_path(std::string_view path) {
    constexpr size_t kKept = 8;  // levels kept at each end
    std::vector<std::string_view> levels;
    for (size_t at = 0; at < path.size();) {
        const size_t next = std::min(path.find('/', at + 1), path.size());
        levels.push_back(path.substr(at, next - at));
        at = next;
    }
    if (levels.size() <= 2 * kKept + 1) return std::string(path);
    std::string out;
    for (size_t i = 0; i < kKept; ++i) out += levels[i];
    out += fmt::format("/... {} levels ...", levels.size() - 2 * kKept);
    for (size_t i = levels.size() - kKept; i < levels.size(); ++i) out += levels[i];
    return out;
}

}  // namespace

void elab_bound_instance(Elaborator& el, const sema::ConcInstance& inst, const Rc<DeclScope>& scope,
                         const BoundInstance& bound) {
    const sema::Db& db = el.db();
    const auto* ent = db.decls[bound.entity].get_if<sema::EntityData>();
    if (!ent) return;
    if (el.instance_depth >= kMaxInstanceDepth) {
        add_error(el, elided_path(fmt::format("{}/{}", scope->path(), inst.label)),
                  fmt::format("design entities are nested more than {} levels deep: does an "
                              "instantiation of {} recurse without end?",
                              kMaxInstanceDepth, decl_name(db, bound.entity)));
        el.stopped = true;
        return;
    }
    // A small stack (a low `ulimit -v`) holds fewer levels than the limit.
    if (platform::stack_space_left() < kElaborationStackReserve) {
        add_error(el, elided_path(fmt::format("{}/{}", scope->path(), inst.label)),
                  fmt::format("design entities are nested {} levels deep, more than the stack of this run "
                              "holds: does an instantiation of {} recurse without end?",
                              el.instance_depth, decl_name(db, bound.entity)));
        el.stopped = true;
        return;
    }
    struct Depth {
        uint32_t& depth;
        explicit Depth(uint32_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
    } depth(el.instance_depth);
    Rc<DeclScope> instance = new_child_scope(scope, inst.label);
    if (scope->names && instance->names.get() == scope->names.get() &&
        scope->name_id != kernel::PathTree::kRoot)
        instance->name_id = scope->names->names.child(
            scope->name_id, fmt::format("{}@{}({})", inst.label, decl_name(db, bound.entity),
                                        decl_name(db, bound.architecture)));
    else
        instance->set_name(fmt::format("{}:{}@{}({})", scope->name(), inst.label,
                                       decl_name(db, bound.entity),
                                       decl_name(db, bound.architecture)));
    const uint32_t saved_row = enter_scope(
        el, inst.label, instance, ScopeKind::design_entity(bound.entity, bound.architecture),
        std::pair{inst.span.start, inst.span.end});
    std::vector<GenericEntry> entries;
    std::vector<MapAssociation> composed;
    std::span<const MapAssociation> port_map = inst.port_map;
    // Actuals of a component instance are analysed with the component's generics in them
    // (an `others` aggregate takes the component port's subtype).
    Rc<DeclScope> actual_scope = scope;
    const auto* comp = inst.unit.kind == sema::InstantiatedUnitKind::Component
                           ? db.decls[inst.unit.decl].get_if<sema::ComponentData>()
                           : nullptr;
    if (!comp) {
        entries = generic_entries(db, ent->generics, inst.generic_map, scope);
    } else {
        VEXA_CHECK(el.expr_store, "elaboration of component instances has the expression store");
        Rc<DeclScope> values = component_generic_values(el, inst, *comp, scope, *instance);
        std::vector<MapAssociation> generic_map =
            bound.generic_map ? *bound.generic_map
                              : default_map(el, ent->generics, comp->generics, inst.span);
        entries = generic_entries(db, ent->generics, generic_map, values);
        std::vector<MapAssociation> binding_ports =
            bound.port_map ? *bound.port_map : default_map(el, ent->ports, comp->ports, inst.span);
        composed = compose_port_maps(el, inst, *comp, binding_ports);
        port_map = composed;
        actual_scope = values;
    }
    elab_instance_ports(el, ent->generics, entries, ent->ports, port_map, actual_scope, instance);

    std::shared_ptr<const sema::BlockConfiguration> saved_config =
        std::exchange(el.block_config, bound.block_config);
    elab_block(el, bound.entity, instance);
    elab_block(el, bound.architecture, instance);

    elab_verification_units(el, bound.vunits, bound.architecture, instance);

    el.block_config = std::move(saved_config);
    el.current_scope = saved_row;
}

void elab_verification_units(Elaborator& el, std::span<const sema::ConcurrentPart* const> parts,
                             sema::DeclId architecture, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    auto elab_one = [&](const sema::ConcurrentPart& part) {
        const sema::FileId saved_file = el.current_file;
        const std::optional<sema::DeclId> saved_unit = el.current_unit;
        el.current_unit = architecture;
        el.current_file = sema::decl_file(db, architecture);
        elab_declarations(el, part.declarations, scope);
        elab_concurrent_statements(el, part.statements, scope);
        el.current_file = saved_file;
        el.current_unit = saved_unit;
    };
    for (const sema::ConcurrentPart* part : parts) elab_one(*part);
    if (db.vunit_bindings.empty()) return;
    BoundVunits by_path = bound_vunits(db, scope->path());
    while (const sema::ConcurrentPart* part = find_name_nocase(by_path)) elab_one(*part);
}

void elab_component_binding(Elaborator& el, const sema::ConcInstance& inst,
                            const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    auto path_text = [&] { return fmt::format("{}/{}", scope->path(), inst.label); };
    BindingDecision decision = decide_binding(db, el.block_config.get(), inst, path_text);
    if (decision.warning) el.warnings.push_back(std::move(*decision.warning));
    if (decision.error) {
        const std::string path = path_text();
        SimError error = elaboration_error_text(std::move(*decision.error));
        if (error.message.starts_with(path) && error.message.compare(path.size(), 2, ": ") == 0) {
            error.path = path;
            error.message.erase(0, path.size() + 2);
        }
        error.place = place_of(el.interp->sources, syntax::SourcePos{el.current_file.value, inst.span.start});
        el.error_data.emplace_back(static_cast<uint32_t>(el.errors.size()), error);
        el.errors.push_back(render_sim_error(error));
        return;
    }
    if (decision.bound) {
        elab_bound_instance(el, inst, scope, *decision.bound);
        return;
    }
    // An unbound component instance: its generics and ports in a scope of its own, nothing
    // inside, no row in the hierarchy.
    if (inst.unit.kind != sema::InstantiatedUnitKind::Component) return;
    const auto* comp = db.decls[inst.unit.decl].get_if<sema::ComponentData>();
    if (!comp) return;
    Rc<DeclScope> shell = new_child_scope(scope, inst.label);
    std::vector<GenericEntry> entries =
        generic_entries(db, comp->generics, inst.generic_map, scope);
    elab_instance_ports(el, comp->generics, entries, comp->ports, inst.port_map, scope, shell);
    register_unit_name(*el.interp, shell);
}

}  // namespace vexa::sim
