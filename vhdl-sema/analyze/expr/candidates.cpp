#include "vhdl-sema/analyze/expr/candidates.h"

#include <algorithm>

#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/expr_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::NodeKind;

ExprMemos& expr_memos(Analyzer& a) {
    if (!a.expr_memos) a.expr_memos = std::make_unique<ExprMemos>();
    return *a.expr_memos;
}

ExprNodeKey expr_node_key(const Analyzer& a, const NodeRef& node) {
    // Nodes of the file under analysis are keyed by its FileId; a tree of another file is
    // always a parsed file of the design whose record the Analyzer does not hold, keyed apart.
    uint32_t file = a.file.value;
    if (a.file_tree && &a.file_tree->tree != &node.tree()) file = UINT32_MAX;
    return {file, node.index()};
}

TypeCandidates distinct_base_types(const Db& db, std::vector<TypeId> types) {
    if (types.empty()) return TypeCandidates::any();
    for (TypeId& t : types) t = base_type(db, t);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    TypeCandidates c{CandidateKind::Types, {}};
    for (TypeId t : types) c.types.push_back(t);
    return c;
}

namespace {

void collect_decl_types(Analyzer& a, DeclId d, std::vector<TypeId>& out, int depth) {
    const Db& db = a.db;
    const Decl& decl = db.decls[d];
    switch (decl.kind()) {
    case DeclKind::EnumerationLiteral:
        out.push_back(decl.as<EnumerationLiteralData>().type);
        break;
    case DeclKind::Unit:
        out.push_back(decl.as<UnitData>().type);
        break;
    case DeclKind::Object:
        out.push_back(decl.as<ObjectData>().type);
        break;
    case DeclKind::ObjectAlias:
        out.push_back(db.exprs[decl.as<ObjectAliasData>().target].ty);
        break;
    case DeclKind::LoopParameter:
        out.push_back(decl.as<LoopParameterData>().type);
        break;
    case DeclKind::Alias:
        if (depth < 64) collect_decl_types(a, decl.as<AliasData>().target, out, depth + 1);
        break;
    case DeclKind::Subprogram: {
        const SubprogramData& s = decl.as<SubprogramData>();
        if (!s.return_type) break;
        bool callable = std::all_of(s.params.begin(), s.params.end(), [&](DeclId p) {
            const ObjectData* o = db.decls[p].get_if<ObjectData>();
            return !o || o->default_value.has_value();
        });
        if (callable) out.push_back(*s.return_type);
        break;
    }
    default:
        break;
    }
}

bool is_universal_match(const Db& db, TypeId e, TypeId b) {
    TypeKind bk = db.types[b].kind();
    GenericTypeClass gc = generic_type_class(db, b);
    if (e == db.standard_types.universal_integer)
        return bk == TypeKind::Integer || bk == TypeKind::UniversalInteger ||
               gc == GenericTypeClass::Integer;
    if (e == db.standard_types.universal_real)
        return bk == TypeKind::Floating || bk == TypeKind::UniversalReal ||
               gc == GenericTypeClass::Floating;
    return false;
}

std::optional<uint32_t> first_significant_token(const NodeRef& node) {
    const syntax::SyntaxTree& tree = node.tree();
    for (uint32_t t = node.first_token(); t < node.token_end(); ++t)
        if (tree.token_flags[t] & 1) return t;
    return std::nullopt;
}

TypeCandidates literal_candidates(Analyzer& a, const NodeRef& node) {
    auto tok = first_significant_token(node);
    if (!tok) return TypeCandidates::any();
    TokenKind k = node.tree().tokens[*tok].kind;
    std::string_view text = node.token_text(*tok);
    switch (k) {
    case TokenKind::KwNull:
        return TypeCandidates::of(CandidateKind::Null);
    case TokenKind::AbstractLiteral:
        return TypeCandidates::of(text.find('.') != std::string_view::npos
                                      ? CandidateKind::RealLiteral
                                      : CandidateKind::IntegerLiteral);
    case TokenKind::CharacterLiteral: {
        std::vector<TypeId> types;
        for (DeclId d : visible_decls(a, intern_identifier(a.db, text)))
            if (auto* e = a.db.decls[d].get_if<EnumerationLiteralData>()) types.push_back(e->type);
        return distinct_base_types(a.db, std::move(types));
    }
    case TokenKind::StringLiteral:
    case TokenKind::BitStringLiteral:
        return TypeCandidates::of(CandidateKind::StringLiteral);
    default:
        return TypeCandidates::any();
    }
}

TypeCandidates name_candidates(Analyzer& a, const NodeRef& node) {
    size_t mark = diag_mark(a);
    TypeCandidates out = TypeCandidates::any();
    if (node.kind() == NodeKind::SimpleName) {
        if (auto tok = own_identifier_token(node)) {
            auto decls = visible_decls(a, intern_identifier(a.db, node.token_text(*tok)));
            out = decl_type_candidates(a, decls);
        }
    } else if (node.kind() == NodeKind::CallOrIndexName) {
        // A call of a function named by a simple name: its result types.
        auto prefix = nth_child(node, 0);
        if (prefix && prefix->kind() == NodeKind::SimpleName)
            if (auto tok = own_identifier_token(*prefix)) {
                std::vector<TypeId> types;
                for (DeclId d : visible_decls(a, intern_identifier(a.db, prefix->token_text(*tok)))) {
                    const SubprogramData* s =
                        a.db.decls[resolve_aliases(a.db, d)].get_if<SubprogramData>();
                    if (s && s->return_type) types.push_back(*s->return_type);
                }
                out = distinct_base_types(a.db, std::move(types));
            }
    } else if (node.kind() == NodeKind::AttributeName) {
        // Scalar attributes of a type mark keep the type.
        auto tokens = node_own_tokens(node);
        auto prefix = nth_child(node, 0);
        if (!tokens.empty() && prefix) {
            std::string attr = ascii_lower(node.token_text(tokens.back()));
            if (attr == "high" || attr == "low" || attr == "left" || attr == "right")
                if (auto t = resolve_name_quietly(a, *prefix)) out = distinct_base_types(a.db, {*t});
        }
    }
    diag_cut_back(a, mark);
    return out;
}

}  // namespace

TypeCandidates decl_type_candidates(Analyzer& a, std::span<const DeclId> decls) {
    std::vector<TypeId> types;
    for (DeclId d : decls) collect_decl_types(a, d, types, 0);
    return distinct_base_types(a.db, std::move(types));
}

bool candidates_admit_type(const Db& db, const TypeCandidates& c, TypeId t) {
    TypeId b = base_type(db, t);
    TypeKind bk = db.types[b].kind();
    GenericTypeClass gc = generic_type_class(db, b);
    switch (c.kind) {
    case CandidateKind::IntegerLiteral:
        if (bk == TypeKind::Integer || bk == TypeKind::UniversalInteger ||
            gc == GenericTypeClass::Integer)
            return true;
        return db.standard_types.integer && types_match_generic(db, b, *db.standard_types.integer);
    case CandidateKind::RealLiteral:
        if (bk == TypeKind::Floating || bk == TypeKind::UniversalReal ||
            gc == GenericTypeClass::Floating)
            return true;
        return db.standard_types.real && types_match_generic(db, b, *db.standard_types.real);
    case CandidateKind::StringLiteral:
        return is_character_array(db, b);
    case CandidateKind::Aggregate:
        return bk == TypeKind::Array || bk == TypeKind::Record;
    case CandidateKind::Null:
        return bk == TypeKind::Access;
    case CandidateKind::Any:
        return true;
    case CandidateKind::Types:
        for (TypeId e : c.types)
            if (e == b || types_match_generic(db, b, e) || is_universal_match(db, e, b)) return true;
        return false;
    }
    return false;
}

std::vector<DeclId> operator_candidates(Analyzer& a, Symbol designator,
                                        std::span<const NodeRef> operands) {
    std::vector<TypeCandidates> args;
    for (const NodeRef& n : operands) args.push_back(expr_type_candidates(a, n));
    std::vector<DeclId> out;
    for (DeclId d : visible_decls(a, designator)) {
        DeclId r = resolve_aliases(a.db, d);
        const SubprogramData* s = a.db.decls[r].get_if<SubprogramData>();
        if (!s || !s->return_type || s->params.size() != operands.size()) continue;
        bool fits = true;
        for (size_t i = 0; i < args.size() && fits; ++i) {
            const ObjectData* p = a.db.decls[s->params[i]].get_if<ObjectData>();
            fits = p && candidates_admit_type(a.db, args[i], p->type);
        }
        if (fits) out.push_back(r);
    }
    return out;
}

TypeCandidates expr_type_candidates(Analyzer& a, const NodeRef& node) {
    ExprMemos& memos = expr_memos(a);
    ExprNodeKey key = expr_node_key(a, node);
    if (auto it = memos.candidates.find(key); it != memos.candidates.end()) return it->second;

    TypeCandidates out = TypeCandidates::any();
    switch (node.kind()) {
    case NodeKind::Literal:
        out = literal_candidates(a, node);
        break;
    case NodeKind::PhysicalLiteral: {
        auto tokens = node_own_tokens(node);
        if (tokens.size() >= 2) {
            std::vector<TypeId> types;
            for (DeclId d : visible_decls(a, intern_identifier(a.db, node.token_text(tokens[1]))))
                if (auto* u = a.db.decls[d].get_if<UnitData>()) types.push_back(u->type);
            out = distinct_base_types(a.db, std::move(types));
        }
        break;
    }
    case NodeKind::BinaryExpr:
    case NodeKind::UnaryExpr: {
        auto op = operator_token(node);
        if (!op) break;
        auto designator = operator_designator(node.tree().tokens[*op].kind);
        if (!designator) break;
        std::vector<NodeRef> operands = collect_children(node);
        std::vector<TypeId> types;
        for (DeclId d : operator_candidates(a, intern(a.db, *designator), operands))
            types.push_back(*a.db.decls[d].as<SubprogramData>().return_type);
        out = distinct_base_types(a.db, std::move(types));
        break;
    }
    case NodeKind::ParenExpr:
        if (auto inner = nth_child(node, 0)) out = expr_type_candidates(a, *inner);
        break;
    case NodeKind::Aggregate:
        out = TypeCandidates::of(CandidateKind::Aggregate);
        break;
    case NodeKind::Allocator:
        out = TypeCandidates::of(CandidateKind::Null);
        break;
    case NodeKind::QualifiedExpr:
        if (auto mark = nth_child(node, 0)) {
            size_t m = diag_mark(a);
            if (auto t = resolve_type_mark(a, *mark)) out = distinct_base_types(a.db, {*t});
            diag_cut_back(a, m);
        }
        break;
    case NodeKind::ConditionalExpr: {
        std::vector<NodeRef> children = collect_children(node);
        std::vector<TypeId> types;
        bool done = false;
        for (size_t i = 0; i < children.size() && !done; i += 2) {
            TypeCandidates c = expr_type_candidates(a, children[i]);
            if (c.kind != CandidateKind::Types) {
                out = c;
                done = true;
            } else {
                types.insert(types.end(), c.types.begin(), c.types.end());
            }
        }
        if (!done) out = distinct_base_types(a.db, std::move(types));
        break;
    }
    case NodeKind::SimpleName:
    case NodeKind::SelectedName:
    case NodeKind::AttributeName:
    case NodeKind::CallOrIndexName:
    case NodeKind::ExternalName:
        out = name_candidates(a, node);
        break;
    default:
        break;
    }
    memos.candidates[key] = out;
    return out;
}

}  // namespace vexa::sema
