#pragma once
// Binding indications and their entity aspects (LRM 7.3.2), and the records that configuration
// specifications and component configurations keep of them. Records are shared and never
// changed once built; the order of variants and fields is the analysis cache's order.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/conc_records.h"

namespace vexa::sema {

struct BlockConfiguration;  // configurations.h

// The instances a specification names: labels (lower case, in source order, maybe none), or
// the word `all` or `others` alone.
enum class InstanceListKind : uint8_t { Labels = 0, All = 1, Others = 2 };
struct InstanceList {
    InstanceListKind kind = InstanceListKind::Labels;
    std::vector<std::string> labels;
};

using MapList = std::optional<std::vector<MapAssociation>>;  // absent without the aspect

// What the bound instances become.
struct EntityBinding {
    DeclId entity;
    std::optional<std::string> architecture;  // lower case
    MapList generic_map;
    MapList port_map;
};
struct ConfigurationBinding {
    DeclId configuration;
    MapList generic_map;
    MapList port_map;
};
struct OpenBinding {};
enum class BindingKind : uint8_t { Entity = 0, Configuration = 1, Open = 2 };
using Binding = std::variant<EntityBinding, ConfigurationBinding, OpenBinding>;
inline BindingKind binding_kind(const Binding& b) { return static_cast<BindingKind>(b.index()); }

// The file and node of a binding indication whose entity has generic types, subprograms or
// packages (each instance's maps are analysed again from it).
struct BindingNode {
    FileId file;
    uint32_t node = 0;
};

// One configuration specification or component configuration.
struct InstanceBinding {
    InstanceList instances;
    std::string component;  // simple name, lower case; not resolved
    std::optional<Binding> binding;
    std::shared_ptr<const BlockConfiguration> block_configuration;  // component configurations
    std::optional<BindingNode> binding_node;
    std::vector<ConcurrentPart> vunit_parts;  // one per verification unit bound, in order
};

// The generic and port maps of a binding indication.
struct BindingMaps {
    MapList generic_map;
    MapList port_map;
};

// Finds the component named `component` (lower case), makes the region the maps see (the
// component's generics and ports visible) and analyses the maps against the entity's `generics`
// and `ports` (`excluded` generics skipped). None when the component is missing or ambiguous or
// a map was refused (reported).
std::optional<BindingMaps> analyze_binding_indication(Analyzer& a, const NodeRef& binding,
                                                      std::string_view component,
                                                      std::span<const DeclId> generics,
                                                      std::span<const DeclId> ports,
                                                      std::span<const DeclId> excluded,
                                                      std::optional<RegionId> target);

// The binding of `use entity`, `use configuration` or `use open`, with its maps; an entity with
// generic types, subprograms or packages is instantiated for a binding with a generic map. None
// when the item is to be given up (reported, except for broken syntax).
std::optional<Binding> analyze_entity_aspect(Analyzer& a, const NodeRef& binding,
                                             std::string_view component,
                                             std::optional<RegionId> target);

// The components declared under `name`, in declaration order.
std::span<const DeclId> components_named(const Db& db, Symbol name);
// Enters a component into the name index.
void index_component(Db& db, DeclId component);

// ASCII case-insensitive equality (other bytes exact).
bool ascii_iequal(std::string_view x, std::string_view y);

}  // namespace vexa::sema
