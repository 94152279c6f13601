/*
 * Tells by name alone whether an assertion's condition refers to a PSL declaration, searching the
 * enclosing syntax scopes outwards without resolving the name.
 */
#include "vhdl-sema/analyze/psl_assert_part.h"

#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

using syntax::NodeKind;

namespace {

// The name a PSL property or sequence declaration declares (`property p is ...`).
std::optional<Symbol> psl_declared_name(Db& db, const NodeRef& decl) {
    // In `property p is`, token 0 is the keyword and token 1 gives `p`.
    std::vector<uint32_t> tokens = decl.own_significant_tokens();
    if (tokens.size() < 2) return std::nullopt;
    return intern_identifier(db, decl.token_text(tokens[1]));
}

}  // namespace

bool has_psl_assert_part(Analyzer& a, const NodeRef& assertion) {
    auto condition = syntax::AssertionStmtView(assertion).condition();
    if (!condition) return false;
    NodeRef name = *condition;
    // Only one level is unwrapped: `p(x)` gives `p`, but a prefix that is itself a call fails the
    // next test.
    if (name.kind() == NodeKind::CallOrIndexName) {
        auto prefix = nth_child(name, 0);
        if (!prefix) return false;
        name = *prefix;
    }
    if (name.kind() != NodeKind::SimpleName) return false;
    auto tok = own_identifier_token(name);
    if (!tok) return false;
    Symbol wanted = intern_identifier(a.db, name.token_text(*tok));
    const syntax::SyntaxTree& tree = assertion.tree();
    for (uint32_t up = assertion.parent(); up < tree.nodes.size();) {
        NodeRef scope(&tree, up, assertion.text());
        // Direct children only, in any position, so a declaration after the assertion matches too.
        for (NodeRef child : scope.children())
            if (child.kind() == NodeKind::PslDecl && psl_declared_name(a.db, child) == wanted)
                return true;
        // The design unit's own children are searched before stopping; requiring strictly falling
        // parent indices guarantees the walk ends.
        if (scope.kind() == NodeKind::DesignUnit || up == 0 || scope.parent() >= up) break;
        up = scope.parent();
    }
    return false;
}

}  // namespace vexa::sema
