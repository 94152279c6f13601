#pragma once
// Names as values: simple, selected and attribute names, names with a parenthesised part
// (attribute arguments, conversions, calls, indexed names and slices), expanded names and
// prefixes, and closely related types.

#include <optional>
#include <vector>

#include "vhdl-sema/analyze/expr/expressions.h"

namespace vexa::sema {

// The analysis of a simple, selected or attribute name or a name with a parenthesised part.
std::optional<ExprId> analyze_name_expr(Analyzer& a, const NodeRef& node, Expectation expected);

// The type an expression has when the context gives none: universal for literals, the one
// non-universal candidate; none otherwise. Reports nothing.
std::optional<TypeId> unique_expr_type(Analyzer& a, const NodeRef& node);

// The declarations `P.S` denotes as an expanded name; none when P cannot be the prefix of an
// expanded name, empty when nothing named S is found there.
std::optional<std::vector<DeclId>> resolve_expanded_name(Analyzer& a, const NodeRef& prefix,
                                                         Symbol suffix);
// The regions a simple name can open as the prefix of an expanded name.
std::vector<RegionId> name_prefix_regions(Analyzer& a, const NodeRef& name);

// How a called name splits: a simple name, a member of a protected type or package region, or
// anything else.
struct MethodName {
    enum class Kind : uint8_t { Simple, Member, Other };
    Kind kind = Kind::Other;
    Symbol name;
    RegionId region;
};
MethodName split_method_call_name(Analyzer& a, const NodeRef& name);

// The protected type's region when the name denotes a protected object (also through an
// access value).
std::optional<RegionId> names_protected_object(Analyzer& a, const NodeRef& name);

// A prefix value, implicitly dereferenced when it is an access value.
std::optional<ExprId> analyze_prefix_deref(Analyzer& a, const NodeRef& prefix);

// `object.name(...)` where `name`, declared in the protected region `region`, aliases `callee`, a
// method of one of the object's private variables: that variable of `object`; none otherwise.
std::optional<ExprId> method_alias_member(Analyzer& a, Symbol name, RegionId region, DeclId callee,
                                          ExprId object, Span span);

// Reports a type conversion used as the prefix of a name (it is not a name); true when it was.
bool report_conversion_prefix(Analyzer& a, const NodeRef& prefix, ExprId value);

// The type of a partial formal designator (`p.x`, `p(3)`, `p(0 to 3)`) for a formal of `type`.
std::optional<TypeId> formal_designator_type(Analyzer& a, const NodeRef& formal_part,
                                             TypeId type);

// Whether a value of one type converts to the other (rules of the file's version).
bool closely_related(const Analyzer& a, TypeId x, TypeId y);

// The protected object of a method call `obj.m(...)` attached to the call.
std::optional<ExprId> attach_method_object(Analyzer& a, ExprId call, const NodeRef& object,
                                           Symbol method, RegionId region);

}  // namespace vexa::sema
