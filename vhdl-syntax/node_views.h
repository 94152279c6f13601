#pragma once
// Typed views over syntax nodes: one small struct per node kind whose accessors name the parts
// of that construct (its name token, its generic clause, its declarations...). They give token
// indexes, NodeRefs and child ranges and never allocate, so analysis reads the tree through
// them instead of by position, and a grammar change shows up here.
//
// A view is made from a NodeRef of its kind (`View(node)`, a broken invariant otherwise) or
// tried with `view_as<View>(node)`. Missing parts (a tree with syntax errors) give none or an
// empty range.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/check.h"
#include "vhdl-syntax/node_kind.h"
#include "vhdl-syntax/token.h"
#include "vhdl-syntax/tree.h"

namespace vexa::syntax {

// ---------------------------------------------------------------------------------------------
// Own tokens

// Walks the own significant tokens of a node (those in no child's range), in file order,
// stepping over each child's range at once.
class OwnTokenCursor {
public:
    explicit OwnTokenCursor(const NodeRef& node);
    std::optional<uint32_t> next();
    const NodeRef& node() const { return node_; }
    void finish() { done_ = true; }

private:
    NodeRef node_;
    uint32_t pos_;
    uint32_t child_;
    uint32_t child_end_;
    bool done_ = false;
};

// One own token: its kind, index and text (a view of the source; case as written).
struct Lexeme {
    TokenKind kind = TokenKind::Eof;
    uint32_t token = 0;
    std::string_view text;
};
// The next own token that is not trivia.
std::optional<Lexeme> next_lexeme(OwnTokenCursor& cursor);

// The first own token of a kind.
std::optional<uint32_t> own_token_of_kind(const NodeRef& node, TokenKind kind);
// The own token right after the first own `keyword`, when it is an identifier.
std::optional<uint32_t> name_after_keyword(const NodeRef& node, TokenKind keyword);
// The identifier or operator symbol that repeats a construct's name after its (last own)
// `end`, before `;`.
std::optional<uint32_t> end_name_token(const NodeRef& node);

// Own identifier tokens of a node, iterable without allocation.
class OwnIdentifiers {
public:
    class Iterator {
    public:
        explicit Iterator(std::optional<OwnTokenCursor> cursor);
        uint32_t operator*() const { return current_; }
        Iterator& operator++();
        bool operator==(const Iterator& o) const { return done_ == o.done_ && (done_ || current_ == o.current_); }
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        std::optional<OwnTokenCursor> cursor_;
        uint32_t current_ = 0;
        bool done_ = true;
    };
    explicit OwnIdentifiers(const NodeRef& node) : node_(node) {}
    Iterator begin() const { return Iterator(OwnTokenCursor(node_)); }
    Iterator end() const { return Iterator(std::nullopt); }

private:
    NodeRef node_;
};

// ---------------------------------------------------------------------------------------------
// Children

// The children of `node` from node index `begin` up to (not including) `end`.
inline ChildRange child_span(const NodeRef& node, uint32_t begin, uint32_t end) {
    return ChildRange(&node.tree(), node.text(), begin, end);
}
inline ChildRange empty_children(const NodeRef& node) {
    return child_span(node, node.index() + node.subtree_size(), node.index() + node.subtree_size());
}
std::optional<NodeRef> first_child(const NodeRef& node);
std::optional<NodeRef> child_of_kind(const NodeRef& node, NodeKind kind);
// The children whose first token lies after token `token` (statements after `begin`).
ChildRange children_after_token(const NodeRef& node, uint32_t token);

// ---------------------------------------------------------------------------------------------
// View base

template <NodeKind K>
struct NodeView {
    static constexpr NodeKind kKind = K;
    explicit NodeView(const NodeRef& n) : node(n) {
        VEXA_CHECK(n.kind() == K, "node is not of the view's kind");
    }
    NodeRef node;
};

template <class View>
std::optional<View> view_as(const NodeRef& node) {
    if (node.kind() != View::kKind) return std::nullopt;
    return View(node);
}
template <class View>
std::optional<View> view_as(const std::optional<NodeRef>& node) {
    if (!node) return std::nullopt;
    return view_as<View>(*node);
}

// ---------------------------------------------------------------------------------------------
// Design units

struct DesignFileView : NodeView<NodeKind::DesignFile> {
    using NodeView::NodeView;
    ChildRange units() const { return node.children(); }
};

// Context items (library clauses, use clauses, context references), then the library unit.
struct DesignUnitView : NodeView<NodeKind::DesignUnit> {
    using NodeView::NodeView;
    ChildRange context_items() const;
    // The unit after the context clause (an entity, ..., or an Error node); none at the end of
    // a file.
    std::optional<NodeRef> library_unit() const;
};

bool is_context_item(NodeKind kind);

// `library` name {, name} `;`
struct LibraryClauseView : NodeView<NodeKind::LibraryClause> {
    using NodeView::NodeView;
    OwnIdentifiers name_tokens() const { return OwnIdentifiers(node); }
};

// `use` name {, name} `;`
struct UseClauseView : NodeView<NodeKind::UseClause> {
    using NodeView::NodeView;
    ChildRange names() const { return node.children(); }
};

// `context` name {, name} `;`
struct ContextReferenceView : NodeView<NodeKind::ContextReference> {
    using NodeView::NodeView;
    ChildRange names() const { return node.children(); }
};

// `context` name `is` items `end` ...
struct ContextDeclView : NodeView<NodeKind::ContextDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwContext);
    }
    ChildRange items() const { return node.children(); }
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// `generic` or `port` `(` interface list `)` `;`
struct InterfaceClauseView {
    explicit InterfaceClauseView(const NodeRef& n);
    NodeRef node;
    std::optional<NodeRef> list() const { return child_of_kind(node, NodeKind::InterfaceList); }
    // The interface declarations (InterfaceObjectDecl, ...; Error nodes of broken ones).
    ChildRange elements() const;
};
// The interface elements of an optional clause (empty when absent).
ChildRange interface_elements(const NodeRef& owner, std::optional<NodeRef> clause);

// Declarations (and, in an entity, statements after `begin`) of units with a declarative part.
struct EntityDeclView : NodeView<NodeKind::EntityDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwEntity);
    }
    std::optional<NodeRef> generic_clause() const {
        return child_of_kind(node, NodeKind::GenericClause);
    }
    std::optional<NodeRef> port_clause() const { return child_of_kind(node, NodeKind::PortClause); }
    ChildRange generics() const { return interface_elements(node, generic_clause()); }
    ChildRange ports() const { return interface_elements(node, port_clause()); }
    ChildRange declarations() const;
    std::optional<uint32_t> begin_token() const {
        return own_token_of_kind(node, TokenKind::KwBegin);
    }
    ChildRange statements() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

struct ArchitectureBodyView : NodeView<NodeKind::ArchitectureBody> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwArchitecture);
    }
    // The entity name after `of`.
    std::optional<NodeRef> entity_name() const;
    ChildRange declarations() const;
    ChildRange statements() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

struct PackageDeclView : NodeView<NodeKind::PackageDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwPackage);
    }
    std::optional<NodeRef> generic_clause() const {
        return child_of_kind(node, NodeKind::GenericClause);
    }
    ChildRange generics() const { return interface_elements(node, generic_clause()); }
    // A generic map after the generic clause (a locally instantiated header).
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }
    ChildRange declarations() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

struct PackageBodyView : NodeView<NodeKind::PackageBody> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwBody);
    }
    ChildRange declarations() const { return node.children(); }
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// `package` name `is new` uninstantiated name [generic map] `;`
struct PackageInstantiationView : NodeView<NodeKind::PackageInstantiation> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwPackage);
    }
    std::optional<NodeRef> uninstantiated_name() const;
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }
};

struct ConfigurationDeclView : NodeView<NodeKind::ConfigurationDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwConfiguration);
    }
    std::optional<NodeRef> entity_name() const;
    // Use clauses, attribute specifications, groups and `use vunit` bindings.
    ChildRange declarations() const;
    // The block configuration (and anything after it).
    ChildRange items() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// `vunit` name [`(` bound unit name `)`] `{` items `}`
struct VerificationUnitView : NodeView<NodeKind::VerificationUnit> {
    using NodeView::NodeView;
    // `vunit`, `vprop` or `vmode`.
    TokenKind unit_keyword() const;
    std::optional<uint32_t> name_token() const;
    std::optional<NodeRef> bound_unit() const;
    // Inherit clauses, declarations and statements.
    ChildRange items() const;
};

// `use` (`entity` | `configuration` | `vunit`) names | `use open`, then maps, `;`
struct BindingIndicationView : NodeView<NodeKind::BindingIndication> {
    using NodeView::NodeView;
    // The word after `use` (`entity`, `configuration`, `vunit`, `open`); none without `use`.
    std::optional<TokenKind> aspect_keyword() const;
    bool is_vunit() const { return aspect_keyword() == TokenKind::KwVunit; }
    ChildRange unit_names() const;
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }
    std::optional<NodeRef> port_map() const { return child_of_kind(node, NodeKind::PortMap); }
};

// ---------------------------------------------------------------------------------------------
// Names

// An identifier, an operator symbol (string literal) or a character literal.
struct SimpleNameView : NodeView<NodeKind::SimpleName> {
    using NodeView::NodeView;
    std::optional<uint32_t> token() const;
};

// prefix `.` suffix
struct SelectedNameView : NodeView<NodeKind::SelectedName> {
    using NodeView::NodeView;
    std::optional<NodeRef> prefix() const { return first_child(node); }
    // The suffix after the dot (identifier, character literal, operator symbol or `all`).
    std::optional<uint32_t> suffix_token() const;
    bool is_all() const;
};

// prefix `(` association list `)`: a call, an indexed name, a slice or a conversion.
struct CallOrIndexNameView : NodeView<NodeKind::CallOrIndexName> {
    using NodeView::NodeView;
    std::optional<NodeRef> prefix() const { return first_child(node); }
    std::optional<NodeRef> association_list() const {
        return child_of_kind(node, NodeKind::AssociationList);
    }
    // The AssociationElement children of the list.
    ChildRange arguments() const;
};

// prefix [signature] `'` designator
struct AttributeNameView : NodeView<NodeKind::AttributeName> {
    using NodeView::NodeView;
    // The prefix as written, a Signature node when one follows the name.
    std::optional<NodeRef> prefix() const { return first_child(node); }
    // The name before the signature (the prefix itself when there is none).
    std::optional<NodeRef> prefix_name() const;
    std::optional<NodeRef> signature() const;
    // The attribute designator after the tick (an identifier or a reserved word such as range).
    std::optional<uint32_t> designator_token() const;
};

// [formal `=>`] actual | `open`
struct AssociationElementView : NodeView<NodeKind::AssociationElement> {
    using NodeView::NodeView;
    std::optional<uint32_t> arrow_token() const {
        return own_token_of_kind(node, TokenKind::Arrow);
    }
    // The formal part of a named association.
    std::optional<NodeRef> formal() const;
    // The actual part; none for `open`.
    std::optional<NodeRef> actual() const;
    bool is_open() const { return own_token_of_kind(node, TokenKind::KwOpen).has_value(); }
};

// ---------------------------------------------------------------------------------------------
// Declarations

// A view over several node kinds (objects of each class, subprogram forms).
template <NodeKind... Ks>
struct MultiNodeView {
    static bool accepts(NodeKind k) { return ((k == Ks) || ...); }
    explicit MultiNodeView(const NodeRef& n) : node(n) {
        VEXA_CHECK(accepts(n.kind()), "node is not of the view's kind");
    }
    NodeRef node;
};
template <class View>
    requires requires(NodeKind k) { View::accepts(k); }
std::optional<View> view_as(const NodeRef& node) {
    if (!View::accepts(node.kind())) return std::nullopt;
    return View(node);
}

// The first child after the first own token of `kind` (the part a keyword or `:=` introduces).
std::optional<NodeRef> child_after(const NodeRef& node, TokenKind kind);

// [resolution] type mark [constraint]
struct SubtypeIndicationView : NodeView<NodeKind::SubtypeIndication> {
    using NodeView::NodeView;
    // A parenthesised element resolution, or the name of a resolution function.
    std::optional<NodeRef> resolution() const;
    // The type mark, with its index constraint when one is written (a CallOrIndexName).
    std::optional<NodeRef> type_mark() const;
    std::optional<NodeRef> range_constraint() const {
        return child_of_kind(node, NodeKind::RangeConstraint);
    }
};

// `type` name [`is` definition] `;`
struct TypeDeclView : NodeView<NodeKind::TypeDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwType);
    }
    // EnumerationTypeDef, RangeTypeDef, ArrayTypeDef, RecordTypeDef, AccessTypeDef,
    // FileTypeDef, ProtectedTypeDecl/Body, TypeInstantiation (or an Error node).
    std::optional<NodeRef> definition() const { return first_child(node); }
    bool is_incomplete() const { return !own_token_of_kind(node, TokenKind::KwIs); }
};

struct SubtypeDeclView : NodeView<NodeKind::SubtypeDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwSubtype);
    }
    std::optional<NodeRef> indication() const {
        return child_of_kind(node, NodeKind::SubtypeIndication);
    }
};

// Constant, signal, variable and file declarations: names `:` subtype [...] [`:=` value] `;`
struct ObjectDeclView : MultiNodeView<NodeKind::ConstantDecl, NodeKind::SignalDecl,
                                      NodeKind::VariableDecl, NodeKind::FileDecl> {
    using MultiNodeView::MultiNodeView;
    OwnIdentifiers name_tokens() const { return OwnIdentifiers(node); }
    std::optional<NodeRef> indication() const;
    // The initial value after `:=`.
    std::optional<NodeRef> default_value() const { return child_after(node, TokenKind::VarAssign); }
    bool is_shared() const { return own_token_of_kind(node, TokenKind::KwShared).has_value(); }
    // `register` or `bus` of a guarded signal.
    std::optional<TokenKind> signal_kind() const;
    // Files: the open kind after `open` and the logical name after `is`.
    std::optional<NodeRef> file_open_kind() const { return child_after(node, TokenKind::KwOpen); }
    std::optional<NodeRef> file_logical_name() const { return child_after(node, TokenKind::KwIs); }
};

// [class] names `:` [mode] subtype | view [`bus`] [`:=` default]
struct InterfaceObjectDeclView : NodeView<NodeKind::InterfaceObjectDecl> {
    using NodeView::NodeView;
    // `constant`, `signal`, `variable` or `file` when written.
    std::optional<TokenKind> class_keyword() const;
    OwnIdentifiers name_tokens() const { return OwnIdentifiers(node); }
    // `in`, `out`, `inout`, `buffer` or `linkage` when written.
    std::optional<TokenKind> mode() const;
    std::optional<NodeRef> indication() const {
        return child_of_kind(node, NodeKind::SubtypeIndication);
    }
    std::optional<NodeRef> mode_view() const {
        return child_of_kind(node, NodeKind::ModeViewIndication);
    }
    std::optional<NodeRef> default_value() const { return child_after(node, TokenKind::VarAssign); }
    bool has_bus() const { return own_token_of_kind(node, TokenKind::KwBus).has_value(); }
};

struct InterfaceTypeDeclView : NodeView<NodeKind::InterfaceTypeDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwType);
    }
};

// `package` name `is new` uninstantiated name [generic map]
struct InterfacePackageDeclView : NodeView<NodeKind::InterfacePackageDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwPackage);
    }
    std::optional<NodeRef> uninstantiated_name() const { return first_child_not_map(); }
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }

private:
    std::optional<NodeRef> first_child_not_map() const;
};

// [`pure`|`impure`] `function`|`procedure` designator [generics] [parameters] [`return` mark]
struct SubprogramSpecView : NodeView<NodeKind::SubprogramSpec> {
    using NodeView::NodeView;
    bool is_function() const {
        return own_token_of_kind(node, TokenKind::KwFunction).has_value();
    }
    bool is_impure() const { return own_token_of_kind(node, TokenKind::KwImpure).has_value(); }
    // The identifier or operator symbol.
    std::optional<uint32_t> designator_token() const;
    std::optional<NodeRef> generic_clause() const {
        return child_of_kind(node, NodeKind::GenericClause);
    }
    // The generic elements (the clause holds the list directly).
    ChildRange generics() const;
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }
    ChildRange parameters() const;
    std::optional<NodeRef> return_mark() const { return child_after(node, TokenKind::KwReturn); }
    // The name of a named return subtype (`return r of t`).
    std::optional<uint32_t> return_name_token() const;
};

// Subprogram declarations, bodies and instantiations.
struct SubprogramView : MultiNodeView<NodeKind::SubprogramDecl, NodeKind::SubprogramBody,
                                      NodeKind::SubprogramInstantiation> {
    using MultiNodeView::MultiNodeView;
    std::optional<NodeRef> spec() const { return child_of_kind(node, NodeKind::SubprogramSpec); }
    ChildRange declarations() const;  // bodies
    ChildRange statements() const;    // bodies
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
    std::optional<NodeRef> uninstantiated_name() const { return child_after(node, TokenKind::KwNew); }
    std::optional<NodeRef> generic_map() const;  // instantiations
};

// spec [`is` default name | `is <>`]
struct InterfaceSubprogramDeclView : NodeView<NodeKind::InterfaceSubprogramDecl> {
    using NodeView::NodeView;
    std::optional<NodeRef> spec() const { return child_of_kind(node, NodeKind::SubprogramSpec); }
    std::optional<NodeRef> default_name() const { return child_after(node, TokenKind::KwIs); }
    bool has_box_default() const { return own_token_of_kind(node, TokenKind::Box).has_value(); }
};

// `alias` designator [`:` subtype] `is` name `;`
struct AliasDeclView : NodeView<NodeKind::AliasDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> designator_token() const;
    std::optional<NodeRef> indication() const { return child_after(node, TokenKind::Colon); }
    std::optional<NodeRef> target() const { return child_after(node, TokenKind::KwIs); }
};

// `attribute` name `:` type mark `;`
struct AttributeDeclView : NodeView<NodeKind::AttributeDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwAttribute);
    }
    std::optional<NodeRef> type_mark() const { return first_child(node); }
};

// `attribute` designator `of` entity specification `is` value `;`
struct AttributeSpecView : NodeView<NodeKind::AttributeSpec> {
    using NodeView::NodeView;
    std::optional<uint32_t> designator_token() const {
        return name_after_keyword(node, TokenKind::KwAttribute);
    }
    std::optional<NodeRef> entity_specification() const {
        return child_of_kind(node, NodeKind::EntitySpecification);
    }
    std::optional<NodeRef> value() const { return child_after(node, TokenKind::KwIs); }
};

struct ComponentDeclView : NodeView<NodeKind::ComponentDecl> {
    using NodeView::NodeView;
    std::optional<uint32_t> name_token() const {
        return name_after_keyword(node, TokenKind::KwComponent);
    }
    std::optional<NodeRef> generic_clause() const {
        return child_of_kind(node, NodeKind::GenericClause);
    }
    std::optional<NodeRef> port_clause() const { return child_of_kind(node, NodeKind::PortClause); }
    ChildRange generics() const { return interface_elements(node, generic_clause()); }
    ChildRange ports() const { return interface_elements(node, port_clause()); }
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// ---------------------------------------------------------------------------------------------
// Expressions

struct BinaryExprView : NodeView<NodeKind::BinaryExpr> {
    using NodeView::NodeView;
    std::optional<NodeRef> left() const { return first_child(node); }
    std::optional<uint32_t> operator_token() const;
    std::optional<NodeRef> right() const;
};

struct UnaryExprView : NodeView<NodeKind::UnaryExpr> {
    using NodeView::NodeView;
    std::optional<uint32_t> operator_token() const {
        OwnTokenCursor c(node);
        return c.next();
    }
    std::optional<NodeRef> operand() const { return first_child(node); }
};

struct ParenExprView : NodeView<NodeKind::ParenExpr> {
    using NodeView::NodeView;
    std::optional<NodeRef> inner() const { return first_child(node); }
};

// An abstract, character, string or bit-string literal, `null`, `others` or `<>`.
struct LiteralView : NodeView<NodeKind::Literal> {
    using NodeView::NodeView;
    std::optional<uint32_t> token() const {
        OwnTokenCursor c(node);
        return c.next();
    }
};

// abstract literal unit
struct PhysicalLiteralView : NodeView<NodeKind::PhysicalLiteral> {
    using NodeView::NodeView;
    std::optional<uint32_t> value_token() const {
        return own_token_of_kind(node, TokenKind::AbstractLiteral);
    }
    std::optional<uint32_t> unit_token() const;
};

struct AggregateView : NodeView<NodeKind::Aggregate> {
    using NodeView::NodeView;
    // ElementAssociation children (named) and plain expressions (positional).
    ChildRange elements() const { return node.children(); }
};

// choices `=>` value
struct ElementAssociationView : NodeView<NodeKind::ElementAssociation> {
    using NodeView::NodeView;
    std::optional<NodeRef> choices() const { return child_of_kind(node, NodeKind::Choices); }
    std::optional<NodeRef> value() const { return child_after(node, TokenKind::Arrow); }
};

// type mark `'` `(` operand `)` or type mark `'` aggregate
struct QualifiedExprView : NodeView<NodeKind::QualifiedExpr> {
    using NodeView::NodeView;
    std::optional<NodeRef> type_mark() const { return first_child(node); }
    // A ParenExpr or an Aggregate.
    std::optional<NodeRef> operand() const { return child_after(node, TokenKind::Tick); }
};

// left `to`|`downto` right
struct RangeView : NodeView<NodeKind::Range> {
    using NodeView::NodeView;
    std::optional<NodeRef> left() const { return first_child(node); }
    bool is_descending() const { return own_token_of_kind(node, TokenKind::KwDownto).has_value(); }
    std::optional<NodeRef> right() const;
};

// value `when` condition {`else` value `when` condition} [`else` value]
struct ConditionalExprView : NodeView<NodeKind::ConditionalExpr> {
    using NodeView::NodeView;
    // Values and conditions alternate: value, condition, value, condition, ..., [value].
    ChildRange parts() const { return node.children(); }
};

// `new` subtype indication | `new` qualified expression
struct AllocatorView : NodeView<NodeKind::Allocator> {
    using NodeView::NodeView;
    std::optional<NodeRef> indication() const { return first_child(node); }
};

// ---------------------------------------------------------------------------------------------
// Statements

// The label identifier of a statement (its leading Label child); none when unlabelled.
std::optional<uint32_t> statement_label(const NodeRef& stmt);
// The first child that is not the statement's label.
std::optional<NodeRef> first_unlabelled_child(const NodeRef& stmt);
// `postponed` written before the statement.
bool is_postponed(const NodeRef& stmt);

struct ProcessStmtView : NodeView<NodeKind::ProcessStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> sensitivity_list() const {
        return child_of_kind(node, NodeKind::SensitivityList);
    }
    // `process (all)`.
    bool is_sensitive_to_all() const;
    ChildRange sensitivity() const;  // the names of the list
    ChildRange declarations() const;
    ChildRange statements() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// label `:` `block` [(guard)] [`is`] [generics] [ports] declarations `begin` statements `end`
struct BlockStmtView : NodeView<NodeKind::BlockStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> guard() const;
    std::optional<NodeRef> generic_clause() const {
        return child_of_kind(node, NodeKind::GenericClause);
    }
    std::optional<NodeRef> port_clause() const { return child_of_kind(node, NodeKind::PortClause); }
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }
    std::optional<NodeRef> port_map() const { return child_of_kind(node, NodeKind::PortMap); }
    ChildRange declarations() const;
    ChildRange statements() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// label `:` [`component`|`entity`|`configuration`] name [generic map] [port map] `;`
struct InstantiationStmtView : NodeView<NodeKind::InstantiationStmt> {
    using NodeView::NodeView;
    std::optional<TokenKind> unit_keyword() const;
    std::optional<NodeRef> unit_name() const { return first_unlabelled_child(node); }
    std::optional<NodeRef> generic_map() const { return child_of_kind(node, NodeKind::GenericMap); }
    std::optional<NodeRef> port_map() const { return child_of_kind(node, NodeKind::PortMap); }
};

// One arm of an if statement or if-generate: its condition (none for `else`) and its body.
struct IfBranch {
    std::optional<NodeRef> condition;
    ChildRange statements;           // statements (if) or the GenerateBody (if-generate)
    std::optional<uint32_t> label;  // the alternative label of an if-generate arm
};

struct IfStmtView : MultiNodeView<NodeKind::IfStmt, NodeKind::IfGenerateStmt> {
    using MultiNodeView::MultiNodeView;
    // The i-th arm (0 the `if`, then each `elsif`, then `else`); none past the last.
    std::optional<IfBranch> branch(uint32_t i) const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// `case` [`?`] expression `is` alternatives `end case`
struct CaseStmtView : NodeView<NodeKind::CaseStmt> {
    using NodeView::NodeView;
    bool is_matching() const { return own_token_of_kind(node, TokenKind::Question).has_value(); }
    std::optional<NodeRef> expression() const { return first_unlabelled_child(node); }
    ChildRange alternatives() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// `when` choices `=>` statements
struct CaseAlternativeView : NodeView<NodeKind::CaseAlternative> {
    using NodeView::NodeView;
    std::optional<NodeRef> choices() const { return child_of_kind(node, NodeKind::Choices); }
    ChildRange statements() const;
};

struct LoopStmtView : NodeView<NodeKind::LoopStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> scheme() const { return child_of_kind(node, NodeKind::IterationScheme); }
    ChildRange statements() const;
    std::optional<uint32_t> end_name_token() const { return syntax::end_name_token(node); }
};

// `while` condition | `for` parameter `in` range
struct IterationSchemeView : NodeView<NodeKind::IterationScheme> {
    using NodeView::NodeView;
    bool is_while() const { return own_token_of_kind(node, TokenKind::KwWhile).has_value(); }
    std::optional<NodeRef> condition() const { return child_after(node, TokenKind::KwWhile); }
    std::optional<uint32_t> parameter_token() const {
        return name_after_keyword(node, TokenKind::KwFor);
    }
    std::optional<NodeRef> range() const { return child_after(node, TokenKind::KwIn); }
};

// label `:` `for` parameter `in` range `generate` body `end generate`
struct ForGenerateStmtView : NodeView<NodeKind::ForGenerateStmt> {
    using NodeView::NodeView;
    std::optional<uint32_t> parameter_token() const {
        return name_after_keyword(node, TokenKind::KwFor);
    }
    std::optional<NodeRef> range() const { return child_after(node, TokenKind::KwIn); }
    std::optional<NodeRef> body() const { return child_of_kind(node, NodeKind::GenerateBody); }
};

struct GenerateBodyView : NodeView<NodeKind::GenerateBody> {
    using NodeView::NodeView;
    ChildRange declarations() const;
    ChildRange statements() const;
};

// `wait` [`on` names] [`until` condition] [`for` timeout] `;`
struct WaitStmtView : NodeView<NodeKind::WaitStmt> {
    using NodeView::NodeView;
    ChildRange sensitivity() const;
    std::optional<NodeRef> condition() const { return child_after(node, TokenKind::KwUntil); }
    std::optional<NodeRef> timeout() const { return child_after(node, TokenKind::KwFor); }
};

// `assert` condition [`report` message] [`severity` level] `;`
struct AssertionStmtView : NodeView<NodeKind::AssertionStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> condition() const { return first_unlabelled_child(node); }
    std::optional<NodeRef> report() const { return child_after(node, TokenKind::KwReport); }
    std::optional<NodeRef> severity() const { return child_after(node, TokenKind::KwSeverity); }
};

// `report` message [`severity` level] `;`
struct ReportStmtView : NodeView<NodeKind::ReportStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> message() const { return child_after(node, TokenKind::KwReport); }
    std::optional<NodeRef> severity() const { return child_after(node, TokenKind::KwSeverity); }
};

// `return` [value | `when` condition] `;`
struct ReturnStmtView : NodeView<NodeKind::ReturnStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> value() const;
    std::optional<NodeRef> condition() const { return child_after(node, TokenKind::KwWhen); }
};

// `next`|`exit` [loop label] [`when` condition] `;`
struct NextExitStmtView : MultiNodeView<NodeKind::NextStmt, NodeKind::ExitStmt> {
    using MultiNodeView::MultiNodeView;
    std::optional<uint32_t> loop_label_token() const;
    std::optional<NodeRef> condition() const { return child_after(node, TokenKind::KwWhen); }
};

// target `<=` [`guarded`] [`force`|`release` ...] [delay] waveform [`when` ... `else` ...] `;`
struct SignalAssignmentStmtView : NodeView<NodeKind::SignalAssignmentStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> target() const { return first_unlabelled_child(node); }
    bool is_guarded() const { return own_token_of_kind(node, TokenKind::KwGuarded).has_value(); }
    // `force` or `release` when written.
    std::optional<TokenKind> force_keyword() const;
    std::optional<NodeRef> delay_mechanism() const {
        return child_of_kind(node, NodeKind::DelayMechanism);
    }
    // After the target: waveforms (or a forced value) and conditions, in source order.
    ChildRange value_parts() const;
};

// target `:=` value `;`
struct VariableAssignmentStmtView : NodeView<NodeKind::VariableAssignmentStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> target() const { return first_unlabelled_child(node); }
    std::optional<NodeRef> value() const { return child_after(node, TokenKind::VarAssign); }
};

struct ProcedureCallStmtView : NodeView<NodeKind::ProcedureCallStmt> {
    using NodeView::NodeView;
    std::optional<NodeRef> call() const { return first_unlabelled_child(node); }
};

// value [`after` delay]
struct WaveformElementView : NodeView<NodeKind::WaveformElement> {
    using NodeView::NodeView;
    std::optional<NodeRef> value() const { return first_child(node); }
    std::optional<NodeRef> delay() const { return child_after(node, TokenKind::KwAfter); }
};

}  // namespace vexa::syntax
