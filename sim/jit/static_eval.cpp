/*
 * Decides whether an expression or a subtype's bounds can be fixed at translation time, and
 * computes them with the interpreter's evaluator. A recursive walk over the expression tree gives
 * the verdict first, and only an accepted tree reaches `eval_expr`, which would otherwise yield a
 * momentary value of something that changes. Expressions and ranges depend on each other: a type's
 * bound attribute needs that type's range, whose bounds are expressions judged by the same walk. A
 * second, wider walk serves values that are fixed within one process but may differ between
 * processes, so the two verdicts must not be interchanged. Refusal and failed evaluation both come
 * back as an empty result.
 */
#include "sim/jit/static_eval.h"

#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "sim/statics.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

bool scalar_bound_attr(AttrKind a) {
    return a == AttrKind::Left || a == AttrKind::Right || a == AttrKind::High || a == AttrKind::Low;
}

// Declared ahead because the tree walk and the signal test below call each other: a signal's bound
// attribute may sit on an element whose index is itself a tree to judge.
bool static_tree(ExecCtx& ctx, const Lx& e, Frame& frame, int depth);

// A signal, or a field or an element at static indexes of one, whose subtype is static: its
// bounds are those of the subtype in every process.
bool signal_of_static_type(ExecCtx& ctx, const Lx& e, Frame& frame, int depth) {
    // Walks from the selected part down to its root through fields and indexes. Any other node, a
    // slice included, ends the walk, and the root test after the loop then refuses it unless it is
    // the signal itself.
    const Lx* x = &e;
    for (;;) {
        if (const auto* f = x->get_if<lx::Field>()) {
            x = &*f->prefix;
        } else if (const auto* i = x->get_if<lx::Index>()) {
            // One index that is not static refuses the whole prefix, even where all the elements
            // have the same static subtype.
            for (const Lx& k : i->indexes)
                if (!static_tree(ctx, k, frame, depth + 1)) return false;
            x = &*i->prefix;
        } else {
            break;
        }
    }
    // The root only has to be a signal; the type tested is that of the whole expression `e`, so a
    // field of static subtype qualifies whatever the type of the record around it.
    return x->tag() == LxTag::Signal && e.ty.valid() && type_is_static(interp_of(ctx).statics, db_of(ctx), e.ty);
}

// Accepts a tree only when each node is of a listed kind and its operands pass too; unlisted kinds
// are refused. For `-(2 + 3)` the call is a predefined `Neg` with one value argument, the argument
// is a binary node, and its two operands are integer constants, so the tree is static and
// evaluates to -5. Past 64 levels the answer is false, which costs only the optimization.
bool static_tree(ExecCtx& ctx, const Lx& e, Frame& frame, int depth) {
    if (depth > 64) return false;
    const sema::Db& db = db_of(ctx);
    switch (e.tag()) {
        case LxTag::Const: {
            const Value& v = e.get_if<lx::Const>()->value;
            return v.is_int() || v.is_real();
        }
        case LxTag::Global:
            // A package's constant is the same in every process that shares the code.
            return is_package_constant(interp_of(ctx), e.get_if<lx::Global>()->decl);
        case LxTag::Binary: {
            const auto& b = *e.get_if<lx::Binary>();
            return static_tree(ctx, *b.a, frame, depth + 1) && static_tree(ctx, *b.b, frame, depth + 1);
        }
        case LxTag::Call: {
            // The predefined sign operators, `abs` and `not` of one static operand.
            const auto& c = *e.get_if<lx::Call>();
            // The function id must be tested before it indexes `db.decls` below.
            if (c.object || c.args.size() != 1 || !c.func.valid()) return false;
            const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
            if (!sub || !sub->is_predefined()) return false;
            const PredefOp op = sub->body.op;
            if (op != PredefOp::Neg && op != PredefOp::Pos && op != PredefOp::Abs && op != PredefOp::Not) return false;
            const auto* arg = std::get_if<lx::ValueArg>(&c.args[0].kind);
            return arg && static_tree(ctx, arg->value, frame, depth + 1);
        }
        case LxTag::Convert:
            return static_tree(ctx, *e.get_if<lx::Convert>()->operand, frame, depth + 1);
        case LxTag::Qualified:
            return static_tree(ctx, *e.get_if<lx::Qualified>()->operand, frame, depth + 1);
        case LxTag::Attr: {
            const auto& a = *e.get_if<lx::Attr>();
            // An object prefix is decided entirely here: the bounds and `Length` need only its
            // subtype, not its value. With an argument the test falls through, finds no type
            // prefix and refuses.
            if (const auto* object = std::get_if<platform::Box<Lx>>(&a.prefix); object && *object && !a.arg)
                return (scalar_bound_attr(a.attr) || a.attr == AttrKind::Length) && signal_of_static_type(ctx, **object, frame, depth);
            const auto* tp = std::get_if<lx::TypePrefix>(&a.prefix);
            if (!tp || a.arg || !scalar_bound_attr(a.attr)) return false;
            // Floating types have their own range query, since the discrete one returns integer
            // bounds.
            if (sema::is_floating_class_type(db, sema::base_type(db, tp->ty))) return static_real_range(ctx, tp->ty, frame).has_value();
            return static_discrete_bounds(ctx, tp->ty, frame).has_value();
        }
        default:
            return false;
    }
}

// A bound of a floating subtype's range as the interpreter evaluates it, when it is static.
std::optional<double> static_real_bound(ExecCtx& ctx, sema::ExprId x, Frame& frame) {
    std::shared_ptr<const Lx> lx = lowered_expr(interp_of(ctx), x);
    if (!lx) return std::nullopt;
    std::optional<Value> v = static_scalar_value(ctx, *lx, frame);
    if (!v) return std::nullopt;
    // An integer bound is widened, so a bound evaluating to 5 gives 5.0.
    return v->is_real() ? v->real_value() : static_cast<double>(v->int_value());
}

// Follows the subtype chain until something states a range: the floating type itself, whose range
// is always ascending here, or the nearest subtype with a range constraint. A subtype without one
// takes its parent's range unchanged.
std::optional<RealRangeValue> real_range(ExecCtx& ctx, TypeId t, Frame& frame, int depth) {
    if (depth > 64 || !t.valid()) return std::nullopt;
    const sema::Db& db = db_of(ctx);
    const sema::TypeDef& d = db.types[t];
    if (const auto* f = d.get_if<sema::FloatingDef>()) return RealRangeValue{f->low, Dir::To, f->high};
    const auto* s = d.get_if<sema::SubtypeDef>();
    if (!s) return std::nullopt;
    if (s->constraint.kind != sema::ConstraintKind::Range) return real_range(ctx, s->parent, frame, depth + 1);
    const sema::AnalyzedRange& r = db.exprs[s->constraint.range];
    switch (r.kind) {
        case sema::RangeKind::Explicit: {
            std::optional<double> left = static_real_bound(ctx, r.left(), frame);
            // The right bound is evaluated only when the left one succeeded, so the single test of
            // `right` below also proves that `left` holds a value.
            std::optional<double> right = left ? static_real_bound(ctx, r.right(), frame) : std::nullopt;
            if (!right) return std::nullopt;
            return RealRangeValue{*left, r.descending() ? Dir::Downto : Dir::To, *right};
        }
        case sema::RangeKind::TypeRange: {
            std::optional<RealRangeValue> inner = real_range(ctx, r.type_mark(), frame, depth + 1);
            if (!inner || !r.reverse()) return inner;
            // A reversed range swaps the bounds and flips the direction: 0.0 to 5.0 becomes 5.0
            // downto 0.0.
            return RealRangeValue{inner->right, inner->dir == Dir::To ? Dir::Downto : Dir::To, inner->left};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

bool is_static_expr(ExecCtx& ctx, const Lx& e, Frame& frame) { return static_tree(ctx, e, frame, 0); }

// A numeric constant is returned without a walk or an evaluation. A failed evaluation is dropped
// here and not reported, so callers must treat an empty result as "leave it to run time".
std::optional<Value> static_scalar_value(ExecCtx& ctx, const Lx& e, Frame& frame) {
    if (const auto* c = e.get_if<lx::Const>()) {
        if (c->value.is_int() || c->value.is_real()) return c->value;
        return std::nullopt;
    }
    if (!is_static_expr(ctx, e, frame)) return std::nullopt;
    EvalResult v = eval_expr(ctx, e, frame);
    if (!v || !(v->is_int() || v->is_real())) return std::nullopt;
    return std::move(*v);
}

// Unlike `static_tree`, this accepts constants that are not a package's, and loop parameters,
// because the result describes only the process behind `ctx` and `frame`. It must not be embedded
// as a constant in code that processes share.
std::optional<int64_t> instance_int_value(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const sema::Db& db = db_of(ctx);
    // The lambda receives itself as `self` because a lambda has no name to recurse by.
    auto fixed = [&](auto& self, const Lx& x, int depth) -> bool {
        if (depth > 32) return false;
        switch (x.tag()) {
            case LxTag::Const:
                return x.get_if<lx::Const>()->value.is_int();
            case LxTag::Name:
            case LxTag::Global: {
                const DeclId d = x.tag() == LxTag::Name ? x.get_if<lx::Name>()->decl : x.get_if<lx::Global>()->decl;
                if (db.decls[d].kind() == sema::DeclKind::LoopParameter) return true;
                const auto* o = db.decls[d].get_if<sema::ObjectData>();
                return o && o->cls == sema::ObjectClass::Constant;
            }
            case LxTag::Binary: {
                const auto& b = *x.get_if<lx::Binary>();
                const auto* sub = db.decls[b.func].get_if<sema::SubprogramData>();
                return sub && sub->is_predefined() && self(self, *b.a, depth + 1) && (!b.b || self(self, *b.b, depth + 1));
            }
            case LxTag::Attr: {
                // A bound or the length of a type, or of a signal or constant (fixed once
                // elaborated).
                const auto& a = *x.get_if<lx::Attr>();
                if (a.arg || (!scalar_bound_attr(a.attr) && a.attr != AttrKind::Length)) return false;
                // The type's range need not be static here: the evaluation below finds the bounds
                // in this process.
                if (std::holds_alternative<lx::TypePrefix>(a.prefix)) return true;
                const auto* object = std::get_if<platform::Box<Lx>>(&a.prefix);
                if (!object || !*object) return false;
                const Lx& o = **object;
                // Only a whole signal is taken; a field or an element of one falls to the next
                // test and is refused.
                if (o.tag() == LxTag::Signal) return true;
                return (o.tag() == LxTag::Name || o.tag() == LxTag::Global) && self(self, o, depth + 1);
            }
            default:
                return false;
        }
    };
    if (!fixed(fixed, e, 0)) return std::nullopt;
    EvalResult v = eval_expr(ctx, e, frame);
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

std::optional<RealRangeValue> static_real_range(ExecCtx& ctx, TypeId t, Frame& frame) {
    return real_range(ctx, t, frame, 0);
}

// The bounds come from the cached range, and only when its `fast_kind` is 3; a range of another
// kind gives none even if it was found.
std::optional<std::pair<int64_t, int64_t>> static_discrete_bounds(ExecCtx& ctx, TypeId t, Frame& frame) {
    auto r = cached_scalar_range(ctx, t, frame);
    if (!r || r->fast_kind != 3) return std::nullopt;
    return std::make_pair(r->fast_a, r->fast_b);
}

// Strips one slice at most and returns a pointer into `e`, which must outlive it. A slice whose
// range is not written as explicit bounds gives null, as non-static bounds do.
const Lx* static_slice_root(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const auto* x = e.get_if<lx::Slice>();
    if (!x) return &e;
    const auto* r = x->range ? std::get_if<lx::Explicit>(&x->range->kind) : nullptr;
    if (!r || !is_static_expr(ctx, r->left, frame) || !is_static_expr(ctx, r->right, frame)) return nullptr;
    return &*x->prefix;
}

}  // namespace vexa::sim
