#include "sim/jit/calls.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <variant>

#include <fmt/format.h>

#include "sim/code.h"
#include "sim/interp/eval.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/native.h"
#include "sim/interp/protected.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/switches.h"
#include "sim/jit/bytes.h"
#include "sim/jit/compile.h"
#include "sim/jit/flat.h"
#include "sim/jit/inline.h"
#include "sim/jit/records.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/units.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

const Lx* argument_expr(const LArg& a) {
    if (const auto* x = std::get_if<lx::ValueArg>(&a.kind)) return &x->value;
    if (const auto* y = std::get_if<lx::ActualArg>(&a.kind); y && y->actual) return y->actual.get();
    return nullptr;
}

// An array argument's words: its address as parameter `i`'s word, its bounds, direction and
// length as the four words from `words` on.
void place_array_words(std::array<uint32_t, 64>& args, size_t i, size_t words, const ByteArgWords& a) {
    args[i] = a.ptr;
    args[words] = a.left;
    args[words + 1] = a.right;
    args[words + 2] = a.asc;
    args[words + 3] = a.len;
}

// The plan of call `c`, made here as the interpreter's first evaluation of the call makes it;
// with the native log on, a callee of an IEEE package waits for the interpreter (its native
// selection's log lines keep their place in the run).
const CallPlan* call_plan(ExecCtx& ctx, const lx::Call& c, Frame& frame) {
    if (!c.plan) return nullptr;
    auto& cell = c.plan->cell;
    if (!cell.filled()) {
        if (engine_switches().native_log && ieee_package_name(ctx.interp, c.func)) return nullptr;
        std::optional<Rc<CallPlan>> made = compile_call_target(ctx, c.func, c.args, frame);
        if (!cell.filled()) {
            if (made) ctx.interp.filled_plans.push_back(c.plan);
            cell.value.emplace(std::move(made));
        }
    }
    const std::optional<Rc<CallPlan>>& planned = *cell.value;
    return planned ? &**planned : nullptr;
}

uint32_t word_const(CallHost& h, int64_t v) {
    const uint32_t t = h.call_new_var();
    h.call_emit(jit::inst::Const{t, v});
    return t;
}

// A byte-array argument: the variables of its address, left bound, ascending flag and length,
// and the length the callee is compiled for.
struct ByteArgument {
    uint32_t ptr = 0, left = 0, asc = 0, len = 0;
    uint64_t n = 0;
};

// The bounds the value of byte expression `e` has whatever it holds: an element or field of a
// composite whose element subtype has a static index range, or a vector logical operator or
// conversion (to_x01 ...) of std_logic_1164 (its result is `1 to n`).
std::optional<std::pair<int64_t, bool>> known_byte_bounds(CallHost& h, const Lx& e) {
    if (e.get_if<lx::Field>() || e.get_if<lx::Index>()) {
        auto r = cached_scalar_range(h.call_ctx(), e.ty, h.call_frame());
        if (!r || r->fast_kind != 2 || r->dir > 1) return std::nullopt;
        return std::pair{r->fast_a, r->dir == 0};
    }
    if (const auto* c = e.get_if<lx::Call>(); c && !c->object) {
        const uint32_t w = native_kind(h.call_ctx().interp, c->func);
        if ((w & 0xFF) == kNativeNone) return std::nullopt;
        const NativeKind k = NativeKind::from_word(w);
        if (k.tag == NativeKind::LogicV || k.tag == NativeKind::NotV || k.tag == NativeKind::ConvertV)
            return std::pair{int64_t{1}, true};
    }
    return std::nullopt;
}

// Whether byte expression `e` is a call of numeric_std's to_unsigned, to_signed or resize: a
// result that is not null is `length - 1 downto 0`.
bool sized_numeric_result(CallHost& h, const Lx& e) {
    const auto* c = e.get_if<lx::Call>();
    if (!c || c->object) return false;
    const uint32_t w = native_kind(h.call_ctx().interp, c->func);
    if ((w & 0xFF) == kNativeNone) return false;
    const NativeKind k = NativeKind::from_word(w);
    return k.tag == NativeKind::ToUnsigned || k.tag == NativeKind::ToSigned || k.tag == NativeKind::ResizeU ||
           k.tag == NativeKind::ResizeS;
}

// The bounds of a concatenation of byte type `t` that is not null: its index subtype's left bound
// and direction (only a concatenation of two null arrays keeps the right one's bounds).
std::optional<std::pair<int64_t, bool>> concat_bounds(CallHost& h, TypeId t) {
    const TypeRow& row = h.call_ctx().interp.run_types[t];
    if (!row.is_array() || row.dims != 1) return std::nullopt;
    auto r = cached_scalar_range(h.call_ctx(), row.index, h.call_frame());
    if (!r || r->dir > 1) return std::nullopt;
    return std::pair{r->left, r->dir == 0};
}

std::vector<std::pair<uint32_t, int64_t>> fixed_scalar_args(BytesHost& b, const lx::Call& c, const CallPlan& plan);
FunctionUnitState& array_result_unit(JitUnits& units, const void* code, const void* scope,
                                     std::vector<std::pair<uint32_t, int64_t>> fixed);

// The local a conversion of whole byte-array local `e` to an unconstrained type of the same
// element and index types reads: the value keeps its bounds and bytes. Null for anything else.
const lx::Local* converted_local(CallHost& h, const sema::Db& db, const Lx& e) {
    const auto* cv = e.get_if<lx::Convert>();
    const auto* l = cv ? cv->operand->get_if<lx::Local>() : nullptr;
    if (!l || !is_byte_value_type(db, cv->operand->ty)) return nullptr;
    const RunTypes& types = h.call_ctx().interp.run_types;
    const TypeRow& to = types[e.ty];
    const TypeRow& from = types[cv->operand->ty];
    if (!to.is_array() || !from.is_array() || to.dims != 1 || from.dims != 1 || types.constraint_of(to)) return nullptr;
    const TypeRow& to_base = types[to.base];
    const TypeRow& from_base = types[from.base];
    if (to_base.index != from_base.index ||
        sema::base_type(db, to_base.element) != sema::base_type(db, from_base.element))
        return nullptr;
    return l;
}

// The bounds of the byte-array result of call `c`, which this code has just made: its callee's
// code gives them at every return (`JitUnits::bounded_results`) and the last call emitted in the
// block is that code's. The variables of the left bound and of the direction (1 ascending);
// none when the call was not made so.
std::optional<std::pair<uint32_t, uint32_t>> call_result_bounds(CallHost& h, const lx::Call& c) {
    ExecCtx& ctx = h.call_ctx();
    BytesHost* bytes = h.call_bytes();
    if (c.object || !bytes || !ctx.interp.jit_units || !c.plan || !c.plan->cell.filled()) return std::nullopt;
    const std::optional<Rc<CallPlan>>& planned = *c.plan->cell.value;
    if (!planned || (*planned)->native_word || !(*planned)->code) return std::nullopt;
    const CallPlan& plan = **planned;
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = array_result_unit(units, plan.code.get(), h.call_frame().decl_scope.get(),
                                             fixed_scalar_args(*bytes, c, plan));
    // Code still being compiled in the background is checked where the call returns: a return
    // that gave no bounds gives this call up.
    const bool pending = u.state == FunctionUnitState::State::Pending && h.call_length_give_up();
    if (!u.slot || (!pending && (u.state != FunctionUnitState::State::Compiled || u.resumable ||
                                 !units.bounded_results.contains(u.unit) || !units.result_lengths.contains(u.unit))))
        return std::nullopt;
    const auto& insts = h.call_func().blocks[h.call_block()].insts;
    const jit::inst::DCall* last = nullptr;
    for (auto it = insts.rbegin(); it != insts.rend() && !last; ++it) last = std::get_if<jit::inst::DCall>(&*it);
    if (!last || last->slot != static_cast<int64_t>(reinterpret_cast<uintptr_t>(u.slot))) return std::nullopt;
    const uint32_t left = h.call_new_var(), asc = h.call_new_var();
    if (pending) {
        const uint32_t given = h.call_new_var(), none = h.call_new_var();
        h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::ResultBoundsTake)}, given, {jit::JitOperand::imm(4)}});
        h.call_emit(jit::inst::Bin{jit::JitBinOp::Eq, none, given, word_const(h, 0)});
        h.call_emit(jit::inst::FailIf{none, jit::RtOp{static_cast<uint8_t>(OpKind::LengthGiveUp)}, {}});
    }
    h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::ResultBoundsTake)}, left, {jit::JitOperand::imm(3)}});
    h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::ResultBoundsTake)}, asc, {jit::JitOperand::imm(2)}});
    return std::pair{left, asc};
}

// The words of byte-array argument `e` of a formal checked by `k`: a whole local as it is now;
// a slice with static bounds, a constant or a whole signal with the bounds known here; a
// concatenation that is not null; any other byte expression for a constrained formal, whose
// bounds the argument takes. A length other
// than a constrained formal's gives the call to the interpreter, which reports it.
std::optional<ByteArgument> byte_argument(CallHost& h, const sema::Db& db, const Lx& e, const ParamCheck& k) {
    const auto* fit = std::get_if<check::Array>(&k);
    if (!fit && !std::holds_alternative<check::Pass>(k)) return std::nullopt;
    BytesHost* bh = h.call_bytes();
    if (!bh || !is_byte_value_type(db, e.ty)) return std::nullopt;
    ByteArgument a;
    const auto* local = e.get_if<lx::Local>();
    if (!local) local = converted_local(h, db, e);
    if (std::optional<uint32_t> n = local ? h.call_bytes_length(local->slot) : std::nullopt) {
        a.n = *n;
        if (std::optional<std::array<uint32_t, 4>> w = bh->bytes_view(local->slot)) {
            a.ptr = (*w)[0];
            a.left = (*w)[1];
            a.len = (*w)[2];
            a.asc = (*w)[3];
        } else {
            a = {h.call_new_var(), h.call_new_var(), h.call_new_var(), h.call_new_var(), *n};
            h.call_emit(jit::inst::View{local->slot, a.ptr, a.left, a.asc, a.len, false});
        }
    } else {
        std::optional<int64_t> left;
        bool up = true;
        std::optional<ByteValue> v;
        if (const auto* x = e.get_if<lx::Slice>()) {
            const auto* r = x->range ? std::get_if<lx::Explicit>(&x->range->kind) : nullptr;
            // A bound at a generate parameter or generic is the running instance's.
            if (r) left = bh->bytes_static_int(r->left);
            if (r && !left) left = bh->bytes_instance_int(r->left);
            up = r && r->dir == Dir::To;
        } else if (const auto* c = e.get_if<lx::Const>(); c && c->value.is_array()) {
            left = c->value.array().left;
            up = c->value.array().dir == Dir::To;
        } else if (const auto* str = e.get_if<lx::Str>(); str && str->bytes) {
            // A literal's bounds come from its subtype; one of a subtype known only at run time
            // is not kept.
            EvalResult lit = eval_expr(h.call_ctx(), e, h.call_frame());
            if (!lit || !lit->is_array() || !str->bytes->cache.filled()) return std::nullopt;
            left = lit->array().left;
            up = lit->array().dir == Dir::To;
        } else if (e.get_if<lx::Signal>()) {
            std::optional<SignalBytes> s = bh->bytes_signal(e);
            if (!s || !s->sliceable) return std::nullopt;
            left = s->left;
            up = s->ascending;
            v = s->v;
        } else if (std::optional<std::pair<int64_t, bool>> b = known_byte_bounds(h, e)) {
            left = b->first;
            up = b->second;
        }
        const bool concat = !left && !fit && e.get_if<lx::Concat>();
        const bool sized = !left && !fit && !concat && sized_numeric_result(h, e);
        const auto* call = !left && !fit && !concat && !sized ? e.get_if<lx::Call>() : nullptr;
        if (!left && !fit && !concat && !sized && !call) return std::nullopt;
        if (!v) v = translate_bytes_value(*bh, e);
        if (!v || h.call_bytes_failed()) return std::nullopt;
        if (sized) {
            // A null result's bounds are the package's own.
            if (v->len == 0) return std::nullopt;
            left = static_cast<int64_t>(v->len) - 1;
            up = false;
        }
        if (call) {
            // A call's result of bounds its callee's code gives.
            std::optional<std::pair<uint32_t, uint32_t>> b = call_result_bounds(h, *call);
            if (!b) return std::nullopt;
            a.ptr = v->ptr;
            a.n = v->len;
            a.len = word_const(h, v->len);
            a.left = b->first;
            a.asc = b->second;
            return a;
        }
        if (concat) {
            // Its length is the translated one: a concatenation of another gives the call up.
            std::optional<std::pair<int64_t, bool>> b = v->len > 0 ? concat_bounds(h, e.ty) : std::nullopt;
            if (!b) return std::nullopt;
            left = b->first;
            up = b->second;
        }
        a.ptr = v->ptr;
        a.n = v->len;
        a.len = word_const(h, v->len);
        a.left = word_const(h, left.value_or(0));
        a.asc = word_const(h, up ? 1 : 0);
    }
    if (fit) {
        if (fit->len > UINT32_MAX) return std::nullopt;
        const uint32_t other = h.call_new_var();
        h.call_emit(jit::inst::Bin{jit::JitBinOp::Ne, other, a.len, word_const(h, static_cast<int64_t>(fit->len))});
        h.call_emit(jit::inst::FailIf{other, jit::RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        a.left = word_const(h, fit->left);
        a.asc = word_const(h, fit->dir == Dir::To ? 1 : 0);
        a.n = fit->len;
    }
    return a;
}

}  // namespace

std::optional<uint32_t> default_argument(CallHost& h, const lx::Call& c, const CallPlan& plan, size_t i) {
    // Only an omitted actual: a fixed argument (a signal) has no expression here either.
    if (i < c.args.size()) {
        const auto* y = std::get_if<lx::ActualArg>(&c.args[i].kind);
        if (!y || y->actual) return std::nullopt;
    }
    ExecCtx& ctx = h.call_ctx();
    const auto* o = ctx.interp.db->decls[plan.params[i].first].get_if<sema::ObjectData>();
    if (!o || !o->default_value) return std::nullopt;
    std::shared_ptr<const Lx> d = lowered_expr(ctx.interp, *o->default_value);
    std::optional<Value> v = d ? static_scalar_value(ctx, *d, h.call_frame()) : std::nullopt;
    if (!v || !v->is_int()) return std::nullopt;
    return word_const(h, v->int_value());
}

const Lx* call_argument(const lx::Call& c, size_t i) {
    return i < c.args.size() ? argument_expr(c.args[i]) : nullptr;
}

namespace {
// The word of integer argument `i` (an omitted one its formal's static default), checked
// against the formal's subtype: an argument outside it has the interpreter make the call and
// report it. None when it is not computed here.
std::optional<uint32_t> checked_int_argument(CallHost& h, const lx::Call& c, const CallPlan& plan, size_t i,
                                             const check::Int& k) {
    const Lx* x = call_argument(c, i);
    std::optional<uint32_t> v = x ? h.call_arg(*x) : default_argument(h, c, plan, i);
    if (v) h.call_emit(jit::inst::Check{*v, k.lo, k.hi, plan.params[i].second.value, true});
    return v;
}
}  // namespace

bool byte_formal(const sema::Db& db, const CallPlan& plan, size_t i) {
    const auto* o = db.decls[plan.params[i].first].get_if<sema::ObjectData>();
    return o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In &&
           is_byte_value_type(db, plan.params[i].second) &&
           (std::holds_alternative<check::Pass>(plan.checks[i]) || std::holds_alternative<check::Array>(plan.checks[i]));
}

std::optional<ByteArgWords> byte_argument_words(CallHost& h, const CallPlan& plan, size_t i, const Lx& e) {
    return byte_argument_words(h, plan.checks[i], e);
}

std::optional<ByteArgWords> byte_argument_words(CallHost& h, const ParamCheck& check, const Lx& e) {
    const sema::Db& db = *h.call_ctx().interp.db;
    std::optional<ByteArgument> a = byte_argument(h, db, e, check);
    if (!a || a->n > UINT32_MAX) return std::nullopt;
    // A null array is passed at address 1; the right bound follows from the others.
    ByteArgWords w;
    w.ptr = h.call_new_var();
    w.right = h.call_new_var();
    w.left = a->left;
    w.asc = a->asc;
    w.len = a->len;
    w.n = static_cast<uint32_t>(a->n);
    const uint32_t empty = h.call_new_var(), less = h.call_new_var(), up = h.call_new_var(), down = h.call_new_var();
    h.call_emit(jit::inst::Bin{jit::JitBinOp::Eq, empty, a->len, word_const(h, 0)});
    h.call_emit(jit::inst::Select{w.ptr, empty, word_const(h, 1), a->ptr});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, less, a->len, word_const(h, 1)});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapAdd, up, a->left, less});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, down, a->left, less});
    h.call_emit(jit::inst::Select{w.right, a->asc, up, down});
    return w;
}

namespace {
// A sample of the length a result of run-time length may take: the size argument's value now
// when it is a name or attribute read without effects; 0 otherwise.
uint32_t sample_length(CallHost& h, const Lx& size) {
    const LxTag t = size.tag();
    if (t != LxTag::Local && t != LxTag::Name && t != LxTag::Global && t != LxTag::Attr && t != LxTag::Const) return 0;
    EvalResult v = eval_expr(h.call_ctx(), size, h.call_frame());
    if (!v || !v->is_int() || v->int_value() < 0 || v->int_value() > 4096) return 0;
    return static_cast<uint32_t>(v->int_value());
}

// A result of `n` elements, `n - 1 downto 0`, that `fill` writes into an arena block: a size the
// operation refuses takes one byte until the operation gives up.
template <class Fill>
ByteArgWords sized_bits(CallHost& h, uint32_t n, std::optional<int64_t> fixed_size, const Lx& size, Fill fill) {
    const uint32_t small = h.call_new_var(), big = h.call_new_var(), bad = h.call_new_var(), bytes = h.call_new_var();
    h.call_emit(jit::inst::Bin{jit::JitBinOp::Lt, small, n, word_const(h, 1)});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::Gt, big, n, word_const(h, 4096)});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::Or, bad, small, big});
    h.call_emit(jit::inst::Select{bytes, bad, word_const(h, 1), n});
    ByteArgWords a;
    a.ptr = h.call_new_var();
    h.call_emit(jit::inst::Alloc{a.ptr, bytes});
    fill(a.ptr);
    a.len = n;
    a.left = h.call_new_var();
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, a.left, n, word_const(h, 1)});
    a.right = word_const(h, 0);
    a.asc = word_const(h, 0);
    a.n = fixed_size && *fixed_size >= 0 && *fixed_size <= 4096 ? static_cast<uint32_t>(*fixed_size)
                                                                : sample_length(h, size);
    return a;
}

// numeric_std's to_unsigned or to_signed of a length known only at run time (`IntBits`), into
// the byte arena: `size - 1 downto 0`.
std::optional<ByteArgWords> int_bits_words(CallHost& h, const lx::Call& c, std::optional<int64_t> fixed_size) {
    const uint32_t w = native_kind(h.call_ctx().interp, c.func);
    if ((w & 0xFF) == kNativeNone || c.args.size() != 2) return std::nullopt;
    const NativeKind k = NativeKind::from_word(w);
    if (k.tag != NativeKind::ToUnsigned && k.tag != NativeKind::ToSigned) return std::nullopt;
    const Lx* value = argument_expr(c.args[0]);
    const Lx* size = argument_expr(c.args[1]);
    const sema::Db& db = *h.call_ctx().interp.db;
    if (!value || !size || is_byte_value_type(db, value->ty) || !word_valued(db, value->ty)) return std::nullopt;
    std::optional<uint32_t> v = h.call_arg(*value);
    std::optional<uint32_t> n = !v ? std::nullopt : fixed_size ? word_const(h, *fixed_size) : h.call_arg(*size);
    if (!n) return std::nullopt;
    return sized_bits(h, *n, fixed_size, *size, [&](uint32_t ptr) {
        h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::IntBits)}, std::nullopt,
                                  {jit::JitOperand::var(ptr), jit::JitOperand::var(*v), jit::JitOperand::var(*n),
                                   jit::JitOperand::imm(k.tag == NativeKind::ToSigned ? 1 : 0)}});
    });
}

// numeric_std's resize of a length known only at run time (`ResizeBits`), into the byte arena:
// `size - 1 downto 0`.
std::optional<ByteArgWords> resize_words(CallHost& h, const lx::Call& c, std::optional<int64_t> fixed_size) {
    const uint32_t w = native_kind(h.call_ctx().interp, c.func);
    const NativeKind k = NativeKind::from_word(w);
    if (c.args.size() != 2 || (k.tag != NativeKind::ResizeU && k.tag != NativeKind::ResizeS)) return std::nullopt;
    const Lx* value = argument_expr(c.args[0]);
    const Lx* size = argument_expr(c.args[1]);
    const sema::Db& db = *h.call_ctx().interp.db;
    if (!value || !size || !is_byte_value_type(db, value->ty)) return std::nullopt;
    std::optional<ByteArgWords> v = byte_argument_words(h, ParamCheck{check::Pass{}}, *value);
    std::optional<uint32_t> n = !v ? std::nullopt : fixed_size ? word_const(h, *fixed_size) : h.call_arg(*size);
    if (!n) return std::nullopt;
    return sized_bits(h, *n, fixed_size, *size, [&](uint32_t ptr) {
        h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::ResizeBits)}, std::nullopt,
                                  {jit::JitOperand::var(ptr), jit::JitOperand::var(v->ptr), jit::JitOperand::var(v->len),
                                   jit::JitOperand::var(*n), jit::JitOperand::imm(k.tag == NativeKind::ResizeS ? 1 : 0)}});
    });
}
}  // namespace

std::optional<ByteArgWords> open_byte_argument_words(CallHost& h, const ParamCheck& check, const Lx& e,
                                                     std::optional<int64_t> fixed_size) {
    const auto* c = e.get_if<lx::Call>();
    const sema::Db* db = h.call_ctx().interp.db;
    if (!c || c->object || !db || !std::holds_alternative<check::Pass>(check) || !is_byte_value_type(*db, e.ty))
        return std::nullopt;
    if ((native_kind(h.call_ctx().interp, c->func) & 0xFF) != kNativeNone) {
        if (std::optional<ByteArgWords> r = resize_words(h, *c, fixed_size)) return r;
        return int_bits_words(h, *c, fixed_size);
    }
    auto take = [&](int64_t mode) {
        const uint32_t t = h.call_new_var();
        h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::ResultBoundsTake)}, t, {jit::JitOperand::imm(mode)}});
        return t;
    };
    // Bounds an earlier call left are not this call's.
    take(0);
    std::optional<OpenBytes> o = translate_open_array_call(h, *c, e.ty);
    if (!o) return std::nullopt;
    // Bounds read back after the call: a return without them would have the interpreter make
    // the call again, after the callee's code ran.
    if (!o->bounded) {
        h.call_refused(c->func, "its code's returns do not all give their bounds");
        return std::nullopt;
    }
    ByteArgWords w;
    w.left = take(1);
    w.asc = take(2);
    w.len = o->len;
    w.n = o->n;
    w.ptr = h.call_new_var();
    w.right = h.call_new_var();
    const uint32_t empty = h.call_new_var(), less = h.call_new_var(), up = h.call_new_var(), down = h.call_new_var();
    h.call_emit(jit::inst::Bin{jit::JitBinOp::Eq, empty, w.len, word_const(h, 0)});
    h.call_emit(jit::inst::Select{w.ptr, empty, word_const(h, 1), o->ptr});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, less, w.len, word_const(h, 1)});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapAdd, up, w.left, less});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, down, w.left, less});
    h.call_emit(jit::inst::Select{w.right, w.asc, up, down});
    return w;
}

// The longest array argument of a call whose callee compiles for it (from a sample of its length).
constexpr uint64_t kSampleArgumentLimit = uint64_t{1} << 24;

Value sample_byte_array(uint64_t n) {
    uint8_t* data = nullptr;
    Value v = new_byte_array(n, 0, Dir::To, data);
    if (n) std::memset(data, 0, n);
    return v;
}

std::optional<uint32_t> CallHost::call_bytes_length(uint32_t slot) {
    BytesHost* b = call_bytes();
    return b ? b->bytes_local_length(slot) : std::nullopt;
}

// Whether a callee entered with `callee` takes every integer array and record of `passed` as it
// is passed (records by the same layout).
bool same_entry(const EntryParams* callee, const EntryParams& passed) {
    if (!callee || callee->kinds.size() != passed.kinds.size()) return false;
    for (size_t i = 0; i < passed.kinds.size(); ++i) {
        if (passed.kinds[i] == 0) continue;
        if (callee->kinds[i] != passed.kinds[i]) return false;
        if (passed.kinds[i] == 3 && !same_layout(callee->layouts[i].get(), passed.layouts[i].get())) return false;
    }
    return true;
}

// The words of integer-array argument `e` for a formal checked by `k`, as a byte array's are
// passed: a constrained formal of another length gives the call to the interpreter, which
// reports it; the array takes the formal's bounds otherwise.
std::optional<ByteArgWords> word_argument_words(CallHost& h, const ParamCheck& k, const Lx& e) {
    std::optional<WordArrayArg> a = h.call_word_array(e);
    if (!a || a->n > UINT32_MAX) return std::nullopt;
    ByteArgWords w;
    w.ptr = a->ptr;
    w.left = a->left;
    w.asc = a->asc;
    w.len = a->len;
    w.n = static_cast<uint32_t>(a->n);
    if (const auto* fit = std::get_if<check::Array>(&k)) {
        if (fit->len > UINT32_MAX) return std::nullopt;
        const uint32_t other = h.call_new_var();
        h.call_emit(jit::inst::Bin{jit::JitBinOp::Ne, other, a->len, word_const(h, static_cast<int64_t>(fit->len))});
        h.call_emit(jit::inst::FailIf{other, jit::RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
        w.left = word_const(h, fit->left);
        w.asc = word_const(h, fit->dir == Dir::To ? 1 : 0);
        w.n = static_cast<uint32_t>(fit->len);
    }
    const uint32_t less = h.call_new_var(), up = h.call_new_var(), down = h.call_new_var();
    w.right = h.call_new_var();
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, less, w.len, word_const(h, 1)});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapAdd, up, w.left, less});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapSub, down, w.left, less});
    h.call_emit(jit::inst::Select{w.right, w.asc, up, down});
    return w;
}

namespace {

// A direct call made by compiled code: the variable of its result word, or of the address of
// the byte-array result `array_result` asks for, and that result's length.
struct DirectCall {
    uint32_t out = 0;
    uint32_t len = 0;
    // An open result (`JitUnits::open_results`): `out` holds the address of its bytes in the
    // byte arena, `open_len` their count, `mark` the arena's cursor before the call.
    bool open = false;
    uint32_t open_len = 0, mark = 0;
    // Every return of the callee's code gives its result's bounds (`JitUnits::bounded_results`).
    bool bounded = false;
};

// The caller's area a record result is written into, and its layout; with no layout, an
// integer array's of `length` elements (UINT32_MAX: the callee's code tells), the area taken
// here when `at` is UINT32_MAX.
struct RecordArea {
    std::shared_ptr<const FlatLayout> layout;
    uint32_t at = 0;
    uint32_t length = UINT32_MAX;
};

// The entry kind (`EntryParams`) of formal `i` of `plan` when it is an integer array (5) or a
// record (3) its compiled callee reads from its words; 0 otherwise.
uint8_t composite_formal(const sema::Db& db, const CallPlan& plan, size_t i) {
    const auto* o = db.decls[plan.params[i].first].get_if<sema::ObjectData>();
    if (!o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In) return 0;
    const TypeId t = plan.params[i].second;
    const sema::TypeDef& d = db.types[sema::base_type(db, t)];
    const ParamCheck& k = plan.checks[i];
    // A record formal whose subtype has a flat layout constrains every field as its type does:
    // any value of the type fits it (the caller's image is written by the callee's layout).
    if (d.kind() == sema::TypeKind::Record) return std::holds_alternative<check::Int>(k) ? 0 : 3;
    if (d.kind() != sema::TypeKind::Array || is_byte_value_type(db, t)) return 0;
    const auto& a = d.as<sema::ArrayDef>();
    if (a.indexes.size() != 1 || !word_valued(db, a.element)) return 0;
    return std::holds_alternative<check::Pass>(k) || std::holds_alternative<check::Array>(k) ? 5 : 0;
}

// Why a call of unit `u`, which has no code in its slot, is not made: from a process's code the
// runtime would make it through the interpreter, but not with a byte-array result, an impure
// callee or one that may report.
std::string without_code_why(const FunctionUnitState& u, bool from_process, bool array_result, bool impure,
                             bool reports) {
    std::string why = u.state == FunctionUnitState::State::Never ? "it is not compiled" : "its code is not ready";
    if (!from_process) return why;
    if (array_result) return why + ", and its byte-array result needs its code";
    if (impure) return why + ", and it is impure";
    if (reports) return why + ", and it may report";
    return why;
}

// Whether unit `u` is a function whose code is a frame form, which the interpreter's calls
// enter (not a method of the caller's object).
bool frame_form_callee(const FunctionUnitState& u, bool own) {
    return u.state == FunctionUnitState::State::Compiled && u.resumable && u.framed && !own && !u.result;
}

std::string frame_form_why(bool slow_path, bool impure, bool reports) {
    std::string why = "its code is a frame form";
    if (!slow_path) return why;
    if (impure) return why + ", and it is impure";
    if (reports) return why + ", and it may report";
    return why;
}

// A function returning a byte array is compiled for the values of the scalar arguments a call
// site fixes (literals, constants, generics): the lengths of its locals and result follow from
// them. Its code checks every length it relies on, so another value gives the call up.
inline constexpr uint32_t kFixedVersionsMax = 16;
// A body whose versions fail to compile (for reasons their values do not change) gets no more.
inline constexpr uint32_t kFixedVersionFailuresMax = 2;

std::vector<std::pair<uint32_t, int64_t>> fixed_scalar_args(BytesHost& b, const lx::Call& c,
                                                            const CallPlan& plan) {
    std::vector<std::pair<uint32_t, int64_t>> fixed;
    for (size_t i = 0; i < plan.checks.size(); ++i) {
        const auto* k = std::get_if<check::Int>(&plan.checks[i]);
        const Lx* x = k ? call_argument(c, i) : nullptr;
        if (!x) continue;
        std::optional<int64_t> v = b.bytes_static_int(*x);
        if (!v) v = b.bytes_instance_int(*x);
        if (v && *v >= k->lo && *v <= k->hi) fixed.emplace_back(static_cast<uint32_t>(i), *v);
    }
    return fixed;
}

// The unit of a call of a function returning a byte array with arguments `fixed`: a version of
// its own for them, or the function's unit when none is fixed or the body has versions enough.
FunctionUnitState& array_result_unit(JitUnits& units, const void* code, const void* scope,
                                     std::vector<std::pair<uint32_t, int64_t>> fixed) {
    if (fixed.empty() || units.fixed_version_failures[code] >= kFixedVersionFailuresMax)
        return function_unit(units, code, scope);
    scope = unit_scope(code, scope);
    JitUnits::FixedArgsKey key{code, scope, std::move(fixed)};
    if (auto it = units.fixed_versions.find(key); it != units.fixed_versions.end())
        return it->second;
    uint32_t& count = units.fixed_version_count[{code, scope}];
    if (count >= kFixedVersionsMax) return function_unit(units, code, scope);
    ++count;
    std::string text;
    for (const auto& [at, value] : key.fixed) text += fmt::format("{}{} = {}", text.empty() ? "" : ", ", at + 1, value);
    FunctionUnitState& u = units.fixed_versions[std::move(key)];
    u.fixed_text = std::move(text);
    u.unit = units.next_unit++;
    u.work = &units.body_work[code];
    return u;
}

// The object of call `c` of another object's method when a shared variable names it (the same
// object for the whole run); never the caller's own. None with the reason noted.
Rc<DeclScope> other_call_object(CallHost& h, const lx::Call& c) {
    const LxTag t = c.object->tag();
    Frame& frame = h.call_frame();
    auto scope = t == LxTag::Name || t == LxTag::Global ? eval_protected_prefix(h.call_ctx(), c.object.get(), frame)
                                                        : std::expected<Rc<DeclScope>, std::string>();
    if (!scope || !*scope || !(*scope)->protected_type) {
        h.call_refused(c.func, "a method of an object that is not a shared variable");
        return {};
    }
    if (scope->get() == frame.decl_scope.get()) {
        h.call_refused(c.func, "a method of the object this code runs on");
        return {};
    }
    return std::move(*scope);
}

// The plan of call `c` of a method of `object`, made for the protected body's subprogram and
// kept in the call's cell (the interpreter's method calls do not read it).
const CallPlan* other_call_plan(ExecCtx& ctx, const lx::Call& c, Frame& frame, const DeclScope& object) {
    if (!c.plan || c.plan->predefined) return nullptr;
    auto& cell = c.plan->cell;
    if (!cell.filled()) {
        const DeclId body = method_body_decl(ctx.interp, object, c.func);
        std::optional<Rc<CallPlan>> made = compile_call_target(ctx, body, c.args, frame);
        if (!cell.filled()) {
            if (made) ctx.interp.filled_plans.push_back(c.plan);
            cell.value.emplace(std::move(made));
        }
    }
    const std::optional<Rc<CallPlan>>& planned = *cell.value;
    return planned ? &**planned : nullptr;
}

// The object word of a call of `u`, a method of `object` another than the caller's: read at each
// call (`ObjectBase`, a give-up when the object's table no longer has the layout the code was
// translated for). Only a method that changes nothing, shows nothing and takes no byte-array or
// record variable of the object is called so: a give-up after it leaves everything as it was.
std::optional<uint32_t> other_object_base(CallHost& h, DeclId callee, const FunctionUnitState& u,
                                          const DeclScope& object) {
    if (u.state == FunctionUnitState::State::Never || !u.slot || !u.object) return std::nullopt;
    if (u.commits || !u.quiet) {
        h.call_refused(callee, "a method of another object that changes it or may show something");
        return std::nullopt;
    }
    if (!u.object_arrays.empty() || !u.object_records.empty()) {
        h.call_refused(callee, "a method of another object that takes its byte-array or record variables");
        return std::nullopt;
    }
    const uint32_t base = h.call_new_var();
    h.call_emit(jit::inst::Rt{jit::RtOp{static_cast<uint8_t>(OpKind::ObjectBase)}, base,
                              {jit::JitOperand::imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&object))),
                               jit::JitOperand::imm(u.object_capacity), jit::JitOperand::imm(u.object_size)}});
    return base;
}

std::optional<DirectCall> direct_call(CallHost& h, const lx::Call& c, TypeId ty, bool array_result,
                                      const RecordArea* area = nullptr) {
    ExecCtx& ctx = h.call_ctx();
    if (!ctx.interp.db || ctx.interp.has_return_identifiers) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || !sub->return_type || (sub->purity != sema::Purity::Pure && !h.call_impure()) ||
        !ty.valid())
        return std::nullopt;
    Frame& frame = h.call_frame();
    // A method of another object: one a shared variable names, whose method changes nothing.
    Rc<DeclScope> other;
    if (c.object) {
        other = other_call_object(h, c);
        if (!other) return std::nullopt;
    }
    const CallPlan* plan = other ? other_call_plan(ctx, c, frame, *other) : call_plan(ctx, c, frame);
    if (!plan) return std::nullopt;
    // A method of the object the caller runs on: its code takes the object from the caller.
    const sema::RegionId region = db.decls[plan->func].region;
    const bool own = region.valid() && db.regions[region].kind == sema::RegionKind::Protected;
    if (own && !other && (!frame.decl_scope || !frame.decl_scope->protected_type)) return std::nullopt;
    if (other && !own) return std::nullopt;
    const Rc<DeclScope>& callee_scope = other ? other : frame.decl_scope;
    if (!array_result && !own && !area)
        if (std::optional<uint32_t> v = inline_call(h, c, *plan, ty)) return DirectCall{*v, 0};
    if (plan->native_word || (plan->impure && !h.call_impure()) || !plan->code ||
        plan->params.size() < c.args.size() || plan->params.size() + 1 > 64)
        return std::nullopt;
    // Integer-array and record formals, by parameter (`EntryParams`); null when there are none.
    std::shared_ptr<EntryParams> composite;
    for (size_t i = 0; i < plan->checks.size(); ++i) {
        if (std::holds_alternative<check::Int>(plan->checks[i]) || byte_formal(db, *plan, i)) continue;
        const uint8_t kind = composite_formal(db, *plan, i);
        if (kind == 0) return std::nullopt;
        if (!composite) {
            composite = std::make_shared<EntryParams>();
            composite->kinds.assign(plan->params.size(), 0);
            composite->layouts.resize(plan->params.size());
        }
        composite->kinds[i] = kind;
    }
    // The direct forms of functions returning byte arrays take no such parameters; a method's
    // object words come after them.
    if (composite && array_result) return std::nullopt;
    BytesHost* bytes = array_result ? h.call_bytes() : nullptr;
    if (array_result && !bytes) return std::nullopt;
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    const size_t n = plan->params.size();
    // The argument words: the first n, the depth, then four per byte array, then the place of a
    // byte-array result.
    std::array<uint32_t, 64> args{};
    std::array<uint64_t, 64> lengths{};
    size_t words = n + 1;
    for (size_t i = 0; i < n; ++i) {
        const Lx* x = call_argument(c, i);
        if (const auto* k = std::get_if<check::Int>(&plan->checks[i])) {
            std::optional<uint32_t> v = checked_int_argument(h, c, *plan, i, *k);
            if (!v) return std::nullopt;
            args[i] = *v;
            continue;
        }
        const uint8_t kind = composite ? composite->kinds[i] : 0;
        if (kind == 3) {
            std::optional<RecordArg> r = x ? h.call_record(*x, plan->params[i].second) : std::nullopt;
            if (!r || !r->layout) {
                h.call_refused(c.func, fmt::format("argument {}: a record this code does not pass", i));
                return std::nullopt;
            }
            args[i] = r->ptr;
            composite->layouts[i] = std::move(r->layout);
            continue;
        }
        std::optional<ByteArgWords> a =
            !x || words + 4 > args.size() ? std::nullopt
            : kind == 5                   ? word_argument_words(h, plan->checks[i], *x)
                                          : byte_argument_words(h, *plan, i, *x);
        if (!a) {
            h.call_refused(c.func, fmt::format("argument {}: an array this code does not pass", i));
            return std::nullopt;
        }
        // Compiling the callee builds an argument of this length first.
        if (a->n > kSampleArgumentLimit) {
            h.call_refused(c.func, fmt::format("argument {}: an array of {} elements", i, a->n));
            return std::nullopt;
        }
        place_array_words(args, i, words, *a);
        lengths[i] = a->n;
        words += 4;
    }
    if (array_result && words + 1 > args.size()) return std::nullopt;
    // The callee's frame, as a call from here makes it, names the unit.
    std::vector<std::pair<uint32_t, int64_t>> fixed =
        array_result ? fixed_scalar_args(*bytes, c, *plan)
                     : std::vector<std::pair<uint32_t, int64_t>>{};
    FunctionUnitState& u =
        array_result ? array_result_unit(units, plan->code.get(), callee_scope.get(), fixed)
                     : function_unit(units, plan->code.get(), callee_scope.get());
    if (u.state == FunctionUnitState::State::Counting) {
        Frame callee = new_call_frame(plan->code, callee_scope, ctx.interp, plan->func, plan->region, frame);
        for (size_t i = 0; i < n; ++i) {
            Value v;
            const uint8_t kind = composite ? composite->kinds[i] : 0;
            if (const auto* k = std::get_if<check::Int>(&plan->checks[i])) {
                v = Value::of_int(k->lo);
                for (const auto& [at, value] : fixed)
                    if (at == i) v = Value::of_int(value);
            } else if (kind == 5) {
                int64_t* data = nullptr;
                v = new_word_array(lengths[i], 0, Dir::To, data);
                if (lengths[i]) std::memset(data, 0, lengths[i] * 8);
            } else if (kind == 3) {
                const FlatLayout& l = *composite->layouts[i];
                std::vector<uint8_t> zeros(l.size);
                v = read_flat_record(l, zeros.data(), zeros.size());
            } else {
                v = sample_byte_array(lengths[i]);
            }
            scope_set_slot(*callee.scope, static_cast<uint32_t>(i), std::move(v));
        }
        compile_function(ctx, callee, units, u);
        if (!fixed.empty() && u.state == FunctionUnitState::State::Never &&
            &u != &function_unit(units, plan->code.get(), callee_scope.get()))
            ++units.fixed_version_failures[plan->code.get()];
    }
    std::vector<uint32_t> object_words;
    if (other) {
        std::optional<uint32_t> base = other_object_base(h, c.func, u, *other);
        if (!base || words + 1 > args.size()) return std::nullopt;
        object_words.push_back(*base);
    } else if (own) {
        if (u.state == FunctionUnitState::State::Never || !u.slot || !u.object) return std::nullopt;
        std::optional<std::vector<uint32_t>> w = h.call_own_object(u, false);
        if (!w || words + w->size() > args.size()) return std::nullopt;
        object_words = std::move(*w);
    }
    // A callee without code: the runtime makes each call from a process when running it again
    // (after the caller gave up) shows nothing. A callee of a record result whose code is a frame
    // form (it hands operations to the interpreter on a frame of its own) is called the same way:
    // the interpreter's call enters that form.
    const bool frame_form = area && area->layout && frame_form_callee(u, own);
    // The callee's code must take each integer array and record from its words as they are passed.
    if (composite && u.state != FunctionUnitState::State::Never && !frame_form && !same_entry(u.entry.get(), *composite))
        return std::nullopt;
    // A record or integer-array result goes into an area only a call that gives one makes; the
    // callee's code must write it by the caller's layout.
    if (area) {
        const bool fits =
            u.result && (area->layout ? u.result->layout && same_layout(u.result->layout.get(), area->layout.get())
                                      : !u.result->layout && (area->length == UINT32_MAX ||
                                                              u.result->length == area->length));
        if (u.state != FunctionUnitState::State::Never && !frame_form && (!u.slot || !fits)) return std::nullopt;
        if (words + 1 > args.size()) return std::nullopt;
    } else if (u.result) {
        return std::nullopt;
    }
    const uint64_t* slot = u.slot;
    if (frame_form) {
        const bool reports = subprogram_may_report(ctx.interp, units.write_sets, plan->func);
        if (plan->impure || reports || (!h.call_from_process() && !h.call_from_procedure())) {
            h.call_refused(c.func, frame_form_why(h.call_from_process() || h.call_from_procedure(), plan->impure, reports));
            return std::nullopt;
        }
        slot = &kNoCodeSlot;
    } else if (u.state == FunctionUnitState::State::Never || !slot) {
        const bool reports = subprogram_may_report(ctx.interp, units.write_sets, plan->func);
        if (array_result || plan->impure || !h.call_from_process() || reports) {
            h.call_refused(c.func, without_code_why(u, h.call_from_process(), array_result, plan->impure, reports));
            return std::nullopt;
        }
        slot = &kNoCodeSlot;
    }
    // A byte-array result: the length the callee's code writes, into the caller's scratch area.
    auto written = units.result_lengths.find(u.unit);
    if (slot != &kNoCodeSlot && array_result != (written != units.result_lengths.end())) return std::nullopt;
    if (slot != &kNoCodeSlot && !h.call_other_objects(u, other.get())) {
        h.call_refused(c.func, "it calls a method of this object as another's");
        return std::nullopt;
    }
    for (const uint32_t w : object_words) args[words++] = w;
    DirectCall r;
    r.bounded = slot != &kNoCodeSlot && units.bounded_results.contains(u.unit);
    // An integer-array result: its element count, and its area when the caller left it to here.
    uint32_t at = area ? area->at : 0;
    if (area && !area->layout) {
        r.len = slot != &kNoCodeSlot ? u.result->length : area->length;
        if (r.len == UINT32_MAX || r.len > kMaxFlatRecordSize / 8) return std::nullopt;
        if (at == UINT32_MAX) {
            BytesHost* b = h.call_bytes();
            std::optional<uint32_t> off = b ? b->bytes_area(16 + 8 * r.len) : std::nullopt;
            if (!off) return std::nullopt;
            at = h.call_new_var();
            h.call_emit(jit::inst::Area{at, *off});
        }
    }
    if (array_result) {
        r.len = written->second;
        r.open = units.open_results.contains(u.unit);
        // An open result: the word its address is written to.
        std::optional<uint32_t> off = bytes->bytes_area(r.open ? 8 : std::max<uint32_t>(r.len, 1));
        if (!off) return std::nullopt;
        args[words] = h.call_new_var();
        h.call_emit(jit::inst::Area{args[words], *off});
        ++words;
        if (r.open) {
            r.mark = h.call_new_var();
            h.call_emit(jit::inst::Mark{r.mark});
        }
    }
    if (area) args[words++] = at;
    const auto site = static_cast<uint32_t>(units.call_sites.size());
    units.call_sites.push_back(plan);
    units.site_slots.push_back(slot);
    units.site_results.resize(site);
    units.site_results.push_back(!array_result ? UINT32_MAX : r.open ? kOpenSiteResult : r.len);
    if (own) {
        units.site_own_object.resize(site);
        units.site_own_object.push_back(1);
    }
    if (composite) {
        units.site_params.resize(site);
        units.site_params.push_back(std::move(composite));
    }
    if (area && area->layout) {
        units.site_records.resize(site);
        units.site_records.push_back(area->layout);
    } else if (area) {
        units.site_word_results.resize(site, UINT32_MAX);
        units.site_word_results.push_back(r.len);
    }
    for (size_t i = 0; i < n; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t depth = h.call_depth();
    h.call_emit(jit::inst::DArg{static_cast<uint8_t>(n), depth});
    for (size_t i = n + 1; i < words; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t out = h.call_new_var();
    h.call_emit(jit::inst::DCall{site, static_cast<int64_t>(reinterpret_cast<uintptr_t>(slot)), out,
                                 static_cast<uint8_t>(words), 1, 0, h.call_position(), std::nullopt});
    r.out = array_result ? args[words - 1] : area && !area->layout ? at : out;
    if (r.open) {
        const uint32_t addr = h.call_new_var();
        h.call_emit(jit::inst::Load64{addr, r.out});
        r.open_len = out;
        r.out = addr;
    }
    return r;
}

}  // namespace

uint32_t recursive_call_site(ExecCtx& ctx, const lx::Call& c, Frame& frame, const uint64_t* slot) {
    const CallPlan* plan = ctx.interp.jit_units ? call_plan(ctx, c, frame) : nullptr;
    if (!plan || plan->native_word || plan->impure || !plan->code) return kNoCallSite;
    for (size_t i = 0; i < plan->checks.size(); ++i)
        if (!std::holds_alternative<check::Int>(plan->checks[i]) && !byte_formal(*ctx.interp.db, *plan, i))
            return kNoCallSite;
    JitUnits& units = *ctx.interp.jit_units;
    const auto site = static_cast<uint32_t>(units.call_sites.size());
    units.call_sites.push_back(plan);
    units.site_slots.push_back(slot);
    units.site_results.resize(site);
    units.site_results.push_back(UINT32_MAX);
    return site;
}

std::optional<uint32_t> translate_call(CallHost& h, const lx::Call& c, TypeId ty) {
    std::optional<DirectCall> r = direct_call(h, c, ty, false);
    if (!r) return std::nullopt;
    return r->out;
}

std::optional<ByteValue> translate_array_call(CallHost& h, const lx::Call& c, TypeId ty) {
    std::optional<DirectCall> r = direct_call(h, c, ty, true);
    if (!r) return std::nullopt;
    if (!r->open) return ByteValue{r->out, r->len};
    if (r->len == kOpenOnlyLength) {
        h.call_refused(c.func, "its result has a length of its own only at run time");
        return std::nullopt;
    }
    // A use of one length: another is given to the interpreter; the bytes are copied out of
    // the arena, which is released at once.
    std::optional<uint32_t> off = h.call_bytes()->bytes_area(std::max<uint32_t>(r->len, 1));
    if (!off) return std::nullopt;
    const uint32_t n = h.call_new_var(), other = h.call_new_var(), to = h.call_new_var();
    h.call_emit(jit::inst::Const{n, r->len});
    h.call_emit(jit::inst::Bin{jit::JitBinOp::Ne, other, r->open_len, n});
    h.call_emit(jit::inst::FailIf{other, jit::RtOp{static_cast<uint8_t>(OpKind::LengthError)}, {}});
    h.call_emit(jit::inst::Area{to, *off});
    if (r->len > 0) h.call_emit(jit::inst::MemMove{to, r->out, n});
    h.call_emit(jit::inst::Release{r->mark});
    return ByteValue{to, r->len};
}

std::optional<OpenBytes> translate_open_array_call(CallHost& h, const lx::Call& c, TypeId ty) {
    std::optional<DirectCall> r = direct_call(h, c, ty, true);
    if (!r || !r->open) return std::nullopt;
    return OpenBytes{r->out, r->open_len, r->mark, r->len == kOpenOnlyLength ? 0 : r->len, r->bounded};
}

std::optional<OpenBytes> translate_open_bytes(CallHost& h, const Lx& e) {
    if (const auto* c = e.get_if<lx::Call>()) return translate_open_array_call(h, *c, e.ty);
    const auto* cat = e.get_if<lx::Concat>();
    BytesHost* bh = cat ? h.call_bytes() : nullptr;
    if (!bh || !is_byte_value_type(h.call_ctx().interp.db ? *h.call_ctx().interp.db : bh->bytes_db(), e.ty))
        return std::nullopt;
    // Each part: its address and length variables, or an element's byte (`len` 0).
    struct Part {
        uint32_t ptr = 0, len = 0;
        bool element = false;
    };
    std::vector<Part> parts;
    std::optional<uint32_t> mark;
    for (const auto& [x, whole] : cat->parts) {
        if (!whole) {
            std::optional<uint32_t> v = h.call_arg(x);
            if (!v) return std::nullopt;
            parts.push_back({*v, 0, true});
            continue;
        }
        if (std::optional<OpenBytes> o = bh->bytes_run_local(x)) {
            if (!mark) mark = o->mark;
            parts.push_back({o->ptr, o->len, false});
            continue;
        }
        if (x.get_if<lx::Call>() || x.get_if<lx::Concat>()) {
            const uint32_t b = h.call_block();
            const size_t at = h.call_func().blocks[b].insts.size();
            if (std::optional<OpenBytes> o = translate_open_bytes(h, x)) {
                if (!mark) mark = o->mark;
                parts.push_back({o->ptr, o->len, false});
                continue;
            }
            if (h.call_block() != b) return std::nullopt;
            h.call_func().blocks[b].insts.resize(at);
            bh = h.call_bytes();
        }
        std::optional<ByteValue> v = translate_bytes_value(*bh, x);
        if (!v || h.call_bytes_failed()) return std::nullopt;
        const uint32_t n = h.call_new_var();
        h.call_emit(jit::inst::Const{n, v->len});
        parts.push_back({v->ptr, n, false});
    }
    // Only with a part of run-time length; the byte translation takes the others.
    if (!mark) return std::nullopt;
    uint32_t total = h.call_new_var();
    h.call_emit(jit::inst::Const{total, 0});
    const uint32_t one = h.call_new_var();
    h.call_emit(jit::inst::Const{one, 1});
    for (const Part& p : parts) {
        const uint32_t t = h.call_new_var();
        h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapAdd, t, total, p.element ? one : p.len});
        total = t;
    }
    const uint32_t dst = h.call_new_var(), zero = h.call_new_var();
    h.call_emit(jit::inst::Const{zero, 0});
    h.call_emit(jit::inst::Alloc{dst, total});
    uint32_t at = dst;
    for (const Part& p : parts) {
        if (p.element) h.call_emit(jit::inst::Store8{at, zero, p.ptr});
        else h.call_emit(jit::inst::MemMove{at, p.ptr, p.len});
        const uint32_t next = h.call_new_var();
        h.call_emit(jit::inst::Bin{jit::JitBinOp::WrapAdd, next, at, p.element ? one : p.len});
        at = next;
    }
    return OpenBytes{dst, total, *mark};
}

std::optional<CallResultField> call_result_field(ExecCtx& ctx, Frame& frame, FlatLayouts& layouts, const Lx& e) {
    std::vector<uint32_t> fields;
    const Lx* root = &e;
    while (const auto* f = root->get_if<lx::Field>()) {
        fields.push_back(f->field);
        root = f->prefix.get();
    }
    CallResultField r;
    r.call = root->get_if<lx::Call>();
    r.ty = root->ty;
    r.layout = r.call ? record_layout(ctx, frame, layouts, root->ty) : nullptr;
    if (!r.layout || r.layout->size == 0) return std::nullopt;
    const FlatLayout* in = r.layout.get();
    for (auto k = fields.rbegin(); k != fields.rend(); ++k) {
        if (!in || *k >= in->fields.size()) return std::nullopt;
        r.field = &in->fields[*k];
        r.offset += r.field->offset;
        in = r.field->kind == FlatKind::Record ? r.field->record.get() : nullptr;
    }
    if (!r.field || (r.field->kind != FlatKind::Int && r.field->kind != FlatKind::Ints)) return std::nullopt;
    return r;
}

bool translate_record_call(CallHost& h, const lx::Call& c, TypeId ty, std::shared_ptr<const FlatLayout> layout,
                           uint32_t at) {
    if (!layout) return false;
    // A pure function of the caller's code (or within the inline budget), inlined.
    if (ExecCtx& ctx = h.call_ctx(); ctx.interp.db && !c.object && !ctx.interp.has_return_identifiers) {
        const auto* sub = ctx.interp.db->decls[c.func].get_if<sema::SubprogramData>();
        const sema::RegionId region = ctx.interp.db->decls[c.func].region;
        const bool own = region.valid() && ctx.interp.db->regions[region].kind == sema::RegionKind::Protected;
        const CallPlan* plan = sub && !sub->is_predefined() && sub->return_type && !own &&
                                       sub->purity == sema::Purity::Pure
                                   ? call_plan(ctx, c, h.call_frame())
                                   : nullptr;
        if (plan && inline_record_call(h, c, *plan, layout, at)) return true;
    }
    const RecordArea area{std::move(layout), at};
    return direct_call(h, c, ty, false, &area).has_value();
}

std::optional<WordArrayResult> translate_word_array_call(CallHost& h, const lx::Call& c, TypeId ty, uint32_t length,
                                                         uint32_t at) {
    const RecordArea area{nullptr, at, length};
    std::optional<DirectCall> r = direct_call(h, c, ty, false, &area);
    if (!r) return std::nullopt;
    return WordArrayResult{r->out, r->len};
}

}  // namespace vexa::sim

namespace vexa::sim {

std::optional<uint8_t> grid_formal(const sema::Db& db, const CallPlan& plan, size_t i) {
    const auto* o = db.decls[plan.params[i].first].get_if<sema::ObjectData>();
    if (!o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In) return std::nullopt;
    const TypeId t = plan.params[i].second;
    const sema::TypeDef& d = db.types[sema::base_type(db, t)];
    if (d.kind() != sema::TypeKind::Array || is_byte_value_type(db, t)) return std::nullopt;
    const auto& a = d.as<sema::ArrayDef>();
    const bool real = is_real_class(db, a.element);
    if (a.indexes.size() > 2 || (!real && (a.indexes.size() != 2 || !word_valued(db, a.element)))) return std::nullopt;
    return uint8_t(kGridEntry | (real ? kGridReal : 0) | (a.indexes.size() == 2 ? kGridMatrix : 0));
}

Value grid_of_words(uint8_t kind, const uint64_t* at, const uint64_t* dims) {
    const bool real = kind & kGridReal;
    auto row = [&](const uint64_t* from, const uint64_t* d) {
        const uint64_t len = d[3];
        const int64_t left = static_cast<int64_t>(d[0]);
        const Dir dir = d[2] ? Dir::To : Dir::Downto;
        if (!real) {
            int64_t* data = nullptr;
            Value v = new_word_array(len, left, dir, data);
            if (len) std::memcpy(data, from, len * 8);
            return v;
        }
        std::vector<Value> vals;
        vals.reserve(len);
        for (uint64_t k = 0; k < len; ++k) vals.push_back(Value::of_real(std::bit_cast<double>(from[k])));
        return array_from_values(std::move(vals), left, dir);
    };
    if (!(kind & kGridMatrix)) return row(at, dims);
    std::vector<Value> rows;
    rows.reserve(dims[3]);
    for (uint64_t r = 0; r < dims[3]; ++r) rows.push_back(row(at + r * dims[7], dims + 4));
    return array_from_values(std::move(rows), static_cast<int64_t>(dims[0]), dims[2] ? Dir::To : Dir::Downto);
}

bool real_call_shape(ExecCtx& ctx, const lx::Call& c, Frame& frame) {
    if (!ctx.interp.db || c.object) return false;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || !sub->return_type) return false;
    if (is_real_class(db, *sub->return_type)) return true;
    const CallPlan* plan = call_plan(ctx, c, frame);
    if (!plan) return false;
    for (size_t i = 0; i < plan->params.size(); ++i)
        if (is_real_class(db, plan->params[i].second) || grid_formal(db, *plan, i)) return true;
    return false;
}

std::optional<uint32_t> translate_real_call(CallHost& h, const lx::Call& c, TypeId ty) {
    ExecCtx& ctx = h.call_ctx();
    if (!ctx.interp.db || c.object || ctx.interp.has_return_identifiers || !ty.valid()) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || !sub->return_type || sub->purity != sema::Purity::Pure) return std::nullopt;
    if (!is_real_class(db, ty) && !word_valued(db, ty)) return std::nullopt;
    Frame& frame = h.call_frame();
    const CallPlan* plan = call_plan(ctx, c, frame);
    if (!plan || plan->native_word || plan->impure || !plan->code || plan->params.size() < c.args.size() ||
        plan->params.size() + 1 > 64)
        return std::nullopt;
    const sema::RegionId region = db.decls[plan->func].region;
    if (region.valid() && db.regions[region].kind == sema::RegionKind::Protected) return std::nullopt;
    const size_t n = plan->params.size();
    auto passed = std::make_shared<EntryParams>();
    passed->kinds.assign(n, 0);
    passed->layouts.resize(n);
    std::array<uint32_t, 64> args{};
    std::vector<Value> samples(n);
    size_t words = n + 1;
    for (size_t i = 0; i < n; ++i) {
        const Lx* x = call_argument(c, i);
        const TypeId formal = plan->params[i].second;
        if (const auto* k = std::get_if<check::Int>(&plan->checks[i])) {
            std::optional<uint32_t> v = checked_int_argument(h, c, *plan, i, *k);
            if (!v) return std::nullopt;
            args[i] = *v;
            samples[i] = Value::of_int(k->lo);
            continue;
        }
        const auto* o = db.decls[plan->params[i].first].get_if<sema::ObjectData>();
        if (!x || !o || o->cls != sema::ObjectClass::Constant || o->mode != sema::Mode::In) {
            h.call_refused(c.func, fmt::format("argument {}: a parameter this code does not pass", i));
            return std::nullopt;
        }
        if (is_real_class(db, formal)) {
            std::optional<uint32_t> v = h.call_real(*x, formal);
            if (!v) {
                h.call_refused(c.func, fmt::format("argument {}: a REAL this code does not pass", i));
                return std::nullopt;
            }
            args[i] = *v;
            samples[i] = Value::of_real(0.0);
            continue;
        }
        if (std::optional<uint8_t> kind = grid_formal(db, *plan, i)) {
            std::optional<CallHost::GridArg> g = h.call_grid(*x, *kind);
            if (!g || words + g->dims.size() > args.size()) {
                h.call_refused(c.func, fmt::format("argument {}: an array this code does not pass", i));
                return std::nullopt;
            }
            args[i] = g->ptr;
            for (const uint32_t w : g->dims) args[words++] = w;
            passed->kinds[i] = *kind;
            samples[i] = std::move(g->sample);
            continue;
        }
        if (composite_formal(db, *plan, i) != 5) {
            h.call_refused(c.func, fmt::format("argument {}: a parameter of type {}", i, sema::type_display_name(db, formal)));
            return std::nullopt;
        }
        std::optional<ByteArgWords> a =
            words + 4 <= args.size() ? word_argument_words(h, plan->checks[i], *x) : std::nullopt;
        if (!a) {
            h.call_refused(c.func, fmt::format("argument {}: an array this code does not pass", i));
            return std::nullopt;
        }
        place_array_words(args, i, words, *a);
        words += 4;
        passed->kinds[i] = 5;
        int64_t* data = nullptr;
        samples[i] = new_word_array(a->n, 0, Dir::To, data);
        if (a->n) std::memset(data, 0, a->n * 8);
    }
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = function_unit(units, plan->code.get(), frame.decl_scope.get());
    if (u.state == FunctionUnitState::State::Counting) {
        Frame callee = new_call_frame(plan->code, frame.decl_scope, ctx.interp, plan->func, plan->region, frame);
        for (size_t i = 0; i < n; ++i) scope_set_slot(*callee.scope, static_cast<uint32_t>(i), std::move(samples[i]));
        compile_function(ctx, callee, units, u);
    }
    // The callee's code takes every array as it is passed, and gives a word.
    const bool arrays = std::any_of(passed->kinds.begin(), passed->kinds.end(), [](uint8_t k) { return k != 0; });
    if (u.state != FunctionUnitState::State::Never &&
        (u.result || units.result_lengths.contains(u.unit) || u.object ||
         (arrays ? !same_entry(u.entry.get(), *passed)
                 : u.entry && std::any_of(u.entry->kinds.begin(), u.entry->kinds.end(), [](uint8_t k) { return k != 0; }))))
        return std::nullopt;
    const uint64_t* slot = u.slot;
    if (u.state == FunctionUnitState::State::Never || !slot) {
        const bool reports = subprogram_may_report(ctx.interp, units.write_sets, plan->func);
        if (!h.call_from_process() || reports) {
            h.call_refused(c.func, without_code_why(u, h.call_from_process(), false, false, reports));
            return std::nullopt;
        }
        slot = &kNoCodeSlot;
    }
    const auto site = static_cast<uint32_t>(units.call_sites.size());
    units.call_sites.push_back(plan);
    units.site_slots.push_back(slot);
    units.site_results.resize(site);
    units.site_results.push_back(UINT32_MAX);
    if (arrays) {
        units.site_params.resize(site);
        units.site_params.push_back(std::move(passed));
    }
    for (size_t i = 0; i < n; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t depth = h.call_depth();
    h.call_emit(jit::inst::DArg{static_cast<uint8_t>(n), depth});
    for (size_t i = n + 1; i < words; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t out = h.call_new_var();
    h.call_emit(jit::inst::DCall{site, static_cast<int64_t>(reinterpret_cast<uintptr_t>(slot)), out,
                                 static_cast<uint8_t>(words), 1, 0, h.call_position(), std::nullopt});
    return out;
}

std::optional<uint32_t> translate_own_real_call(CallHost& h, const lx::Call& c, TypeId ty) {
    ExecCtx& ctx = h.call_ctx();
    if (!ctx.interp.db || c.object || ctx.interp.has_return_identifiers || !ty.valid()) return std::nullopt;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[c.func].get_if<sema::SubprogramData>();
    if (!sub || sub->is_predefined() || !sub->return_type) return std::nullopt;
    if (!is_real_class(db, ty) && !word_valued(db, ty)) return std::nullopt;
    Frame& frame = h.call_frame();
    if (!frame.decl_scope || !frame.decl_scope->protected_type) return std::nullopt;
    const CallPlan* plan = call_plan(ctx, c, frame);
    if (!plan || plan->native_word || !plan->code || plan->params.size() < c.args.size() ||
        plan->params.size() + 1 > 64)
        return std::nullopt;
    const sema::RegionId region = db.decls[plan->func].region;
    if (!region.valid() || db.regions[region].kind != sema::RegionKind::Protected) return std::nullopt;
    const size_t n = plan->params.size();
    std::array<uint32_t, 64> args{};
    std::vector<Value> samples(n);
    for (size_t i = 0; i < n; ++i) {
        const Lx* x = call_argument(c, i);
        const TypeId formal = plan->params[i].second;
        if (const auto* k = std::get_if<check::Int>(&plan->checks[i])) {
            std::optional<uint32_t> v = checked_int_argument(h, c, *plan, i, *k);
            if (!v) return std::nullopt;
            args[i] = *v;
            samples[i] = Value::of_int(k->lo);
            continue;
        }
        const auto* o = db.decls[plan->params[i].first].get_if<sema::ObjectData>();
        std::optional<uint32_t> v = x && o && o->cls == sema::ObjectClass::Constant && o->mode == sema::Mode::In &&
                                            is_real_class(db, formal)
                                        ? h.call_real(*x, formal)
                                        : std::nullopt;
        if (!v) {
            h.call_refused(c.func, fmt::format("argument {}: a parameter this code does not pass", i));
            return std::nullopt;
        }
        args[i] = *v;
        samples[i] = Value::of_real(0.0);
    }
    if (!ctx.interp.jit_units) ctx.interp.jit_units = std::make_unique<JitUnits>();
    JitUnits& units = *ctx.interp.jit_units;
    FunctionUnitState& u = function_unit(units, plan->code.get(), frame.decl_scope.get());
    if (u.state == FunctionUnitState::State::Counting) {
        Frame callee = new_call_frame(plan->code, frame.decl_scope, ctx.interp, plan->func, plan->region, frame);
        for (size_t i = 0; i < n; ++i) scope_set_slot(*callee.scope, static_cast<uint32_t>(i), std::move(samples[i]));
        compile_function(ctx, callee, units, u);
    }
    if (u.state == FunctionUnitState::State::Never || !u.slot || !u.object || u.result ||
        units.result_lengths.contains(u.unit) || (u.entry && std::any_of(u.entry->kinds.begin(), u.entry->kinds.end(),
                                                                         [](uint8_t k) { return k != 0; }))) {
        if (u.state == FunctionUnitState::State::Never) h.call_refused(c.func, "it is not compiled");
        return std::nullopt;
    }
    std::optional<std::vector<uint32_t>> object = h.call_own_object(u, false);
    if (!object || n + 1 + object->size() > args.size()) return std::nullopt;
    size_t words = n + 1;
    for (const uint32_t w : *object) args[words++] = w;
    const auto site = static_cast<uint32_t>(units.call_sites.size());
    units.call_sites.push_back(plan);
    units.site_slots.push_back(u.slot);
    units.site_results.resize(site);
    units.site_results.push_back(UINT32_MAX);
    units.site_own_object.resize(site);
    units.site_own_object.push_back(1);
    for (size_t i = 0; i < n; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    h.call_emit(jit::inst::DArg{static_cast<uint8_t>(n), h.call_depth()});
    for (size_t i = n + 1; i < words; ++i) h.call_emit(jit::inst::DArg{static_cast<uint8_t>(i), args[i]});
    const uint32_t out = h.call_new_var();
    h.call_emit(jit::inst::DCall{site, static_cast<int64_t>(reinterpret_cast<uintptr_t>(u.slot)), out,
                                 static_cast<uint8_t>(words), 1, 0, h.call_position(), std::nullopt});
    return out;
}

}  // namespace vexa::sim
