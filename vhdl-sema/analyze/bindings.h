#pragma once
// Binding indications and their entity aspects (LRM 7.3.2); the records they fill are in
// config_records.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/config_records.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {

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

// Enters a component into the name index.
void index_component(Db& db, DeclId component);

}  // namespace vexa::sema
