#include "sim/jit/deopt.h"

#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <string>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/interp/aggregate.h"
#include "sim/interp/assign.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/interp/statements.h"
#include "sim/interp/step_inline.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/callx.h"
#include "sim/jit/flat.h"
#include "sim/jit/param_drives.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/writes.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {

bool deoptimize_frame(DeoptTarget& t, uint64_t op, const uint64_t* w) {
    if (!target_frame(t) || !t.frame->code || !t.frame->scope) return false;
    Frame& f = *t.frame;
    const uint64_t n = w[0];
    if (n < 1 || n > 63 || op >= f.code->ops.size()) return false;
    // Every value is checked before any is stored.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint64_t i = 2; i <= n;) {
            const uint64_t kind = w[i] >> 32;
            const auto index = static_cast<uint32_t>(w[i]);
            if (kind == kDeoptSlot) {
                if (index >= f.scope->slots.size() || i + 1 > n) return false;
                if (pass == 1) f.scope->slots[index] = Value::of_int(static_cast<int64_t>(w[i + 1]));
                i += 2;
            } else if (kind == kDeoptReal) {
                if (index >= f.scope->slots.size() || i + 1 > n) return false;
                if (pass == 1) f.scope->slots[index] = Value::of_real(std::bit_cast<double>(w[i + 1]));
                i += 2;
            } else if (kind == kDeoptLoop) {
                if (index >= f.loop_states.size() || i + 2 > n) return false;
                if (pass == 1) {
                    f.loop_states[index].last = static_cast<int64_t>(w[i + 1]);
                    f.loop_states[index].step = static_cast<int64_t>(w[i + 2]);
                }
                i += 3;
            } else if (kind == kDeoptBytes) {
                if (index >= f.scope->slots.size() || i + 4 > n || w[i + 2] > (uint64_t{1} << 32)) return false;
                if (pass == 1) {
                    uint8_t* data = nullptr;
                    const uint64_t len = w[i + 2];
                    Value v = new_byte_array(len, static_cast<int64_t>(w[i + 3]), w[i + 4] ? Dir::To : Dir::Downto, data);
                    if (len) std::memcpy(data, reinterpret_cast<const uint8_t*>(w[i + 1]), len);
                    f.scope->slots[index] = std::move(v);
                }
                i += 5;
            } else {
                return false;
            }
        }
    }
    // Words the frame kept at a wait are older than these.
    f.words_kept = false;
    f.pc = op;
    t.filled = true;
    return true;
}

bool keep_frame_words(DeoptTarget& t, uint64_t op, const uint64_t* w) {
    if (!t.layout || !target_frame(t) || !t.frame->code || op >= t.frame->code->ops.size()) return false;
    if (w[0] != t.layout->size() + 1) return false;
    Frame& f = *t.frame;
    f.kept_words.assign(w + 1, w + 1 + w[0]);
    f.kept_layout = t.layout;
    f.words_kept = true;
    ++f.kept_serial;
    f.pc = op;
    t.filled = true;
    return true;
}

void fill_kept_words(Frame& f) {
    if (!f.words_kept) return;
    f.words_kept = false;
    if (!f.kept_layout || !f.scope) return;
    const std::vector<uint64_t>& layout = *f.kept_layout;
    for (size_t j = 0; j < layout.size() && j + 1 < f.kept_words.size(); ++j) {
        const uint64_t kind = layout[j] >> 32;
        const auto index = static_cast<uint32_t>(layout[j]);
        const uint64_t v = f.kept_words[j + 1];
        if (kind == kDeoptSlot) {
            if (index < f.scope->slots.size()) f.scope->slots[index] = Value::of_int(static_cast<int64_t>(v));
        } else if (kind == kDeoptReal) {
            if (index < f.scope->slots.size()) f.scope->slots[index] = Value::of_real(std::bit_cast<double>(v));
        } else if (index < f.loop_states.size()) {
            (kind == kDeoptLoop ? f.loop_states[index].last : f.loop_states[index].step) = static_cast<int64_t>(v);
        }
    }
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

namespace {
uint64_t fail_after(RtContext* ctx, RtState& st, std::string error);
uint64_t drive_signal_param(RtContext* ctx, uint64_t entry, Value value, int64_t delay);
}  // namespace

// A deopt point of function code. The activation the entry made fills the entry's frame and
// the interpreter goes on from operation `op` (counted as kind -20 under `VEXA_JIT_STATS`); a
// deeper one (a call compiled code made) fills nothing: its status gives the call up, and the
// interpreter makes the entry's call again. Called from a process's code, the words are kept
// for the call's finish, which goes on from them. Words that do not fit the frame give up too. With
// `goes_on` 1 the frame is filled before a drive and the entry goes on (not counted); with
// `kKeepWords` before a wait, the frame keeps the words beside its slots.
namespace {
// Copies the bytes of the byte-array locals among `st`'s left words and points the words there.
void keep_left_bytes(RtState& st) {
    std::vector<uint64_t>& w = st.left_words;
    for (size_t i = 2; i < w.size();) {
        const uint64_t kind = w[i] >> 32;
        if (kind == kDeoptBytes && i + 4 < w.size() && w[i + 2] <= (uint64_t{1} << 32)) {
            const auto* from = reinterpret_cast<const uint8_t*>(w[i + 1]);
            std::vector<uint8_t>& copy = st.left_bytes.emplace_back(w[i + 2] ? from : nullptr, w[i + 2] ? from + w[i + 2] : nullptr);
            w[i + 1] = reinterpret_cast<uint64_t>(copy.data());
            i += 5;
        } else {
            i += kind == kDeoptLoop ? 3 : kind == kDeoptBytes ? 5 : 2;
        }
    }
}
}  // namespace

extern "C" uint64_t vexa_rt_deopt(RtContext* ctx, uint64_t op, uint64_t words, uint64_t goes_on, uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    try {
        const auto* w = reinterpret_cast<const uint64_t*>(words);
        if (st && !st->deopt && st->process && goes_on == 0) {
            // A callee of compiled process code: its words wait for the call's `vexa_rt_finish`.
            st->left_words.clear();
            st->left_bytes.clear();
            st->left_op = op;
            if (w[0] >= 1 && w[0] <= 63) st->left_words.assign(w, w + w[0] + 1);
            keep_left_bytes(*st);
            return 0;
        }
        if (!st || !st->deopt || st->deopt->filled || w[0] < 1 || w[1] != st->deopt->depth) return 0;
        if (goes_on == kKeepWords) {
            if (!keep_frame_words(*st->deopt, op, w)) {
                ctx->bail_out = 1;
                return 1;
            }
            return 0;
        }
        if (!deoptimize_frame(*st->deopt, op, w)) {
            ctx->bail_out = 1;
            return 1;
        }
        const Frame& f = *st->deopt->frame;
        if (vexa::jit::jit_settings().stats && goes_on == 0 && st->exec && st->exec->interp.db && f.code->subprogram) {
            const vexa::sema::Db& db = *st->exec->interp.db;
            vexa::jit::count_jit_stat(std::string(db.text(db.decls[*f.code->subprogram].name)), -20,
                                      static_cast<int64_t>(op));
        }
        return 0;
    } catch (...) {
        if (st) st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
}

namespace {

// The position of index `i` in `a`, or none outside its range.
std::optional<uint64_t> position_in(const Array& a, int64_t i) {
    int64_t off = 0;
    if (a.dir == Dir::To ? __builtin_sub_overflow(i, a.left, &off) : __builtin_sub_overflow(a.left, i, &off))
        return std::nullopt;
    if (off < 0 || static_cast<uint64_t>(off) >= a.length()) return std::nullopt;
    return static_cast<uint64_t>(off);
}

// The array of scalars that all but the last of the `n` indexes at `at` select in `v` (arrays of
// rows), and the last one's position in it; null when an index is outside or an element is not
// an integer.
std::pair<const Array*, uint64_t> scalar_place(const Value& v, const int64_t* at, uint64_t n) {
    const Value* x = &v;
    for (uint64_t level = 0; level + 1 < n; ++level) {
        if (!x->is_array()) return {nullptr, 0};
        const Array& a = x->array();
        const std::optional<uint64_t> k = position_in(a, at[level]);
        if (!k || !a.elems.is_vals()) return {nullptr, 0};
        x = &a.elems.vals[*k];
    }
    if (!x->is_array()) return {nullptr, 0};
    const Array& a = x->array();
    const std::optional<uint64_t> k = position_in(a, at[n - 1]);
    if (!k || (a.elems.is_vals() && !a.elems.vals[*k].is_int())) return {nullptr, 0};
    return {&a, *k};
}

// The local whose element `e` names, with its one or two indexes (`x(i)`, `x(i, j)`, `x(i)(j)`).
const lx::Local* element_root(const Lx& e, std::array<const Lx*, 2>& at, uint64_t& n) {
    const auto* x = e.get_if<lx::Index>();
    if (!x || x->indexes.empty() || x->indexes.size() > 2) return nullptr;
    if (const auto* l = x->prefix->get_if<lx::Local>()) {
        n = x->indexes.size();
        for (uint64_t i = 0; i < n; ++i) at[i] = &x->indexes[i];
        return l;
    }
    const auto* y = x->prefix->get_if<lx::Index>();
    if (!y || x->indexes.size() != 1 || y->indexes.size() != 1) return nullptr;
    n = 2;
    at = {&y->indexes[0], &x->indexes[0]};
    return y->prefix->get_if<lx::Local>();
}

// The composite in slot `slot` of `f`, or the caller's variable a reference there names (an
// inout or out parameter); null for anything else.
Value* frame_composite(Frame& f, uint64_t slot) {
    if (!f.scope || slot >= f.scope->slots.size() || !f.scope->slots[slot]) return nullptr;
    Value* v = &*f.scope->slots[slot];
    if (v->is_by_ref()) {
        const FrozenVarRef& r = frozen_ref(v->var_ref());
        const auto* l = r.name && r.scope ? r.name->get_if<lx::Local>() : nullptr;
        if (!l || l->slot >= r.scope->slots.size() || !r.scope->slots[l->slot]) return nullptr;
        v = &*r.scope->slots[l->slot];
    }
    return v->is_array() ? v : nullptr;
}

// `x(...) := value` of an integer element of a composite the frame holds in slot `slot`, at the
// `n` indexes at `at`: stored in place, the value unshared first; false (nothing changed) when an
// index is outside or the element is not an integer.
bool store_frame_element(Frame& f, uint32_t slot, const int64_t* at, uint64_t n, int64_t value) {
    Value* x = frame_composite(f, slot);
    if (!x) return false;
    const auto [row, k] = scalar_place(*x, at, n);
    if (!row) return false;
    for (uint64_t level = 0; level + 1 < n; ++level) {
        Array& a = array_make_mut(*x);
        x = &a.elems.vals[*position_in(a, at[level])];
    }
    Array& r = array_make_mut(*x);
    if (r.elems.is_words()) r.elems.words[k] = value;
    else if (r.elems.is_vals()) r.elems.vals[k] = Value::of_int(value);
    else if (value >= 0 && value <= 255) r.elems.bytes[k] = static_cast<uint8_t>(value);
    else array_set(r, k, Value::of_int(value));
    return true;
}

// The byte-array element at index `i` of the array of vectors `v`, when it holds `n` bytes.
const Array* byte_row(const Value& v, int64_t i, uint64_t n) {
    if (!v.is_array() || !v.array().elems.is_vals()) return nullptr;
    const Array& a = v.array();
    const std::optional<uint64_t> k = position_in(a, i);
    if (!k || !a.elems.vals[*k].is_array()) return nullptr;
    const Array& r = a.elems.vals[*k].array();
    return r.elems.is_bytes() && r.length() == n ? &r : nullptr;
}

// `x(i) := v` of a byte-array element of the array of vectors in slot `slot` of `f`: the `n`
// bytes at `data` stored in place, the value unshared first; false (nothing changed) when `i` is
// outside or the element has another length or form.
bool store_frame_row(Frame& f, uint32_t slot, int64_t i, const uint8_t* data, uint64_t n) {
    Value* x = frame_composite(f, slot);
    if (!x || !byte_row(*x, i, n)) return false;
    Array& a = array_make_mut(*x);
    Array& r = array_make_mut(a.elems.vals[*position_in(a, i)]);
    if (n != 0) std::memmove(r.elems.bytes.data(), data, n);
    return true;
}

}  // namespace

// A signal assignment of resumable procedure code, operation `op` of the entry's frame, driving
// the scalar `value`. The code filled the frame for the next operation first (an assignment
// changes no variable): done, the entry goes on and a later give-up resumes after it; 1 when the
// drive failed, with the frame standing at the assignment for the interpreter to report. With
// `whole` 1 the interpreter evaluates the assignment's whole waveform on the filled frame; with 2
// operation `op` is a variable assignment into an object the frame holds, which it makes; with 3
// the scalar drives a signal parameter through entry `entry` after `delay` fs (the handle form of
// `vexa_rt_sig_param_drive8`); with 4 operation `op` is an assignment of an integer element of
// a composite the frame holds, `value` stored at the indexes `entry` and `delay` (one or two);
// with 5 an assignment of a byte-array element of an array of vectors the frame holds, the
// `delay` bytes at address `value` stored at index `entry`; with 6 operation `op` is the
// declaration of a composite local, the unit's constant `value` its first value.
extern "C" uint64_t vexa_rt_frame_drive(RtContext* ctx, uint64_t op, uint64_t value, uint64_t whole,
                                        uint64_t entry, uint64_t delay, uint64_t) noexcept {
    if (whole == 3) return drive_signal_param(ctx, entry, Value::of_int(static_cast<int64_t>(value)),
                                              static_cast<int64_t>(delay));
    auto* st = static_cast<RtState*>(ctx->state);
    Frame* f = st && st->deopt && st->deopt->filled ? st->deopt->frame : nullptr;
    const CodeOp* o = f && f->code && op < f->code->ops.size() ? &f->code->ops[op] : nullptr;
    const op::SigAssign* a = o && whole != 2 ? o->get_if<op::SigAssign>() : nullptr;
    const op::VarAssign* store = o && (whole == 2 || whole == 4 || whole == 5) ? o->get_if<op::VarAssign>() : nullptr;
    const op::Elab* elab = o && whole == 6 ? o->get_if<op::Elab>() : nullptr;
    if ((!a && !store && !elab) || f->pc != op + 1 || !st->exec) {
        ctx->bail_out = 1;
        return 1;
    }
    // Not made: the interpreter makes the assignment.
    f->pc = op;
    try {
        if (runtime_fault_injected(ctx)) return 1;
        std::array<const Lx*, 2> at{};
        uint64_t n = 0;
        const lx::Local* root = store && whole == 4 ? element_root(store->target, at, n) : nullptr;
        if (elab) {
            // The unit's constant `value` is the declared object's first value.
            if (!st->unit || value >= st->unit->constants.size() || !f->scope) return 1;
            st->effect = true;
            scope_set_decl(*f->scope, elab->decl, st->unit->constants[value]);
        } else if (whole == 5) {
            // The element's index or length wrong: the interpreter makes the assignment and reports it.
            const auto* x = store->target.get_if<lx::Index>();
            const auto* l = x && x->indexes.size() == 1 ? x->prefix->get_if<lx::Local>() : nullptr;
            if (!l || !store_frame_row(*f, l->slot, static_cast<int64_t>(entry), reinterpret_cast<const uint8_t*>(value),
                                       delay))
                return 1;
        } else if (whole == 4) {
            // An index outside: the interpreter makes the assignment and reports it.
            const int64_t where[2] = {static_cast<int64_t>(entry), static_cast<int64_t>(delay)};
            if (!root || !store_frame_element(*f, root->slot, where, n, static_cast<int64_t>(value))) return 1;
        } else if (store) {
            // As the interpreter's step; nothing is assigned when an error is made.
            f->pc = op + 1;
            EvalResult v = eval_with_target(*st->exec, store->value, store->target, *f);
            const bool made = v && assign_target(*st->exec, store->target, std::move(*v), *f).has_value();
            f->pc = op;
            if (!made) return 1;
        } else if (whole != 0) {
            // Errors are placed at the assignment; nothing has been driven when one is made (its
            // values call nothing), so the interpreter makes it again and reports.
            f->pc = op + 1;
            const bool driven = eval_waveform(*st->exec, a->target, a->delay, a->reject, a->waveform, *f).has_value();
            f->pc = op;
            if (!driven) return 1;
        } else if (!drive_one_value(*st->exec, *a, Value::of_int(static_cast<int64_t>(value)), *f)) {
            return 1;
        }
        st->effect = true;
        f->pc = op + 1;
        st->deopt->filled = false;
        return 0;
    } catch (...) {
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
}

namespace {

// The drive of a signal parameter's part, entry `entry` of the shared table, with `value` after
// `delay` fs: the parameter's actual is read from the frame (the handle; a signal of the process
// is named by the assignment's target), the places and the mechanism are the entry's, and the interpreter's drive function schedules it on the running
// process's driver, with its checks. 0 done (`effect` set after the drive); 1 when the interpreter
// makes the assignment itself (the frame standing at it) or the drive failed (the process fails
// on its error at the assignment).
uint64_t drive_signal_param(RtContext* ctx, uint64_t entry, Value value, int64_t delay) {
    auto* st = static_cast<RtState*>(ctx->state);
    const ParamDrive* e = shared_param_drive_at(entry);
    Frame* f = e && st && st->deopt && st->deopt->filled ? st->deopt->frame : nullptr;
    const op::SigAssign* a = f && f->code && e->op < f->code->ops.size() ? f->code->ops[e->op].get_if<op::SigAssign>()
                                                                        : nullptr;
    const Lx* root = a ? &a->target : nullptr;
    auto is_root = [](const Lx& x) {
        return x.tag() == LxTag::Local || x.tag() == LxTag::Signal || x.tag() == LxTag::Name || x.tag() == LxTag::Global;
    };
    while (root && !is_root(*root)) {
        if (const auto* x = root->get_if<lx::Index>()) root = x->prefix.get();
        else if (const auto* x = root->get_if<lx::Slice>()) root = x->prefix.get();
        else if (const auto* x = root->get_if<lx::Field>()) root = x->prefix.get();
        else root = nullptr;
    }
    const auto* local = root ? root->get_if<lx::Local>() : nullptr;
    if (!root || (local ? local->slot != e->slot : e->slot != kNoParamSlot) || f->pc != e->op + 1 || !st->exec) {
        ctx->bail_out = 1;
        return 1;
    }
    // Not made: the interpreter makes the assignment (a negative delay is its error).
    f->pc = e->op;
    try {
        if (runtime_fault_injected(ctx) || delay < 0) return 1;
        ExecCtx& ex = *st->exec;
        std::expected<SignalTarget, std::string> t = eval_assignment_target(ex, *root, *f);
        if (!t) return 1;
        for (const Place& p : e->places) t->places.push_back(p);
        const WaveValue w{std::move(value), delay};
        // Errors are placed at the assignment.
        f->pc = e->op + 1;
        std::expected<void, std::string> done =
            drive_resolved_target(ex, a->target, *t, std::span(&w, 1),
                                  e->transport ? vexa::kernel::DelayMechanism::transport() : vexa::kernel::DelayMechanism::inertial(),
                                  *f);
        if (!done) return fail_after(ctx, *st, std::move(done.error()));
        st->effect = true;
        st->deopt->filled = false;
        return 0;
    } catch (...) {
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
}

}  // namespace

// `p <= v` of a byte array computed by resumable procedure code, `p` a signal parameter or a
// static part of one (entry `entry`): `len` bytes at `addr` with left bound `left` and direction by
// `asc`, after `delay` fs. The code filled the frame for the next operation first.
extern "C" uint64_t vexa_rt_sig_param_drive8(RtContext* ctx, uint64_t entry, uint64_t addr, uint64_t left,
                                             uint64_t len, uint64_t asc, uint64_t delay) noexcept {
    uint8_t* data = nullptr;
    Value v;
    try {
        v = new_byte_array(len, static_cast<int64_t>(left), asc != 0 ? Dir::To : Dir::Downto, data);
    } catch (...) {
        if (auto* st = static_cast<RtState*>(ctx->state)) st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
    if (len != 0) std::memcpy(data, reinterpret_cast<const uint8_t*>(addr), len);
    return drive_signal_param(ctx, entry, std::move(v), static_cast<int64_t>(delay));
}

// `p <= r` of a record value built by resumable procedure code, `p` a record signal parameter or a
// static part of one (entry `entry`, which names the layout): the flat image at `addr` after
// `delay` fs. The code filled the frame for the next operation first.
extern "C" uint64_t vexa_rt_sig_param_drive_rec(RtContext* ctx, uint64_t entry, uint64_t addr, uint64_t delay,
                                                uint64_t, uint64_t, uint64_t) noexcept {
    const ParamDrive* e = shared_param_drive_at(entry);
    if (!e || !e->layout) {
        ctx->bail_out = 1;
        return 1;
    }
    Value v;
    try {
        v = read_flat_record(*e->layout, reinterpret_cast<const uint8_t*>(addr), e->layout->size);
    } catch (...) {
        if (auto* st = static_cast<RtState*>(ctx->state)) st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
    return drive_signal_param(ctx, entry, std::move(v), static_cast<int64_t>(delay));
}

// A signal read of resumable procedure code: expression `ordinal` of operation `op` of the
// entry's frame (a signal or signal parameter, a field or constant-index element of one), read
// by the interpreter through the frame's actuals. Anything but a scalar word gives up: the read
// changes nothing, and the interpreter goes on from the frame as last filled. With `bound` 1, 2
// or 3 the expression names an array: its left bound, right bound or ascending flag; with
// `bound` 4 `ordinal` is a slot of the frame, whose integer is read; with 5 or 6 an integer element of
// the composite in that slot at index `i` (and `j`), one or two levels deep; with 7 the byte-array
// element at index `i` of the array of vectors in that slot, its `op` bytes copied to address `j`.
extern "C" uint64_t vexa_rt_frame_read(RtContext* ctx, uint64_t op, uint64_t ordinal, uint64_t depth, uint64_t bound,
                                       uint64_t i, uint64_t j) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    Frame* f = st && st->deopt && !st->deopt->filled && st->deopt->depth == depth ? target_frame(*st->deopt) : nullptr;
    if (bound == 4) {
        const std::optional<Value>* slot = f && f->scope && ordinal < f->scope->slots.size() ? &f->scope->slots[ordinal]
                                                                                          : nullptr;
        if (slot && *slot && (*slot)->is_int()) return static_cast<uint64_t>((*slot)->int_value());
        ctx->bail_out = 1;
        return 0;
    }
    if (bound == 5 || bound == 6) {
        const Value* v = f ? frame_composite(*f, ordinal) : nullptr;
        const int64_t at[2] = {static_cast<int64_t>(i), static_cast<int64_t>(j)};
        const auto [row, k] = v && !runtime_fault_injected(ctx) ? scalar_place(*v, at, bound - 4)
                                                                : std::pair<const Array*, uint64_t>{nullptr, 0};
        if (row) {
            if (row->elems.is_bytes()) return row->elems.bytes[k];
            if (row->elems.is_words()) return static_cast<uint64_t>(row->elems.words[k]);
            return static_cast<uint64_t>(row->elems.vals[k].int_value());
        }
        ctx->bail_out = 1;
        return 0;
    }
    if (bound == 7) {
        const Value* v = f ? frame_composite(*f, ordinal) : nullptr;
        const Array* row = v && !runtime_fault_injected(ctx) ? byte_row(*v, static_cast<int64_t>(i), op) : nullptr;
        if (row) {
            if (op != 0) std::memcpy(reinterpret_cast<uint8_t*>(j), row->elems.bytes.data(), op);
            return 0;
        }
        ctx->bail_out = 1;
        return 0;
    }
    const Lx* e = f && f->code && op < f->code->ops.size() && ordinal <= UINT32_MAX
                      ? operation_expr(f->code->ops[op], static_cast<uint32_t>(ordinal))
                      : nullptr;
    if (!e || !st->exec) {
        ctx->bail_out = 1;
        return 0;
    }
    try {
        if (runtime_fault_injected(ctx)) return 0;
        EvalResult v = eval_expr(*st->exec, *e, *f);
        if (v && bound != 0 && v->is_array()) {
            const Array& a = v->array();
            if (bound == 1) return static_cast<uint64_t>(a.left);
            if (bound == 2) return static_cast<uint64_t>(a.right());
            return a.dir == Dir::To ? 1 : 0;
        }
        if (v && bound == 0 && v->is_int()) return static_cast<uint64_t>(v->int_value());
        ctx->bail_out = 1;
        return 0;
    } catch (...) {
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}

// A wait of resumable procedure code, operation `op` of the entry's frame, with the timeout word
// compiled code computed (`has_timeout` 1) or none. The code filled the frame for the next
// operation first (a wait changes no variable): the request goes into the entry's state and the
// code leaves, the process suspends there and resumes after the wait. 1 when the interpreter
// makes the wait instead (an error, a stop asked for, an injected fault): the frame stands at
// the wait.
extern "C" uint64_t vexa_rt_frame_wait(RtContext* ctx, uint64_t op, uint64_t timeout, uint64_t has_timeout, uint64_t,
                                       uint64_t, uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    Frame* f = st && st->deopt && st->deopt->filled ? st->deopt->frame : nullptr;
    const op::Wait* w = f && f->code && op < f->code->ops.size() ? f->code->ops[op].get_if<op::Wait>() : nullptr;
    if (!w || f->pc != op + 1 || !st->exec) {
        if (f) fill_kept_words(*f);
        ctx->bail_out = 1;
        return 1;
    }
    try {
        // The interpreter makes the wait on the frame: the words kept for it go into the slots.
        if (runtime_fault_injected(ctx) || st->exec->kernel.stop_requested) {
            fill_kept_words(*f);
            f->pc = op;
            return 1;
        }
        std::optional<int64_t> fs;
        if (has_timeout != 0) fs = static_cast<int64_t>(timeout);
        if (!fill_wait_request(*st->exec, *f, *w, fs, st->wait)) {
            fill_kept_words(*f);
            f->pc = op;
            return 1;
        }
        st->waiting = true;
        return 0;
    } catch (...) {
        fill_kept_words(*f);
        f->pc = op;
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
}

namespace {

// The entry's frame when it stands at operation `op` of the entry at `depth`: filled for it, or
// with `current` left there by the operation before, which the interpreter made.
Frame* frame_at(RtState* st, uint64_t op, uint64_t depth, bool current) {
    Frame* f = st && st->deopt && st->deopt->filled != current && st->deopt->depth == depth ? st->deopt->frame
                                                                                           : nullptr;
    if (!f || !f->code || op >= f->code->ops.size() || f->pc != op || !st->exec) return nullptr;
    return f;
}

// An error after the frame moved past an operation that may have had effects: the entry ends,
// the frame standing after it, and the process fails on the error there.
uint64_t fail_after(RtContext* ctx, RtState& st, std::string error) {
    st.failed = true;
    st.error = std::move(error);
    st.deopt->filled = true;
    ctx->bail_out = 1;
    return 1;
}

}  // namespace

// Operation `op` of resumable procedure code (a call of a procedure that does not wait, a
// declaration, a variable or signal assignment, an assertion or report the code does not take),
// made by the interpreter on the frame the code filled for it (with `current` 1, on the frame as
// the operation before left it): 0 done, the entry goes on and a later give-up resumes after it.
// Before anything happened (an injected fault) 1 leaves with the frame at the operation; after
// it, an error fails the process there, and a stop requested by a report leaves with the frame
// after it.
extern "C" uint64_t vexa_rt_frame_op(RtContext* ctx, uint64_t op, uint64_t depth, uint64_t current, uint64_t,
                                     uint64_t, uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    Frame* f = frame_at(st, op, depth, current != 0);
    if (!f) {
        ctx->bail_out = 1;
        return 1;
    }
    try {
        if (runtime_fault_injected(ctx)) return 1;
        st->effect = true;
        ExecCtx& ex = *st->exec;
        StepOutcome out;
        out.kind = StepOutcome::Kind::Continue;
        if (auto r = step_inline(ex, *f, out); !r) return fail_after(ctx, *st, std::move(r.error()));
        if (out.kind == StepOutcome::Kind::Call) {
            if (std::optional<std::string> e = run_call_for_compiled(ex, *f, out.call_op))
                return fail_after(ctx, *st, std::move(*e));
            out.kind = StepOutcome::Kind::Continue;
        }
        if (out.kind != StepOutcome::Kind::Continue || f->pc != op + 1 || ex.kernel.stop_requested) {
            // The interpreter goes on from where the operation left the frame.
            ctx->bail_out = 1;
            return 1;
        }
        st->deopt->filled = false;
        return 0;
    } catch (...) {
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 1;
    }
}

// The condition of conditional jump `op` of resumable procedure code, evaluated by the
// interpreter on the frame the code filled for it (or, with `current`, as the operation before
// left it): the frame then stands where the jump goes, and the entry goes on. An error fails the
// process at the jump (the condition may have had effects); an injected fault leaves with the
// frame at the jump.
extern "C" uint64_t vexa_rt_frame_condition(RtContext* ctx, uint64_t op, uint64_t depth, uint64_t current,
                                            uint64_t, uint64_t, uint64_t) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    Frame* f = frame_at(st, op, depth, current != 0);
    const auto* j = f ? f->code->ops[op].get_if<op::JumpIfNot>() : nullptr;
    if (!j) {
        ctx->bail_out = 1;
        return 0;
    }
    try {
        if (runtime_fault_injected(ctx)) return 0;
        // Errors are placed at the jump.
        f->pc = op + 1;
        EvalResult c = eval_expr(*st->exec, j->cond, *f);
        if (!c) {
            fail_after(ctx, *st, std::move(c.error()));
            return 0;
        }
        if (!c->is_int()) {
            f->pc = op;
            ctx->bail_out = 1;
            return 0;
        }
        const bool taken = c->int_value() != 0;
        if (!taken) f->pc = j->to;
        st->deopt->filled = false;
        return taken ? 1 : 0;
    } catch (...) {
        st->fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}

namespace vexa::sim {

void add_deopt_symbols(jit::RuntimeSymbols& s) {
    s.named.push_back({"vexa_rt_deopt", reinterpret_cast<uint64_t>(&vexa_rt_deopt)});
    s.table.push_back({static_cast<uint8_t>(OpKind::SigParamDrive), "vexa_rt_frame_drive",
                       reinterpret_cast<uint64_t>(&vexa_rt_frame_drive)});
    s.table.push_back({static_cast<uint8_t>(OpKind::SigParamDrive8), "vexa_rt_sig_param_drive8",
                       reinterpret_cast<uint64_t>(&vexa_rt_sig_param_drive8)});
    s.table.push_back({static_cast<uint8_t>(OpKind::SigParamDriveRec), "vexa_rt_sig_param_drive_rec",
                       reinterpret_cast<uint64_t>(&vexa_rt_sig_param_drive_rec)});
    s.table.push_back({static_cast<uint8_t>(OpKind::SigRead), "vexa_rt_frame_read",
                       reinterpret_cast<uint64_t>(&vexa_rt_frame_read)});
    s.table.push_back({static_cast<uint8_t>(OpKind::ExecOp), "vexa_rt_frame_op",
                       reinterpret_cast<uint64_t>(&vexa_rt_frame_op)});
    s.table.push_back({static_cast<uint8_t>(OpKind::EvalOp), "vexa_rt_frame_condition",
                       reinterpret_cast<uint64_t>(&vexa_rt_frame_condition)});
    // Process code hands its waits over through `vexa_rt_sync`; an `Rt` of this kind is a wait of
    // resumable procedure code.
    s.table.push_back({static_cast<uint8_t>(OpKind::Suspend), "vexa_rt_frame_wait",
                       reinterpret_cast<uint64_t>(&vexa_rt_frame_wait)});
}

}  // namespace vexa::sim
