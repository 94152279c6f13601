#include "vhdl-sema/analyze/nested_units.h"

namespace vexa::sema {

std::optional<DeclId> analyze_nested_package(Analyzer&, const NodeRef&) { return std::nullopt; }
void analyze_nested_package_body(Analyzer&, const NodeRef&) {}
std::optional<DeclId> analyze_subprogram_instantiation(Analyzer&, const NodeRef&) { return std::nullopt; }
void analyze_disconnection_specification(Analyzer&, const NodeRef&) {}
void analyze_configuration_specification(Analyzer&, const NodeRef&) {}
bool subst_type_matches(const HashMap<TypeId, TypeId>&, const Db&, TypeId, TypeId) { return true; }
std::optional<DeclId> analyze_mode_view_declaration(Analyzer&, const NodeRef&) { return std::nullopt; }
std::optional<DeclId> analyze_group_declaration(Analyzer&, const NodeRef&) { return std::nullopt; }

}  // namespace vexa::sema

namespace vexa::sema {

std::optional<std::pair<DeclId, bool>> resolve_view_name(Analyzer&, const NodeRef&) { return std::nullopt; }
std::optional<ViewIndication> resolve_mode_view_indication(Analyzer&, const NodeRef&) { return std::nullopt; }

}  // namespace vexa::sema
