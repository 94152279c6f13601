#include "vhdl-sema/analyze/decl_support.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/node_views.h"

namespace vexa::sema {

Span token_span_of(const NodeRef& node, uint32_t token) {
    const syntax::Token& t = node.tree().tokens[token];
    return Span{t.start, t.end};
}

Span label_name_span(const NodeRef& label) {
    if (auto t = own_identifier_token(label)) return token_span_of(label, *t);
    return node_span(label.tree(), label.index());
}

bool in_library_named(const Analyzer& a, std::string_view name) {
    return a.db.text(a.db.libraries[a.library].name) == name;
}

bool in_builtin_library(const Analyzer& a) {
    return in_library_named(a, "std") || in_library_named(a, "ieee");
}

std::optional<uint32_t> own_token(const NodeRef& node, syntax::TokenKind kind) {
    return syntax::own_token_of_kind(node, kind);
}

std::optional<NodeRef> first_name_child(const NodeRef& node) {
    for (NodeRef c : node.children())
        if (c.kind() == NodeKind::SimpleName || c.kind() == NodeKind::SelectedName) return c;
    return std::nullopt;
}

std::optional<TypeId> protected_base(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    if (db.types[b].kind() == TypeKind::Protected) return b;
    return std::nullopt;
}

}  // namespace vexa::sema

namespace vexa::sema {

std::string source_text(const NodeRef& node) {
    Span s = node_span(node.tree(), node.index());
    if (s.end <= s.start || s.end > node.text().size()) return {};
    return std::string(node.text().substr(s.start, s.end - s.start));
}

std::optional<SignalKind> declared_signal_kind(const NodeRef& decl, ObjectClass cls) {
    if (cls != ObjectClass::Signal) return std::nullopt;
    if (own_token(decl, TokenKind::KwBus)) return SignalKind::Bus;
    if (own_token(decl, TokenKind::KwRegister)) return SignalKind::Register;
    return std::nullopt;
}

namespace {

bool resolved_subtype(const Db& db, TypeId t, uint32_t depth) {
    if (depth > 16) return true;
    for (TypeId u = t;;) {
        const SubtypeDef* s = db.types[u].get_if<SubtypeDef>();
        if (!s) break;
        if (s->resolution) return true;
        u = s->parent;
    }
    const TypeDef& b = db.types[base_type(db, t)];
    if (const ArrayDef* arr = b.get_if<ArrayDef>()) return resolved_subtype(db, arr->element, depth + 1);
    if (const RecordDef* rec = b.get_if<RecordDef>())
        return !rec->elements.empty() &&
               std::all_of(rec->elements.begin(), rec->elements.end(), [&](const RecordElement& e) {
                   return resolved_subtype(db, e.type, depth + 1);
               });
    return b.kind() == TypeKind::Generic;
}

}  // namespace

void check_guarded_subtype(Analyzer& a, const NodeRef& decl, TypeId type) {
    if (resolved_subtype(a.db, type, 0)) return;
    diag_at_node(a, decl, Rule::WrongKind,
                 fmt::format("a guarded signal (`bus` or `register`) needs a resolved subtype, and "
                             "{} is not one",
                             type_display_name(a.db, type)),
                 "declare it with a resolved subtype, or drop `bus` / `register`", "6.4.2.3");
}

std::optional<Symbol> formal_designator(Db& db, const NodeRef& formal) {
    if (formal.kind() != NodeKind::SimpleName && formal.kind() != NodeKind::Literal)
        return std::nullopt;
    for (uint32_t t : formal.own_significant_tokens()) {
        TokenKind k = formal.tree().tokens[t].kind;
        if (k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier ||
            k == TokenKind::StringLiteral)
            return intern_identifier(db, formal.token_text(t));
    }
    return std::nullopt;
}

std::vector<std::string> without_return_name(std::vector<std::string> lexemes) {
    for (size_t i = 0; i + 2 < lexemes.size(); ++i)
        if (lexemes[i] == "return" && lexemes[i + 2] == "of") {
            lexemes.erase(lexemes.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          lexemes.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            break;
        }
    return lexemes;
}

std::optional<EntityArchitectureName> entity_architecture_name(const NodeRef& name) {
    if (name.kind() != syntax::NodeKind::CallOrIndexName)
        return EntityArchitectureName{name, std::nullopt};
    syntax::CallOrIndexNameView call(name);
    auto prefix = call.prefix();
    if (!prefix) return std::nullopt;
    auto args = call.arguments();
    auto it = args.begin();
    if (it == args.end()) return std::nullopt;
    auto arch = syntax::first_child(*it);
    if (!arch) return std::nullopt;
    // An extended identifier keeps its case; a basic one folds.
    std::optional<uint32_t> token = own_identifier_token(*arch);
    std::string text = token ? std::string(arch->token_text(*token)) : node_text(*arch);
    if (text.empty() || text.front() != '\\') text = ascii_lower(text);
    return EntityArchitectureName{*prefix, std::move(text)};
}

}  // namespace vexa::sema
