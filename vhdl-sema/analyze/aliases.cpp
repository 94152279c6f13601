#include "vhdl-sema/analyze/aliases.h"

#include <fmt/format.h>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/incomplete_types.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/nested_units.h"
#include "vhdl-sema/analyze/selected_names.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

std::string last_own_word(const NodeRef& node) {
    auto tokens = node.own_significant_tokens();
    if (tokens.empty()) return {};
    return ascii_lower(node.token_text(tokens.back()));
}

bool is_type_attribute(std::string_view word) {
    return word == "base" || word == "index" || word == "record" || word == "element" ||
           word == "subtype" || word == "designated_subtype";
}

std::optional<TypeId> object_protected_type(const Db& db, DeclId d) {
    const ObjectData* o = db.decls[d].get_if<ObjectData>();
    if (!o) return std::nullopt;
    return protected_base(db, o->type);
}

struct Signature {
    std::vector<TypeId> params;
    std::optional<TypeId> result;
};

bool matches(const Db& db, DeclId d, const Signature& sig) {
    const Decl& decl = db.decls[resolve_aliases(db, d)];
    if (const EnumerationLiteralData* lit = decl.get_if<EnumerationLiteralData>())
        return sig.params.empty() && sig.result && *sig.result == base_type(db, lit->type);
    const SubprogramData* s = decl.get_if<SubprogramData>();
    if (!s) return false;
    if (s->return_type.has_value() != sig.result.has_value()) return false;
    if (s->params.size() != sig.params.size()) return false;
    for (size_t i = 0; i < sig.params.size(); ++i) {
        const ObjectData* o = db.decls[s->params[i]].get_if<ObjectData>();
        if (!o || base_type(db, o->type) != sig.params[i]) return false;
    }
    return !sig.result || base_type(db, *s->return_type) == *sig.result;
}

// The implicit aliases of a type's literals, units and operations, declared under their names.
void declare_type_members(Analyzer& a, DeclId type_decl, Span span, std::vector<DeclId>& out) {
    Db& db = a.db;
    const Decl& d = db.decls[type_decl];
    TypeId type = d.kind() == DeclKind::Type ? d.as<TypeDeclData>().type : d.as<SubtypeData>().type;
    const auto& region_decls = db.regions[d.region].decls;
    std::vector<DeclId> in_region(region_decls.begin(), region_decls.end());
    for (auto [name, member] : region_decls_of_type(db, in_region, type))
        out.push_back(declare_checked(a, a.region, name,
                                      Decl{name, AliasData{member}, a.region, span}, span.start,
                                      span.end));
}

// The indexes and bounds of an aliased name must not read signals or variables.
bool reads_non_static(const Db& db, ExprId e) {
    for (uint32_t steps = 0; steps < 10000; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Index:
            for (ExprId i : db.exprs.indexes(e))
                if (expr_reads_signal(db, i)) return true;
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Slice:
            if (const AnalyzedRange& r = db.exprs[x.range()]; r.kind == RangeKind::Explicit)
                if (expr_reads_signal(db, r.left()) || expr_reads_signal(db, r.right())) return true;
            e = x.prefix();
            continue;
        default:
            return false;
        }
    }
    return false;
}

}  // namespace

std::optional<DeclId> pick_by_signature(Analyzer& a, std::span<const DeclId> candidates,
                                        std::span<const OwnLexeme> marks) {
    Db& db = a.db;
    Signature sig;
    bool result_next = false;
    for (size_t pos = 0; pos < marks.size();) {
        TokenKind k = marks[pos].first;
        if (k == TokenKind::Comma || k == TokenKind::KwReturn) {
            result_next = result_next || k == TokenKind::KwReturn;
            ++pos;
            continue;
        }
        std::optional<TypeId> t = lexeme_type_mark(a, marks, pos);
        if (!t || (pos < marks.size() && marks[pos].first != TokenKind::Comma &&
                   marks[pos].first != TokenKind::KwReturn))
            return std::nullopt;
        if (result_next)
            sig.result = base_type(db, *t);
        else
            sig.params.push_back(base_type(db, *t));
    }
    std::optional<DeclId> first;
    for (DeclId d : candidates) {
        if (!matches(db, d, sig)) continue;
        if (!is_predefined_operation(db, resolve_aliases(db, d))) return d;
        if (!first) first = d;
    }
    return first;
}

std::optional<DeclId> resolve_signature(Analyzer& a, const NodeRef& node) {
    Db& db = a.db;
    auto children = children_with_leading_token(node);
    if (children.empty()) return std::nullopt;
    Signature sig;
    for (size_t i = 1; i < children.size(); ++i) {
        auto t = resolve_type_mark(a, children[i].second);
        if (!t) return std::nullopt;
        TypeId b = base_type(db, *t);
        if (static_cast<TokenKind>(children[i].first) == TokenKind::KwReturn)
            sig.result = b;
        else
            sig.params.push_back(b);
    }
    NodeRef name = children[0].second;
    std::vector<DeclId> candidates;
    if (name.kind() == NodeKind::SimpleName || name.kind() == NodeKind::Literal) {
        auto tokens = name.own_significant_tokens();
        if (!tokens.empty())
            candidates = visible_decls(a, intern_identifier(db, name.token_text(tokens.front())));
    } else if (name.kind() == NodeKind::SelectedName) {
        auto prefix = nth_child(name, 0);
        auto suffix = designator_token(name);
        if (prefix && suffix) {
            Symbol s = intern_identifier(db, name.token_text(*suffix));
            if (auto p = resolve_selected_name(a, *prefix)) {
                std::optional<RegionId> region;
                if (const PackageData* pd = db.decls[*p].get_if<PackageData>())
                    region = pd->region;
                else if (auto prot = object_protected_type(db, *p))
                    region = db.types[*prot].as<ProtectedDef>().region;
                if (region) {
                    auto found = db.regions[*region].lookup(s);
                    candidates.assign(found.begin(), found.end());
                }
            }
        }
    }
    std::optional<DeclId> first, explicit_one;
    for (DeclId d : candidates) {
        if (!matches(db, d, sig)) continue;
        if (!first) first = d;
        if (!explicit_one && !is_predefined_operation(db, resolve_aliases(db, d))) explicit_one = d;
    }
    if (!first) {
        diag_at_node(a, node, Rule::NoMatch,
                     fmt::format("no subprogram matches the signature in `{}`", source_text(node)),
                     std::nullopt, "4.5.3");
        return std::nullopt;
    }
    return explicit_one ? explicit_one : first;
}

std::vector<DeclId> analyze_alias_declaration(Analyzer& a, const NodeRef& decl) {
    Db& db = a.db;
    std::optional<uint32_t> designator;
    for (uint32_t t : decl.own_significant_tokens()) {
        TokenKind k = decl.tree().tokens[t].kind;
        if (k == TokenKind::Identifier || k == TokenKind::ExtendedIdentifier ||
            k == TokenKind::CharacterLiteral || k == TokenKind::StringLiteral) {
            designator = t;
            break;
        }
    }
    if (!designator) return {};
    Symbol name = intern_identifier(db, decl.token_text(*designator));
    Span span = token_span_of(decl, *designator);
    auto declare = [&](DeclData data) {
        return declare_checked(a, a.region, name, Decl{name, std::move(data), a.region, span},
                               span.start, span.end);
    };
    std::optional<TypeId> subtype;
    if (auto ind = first_child_of_kind(decl, NodeKind::SubtypeIndication))
        subtype = analyze_subtype_indication(a, *ind);
    std::optional<NodeRef> target;
    for (NodeRef c : decl.children())
        if (c.kind() != NodeKind::SubtypeIndication) target = c;
    if (!target) return {};

    if (target->kind() == NodeKind::AttributeName) {
        std::string word = last_own_word(*target);
        if (is_type_attribute(word)) {
            auto t = resolve_type_mark(a, *target);
            if (!t) return {};
            return {declare(SubtypeData{*t})};
        }
        if (word == "converse") {
            auto view = resolve_view_name(a, *target);
            if (!view) return {};
            const ViewData* v = db.decls[view->first].get_if<ViewData>();
            if (!v) return {};
            ViewData copy = *v;
            copy.converse = view->second;
            return {declare(std::move(copy))};
        }
    }
    if (target->kind() == NodeKind::Signature) {
        auto d = resolve_signature(a, *target);
        if (!d) return {};
        DeclId alias = declare(AliasData{*d});
        if (auto inner = nth_child(*target, 0); inner && inner->kind() == NodeKind::SelectedName)
            if (auto prefix = nth_child(*inner, 0)) {
                size_t mark = diag_mark(a);
                auto object = resolve_selected_name(a, *prefix);
                diag_cut_back(a, mark);
                if (object && object_protected_type(db, *object))
                    db.method_alias_objects.insert_or_assign(alias, *object);
            }
        return {alias};
    }

    size_t mark = diag_mark(a);
    std::optional<DeclId> resolved;
    {
        ++a.quiet_depth;
        resolved = resolve_selected_name(a, *target);
        --a.quiet_depth;
    }
    diag_cut_back(a, mark);
    if (resolved) {
        DeclId d = resolve_aliases(db, *resolved);
        DeclKind k = db.decls[d].kind();
        // A nonobject alias (of a design unit, a component, a type, a literal, a unit, a
        // subprogram or a mode view).
        if (k == DeclKind::Package || k == DeclKind::Type || k == DeclKind::Subtype ||
            k == DeclKind::EnumerationLiteral || k == DeclKind::Subprogram ||
            k == DeclKind::Entity || k == DeclKind::Component || k == DeclKind::Configuration ||
            k == DeclKind::Unit || k == DeclKind::View) {
            if (subtype) {
                diag_at_node(a, decl, Rule::WrongKind,
                             fmt::format("`{}` is not an object: an alias of it has no subtype "
                                         "indication",
                                         source_text(*target)),
                             "remove the `: subtype` part", "6.6.2");
                return {};
            }
            std::vector<DeclId> out{declare(AliasData{d})};
            if (k == DeclKind::Type || k == DeclKind::Subtype) declare_type_members(a, d, span, out);
            return out;
        }
        if (k == DeclKind::Label || k == DeclKind::LoopParameter) {
            diag_at_node(a, *target, Rule::WrongKind,
                         "an alias cannot denote a label, a loop parameter or a generate parameter",
                         std::nullopt, "6.6.1");
            return {};
        }
    }

    // An object alias.
    std::optional<ExprId> value = analyze_expr(a, *target, Expectation{});
    if (!value) return {};
    TypeId t = db.exprs[*value].ty;
    TypeId tb = base_type(db, t);
    bool checks = true;
    if (a.version < VhdlVersion::Vhdl2008 && db.types[tb].kind() == TypeKind::Array &&
        db.types[tb].as<ArrayDef>().indexes.size() >= 2) {
        diag_at_node(a, decl, Rule::WrongKind,
                     "before VHDL-2008 an alias cannot denote a multidimensional array",
                     std::nullopt, "6.6.1");
        checks = false;
    }
    if (checks && subtype) {
        TypeId sb = base_type(db, *subtype);
        if (target->kind() == NodeKind::ExternalName) {
            diag_at_node(a, decl, Rule::WrongKind,
                         "an alias of an external name takes the subtype the external name "
                         "gives, and has no subtype indication",
                         std::nullopt, "6.6.1");
            checks = false;
        } else if (sb != tb) {
            diag_at_node(a, decl, Rule::TypeMismatch,
                         fmt::format("the alias's subtype {} is not of the object's type {}",
                                     type_display_name(db, *subtype), type_display_name(db, t)),
                         std::nullopt, "6.6.1");
            checks = false;
        } else if (db.types[sb].kind() != TypeKind::Array && db.types[sb].kind() != TypeKind::Record) {
            auto rs = sema_type_range(db, *subtype);
            auto rt = sema_type_range(db, t);
            if (rs && rt && !(*rs == *rt))
                diag_at_node(a, decl, Rule::Range,
                             "the subtype of an alias of a scalar object must have the object's "
                             "bounds",
                             std::nullopt, "6.6.1");
        }
    }
    if (checks && reads_non_static(db, *value))
        diag_at_node(a, decl, Rule::WrongKind,
                     "the name an alias stands for must be static: its indexes and bounds cannot "
                     "read variables or signals",
                     std::nullopt, "6.6.1");
    if (subtype) value = db.exprs.add_retyped(*value, *subtype, db.exprs[*value].span);
    return {declare(ObjectAliasData{*value})};
}

}  // namespace vexa::sema
