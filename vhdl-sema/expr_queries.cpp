#include "vhdl-sema/expr_queries.h"

#include <algorithm>

#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::TokenKind;
using K = AnalyzedExprKind;

std::optional<std::string_view> operator_designator(TokenKind kind) {
    switch (kind) {
        case TokenKind::KwAbs:
            return "\"abs\"";
        case TokenKind::KwAnd:
            return "\"and\"";
        case TokenKind::KwMod:
            return "\"mod\"";
        case TokenKind::KwNand:
            return "\"nand\"";
        case TokenKind::KwNor:
            return "\"nor\"";
        case TokenKind::KwNot:
            return "\"not\"";
        case TokenKind::KwOr:
            return "\"or\"";
        case TokenKind::KwRem:
            return "\"rem\"";
        case TokenKind::KwRol:
            return "\"rol\"";
        case TokenKind::KwRor:
            return "\"ror\"";
        case TokenKind::KwSla:
            return "\"sla\"";
        case TokenKind::KwSll:
            return "\"sll\"";
        case TokenKind::KwSra:
            return "\"sra\"";
        case TokenKind::KwSrl:
            return "\"srl\"";
        case TokenKind::KwXnor:
            return "\"xnor\"";
        case TokenKind::KwXor:
            return "\"xor\"";
        case TokenKind::Ampersand:
            return "\"&\"";
        case TokenKind::Star:
            return "\"*\"";
        case TokenKind::Plus:
            return "\"+\"";
        case TokenKind::Minus:
            return "\"-\"";
        case TokenKind::Slash:
            return "\"/\"";
        case TokenKind::Lt:
            return "\"<\"";
        case TokenKind::Eq:
            return "\"=\"";
        case TokenKind::Gt:
            return "\">\"";
        case TokenKind::DoubleStar:
            return "\"**\"";
        case TokenKind::Ne:
            return "\"/=\"";
        case TokenKind::Ge:
            return "\">=\"";
        case TokenKind::Le:
            return "\"<=\"";
        case TokenKind::Condition:
            return "\"??\"";
        case TokenKind::MatchEq:
            return "\"?=\"";
        case TokenKind::MatchNe:
            return "\"?/=\"";
        case TokenKind::MatchLt:
            return "\"?<\"";
        case TokenKind::MatchLe:
            return "\"?<=\"";
        case TokenKind::MatchGt:
            return "\"?>\"";
        case TokenKind::MatchGe:
            return "\"?>=\"";
        default:
            return std::nullopt;
    }
}

namespace {

// The declaration at the root of a name; with `through_calls` also through type conversions and
// calls of one argument of subprograms that are not predefined.
std::optional<DeclId> root_decl(const Db& db, ExprId id, bool through_calls) {
    for (uint32_t steps = 0; steps <= db.exprs.node_count(); ++steps) {
        const AnalyzedExpr& e = db.exprs[id];
        switch (e.kind) {
            case K::Name:
                return e.decl();
            case K::Index:
            case K::Field:
            case K::Slice:
                id = e.prefix();
                break;
            case K::Convert:
                if (!through_calls) return std::nullopt;
                id = e.operand();
                break;
            case K::Call: {
                if (!through_calls) return std::nullopt;
                const SubprogramData* s = db.decls[e.callee()].get_if<SubprogramData>();
                std::span<const ExprId> args = db.exprs.args(id);
                if (!s || s->is_predefined() || args.size() != 1 || !args[0].valid())
                    return std::nullopt;
                id = args[0];
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// `d`, or the end of the alias chain that starts at `d`, with its subprogram data (null when not a
// subprogram).
std::pair<DeclId, const SubprogramData*> subprogram_through_alias(const Db& db, DeclId d) {
    for (uint32_t steps = 0; steps <= db.decls.size(); ++steps) {
        const AliasData* a = db.decls[d].get_if<AliasData>();
        if (!a) break;
        d = a->target;
    }
    return {d, db.decls[d].get_if<SubprogramData>()};
}

}  // namespace

std::optional<DeclId> expr_object_decl(const Db& db, ExprId id) {
    return root_decl(db, id, true);
}

std::optional<DeclId> name_prefix_decl(const Db& db, ExprId e) {
    for (uint32_t steps = 0; steps < 4096; ++steps) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
        case AnalyzedExprKind::Index:
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
            e = x.prefix();
            continue;
        case AnalyzedExprKind::Name:
            return x.decl();
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

// Depth-first walk over the operands that `follow` accepts, with an explicit stack; `visit`
// sees each expression reached and stops the walk by returning true.
template <class Follow, class Visit>
bool walk_any(const ExprStore& store, ExprId root, Follow&& follow, Visit&& visit) {
    std::vector<uint32_t> stack{root.value};  // expressions
    std::vector<RangeId> ranges;              // ranges met on the way
    while (!stack.empty() || !ranges.empty()) {
        if (!ranges.empty()) {
            RangeId r = ranges.back();
            ranges.pop_back();
            for_each_operand(store, r, [&](Operand o) {
                if (follow(o)) stack.push_back(o.raw);
            });
            continue;
        }
        ExprId id(stack.back());
        stack.pop_back();
        if (visit(id)) return true;
        for_each_operand(store, id, [&](Operand o) {
            if (!o.present() || !follow(o)) return;
            if (o.is_range())
                ranges.push_back(o.range());
            else
                stack.push_back(o.raw);
        });
    }
    return false;
}

}  // namespace

bool expr_names_any(const Db& db, ExprId id, std::span<const DeclId> decls) {
    const ExprStore& store = db.exprs;
    auto follow = [](Operand o) {
        switch (o.role) {
            case OperandRole::Argument:
            case OperandRole::Prefix:
            case OperandRole::Index:
            case OperandRole::ElementValue:
            case OperandRole::Operand:
                return true;
            default:
                return false;
        }
    };
    return walk_any(store, id, follow, [&](ExprId e) {
        const AnalyzedExpr& n = store[e];
        return n.kind == K::Name && std::find(decls.begin(), decls.end(), n.decl()) != decls.end();
    });
}

bool expr_reads_signal(const Db& db, ExprId id) {
    const ExprStore& store = db.exprs;
    // Operands whose value is read; an attribute's value prefix is not (its argument is), nor is
    // the array of an attribute range (only its index range is).
    auto follow = [](Operand o) {
        switch (o.role) {
            case OperandRole::Argument:
            case OperandRole::Object:
            case OperandRole::Prefix:
            case OperandRole::Index:
            case OperandRole::SliceRange:
            case OperandRole::Operand:
            case OperandRole::ElementValue:
            case OperandRole::AttrArgument:
            case OperandRole::Condition:
            case OperandRole::ArmValue:
            case OperandRole::Otherwise:
            case OperandRole::Left:
            case OperandRole::Right:
            case OperandRole::RecordValue:
                return true;
            default:
                return false;
        }
    };
    return walk_any(store, id, follow, [&](ExprId e) {
        // A name of a signal or variable, also through chains of object aliases.
        for (uint32_t steps = 0; steps <= db.decls.size(); ++steps) {
            const AnalyzedExpr& n = store[e];
            if (n.kind != K::Name) return false;
            const Decl& d = db.decls[n.decl()];
            if (const ObjectData* obj = d.get_if<ObjectData>())
                return obj->cls == ObjectClass::Signal || obj->cls == ObjectClass::Variable ||
                       obj->cls == ObjectClass::SharedVariable;
            const ObjectAliasData* alias = d.get_if<ObjectAliasData>();
            if (!alias) return false;
            e = alias->target;
            if (store[e].kind != K::Name) return expr_reads_signal(db, e);
        }
        return false;
    });
}

std::optional<DeclId> first_dynamic_name(const Db& db, ExprId id) {
    const ExprStore& store = db.exprs;
    auto follow = [](Operand o) {
        switch (o.role) {
            case OperandRole::Argument:
            case OperandRole::Prefix:
            case OperandRole::Index:
            case OperandRole::ElementValue:
            case OperandRole::Operand:
                return true;
            default:
                return false;
        }
    };
    std::optional<DeclId> found;
    walk_any(store, id, follow, [&](ExprId e) {
        const AnalyzedExpr& n = store[e];
        if (n.kind != K::Name) return false;
        const Decl& d = db.decls[n.decl()];
        const ObjectData* obj = d.get_if<ObjectData>();
        if (d.kind() == DeclKind::LoopParameter ||
            (obj && (obj->cls == ObjectClass::Signal || obj->cls == ObjectClass::Variable ||
                     obj->cls == ObjectClass::SharedVariable)))
            found = n.decl();
        return found.has_value();
    });
    return found;
}

std::optional<DeclId> expr_named_decl(const Db& db, ExprId id) {
    return root_decl(db, id, false);
}

std::optional<DeclId> find_by_profile(const Db& db, std::span<const DeclId> candidates,
                                      std::span<const TypeId> params, bool is_function,
                                      std::optional<TypeId> return_type) {
    std::optional<TypeId> wanted_return;
    if (is_function && return_type) wanted_return = base_type(db, *return_type);
    for (DeclId c : candidates) {
        auto [d, s] = subprogram_through_alias(db, c);
        if (!s || s->is_function() != is_function) continue;
        SubprogramProfile p = subprogram_profile(db, *s);
        if (p.params.size() != params.size()) continue;
        bool same = true;
        for (size_t i = 0; i < params.size() && same; ++i)
            same = p.params[i] == (params[i].valid() ? base_type(db, params[i]) : params[i]);
        if (!same) continue;
        if (is_function && p.return_type != wanted_return) continue;
        return d;
    }
    return std::nullopt;
}

std::vector<std::pair<Symbol, DeclId>> user_relational_operators(
    Db& db, std::span<const std::string_view> operators, TypeId type,
    const VisibleDeclsFn& visible) {
    std::vector<std::pair<Symbol, DeclId>> out;
    if (!db.standard_types.boolean) return out;
    TypeId boolean = base_type(db, *db.standard_types.boolean);
    TypeId wanted = base_type(db, type);
    for (std::string_view op : operators) {
        Symbol name = intern(db, op);
        for (DeclId c : visible(name)) {
            auto [d, s] = subprogram_through_alias(db, c);
            if (!s || s->is_predefined() || !s->return_type) continue;
            if (base_type(db, *s->return_type) != boolean || s->params.size() != 2) continue;
            bool both = true;
            for (DeclId p : s->params) {
                const ObjectData* obj = db.decls[p].get_if<ObjectData>();
                both = both && obj && base_type(db, obj->type) == wanted;
            }
            if (!both) continue;
            out.emplace_back(name, d);
            break;
        }
    }
    return out;
}

std::vector<std::pair<Symbol, DeclId>> region_decls_of_type(const Db& db,
                                                            std::span<const DeclId> decls,
                                                            TypeId type) {
    std::vector<std::pair<Symbol, DeclId>> out;
    TypeId wanted = base_type(db, type);
    auto of_type = [&](TypeId t) { return base_type(db, t) == wanted; };
    for (DeclId d : decls) {
        const Decl& decl = db.decls[d];
        bool belongs = false;
        if (const EnumerationLiteralData* lit = decl.get_if<EnumerationLiteralData>()) {
            belongs = of_type(lit->type);
        } else if (const UnitData* unit = decl.get_if<UnitData>()) {
            belongs = of_type(unit->type);
        } else if (const SubprogramData* s = decl.get_if<SubprogramData>()) {
            std::string_view name = db.text(decl.name);
            if (s->is_predefined() || (!name.empty() && name[0] == '"')) {
                belongs = s->return_type && of_type(*s->return_type);
                for (DeclId p : s->params) {
                    if (belongs) break;
                    const ObjectData* obj = db.decls[p].get_if<ObjectData>();
                    belongs = obj && of_type(obj->type);
                }
            }
        }
        if (belongs) out.emplace_back(decl.name, d);
    }
    return out;
}

std::vector<DeclId> preferred_candidates(const Db& db, std::span<const DeclId> candidates) {
    std::vector<DeclId> out;
    for (DeclId d : candidates) {
        const SubprogramData* s = db.decls[d].get_if<SubprogramData>();
        if (s && s->is_predefined() && s->return_type) {
            TypeKind k = base_kind(db, *s->return_type);
            if (k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal) {
                bool physical_param = false;
                for (DeclId p : s->params) {
                    const ObjectData* obj = db.decls[p].get_if<ObjectData>();
                    physical_param =
                        physical_param || (obj && base_kind(db, obj->type) == TypeKind::Physical);
                }
                if (!physical_param) continue;
            }
        }
        out.push_back(d);
    }
    return out;
}

std::vector<DeclId> decls_named_in(const Db& db, Symbol name, std::span<const RegionId> regions,
                                   std::span<const DeclId> first) {
    std::vector<DeclId> out(first.begin(), first.end());
    for (RegionId r : regions) {
        std::span<const DeclId> found = db.regions[r].lookup(name);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::optional<syntax::Rule> first_error_rule(std::span<const syntax::Diagnostic> diagnostics,
                                             const syntax::RuleOverrides& overrides) {
    for (const syntax::Diagnostic& d : diagnostics) {
        std::optional<syntax::Diagnostic> kept = syntax::apply_rule_overrides(overrides, d);
        if (kept && kept->level == syntax::DiagLevel::Error) return kept->rule;
    }
    return std::nullopt;
}

}  // namespace vexa::sema
