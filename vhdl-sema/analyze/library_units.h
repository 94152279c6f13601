#pragma once
// The analysis of each kind of library unit, entered from the design-unit dispatch.

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

void analyze_entity_declaration(Analyzer& a, const NodeRef& unit);
void analyze_architecture_body(Analyzer& a, const NodeRef& unit);
void analyze_package_declaration(Analyzer& a, const NodeRef& unit);
void analyze_package_body(Analyzer& a, const NodeRef& unit);
void analyze_configuration_declaration(Analyzer& a, const NodeRef& unit);
void analyze_verification_unit(Analyzer& a, const NodeRef& unit);
// A package instantiation declared as a library unit.
void analyze_package_instantiation_unit(Analyzer& a, const NodeRef& unit);

}  // namespace vexa::sema
