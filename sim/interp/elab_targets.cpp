// Elaboration's signal targets: which analysed expressions elaboration can evaluate, and the
// signal part a target names with its selections evaluated before the run.

#include <fmt/format.h>

#include <vector>

#include "sim/debug_form.h"

#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/signals.h"
#include "sim/interp/types.h"
#include "sim/signal_ref.h"
#include "sim/value_parts.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

namespace {

// An index value: an integer as it is, a real truncated and saturated.
int64_t discrete_of(const Value& v) {
    if (v.is_int()) return v.int_value();
    if (v.is_real()) return as_int(v);
    VEXA_CHECK(false, fmt::format("expected a discrete value, found {}", debug_text(v)));
    return 0;
}

bool range_evaluable(const sema::Db& db, sema::RangeId r) {
    const sema::AnalyzedRange& range = db.exprs[r];
    switch (range.kind) {
        case sema::RangeKind::Explicit:
            return is_elab_evaluable(db, range.left()) && is_elab_evaluable(db, range.right());
        case sema::RangeKind::ArrayAttribute:
            return is_elab_evaluable(db, range.array_prefix());
        case sema::RangeKind::TypeRange:
            return true;
        case sema::RangeKind::RangeRecord:
            return is_elab_evaluable(db, range.record_value());
    }
    return false;
}

// The attributes whose value depends only on the prefix's subtype.
bool is_bounds_attr(sema::AttrKind a) {
    using A = sema::AttrKind;
    return a == A::Left || a == A::Right || a == A::High || a == A::Low || a == A::Length ||
           a == A::Ascending;
}

// Whether an expression names a signal of the design hierarchy (not a signal parameter), or a
// part of one with selections known before the run: its subtype is fixed at elaboration.
bool names_elaborated_signal(const sema::Db& db, sema::ExprId e) {
    const sema::AnalyzedExpr& x = db.exprs[e];
    using K = sema::AnalyzedExprKind;
    switch (x.kind) {
        case K::Name: {
            const sema::Decl& d = db.decls[x.decl()];
            if (const auto* alias = d.get_if<sema::ObjectAliasData>())
                return names_elaborated_signal(db, alias->target);
            const auto* obj = d.get_if<sema::ObjectData>();
            return obj && obj->cls == sema::ObjectClass::Signal &&
                   obj->interface != sema::InterfaceKind::Parameter;
        }
        case K::Index: {
            for (sema::ExprId i : db.exprs.indexes(e))
                if (!is_elab_evaluable(db, i)) return false;
            return names_elaborated_signal(db, x.prefix());
        }
        case K::Slice:
            return range_evaluable(db, x.range()) && names_elaborated_signal(db, x.prefix());
        case K::Field:
            return names_elaborated_signal(db, x.prefix());
        default:
            return false;
    }
}

}  // namespace

bool is_elab_evaluable(const sema::Db& db, sema::ExprId e) {
    const sema::AnalyzedExpr& x = db.exprs[e];
    using K = sema::AnalyzedExprKind;
    auto all = [&](std::span<const sema::ExprId> ids) {
        return std::all_of(ids.begin(), ids.end(), [&](sema::ExprId id) {
            return id == sema::ExprId::none() || is_elab_evaluable(db, id);
        });
    };
    switch (x.kind) {
        case K::Literal:
        case K::Allocator:
            return true;
        case K::Name: {
            const sema::Decl& d = db.decls[x.decl()];
            if (const auto* alias = d.get_if<sema::ObjectAliasData>())
                return is_elab_evaluable(db, alias->target);
            const auto* obj = d.get_if<sema::ObjectData>();
            if (!obj) return true;
            return obj->cls == sema::ObjectClass::Constant &&
                   obj->interface != sema::InterfaceKind::Parameter;
        }
        case K::Index:
            return is_elab_evaluable(db, x.prefix()) && all(db.exprs.indexes(e));
        case K::Slice:
            return is_elab_evaluable(db, x.prefix()) && range_evaluable(db, x.range());
        case K::Field:
            return is_elab_evaluable(db, x.prefix());
        case K::Qualified:
        case K::Convert:
            return is_elab_evaluable(db, x.operand());
        case K::Conditional: {
            for (const sema::ConditionalArm& arm : db.exprs.arms(e))
                if (!is_elab_evaluable(db, arm.condition) || !is_elab_evaluable(db, arm.value))
                    return false;
            return is_elab_evaluable(db, x.otherwise());
        }
        case K::Aggregate: {
            for (const sema::AggregateElement& el : db.exprs.elements(e))
                if (!is_elab_evaluable(db, el.value)) return false;
            return true;
        }
        case K::Call:
            return !x.object() && all(db.exprs.args(e));
        case K::Attr: {
            const sema::AttrPrefix p = x.attr_prefix();
            if (p.kind == sema::AttrPrefixKind::Value && !is_elab_evaluable(db, p.value()) &&
                !(is_bounds_attr(x.attr()) && names_elaborated_signal(db, p.value())))
                return false;
            const std::optional<sema::ExprId> arg = x.attr_arg();
            return !arg || is_elab_evaluable(db, *arg);
        }
        case K::Deref:
        case K::External:
        case K::ParamConversion:
        case K::FormalValue:
            return false;
    }
    return false;
}

namespace {

// `message`, an error on selecting the places of `t` (the root name's `outer` first, then one
// or more for each of `wrappers`, outermost name first in `wrappers`), with the subtype of the
// prefix whose place lies outside the signal's shape.
[[gnu::cold]] std::string elab_place_subtype(ExecCtx& ctx, std::string message,
                                             std::span<const sema::ExprId> wrappers,
                                             const SignalTarget& t, uint32_t outer) {
    const SignalRef& r = *t.ref;
    const Value* shape = r.view ? &r.view->shape : r.shape ? &*r.shape : nullptr;
    if (r.parts || !shape) return message;
    const Value whole = shape->is_array() ? with_array_bounds(*shape, r.left, r.dir) : *shape;
    std::optional<uint32_t> k = first_place_outside(whole, t.places);
    if (!k || *k < outer) return message;
    const sema::Db& db = *ctx.interp.db;
    uint32_t n = *k - outer;
    for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it) {
        const sema::AnalyzedExpr& x = db.exprs[*it];
        const uint32_t places =
            x.kind == sema::AnalyzedExprKind::Index ? db.exprs.indexes(*it).size() : 1;
        if (n < places) return with_subtype(ctx, std::move(message), db.exprs[x.prefix()].ty);
        n -= places;
    }
    return message;
}

}  // namespace

std::expected<SignalTarget, std::string> elab_signal_target(ExecCtx& ctx, sema::ExprId target,
                                                            Frame& frame) {
    const sema::Db& db = *ctx.interp.db;
    using K = sema::AnalyzedExprKind;
    // The wrappers from the outermost in, then the root name.
    std::vector<sema::ExprId> wrappers;
    sema::ExprId root = target;
    for (;;) {
        const sema::AnalyzedExpr& x = db.exprs[root];
        if (x.kind != K::Index && x.kind != K::Slice && x.kind != K::Field) break;
        wrappers.push_back(root);
        root = x.prefix();
    }
    std::shared_ptr<const Lx> lowered = lowered_expr(ctx.interp, root);
    auto t = eval_assignment_target(ctx, *lowered, frame);
    if (!t) return t;
    const uint32_t outer = t->places.size();  // the root name's own places
    for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it) {
        const sema::AnalyzedExpr& x = db.exprs[*it];
        switch (x.kind) {
            case K::Index: {
                const auto indexes = db.exprs.indexes(*it);
                for (sema::ExprId i : indexes) {
                    if (!is_elab_evaluable(db, i)) return t;
                    EvalResult v = eval_expr(ctx, *lowered_expr(ctx.interp, i), frame);
                    if (!v) return fail(std::move(v.error()));
                    t->places.push_back(Place::index(discrete_of(*v)));
                }
                break;
            }
            case K::Slice: {
                const sema::AnalyzedRange& r = db.exprs[x.range()];
                bool accepted = false;
                switch (r.kind) {
                    case sema::RangeKind::Explicit:
                        accepted = is_elab_evaluable(db, r.left()) &&
                                   is_elab_evaluable(db, r.right());
                        break;
                    case sema::RangeKind::ArrayAttribute: {
                        auto shape = signal_prefix_shape(
                            ctx, *lowered_expr(ctx.interp, r.array_prefix()), frame);
                        accepted = (shape && *shape) || is_elab_evaluable(db, r.array_prefix());
                        break;
                    }
                    case sema::RangeKind::TypeRange:
                        accepted = true;
                        break;
                    case sema::RangeKind::RangeRecord:
                        accepted = is_elab_evaluable(db, r.record_value());
                        break;
                }
                if (!accepted) return t;
                RangeResult range = eval_constraint_range(ctx, x.range(), frame);
                if (!range) return fail(std::move(range.error()));
                t->places.push_back(Place::slice(range->left, range->dir, range->right));
                break;
            }
            case K::Field:
                t->places.push_back(Place::field_of(x.field()));
                break;
            default:
                VEXA_CHECK(false, "internal error: entered unreachable code");
        }
    }
    SignalSelectResult sel = select_signal_part(t->ref, t->places);
    if (!sel) return fail(elab_place_subtype(ctx, std::move(sel.error()), wrappers, *t, outer));
    return SignalTarget{std::move(sel->ref), std::move(sel->rest)};
}

}  // namespace vexa::sim
