/*
 * Turns a flat syntax tree into typed answers about VHDL constructs: which token names a thing,
 * which child is its prefix, which children are its declarations or statements. Nodes lie in
 * preorder, so a child list is walked by hopping over `subtree_size`, and results are token
 * indices, `NodeRef`s or spans of node indices into the same tree. The accessors mostly find a
 * landmark keyword or punctuator among the node's own tokens with `OwnTokenCursor`, then pick
 * children by comparing their first token with it. Absent syntax gives `nullopt` or an empty
 * range, so incomplete nodes can be queried too.
 */
#include "vhdl-syntax/node_views.h"

#include <algorithm>

namespace vexa::syntax {

namespace {

// `t` indexes the token list of the whole tree, not the tokens of `n`, and is not range-checked;
// the callers here pass indices that came from an `OwnTokenCursor`.
TokenKind kind_at(const NodeRef& n, uint32_t t) {
    return n.tree().tokens[t].kind;
}

// One past the last descendant in preorder. As a span's begin it gives an empty range, which is
// why the searches below start from it as their "nothing found" value.
uint32_t subtree_end(const NodeRef& n) {
    return n.index() + n.subtree_size();
}

// The children from the first whose kind is not in `skip` (taken from the front).
template <class Pred>
ChildRange children_from(const NodeRef& node, Pred skip) {
    // Stays at the subtree end if every child is skipped, so the result is then empty. Skipping
    // stops at the first mismatch: a skippable kind that turns up later remains in the range.
    uint32_t begin = subtree_end(node);
    for (NodeRef c : node.children()) {
        if (!skip(c)) {
            begin = c.index();
            break;
        }
    }
    return child_span(node, begin, subtree_end(node));
}

// The children up to (not including) the first whose first token lies after `token`.
ChildRange children_before_token(const NodeRef& node, uint32_t begin, uint32_t token) {
    // `begin` must be the index of a direct child or the subtree end, because the loop hops by
    // `subtree_size` from there; starting inside a child would yield grandchildren.
    uint32_t end = subtree_end(node);
    for (uint32_t i = begin; i < end; i += node.tree().nodes[i].subtree_size) {
        if (node.tree().nodes[i].first_token > token) {
            end = i;
            break;
        }
    }
    return child_span(node, begin, end);
}

// Declarations of a unit: children from `begin` up to `begin` (when the unit has one).
ChildRange declarations_from(const NodeRef& node, uint32_t begin) {
    // Without an own `begin`, the children from `begin` onwards all count as declarations. A
    // `begin` inside a nested body belongs to that child and is not seen here.
    if (auto b = own_token_of_kind(node, TokenKind::KwBegin))
        return children_before_token(node, begin, *b);
    return child_span(node, begin, subtree_end(node));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Own tokens

OwnTokenCursor::OwnTokenCursor(const NodeRef& node)
    : node_(node),
      pos_(node.first_token()),
      child_(node.index() + 1),
      child_end_(node.index() + node.subtree_size()) {}

// Walks the gaps between children. For a node over tokens 10 to 19 with one child over 12 to 14,
// it looks at 10, 11 and then 15 to 19. Skipping child tokens is what lets callers search for
// `end` or `begin` without meeting those of nested constructs.
std::optional<uint32_t> OwnTokenCursor::next() {
    if (done_) return std::nullopt;
    uint32_t end = node_.token_end();
    const SyntaxTree& tree = node_.tree();
    for (;;) {
        uint32_t stop = end;
        // Clamped to the node's own end, so a child that starts at or beyond it cannot draw the
        // cursor outside the node.
        if (child_ < child_end_) stop = std::min(tree.nodes[child_].first_token, end);
        while (pos_ < stop) {
            uint32_t t = pos_++;
            // Lying in a gap is not enough: a token whose flag is not 1 is passed over, so callers
            // that ask for "the next token" get the next flagged one.
            if (tree.token_flags[t] == 1) return t;
        }
        if (child_ >= child_end_) {
            done_ = true;
            return std::nullopt;
        }
        const SyntaxNode& c = tree.nodes[child_];
        // `pos_` moves forward only. A child whose range ends at or before the current position,
        // such as one without tokens, must not rewind it, or tokens would be returned twice.
        if (c.token_end > pos_) pos_ = c.token_end;
        child_ += c.subtree_size;
    }
}

// Shares the caller's cursor and advances it, so mixing this with direct `next()` calls continues
// from the same place. Trivia is dropped here, whereas `next()` itself makes no check for it.
std::optional<Lexeme> next_lexeme(OwnTokenCursor& cursor) {
    while (auto t = cursor.next()) {
        TokenKind k = kind_at(cursor.node(), *t);
        if (is_trivia(k)) continue;
        return Lexeme{k, *t, cursor.node().token_text(*t)};
    }
    return std::nullopt;
}

std::optional<uint32_t> own_token_of_kind(const NodeRef& node, TokenKind kind) {
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (kind_at(node, *t) == kind) return t;
    return std::nullopt;
}

// Settled by the first occurrence of the keyword: if the own token right after it is not an
// identifier, the result is empty and later occurrences are not tried.
std::optional<uint32_t> name_after_keyword(const NodeRef& node, TokenKind keyword) {
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        if (kind_at(node, *t) != keyword) continue;
        auto name = c.next();
        if (name && is_identifier(kind_at(node, *name))) return name;
        return std::nullopt;
    }
    return std::nullopt;
}

// Finds the closing name, as `rtl` in `end architecture rtl;`. Keywords between `end` and the name
// are ignored, and a string literal is accepted for operator names such as `end function "+";`.
std::optional<uint32_t> end_name_token(const NodeRef& node) {
    std::optional<uint32_t> found;
    bool after_end = false;
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        if (k == TokenKind::KwEnd) {
            after_end = true;
            // Each further `end` starts afresh, so the result belongs to the last one; if that one
            // carries no name, an earlier name is not reported.
            found.reset();
        } else if (after_end && (is_identifier(k) || k == TokenKind::StringLiteral)) {
            found = t;
        } else if (k == TokenKind::Semicolon) {
            // Closes the window, so identifiers after the semicolon are not mistaken for the
            // closing name, while a name already found is kept.
            after_end = false;
        }
    }
    return found;
}

// An empty cursor makes the end iterator. Otherwise the constructor advances at once, so a fresh
// iterator already stands on an identifier, or is done if the node has none. `done_` reads the
// member `cursor_`, which therefore has to be declared before it.
OwnIdentifiers::Iterator::Iterator(std::optional<OwnTokenCursor> cursor)
    : cursor_(std::move(cursor)), done_(!cursor_) {
    if (cursor_) ++*this;
}

// Dereferences `cursor_` unchecked, so it must not be called on an iterator built without a
// cursor.
OwnIdentifiers::Iterator& OwnIdentifiers::Iterator::operator++() {
    while (auto t = cursor_->next()) {
        if (is_identifier(kind_at(cursor_->node(), *t))) {
            current_ = *t;
            return *this;
        }
    }
    done_ = true;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Children

std::optional<NodeRef> first_child(const NodeRef& node) {
    // A size of 1 means the node alone. Otherwise preorder places the first child directly after
    // its parent; without this test, index + 1 would name a node outside the subtree.
    if (node.subtree_size() <= 1) return std::nullopt;
    return NodeRef(&node.tree(), node.index() + 1, node.text());
}

std::optional<NodeRef> child_of_kind(const NodeRef& node, NodeKind kind) {
    for (NodeRef c : node.children())
        if (c.kind() == kind) return c;
    return std::nullopt;
}

// Relies on children being in source order: once one child starts after `token`, it and its later
// siblings form the result. A child that starts before `token` is left out even if it extends past
// it.
ChildRange children_after_token(const NodeRef& node, uint32_t token) {
    uint32_t begin = subtree_end(node);
    for (NodeRef c : node.children()) {
        if (c.first_token() > token) {
            begin = c.index();
            break;
        }
    }
    return child_span(node, begin, subtree_end(node));
}

// ---------------------------------------------------------------------------------------------
// Design units

bool is_context_item(NodeKind kind) {
    return kind == NodeKind::LibraryClause || kind == NodeKind::UseClause ||
           kind == NodeKind::ContextReference;
}

// Takes the leading run of context items and stops at the first other child, which is the one
// `library_unit` returns.
ChildRange DesignUnitView::context_items() const {
    uint32_t end = subtree_end(node);
    for (NodeRef c : node.children()) {
        if (!is_context_item(c.kind())) {
            end = c.index();
            break;
        }
    }
    return child_span(node, node.index() + 1, end);
}

std::optional<NodeRef> DesignUnitView::library_unit() const {
    for (NodeRef c : node.children())
        if (!is_context_item(c.kind())) return c;
    return std::nullopt;
}

// One view serves both generic and port clauses, so the kind check accepts either.
InterfaceClauseView::InterfaceClauseView(const NodeRef& n) : node(n) {
    VEXA_CHECK(n.kind() == NodeKind::GenericClause || n.kind() == NodeKind::PortClause,
               "node is not of the view's kind");
}

ChildRange InterfaceClauseView::elements() const {
    if (auto l = list()) return l->children();
    return empty_children(node);
}

// `owner` serves to build the empty range when there is no clause, so callers can iterate without
// testing first.
ChildRange interface_elements(const NodeRef& owner, std::optional<NodeRef> clause) {
    if (!clause) return empty_children(owner);
    return InterfaceClauseView(*clause).elements();
}

ChildRange EntityDeclView::declarations() const {
    ChildRange rest = children_from(node, [](const NodeRef& c) {
        return c.kind() == NodeKind::GenericClause || c.kind() == NodeKind::PortClause;
    });
    // `begin()` is dereferenced even when `rest` is empty, purely for its index; that index is
    // then the subtree end and the declarations come out empty.
    return declarations_from(node, (*rest.begin()).index());
}

ChildRange EntityDeclView::statements() const {
    if (auto b = begin_token()) return children_after_token(node, *b);
    return empty_children(node);
}

// The position test makes sure the first child really follows `of`; a child ahead of it is not the
// entity name. `declarations` steps over the node returned here.
std::optional<NodeRef> ArchitectureBodyView::entity_name() const {
    auto of = own_token_of_kind(node, TokenKind::KwOf);
    auto c = first_child(node);
    if (!of || !c || c->first_token() < *of) return std::nullopt;
    return c;
}

ChildRange ArchitectureBodyView::declarations() const {
    uint32_t begin = node.index() + 1;
    if (auto e = entity_name()) begin = e->index() + e->subtree_size();
    return declarations_from(node, begin);
}

ChildRange ArchitectureBodyView::statements() const {
    if (auto b = own_token_of_kind(node, TokenKind::KwBegin))
        return children_after_token(node, *b);
    return empty_children(node);
}

ChildRange PackageDeclView::declarations() const {
    ChildRange rest = children_from(node, [](const NodeRef& c) {
        return c.kind() == NodeKind::GenericClause || c.kind() == NodeKind::GenericMap;
    });
    return rest;
}

// A generic map as first child means that no name precedes it, so the map is not passed off as the
// name.
std::optional<NodeRef> PackageInstantiationView::uninstantiated_name() const {
    auto c = first_child(node);
    if (!c || c->kind() == NodeKind::GenericMap) return std::nullopt;
    return c;
}

std::optional<NodeRef> ConfigurationDeclView::entity_name() const {
    auto of = own_token_of_kind(node, TokenKind::KwOf);
    auto c = first_child(node);
    if (!of || !c || c->first_token() < *of) return std::nullopt;
    return c;
}

ChildRange ConfigurationDeclView::declarations() const {
    uint32_t begin = node.index() + 1;
    if (auto e = entity_name()) begin = e->index() + e->subtree_size();
    uint32_t end = begin;
    // The bound is tested before the node is read, since `end` may already be one past the last
    // node of the tree.
    while (end < subtree_end(node) &&
           node.tree().nodes[end].kind != NodeKind::ConfigurationItem)
        end += node.tree().nodes[end].subtree_size;
    return child_span(node, begin, end);
}

ChildRange ConfigurationDeclView::items() const {
    ChildRange decls = declarations();
    // Continues exactly where `declarations` stopped, at the first configuration item or the
    // subtree end. This depends on the end iterator yielding its index when dereferenced.
    return child_span(node, (*decls.end()).index(), subtree_end(node));
}

// The first own token decides the kind of unit. The fallback is returned when there are no own
// tokens, in which case `name_token` finds nothing to match and stays empty.
TokenKind VerificationUnitView::unit_keyword() const {
    OwnTokenCursor c(node);
    auto t = c.next();
    return t ? kind_at(node, *t) : TokenKind::KwVunit;
}

std::optional<uint32_t> VerificationUnitView::name_token() const {
    return name_after_keyword(node, unit_keyword());
}

// In `vunit v (e) { ... }` the bound unit lies between the parenthesis and the brace. Without the
// brace test, the first item of a unit with no binding could be taken for it.
std::optional<NodeRef> VerificationUnitView::bound_unit() const {
    auto lparen = own_token_of_kind(node, TokenKind::LParen);
    auto lbrace = own_token_of_kind(node, TokenKind::LBrace);
    auto c = first_child(node);
    if (!lparen || !c || c->first_token() < *lparen) return std::nullopt;
    if (lbrace && c->first_token() > *lbrace) return std::nullopt;
    return c;
}

ChildRange VerificationUnitView::items() const {
    uint32_t begin = node.index() + 1;
    if (auto b = bound_unit()) begin = b->index() + b->subtree_size();
    return child_span(node, begin, subtree_end(node));
}

// Looks at the first two own tokens and nothing more: `use entity` gives the entity keyword, while
// an indication that does not open with `use` gives nothing.
std::optional<TokenKind> BindingIndicationView::aspect_keyword() const {
    OwnTokenCursor c(node);
    auto first = c.next();
    if (!first || kind_at(node, *first) != TokenKind::KwUse) return std::nullopt;
    auto second = c.next();
    if (!second) return std::nullopt;
    TokenKind k = kind_at(node, *second);
    if (k == TokenKind::KwEntity || k == TokenKind::KwConfiguration || k == TokenKind::KwVunit ||
        k == TokenKind::KwOpen)
        return k;
    return std::nullopt;
}

// The names are the children ahead of the first generic or port map, so the range is empty when a
// map comes first.
ChildRange BindingIndicationView::unit_names() const {
    uint32_t end = node.index() + 1;
    while (end < subtree_end(node)) {
        NodeKind k = node.tree().nodes[end].kind;
        if (k == NodeKind::GenericMap || k == NodeKind::PortMap) break;
        end += node.tree().nodes[end].subtree_size;
    }
    return child_span(node, node.index() + 1, end);
}

// ---------------------------------------------------------------------------------------------
// Names

std::optional<uint32_t> SimpleNameView::token() const {
    OwnTokenCursor c(node);
    return c.next();
}

std::optional<uint32_t> SelectedNameView::suffix_token() const {
    OwnTokenCursor c(node);
    bool after_dot = false;
    while (auto t = c.next()) {
        if (after_dot) return t;
        // Recomputed for each token, so the token directly after the first own dot is returned.
        // Dots within a child prefix are invisible to the cursor and cannot match early.
        after_dot = kind_at(node, *t) == TokenKind::Dot;
    }
    return std::nullopt;
}

bool SelectedNameView::is_all() const {
    auto s = suffix_token();
    return s && kind_at(node, *s) == TokenKind::KwAll;
}

ChildRange CallOrIndexNameView::arguments() const {
    if (auto l = association_list()) return l->children();
    return empty_children(node);
}

// When the prefix carries a signature, as in `f[integer]'path_name`, the name is wrapped inside
// the `Signature` node and has to be unwrapped; `signature` returns the wrapper itself.
std::optional<NodeRef> AttributeNameView::prefix_name() const {
    auto p = prefix();
    if (p && p->kind() == NodeKind::Signature) return first_child(*p);
    return p;
}

std::optional<NodeRef> AttributeNameView::signature() const {
    auto p = prefix();
    if (p && p->kind() == NodeKind::Signature) return p;
    return std::nullopt;
}

std::optional<uint32_t> AttributeNameView::designator_token() const {
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (kind_at(node, *t) == TokenKind::Tick) return c.next();
    return std::nullopt;
}

std::optional<NodeRef> AssociationElementView::formal() const {
    auto arrow = arrow_token();
    auto c = first_child(node);
    if (!arrow || !c || c->first_token() > *arrow) return std::nullopt;
    return c;
}

// Without an arrow the association is positional and the first child is the actual. With one,
// children before the arrow are passed over because they belong to the formal.
std::optional<NodeRef> AssociationElementView::actual() const {
    auto arrow = arrow_token();
    for (NodeRef c : node.children())
        if (!arrow || c.first_token() > *arrow) return c;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Declarations

std::optional<NodeRef> child_after(const NodeRef& node, TokenKind kind) {
    auto t = own_token_of_kind(node, kind);
    if (!t) return std::nullopt;
    for (NodeRef c : node.children())
        if (c.first_token() > *t) return c;
    return std::nullopt;
}

namespace {
bool is_name_kind(NodeKind k) {
    return k == NodeKind::SimpleName || k == NodeKind::SelectedName ||
           k == NodeKind::CallOrIndexName || k == NodeKind::AttributeName ||
           k == NodeKind::ExternalName || k == NodeKind::Signature;
}
}  // namespace

// An explicit resolution node wins. Otherwise two name-like children mean that the first is the
// resolution function: `resolved std_ulogic` gives `resolved`, while `std_ulogic` alone counts one
// name and gives nothing.
std::optional<NodeRef> SubtypeIndicationView::resolution() const {
    std::optional<NodeRef> first_name;
    uint32_t names = 0;
    for (NodeRef c : node.children()) {
        if (c.kind() == NodeKind::ResolutionIndication) return c;
        if (is_name_kind(c.kind()) && names++ == 0) first_name = c;
    }
    if (names >= 2) return first_name;
    return std::nullopt;
}

// Keeps the last child that is neither a resolution nor a range constraint, so `resolved
// std_ulogic` gives `std_ulogic` and `integer range 0 to 7` gives `integer`.
std::optional<NodeRef> SubtypeIndicationView::type_mark() const {
    std::optional<NodeRef> last;
    for (NodeRef c : node.children())
        if (c.kind() != NodeKind::ResolutionIndication && c.kind() != NodeKind::RangeConstraint)
            last = c;
    return last;
}

std::optional<NodeRef> ObjectDeclView::indication() const {
    auto colon = own_token_of_kind(node, TokenKind::Colon);
    if (!colon) return std::nullopt;
    for (NodeRef c : node.children())
        if (c.first_token() > *colon && c.kind() == NodeKind::SubtypeIndication) return c;
    return std::nullopt;
}

std::optional<TokenKind> ObjectDeclView::signal_kind() const {
    if (own_token_of_kind(node, TokenKind::KwRegister)) return TokenKind::KwRegister;
    if (own_token_of_kind(node, TokenKind::KwBus)) return TokenKind::KwBus;
    return std::nullopt;
}

// The class keyword has to be the very first own token; when it is left out, the first token is
// something else and the result is empty, not a default class.
std::optional<TokenKind> InterfaceObjectDeclView::class_keyword() const {
    OwnTokenCursor c(node);
    auto t = c.next();
    if (!t) return std::nullopt;
    TokenKind k = kind_at(node, *t);
    if (k == TokenKind::KwConstant || k == TokenKind::KwSignal || k == TokenKind::KwVariable ||
        k == TokenKind::KwFile)
        return k;
    return std::nullopt;
}

std::optional<TokenKind> InterfaceObjectDeclView::mode() const {
    OwnTokenCursor c(node);
    bool after_colon = false;
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        if (k == TokenKind::Colon) {
            after_colon = true;
        } else if (after_colon) {
            if (k == TokenKind::KwIn || k == TokenKind::KwOut || k == TokenKind::KwInout ||
                k == TokenKind::KwBuffer || k == TokenKind::KwLinkage)
                return k;
            // Just the first own token after the colon can be a mode. In `a : integer := 0` the
            // subtype is a child, so that token is `:=` and the result is empty; applying a
            // default mode is left to the caller.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<NodeRef> InterfacePackageDeclView::first_child_not_map() const {
    auto c = first_child(node);
    if (!c || c->kind() == NodeKind::GenericMap) return std::nullopt;
    return c;
}

std::optional<uint32_t> SubprogramSpecView::designator_token() const {
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        // Skips whatever precedes the keyword, such as `pure` or `impure`.
        if (k != TokenKind::KwFunction && k != TokenKind::KwProcedure) continue;
        auto d = c.next();
        if (d && (is_identifier(kind_at(node, *d)) || kind_at(node, *d) == TokenKind::StringLiteral))
            return d;
        return std::nullopt;
    }
    return std::nullopt;
}

ChildRange SubprogramSpecView::generics() const {
    if (auto g = generic_clause())
        if (auto l = child_of_kind(*g, NodeKind::InterfaceList)) return l->children();
    return empty_children(node);
}

// Looks at direct children alone, so the list nested in a generic clause, which `generics`
// returns, is not confused with the parameter list.
ChildRange SubprogramSpecView::parameters() const {
    if (auto l = child_of_kind(node, NodeKind::InterfaceList)) return l->children();
    return empty_children(node);
}

std::optional<uint32_t> SubprogramSpecView::return_name_token() const {
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        if (kind_at(node, *t) != TokenKind::KwReturn) continue;
        auto name = c.next();
        auto of = c.next();
        // Both tokens are needed to recognise `return r of T`. In a plain `return T` the type mark
        // is not followed by `of`, so no name is reported.
        if (name && of && is_identifier(kind_at(node, *name)) && kind_at(node, *of) == TokenKind::KwOf)
            return name;
        return std::nullopt;
    }
    return std::nullopt;
}

// The view also covers nodes without a body, so the kind is tested first. In a body, the
// specification is stepped over so that it is not listed as a declaration.
ChildRange SubprogramView::declarations() const {
    if (node.kind() != NodeKind::SubprogramBody) return empty_children(node);
    uint32_t begin = node.index() + 1;
    if (auto s = spec()) begin = s->index() + s->subtree_size();
    return declarations_from(node, begin);
}

ChildRange SubprogramView::statements() const {
    if (node.kind() != NodeKind::SubprogramBody) return empty_children(node);
    if (auto b = own_token_of_kind(node, TokenKind::KwBegin)) return children_after_token(node, *b);
    return empty_children(node);
}

std::optional<NodeRef> SubprogramView::generic_map() const {
    if (node.kind() != NodeKind::SubprogramInstantiation) return std::nullopt;
    return child_of_kind(node, NodeKind::GenericMap);
}

std::optional<uint32_t> AliasDeclView::designator_token() const {
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        if (kind_at(node, *t) != TokenKind::KwAlias) continue;
        auto d = c.next();
        if (!d) return std::nullopt;
        TokenKind k = kind_at(node, *d);
        // An alias may stand for an enumeration literal or an operator, hence character and string
        // literals besides identifiers.
        if (is_identifier(k) || k == TokenKind::CharacterLiteral || k == TokenKind::StringLiteral)
            return d;
        return std::nullopt;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Expressions

std::optional<uint32_t> BinaryExprView::operator_token() const {
    OwnTokenCursor c(node);
    return c.next();
}

// Operands are children, so the operator is the first own token, and the right operand is the
// first child starting after it. If that operand is missing, the left one is not returned in its
// place.
std::optional<NodeRef> BinaryExprView::right() const {
    auto op = operator_token();
    if (!op) return std::nullopt;
    for (NodeRef c : node.children())
        if (c.first_token() > *op) return c;
    return std::nullopt;
}

// In `10 ns` the number is passed over because it is not an identifier.
std::optional<uint32_t> PhysicalLiteralView::unit_token() const {
    OwnTokenCursor c(node);
    while (auto t = c.next())
        if (is_identifier(kind_at(node, *t))) return t;
    return std::nullopt;
}

std::optional<NodeRef> RangeView::right() const {
    auto dir = own_token_of_kind(node, is_descending() ? TokenKind::KwDownto : TokenKind::KwTo);
    if (!dir) return std::nullopt;
    for (NodeRef c : node.children())
        if (c.first_token() > *dir) return c;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Statements

std::optional<uint32_t> statement_label(const NodeRef& stmt) {
    auto c = first_child(stmt);
    if (!c || c->kind() != NodeKind::Label) return std::nullopt;
    OwnTokenCursor cur(*c);
    return cur.next();
}

std::optional<NodeRef> first_unlabelled_child(const NodeRef& stmt) {
    for (NodeRef c : stmt.children())
        if (c.kind() != NodeKind::Label) return c;
    return std::nullopt;
}

bool is_postponed(const NodeRef& stmt) {
    return own_token_of_kind(stmt, TokenKind::KwPostponed).has_value();
}

namespace {
// The children between own tokens `from` (exclusive) and `to` (exclusive; none: to the end).
ChildRange children_between(const NodeRef& node, uint32_t from, std::optional<uint32_t> to) {
    uint32_t end = subtree_end(node);
    uint32_t begin = end;
    // `begin == end` doubles as "no start found yet". If the first child after `from` is also past
    // `to`, both become its index and the span is empty.
    for (NodeRef c : node.children()) {
        if (begin == end && c.first_token() > from) begin = c.index();
        if (to && c.first_token() > *to) {
            end = c.index();
            break;
        }
    }
    // Reached when `to` lies before `from`: `end` may then have moved ahead of the still unset
    // `begin`, and the clamp turns this into an empty span.
    if (begin > end) begin = end;
    return child_span(node, begin, end);
}

ChildRange statements_after_begin(const NodeRef& node) {
    if (auto b = own_token_of_kind(node, TokenKind::KwBegin)) return children_after_token(node, *b);
    return empty_children(node);
}
}  // namespace

bool ProcessStmtView::is_sensitive_to_all() const {
    auto l = sensitivity_list();
    return l && own_token_of_kind(*l, TokenKind::KwAll).has_value();
}

ChildRange ProcessStmtView::sensitivity() const {
    if (auto l = sensitivity_list()) return l->children();
    return empty_children(node);
}

// Steps over the leading label and sensitivity list and stops at the first other child, so neither
// shows up among the declarations.
ChildRange ProcessStmtView::declarations() const {
    uint32_t begin = node.index() + 1;
    for (NodeRef c : node.children()) {
        if (c.kind() != NodeKind::Label && c.kind() != NodeKind::SensitivityList) break;
        begin = c.index() + c.subtree_size();
    }
    return declarations_from(node, begin);
}

ChildRange ProcessStmtView::statements() const {
    return statements_after_begin(node);
}

// Position and kind are both checked: the first unlabelled child may equally be a header clause or
// a declaration.
std::optional<NodeRef> BlockStmtView::guard() const {
    auto kw = own_token_of_kind(node, TokenKind::KwBlock);
    auto c = first_unlabelled_child(node);
    if (!kw || !c || c->first_token() < *kw || c->kind() != NodeKind::ParenExpr) return std::nullopt;
    return c;
}

ChildRange BlockStmtView::declarations() const {
    uint32_t begin = node.index() + 1;
    for (NodeRef c : node.children()) {
        NodeKind k = c.kind();
        // A parenthesised expression counts as header only if it is the guard itself, hence the
        // comparison by index. The header is a leading run, and declarations start at the first
        // child outside it.
        bool header = k == NodeKind::Label || k == NodeKind::GenericClause ||
                      k == NodeKind::PortClause || k == NodeKind::GenericMap ||
                      k == NodeKind::PortMap || (guard() && c.index() == guard()->index());
        if (!header) break;
        begin = c.index() + c.subtree_size();
    }
    return declarations_from(node, begin);
}

ChildRange BlockStmtView::statements() const {
    return statements_after_begin(node);
}

std::optional<TokenKind> InstantiationStmtView::unit_keyword() const {
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        if (k == TokenKind::KwComponent || k == TokenKind::KwEntity ||
            k == TokenKind::KwConfiguration)
            return k;
        // A colon may precede the unit keyword and is skipped; another token ends the search, so
        // `u1 : comp port map (...)`, which names a component directly, gives nothing.
        if (k != TokenKind::Colon) break;
    }
    return std::nullopt;
}

std::optional<IfBranch> IfStmtView::branch(uint32_t i) const {
    // Arms start at `if`/`elsif`/`else`; the body starts after `then`/`generate` (or `else`)
    // and ends at the next arm or `end`.
    bool gen = node.kind() == NodeKind::IfGenerateStmt;
    TokenKind body_kw = gen ? TokenKind::KwGenerate : TokenKind::KwThen;
    uint32_t arm = 0;
    std::optional<uint32_t> start, body_start;
    bool is_else = false;
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        bool opens = k == TokenKind::KwIf || k == TokenKind::KwElsif || k == TokenKind::KwElse;
        // With `i` = 1 in `if a then x; elsif b then y; end if;`, `if` raises `arm` to 1, its
        // `then` is ignored as `start` is unset, `elsif` sets `start`, the second `then` sets
        // `body_start`, and `end` closes the arm. Nested ifs are children, so their keywords are
        // not counted.
        if (opens || k == TokenKind::KwEnd) {
            if (body_start) {
                std::optional<NodeRef> cond;
                std::optional<uint32_t> label;
                for (NodeRef ch : node.children()) {
                    // Keeps the children between the arm keyword and the start of its body. This
                    // leaves out the statement's own label, which stands before `if`, and the
                    // conditions of other arms.
                    if (ch.first_token() <= *start || ch.first_token() > *body_start) continue;
                    if (ch.kind() == NodeKind::Label) {
                        OwnTokenCursor lc(ch);
                        label = lc.next();
                    } else if (!is_else && !cond) {
                        cond = ch;
                    }
                }
                return IfBranch{cond, children_between(node, *body_start, *t), label};
            }
            // Reaching `end` with no open body means that `i` is beyond the last arm, which lets
            // callers count up from 0 until the result is empty.
            if (k == TokenKind::KwEnd) return std::nullopt;
            if (arm++ == i) {
                start = t;
                is_else = k == TokenKind::KwElse;
                // A plain `else` has no `then`, so its body begins at the keyword itself. An
                // `else` in a generate waits for `generate`, since an alternative label may come
                // in between.
                if (is_else && !gen) body_start = t;
            }
        } else if (start && !body_start && k == body_kw) {
            body_start = t;
        }
    }
    return std::nullopt;
}

// Skips the label and the selector expression by starting at the first alternative.
ChildRange CaseStmtView::alternatives() const {
    uint32_t begin = subtree_end(node);
    for (NodeRef c : node.children())
        if (c.kind() == NodeKind::CaseAlternative) {
            begin = c.index();
            break;
        }
    return child_span(node, begin, subtree_end(node));
}

ChildRange CaseAlternativeView::statements() const {
    if (auto a = own_token_of_kind(node, TokenKind::Arrow)) return children_after_token(node, *a);
    return empty_children(node);
}

// The loop's parameter and range stand before `loop` and are thus excluded. A missing `end` lets
// the body run to the end of the node.
ChildRange LoopStmtView::statements() const {
    if (auto l = own_token_of_kind(node, TokenKind::KwLoop)) {
        auto e = own_token_of_kind(node, TokenKind::KwEnd);
        return children_between(node, *l, e);
    }
    return empty_children(node);
}

ChildRange GenerateBodyView::declarations() const {
    if (auto b = own_token_of_kind(node, TokenKind::KwBegin))
        return children_before_token(node, node.index() + 1, *b);
    return child_span(node, node.index() + 1, node.index() + 1);
}

// Without `begin` the children are all statements and `declarations` is empty; with it, the two
// ranges split the children at that token. Both methods must keep agreeing on this, or children
// would be lost or listed twice.
ChildRange GenerateBodyView::statements() const {
    if (auto b = own_token_of_kind(node, TokenKind::KwBegin)) return children_after_token(node, *b);
    return node.children();
}

ChildRange WaitStmtView::sensitivity() const {
    auto on = own_token_of_kind(node, TokenKind::KwOn);
    if (!on) return empty_children(node);
    // In `wait on a, b until c for 10 ns` the list ends at `until`; `for` is the limit only when
    // there is no `until`. Otherwise the condition or the timeout would be listed as a signal.
    std::optional<uint32_t> stop = own_token_of_kind(node, TokenKind::KwUntil);
    if (!stop) stop = own_token_of_kind(node, TokenKind::KwFor);
    return children_between(node, *on, stop);
}

std::optional<NodeRef> ReturnStmtView::value() const {
    // In `return when c;` the child after `return` is the condition, not a value. A `when` inside
    // a child expression is not an own token and does not trigger this.
    if (own_token_of_kind(node, TokenKind::KwWhen)) return std::nullopt;
    return child_after(node, TokenKind::KwReturn);
}

std::optional<uint32_t> NextExitStmtView::loop_label_token() const {
    OwnTokenCursor c(node);
    while (auto t = c.next()) {
        TokenKind k = kind_at(node, *t);
        if (k != TokenKind::KwNext && k != TokenKind::KwExit) continue;
        auto l = c.next();
        // In `next when c;` the following token is `when`, so no label is reported.
        if (l && is_identifier(kind_at(node, *l))) return l;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TokenKind> SignalAssignmentStmtView::force_keyword() const {
    if (own_token_of_kind(node, TokenKind::KwForce)) return TokenKind::KwForce;
    if (own_token_of_kind(node, TokenKind::KwRelease)) return TokenKind::KwRelease;
    return std::nullopt;
}

ChildRange SignalAssignmentStmtView::value_parts() const {
    auto le = own_token_of_kind(node, TokenKind::Le);
    if (!le) return empty_children(node);
    ChildRange after = children_after_token(node, *le);
    uint32_t begin = (*after.begin()).index();
    // The bound is tested first because `begin` is the subtree end when nothing follows `<=`, and
    // reading that node would look outside this statement. A leading delay mechanism is then
    // stepped over, so the range starts at the assigned value.
    if (begin < subtree_end(node) && node.tree().nodes[begin].kind == NodeKind::DelayMechanism)
        begin += node.tree().nodes[begin].subtree_size;
    return child_span(node, begin, subtree_end(node));
}

}  // namespace vexa::syntax
