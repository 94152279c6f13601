#pragma once
// Component instances bound to entities whose generics include types, subprograms or packages
// (LRM 6.5.6, 7.3.2, 11.7): the components with such generics analysed again per instance, and
// the entity instantiated for each instance through its binding's maps.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/analyze/bindings.h"

namespace vexa::sema {

// Instantiates `entity` (in `generic_entities`) for the component instance whose component
// generics were bound in `instance_region`: the entity's formals bind by name to the
// component's, then the generic and port map aspects of `map_node` (when given) are associated
// with the copy's formals, the component's generics and ports visible. The binding is stored
// under (component, key); false when no instance was made (reported).
bool analyze_instance_maps(Analyzer& a, const NodeRef& at, DeclId component,
                           RegionId instance_region, DeclId entity,
                           std::optional<std::string_view> architecture,
                           std::optional<NodeRef> map_node, uint64_t key);

// Binds the recorded instances that a component configuration or configuration specification
// of a generic entity applies to (those below `target` of the same component, by its instance
// list); false when one of them fails.
bool bind_configured_instances(Analyzer& a, const InstanceBinding& rec, const EntityBinding& binding,
                               const NodeRef& binding_node, std::optional<RegionId> target);

// A component with generic types, subprograms or packages analysed again for one instance
// statement: the copy, the region its generics were bound in, and the formal lists its maps
// are analysed against.
struct GenericComponentInstance {
    DeclId component;  // the copy
    RegionId maps_region;
    std::vector<DeclId> generics;
    std::vector<DeclId> ports;
    std::vector<DeclId> excluded;  // the original's generics that are not objects
};
std::optional<GenericComponentInstance> instantiate_generic_component(Analyzer& a,
                                                                      const NodeRef& stmt,
                                                                      DeclId component);

// The binding of an instance of a generic component: the configuration specification of the
// current region that applies, with the entity instantiated through it, or the default binding
// to an entity of the component's name; records the instance. Null when no specification
// applies.
std::shared_ptr<const InstanceBinding> bind_generic_component_instance(
    Analyzer& a, const NodeRef& stmt, std::string_view label, const GenericComponentInstance& inst);

// Keeps what analysing a component with such generics again needs.
void record_generic_component(Analyzer& a, DeclId component, const NodeRef& node,
                              RegionId enclosing, std::span<const DeclId> generics,
                              FormalSubprogramDefaults defaults);

}  // namespace vexa::sema
