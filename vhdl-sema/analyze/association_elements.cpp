#include "vhdl-sema/analyze/association_elements.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

using syntax::NodeKind;
using syntax::TokenKind;

namespace {

std::optional<Symbol> first_identifier(Analyzer& a, const NodeRef& node) {
    auto tokens = node.own_significant_tokens();
    if (tokens.empty()) return std::nullopt;
    return intern_identifier(a.db, node.token_text(tokens.front()));
}

bool is_name_with_parts(NodeKind k) {
    return k == NodeKind::SelectedName || k == NodeKind::CallOrIndexName;
}

// A type or subtype usable as a discrete range, through aliases.
bool denotes_discrete_type(const Db& db, DeclId d) {
    const Decl& decl = db.decls[resolve_aliases(db, d)];
    std::optional<TypeId> t;
    if (const auto* td = decl.get_if<TypeDeclData>()) t = td->type;
    if (const auto* sd = decl.get_if<SubtypeData>()) t = sd->type;
    if (!t) return false;
    switch (base_kind(db, *t)) {
    case TypeKind::Enumeration:
    case TypeKind::Integer:
    case TypeKind::UniversalInteger:
        return true;
    case TypeKind::Generic: {
        GenericTypeClass c = generic_type_class(db, *t);
        return c == GenericTypeClass::Discrete || c == GenericTypeClass::Integer;
    }
    default:
        return false;
    }
}

bool actual_is_range(Analyzer& a, const NodeRef& actual) {
    switch (actual.kind()) {
    case NodeKind::Range:
    case NodeKind::SubtypeIndication:
        return true;
    case NodeKind::AttributeName:
        return is_range_attribute_name(actual);
    case NodeKind::SimpleName:
    case NodeKind::SelectedName: {
        size_t mark = diag_mark(a);
        a.quiet_depth++;
        std::optional<DeclId> d = resolve_selected_name(a, actual);
        a.quiet_depth--;
        diag_cut_back(a, mark);
        return d && denotes_discrete_type(a.db, *d);
    }
    default:
        return false;
    }
}

}  // namespace

AssociationRecord association_element_of(Analyzer& a, const NodeRef& element) {
    AssociationRecord r;
    std::vector<NodeRef> children = collect_children(element);
    bool arrow = has_own_token(element, TokenKind::Arrow);
    std::optional<NodeRef> formal;
    if (arrow && children.size() == 2) {
        formal = children[0];
        r.actual = children[1];
    } else if (arrow && children.size() == 1) {
        formal = children[0];
    } else if (!children.empty()) {
        r.actual = children[0];
    }
    if (formal) {
        r.named = true;
        NodeRef root = *formal;
        while (is_name_with_parts(root.kind())) {
            auto first = syntax::first_child(root);
            if (!first) break;
            root = *first;
        }
        r.formal_root = root;
        r.formal_name = first_identifier(a, root);
        if (is_name_with_parts(formal->kind())) r.formal_part = *formal;
        if (formal->kind() == NodeKind::CallOrIndexName) {
            std::vector<NodeRef> elements;
            for (NodeRef e : syntax::CallOrIndexNameView(*formal).arguments()) elements.push_back(e);
            if (elements.size() == 1 && !has_own_token(elements[0], TokenKind::Arrow))
                if (auto x = syntax::first_child(elements[0]); x && x->kind() == NodeKind::SimpleName)
                    r.conversion_argument = first_identifier(a, *x);
        }
    }
    if (r.actual) r.is_range = actual_is_range(a, *r.actual);
    r.inertial = has_own_token(element, TokenKind::KwInertial);
    return r;
}

std::vector<AssociationRecord> association_records(Analyzer& a, const NodeRef& list) {
    std::vector<AssociationRecord> out;
    for (NodeRef child : list.children())
        if (child.kind() == NodeKind::AssociationElement)
            out.push_back(association_element_of(a, child));
    return out;
}

void check_static_index_range(Analyzer& a, const syntax::SyntaxTree& tree, uint32_t node,
                              std::string_view word, const char* lrm) {
    bool in_generate = false;
    for (uint32_t p = tree.nodes[node].parent; p != syntax::kNoParent; p = tree.nodes[p].parent) {
        NodeKind k = tree.nodes[p].kind;
        if (k == NodeKind::ForGenerateStmt || k == NodeKind::IfGenerateStmt ||
            k == NodeKind::CaseGenerateStmt) {
            in_generate = true;
            break;
        }
    }
    Span span = node_span(tree, node);
    std::string message = fmt::format("the {} is not within the prefix's index range", word);
    std::string help;
    syntax::DiagLevel level = syntax::DiagLevel::Error;
    if (in_generate) {
        message += ": an error if the name is evaluated, as it is if the generate statement is "
                   "elaborated";
        help = fmt::format(
            "correct the {}, unless the generate statement is never elaborated (its condition "
            "false)",
            word);
        level = syntax::DiagLevel::Warning;
    } else {
        help = fmt::format("correct the {}: evaluating the name is an error", word);
    }
    a.diagnostics.emplace_back(
        a.file, syntax::Diagnostic{std::move(message), std::move(help), span, lrm, level,
                                   Rule::IndexOutOfRange});
}

}  // namespace vexa::sema
