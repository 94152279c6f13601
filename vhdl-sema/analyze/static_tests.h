#pragma once
// Static-expression tests over analysed expressions: locally and globally static expressions,
// fully constrained subtypes, `others` that needs bounds from the context, and the element
// count of one-dimensional array values known during analysis. They report nothing, change
// nothing and allocate nothing.

#include <cstdint>
#include <optional>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// True when the expression is not locally static (`locally`) or not globally static.
bool expr_not_static(const Analyzer& a, ExprId expr, bool locally);
// The object a name denotes, object aliases looked through.
std::optional<DeclId> expr_alias_decl(const Analyzer& a, ExprId expr);
// Whether a subtype is fully constrained: scalars and other non-composite types are; an array
// needs every index constrained and a fully constrained element; a record every element.
bool is_fully_constrained(const Db& db, TypeId t);
// True when `t` leaves array bounds open and `expr` is an aggregate with `others` at a depth
// that needs them.
bool expr_aggregate_has_others(const Db& db, ExprId expr, TypeId t);
bool aggregate_has_others(const Db& db, ExprId expr, uint32_t depth);
// The element count of the range low to high (0 when null), saturating at the largest count.
uint64_t static_range_length(int64_t low, int64_t high);
// The element count of a one-dimensional array value, when analysis knows it.
std::optional<uint64_t> static_array_length(const Analyzer& a, ExprId expr);

}  // namespace vexa::sema
