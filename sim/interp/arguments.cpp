// Arguments of calls: actuals by name and open actuals, passing variables by reference, the
// return-subtype hand-over of an actual, and the argument checks of call plans.

#include <fmt/format.h>

#include "sim/interp/calls.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/signals.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::Db;

namespace {

const sema::ObjectData* formal_object(const Db& db, DeclId formal) {
    return db.decls[formal].get_if<sema::ObjectData>();
}

bool is_composite(const Db& db, TypeId t) {
    const sema::TypeKind k = sema::base_kind(db, t);
    return k == sema::TypeKind::Array || k == sema::TypeKind::Record;
}

// The root node of a name: through index, slice and field prefixes and alias targets.
const Lx* name_root_node(const Lx& name) {
    const Lx* n = &name;
    for (;;) {
        switch (n->tag()) {
            case LxTag::Index:
                n = n->get_if<lx::Index>()->prefix.get();
                break;
            case LxTag::Slice:
                n = n->get_if<lx::Slice>()->prefix.get();
                break;
            case LxTag::Field:
                n = n->get_if<lx::Field>()->prefix.get();
                break;
            case LxTag::Alias:
                n = n->get_if<lx::Alias>()->target.get();
                break;
            default:
                return n;
        }
    }
}

// The declaration a root node denotes.
std::optional<DeclId> name_decl(const Lx& n) {
    switch (n.tag()) {
        case LxTag::Local:
            return n.get_if<lx::Local>()->decl;
        case LxTag::Global:
            return n.get_if<lx::Global>()->decl;
        case LxTag::Signal:
            return n.get_if<lx::Signal>()->decl;
        case LxTag::Name:
            return n.get_if<lx::Name>()->decl;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool actual_is_variable(ExecCtx& ctx, const Lx& actual, Frame& caller) {
    const Db& db = *ctx.interp.db;
    if (!is_composite(db, actual.ty)) return false;
    const Lx* root = name_root_node(actual);
    // An alias continues with its target's type.
    for (const Lx* n = &actual; n != root;) {
        if (const auto* a = n->get_if<lx::Alias>()) {
            if (!is_composite(db, a->target->ty)) return false;
            n = a->target.get();
        } else if (const auto* i = n->get_if<lx::Index>()) {
            n = i->prefix.get();
        } else if (const auto* s = n->get_if<lx::Slice>()) {
            n = s->prefix.get();
        } else {
            n = n->get_if<lx::Field>()->prefix.get();
        }
    }
    std::optional<DeclId> decl = name_decl(*root);
    if (!decl) return false;
    const sema::ObjectData* o = formal_object(db, *decl);
    if (!o) return false;
    if (o->cls == ObjectClass::Variable || o->cls == ObjectClass::SharedVariable) return true;
    if (o->cls != ObjectClass::Constant || o->interface != sema::InterfaceKind::Parameter)
        return false;
    EvalResult v = resolve_name_expr(ctx, *root, caller);
    return v && v->is_by_ref();
}

namespace {

// Whether the value of `actual` fits subtype `t` as it is (a by-reference actual must).
bool actual_fits_type(ExecCtx& ctx, TypeId t, const Lx& actual, Frame& caller) {
    if (auto info = cached_scalar_range(ctx, t, caller);
        info && !info->is_array && info->dir <= static_cast<uint8_t>(Dir::Downto))
        return true;
    const RunTypes& rt = ctx.interp.run_types;
    if (rt[t].is_record()) {
        bool constrained = false;
        for (TypeId u = t; rt[u].has(TypeRow::kSubtype); u = rt[u].parent) {
            const RunConstraint* c = rt.constraint_of(rt[u]);
            if (c && c->kind == RunConstraintKind::Record) constrained = true;
        }
        if (!constrained) return true;
    }
    EvalResult v = eval_expr(ctx, actual, caller);
    if (!v || !(v->is_array() || v->is_record())) return false;
    Value original = *v;
    EvalResult w = fit_to_subtype(ctx, std::move(*v), t, caller);
    return w && w->same_payload(original);
}

}  // namespace

bool actual_fits_formal(ExecCtx& ctx, DeclId formal, const Lx& actual, Frame& caller) {
    const sema::ObjectData* fo = formal_object(*ctx.interp.db, formal);
    return actual_fits_type(ctx, fo ? fo->type : sema::kUniversalInteger, actual, caller);
}

FrozenName freeze_prefix(ExecCtx& ctx, const Lx& prefix, Frame& caller) {
    switch (prefix.tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
            return std::optional<Lx>(prefix);
        default:
            break;
    }
    FrozenName f = freeze_name(ctx, prefix, caller);
    if (!f) return f;
    // A prefix with nothing to freeze is used as it is, so that the indexes and ranges around
    // it are still frozen.
    if (!*f) return std::optional<Lx>(prefix);
    return f;
}

FrozenName freeze_name(ExecCtx& ctx, const Lx& name, Frame& caller) {
    switch (name.tag()) {
        case LxTag::Index: {
            const auto& ix = *name.get_if<lx::Index>();
            FrozenName p = freeze_prefix(ctx, *ix.prefix, caller);
            if (!p) return p;
            lx::Index out{platform::Box<Lx>(std::move(**p)), {}};
            out.indexes.reserve(ix.indexes.size());
            for (const Lx& i : ix.indexes) {
                EvalResult v = eval_expr(ctx, i, caller);
                if (!v) return fail(std::move(v.error()));
                out.indexes.push_back(Lx{i.ty, i.span, lx::Const{std::move(*v)}});
            }
            return std::optional<Lx>(Lx{name.ty, name.span, std::move(out)});
        }
        case LxTag::Slice: {
            const auto& sl = *name.get_if<lx::Slice>();
            FrozenName p = freeze_prefix(ctx, *sl.prefix, caller);
            if (!p) return p;
            RangeResult r = eval_range(ctx, *sl.range, caller);
            if (!r) return fail(std::move(r.error()));
            const Span span = name.span;
            const TypeId it = sema::kUniversalInteger;
            LRange range{lx::Explicit{Lx{it, span, lx::Const{Value::of_int(r->left)}}, r->dir,
                                      Lx{it, span, lx::Const{Value::of_int(r->right)}}}};
            return std::optional<Lx>(
                Lx{name.ty, span,
                   lx::Slice{platform::Box<Lx>(std::move(**p)),
                             platform::Box<LRange>(std::move(range))}});
        }
        case LxTag::Field: {
            const auto& f = *name.get_if<lx::Field>();
            FrozenName p = freeze_prefix(ctx, *f.prefix, caller);
            if (!p) return p;
            return std::optional<Lx>(
                Lx{name.ty, name.span, lx::Field{platform::Box<Lx>(std::move(**p)), f.field}});
        }
        default:
            return std::optional<Lx>();
    }
}

EvalResult freeze_name_expr(ExecCtx& ctx, const std::shared_ptr<const Lx>& name, Frame& caller) {
    FrozenName f = freeze_name(ctx, *name, caller);
    if (!f) return fail(std::move(f.error()));
    std::shared_ptr<const Lx> frozen =
        *f ? std::make_shared<const Lx>(std::move(**f)) : name;
    return make_var_ref(std::move(frozen), caller);
}

EvalResult eval_with_return_subtype(ExecCtx& ctx, const Lx& actual, DeclId formal,
                                    Frame& caller) {
    Interp& interp = ctx.interp;
    if (interp.has_return_identifiers && actual.tag() == LxTag::Call) [[unlikely]] {
        const sema::ObjectData* fo = formal_object(*interp.db, formal);
        return eval_with_subtype(ctx, actual, fo ? fo->type : sema::kUniversalInteger, caller);
    }
    return eval_expr(ctx, actual, caller);
}

EvalResult eval_with_subtype(ExecCtx& ctx, const Lx& e, TypeId t, Frame& frame) {
    Interp& interp = ctx.interp;
    if (interp.has_return_identifiers && e.tag() == LxTag::Call &&
        has_return_identifier(interp, e.get_if<lx::Call>()->func)) [[unlikely]] {
        std::expected<ReturnHint, std::string> hint = return_hint_for(ctx, t, frame);
        if (!hint) return fail(std::move(hint.error()));
        return eval_call(ctx, e, *e.get_if<lx::Call>(), frame, &*hint);
    }
    return eval_expr(ctx, e, frame);
}

EvalResult eval_argument(ExecCtx& ctx, DeclId callee, uint64_t index,
                         const std::shared_ptr<const Lx>& actual, Frame& caller) {
    const CalleeRow& sub = callee_row(ctx.interp, callee);
    if (sub.state == CalleeRow::kOther) return fail("not a subprogram");
    VEXA_CHECK(index < sub.formal_count, "an argument index beyond the callee's formals");
    const CalleeFormal& fo = callee_formals(ctx.interp, sub)[index];
    const bool by_ref = sub.state == CalleeRow::kBody && sub.has(CalleeRow::kImpure);
    if (actual) {
        if (fo.cls == ObjectClass::Signal) return eval_signal_expr(ctx, *actual, caller);
        if (by_ref && actual_is_variable(ctx, *actual, caller) &&
            actual_fits_type(ctx, fo.type, *actual, caller))
            return freeze_name_expr(ctx, actual, caller);
        return eval_with_return_subtype(ctx, *actual, fo.decl, caller);
    }
    if (!fo.default_value.valid()) return fail("a required argument is missing");
    std::shared_ptr<const Lx> d = lowered_expr(ctx.interp, fo.default_value);
    if (by_ref && actual_is_variable(ctx, *d, caller) && actual_fits_type(ctx, fo.type, *d, caller))
        return freeze_name_expr(ctx, d, caller);
    return eval_expr(ctx, *d, caller);
}

EvalResult eval_parameter_default(ExecCtx& ctx, DeclId formal, Frame& caller) {
    const Db& db = *ctx.interp.db;
    const sema::ObjectData* fo = formal_object(db, formal);
    if (!fo || !fo->default_value) return fail("a required argument is missing");
    std::shared_ptr<const Lx> d = lowered_expr(ctx.interp, *fo->default_value);
    if (fo->cls == ObjectClass::Constant && actual_is_variable(ctx, *d, caller) &&
        actual_fits_type(ctx, fo->type, *d, caller))
        return freeze_name_expr(ctx, d, caller);
    return eval_expr(ctx, *d, caller);
}

bool argument_fits_check(const Value& v, const ParamCheck& check) {
    if (v.is_int()) {
        const auto* k = std::get_if<check::Int>(&check);
        return k && k->lo <= v.int_value() && v.int_value() <= k->hi;
    }
    if (v.is_array()) {
        if (std::holds_alternative<check::Pass>(check)) return true;
        const auto* k = std::get_if<check::Array>(&check);
        if (!k) return false;
        const Array& a = v.array();
        return a.length() == k->len && a.left == k->left && a.dir == k->dir;
    }
    return false;
}

ParamCheck argument_check(ExecCtx& ctx, TypeId t, Frame& frame) {
    auto info = cached_scalar_range(ctx, t, frame);
    if (!info) return check::General{};
    switch (info->fast_kind) {
        case 1:
            return check::Pass{};
        case 2:
            return check::Array{info->fast_a, static_cast<Dir>(info->fast_dir),
                                static_cast<uint64_t>(info->fast_b)};
        case 3:
            return check::Int{info->fast_a, info->fast_b};
        default:
            return check::General{};
    }
}

}  // namespace vexa::sim
