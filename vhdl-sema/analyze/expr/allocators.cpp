#include "vhdl-sema/analyze/expr/allocators.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/protected_types.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

// Whether `new` of type `given` fits the access type `access`; reports when it does not.
bool designates(Analyzer& a, const NodeRef& node, TypeId access, TypeId given) {
    const Db& db = a.db;
    TypeId designated = db.types[base_type(db, access)].as<AccessDef>().designated;
    TypeKind k = db.types[base_type(db, designated)].kind();
    if (k == TypeKind::Incomplete || k == TypeKind::Generic) return true;
    if (type_compatible(db, given, designated)) return true;
    diag_at_node(a, node, Rule::TypeMismatch,
                 fmt::format("this allocator makes an object of type {}, but {} designates {}",
                             type_display_name(db, given), type_display_name(db, access),
                             type_display_name(db, designated)),
                 std::nullopt, "9.3.7");
    return false;
}

}  // namespace

std::optional<ExprId> analyze_allocator(Analyzer& a, const NodeRef& node, Expectation expected) {
    Db& db = a.db;
    if (!expected.type) return std::nullopt;
    TypeId access = *expected.type;
    if (base_kind(db, access) != TypeKind::Access) {
        diag_at_node(a, node, Rule::TypeMismatch,
                     fmt::format("an allocator gives an access value, and {} is not an access type",
                                 type_display_name(db, access)),
                     std::nullopt, "9.3.7");
        return std::nullopt;
    }
    Span span = expr_span(node);
    auto si = first_child_of_kind(node, NodeKind::SubtypeIndication);
    if (!si) return std::nullopt;
    std::vector<NodeRef> parts = collect_children(*si);
    if (parts.size() == 1 && parts[0].kind() == NodeKind::QualifiedExpr) {
        auto init = analyze_expr(a, parts[0], Expectation{});
        if (!init || !designates(a, node, access, db.exprs[*init].ty)) return std::nullopt;
        return db.exprs.add_allocator(*init, std::nullopt, access, span);
    }
    std::optional<TypeId> subtype;
    if (auto generic_map = first_child_of_kind(node, NodeKind::GenericMap)) {
        bool mark_only = parts.size() == 1 && (parts[0].kind() == NodeKind::SimpleName ||
                                               parts[0].kind() == NodeKind::SelectedName);
        if (!mark_only) {
            diag_at_node(a, node, Rule::WrongKind,
                         "a generic map in an allocator needs a generic protected type",
                         std::nullopt, "9.3.7");
            return db.exprs.add_allocator(std::nullopt, std::nullopt, access, span);
        }
        subtype = instantiate_protected_type(a, node, parts[0], *generic_map, span);
    } else {
        for (const NodeRef& p : parts)
            if (p.kind() == NodeKind::RangeConstraint || p.kind() == NodeKind::ResolutionIndication) {
                diag_at_node(a, node, Rule::WrongKind,
                             "an allocator's subtype can only have an index or record "
                             "constraint, no range constraint or resolution function",
                             std::nullopt, "9.3.7");
                break;
            }
        subtype = analyze_subtype_indication(a, *si);
        if (subtype && !designates(a, node, access, *subtype)) return std::nullopt;
    }
    if (subtype && !is_fully_constrained(db, *subtype)) {
        std::string name = type_display_name(db, *subtype);
        diag_at_node(a, node, Rule::Range,
                     fmt::format("`new {}` needs a fully constrained subtype, or an initial value "
                                 "(`new {}'(...)`)",
                                 name, name),
                     std::nullopt, "9.3.7");
    }
    return db.exprs.add_allocator(std::nullopt, subtype, access, span);
}

}  // namespace vexa::sema
