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

// For a prefix `Y'element` whose element subtype is not fully constrained, the value
// `Y(Y'left)`, whose bounds are those of the elements; none otherwise.
std::optional<ExprId> element_prefix_value(Analyzer& a, const NodeRef& prefix);

// Records a signal named through an element, index or slice (object aliases followed): the
// database's flag for ports, signal parameters and external signals, else the signal itself.
// With `whole_composite`, a whole composite signal counts too.
void mark_signal_subelement_use(Db& db, ExprId name, bool whole_composite = false);

// The type `'reflect` gives: std.reflection's SUBTYPE_MIRROR for a type prefix, VALUE_MIRROR
// otherwise; none before VHDL-2019 or without that package.
std::optional<TypeId> mirror_type(Analyzer& a, bool type_prefix);

// The index of a predefined attribute designator (lower case), or none.
std::optional<AttrKind> predefined_attribute(std::string_view designator);

}  // namespace vexa::sema
