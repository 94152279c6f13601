#pragma once
// PSL verification units (`vunit`, `vprop`, `vmode`): their sources, their binding to an
// architecture or to an instance path, inherited units, and `use vunit` in configurations.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {

// The design-unit branch of a verification unit: records its source and binds it when its
// header names an entity, an entity with an architecture or an instance path.
void analyze_verification_unit(Analyzer& a, const NodeRef& unit);

// Analyses the unit's items (inherited units' first) in a new Block region under the
// architecture's region. `unit` lies in the Analyzer's current file. None when `architecture`
// is no architecture.
std::optional<ConcurrentPart> bind_verification_unit(Analyzer& a, const NodeRef& unit,
                                                     RegionId context, DeclId architecture);

// The entity a configuration item binds its instances to, as `use vunit` needs it: none for a
// configuration or open binding, or when the item has no binding.
struct VunitBindingTarget {
    DeclId entity;
    std::optional<std::string> architecture;  // as written in the entity aspect
};

// Binds the units named by the `use vunit` indications among the item's children (a
// configuration declaration or a component configuration); one part per unit bound, in source
// order.
std::vector<ConcurrentPart> analyze_vunit_bindings(Analyzer& a, const NodeRef& item,
                                                   const std::optional<VunitBindingTarget>& target);

}  // namespace vexa::sema
