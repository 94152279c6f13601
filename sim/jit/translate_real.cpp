/*
 * Lowers floating-point expressions to JIT instructions and evaluates the resulting runtime
 * operations. A double travels as its 64-bit pattern in an ordinary integer word, so constants,
 * variables and operands share one representation. The translate functions walk an expression
 * recursively, emit through the RealHost and return the variable holding the result, or nothing
 * when a part has no translation. What they emit as Rt instructions has its operand layout decoded
 * again in real_operation, so an emitter and its case there must change together. An empty result
 * from real_operation leaves the operation to the interpreter.
 */
#include "sim/jit/translate_real.h"

#include <bit>
#include <cmath>
#include <limits>

#include "jit/runtime_symbols.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/native.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/jit/static_eval.h"
#include "sim/lower.h"
#include "sim/predefined.h"
#include "sim/scalar.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

// rt() turns an OpKind into a runtime opcode by a plain cast, so the two numberings must agree;
// these stop the build if they drift.
static_assert(static_cast<uint8_t>(OpKind::RealArith) == rt_op::kRealArith);
static_assert(static_cast<uint8_t>(OpKind::RealCmp) == rt_op::kRealCmp);
static_assert(static_cast<uint8_t>(OpKind::RealOfInt) == rt_op::kRealOfInt);
static_assert(static_cast<uint8_t>(OpKind::IntOfReal) == rt_op::kIntOfReal);
static_assert(static_cast<uint8_t>(OpKind::RealCheck) == rt_op::kRealCheck);

RtOp rt(OpKind k) { return RtOp{static_cast<uint8_t>(k)}; }

// Keeps the exact pattern, sign of zero included: 1.0 becomes 0x3FF0000000000000, not the integer
// 1.
int64_t bits(double d) { return std::bit_cast<int64_t>(d); }

// Emits an operation that yields a value, into a fresh variable that is returned. Operands not
// passed stay default.
uint32_t emit_rt(RealHost& h, OpKind op, JitOperand a0, JitOperand a1 = {}, JitOperand a2 = {}) {
    const uint32_t t = h.real_new_var();
    h.real_emit(inst::Rt{rt(op), t, {a0, a1, a2, JitOperand{}, JitOperand{}, JitOperand{}}});
    return t;
}

// The `RealArith` code of a predefined arithmetic operator; none for the others.
std::optional<int64_t> arith_code(PredefOp op) {
    switch (op) {
        case PredefOp::Add: return real_code::kAdd;
        case PredefOp::Sub: return real_code::kSub;
        case PredefOp::Mul: return real_code::kMul;
        case PredefOp::Div: return real_code::kDiv;
        case PredefOp::Pow: return real_code::kPow;
        case PredefOp::Neg: return real_code::kNeg;
        case PredefOp::Abs: return real_code::kAbs;
        default: return std::nullopt;
    }
}

// The predefined operator a call names, with its one operand; none for another call.
std::optional<std::pair<PredefOp, const Lx*>> unary_predefined(const sema::Db& db, const lx::Call& c) {
    if (c.object || c.args.size() != 1 || !c.func.valid()) return std::nullopt;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || !sub->is_predefined()) return std::nullopt;
    const auto* arg = std::get_if<lx::ValueArg>(&c.args[0].kind);
    if (!arg) return std::nullopt;
    // The pointer refers into the call's own argument, so it is valid only as long as the call
    // node is.
    return std::make_pair(sub->body.op, &arg->value);
}

// True when no finite double lies outside the range, which makes a check pointless. A range from
// 0.0 up to the largest double does not qualify, and a NaN bound gives false.
bool covers_all_finite(double lo, double hi) {
    return lo <= -std::numeric_limits<double>::max() && hi >= std::numeric_limits<double>::max();
}

}  // namespace

// Gives the RealFn number of a one-argument native real function, which RealMath later takes as
// its first operand.
std::optional<uint8_t> real_native_function(Interp& interp, const Lx& e) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->object || !c->func.valid() || c->args.size() != 1 || !interp.db) return std::nullopt;
    const std::vector<uint32_t>& kinds = interp.call_caches.native_kinds;
    const bool known = c->func.value < kinds.size() && (kinds[c->func.value] & 0xFF) != kNativeUnknown;
    // With native_log on, a function whose kind is not yet cached is declined before native_kind
    // is asked.
    if (!known && engine_switches().native_log) return std::nullopt;
    const NativeKind k = NativeKind::from_word(native_kind(interp, c->func));
    // Sqrt is the last function accepted; the RealMath case of real_operation tests the same
    // limit.
    if (k.tag != NativeKind::Real || k.b1 > static_cast<uint8_t>(RealFn::Sqrt)) return std::nullopt;
    return k.b1;
}

std::optional<double> static_real_of(ExecCtx& ctx, const Lx& e, Frame& frame) {
    std::optional<Value> v = static_scalar_value(ctx, e, frame);
    if (!v || !v->is_real()) return std::nullopt;
    return v->real_value();
}

std::optional<RealHost::RealBounds> static_real_bounds(ExecCtx& ctx, TypeId t, Frame& frame) {
    std::optional<RealRangeValue> r = static_real_range(ctx, t, frame);
    if (!r) return std::nullopt;
    // A descending range has its bounds swapped: 10.0 downto 0.0 gives low 0.0 and high 10.0. The
    // left bound, 10.0, is kept apart because emit_real_default needs it.
    const bool up = r->dir == Dir::To;
    return RealHost::RealBounds{up ? r->left : r->right, up ? r->right : r->left, r->left};
}

// Looks at the base type, so subtypes count too. An invalid id is answered false before any
// lookup.
bool is_real_class(const sema::Db& db, TypeId t) {
    return t.valid() && sema::is_floating_class_type(db, sema::base_type(db, t));
}

// Only variables and constants count; other object classes in the slots are passed over.
bool has_real_locals(const sema::Db& db, const Code& code) {
    if (!code.slots) return false;
    for (const DeclId d : code.slots->order) {
        const auto* o = db.decls[d].get_if<sema::ObjectData>();
        if (o && (o->cls == sema::ObjectClass::Variable || o->cls == sema::ObjectClass::Constant) &&
            is_real_class(db, o->type))
            return true;
    }
    return false;
}

// An empty result does not undo what was emitted: if the right operand of an addition fails, the
// instructions for the left one have already gone to the host.
std::optional<uint32_t> translate_real_expr(RealHost& h, const Lx& e) {
    const sema::Db& db = h.real_db();
    if (!is_real_class(db, e.ty)) return std::nullopt;
    // Anything that can be evaluated now becomes a single constant. Constants and locals skip this
    // step and go to their own cases.
    if (e.tag() != LxTag::Const && e.tag() != LxTag::Local)
        if (std::optional<double> v = h.real_static(e)) {
            const uint32_t t = h.real_new_var();
            h.real_emit(inst::Const{t, bits(*v)});
            return t;
        }
    switch (e.tag()) {
        case LxTag::Const: {
            const Value& v = e.get_if<lx::Const>()->value;
            if (!v.is_real()) return std::nullopt;
            const uint32_t t = h.real_new_var();
            h.real_emit(inst::Const{t, bits(v.real_value())});
            return t;
        }
        case LxTag::Signal:
            return h.real_signal(e);
        case LxTag::Field:
        case LxTag::Index:
            return h.real_part(e);
        case LxTag::Local: {
            std::optional<uint32_t> v = h.real_local(e.get_if<lx::Local>()->slot);
            if (!v) return std::nullopt;
            const uint32_t t = h.real_new_var();
            // The copy gives the expression its own variable, so a later write to the local does
            // not change the value read here.
            h.real_emit(inst::Copy{t, *v});
            return t;
        }
        case LxTag::Binary: {
            const auto& b = *e.get_if<lx::Binary>();
            std::optional<int64_t> code = arith_code(b.op);
            // Negation and absolute value have codes but take one operand, so they are accepted
            // only in the Call case.
            if (!code || *code == real_code::kNeg || *code == real_code::kAbs) return std::nullopt;
            std::optional<uint32_t> x = translate_real_expr(h, *b.a);
            if (!x) return std::nullopt;
            // The exponent of `**` is an integer.
            std::optional<uint32_t> y = *code == real_code::kPow ? h.real_int_operand(*b.b) : translate_real_expr(h, *b.b);
            if (!y) return std::nullopt;
            // The code goes first, then the operands. For a power the third word is a plain
            // integer: in 2.0 ** 3 it is 3, not the bit pattern of 3.0.
            return emit_rt(h, OpKind::RealArith, JitOperand::imm(*code), JitOperand::var(*x), JitOperand::var(*y));
        }
        case LxTag::Call: {
            auto u = unary_predefined(db, *e.get_if<lx::Call>());
            if (!u) {
                // A math_real function of a native form: computed by the runtime, its errors
                // (sqrt of a negative) the package body's.
                std::optional<uint8_t> fn = h.real_native(e);
                // A call that is neither a predefined unary operator nor a native function is left
                // to the host.
                if (!fn) return h.real_call(e);
                const auto& c = *e.get_if<lx::Call>();
                const auto* arg = fn && c.args.size() == 1 ? std::get_if<lx::ValueArg>(&c.args[0].kind) : nullptr;
                std::optional<uint32_t> x = arg ? translate_real_expr(h, arg->value) : std::nullopt;
                if (!x) return std::nullopt;
                return emit_rt(h, OpKind::RealMath, JitOperand::imm(*fn), JitOperand::var(*x));
            }
            std::optional<uint32_t> x = translate_real_expr(h, *u->second);
            // Unary plus needs no instruction; the operand's variable is the result.
            if (!x || u->first == PredefOp::Pos) return x;
            if (u->first != PredefOp::Neg && u->first != PredefOp::Abs) return std::nullopt;
            return emit_rt(h, OpKind::RealArith, JitOperand::imm(*arith_code(u->first)), JitOperand::var(*x));
        }
        case LxTag::Convert: {
            // A conversion to a floating type checks no range.
            const Lx& operand = *e.get_if<lx::Convert>()->operand;
            if (is_real_class(db, operand.ty)) return translate_real_expr(h, operand);
            if (!sema::is_integer_class_type(db, sema::base_type(db, operand.ty))) return std::nullopt;
            std::optional<uint32_t> i = h.real_int_operand(operand);
            if (!i) return std::nullopt;
            // The integer is the first operand here, since this operation has no code word in
            // front.
            return emit_rt(h, OpKind::RealOfInt, JitOperand::var(*i));
        }
        case LxTag::Qualified: {
            std::optional<uint32_t> v = translate_real_expr(h, *e.get_if<lx::Qualified>()->operand);
            // The check is emitted after the operand and leaves the value as it is, so the same
            // variable is returned. Unknown bounds make the whole expression untranslatable.
            if (!v || !emit_real_range_check(h, *v, e.ty)) return std::nullopt;
            return v;
        }
        default:
            return std::nullopt;
    }
}

// Handles the two forms that take reals but yield a non-real word: comparisons and conversions to
// an integer type. Other forms return {}; a matching form whose parts cannot be translated returns
// {254, 0}.
RealOperand translate_real_operand_expr(RealHost& h, const Lx& e) {
    const sema::Db& db = h.real_db();
    if (const auto* b = e.get_if<lx::Binary>()) {
        // Relies on the comparison operators being numbered up to Ge, with the arithmetic ones
        // above.
        if (b->op > PredefOp::Ge || !is_real_class(db, b->a->ty) || !is_real_class(db, b->b->ty)) return {};
        std::optional<uint32_t> x = translate_real_expr(h, *b->a);
        std::optional<uint32_t> y = x ? translate_real_expr(h, *b->b) : std::nullopt;
        if (!y) return {254, 0};
        // The operator's number is the offset from kEq, and real_operation subtracts kEq again:
        // number 2 arrives there as case 2, x < y. Reordering PredefOp would change which
        // comparison runs.
        const int64_t code = real_code::kEq + static_cast<int64_t>(b->op);
        return {0, emit_rt(h, OpKind::RealCmp, JitOperand::imm(code), JitOperand::var(*x), JitOperand::var(*y))};
    }
    if (const auto* c = e.get_if<lx::Convert>()) {
        if (!is_real_class(db, c->operand->ty) || !sema::is_integer_class_type(db, sema::base_type(db, e.ty))) return {};
        // The bounds are fetched first, so nothing is emitted when they are unknown.
        std::optional<std::pair<int64_t, int64_t>> range = h.real_int_bounds(e.ty);
        std::optional<uint32_t> x = range ? translate_real_expr(h, *c->operand) : std::nullopt;
        if (!x) return {254, 0};
        const uint32_t i = emit_rt(h, OpKind::IntOfReal, JitOperand::var(*x));
        // The check applies to the rounded integer, not the real: 10.4 converted to a type with
        // range 0 to 10 becomes 10 and passes.
        h.real_emit(inst::Check{i, range->first, range->second, e.ty.value, true});
        return {0, i};
    }
    return {};
}

// False means the bounds are unknown. True means the value is covered, either by an emitted check
// or because the range admits every finite double.
bool emit_real_range_check(RealHost& h, uint32_t v, TypeId t) {
    std::optional<RealHost::RealBounds> r = h.real_bounds(t);
    if (!r) return false;
    if (covers_all_finite(r->low, r->high)) return true;
    // The instruction has no result variable. Both bounds travel as bit patterns, followed by the
    // type's id.
    h.real_emit(inst::Rt{rt(OpKind::RealCheck), std::nullopt,
                         {JitOperand::var(v), JitOperand::imm(bits(r->low)), JitOperand::imm(bits(r->high)),
                          JitOperand::imm(t.value), JitOperand{}, JitOperand{}}});
    return true;
}

// The default is the left bound, not the lowest value: for 10.0 downto 0.0 it is 10.0.
std::optional<uint32_t> emit_real_default(RealHost& h, TypeId t) {
    std::optional<RealHost::RealBounds> r = h.real_bounds(t);
    if (!r) return std::nullopt;
    const uint32_t v = h.real_new_var();
    h.real_emit(inst::Const{v, bits(r->left)});
    return v;
}

std::optional<uint64_t> real_operation(OpKind op, uint64_t a0, uint64_t a1, uint64_t a2) {
    const auto word = [](double d) { return std::bit_cast<uint64_t>(d); };
    // Both words are decoded up front, though some operations hold an integer there or nothing.
    // This only reinterprets bits, and such cases read the raw word instead.
    const double x = std::bit_cast<double>(a1);
    const double y = std::bit_cast<double>(a2);
    switch (op) {
        case OpKind::RealArith: {
            double r = 0;
            switch (static_cast<int64_t>(a0)) {
                case real_code::kAdd: r = x + y; break;
                case real_code::kSub: r = x - y; break;
                case real_code::kMul: r = x * y; break;
                case real_code::kDiv:
                    // Negative zero compares equal to 0.0, so it is caught here as well.
                    if (y == 0.0) return std::nullopt;
                    r = x / y;
                    break;
                case real_code::kPow: r = real_pow(x, static_cast<int64_t>(a2)); break;
                case real_code::kNeg: r = -x; break;
                case real_code::kAbs: r = std::fabs(x); break;
                default: return std::nullopt;
            }
            // Overflow and NaN give no value: 1e308 * 10.0 is infinite and ends here.
            if (!std::isfinite(r)) return std::nullopt;
            return word(r);
        }
        // The result is the word 1 or 0. Cases 1, 3 and 5 are negations, so a NaN operand makes
        // them true; writing case 3 as x <= y would make it false.
        case OpKind::RealCmp:
            switch (static_cast<int64_t>(a0) - real_code::kEq) {
                case 0: return x == y;
                case 1: return !(x == y);
                case 2: return x < y;
                case 3: return !(x > y);
                case 4: return x > y;
                case 5: return !(x < y);
                default: return std::nullopt;
            }
        case OpKind::RealOfInt:
            // Integers beyond 2^53 in magnitude may be rounded: 2^53 + 1 has no exact double.
            return word(static_cast<double>(static_cast<int64_t>(a0)));
        // The number is tested before the cast, so only functions up to Sqrt are called.
        case OpKind::RealMath: {
            // The native form's result; none (a negative's root) leaves the call to the body.
            std::optional<double> r =
                a0 <= static_cast<uint64_t>(RealFn::Sqrt)
                    ? call_math_real(static_cast<RealFn>(a0), std::bit_cast<double>(a1), false, 0.0)
                    : std::nullopt;
            if (!r) return std::nullopt;
            return word(*r);
        }
        case OpKind::IntOfReal:
            // No target range is tested here; the Check emitted after the conversion does that.
            return static_cast<uint64_t>(real_to_int_round(std::bit_cast<double>(a0)));
        // With a0 = 10 and a1 = 2.5, a2 = 0 gives 25 and a2 = 1 gives 4.
        case OpKind::PhysReal: {
            // A physical word `a0` times (a2 0) or divided by (a2 1) REAL `a1`, as the interpreter
            // computes it; its errors are the interpreter's.
            EvalResult r = eval_arith(a2 == 1 ? PredefOp::Div : PredefOp::Mul, Value::of_int(static_cast<int64_t>(a0)),
                                      Value::of_real(x), false);
            if (!r || !r->is_int()) return std::nullopt;
            return static_cast<uint64_t>(r->int_value());
        }
        default:
            // RealCheck's failure and every other operation: the interpreter's.
            return std::nullopt;
    }
}

}  // namespace vexa::sim
