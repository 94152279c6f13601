#pragma once
// Type marks, subtype indications, index constraints and range containment.

#include <optional>
#include <span>
#include <utility>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/static_eval.h"

namespace vexa::sema {

// The type or subtype a type mark denotes (a name, or the attributes base, subtype, index,
// element and designated_subtype); none after a diagnostic.
std::optional<TypeId> resolve_type_mark(Analyzer& a, const NodeRef& node);
// The same for a simple, selected or attribute name, leaving no diagnostics.
std::optional<TypeId> resolve_name_quietly(Analyzer& a, const NodeRef& node);

// The subtype a subtype indication denotes: the type mark itself, or a new anonymous subtype
// with its resolution function and constraint; none after a diagnostic.
std::optional<TypeId> analyze_subtype_indication(Analyzer& a, const NodeRef& node);

// The index (or record element) constraint of the parenthesised suffixes of a constrained type
// mark, reported at `at`; none after a diagnostic.
std::optional<Constraint> analyze_index_constraint(Analyzer& a, const NodeRef& at, TypeId type,
                                                   std::span<const NodeRef> suffixes);

// (low, high) of a static range whatever its direction; none when not static.
std::optional<std::pair<double, double>> eval_static_range(const Db& db, RangeId range);

// Reports a static, non-null range that leaves the static range of `type`.
void check_range_within_type(Analyzer& a, const NodeRef& at, RangeId range, TypeId type);

}  // namespace vexa::sema
