#pragma once
// Attribute specifications (LRM 7.2) and entity classes.

#include <cstdint>
#include <optional>
#include <string_view>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

enum class EntityClass : uint8_t {
    Entity = 0,
    Architecture = 1,
    Configuration = 2,
    Package = 3,
    Procedure = 4,
    Function = 5,
    Type = 6,
    Subtype = 7,
    Constant = 8,
    Signal = 9,
    Variable = 10,
    File = 11,
    Component = 12,
    Label = 13,
    Literal = 14,
    Units = 15,
    View = 16,
    Group = 17,
    Other = 18,
};

// The class an entity class word (any case) names; Other for any other word.
EntityClass entity_class_code(std::string_view word);
// The name a class is printed with ("Signal", ...).
std::string_view entity_class_name(EntityClass c);
// The entity class of a declaration (aliases followed); none for kinds without a class.
std::optional<EntityClass> decl_entity_class(const Db& db, DeclId d);

// Analyses an attribute specification: records one entry per named entity (or one for
// `others`/`all`) in the database's attribute specifications.
void analyze_attribute_specification(Analyzer& a, const NodeRef& spec);

}  // namespace vexa::sema
