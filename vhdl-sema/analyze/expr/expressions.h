#pragma once
// Expression analysis: the syntax of an expression becomes a typed tree in the database's
// expression store, checked against what its context expects.

#include <optional>
#include <span>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// What the context says of an expression's type: nothing, or a given type.
struct Expectation {
    std::optional<TypeId> type;
};

// The analysed expression, or none after a diagnostic (or silently where the parser has
// already reported the broken syntax).
std::optional<ExprId> analyze_expr(Analyzer& a, const NodeRef& node, Expectation expected);
// A condition: BOOLEAN, or from VHDL-2008 an implicit `??` of the expression.
std::optional<ExprId> analyze_condition(Analyzer& a, const NodeRef& node);
// `null`, abstract, character, string and bit string literals.
std::optional<ExprId> analyze_literal(Analyzer& a, const NodeRef& node, Expectation expected);

// A name that denotes these declarations, as a value: an object, an enumeration literal, a unit,
// or a call of a parameterless function.
std::optional<ExprId> analyze_named_primary(Analyzer& a, const NodeRef& name, Symbol symbol,
                                            std::span<const DeclId> decls, Expectation expected,
                                            std::optional<RegionId> region = std::nullopt);

// Whether a value of type `actual` is acceptable where `expected` is.
bool type_compatible(const Db& db, TypeId actual, TypeId expected);

// The span of a node's tokens: an empty span at its start when it has none.
Span expr_span(const NodeRef& node);
// Records that the node's designator names `decl` (unless analysis is quiet).
void record_reference(Analyzer& a, const NodeRef& node, DeclId decl);

}  // namespace vexa::sema
