// Component instances bound to entities with generic types, subprograms or packages.

#include "vhdl-sema/analyze/generic_bindings.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/components.h"
#include "vhdl-sema/analyze/configurations.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/calls.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/analyze/map_associations.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

bool analyze_instance_maps(Analyzer& a, const NodeRef& at, DeclId component,
                           RegionId instance_region, DeclId entity,
                           std::optional<std::string_view> architecture,
                           std::optional<NodeRef> map_node, uint64_t key) {
    Db& db = a.db;
    auto* slot = db.generic_entities.get(entity);
    if (!slot || !*slot) return false;
    std::shared_ptr<GenericEntityRecord> record = *slot;
    // The component's formals as this instance bound them, under the entity's formal names.
    RegionId region = new_region(db, RegionKind::Entity, record->enclosing);
    const auto& instance_decls = db.regions[instance_region].decls;
    std::vector<DeclId> bound(instance_decls.begin(), instance_decls.end());
    for (DeclId d : bound) {
        Decl c = db.decls[d];
        c.region = region;
        Symbol n = c.name;
        Span sp = c.span;
        declare_checked(a, region, n, std::move(c), sp.start, sp.end);
    }
    auto copy = instantiate_generic_entity(a, at, entity, *record, architecture, region);
    if (!copy) return false;
    auto binding = std::make_shared<GenericInstanceBinding>();
    binding->entity = copy->first;
    if (!copy->second.empty()) binding->architecture = copy->second;
    const ComponentData* comp = db.decls[component].get_if<ComponentData>();
    if (comp && map_node) {
        EntityData e = db.decls[copy->first].as<EntityData>();
        bool ok = true;
        with_region(a, comp->region, [&] {
            if (auto gm = first_child_of_kind(*map_node, NodeKind::GenericMap)) {
                binding->generic_map = analyze_map_associations(a, *gm, e.generics, {});
                ok = binding->generic_map.has_value();
            }
            if (auto pm = first_child_of_kind(*map_node, NodeKind::PortMap); pm && ok) {
                binding->port_map = check_port_actual(a, *pm, e.ports);
                ok = binding->port_map.has_value();
            }
        });
        if (!ok) return false;
    }
    db.generic_instance_bindings.insert_or_assign(std::pair{component, key}, std::move(binding));
    return true;
}

namespace {

bool region_within(const Db& db, RegionId r, RegionId outer) {
    for (std::optional<RegionId> x = r; x; x = db.regions[*x].parent)
        if (*x == outer) return true;
    return false;
}

}  // namespace

bool bind_configured_instances(Analyzer& a, const InstanceBinding& rec, const EntityBinding& binding,
                               const NodeRef& binding_node, std::optional<RegionId> target) {
    Db& db = a.db;
    if (!target) return true;
    std::vector<ComponentInstance> applies;
    for (const ComponentInstance& ci : db.component_instances) {
        if (!ascii_iequal(db.text(db.decls[ci.component].name), rec.component)) continue;
        if (!region_within(db, ci.region, *target)) continue;
        const auto& labels = rec.instances.labels;
        if (rec.instances.kind == InstanceListKind::Labels &&
            std::find(labels.begin(), labels.end(), ci.label) == labels.end())
            continue;
        applies.push_back(ci);
    }
    std::optional<std::string_view> arch;
    if (binding.architecture) arch = *binding.architecture;
    for (const ComponentInstance& ci : applies)
        if (!analyze_instance_maps(a, binding_node, ci.component, ci.maps_region, binding.entity,
                                   arch, binding_node, ci.maps_region.value))
            return false;
    return true;
}

std::optional<GenericComponentInstance> instantiate_generic_component(Analyzer& a,
                                                                      const NodeRef& stmt,
                                                                      DeclId component) {
    Db& db = a.db;
    auto* slot = db.generic_components.get(component);
    if (!slot || !*slot) return std::nullopt;
    std::shared_ptr<GenericEntityRecord> record = *slot;
    if (a.instantiation_depth >= kMaxInstantiationDepth) return std::nullopt;
    VEXA_CHECK(record->tree && record->node < record->tree->tree.nodes.size(),
               "component node out of range");
    ComponentData original = db.decls[component].as<ComponentData>();
    std::vector<AssociationRecord> records;
    if (a.file_tree) records = generic_map_records(a, first_child_of_kind(stmt, NodeKind::GenericMap));
    RegionId assoc = new_region(db, RegionKind::Component, record->enclosing);
    if (!associate_generics(a, stmt, original.generics, record->defaults, record->tree, assoc,
                            records, false))
        return std::nullopt;
    RegionId holder = new_region(db, RegionKind::Component, assoc);
    InstanceContext s = enter_instance(a, record->tree, record->library, holder);
    bool saved_objects = a.objects_only;
    a.objects_only = true;
    std::optional<DeclId> copy = analyze_component_declaration(a, record->tree->node(record->node));
    a.objects_only = saved_objects;
    leave_instance(a, s);
    if (auto error = take_instance_error(a, s.diag_mark)) {
        diag_at_node(a, stmt, Rule::Instance,
                     fmt::format("instantiating `{}` failed: {}", db.text(db.decls[component].name),
                                 *error),
                     std::nullopt, "11.7");
        return std::nullopt;
    }
    if (!copy || db.decls[*copy].kind() != DeclKind::Component) return std::nullopt;
    const ComponentData& c = db.decls[*copy].as<ComponentData>();
    GenericComponentInstance out{*copy, assoc, {}, {c.ports.begin(), c.ports.end()}, {}};
    for (DeclId g : original.generics) {
        DeclId use = g;
        for (DeclId cg : c.generics)
            if (db.decls[cg].name == db.decls[g].name) use = cg;
        out.generics.push_back(use);
        if (db.decls[g].kind() != DeclKind::Object) out.excluded.push_back(g);
    }
    return out;
}

std::shared_ptr<const InstanceBinding> bind_generic_component_instance(
    Analyzer& a, const NodeRef& stmt, std::string_view label, const GenericComponentInstance& inst) {
    Db& db = a.db;
    Symbol name = db.decls[inst.component].name;
    uint64_t key = inst.maps_region.value;
    auto spec = applicable_config_spec(db, a.region, db.text(name), label);
    if (spec) {
        const EntityBinding* e =
            spec->binding ? std::get_if<EntityBinding>(&*spec->binding) : nullptr;
        if (e && spec->binding_node && spec->binding_node->file == a.file && a.file_tree &&
            spec->binding_node->node < a.file_tree->tree.nodes.size()) {
            NodeRef b = a.file_tree->node(spec->binding_node->node);
            std::optional<std::string_view> arch;
            if (e->architecture) arch = *e->architecture;
            analyze_instance_maps(a, b, inst.component, inst.maps_region, e->entity, arch, b, key);
        }
    } else {
        // The default binding: an entity of the component's name.
        for (uint32_t i = 0; i < db.libraries.size(); ++i) {
            const DeclId* u = db.libraries[LibraryId(i)].units.get(name);
            if (!u) continue;
            if (db.generic_entities.contains(*u))
                analyze_instance_maps(a, stmt, inst.component, inst.maps_region, *u, std::nullopt,
                                      std::nullopt, key);
            break;
        }
    }
    db.component_instances.push_back(
        ComponentInstance{ascii_lower(label), inst.component, a.region, inst.maps_region});
    return spec;
}

void record_generic_component(Analyzer& a, DeclId component, const NodeRef& node,
                              RegionId enclosing, std::span<const DeclId> generics,
                              FormalSubprogramDefaults defaults) {
    if (auto r = generic_unit_record(a, node, enclosing, generics, std::move(defaults)))
        a.db.generic_components.insert_or_assign(component, std::move(r));
}

}  // namespace vexa::sema
