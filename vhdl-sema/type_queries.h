#pragma once
// Read-only questions about types and declarations: base types, display names, what a formal
// generic type accepts, containment of files, protected and access types, record element
// subtypes, attribute values, subprogram profiles, and the bookkeeping of name references.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/db.h"
#include "vhdl-sema/depth.h"

namespace vexa::sema {

// The type reached by following Subtype parents.
TypeId base_type(const Db& db, TypeId t);
// The kind of the base type.
TypeKind base_kind(const Db& db, TypeId t);

// The index constraint nearest to `t` on its subtype chain; null when there is none.
const Constraint* first_index_constraint(const Db& db, TypeId t);

// Integer type, universal_integer, or a formal generic type of class `range <>`.
bool is_integer_class_type(const Db& db, TypeId t);
// Floating type, universal_real, or a formal generic type of class `range <> . <>`.
bool is_floating_class_type(const Db& db, TypeId t);
// Enumeration or integer type, universal_integer, or a formal generic type of a discrete or
// integer class.
bool is_discrete_type(const Db& db, TypeId t);

// The name of the first named type up the subtype chain, in upper case (empty for an anonymous
// base type).
std::string type_display_name(const Db& db, TypeId t);

// The class of a formal generic type (of its base type); None when none is recorded.
GenericTypeClass generic_type_class(const Db& db, TypeId t);
// Whether `actual` belongs to the class of the formal generic type `formal`.
bool generic_type_accepts(const Db& db, TypeId formal, TypeId actual);
// Whether an anonymous formal-side type that mentions formal generic types matches `actual`.
bool types_match_generic(const Db& db, TypeId formal, TypeId actual);
// Whether an anonymous type is, or is built from, a formal generic type (named types never
// count).
bool type_mentions_generic(const Db& db, TypeId t);
// A one-dimensional array whose element type is an enumeration with a character literal.
bool is_character_array(const Db& db, TypeId t);

// The subtype of element `position` of a record type or subtype: the declared element type, or
// a subtype made once per (record subtype, element) when a record constraint on the subtype
// chain constrains that element. None for a non-record type or a position past the end.
std::optional<TypeId> record_element_subtype(Db& db, TypeId record, uint32_t position);

// "an access", "a file" or "a protected": the first such (sub)element kind of the type.
std::optional<std::string_view> forbidden_type_class(const Db& db, TypeId t);
// Each with the analysis budget (exceeded: false, and the budget marked), or a default one.
bool type_contains_protected(const Db& db, TypeId t, DepthBudget& budget);
bool type_contains_file(const Db& db, TypeId t, DepthBudget& budget);
bool type_contains_protected(const Db& db, TypeId t);
bool type_contains_file(const Db& db, TypeId t);
// Whether `outer` is `inner` (or has it as base) or holds it as an array or record element.
bool type_contains_type(const Db& db, TypeId outer, TypeId inner, DepthBudget& budget);
bool type_contains_type(const Db& db, TypeId outer, TypeId inner);

// The value of the attribute specification that applies to a declaration (aliases followed).
std::optional<ExprId> find_attribute_value(const Db& db, Symbol attribute, DeclId decl);
// The disconnection time of a signal: its own specification, else one given for `all` or
// `others` of its type in its region.
std::optional<ExprId> disconnection_time(const Db& db, DeclId signal);
// The method of a protected type instance that corresponds to method `method` of the generic
// protected type it was made from; `method` itself when there is no such instance.
DeclId instance_method_decl(const Db& db, TypeId object_type, DeclId method);

// Parameter base types (`TypeId::none()` for a parameter that is not an object), result base
// type, and whether it is a procedure.
struct SubprogramProfile {
    std::vector<TypeId> params;
    std::optional<TypeId> return_type;
    bool is_procedure = false;
    friend bool operator==(const SubprogramProfile&, const SubprogramProfile&) = default;
};
SubprogramProfile subprogram_profile(const Db& db, const SubprogramData& subprogram);

// What a declaration stands for when homographs are compared.
enum class DenotationKind : uint8_t { Type = 0, Decl = 1, Profile = 2 };
struct Denotation {
    DenotationKind kind = DenotationKind::Decl;
    TypeId type;                // Type
    DeclId decl;                // Decl
    SubprogramProfile profile;  // Profile
    friend bool operator==(const Denotation&, const Denotation&) = default;
};
Denotation decl_denotation(const Db& db, DeclId decl);

// Stores a file's references sorted by start; of several at one start the last given survives.
void record_name_references(Db& db, FileId file, NameReferenceCollector refs);
void record_name_references(Db& db, FileId file, const std::vector<NameReference>& refs);
// The declaration of the recorded name use of `file` that holds `offset`, if any.
std::optional<DeclId> reference_at(const Db& db, FileId file, uint32_t offset);
// Stores a file's record element names sorted by start; of several at one start the last given
// survives.
void record_element_references(Db& db, FileId file, std::vector<ElementReference> refs);
// The record element named at `offset` of `file`, if any.
std::optional<ElementReference> element_reference_at(const Db& db, FileId file, uint32_t offset);
// Marks every unit of another file that references `unit` or a declaration inside it as
// obsolete, naming `unit`.
void mark_dependents_obsolete(Db& db, DeclId unit);

}  // namespace vexa::sema
