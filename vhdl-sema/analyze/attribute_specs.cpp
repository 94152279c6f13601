#include "vhdl-sema/analyze/attribute_specs.h"

namespace vexa::sema {

EntityClass entity_class_code(std::string_view) { return EntityClass::Other; }
std::string_view entity_class_name(EntityClass) { return "Other"; }
std::optional<EntityClass> decl_entity_class(const Db&, DeclId) { return std::nullopt; }
void analyze_attribute_specification(Analyzer&, const NodeRef&) {}

}  // namespace vexa::sema
