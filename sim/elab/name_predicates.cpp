#include "sim/elab/name_predicates.h"

#include <algorithm>

#include "sim/scope.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

using sema::AnalyzedExpr;
using sema::AnalyzedExprKind;
using sema::AttrKind;
using sema::ExprId;

// The signal a declaration holds in the scope chain, if it holds one.
std::optional<Value> signal_value(const DeclScope& scope, sema::DeclId d) {
    std::optional<Value> v = decl_scope_lookup(scope, d);
    if (!v || !v->is_signal()) return std::nullopt;
    return v;
}

bool root_is_signal(const sema::Db& db, ExprId e, const DeclScope& scope) {
    const AnalyzedExpr& root = db.exprs[name_root(db, e)];
    return root.kind == AnalyzedExprKind::Name && signal_value(scope, root.decl()).has_value();
}

bool reads_no_signal(const sema::Db& db, ExprId e, const DeclScope& scope) {
    std::vector<ExprId> found;
    collect_read_signals(db, e, scope, found);
    return found.empty();
}

const sema::ObjectAliasData* object_alias(const sema::Db& db, sema::DeclId d) {
    return db.decls[d].get_if<sema::ObjectAliasData>();
}

}  // namespace

bool is_implicit_signal_attr(AttrKind k) {
    return k == AttrKind::Stable || k == AttrKind::Quiet || k == AttrKind::Transaction ||
           k == AttrKind::Delayed;
}

ExprId name_root(const sema::Db& db, ExprId e) {
    for (;;) {
        const AnalyzedExpr& x = db.exprs[e];
        if (x.kind != AnalyzedExprKind::Index && x.kind != AnalyzedExprKind::Slice &&
            x.kind != AnalyzedExprKind::Field)
            return e;
        e = x.prefix();
    }
}

void collect_read_signals(const sema::Db& db, ExprId e, const DeclScope& scope,
                          std::vector<ExprId>& out) {
    const AnalyzedExpr& x = db.exprs[e];
    switch (x.kind) {
        case AnalyzedExprKind::Name: {
            if (!signal_value(scope, x.decl())) return;
            const bool listed = std::any_of(out.begin(), out.end(), [&](ExprId o) {
                const AnalyzedExpr& y = db.exprs[o];
                return y.kind == AnalyzedExprKind::Name && y.decl() == x.decl();
            });
            if (!listed) out.push_back(e);
            return;
        }
        case AnalyzedExprKind::Call:
            for (ExprId a : db.exprs.args(e))
                if (a.valid()) collect_read_signals(db, a, scope, out);
            return;
        case AnalyzedExprKind::Index:
            collect_read_signals(db, x.prefix(), scope, out);
            for (ExprId i : db.exprs.indexes(e)) collect_read_signals(db, i, scope, out);
            return;
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
        case AnalyzedExprKind::Deref:
            collect_read_signals(db, x.prefix(), scope, out);
            return;
        case AnalyzedExprKind::Qualified:
        case AnalyzedExprKind::Convert:
            collect_read_signals(db, x.operand(), scope, out);
            return;
        case AnalyzedExprKind::Aggregate:
            for (const sema::AggregateElement& el : db.exprs.elements(e))
                collect_read_signals(db, el.value, scope, out);
            return;
        case AnalyzedExprKind::Attr: {
            if (x.attr_prefix().kind == sema::AttrPrefixKind::Value) {
                if (is_implicit_signal_attr(x.attr())) {
                    out.push_back(e);
                    return;
                }
                collect_read_signals(db, x.attr_prefix().value(), scope, out);
            }
            if (std::optional<ExprId> arg = x.attr_arg()) collect_read_signals(db, *arg, scope, out);
            return;
        }
        case AnalyzedExprKind::Conditional:
            for (const sema::ConditionalArm& arm : db.exprs.arms(e)) {
                collect_read_signals(db, arm.value, scope, out);
                collect_read_signals(db, arm.condition, scope, out);
            }
            collect_read_signals(db, x.otherwise(), scope, out);
            return;
        default:
            return;
    }
}

bool actual_is_direct(const sema::Db& db, ExprId e, const DeclScope& scope) {
    const AnalyzedExpr& x = db.exprs[e];
    if (x.kind == AnalyzedExprKind::Call && !x.object() && db.exprs.args(e).size() == 1) {
        const auto* sub = db.decls[x.callee()].get_if<sema::SubprogramData>();
        if (sub && sub->is_predefined()) return false;
        const ExprId arg = db.exprs.args(e)[0];
        return arg.valid() && root_is_signal(db, arg, scope);
    }
    if (x.kind == AnalyzedExprKind::Aggregate) {
        for (const sema::AggregateElement& el : db.exprs.elements(e))
            if (!actual_is_direct(db, el.value, scope)) return false;
        return true;
    }
    if (x.kind == AnalyzedExprKind::Convert) return root_is_signal(db, x.operand(), scope);
    return root_is_signal(db, e, scope) || reads_no_signal(db, e, scope);
}

bool is_signal_name(const sema::Db& db, ExprId e, const DeclScope& scope) {
    for (;;) {
        const AnalyzedExpr& x = db.exprs[e];
        switch (x.kind) {
            case AnalyzedExprKind::Slice:
            case AnalyzedExprKind::Field:
                e = x.prefix();
                continue;
            case AnalyzedExprKind::Index:
                if (!is_signal_name(db, x.prefix(), scope)) return false;
                for (ExprId i : db.exprs.indexes(e))
                    if (!reads_no_signal(db, i, scope)) return false;
                return true;
            case AnalyzedExprKind::Name:
                return signal_value(scope, x.decl()).has_value();
            default:
                return false;
        }
    }
}

RootSignal root_signal_id(const sema::Db& db, ExprId e, const DeclScope& scope) {
    const AnalyzedExpr& root = db.exprs[name_root(db, e)];
    if (root.kind != AnalyzedExprKind::Name) return {};
    if (std::optional<Value> v = signal_value(scope, root.decl()))
        return RootSignal{true, v->signal().id, std::nullopt};
    if (const sema::ObjectAliasData* a = object_alias(db, root.decl()))
        return root_signal_id(db, a->target, scope);
    return RootSignal{false, {}, root.decl()};
}

void collect_root_signal_ids(const sema::Db& db, ExprId e, const DeclScope& scope,
                             std::vector<kernel::SignalId>& out) {
    const AnalyzedExpr& root = db.exprs[name_root(db, e)];
    if (root.kind != AnalyzedExprKind::Name) return;
    if (std::optional<Value> v = signal_value(scope, root.decl())) {
        collect_signal_ids(v->signal(), out);
        return;
    }
    if (const sema::ObjectAliasData* a = object_alias(db, root.decl()))
        collect_root_signal_ids(db, a->target, scope, out);
}

bool expr_is_elab_static(const sema::Db& db, ExprId e) {
    const AnalyzedExpr& x = db.exprs[e];
    switch (x.kind) {
        case AnalyzedExprKind::Literal:
            return true;
        case AnalyzedExprKind::Name: {
            const sema::Decl& d = db.decls[x.decl()];
            if (d.get_if<sema::EnumerationLiteralData>()) return true;
            if (const auto* o = d.get_if<sema::ObjectData>())
                return o->cls == sema::ObjectClass::Constant;
            if (d.get_if<sema::LoopParameterData>())
                return db.regions[d.region].kind != sema::RegionKind::Loop;
            return false;
        }
        case AnalyzedExprKind::Call: {
            if (x.object()) return false;
            const auto* sub = db.decls[x.callee()].get_if<sema::SubprogramData>();
            if (!sub || !sub->is_predefined()) return false;
            for (ExprId a : db.exprs.args(e))
                if (a.valid() && !expr_is_elab_static(db, a)) return false;
            return true;
        }
        case AnalyzedExprKind::Qualified:
        case AnalyzedExprKind::Convert:
            return expr_is_elab_static(db, x.operand());
        case AnalyzedExprKind::Attr: {
            if (x.attr_prefix().kind != sema::AttrPrefixKind::Type) return false;
            const std::optional<ExprId> arg = x.attr_arg();
            return !arg || expr_is_elab_static(db, *arg);
        }
        default:
            return false;
    }
}

bool calls_impure_function(const sema::Db& db, ExprId e) {
    const AnalyzedExpr& x = db.exprs[e];
    switch (x.kind) {
        case AnalyzedExprKind::Call: {
            const auto* sub = db.decls[x.callee()].get_if<sema::SubprogramData>();
            if (sub && sub->purity == sema::Purity::Impure) return true;
            for (ExprId a : db.exprs.args(e))
                if (a.valid() && calls_impure_function(db, a)) return true;
            return false;
        }
        case AnalyzedExprKind::Index:
            if (calls_impure_function(db, x.prefix())) return true;
            for (ExprId i : db.exprs.indexes(e))
                if (calls_impure_function(db, i)) return true;
            return false;
        case AnalyzedExprKind::Aggregate:
            for (const sema::AggregateElement& el : db.exprs.elements(e))
                if (calls_impure_function(db, el.value)) return true;
            return false;
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
        case AnalyzedExprKind::Deref:
            return calls_impure_function(db, x.prefix());
        case AnalyzedExprKind::Qualified:
        case AnalyzedExprKind::Convert:
            return calls_impure_function(db, x.operand());
        default:
            return false;
    }
}

std::optional<sema::FileId> scope_source_file(const DeclScope& scope, const sema::Db& db) {
    for (const DeclScope* s = &scope; s; s = s->parent.get()) {
        // The smallest declaration, not the map's first: its order depends on hashing.
        std::optional<sema::DeclId> first;
        s->values.for_each([&](sema::DeclId d, const Value&) {
            if (!first || d < *first) first = d;
        });
        if (first) return sema::decl_file(db, *first);
    }
    return std::nullopt;
}

}  // namespace vexa::sim

namespace vexa::sim {

std::optional<sema::ExprId> substitute_names(sema::ExprStore& store, sema::ExprId e,
                                             const NameSubstitutes& map) {
    const AnalyzedExpr node = store[e];
    switch (node.kind) {
        case AnalyzedExprKind::Name:
            if (const std::optional<ExprId>* to = map.get(node.decl())) return *to;
            return e;
        case AnalyzedExprKind::Call: {
            const std::span<const ExprId> given = store.args(e);
            std::vector<ExprId> args(given.begin(), given.end());
            bool changed = false;
            for (ExprId& a : args) {
                if (a == ExprId::none()) continue;
                std::optional<ExprId> s = substitute_names(store, a, map);
                if (!s) return std::nullopt;
                changed |= *s != a;
                a = *s;
            }
            if (!changed) return e;
            return store.add_call(node.callee(), args, node.object(), node.ty, node.span);
        }
        case AnalyzedExprKind::Index: {
            std::optional<ExprId> prefix = substitute_names(store, node.prefix(), map);
            if (!prefix) return std::nullopt;
            const std::span<const ExprId> given = store.indexes(e);
            std::vector<ExprId> indexes(given.begin(), given.end());
            bool changed = *prefix != node.prefix();
            for (ExprId& i : indexes) {
                std::optional<ExprId> s = substitute_names(store, i, map);
                if (!s) return std::nullopt;
                changed |= *s != i;
                i = *s;
            }
            if (!changed) return e;
            return store.add_index(*prefix, indexes, node.ty, node.span);
        }
        case AnalyzedExprKind::Slice:
        case AnalyzedExprKind::Field:
        case AnalyzedExprKind::Qualified:
        case AnalyzedExprKind::Convert: {
            const bool operand = node.kind == AnalyzedExprKind::Qualified ||
                                 node.kind == AnalyzedExprKind::Convert;
            const ExprId inner = operand ? node.operand() : node.prefix();
            std::optional<ExprId> s = substitute_names(store, inner, map);
            if (!s) return std::nullopt;
            if (*s == inner) return e;
            switch (node.kind) {
                case AnalyzedExprKind::Slice:
                    return store.add_slice(*s, node.range(), node.ty, node.span);
                case AnalyzedExprKind::Field:
                    return store.add_field(*s, node.field(), node.ty, node.span);
                case AnalyzedExprKind::Qualified:
                    return store.add_qualified(*s, node.ty, node.span);
                default:
                    return store.add_convert(*s, node.ty, node.span);
            }
        }
        default:
            return e;
    }
}

}  // namespace vexa::sim
