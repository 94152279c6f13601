#pragma once
// Small helpers shared by the analyses of object, subprogram, interface and alias declarations.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// The span of one token of a node's tree.
Span token_span_of(const NodeRef& node, uint32_t token);
// The span of a statement label's identifier, without its colon.
Span label_name_span(const NodeRef& label);
// Whether the working library is `std` or `ieee` (the built-in texts).
bool in_builtin_library(const Analyzer& a);
bool in_library_named(const Analyzer& a, std::string_view name);
// The own token `kind` of the node, if any.
std::optional<uint32_t> own_token(const NodeRef& node, syntax::TokenKind kind);
// `bus` or `register` written in a signal declaration; none for other objects.
std::optional<SignalKind> declared_signal_kind(const NodeRef& decl, ObjectClass cls);
// Reports, at `decl`, a guarded signal whose subtype has no resolution function (nor resolved
// scalar subelements).
void check_guarded_subtype(Analyzer& a, const NodeRef& decl, TypeId type);
// The first child of either kind.
std::optional<NodeRef> first_name_child(const NodeRef& node);
// The base type when it is a protected type.
std::optional<TypeId> protected_base(const Db& db, TypeId t);

}  // namespace vexa::sema

namespace vexa::sema {

// The designator a formal part names: an identifier or an operator symbol; none for other forms.
std::optional<Symbol> formal_designator(Db& db, const NodeRef& formal);
// Conformance lexemes without the name of a named return subtype (`return r of t` conforms to
// `return t`).
std::vector<std::string> without_return_name(std::vector<std::string> lexemes);

// The source text of a node, from its first token to the end of its last.
std::string source_text(const NodeRef& node);

// An entity name as instantiations and entity aspects write it, `e` or `e(arch)`. The
// architecture's text is folded to lower case unless it is an extended identifier.
struct EntityArchitectureName {
    NodeRef name;
    std::optional<std::string> architecture;
};
std::optional<EntityArchitectureName> entity_architecture_name(const NodeRef& name);

}  // namespace vexa::sema
