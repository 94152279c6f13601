#include "vhdl-sema/analyze/expr/ranges.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// The type of an explicit range without a given type: the one non-universal type its bounds
// admit, else INTEGER for integer bounds (a universal discrete range).
std::optional<TypeId> range_type(Analyzer& a, const NodeRef& left, const NodeRef& right) {
    Db& db = a.db;
    TypeCandidates l = expr_type_candidates(a, left), r = expr_type_candidates(a, right);
    auto pick = [&](const TypeCandidates& c, const TypeCandidates& other) -> std::optional<TypeId> {
        if (c.kind != CandidateKind::Types) return std::nullopt;
        std::optional<TypeId> found;
        for (TypeId t : c.types) {
            TypeKind k = db.types[t].kind();
            if (k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal) continue;
            if (!candidates_admit_type(db, other, t)) continue;
            if (found) return std::nullopt;
            found = t;
        }
        return found;
    };
    if (auto t = pick(l, r)) return t;
    if (auto t = pick(r, l)) return t;
    auto integer_like = [&](const TypeCandidates& c) {
        return c.kind == CandidateKind::IntegerLiteral ||
               (c.kind == CandidateKind::Types && c.types.size() == 1 &&
                c.types[0] == db.standard_types.universal_integer);
    };
    if (integer_like(l) && integer_like(r) && db.standard_types.integer)
        return db.standard_types.integer;
    auto real_like = [&](const TypeCandidates& c) {
        return c.kind == CandidateKind::RealLiteral ||
               (c.kind == CandidateKind::Types && c.types.size() == 1 &&
                c.types[0] == db.standard_types.universal_real);
    };
    if (real_like(l) && real_like(r)) return db.standard_types.universal_real;
    return std::nullopt;
}

}  // namespace

std::optional<RangeId> analyze_range(Analyzer& a, const NodeRef& node,
                                     std::optional<TypeId> expected) {
    Db& db = a.db;
    switch (node.kind()) {
    case NodeKind::Range: {
        auto left = nth_child(node, 0), right = nth_child(node, 1);
        if (!left || !right) return std::nullopt;
        std::optional<TypeId> type = expected;
        if (!type) type = range_type(a, *left, *right);
        if (!type) {
            diag_at_node(a, node, Rule::TypeFromContext,
                         "the type of this range cannot be determined from its bounds",
                         "qualify a bound with its type, as in `natural'(0) to 7`", "5.2.1");
            return std::nullopt;
        }
        auto l = analyze_expr(a, *left, Expectation{type});
        auto r = analyze_expr(a, *right, Expectation{type});
        if (!l || !r) return std::nullopt;
        return db.exprs.add_explicit_range(*l, has_own_token(node, TokenKind::KwDownto), *r, *type);
    }
    case NodeKind::AttributeName: {
        std::string designator;
        if (auto tokens = node_own_tokens(node); !tokens.empty())
            designator = ascii_lower(node.token_text(tokens.back()));
        auto prefix = nth_child(node, 0);
        if ((designator == "range" || designator == "reverse_range") && prefix) {
            bool reverse = designator == "reverse_range";
            if (auto t = resolve_name_quietly(a, *prefix)) {
                TypeId ty = *t;
                if (auto* arr = db.types[base_type(db, *t)].get_if<ArrayDef>())
                    ty = arr->indexes[0];
                return db.exprs.add_type_range(*t, 0, reverse, ty);
            }
            auto e = analyze_expr(a, *prefix, Expectation{});
            if (!e) return std::nullopt;
            const ArrayDef* arr = db.types[base_type(db, db.exprs[*e].ty)].get_if<ArrayDef>();
            if (!arr) {
                diag_at_node(a, node, Rule::WrongKind,
                             fmt::format("`'{}` needs an array prefix", designator), std::nullopt,
                             "16.2.3");
                return std::nullopt;
            }
            return db.exprs.add_array_attribute_range(*e, 0, reverse, arr->indexes[0]);
        }
        break;
    }
    case NodeKind::SubtypeIndication:
    case NodeKind::SimpleName:
    case NodeKind::SelectedName: {
        if (node.kind() != NodeKind::SubtypeIndication && !resolve_name_quietly(a, node)) break;
        auto t = analyze_subtype_indication(a, node);
        if (!t) return std::nullopt;
        return db.exprs.add_type_range(*t, 0, false, *t);
    }
    case NodeKind::ParenExpr:
        if (auto inner = nth_child(node, 0)) return analyze_range(a, *inner, expected);
        break;
    default:
        break;
    }
    diag_at_node(a, node, Rule::Range, "expected a range such as `0 to 7`", std::nullopt, "5.2.1");
    return std::nullopt;
}

}  // namespace vexa::sema
