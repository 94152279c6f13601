// Expression evaluation: a small entry for the frequent kinds, the full evaluator for the rest,
// and range evaluation.

#include "sim/interp/eval.h"

#include <cmath>

#include <fmt/format.h>

#include "sim/fast_loop.h"
#include "sim/interp/access_values.h"
#include "sim/interp/aggregate.h"
#include "sim/interp/attributes.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval_caches.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/external_names.h"
#include "sim/interp/names.h"
#include "sim/interp/protected.h"
#include "sim/interp/signals.h"
#include "sim/interp/support.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "sim/lower_eval.h"
#include "sim/scalar.h"
#include "sim/value_parts.h"

namespace vexa::sim {

namespace {

bool truth(const Value& v) {
    return as_int(v) != 0;
}

// A program's value; the replaced expression when the program declines.
EvalResult eval_prog(ExecCtx& ctx, const lx::ProgNode& p, Frame& frame) {
    if (std::optional<int64_t> v = run_int_prog(p.prog, frame, ctx.process.signal_rows))
        return Value::of_int(*v);
    return eval_expr(ctx, *p.replaced, frame);
}

// A string literal: its bounds from the literal's subtype, else from its index subtype.
EvalResult eval_string_literal(ExecCtx& ctx, const Lx& e, Frame& frame,
                               const std::vector<uint8_t>* bytes,
                               const std::vector<Value>* chars) {
    int64_t left = 0;
    Dir dir = Dir::To;
    auto tr = type_range(ctx, e.ty, frame);
    if (!tr) return fail(std::move(tr.error()));
    const TypeRow& row = type_row(ctx, e.ty);
    const bool a = row.is_array();
    if (a && *tr) {
        left = (*tr)->left;
        dir = (*tr)->dir;
    } else if (a) {
        auto ir = type_range(ctx, row.index, frame);
        if (!ir) return fail(std::move(ir.error()));
        if (*ir) {
            left = (*ir)->left;
            dir = (*ir)->dir;
        }
    }
    const size_t n = bytes ? bytes->size() : chars->size();
    if (n == 0 && a) {
        auto br = type_range(ctx, type_row(ctx, row.index).base, frame);
        if (!br) return fail(std::move(br.error()));
        if (*br) {
            const RangeValue& r = **br;
            const int64_t low = r.dir == Dir::To ? r.left : r.right;
            const int64_t high = r.dir == Dir::To ? r.right : r.left;
            if (low >= high)
                return fail(
                    "a null string literal needs an index type with at least two values");
            if (dir == Dir::To && left == low) left = low + 1;
            if (dir == Dir::Downto && left == high) left = high - 1;
        }
    }
    if (chars) return array_from_values(*chars, left, dir);
    return array_from_bytes(*bytes, left, dir);
}

EvalResult eval_str(ExecCtx& ctx, const Lx& e, const lx::Str& s, Frame& frame) {
    LxBytes& lit = *s.bytes;
    if (lit.cache.filled()) return *lit.cache.value;
    EvalResult v = eval_string_literal(ctx, e, frame, &lit.bytes, nullptr);
    if (!v) return v;
    auto info = cached_scalar_range(ctx, e.ty, frame);
    if (!info) return fail(std::move(info.error()));
    if (info->dir != ScalarRangeInfo::kDynamic && !lit.cache.filled()) lit.cache.value = *v;
    return v;
}

// The element of an array of subtype `t` at one VHDL index; the prefix is an array by
// construction.
EvalResult index_once(const ExecCtx& ctx, TypeId t, const Value& prefix, const Value& index) {
    (void)as_array(prefix);
    return index_of_subtype(ctx, t, prefix, as_int(index));
}

// One index through an alias of an array object: the alias's own index range decides.
EvalResult alias_index(ExecCtx& ctx, const lx::Alias& alias, const Lx& index, Frame& frame) {
    EvalResult i = eval_expr(ctx, index, frame);
    if (!i) return i;
    std::optional<RangeValue> r;
    bool recorded = false;
    for (const auto& [decl, range] : frame.alias_ranges)
        if (decl == alias.decl) {
            r = range;
            recorded = true;
            break;
        }
    if (!recorded) {
        auto tr = type_range(ctx, alias.target->ty, frame);
        if (!tr) return fail(std::move(tr.error()));
        r = *tr;
    }
    EvalResult target = eval_expr(ctx, *alias.target, frame);
    if (!target) return target;
    return alias_element(r, as_int(*i), as_array(*target), declared_name(ctx, alias.decl),
                         subtype_display_name(ctx, alias.target->ty));
}

// An index or slice name over a signal, through further index and slice names: the part
// named is read from the kernel's image alone, not the whole signal. The selections are
// evaluated innermost first, as the general path does; when the part cannot be read that way,
// the whole signal is read and the selections applied to it, with their own messages. None when
// the names do not end in a signal.
std::optional<EvalResult> eval_signal_part(ExecCtx& ctx, const Lx& e, Frame& frame) {
    constexpr size_t kMaxDepth = 8;
    const Lx* chain[kMaxDepth];
    size_t depth = 0;
    const Lx* at = &e;
    while (at->tag() == LxTag::Index || at->tag() == LxTag::Slice) {
        if (depth == kMaxDepth) return std::nullopt;
        chain[depth++] = at;
        at = at->tag() == LxTag::Index ? &*at->get_if<lx::Index>()->prefix
                                       : &*at->get_if<lx::Slice>()->prefix;
    }
    if (depth == 0 || at->tag() != LxTag::Signal) return std::nullopt;
    const Value& named = signal_node_value(ctx, *at->get_if<lx::Signal>());
    if (!named.is_signal()) return std::nullopt;
    const SignalRef& r = named.signal();
    if (r.parts || !r.shape) return std::nullopt;
    PlaceList places;
    for (size_t k = depth; k > 0; --k) {
        const Lx& step = *chain[k - 1];
        if (const auto* ix = step.get_if<lx::Index>()) {
            for (const Lx& i : ix->indexes) {
                EvalResult v = eval_expr(ctx, i, frame);
                if (!v) return v;
                places.push_back(Place::index(as_int(*v)));
            }
        } else {
            RangeResult range = eval_range(ctx, *step.get_if<lx::Slice>()->range, frame);
            if (!range) return fail(std::move(range.error()));
            places.push_back(Place::slice(range->left, range->dir, range->right));
        }
    }
    if (std::optional<Value> part = read_signal_part(ctx, r, places)) return std::move(*part);
    EvalResult v = read_signal_value(ctx, r);
    // The subtype place `n` selects from: the type of its name's prefix.
    auto prefix_type = [&](uint32_t n) {
        for (size_t k = depth; k > 0; --k) {
            const Lx& step = *chain[k - 1];
            if (const auto* ix = step.get_if<lx::Index>()) {
                if (n < ix->indexes.size()) return ix->prefix->ty;
                n -= static_cast<uint32_t>(ix->indexes.size());
            } else if (n-- == 0) {
                return step.get_if<lx::Slice>()->prefix->ty;
            }
        }
        internal_error(__FILE__, __LINE__, "a place beyond its name");
    };
    for (uint32_t k = 0; k < places.size(); ++k) {
        if (!v) return v;
        const Place& p = places[k];
        EvalResult part = p.kind == Place::Kind::Index
                              ? index_array(*v, p.left)
                              : slice_array(as_array(*v), p.left, p.dir, p.right);
        if (!part && (p.kind == Place::Kind::Index || p.dir == as_array(*v).dir))
            return fail(with_subtype(ctx, std::move(part.error()), prefix_type(k)));
        v = std::move(part);
    }
    return v;
}

EvalResult eval_index(ExecCtx& ctx, const lx::Index& x, Frame& frame) {
    const Lx& prefix = *x.prefix;
    if (x.indexes.size() == 1 && prefix.tag() == LxTag::Alias) {
        const auto& alias = *prefix.get_if<lx::Alias>();
        if (type_row(ctx, alias.target->ty).is_array())
            return alias_index(ctx, alias, x.indexes[0], frame);
    }
    if (x.indexes.size() == 1 && prefix.tag() == LxTag::Local) {
        EvalResult i = eval_expr(ctx, x.indexes[0], frame);
        if (!i) return i;
        const std::optional<Value>& slot = scope_slot(*frame.scope, prefix.get_if<lx::Local>()->slot);
        if (slot && slot->is_array()) return index_of_subtype(ctx, prefix.ty, *slot, as_int(*i));
        EvalResult p = eval_expr(ctx, prefix, frame);
        if (!p) return p;
        return index_once(ctx, prefix.ty, *p, *i);
    }
    EvalResult v = eval_expr(ctx, prefix, frame);
    if (!v) return v;
    for (const Lx& ix : x.indexes) {
        EvalResult i = eval_expr(ctx, ix, frame);
        if (!i) return i;
        EvalResult next = index_once(ctx, prefix.ty, *v, *i);
        if (!next) return next;
        v = std::move(next);
    }
    return v;
}

EvalResult eval_field(ExecCtx& ctx, const lx::Field& f, Frame& frame) {
    EvalResult p = eval_expr(ctx, *f.prefix, frame);
    if (!p) return p;
    if (p->is_record()) {
        const auto& fields = p->fields();
        VEXA_CHECK(f.field < fields.size(), "a record field beyond the record's fields");
        return fields[f.field];
    }
    // A protected object's private variable, named by its declaration (a method alias's object).
    if (p->is_protected()) {
        if (const Value* v = protected_scope(*p)->values.find(sema::DeclId(f.field))) return *v;
        return fail("a protected object without that variable");
    }
    return fail(fmt::format("not a record: {}", debug_text(*p)));
}

// The arithmetic and relations of two integers, without the general operator dispatch; none
// for another operation or a fault (the general path then words the error).
std::optional<Value> int_shortcut(sema::PredefOp op, int64_t a, int64_t b) {
    IntResult r;
    switch (op) {
        case sema::PredefOp::Add:
            r = int_add(a, b);
            break;
        case sema::PredefOp::Sub:
            r = int_sub(a, b);
            break;
        case sema::PredefOp::Mul:
            r = int_mul(a, b);
            break;
        case sema::PredefOp::Div:
            r = int_div(a, b);
            break;
        case sema::PredefOp::Mod:
            r = int_mod(a, b);
            break;
        case sema::PredefOp::Rem:
            r = int_rem(a, b);
            break;
        case sema::PredefOp::Eq:
            return Value::of_int(a == b);
        case sema::PredefOp::Ne:
            return Value::of_int(a != b);
        case sema::PredefOp::Lt:
            return Value::of_int(a < b);
        case sema::PredefOp::Le:
            return Value::of_int(a <= b);
        case sema::PredefOp::Gt:
            return Value::of_int(a > b);
        case sema::PredefOp::Ge:
            return Value::of_int(a >= b);
        default:
            return std::nullopt;
    }
    if (!r) return std::nullopt;
    return Value::of_int(*r);
}

// The arithmetic of two reals as the general path computes it; false for another operation, a
// zero divisor or a result that is not finite (the general path then decides).
[[gnu::always_inline]] inline bool real_arith(sema::PredefOp op, double a, double b, double& out) {
    switch (op) {
        case sema::PredefOp::Add:
            out = a + b;
            break;
        case sema::PredefOp::Sub:
            out = a - b;
            break;
        case sema::PredefOp::Mul:
            out = a * b;
            break;
        case sema::PredefOp::Div:
            if (b == 0.0) return false;
            out = a / b;
            break;
        default:
            return false;
    }
    return std::isfinite(out);
}

// The relations of two reals, a NaN operand as the ordering of values decides it; false for
// another operation.
[[gnu::always_inline]] inline bool real_relation(sema::PredefOp op, double a, double b, bool& out) {
    switch (op) {
        case sema::PredefOp::Eq:
            out = a == b;
            return true;
        case sema::PredefOp::Ne:
            out = !(a == b);
            return true;
        case sema::PredefOp::Lt:
            out = a < b;
            return true;
        case sema::PredefOp::Le:
            out = !(a > b);
            return true;
        case sema::PredefOp::Gt:
            out = a > b;
            return true;
        case sema::PredefOp::Ge:
            out = !(a < b);
            return true;
        default:
            return false;
    }
}

// The arithmetic and relations of two reals without the general path's dispatch.
std::optional<Value> real_shortcut(sema::PredefOp op, double a, double b) {
    bool rel;
    if (real_relation(op, a, b, rel)) return Value::of_int(rel);
    double r;
    if (!real_arith(op, a, b, r)) [[unlikely]]
        return std::nullopt;
    return Value::of_real(r);
}

// An Int or Real operand read where it is held (a constant or a local variable); none for an
// operand that needs evaluating.
const Value* held_scalar(const Lx& e, const Frame& frame) {
    const Value* v = nullptr;
    if (const auto* c = e.get_if<lx::Const>()) {
        v = &c->value;
    } else if (const auto* l = e.get_if<lx::Local>()) {
        const std::optional<Value>& slot = scope_slot(*frame.scope, l->slot);
        if (slot) v = &*slot;
    }
    return v && (v->is_int() || v->is_real()) ? v : nullptr;
}

// A real held where it is (a constant or a local variable).
[[gnu::always_inline]] inline bool held_real(const Lx& e, const Frame& frame, double& out) {
    const Value* v = held_scalar(e, frame);
    if (!v || !v->is_real()) return false;
    out = v->real_value();
    return true;
}

// The operands of a binary operation as held real trees.
[[gnu::always_inline]] inline bool real_operands(const lx::Binary& b, const Frame& frame,
                                                 double& x, double& y) {
    return (held_real(*b.a, frame, x) || held_real_tree(*b.a, frame, x)) &&
           (held_real(*b.b, frame, y) || held_real_tree(*b.b, frame, y));
}

}  // namespace

bool held_real_tree(const Lx& e, const Frame& frame, double& out) {
    if (held_real(e, frame, out)) return true;
    const auto* b = e.get_if<lx::Binary>();
    double x, y;
    return b && real_operands(*b, frame, x, y) && real_arith(b->op, x, y, out);
}

bool held_real_relation(const Lx& e, const Frame& frame, bool& out) {
    const auto* b = e.get_if<lx::Binary>();
    if (!b) return false;
    double x, y;
    switch (b->op) {
        case sema::PredefOp::Eq:
        case sema::PredefOp::Ne:
        case sema::PredefOp::Lt:
        case sema::PredefOp::Le:
        case sema::PredefOp::Gt:
        case sema::PredefOp::Ge:
            return real_operands(*b, frame, x, y) && real_relation(b->op, x, y, out);
        default:
            return false;
    }
}

namespace {

// Operands left to right; two integers or two reals try the relation and arithmetic shortcuts
// first. A held operand is copied before the next operand's evaluation can run code.
EvalResult eval_binary(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const auto& b = *e.get_if<lx::Binary>();
    Value x, y;
    if (const Value* held = held_scalar(*b.a, frame)) {
        x = *held;
    } else {
        EvalResult r = eval_expr(ctx, *b.a, frame);
        if (!r) return r;
        x = std::move(*r);
    }
    if (const Value* held = held_scalar(*b.b, frame)) {
        y = *held;
    } else {
        EvalResult r = eval_expr(ctx, *b.b, frame);
        if (!r) return r;
        y = std::move(*r);
    }
    if (x.is_int() && y.is_int()) {
        if (!b.real)
            if (std::optional<Value> r = int_shortcut(b.op, x.int_value(), y.int_value()))
                return std::move(*r);
    } else if (x.is_real() && y.is_real()) {
        if (std::optional<Value> r = real_shortcut(b.op, x.real_value(), y.real_value()))
            return std::move(*r);
    }
    if (auto r = eval_predefined_relation(b.op, x, y, b.real)) {
        if (!*r && type_row(ctx, e.ty).kind == RunKind::Physical &&
            r->error().starts_with("integer overflow")) [[unlikely]] {
            return physical_binary_overflow(ctx, e, std::move(x), std::move(y), frame);
        }
        return std::move(*r);
    }
    return apply_binary(ctx, e, std::move(x), std::move(y), frame);
}

// Every kind; the small entry hands over the kinds it does not handle itself.
EvalResult eval_full(ExecCtx& ctx, const Lx& e, Frame& frame) {
    switch (e.tag()) {
        case LxTag::Const:
            return e.get_if<lx::Const>()->value;
        case LxTag::Str:
            return eval_str(ctx, e, *e.get_if<lx::Str>(), frame);
        case LxTag::StrWide:
            return eval_string_literal(ctx, e, frame, nullptr, &e.get_if<lx::StrWide>()->chars);
        case LxTag::Local: {
            const auto& l = *e.get_if<lx::Local>();
            std::optional<Value> v = frame_slot(frame, l.slot);
            if (!v) return eval_name(ctx, l.decl, frame);
            return object_value(ctx, std::move(*v));
        }
        case LxTag::Global:
            return global_value(ctx, e.get_if<lx::Global>()->decl, frame);
        case LxTag::Signal:
            return read_signal_value(ctx, signal_node_value(ctx, *e.get_if<lx::Signal>()).signal());
        case LxTag::Alias: {
            const auto& a = *e.get_if<lx::Alias>();
            EvalResult v = eval_expr(ctx, *a.target, frame);
            if (!v) return v;
            return fit_to_subtype(ctx, std::move(*v), a.target->ty, frame);
        }
        case LxTag::Name: {
            const auto& n = *e.get_if<lx::Name>();
            if (const Value* v = name_row_value(ctx, n)) return *v;
            return eval_name(ctx, n.decl, frame);
        }
        case LxTag::Binary:
            return eval_binary(ctx, e, frame);
        case LxTag::Concat:
            return eval_concat(ctx, e.get_if<lx::Concat>()->parts, e.ty, frame);
        case LxTag::ShortCircuit: {
            const auto& s = *e.get_if<lx::ShortCircuit>();
            EvalResult x = eval_expr(ctx, *s.a, frame);
            if (!x) return x;
            const bool l = truth(*x);
            switch (s.op) {
                case sema::PredefOp::And:
                    if (!l) return Value::of_int(0);
                    break;
                case sema::PredefOp::Or:
                    if (l) return Value::of_int(1);
                    break;
                case sema::PredefOp::Nand:
                    if (!l) return Value::of_int(1);
                    break;
                case sema::PredefOp::Nor:
                    if (l) return Value::of_int(0);
                    break;
                default:
                    VEXA_CHECK(false, "a short-circuit operation that is not and, or, nand, nor");
            }
            EvalResult y = eval_expr(ctx, *s.b, frame);
            if (!y) return y;
            const bool r = truth(*y);
            const bool plain = s.op == sema::PredefOp::And || s.op == sema::PredefOp::Or;
            return Value::of_int(plain ? r : !r);
        }
        case LxTag::Call:
            return eval_call(ctx, e, *e.get_if<lx::Call>(), frame);
        case LxTag::Index:
            if (std::optional<EvalResult> part = eval_signal_part(ctx, e, frame))
                return std::move(*part);
            return eval_index(ctx, *e.get_if<lx::Index>(), frame);
        case LxTag::Slice: {
            if (std::optional<EvalResult> part = eval_signal_part(ctx, e, frame))
                return std::move(*part);
            const auto& s = *e.get_if<lx::Slice>();
            EvalResult p = eval_expr(ctx, *s.prefix, frame);
            if (!p) return p;
            RangeResult r = eval_range(ctx, *s.range, frame);
            if (!r) return fail(std::move(r.error()));
            return slice_of_subtype(ctx, s.prefix->ty, as_array(*p), r->left, r->dir, r->right);
        }
        case LxTag::Field:
            return eval_field(ctx, *e.get_if<lx::Field>(), frame);
        case LxTag::Deref:
            return eval_deref(ctx, e, frame);
        case LxTag::Aggregate:
            return eval_aggregate(ctx, e.get_if<lx::Aggregate>()->elements, e.ty, {}, false, frame);
        case LxTag::Qualified: {
            const Lx& operand = *e.get_if<lx::Qualified>()->operand;
            EvalResult v = ctx.interp.has_return_identifiers
                               ? eval_with_subtype(ctx, operand, e.ty, frame)
                               : eval_expr(ctx, operand, frame);
            if (!v) return v;
            return fit_to_subtype(ctx, std::move(*v), e.ty, frame);
        }
        case LxTag::Convert: {
            const Lx& operand = *e.get_if<lx::Convert>()->operand;
            EvalResult v = eval_expr(ctx, operand, frame);
            if (!v) return v;
            return convert_value(ctx, std::move(*v), operand.ty, e.ty, frame);
        }
        case LxTag::Attr:
            return eval_attribute(ctx, *e.get_if<lx::Attr>(), e.ty, frame);
        case LxTag::Allocator:
            return eval_allocator(ctx, e, frame);
        case LxTag::Conditional: {
            const auto& c = *e.get_if<lx::Conditional>();
            for (const auto& [cond, value] : c.arms) {
                EvalResult t = eval_expr(ctx, cond, frame);
                if (!t) return t;
                if (truth(*t)) return eval_expr(ctx, value, frame);
            }
            return eval_expr(ctx, *c.otherwise, frame);
        }
        case LxTag::Here:
            return eval_call_site(ctx, e, *e.get_if<lx::Here>(), frame);
        case LxTag::External: {
            EvalResult object = resolve_external(ctx, e, frame);
            if (!object) return object;
            EvalResult v = object_value(ctx, std::move(*object));
            if (!v || !v->is_array()) return v;
            return fit_to_subtype(ctx, std::move(*v), e.ty, frame);
        }
        case LxTag::Prog:
            return eval_prog(ctx, *e.get_if<lx::ProgNode>(), frame);
        case LxTag::ParamConversion:
            return eval_expr(ctx, *e.get_if<lx::ParamConversion>()->value, frame);
        case LxTag::FormalValue:
            if (!frame.formal_value) return fail("a formal conversion outside a call");
            return *frame.formal_value;
    }
    VEXA_CHECK(false, "an expression of an unknown kind");
    return fail("");
}

}  // namespace

EvalResult eval_expr(ExecCtx& ctx, const Lx& e, Frame& frame) {
    switch (e.tag()) {
        case LxTag::Const:
            return e.get_if<lx::Const>()->value;
        case LxTag::Local: {
            const std::optional<Value>& v = scope_slot(*frame.scope, e.get_if<lx::Local>()->slot);
            if (v && (v->is_int() || v->is_real())) return *v;
            break;
        }
        case LxTag::Binary:
            return eval_binary(ctx, e, frame);
        case LxTag::Concat:
            return eval_concat(ctx, e.get_if<lx::Concat>()->parts, e.ty, frame);
        case LxTag::Index:
            if (std::optional<EvalResult> part = eval_signal_part(ctx, e, frame))
                return std::move(*part);
            return eval_index(ctx, *e.get_if<lx::Index>(), frame);
        case LxTag::Prog:
            return eval_prog(ctx, *e.get_if<lx::ProgNode>(), frame);
        case LxTag::Call: {
            // A call with a plan made: no predefined operation, no method.
            const auto& c = *e.get_if<lx::Call>();
            if (!c.object && c.plan && c.plan->cell.filled() && *c.plan->cell.value)
                return eval_function_call(ctx, e, c, frame);
            break;
        }
        default:
            break;
    }
    return eval_full(ctx, e, frame);
}

// ---------------------------------------------------------------------------------------------
// Ranges

RangeResult eval_range(ExecCtx& ctx, const LRange& r, Frame& frame) {
    if (const auto* x = std::get_if<lx::Explicit>(&r.kind)) {
        EvalResult l = eval_expr(ctx, x->left, frame);
        if (!l) return fail(std::move(l.error()));
        EvalResult h = eval_expr(ctx, x->right, frame);
        if (!h) return fail(std::move(h.error()));
        return RangeValue{as_int(*l), x->dir, as_int(*h)};
    }
    if (const auto* x = std::get_if<lx::OfArray>(&r.kind)) {
        EvalResult p = eval_attribute_prefix(ctx, x->prefix, frame);
        if (!p) return fail(std::move(p.error()));
        if (std::optional<Value> v = descend_dimensions(std::move(*p), x->dim)) {
            RangeValue b = array_bounds(as_array(*v));
            return x->reverse ? reversed(b) : b;
        }
        auto rs = array_index_ranges(ctx, x->prefix.ty, frame);
        if (!rs) return fail(std::move(rs.error()));
        if (x->dim >= rs->size()) return fail("the prefix has no such dimension");
        RangeValue b = (*rs)[x->dim];
        return x->reverse ? reversed(b) : b;
    }
    if (const auto* x = std::get_if<lx::OfType>(&r.kind)) {
        RangeValue b;
        if (x->dim == 0) {
            auto tr = type_range(ctx, x->ty, frame);
            if (!tr) return fail(std::move(tr.error()));
            if (!*tr) return fail("the type has no range");
            b = **tr;
        } else {
            auto rs = array_index_ranges(ctx, x->ty, frame);
            if (!rs) return fail(std::move(rs.error()));
            if (x->dim >= rs->size()) return fail("the type has no such dimension");
            b = (*rs)[x->dim];
        }
        return x->reverse ? reversed(b) : b;
    }
    const auto& x = std::get<lx::RecordRange>(r.kind);
    EvalResult v = eval_expr(ctx, x.value, frame);
    if (!v) return fail(std::move(v.error()));
    if (!v->is_record() || v->fields().size() != 3) return fail("a range record has three elements");
    const auto& f = v->fields();
    return RangeValue{as_int(f[0]), as_int(f[2]) != 0 ? Dir::Downto : Dir::To, as_int(f[1])};
}

}  // namespace vexa::sim
