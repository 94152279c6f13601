#pragma once
// Attribute names: predefined attributes of types, arrays, signals and named entities, and
// the values of user-defined attributes.

#include <optional>

#include "vhdl-sema/analyze/expr/expressions.h"

namespace vexa::sema {

// The attribute name `X'attr` as a value (without a following argument); none after a
// diagnostic.
std::optional<ExprId> analyze_attribute_name(Analyzer& a, const NodeRef& node,
                                             Expectation expected);

// The index of a predefined attribute designator (lower case), or none.
std::optional<AttrKind> predefined_attribute(std::string_view designator);

}  // namespace vexa::sema
