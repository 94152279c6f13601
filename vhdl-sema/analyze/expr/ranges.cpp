#include "vhdl-sema/analyze/expr/ranges.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/attributes.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/expr/names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

bool is_universal(const Db& db, TypeId t) {
    TypeKind k = base_kind(db, t);
    return k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal;
}

bool is_scalar_for_range(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    switch (db.types[b].kind()) {
    case TypeKind::Enumeration:
    case TypeKind::Integer:
    case TypeKind::Floating:
    case TypeKind::Physical:
    case TypeKind::UniversalInteger:
    case TypeKind::UniversalReal:
        return true;
    case TypeKind::Generic: {
        GenericTypeClass c = generic_type_class(db, b);
        return c != GenericTypeClass::Private && c != GenericTypeClass::None;
    }
    default:
        return false;
    }
}

std::optional<TypeId> range_record_scalar(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    for (const auto& [scalar, record] : db.range_record_types)
        if (record == b) return scalar;
    return std::nullopt;
}

// The type of an explicit range without a given type; none after reporting an ambiguity, or
// silently when the fallback type is not declared yet.
std::optional<TypeId> explicit_range_type(Analyzer& a, const NodeRef& node, const NodeRef& left,
                                          const NodeRef& right, bool& failed) {
    Db& db = a.db;
    TypeCandidates l = expr_type_candidates(a, left), r = expr_type_candidates(a, right);
    bool lt = l.kind == CandidateKind::Types, rt = r.kind == CandidateKind::Types;
    if (lt && rt) {
        std::vector<TypeId> common;
        for (TypeId t : l.types)
            if (!is_universal(db, t) &&
                std::find(r.types.begin(), r.types.end(), t) != r.types.end())
                common.push_back(t);
        if (common.size() == 1) return common[0];
        if (common.size() > 1) {
            std::vector<std::string> names;
            for (TypeId t : common) names.push_back(type_display_name(db, t));
            diag_at_node(a, node, Rule::Ambiguous,
                         fmt::format("the range is ambiguous: its bounds can be of type {}",
                                     fmt::join(names, " or ")),
                         "qualify a bound with its type: `t'(x)`", "12.5");
            failed = true;
            return std::nullopt;
        }
    } else if (lt != rt) {
        const TypeCandidates& one = lt ? l : r;
        const TypeCandidates& other = lt ? r : l;
        std::optional<TypeId> found;
        size_t count = 0;
        for (TypeId t : one.types)
            if (!is_universal(db, t) && candidates_admit_type(db, other, t)) {
                found = t;
                ++count;
            }
        if (count == 1) return found;
    }
    if (lt)
        for (TypeId t : l.types)
            if (!is_universal(db, t)) return t;
    if (rt)
        for (TypeId t : r.types)
            if (!is_universal(db, t)) return t;
    if (l.kind == CandidateKind::RealLiteral || r.kind == CandidateKind::RealLiteral)
        return db.standard_types.real;
    return db.standard_types.integer;
}

std::optional<RangeId> range_record_value(Analyzer& a, const NodeRef& node, TypeId record) {
    Db& db = a.db;
    auto scalar = range_record_scalar(db, record);
    if (!scalar) return std::nullopt;
    auto e = analyze_expr(a, node, Expectation{record});
    if (!e) return std::nullopt;
    return db.exprs.add_range_record(*e, *scalar);
}

std::optional<RangeId> range_attribute(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    syntax::AttributeNameView view(node);
    auto tok = view.designator_token();
    auto prefix = view.prefix_name();
    if (!tok || !prefix) return std::nullopt;
    std::string d = ascii_lower(node.token_text(*tok));
    if (d != "range" && d != "reverse_range") {
        diag_at_node(a, node, Rule::Range, fmt::format("expected a range, found `'{}`", d),
                     std::nullopt, "5.2.1");
        return std::nullopt;
    }
    bool reverse = d == "reverse_range";
    if (auto element = element_prefix_value(a, *prefix)) {
        const ArrayDef* arr = db.types[base_type(db, db.exprs[*element].ty)].get_if<ArrayDef>();
        if (!arr) return std::nullopt;
        return db.exprs.add_array_attribute_range(*element, 0, reverse, arr->indexes[0]);
    }
    if (auto t = resolve_name_quietly(a, *prefix)) {
        TypeId ty = *t;
        if (auto* arr = db.types[base_type(db, *t)].get_if<ArrayDef>()) ty = arr->indexes[0];
        return db.exprs.add_type_range(*t, 0, reverse, ty);
    }
    auto e = analyze_prefix_deref(a, *prefix);
    if (!e) return std::nullopt;
    TypeId pt = db.exprs[*e].ty;
    if (a.version >= VhdlVersion::Vhdl2019 && is_scalar_for_range(db, pt))
        return db.exprs.add_type_range(pt, 0, reverse, pt);
    if (auto* arr = db.types[base_type(db, pt)].get_if<ArrayDef>())
        return db.exprs.add_array_attribute_range(*e, 0, reverse, arr->indexes[0]);
    diag_at_node(a, node, Rule::TypeMismatch, "`'range` needs an array prefix", std::nullopt,
                 "16.2");
    return std::nullopt;
}

// `a'range(N)`: the range of dimension N.
std::optional<RangeId> dimension_range(Analyzer& a, const NodeRef& node, const NodeRef& prefix,
                                       std::optional<TypeId> expected) {
    Db& db = a.db;
    auto base = analyze_range(a, prefix, expected);
    if (!base) return std::nullopt;
    auto list = first_child_of_kind(node, NodeKind::AssociationList);
    if (!list) return std::nullopt;
    auto element = nth_child(*list, 0);
    if (!element) return std::nullopt;
    auto arg_node = nth_child(*element, 0);
    if (!arg_node) return std::nullopt;
    auto arg = analyze_expr(a, *arg_node, Expectation{});
    if (!arg) return std::nullopt;
    StaticValue v = eval_static(db, *arg);
    if (!v.is_int()) {
        diag_at_node(a, *arg_node, Rule::Range,
                     "the dimension of a range attribute is a static integer", std::nullopt,
                     "16.2.3");
        return std::nullopt;
    }
    AnalyzedRange r = db.exprs[*base];
    const ArrayDef* arr = nullptr;
    if (r.kind == RangeKind::ArrayAttribute)
        arr = db.types[base_type(db, db.exprs[r.array_prefix()].ty)].get_if<ArrayDef>();
    else if (r.kind == RangeKind::TypeRange)
        arr = db.types[base_type(db, r.type_mark())].get_if<ArrayDef>();
    else
        return base;
    size_t dims = arr ? arr->indexes.size() : 1;
    if (v.as_int() < 1 || v.as_int() > static_cast<int64_t>(dims)) {
        diag_at_node(a, *arg_node, Rule::Range,
                     fmt::format("dimension {} is not one of the {} dimensions of the prefix",
                                 v.as_int(), dims),
                     fmt::format("use a dimension from 1 to {}", dims), "16.2.3");
        return std::nullopt;
    }
    uint32_t dim = static_cast<uint32_t>(v.as_int() - 1);
    if (r.kind == RangeKind::ArrayAttribute)
        return db.exprs.add_array_attribute_range(r.array_prefix(), dim, r.reverse(),
                                                  arr ? arr->indexes[dim] : r.ty);
    return db.exprs.add_type_range(r.type_mark(), dim, r.reverse(), arr ? arr->indexes[dim] : r.ty);
}

}  // namespace

bool is_range_record_value(Analyzer& a, const NodeRef& node) {
    if (a.db.range_record_types.empty()) return false;
    auto t = unique_expr_type(a, node);
    return t && range_record_scalar(a.db, *t);
}

std::optional<RangeId> analyze_range(Analyzer& a, const NodeRef& node,
                                     std::optional<TypeId> expected) {
    Db& db = a.db;
    switch (node.kind()) {
    case NodeKind::Range: {
        auto left = nth_child(node, 0), right = nth_child(node, 1);
        if (!left || !right) return std::nullopt;
        std::optional<TypeId> type = expected;
        if (!type) {
            bool failed = false;
            type = explicit_range_type(a, node, *left, *right, failed);
            if (!type) return std::nullopt;
        }
        auto l = analyze_expr(a, *left, Expectation{type});
        if (!l) return std::nullopt;
        auto r = analyze_expr(a, *right, Expectation{type});
        if (!r) return std::nullopt;
        return db.exprs.add_explicit_range(*l, has_own_token(node, TokenKind::KwDownto), *r, *type);
    }
    case NodeKind::AttributeName:
        // `r'value` and other attribute values of a range record type (VHDL-2019).
        if (!is_range_attribute_name(node))
            if (auto t = unique_expr_type(a, node); t && range_record_scalar(db, *t))
                return range_record_value(a, node, *t);
        return range_attribute(a, node);
    case NodeKind::CallOrIndexName: {
        auto prefix = nth_child(node, 0);
        if (prefix && prefix->kind() == NodeKind::AttributeName)
            return dimension_range(a, node, *prefix, expected);
        if (auto t = unique_expr_type(a, node); t && range_record_scalar(db, *t))
            return range_record_value(a, node, *t);
        diag_at_node(a, node, Rule::Range, "expected a range", std::nullopt, "5.2.1");
        return std::nullopt;
    }
    case NodeKind::SubtypeIndication: {
        auto t = analyze_subtype_indication(a, node);
        if (!t) return std::nullopt;
        return db.exprs.add_type_range(*t, 0, false, *t);
    }
    case NodeKind::ParenExpr:
        // Reported, then taken as the range inside so that its uses do not fail too.
        diag_at_node(a, node, Rule::Syntax, "a range is not written in parentheses",
                     "remove the parentheses", "5.2.1");
        if (auto inner = nth_child(node, 0)) return analyze_range(a, *inner, expected);
        return std::nullopt;
    default:
        break;
    }
    bool name = node.kind() == NodeKind::SimpleName || node.kind() == NodeKind::SelectedName;
    if (name)
        if (auto t = resolve_name_quietly(a, node)) return db.exprs.add_type_range(*t, 0, false, *t);
    if (auto t = unique_expr_type(a, node); t && range_record_scalar(db, *t))
        return range_record_value(a, node, *t);
    if (name) {
        auto t = resolve_type_mark(a, node);
        if (!t) return std::nullopt;
        return db.exprs.add_type_range(*t, 0, false, *t);
    }
    diag_at_node(a, node, Rule::Range, "expected a range such as `0 to 7`", std::nullopt, "5.2.1");
    return std::nullopt;
}

}  // namespace vexa::sema
