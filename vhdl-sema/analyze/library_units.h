#pragma once
// The analysis of each kind of library unit, entered from the design-unit dispatch.

#include <optional>
#include <string_view>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

void analyze_entity_declaration(Analyzer& a, const NodeRef& unit);
void analyze_architecture_body(Analyzer& a, const NodeRef& unit);
void analyze_package_declaration(Analyzer& a, const NodeRef& unit);
void analyze_package_body(Analyzer& a, const NodeRef& unit);
void analyze_configuration_declaration(Analyzer& a, const NodeRef& unit);
// The context clause of the primary unit's design unit also holds for its secondary unit.
void inherit_unit_context(Db& db, RegionId target, RegionId source);
// The primary unit a secondary unit names, found in the working library; reported when absent.
std::optional<DeclId> find_primary(Analyzer& a, const NodeRef& name_node, Symbol name,
                                   std::string_view kind_word, std::string_view help);

// A package instantiation declared as a library unit.
void analyze_package_instantiation_unit(Analyzer& a, const NodeRef& unit);

}  // namespace vexa::sema
