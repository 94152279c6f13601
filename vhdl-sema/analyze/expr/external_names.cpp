#include "vhdl-sema/analyze/expr/external_names.h"

#include <fmt/format.h>

#include <vector>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/static_tests.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

using syntax::NodeKind;
using TK = syntax::TokenKind;

namespace {

const char* class_word(ObjectClass cls) {
    switch (cls) {
    case ObjectClass::Constant:
        return "constant";
    case ObjectClass::Signal:
        return "signal";
    default:
        return "variable";
    }
}

// The expression of one parenthesised part of the pathname: a generate statement's index.
std::optional<ExprId> analyze_path_index(Analyzer& a, const NodeRef& part) {
    std::optional<NodeRef> inner;
    if (part.kind() == NodeKind::ParenExpr) inner = nth_child(part, 0);
    if (!inner) {
        diag_at_node(a, part, Rule::WrongKind,
                     "a generate statement in an external pathname takes one index value",
                     std::nullopt, "8.7");
        return std::nullopt;
    }
    auto index = analyze_expr(a, *inner, Expectation{});
    if (!index) return std::nullopt;
    if (expr_not_static(a, *index, false))
        diag_at_node(a, *inner, Rule::WrongKind,
                     "the index of a generate statement in an external pathname must be globally "
                     "static: no signals, variables or parameters of sequential loops",
                     std::nullopt, "8.7");
    return index;
}

}  // namespace

std::optional<ExprId> analyze_external_name(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    if (a.version < VhdlVersion::Vhdl2008) {
        diag_at_node(a, node, Rule::Syntax, "external names need VHDL-2008", std::nullopt, "8.7");
        return std::nullopt;
    }
    const syntax::SyntaxTree& tree = node.tree();
    auto si = first_child_of_kind(node, NodeKind::SubtypeIndication);
    if (!si) return std::nullopt;  // the parser has reported the missing `:`
    std::optional<TypeId> type = analyze_subtype_indication(a, *si);
    if (!type) return std::nullopt;

    // The path is read from the tokens between the class word and the colon, so that blanks
    // and comments drop out; each parenthesised part becomes `(#k)`.
    ObjectClass cls = ObjectClass::Signal;
    bool path_started = false;
    std::string path;
    std::vector<ExprId> indexes;
    bool ok = true;
    for (const syntax::Element& el : node.elements()) {
        if (el.is_node) {
            NodeRef child(&tree, el.index, node.text());
            if (child.kind() == NodeKind::SubtypeIndication) break;
            path_started = true;
            path += fmt::format("(#{})", indexes.size());
            auto index = analyze_path_index(a, child);
            if (!index) {
                ok = false;
                continue;
            }
            indexes.push_back(*index);
            continue;
        }
        if (!(tree.token_flags[el.index] & 1)) continue;
        TK k = tree.tokens[el.index].kind;
        if (k == TK::DoubleLt) continue;
        if (k == TK::Colon || k == TK::DoubleGt) break;
        if (!path_started && (k == TK::KwSignal || k == TK::KwConstant || k == TK::KwVariable)) {
            cls = k == TK::KwSignal     ? ObjectClass::Signal
                  : k == TK::KwConstant ? ObjectClass::Constant
                                        : ObjectClass::SharedVariable;
            path_started = true;
            continue;
        }
        path_started = true;
        path += node.token_text(el.index);
    }
    if (!ok) return std::nullopt;
    return db.exprs.add_external(cls, intern(db, path), indexes, *type, expr_span(node));
}

std::string external_name_display(const Db& db, ExprId external) {
    const AnalyzedExpr& e = db.exprs[external];
    return fmt::format("<< {} {} >>", class_word(e.external_class()), db.text(e.path()));
}

}  // namespace vexa::sema
