#pragma once
// The records of configurations and bindings that analysis keeps and elaboration reads:
// configuration specifications and component configurations (`InstanceBinding`), their binding
// indications, block configurations, and the bindings of instances of components with generic
// types. Records are shared and never changed once built; the order of variants and fields is
// the analysis cache's order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {

struct BlockConfiguration;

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
    Span span;  // the specification or component configuration in its source
};

// One item of a block configuration: a nested block configuration or a component
// configuration.
enum class ConfigurationItemKind : uint8_t { Block = 0, Component = 1 };
struct ConfigurationItem {
    std::variant<std::shared_ptr<const BlockConfiguration>, std::shared_ptr<const InstanceBinding>>
        data;
    ConfigurationItemKind kind() const { return static_cast<ConfigurationItemKind>(data.index()); }
};

// One block configuration: the architecture, block or generate label it configures (lower
// case; empty for the empty block configuration), the generate specification (bounds as
// (low, high), a static range, or an alternative label; at most one), its items in source
// order, and the verification units its configuration declaration binds (root only).
struct BlockConfiguration {
    std::string label;
    std::optional<std::pair<int64_t, int64_t>> bounds;
    std::optional<RangeId> range;
    std::optional<std::string> alternative;
    std::vector<ConfigurationItem> items;
    std::vector<ConcurrentPart> vunit_parts;
};

// The binding of one component instance to its entity copy (an entity with generic types,
// subprograms or packages).
struct GenericInstanceBinding {
    std::optional<std::string> architecture;
    DeclId entity;  // the entity copy
    MapList generic_map;
    MapList port_map;
};

}  // namespace vexa::sema
