#pragma once
// Type declarations: incomplete types, enumeration, integer, floating, physical, array, record,
// access and file type definitions, and subtype declarations.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Analyses a type declaration into the current region; the declaration made (or the incomplete
// type's, when this one completes it), or none when it was dropped.
std::optional<DeclId> analyze_type_definition(Analyzer& a, const NodeRef& decl);

// Analyses a subtype declaration into the current region.
std::optional<DeclId> analyze_subtype_declaration(Analyzer& a, const NodeRef& decl);

// A static bound of a type's range: an integer or a real.
using StaticBound = std::variant<int64_t, double>;
// The left and right bounds of the range of a type definition; none after a diagnostic.
std::optional<std::pair<StaticBound, StaticBound>> check_static_type_bounds(Analyzer& a,
                                                                             const NodeRef& range);

// The units of a physical type definition, the primary unit first with value 1; none after a
// diagnostic.
std::optional<std::vector<PhysicalUnit>> analyze_physical_units(Analyzer& a, const NodeRef& def);

// Declares the literals or units of a new type, then registers the type.
void declare_literals_and_units(Analyzer& a, TypeId type, Span span, std::span<const Span> literal_spans = {});

// One (protected, file) pair per leaf element of the type.
void collect_element_classes(const Db& db, TypeId type, uint32_t depth,
                             std::vector<std::pair<bool, bool>>& out);

}  // namespace vexa::sema

namespace vexa::sema {

// The name under which package STANDARD declares the direction type of ranges (VHDL-2019).
inline constexpr std::string_view kDirectionTypeName = "direction";

// The range record type of a scalar type's base: elements `left` and `right` of the base type
// and `direction` of STANDARD's direction type; made once per base type. None while STANDARD
// declares no direction type.
std::optional<TypeId> range_record_type(Analyzer& a, TypeId scalar);

}  // namespace vexa::sema
