#pragma once
// Generic and port map associations of instances, block headers and bindings.

#include <optional>
#include <span>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/conc_records.h"

namespace vexa::sema {

// The association list of the first map aspect child of `node` against `formals`, one record
// per associated formal in first-met order; formals in `excluded` are skipped. None when the
// map was refused (reported) or an actual did not analyse.
std::optional<std::vector<MapAssociation>> analyze_map_associations(
    Analyzer& a, const NodeRef& node, std::span<const DeclId> formals,
    std::span<const DeclId> excluded);

// A port map: the associations above, then the port-to-port mode rules and, before VHDL-2008,
// the form of the actuals.
std::optional<std::vector<MapAssociation>> check_port_actual(Analyzer& a, const NodeRef& node,
                                                             std::span<const DeclId> ports);

// Reports a generic constant or port given no actual that needs one, at `at`.
void report_without_actual(Analyzer& a, const NodeRef& at, DeclId formal);
// Reports, at `at`, each formal (not in `excluded`) that `map` leaves unassociated and that needs
// an actual; `map` is none when the unit has no such map.
void check_unassociated_formals(Analyzer& a, const NodeRef& at, std::span<const DeclId> formals,
                                const std::vector<MapAssociation>* map,
                                std::span<const DeclId> excluded);

// The type given as the actual of a generic type; none after a diagnostic.
std::optional<TypeId> analyze_generic_type_actual(Analyzer& a, const NodeRef& actual);

}  // namespace vexa::sema
