#include "sim/jit/runtime.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "jit/stats.h"
#include "kernel/sensitivity.h"
#include "platform/check.h"
#include "platform/pages.h"
#include "sim/code.h"
#include "sim/interp/aggregate.h"
#include "sim/interp/assign.h"
#include "sim/interp/eval.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/signals.h"
#include "sim/interp/statements.h"
#include "sim/interp/types.h"
#include "sim/signal_bytes.h"
#include "sim/text.h"
#include "sim/interp/step_inline.h"
#include "sim/jit/bound_call.h"
#include "sim/jit/callx.h"
#include "sim/jit/chain.h"
#include "sim/jit/sig_handles.h"
#include "sim/jit/param_wave.h"
#include "sim/jit/compile.h"
#include "sim/jit/drive_inline.h"
#include "sim/jit/bytes_rt.h"
#include "sim/jit/process_jit.h"
#include "sim/jit/units.h"
#include "sim/jit/signals.h"
#include "sim/jit/rt_calls.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/rt_lines.h"
#include "sim/jit/translate.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/writes.h"

namespace vexa::sim {

namespace {

struct ThreadJit {
    bool made = false;
    std::unique_ptr<jit::JitModule> module;
};
thread_local ThreadJit t_jit;

struct ThreadArena {
    uint8_t* base = nullptr;
    jit::ByteArena arena;
    bool tried = false;
    ~ThreadArena() { platform::unmap_lazy_pages(base, kByteArenaSize); }
};
thread_local ThreadArena t_arena;


RtState& state_of(jit::RtContext* ctx) { return *static_cast<RtState*>(ctx->state); }

// `VEXA_JIT_FAULT`: the chosen runtime call of an entry that has made no effect bails out before
// it does anything, and the interpreter repeats the work.
bool injected_fault(jit::RtContext* ctx) {
    RtState& st = state_of(ctx);
    if (++st.calls != st.fault_at || st.effect) return false;
    ctx->bail_out = 1;
    return true;
}

// The condition of the operation at `at`, evaluated by the interpreter as its own step would:
// compiled code takes it and goes on. 1 leaves (a failure is kept in the state).
uint64_t eval_condition(jit::RtContext* ctx, RtState& st, uint64_t at, uint64_t* words) {
    Frame& frame = *st.frame;
    const CodeOp& op = frame.code->ops[at];
    const auto* j = op.get_if<op::JumpIfNot>();
    VEXA_CHECK(j != nullptr, "internal error: an evaluated condition belongs to a conditional jump");
    frame.pc = at + 1;
    EvalResult c = eval_expr(*st.exec, j->cond, frame);
    if (!c) {
        st.failed = true;
        st.error = std::move(c.error());
        ctx->bail_out = 1;
        return 1;
    }
    st.taken = discrete(*c) != 0 ? 1 : 0;
    if (st.exec->kernel.stop_requested) {
        // The interpreter goes on from the jump's target as its step would.
        frame.pc = st.taken ? at + 1 : j->to;
        return 1;
    }
    if (!reload_unit_words(*st.unit, frame, words[st.unit->budget_word], words, at)) {
        frame.pc = st.taken ? at + 1 : j->to;
        return 1;
    }
    st.synced_exit = false;
    return 0;
}

uint64_t leave(jit::RtContext* ctx) {
    ctx->bail_out = 1;
    return 0;
}

// An assignment entry of `Eval`: the operation's value evaluated for its target and assigned as
// the interpreter's step does. A failed evaluation that made no effect leaves to the interpreter,
// which makes the operation again; the frame changes only with the assignment, after `effect`.
uint64_t assign_expression(jit::RtContext* ctx, RtState& st, const EvalEntry& entry) {
    Frame& frame = *st.frame;
    const auto* a = frame.code->ops[entry.op].get_if<op::VarAssign>();
    if (!a) return leave(ctx);
    const uint64_t pc = frame.pc;
    frame.pc = entry.op + 1;
    EvalResult v = eval_with_target(*st.exec, a->value, a->target, frame);
    if (!v && !st.effect) {
        frame.pc = pc;
        return leave(ctx);
    }
    st.effect = true;
    AssignResult r = v ? assign_target(*st.exec, a->target, std::move(*v), frame) : AssignResult(std::unexpected(v.error()));
    if (!r) {
        st.failed = true;
        st.error = std::move(r.error());
        ctx->bail_out = 1;
        return 0;
    }
    frame.pc = pc;
    return 0;
}

// `Eval`: entry `index` of the unit's expressions, evaluated by the interpreter on the frame once
// the words of the written locals it reads (handed over by `ArgInt`, a word and its presence) are
// stored there. An error after an effect fails the process at the operation: repeating the
// operation would make the effect twice.
// With `fast`, a call at the expression's root is made by its callee's compiled code when that
// takes it (`entered` set); when it does not, nothing happened and the result is none.
std::optional<uint64_t> eval_expression(jit::RtContext* ctx, uint64_t index, bool fast, bool* entered = nullptr) {
    RtState& st = state_of(ctx);
    if (!st.unit || index >= st.unit->evals.size()) return leave(ctx);
    const EvalEntry& entry = st.unit->evals[index];
    Frame& frame = *st.frame;
    if (entry.op >= frame.code->ops.size() || entry.slots.size() > st.args.size()) return leave(ctx);
    if (st.eval_code != frame.code.get() || st.eval_exprs.size() != st.unit->evals.size()) {
        st.eval_exprs.assign(st.unit->evals.size(), nullptr);
        st.eval_code = frame.code.get();
    }
    const Lx*& e = st.eval_exprs[index];
    if (!e) e = operation_expr(frame.code->ops[entry.op], entry.ordinal);
    if (!e) return leave(ctx);
    auto& slots = frame.scope->slots;
    for (size_t i = 0; i < entry.slots.size(); ++i) {
        if (entry.slots[i] >= slots.size()) return leave(ctx);
        if (st.args[i].second != 0) slots[entry.slots[i]] = Value::of_int(st.args[i].first);
    }
    if (entry.assigns) return assign_expression(ctx, st, entry);
    EvalResult v = Value();
    if (fast) {
        const auto* c = e->get_if<lx::Call>();
        bool lost = false;
        std::optional<int64_t> r = c ? enter_compiled_call(*st.exec, *c, frame, &lost) : std::nullopt;
        if (lost) {
            if (entered) *entered = true;
            st.failed = true;
            st.error = std::string(kStoppedAfterEffect);
            frame.pc = entry.op + 1;
            ctx->bail_out = 1;
            return 0;
        }
        if (!r) return std::nullopt;
        if (entered) *entered = true;
        // A method's code has written its object.
        if (c->object) st.effect = true;
        v = Value::of_int(*r);
    }
    if (entry.effect) st.effect = true;
    // Errors are placed at the operation.
    const uint64_t pc = frame.pc;
    frame.pc = entry.op + 1;
    if (!fast) v = eval_expr(*st.exec, *e, frame);
    if (v && entry.fit) v = fit_to_subtype(*st.exec, std::move(*v), TypeId{*entry.fit}, frame);
    if (v && v->is_int()) {
        frame.pc = pc;
        return static_cast<uint64_t>(v->int_value());
    }
    if (!st.effect) {
        frame.pc = pc;
        return leave(ctx);
    }
    st.failed = true;
    st.error = v ? std::string("internal error: an evaluated expression gave no scalar") : std::move(v.error());
    ctx->bail_out = 1;
    return 0;
}

// The value of the running process's signal in row `row`: a scalar that reads as a word, or with
// `len` > 0 an array of `len` elements below 256 as a key word (element k in byte k); anything
// else leaves to the interpreter, which reads it again.
uint64_t signal_word(jit::RtContext* ctx, uint64_t row, uint64_t len) {
    RtState& st = state_of(ctx);
    const std::vector<Value>& rows = st.exec->process.signal_rows;
    if (row < rows.size() && rows[row].is_signal()) {
        const SignalRef& r = rows[row].signal();
        kernel::KernelState& k = st.exec->kernel;
        // A whole scalar straight from the kernel's record: one std_logic byte, or the 8 bytes of
        // an integer word; an integer record of another length leaves to the interpreter.
        if (len == 0 && !r.view && !r.parts && kernel::idx(r.id) < k.signal_ids &&
            st.exec->process.signal_layouts && !st.exec->process.signal_layouts->empty()) {
            const kernel::KernelSignal& s = k.signals[kernel::idx(r.id)];
            const std::span<const uint8_t> image = kernel::signal_value(k, s).bytes();
            if (s.repr.kind == kernel::ReprKind::Logic && s.repr.count == 1 && image.size() == 1) return image[0];
            if (s.repr.kind == kernel::ReprKind::Int) {
                if (image.size() != 8) return leave(ctx);
                uint64_t word = 0;
                std::memcpy(&word, image.data(), 8);
                return word;
            }
        }
        EvalResult v = read_signal(*st.exec, r);
        if (v && len == 0 && v->is_int()) return static_cast<uint64_t>(v->int_value());
        if (v && len > 0 && len <= 8 && v->is_array() && v->array().length() == len) {
            const Array& a = v->array();
            uint64_t key = 0;
            bool small = true;
            for (uint64_t i = 0; i < len && small; ++i) {
                const Value e = array_get(a, i);
                small = e.is_int() && e.int_value() >= 0 && e.int_value() <= 255;
                if (small) key |= static_cast<uint64_t>(e.int_value()) << (8 * i);
            }
            if (small) return key;
        }
    }
    ctx->bail_out = 1;
    return 0;
}

std::optional<std::string> literal_text(RtState& st, const Lx& text) {
    EvalResult v = eval_expr(*st.exec, text, *st.frame);
    if (!v) return std::nullopt;
    return value_bytes(*v);
}

// A message of literals and integer images, the images' values from `ArgInt` in order.
std::optional<std::string> message_text(RtState& st, const Lx& m) {
    std::string out;
    size_t image = 0;
    auto part = [&](const Lx& p, bool whole) {
        if (p.tag() == LxTag::Str || p.tag() == LxTag::Const) {
            if (!whole) {
                const auto* c = p.get_if<lx::Const>();
                if (!c || !c->value.is_int()) return false;
                out += static_cast<char>(static_cast<uint8_t>(c->value.int_value()));
                return true;
            }
            std::optional<std::string> t = literal_text(st, p);
            if (t) out += *t;
            return t.has_value();
        }
        // Only images come here: the value's decimal text, or its literal's from the unit.
        if (image >= st.args.size()) return false;
        const auto [value, table] = st.args[image++];
        if (table == 0) {
            fmt::format_to(std::back_inserter(out), "{}", value);
            return true;
        }
        const std::vector<Value>& texts = st.unit->constants;
        if (value < 0 || table - 1 + static_cast<uint64_t>(value) >= texts.size()) return false;
        out += value_bytes(texts[table - 1 + static_cast<uint64_t>(value)]);
        return true;
    };
    if (const auto* cat = m.get_if<lx::Concat>()) {
        for (const auto& [p, whole] : cat->parts)
            if (!part(p, whole)) return std::nullopt;
        return out;
    }
    if (!part(m, true)) return std::nullopt;
    return out;
}

// The report of the assertion or report statement at `at`: the default message (kind 0) or the
// statement's literal one (1), with the severity compiled code computed. 0 goes on after it; 1
// leaves, with the interpreter's state current when a stop is asked for.
uint64_t report(jit::RtContext* ctx, RtState& st, uint64_t at, uint64_t kind, uint64_t severity,
                uint64_t* words) {
    Frame& frame = *st.frame;
    const CodeOp& op = frame.code->ops[at];
    const auto* a = op.get_if<op::Assert>();
    const auto* r = op.get_if<op::Report>();
    VEXA_CHECK(a || r, "internal error: a compiled report belongs to an assertion or report");
    std::string message = "Assertion violation.";
    if (kind != 0) {
        const Lx* text = a ? (a->report ? &*a->report : nullptr) : &r->report;
        VEXA_CHECK(text != nullptr, "internal error: a compiled report's message is missing");
        // A part that fails leaves the statement to the interpreter, which reports the failure.
        std::optional<std::string> built = kind == 1 ? literal_text(st, *text) : message_text(st, *text);
        if (!built) {
            ctx->bail_out = 1;
            return 1;
        }
        message = std::move(*built);
    }
    const std::optional<uint32_t> pos = statement_position(op);
    VEXA_CHECK(pos.has_value(), "internal error: a report statement has a position");
    std::string where = location_text(st.exec->interp, *frame.code, *pos);
    st.effect = true;
    emit_report(*st.exec, static_cast<kernel::Severity>(severity > 3 ? 3 : severity), std::move(message),
                std::move(where));
    if (!st.exec->kernel.stop_requested) return 0;
    write_unit_words(*st.unit, frame, words);
    frame.pc = at + 1;
    st.synced_exit = true;
    return 1;
}

// The position of index `i` in `a`, or none outside its range.
std::optional<uint64_t> element_position(const Array& a, int64_t i) {
    int64_t off = 0;
    if (a.dir == Dir::To ? __builtin_sub_overflow(i, a.left, &off) : __builtin_sub_overflow(a.left, i, &off))
        return std::nullopt;
    if (off < 0 || static_cast<uint64_t>(off) >= a.length()) return std::nullopt;
    return static_cast<uint64_t>(off);
}

// Element `i` (the array's own index) of an array value as a word; none to leave.
std::optional<uint64_t> element_word(const Value& v, int64_t i) {
    if (!v.is_array()) return std::nullopt;
    const Array& a = v.array();
    const std::optional<uint64_t> k = element_position(a, i);
    if (!k) return std::nullopt;
    const Value e = array_get(a, *k);
    if (!e.is_int()) return std::nullopt;
    return static_cast<uint64_t>(e.int_value());
}

// Element `i` of the process's array signal in row `row`.
uint64_t signal_element(jit::RtContext* ctx, uint64_t row, int64_t i) {
    RtState& st = state_of(ctx);
    kernel::KernelState& k = st.exec->kernel;
    // A row read before: the element's word straight from the kernel's image.
    if (row < st.element_reads.size()) {
        const RtState::ElementRead& e = st.element_reads[row];
        if (e.signal != UINT32_MAX) {
            int64_t off = 0;
            if (e.ascending ? __builtin_sub_overflow(i, e.left, &off) : __builtin_sub_overflow(e.left, i, &off))
                return leave(ctx);
            if (off < 0 || static_cast<uint64_t>(off) >= e.length) return leave(ctx);
            const std::span<const uint8_t> image = kernel::signal_value(k, k.signals[e.signal]).bytes();
            const uint64_t at = std::min<uint64_t>(static_cast<uint64_t>(off) * 8, image.size());
            return image.size() - at >= 8 ? load_image_word(image.data() + at) : 0;
        }
    }
    const std::vector<Value>& rows = st.exec->process.signal_rows;
    if (row >= rows.size() || !rows[row].is_signal()) return leave(ctx);
    // The element straight from the kernel's image, as the interpreter reads an indexed name.
    const Place at = Place::index(i);
    const SignalRef& r = rows[row].signal();
    if (std::optional<Value> e = read_signal_part(*st.exec, r, std::span(&at, 1))) {
        if (!e->is_int()) return leave(ctx);
        // That path read the image of a whole signal of integer words: later reads take it here.
        if (!r.parts && !r.view && r.shape && r.shape->is_array() && !r.shape->array().elems.is_vals() &&
            k.signals[kernel::idx(r.id)].repr.kind != kernel::ReprKind::Logic && st.process && row < 4096) {
            const Array& a = r.shape->array();
            if (st.element_reads.size() <= row) st.element_reads.resize(row + 1);
            st.element_reads[row] = {kernel::idx(r.id), a.dir == Dir::To, a.left, a.length()};
        }
        return static_cast<uint64_t>(e->int_value());
    }
    EvalResult v = read_signal(*st.exec, rows[row].signal());
    if (!v) return leave(ctx);
    const std::optional<uint64_t> w = element_word(*v, i);
    return w ? *w : leave(ctx);
}

// The array value of a slot of the running frame, or null.
const Value* slot_array(RtState& st, uint64_t slot) {
    auto& slots = st.frame->scope->slots;
    if (slot >= slots.size() || !slots[slot] || !slots[slot]->is_array()) return nullptr;
    return &*slots[slot];
}

// Row `i` of the two-dimensional array in `slot` (one array per row); null when there is none.
const Value* slot_row(RtState& st, uint64_t slot, int64_t i) {
    const Value* v = slot_array(st, slot);
    if (!v) return nullptr;
    const Array& a = v->array();
    const std::optional<uint64_t> k = element_position(a, i);
    if (!k || !a.elems.is_vals() || !a.elems.vals[*k].is_array()) return nullptr;
    return &a.elems.vals[*k];
}

// The word of position `k` of an array of scalars; none for an element that is not an integer.
std::optional<uint64_t> word_at(const Array& a, uint64_t k) {
    if (a.elems.is_bytes()) return a.elems.bytes[k];
    if (a.elems.is_words()) return static_cast<uint64_t>(a.elems.words[k]);
    const Value& e = a.elems.vals[k];
    if (e.is_int()) return static_cast<uint64_t>(e.int_value());
    return std::nullopt;
}

// `vexa_rt_get`: element `i` of the array in `slot`, read in place.
uint64_t slot_element(jit::RtContext* ctx, uint64_t slot, int64_t i) {
    if (const Value* v = slot_array(state_of(ctx), slot)) {
        const Array& a = v->array();
        if (const std::optional<uint64_t> k = element_position(a, i))
            if (std::optional<uint64_t> w = word_at(a, *k)) return *w;
    }
    return leave(ctx);
}

// `m(i, j)` of the two-dimensional array in `slot`; an index outside its range leaves to the
// interpreter, which reports it.
uint64_t slot_matrix_element(jit::RtContext* ctx, uint64_t slot, int64_t i, int64_t j) {
    if (const Value* row = slot_row(state_of(ctx), slot, i)) {
        const Array& a = row->array();
        if (const std::optional<uint64_t> k = element_position(a, j))
            if (std::optional<uint64_t> w = word_at(a, *k)) return *w;
    }
    return leave(ctx);
}

// `m(i, j) := x` of the two-dimensional array in `slot`, the array and its row unshared first.
uint64_t store_slot_matrix_element(jit::RtContext* ctx, uint64_t slot, int64_t i, int64_t j, int64_t x) {
    RtState& st = state_of(ctx);
    const Value* row = slot_row(st, slot, i);
    if (!row) return leave(ctx);
    const std::optional<uint64_t> k = element_position(row->array(), j);
    if (!k || (row->array().elems.is_vals() && !row->array().elems.vals[*k].is_int())) return leave(ctx);
    st.effect = true;
    Array& m = array_make_mut(*st.frame->scope->slots[slot]);
    Array& r = array_make_mut(m.elems.vals[*element_position(m, i)]);
    if (r.elems.is_words()) r.elems.words[*k] = x;
    else if (r.elems.is_vals()) r.elems.vals[*k] = Value::of_int(x);
    else if (x >= 0 && x <= 255) r.elems.bytes[*k] = static_cast<uint8_t>(x);
    else array_set(r, *k, Value::of_int(x));
    return 0;
}

// `m(i, j, k)` of the three-dimensional array in `slot` (arrays of rows of rows).
uint64_t slot_cube_element(jit::RtContext* ctx, uint64_t slot, int64_t i, int64_t j, int64_t k) {
    if (const Value* plane = slot_row(state_of(ctx), slot, i)) {
        const Array& p = plane->array();
        const std::optional<uint64_t> r = element_position(p, j);
        if (r && p.elems.is_vals() && p.elems.vals[*r].is_array()) {
            const Array& a = p.elems.vals[*r].array();
            if (const std::optional<uint64_t> c = element_position(a, k))
                if (std::optional<uint64_t> w = word_at(a, *c)) return *w;
        }
    }
    return leave(ctx);
}

// The array of scalars that the first `n` - 1 of the `n` indexes at `at` select in the array of
// several dimensions in `slot` (arrays of rows, `n` levels deep); null when one is out of range.
const Array* deep_row(RtState& st, uint64_t slot, const int64_t* at, uint64_t n) {
    const Value* v = n >= 2 && n <= kMatrixMaxDims ? slot_array(st, slot) : nullptr;
    for (uint64_t level = 0; v && level + 1 < n; ++level) {
        const Array& a = v->array();
        const std::optional<uint64_t> k = element_position(a, at[level]);
        v = k && a.elems.is_vals() && a.elems.vals[*k].is_array() ? &a.elems.vals[*k] : nullptr;
    }
    return v ? &v->array() : nullptr;
}

// `m(i, j, k, l, ...)` of the `n` indexes at `at`.
uint64_t slot_deep_element(jit::RtContext* ctx, uint64_t slot, uint64_t at, uint64_t n) {
    const auto* x = reinterpret_cast<const int64_t*>(at);
    if (const Array* row = deep_row(state_of(ctx), slot, x, n))
        if (const std::optional<uint64_t> c = element_position(*row, x[n - 1]))
            if (std::optional<uint64_t> w = word_at(*row, *c)) return *w;
    return leave(ctx);
}

// `m(i, j, k, l, ...) := v`, each level unshared first.
uint64_t store_slot_deep_element(jit::RtContext* ctx, uint64_t slot, uint64_t at, uint64_t n, int64_t v) {
    RtState& st = state_of(ctx);
    const auto* x = reinterpret_cast<const int64_t*>(at);
    const Array* row = deep_row(st, slot, x, n);
    const std::optional<uint64_t> c = row ? element_position(*row, x[n - 1]) : std::nullopt;
    if (!c || (row->elems.is_vals() && !row->elems.vals[*c].is_int())) return leave(ctx);
    st.effect = true;
    Array* m = &array_make_mut(*st.frame->scope->slots[slot]);
    for (uint64_t level = 0; level + 1 < n; ++level) m = &array_make_mut(m->elems.vals[*element_position(*m, x[level])]);
    if (m->elems.is_words()) m->elems.words[*c] = v;
    else if (m->elems.is_vals()) m->elems.vals[*c] = Value::of_int(v);
    else if (v >= 0 && v <= 255) m->elems.bytes[*c] = static_cast<uint8_t>(v);
    else array_set(*m, *c, Value::of_int(v));
    return 0;
}

// `m(i, j, k) := x`, each level unshared first.
uint64_t store_slot_cube_element(jit::RtContext* ctx, uint64_t slot, int64_t i, int64_t j, int64_t k, int64_t x) {
    RtState& st = state_of(ctx);
    const Value* plane = slot_row(st, slot, i);
    if (!plane) return leave(ctx);
    const Array& p = plane->array();
    const std::optional<uint64_t> r = element_position(p, j);
    if (!r || !p.elems.is_vals() || !p.elems.vals[*r].is_array()) return leave(ctx);
    const Array& row = p.elems.vals[*r].array();
    const std::optional<uint64_t> c = element_position(row, k);
    if (!c || (row.elems.is_vals() && !row.elems.vals[*c].is_int())) return leave(ctx);
    st.effect = true;
    Array& m = array_make_mut(*st.frame->scope->slots[slot]);
    Array& mp = array_make_mut(m.elems.vals[*element_position(m, i)]);
    Array& mr = array_make_mut(mp.elems.vals[*r]);
    if (mr.elems.is_words()) mr.elems.words[*c] = x;
    else if (mr.elems.is_vals()) mr.elems.vals[*c] = Value::of_int(x);
    else if (x >= 0 && x <= 255) mr.elems.bytes[*c] = static_cast<uint8_t>(x);
    else array_set(mr, *c, Value::of_int(x));
    return 0;
}

}  // namespace

bool same_shape(const Array& a, const Array& b, int depth) {
    if (a.left != b.left || a.dir != b.dir || a.length() != b.length() || depth > 8) return false;
    // Rows of scalars may keep their elements in different forms.
    const bool rows = a.elems.is_vals() && a.length() != 0 && a.elems.vals[0].is_array();
    if (rows != (b.elems.is_vals() && b.length() != 0 && b.elems.vals[0].is_array())) return false;
    if (!rows) return true;
    for (uint64_t k = 0; k < a.length(); ++k) {
        const Value& x = a.elems.vals[k];
        const Value& y = b.elems.vals[k];
        if (x.is_array() != y.is_array()) return false;
        if (x.is_array() && !same_shape(x.array(), y.array(), depth + 1)) return false;
    }
    return true;
}

std::optional<bool> arrays_equal(const Array& a, const Array& b, int depth) {
    if (depth > 8) return std::nullopt;
    if (a.length() != b.length()) return false;
    for (uint64_t k = 0; k < a.length(); ++k) {
        const bool rows = a.elems.is_vals() && a.elems.vals[k].is_array();
        if (rows != (b.elems.is_vals() && b.elems.vals[k].is_array())) return std::nullopt;
        if (rows) {
            std::optional<bool> e = arrays_equal(a.elems.vals[k].array(), b.elems.vals[k].array(), depth + 1);
            if (!e || !*e) return e;
            continue;
        }
        std::optional<uint64_t> x = word_at(a, k), y = word_at(b, k);
        if (!x || !y) return std::nullopt;
        if (*x != *y) return false;
    }
    return true;
}

namespace {

// `m := n` of two array variables of several dimensions: of one shape, the value is shared;
// otherwise the interpreter makes the assignment (its conversion or its error).
uint64_t copy_slot_matrix(jit::RtContext* ctx, uint64_t to, uint64_t from) {
    RtState& st = state_of(ctx);
    const Value* a = slot_array(st, to);
    const Value* b = slot_array(st, from);
    if (!a || !b || !same_shape(a->array(), b->array())) return leave(ctx);
    st.effect = true;
    if (to != from) st.frame->scope->slots[to] = *b;
    return 0;
}

uint64_t copy_slot_row(jit::RtContext* ctx, uint64_t to, uint64_t from, int64_t i) {
    RtState& st = state_of(ctx);
    const Value* a = slot_array(st, to);
    const Value* row = slot_row(st, from, i);
    if (!a || !row || !same_shape(a->array(), row->array())) return leave(ctx);
    st.effect = true;
    Value kept = *row;
    st.frame->scope->slots[to] = std::move(kept);
    return 0;
}

uint64_t store_slot_row(jit::RtContext* ctx, uint64_t to, int64_t i, uint64_t from) {
    RtState& st = state_of(ctx);
    const Value* row = slot_row(st, to, i);
    const Value* r = slot_array(st, from);
    if (!row || !r || !same_shape(row->array(), r->array())) return leave(ctx);
    st.effect = true;
    Value kept = *r;
    Array& m = array_make_mut(*st.frame->scope->slots[to]);
    m.elems.vals[*element_position(m, i)] = std::move(kept);
    return 0;
}

uint64_t slot_matrices_equal(jit::RtContext* ctx, uint64_t a, uint64_t b) {
    RtState& st = state_of(ctx);
    const Value* x = slot_array(st, a);
    const Value* y = slot_array(st, b);
    const std::optional<bool> e = x && y ? arrays_equal(x->array(), y->array()) : std::nullopt;
    if (!e) return leave(ctx);
    return *e ? 1 : 0;
}

// `vexa_rt_set`: element `i` of the array in `slot` becomes the scalar `x` (unshared first); an
// index outside the range leaves to the interpreter, which reports it.
uint64_t store_slot_element(jit::RtContext* ctx, uint64_t slot, int64_t i, int64_t x) {
    RtState& st = state_of(ctx);
    auto& slots = st.frame->scope->slots;
    if (slot >= slots.size() || !slots[slot] || !slots[slot]->is_array()) return leave(ctx);
    const Array& a = slots[slot]->array();
    const std::optional<uint64_t> k = element_position(a, i);
    if (!k || (a.elems.is_vals() && !a.elems.vals[*k].is_int())) return leave(ctx);
    st.effect = true;
    Array& m = array_make_mut(*slots[slot]);
    // An integer over an integer, or a byte over a byte, in place; else the array's own rule.
    if (m.elems.is_words()) m.elems.words[*k] = x;
    else if (m.elems.is_vals()) m.elems.vals[*k] = Value::of_int(x);
    else if (x >= 0 && x <= 255) m.elems.bytes[*k] = static_cast<uint8_t>(x);
    else array_set(m, *k, Value::of_int(x));
    return 0;
}

// Every element of the array in `slot` becomes `x`, the bounds kept: a byte array when `x` is
// from 0 to 255, else one of integer elements. A null array leaves to the interpreter.
uint64_t fill_slot(jit::RtContext* ctx, uint64_t slot, int64_t x) {
    RtState& st = state_of(ctx);
    const Value* v = slot_array(st, slot);
    if (!v || v->array().length() == 0) return leave(ctx);
    const Array& a = v->array();
    Value filled = array_filled(a.left, a.dir, Value::of_int(x), a.length());
    st.effect = true;
    scope_set_slot(*st.frame->scope, static_cast<uint32_t>(slot), std::move(filled));
    return 0;
}

// `vexa_rt_deref`: the object access word `key` designates, assigned to the array or record in
// `slot` as the interpreter assigns a variable of subtype `ty` (an array keeps its bounds). A
// null word, an object that is gone or a value that does not fit leaves before any change.
uint64_t deref_into_slot(jit::RtContext* ctx, uint64_t slot, uint64_t key, uint64_t ty) {
    RtState& st = state_of(ctx);
    auto& slots = st.frame->scope->slots;
    if (static_cast<int64_t>(key) < 0 || slot >= slots.size() || ty == 0 || ty > UINT32_MAX ||
        (slots[slot] && slots[slot]->is_by_ref()))
        return leave(ctx);
    EvalResult v = read_access_object(st.exec->interp, key);
    if (!v || (!v->is_array() && !v->is_record())) return leave(ctx);
    EvalResult fitted = fit_value_to_target(*st.exec, slots[slot], std::move(*v), TypeId{static_cast<uint32_t>(ty)},
                                            *st.frame);
    if (!fitted) return leave(ctx);
    st.effect = true;
    scope_set_slot(*st.frame->scope, static_cast<uint32_t>(slot), std::move(*fitted));
    return 0;
}

// `vexa_rt_cat_end`: the `count` parts pushed since the last concatenation joined with left bound
// `left` in the direction of `asc` (null array parts alone give the last of them), assigned to
// the array in `slot` as the interpreter assigns a variable of subtype `ty`. Parts of another
// count (left by an entry that bailed out) or a result that does not fit leave.
uint64_t cat_end(jit::RtContext* ctx, uint64_t slot, int64_t left, uint64_t asc, uint64_t ty, uint64_t count) {
    RtState& st = state_of(ctx);
    std::vector<std::optional<Value>> parts = std::move(st.parts);
    st.parts.clear();
    auto& slots = st.frame->scope->slots;
    if (parts.size() != count || parts.empty() || slot >= slots.size() || ty == 0 || ty > UINT32_MAX ||
        (slots[slot] && slots[slot]->is_by_ref()))
        return leave(ctx);
    std::vector<ConcatPart> cps;
    bool null_arrays = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) return leave(ctx);
        if (i + 1 < parts.size() && !parts[i + 1]) {
            cps.push_back(ConcatPart::of_element(*parts[i]));
            null_arrays = false;
            ++i;
        } else if (parts[i]->is_array()) {
            cps.push_back(ConcatPart::of_array(parts[i]->array()));
            null_arrays = null_arrays && parts[i]->array().length() == 0;
        } else {
            return leave(ctx);
        }
    }
    Value joined = null_arrays ? *parts.back() : concat_values(left, asc ? Dir::To : Dir::Downto, cps);
    EvalResult fitted =
        fit_value_to_target(*st.exec, slots[slot], std::move(joined), TypeId{static_cast<uint32_t>(ty)}, *st.frame);
    if (!fitted) return leave(ctx);
    st.effect = true;
    scope_set_slot(*st.frame->scope, static_cast<uint32_t>(slot), std::move(*fitted));
    return 0;
}

// `vexa_rt_alloc`: a new heap object holding the array or record in `slot`; its access key.
uint64_t alloc_from_slot(jit::RtContext* ctx, uint64_t slot) {
    RtState& st = state_of(ctx);
    auto& slots = st.frame->scope->slots;
    if (slot >= slots.size() || !slots[slot] || (!slots[slot]->is_array() && !slots[slot]->is_record()))
        return leave(ctx);
    Value v = *slots[slot];
    st.effect = true;
    const Value access = new_access_value(st.exec->interp, std::move(v));
    const std::optional<uint64_t> k = access.access_key();
    return k ? *k : static_cast<uint64_t>(-1);
}

// Constant `k` of the running unit into `slot` (the first value of a declared array).
uint64_t store_constant(jit::RtContext* ctx, uint64_t slot, uint64_t k) {
    RtState& st = state_of(ctx);
    auto& slots = st.frame->scope->slots;
    if (slot >= slots.size() || k >= st.unit->constants.size()) return leave(ctx);
    st.effect = true;
    scope_set_slot(*st.frame->scope, static_cast<uint32_t>(slot), st.unit->constants[k]);
    return 0;
}

// `vexa_rt_len` and the bounds of the array in `slot`.
uint64_t slot_bound(jit::RtContext* ctx, OpKind op, uint64_t slot) {
    const Value* v = slot_array(state_of(ctx), slot);
    // A null array's bounds come from its subtype: the interpreter's.
    if (!v || v->array().length() == 0) return leave(ctx);
    const Array& a = v->array();
    if (op == OpKind::Len) return a.length();
    const int64_t left = a.left, right = a.right();
    const bool up = a.dir == Dir::To;
    switch (op) {
        case OpKind::Left: return static_cast<uint64_t>(left);
        case OpKind::Right: return static_cast<uint64_t>(right);
        case OpKind::High: return static_cast<uint64_t>(up ? right : left);
        case OpKind::Low: return static_cast<uint64_t>(up ? left : right);
        default: return leave(ctx);
    }
}

// A scalar object of an enclosing scope or a package, as the interpreter reads it.
uint64_t object_word(jit::RtContext* ctx, OpKind op, uint64_t decl) {
    RtState& st = state_of(ctx);
    const DeclId d{static_cast<uint32_t>(decl)};
    EvalResult v = op == OpKind::EnvGetInt ? eval_name(*st.exec, d, *st.frame) : global_value(*st.exec, d, *st.frame);
    if (!v || !v->is_int()) return leave(ctx);
    return static_cast<uint64_t>(v->int_value());
}

// rising_edge (or falling_edge) of the process's signal in row `row`: the kernel's answer, or
// leaving to the interpreter, which calls the function, where the shortcut does not apply.
uint64_t signal_edge_word(jit::RtContext* ctx, uint64_t row, bool rising) {
    RtState& st = state_of(ctx);
    const std::vector<Value>& rows = st.exec->process.signal_rows;
    if (row < rows.size() && rows[row].is_signal()) {
        const SignalRef& s = rows[row].signal();
        if (!s.view && !s.parts && kernel::idx(s.id) < st.exec->kernel.signal_ids) {
            switch (kernel::signal_edge(st.exec->kernel, s.id, rising)) {
                case kernel::EdgeAnswer::False: return 0;
                case kernel::EdgeAnswer::True: return 1;
                case kernel::EdgeAnswer::DoesNotApply: break;
            }
        }
    }
    ctx->bail_out = 1;
    return 0;
}

// Nothing unwinds through compiled frames: what a runtime function throws is kept, compiled code
// gives up, and the caller throws it again.
uint64_t keep_fault(jit::RtContext* ctx) {
    static_cast<RtState*>(ctx->state)->fault = std::current_exception();
    ctx->bail_out = 1;
    return 1;
}

}  // namespace

jit::JitModule* thread_jit() {
    if (!t_jit.made) {
        t_jit.made = true;
        const jit::JitSettings& s = jit::jit_settings();
        if (s.enabled) {
            auto m = jit::new_jit_module(runtime_symbols(), s);
            if (m) {
                t_jit.module = std::move(*m);
            } else {
                std::fflush(stdout);
                fmt::print(stderr, "warning: {}\n", m.error());
                std::fflush(stderr);
            }
        }
    }
    return t_jit.module.get();
}

jit::ByteArena* thread_byte_arena() {
    ThreadArena& a = t_arena;
    if (!a.tried) {
        a.tried = true;
        a.base = static_cast<uint8_t*>(platform::map_lazy_pages(kByteArenaSize));
        if (a.base) a.arena.end = a.base + kByteArenaSize;
    }
    // Without its pages the arena is empty: compiled code's allocations take the slow path,
    // which leaves.
    if (!a.base) return &a.arena;
    // Mapped now: empty. Later requests leave the cursor where the entries under way put it.
    if (!a.arena.cur) a.arena.cur = a.base;
    return &a.arena;
}

void set_thread_jit(std::unique_ptr<jit::JitModule> m) {
    forget_process_units();
    t_jit.made = true;
    t_jit.module = std::move(m);
}

void reset_thread_jit() {
    print_unit_users();
    forget_process_units();
    clear_signal_pins();
    reset_undo_log();
    t_jit.made = false;
    t_jit.module.reset();
}

bool runtime_fault_injected(jit::RtContext* ctx) { return injected_fault(ctx); }
RtState& runtime_state(jit::RtContext* ctx) { return state_of(ctx); }
uint64_t runtime_bail(jit::RtContext* ctx) { return leave(ctx); }
uint64_t runtime_eval_expression(jit::RtContext* ctx, uint64_t index) { return *eval_expression(ctx, index, false); }

std::optional<uint64_t> runtime_fast_call(jit::RtContext* ctx, uint64_t index) {
    bool entered = false;
    std::optional<uint64_t> r = eval_expression(ctx, index, true, &entered);
    if (!entered) {
        ctx->bail_out = 0;
        return std::nullopt;
    }
    return r;
}
uint64_t runtime_keep_fault(jit::RtContext* ctx) {
    keep_fault(ctx);
    return 0;
}

namespace {

// Word `k` of the frame area from the frame: false when its slot holds something compiled code
// cannot take; the Waited word is left alone.
bool unit_word(const ProcessUnit& u, Frame& f, uint64_t budget, size_t k, uint64_t* words) {
    const auto& slots = f.scope->slots;
    {
        const UnitWord& w = u.words[k];
        uint64_t x = 0;
        switch (w.kind) {
            case UnitWord::Kind::Slot:
            case UnitWord::Kind::RealSlot:
            case UnitWord::Kind::Present: {
                if (w.index >= slots.size()) return false;
                const std::optional<Value>& v = slots[w.index];
                const bool real = (w.kind == UnitWord::Kind::Present ? u.words[w.value_word].kind : w.kind) ==
                                  UnitWord::Kind::RealSlot;
                if (v && (real ? !v->is_real() : !v->is_int())) return false;
                if (w.kind == UnitWord::Kind::Present) x = v ? 1 : 0;
                else if (!v) x = 0;
                else x = real ? std::bit_cast<uint64_t>(v->real_value()) : static_cast<uint64_t>(v->int_value());
                break;
            }
            case UnitWord::Kind::LoopFirst:
            case UnitWord::Kind::LoopLast:
            case UnitWord::Kind::LoopStep: {
                if (w.index >= f.loop_states.size()) return false;
                const LoopState& s = f.loop_states[w.index];
                x = static_cast<uint64_t>(w.kind == UnitWord::Kind::LoopFirst  ? s.first
                                          : w.kind == UnitWord::Kind::LoopLast ? s.last
                                                                               : s.step);
                break;
            }
            case UnitWord::Kind::ViewPtr:
            case UnitWord::Kind::ViewLeft:
            case UnitWord::Kind::ViewLen:
            case UnitWord::Kind::ViewAsc: {
                // Read only by compiled code; taken again after every handed-over operation.
                // A slot not elaborated yet gives an empty view, taken again once its
                // declaration has run.
                if (w.index >= slots.size()) return false;
                const std::optional<Value>& v = slots[w.index];
                if (!v) {
                    x = 0;
                    break;
                }
                if (w.value_word == kWordView) {
                    uint64_t view[4];
                    if (!v->is_array() || !take_word_view(*f.scope->slots[w.index], view)) return false;
                    x = w.kind == UnitWord::Kind::ViewPtr    ? view[0]
                        : w.kind == UnitWord::Kind::ViewLeft ? view[1]
                        : w.kind == UnitWord::Kind::ViewLen  ? view[3]
                                                             : view[2];
                    break;
                }
                if (!byte_elements(*f.scope->slots[w.index])) return false;
                const Array& a = v->array();
                x = w.kind == UnitWord::Kind::ViewPtr    ? reinterpret_cast<uint64_t>(a.elems.bytes.data())
                    : w.kind == UnitWord::Kind::ViewLeft ? static_cast<uint64_t>(a.left)
                    : w.kind == UnitWord::Kind::ViewLen  ? a.length()
                                                         : (a.dir == Dir::To ? 1 : 0);
                break;
            }
            case UnitWord::Kind::Budget:
                x = budget;
                break;
            case UnitWord::Kind::Waited:
                return true;  // the caller's, kept across the interpreter's steps
        }
        words[k] = x;
    }
    return true;
}

}  // namespace

bool take_word_view(Value& v, uint64_t words[4]) {
    if (!v.is_array()) return false;
    // Arrays of integer elements hold Int values only: the first stands for them all.
    const Array& a = v.array();
    if (a.elems.is_vals() && !a.elems.vals.empty() && !a.elems.vals[0].is_int()) return false;
    Array& m = array_make_mut(v);
    if (!m.elems.is_words()) {
        std::vector<int64_t> w;
        w.reserve(m.elems.size());
        if (m.elems.is_bytes())
            w.assign(m.elems.bytes.begin(), m.elems.bytes.end());
        else
            for (const Value& e : m.elems.vals) w.push_back(e.int_value());
        m.elems.words = std::move(w);
        m.elems.bytes = std::vector<uint8_t>();
        m.elems.vals = std::vector<Value>();
        m.elems.kind = ArrayElems::Kind::Words;
    }
    words[0] = m.elems.words.empty() ? 1 : reinterpret_cast<uint64_t>(m.elems.words.data());
    words[1] = static_cast<uint64_t>(m.left);
    words[2] = m.dir == Dir::To ? 1 : 0;
    words[3] = m.elems.words.size();
    return true;
}

bool byte_elements(Value& v) {
    if (!v.is_array()) return false;
    const Array& a = v.array();
    if (a.elems.is_bytes()) return true;
    std::vector<uint8_t> bytes(a.length());
    for (uint64_t i = 0; i < a.length(); ++i) {
        const Value e = array_get(a, i);
        if (!e.is_int() || e.int_value() < 0 || e.int_value() > 255) return false;
        bytes[i] = static_cast<uint8_t>(e.int_value());
    }
    v = array_from_bytes(std::move(bytes), a.left, a.dir);
    return true;
}

bool fill_unit_words(const ProcessUnit& u, Frame& f, uint64_t budget, uint64_t* words) {
    for (size_t k = 0; k < u.words.size(); ++k)
        if (!unit_word(u, f, budget, k, words)) return false;
    return true;
}

bool reload_unit_words(const ProcessUnit& u, Frame& f, uint64_t budget, uint64_t* words, uint64_t op) {
    if (op >= u.reloads.size() || u.reloads[op].first == kReloadAll) return fill_unit_words(u, f, budget, words);
    for (uint32_t i = u.reloads[op].first; i < u.reloads[op].second; ++i)
        if (!unit_word(u, f, budget, u.reload_words[i], words)) return false;
    return true;
}

void write_unit_words(const ProcessUnit& u, Frame& f, const uint64_t* words) {
    std::optional<Value>* slots = f.scope->slots.data();
    // Read once: the stores below cannot change the unit.
    const UnitWord* all = u.words.data();
    const uint32_t* listed = u.synced.data();
    const size_t n = u.synced_listed ? u.synced.size() : u.words.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t k = u.synced_listed ? listed[i] : i;
        const UnitWord& w = all[k];
        switch (w.kind) {
            case UnitWord::Kind::Present: {
                if (words[k] == 0) break;
                std::optional<Value>& slot = slots[w.index];
                if (all[w.value_word].kind == UnitWord::Kind::RealSlot) {
                    slot = Value::of_real(std::bit_cast<double>(words[w.value_word]));
                    break;
                }
                // An integer slot takes the word in place (no value is made or destroyed).
                if (slot && slot->is_int()) [[likely]] {
                    *const_cast<int64_t*>(slot->int_word()) = static_cast<int64_t>(words[w.value_word]);
                    break;
                }
                slot = Value::of_int(static_cast<int64_t>(words[w.value_word]));
                break;
            }
            case UnitWord::Kind::LoopFirst:
                f.loop_states[w.index].first = static_cast<int64_t>(words[k]);
                break;
            case UnitWord::Kind::LoopLast:
                f.loop_states[w.index].last = static_cast<int64_t>(words[k]);
                break;
            case UnitWord::Kind::LoopStep:
                f.loop_states[w.index].step = static_cast<int64_t>(words[k]);
                break;
            case UnitWord::Kind::Slot:
            case UnitWord::Kind::RealSlot:
            case UnitWord::Kind::ViewPtr:
            case UnitWord::Kind::ViewLeft:
            case UnitWord::Kind::ViewLen:
            case UnitWord::Kind::ViewAsc:
            case UnitWord::Kind::Budget:
            case UnitWord::Kind::Waited:
                break;
        }
    }
}

}  // namespace vexa::sim

// ---------------------------------------------------------------------------------------------
// Runtime functions

using vexa::jit::RtContext;
using namespace vexa::sim;

namespace {

// `n` bytes of the byte arena, in multiples of 8, when compiled code's own bump did not fit:
// a request past the arena's end leaves, and the interpreter repeats the statement.
uint64_t arena_alloc(RtContext* ctx, uint64_t n) {
    vexa::jit::ByteArena* arena = ctx->arena ? ctx->arena : thread_byte_arena();
    if (!arena || !arena->cur || n > UINT64_MAX - 7) return runtime_bail(ctx);
    const uint64_t rounded = (n + 7) & ~uint64_t{7};
    if (rounded > static_cast<uint64_t>(arena->end - arena->cur)) return runtime_bail(ctx);
    uint8_t* at = arena->cur;
    arena->cur += rounded;
    return reinterpret_cast<uint64_t>(at);
}

}  // namespace

// Operations without a function of their own. The error operations only make compiled code give
// up: the interpreter then runs the failing operation again and reports it as it always does.
extern "C" uint64_t vexa_rt_op(RtContext* ctx, uint64_t op, uint64_t a0, uint64_t a1, uint64_t a2, uint64_t a3,
                               uint64_t a4, uint64_t a5) noexcept {
    try {
        if (injected_fault(ctx)) return 0;
        // Element reads and stores first: loops over arrays make them the most frequent.
        if (op == static_cast<uint64_t>(OpKind::Get)) {
            if (a5 == kMatrix3)
                return slot_cube_element(ctx, a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2),
                                         static_cast<int64_t>(a3));
            if (a5 == kMatrixEqual) return slot_matrices_equal(ctx, a0, a1);
            if (a5 == kMatrixDeep) return slot_deep_element(ctx, a0, a1, a2);
            if (a3 == 2) return slot_matrix_element(ctx, a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
            return slot_element(ctx, a0, static_cast<int64_t>(a1));
        }
        if (op == static_cast<uint64_t>(OpKind::Set)) {
            if (a5 == kMatrix3)
                return store_slot_cube_element(ctx, a0, static_cast<int64_t>(a1), static_cast<int64_t>(a3),
                                               static_cast<int64_t>(a4), static_cast<int64_t>(a2));
            if (a5 == kMatrixCopy) return copy_slot_matrix(ctx, a0, a1);
            if (a5 == kRowCopy) return copy_slot_row(ctx, a0, a1, static_cast<int64_t>(a2));
            if (a5 == kRowStore) return store_slot_row(ctx, a0, static_cast<int64_t>(a1), a2);
            if (a5 == kMatrixDeep) return store_slot_deep_element(ctx, a0, a1, a3, static_cast<int64_t>(a2));
            if (a4 == 2)
                return store_slot_matrix_element(ctx, a0, static_cast<int64_t>(a1), static_cast<int64_t>(a3),
                                                 static_cast<int64_t>(a2));
            return store_slot_element(ctx, a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
        }
        if (op == static_cast<uint64_t>(OpKind::TakeInt)) return static_cast<uint64_t>(state_of(ctx).taken);
        if (op == static_cast<uint64_t>(OpKind::TakeOut)) return take_out_word(ctx, a1);
        if (op == static_cast<uint64_t>(OpKind::SigConst)) {
            if (a3 == 1) return signal_element(ctx, a0, static_cast<int64_t>(a2));
            return signal_word(ctx, a0, a1);
        }
        switch (static_cast<OpKind>(op)) {
            case OpKind::EnvGetInt:
            case OpKind::GlobalGetInt:
                return object_word(ctx, static_cast<OpKind>(op), a0);
            case OpKind::Fill:
                return fill_slot(ctx, a0, static_cast<int64_t>(a1));
            case OpKind::Const:
                return store_constant(ctx, a0, a1);
            case OpKind::Drive8:
                return drive_bytes(ctx, a0, a1, a2, static_cast<int64_t>(a3), a4);
            case OpKind::DriveInt:
                return drive_int(ctx, a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
            case OpKind::DriveNull:
                return drive_null(ctx, a0, static_cast<int64_t>(a1));
            case OpKind::SigImage:
                return signal_image(ctx, a0, a1, a2, a3, static_cast<int64_t>(a4), a5 != 0);
            case OpKind::Deref:
                return deref_into_slot(ctx, a0, a1, a2);
            case OpKind::Eval:
                return *eval_expression(ctx, a1, false);
            case OpKind::CatArray: {
                RtState& st = state_of(ctx);
                const Value* v = slot_array(st, a0);
                if (!v) return leave(ctx);
                st.parts.emplace_back(*v);
                return 0;
            }
            case OpKind::CatElem:
                state_of(ctx).parts.emplace_back(Value::of_int(static_cast<int64_t>(a0)));
                state_of(ctx).parts.emplace_back(std::nullopt);
                return 0;
            case OpKind::CatEnd:
                return cat_end(ctx, a0, static_cast<int64_t>(a1), a2, a3, a4);
            case OpKind::Alloc:
                return alloc_from_slot(ctx, a0);
            case OpKind::AllocSlow:
                return arena_alloc(ctx, a0);
            case OpKind::RangeErrorTy:
                state_of(ctx).range_fail = {ctx->position & ~kLoopLeaveBit, static_cast<int64_t>(a0),
                                            static_cast<uint32_t>(a1)};
                ctx->bail_out = 1;
                return 0;
            case OpKind::Len:
            case OpKind::Left:
            case OpKind::Right:
            case OpKind::High:
            case OpKind::Low:
                return slot_bound(ctx, static_cast<OpKind>(op), a0);
            default:
                break;
        }
        if (op == static_cast<uint64_t>(OpKind::SigEdge)) return signal_edge_word(ctx, a0, a1 != 0);
        if (op == static_cast<uint64_t>(OpKind::ArgInt)) {
            auto& args = state_of(ctx).args;
            if (a0 >= 64) {
                ctx->bail_out = 1;
                return 0;
            }
            if (a0 >= args.size()) args.resize(a0 + 1);
            args[a0] = {static_cast<int64_t>(a1), a2};
            return 0;
        }
        if (std::optional<uint64_t> r = real_operation(static_cast<OpKind>(op), a0, a1, a2)) return *r;
        // A length the code was not made for: a give-up its caller may hand to the interpreter.
        if (op == static_cast<uint64_t>(OpKind::LengthGiveUp)) return 0;
        ctx->bail_out = 1;
        return 0;
    } catch (...) {
        return keep_fault(ctx);
    }
}

// Drives of integer and byte signals, the commonest operations of clocked code, each through
// its own function rather than `vexa_rt_op`'s dispatch.
extern "C" uint64_t vexa_rt_drive_int(RtContext* ctx, uint64_t s, uint64_t v, uint64_t d, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    try {
        if (injected_fault(ctx)) return 0;
        if (drive_int_common(ctx, s, static_cast<int64_t>(v), static_cast<int64_t>(d))) [[likely]]
            return 0;
        return drive_int(ctx, s, static_cast<int64_t>(v), static_cast<int64_t>(d));
    } catch (...) {
        return keep_fault(ctx);
    }
}

// A drive that compiled code held in the driver's record: the driver goes on the timers.
extern "C" uint64_t vexa_rt_mark_later(RtContext* ctx, uint64_t driver, uint64_t due) noexcept {
    try {
        vexa::kernel::mark_driver_later(*static_cast<vexa::kernel::KernelState*>(ctx->kernel),
                                  vexa::kernel::DriverId{static_cast<uint32_t>(driver)}, due);
        return 0;
    } catch (...) {
        return keep_fault(ctx);
    }
}

extern "C" uint64_t vexa_rt_drive8(RtContext* ctx, uint64_t s, uint64_t p, uint64_t n, uint64_t d, uint64_t pos,
                                   uint64_t) noexcept {
    try {
        if (injected_fault(ctx)) return 0;
        return drive_bytes(ctx, s, p, n, static_cast<int64_t>(d), pos);
    } catch (...) {
        return keep_fault(ctx);
    }
}

namespace {

// `vexa_rt_sync` after its fault check, for every operation but a plain wait.
[[gnu::noinline]] uint64_t sync_operation(RtContext* ctx, uint64_t op, uint64_t at, uint64_t b, uint64_t c,
                                          uint64_t next, uint64_t* words) {
    RtState& st = state_of(ctx);
    Frame& frame = *st.frame;
    if (op == static_cast<uint64_t>(OpKind::Report)) return report(ctx, st, at, b, c, words);
    write_unit_words(*st.unit, frame, words);
    st.synced_exit = true;
    if (st.stats) vexa::jit::count_jit_stat(*st.name, static_cast<int64_t>(op), static_cast<int64_t>(at));
    if (st.stats && op == static_cast<uint64_t>(OpKind::CallProc) && b == 1) count_handed_call(*st.exec, frame, at);
    st.effect = true;
    if (op == static_cast<uint64_t>(OpKind::EvalOp)) return eval_condition(ctx, st, at, words);
    frame.pc = at;
    // A wait goes straight to its request (the interpreter's dispatch adds only the trace).
    const op::Wait* wait_op = op == static_cast<uint64_t>(OpKind::Suspend) && !st.exec->interp.trace_ops &&
                                      at < frame.code->ops.size()
                                  ? frame.code->ops[at].get_if<op::Wait>()
                                  : nullptr;
    if (wait_op) {
        frame.pc = at + 1;
        if (plain_wait_request(*st.exec, *frame.code, *wait_op, at, st.wait)) {
            st.waiting = true;
            return 2;
        }
    }
    StepOutcome out;
    out.kind = StepOutcome::Kind::Continue;
    auto r = wait_op ? exec_wait(*st.exec, frame, *wait_op, out) : exec_statement_into(*st.exec, frame, out);
    if (!r) {
        st.failed = true;
        st.error = std::move(r.error());
        ctx->bail_out = 1;
        return 1;
    }
    if (out.kind == StepOutcome::Kind::Wait) {
        st.waiting = true;
        st.wait = out.wait;
        return 2;
    }
    // A procedure call that compiled code hands over runs to its end here.
    if (out.kind == StepOutcome::Kind::Call && op == static_cast<uint64_t>(OpKind::CallProc)) {
        if (std::optional<std::string> e = run_call_for_compiled(*st.exec, frame, out.call_op)) {
            st.failed = true;
            st.error = std::move(*e);
            ctx->bail_out = 1;
            return 1;
        }
        out.kind = StepOutcome::Kind::Continue;
        // Its work used the activation's room: the interpreter goes on after it, and stops there.
        if (st.exec->interp.step_work >= st.work_room) [[unlikely]]
            return 1;
    }
    if (out.kind != StepOutcome::Kind::Continue || st.exec->kernel.stop_requested) return 1;
    if (frame.pc != next) {
        // The frame form goes on at the frame's pc from a new entry.
        st.moved = true;
        return 1;
    }
    const uint64_t budget = words[st.unit->budget_word];
    if (!reload_unit_words(*st.unit, frame, budget, words, at)) return 1;
    st.synced_exit = false;
    return 0;
}

}  // namespace

namespace {

// `vexa_rt_sync` after its fault check and beyond its commonest case.
[[gnu::noinline]] uint64_t sync_general(RtContext* ctx, uint64_t op, uint64_t at, uint64_t b, uint64_t c,
                                        uint64_t next, uint64_t spill) noexcept {
    try {
        uint64_t* words = reinterpret_cast<uint64_t*>(spill);
        // A wait that needs nothing evaluated makes its request here.
        if (op == static_cast<uint64_t>(OpKind::Suspend)) {
            RtState& st = state_of(ctx);
            Frame& frame = *st.frame;
            const Code& code = *frame.code;
            bool plain = false;
            if (!st.stats && !st.exec->interp.trace_ops) {
                if (st.plain_wait_at == at + 1 && st.plain_wait_code == &code &&
                    st.plain_wait_process == &st.exec->process) [[likely]] {
                    st.wait = st.plain_wait;
                    plain = true;
                } else if (const op::Wait* w = at < code.ops.size() ? code.ops[at].get_if<op::Wait>() : nullptr;
                           w && plain_wait_request(*st.exec, code, *w, at, st.wait)) {
                    st.plain_wait = st.wait;
                    st.plain_wait_at = at + 1;
                    st.plain_wait_code = &code;
                    st.plain_wait_process = &st.exec->process;
                    plain = true;
                }
            }
            if (plain) {
                if (st.defer_frame)
                    st.frame_deferred = true;
                else
                    write_unit_words(*st.unit, frame, words);
                st.synced_exit = true;
                st.effect = true;
                frame.pc = at + 1;
                st.waiting = true;
                return 2;
            }
        }
        return sync_operation(ctx, op, at, b, c, next, words);
    } catch (...) {
        return keep_fault(ctx);
    }
}

}  // namespace

// One statement operation run by the interpreter over the words compiled code keeps: 0 to go on
// at `next`, 2 suspended at a wait, 1 to leave (the frame's pc tells where the interpreter goes
// on; a failure is kept in the state).
extern "C" uint64_t vexa_rt_sync(RtContext* ctx, uint64_t op, uint64_t at, uint64_t b, uint64_t c,
                                 uint64_t next, uint64_t spill, uint64_t) noexcept {
    if (injected_fault(ctx)) return 0;
    // The commonest sync: a wait whose request this place made before, in an entry that writes
    // the frame later. Nothing here can throw.
    if (op == static_cast<uint64_t>(OpKind::Suspend)) {
        RtState& st = state_of(ctx);
        Frame& frame = *st.frame;
        if (st.defer_frame && st.plain_wait_at == at + 1 && st.plain_wait_code == &*frame.code &&
            st.plain_wait_process == &st.exec->process && !st.stats && !st.exec->interp.trace_ops) [[likely]] {
            st.wait = st.plain_wait;
            st.frame_deferred = true;
            st.synced_exit = true;
            st.effect = true;
            frame.pc = at + 1;
            st.waiting = true;
            return 2;
        }
    }
    return sync_general(ctx, op, at, b, c, next, spill);
}

namespace vexa::sim {

jit::DriveLayout kernel_drive_layout() {
    using kernel::Driver;
    using kernel::KernelState;
    static_assert(sizeof(kernel::DriverId) == 4 && sizeof(kernel::SignalId) == 4 && sizeof(kernel::ProcessId) == 4);
    static_assert(sizeof(kernel::UnchangedDrive) == 8 && offsetof(kernel::UnchangedDrive, driver) == 4);
    static_assert(sizeof(std::vector<uint8_t>) == 3 * sizeof(void*));
    jit::DriveLayout l;
    l.op = static_cast<uint8_t>(OpKind::DriveInt);
    l.kernel = jit::rt_offset::kKernel;
    l.effect = offsetof(RtState, effect);
    l.driver_ids = offsetof(KernelState, driver_ids);
    l.drivers = offsetof(KernelState, drivers);
    l.current = offsetof(KernelState, current_process);
    l.values = offsetof(KernelState, values);
    l.cycle = offsetof(KernelState, cycle);
    l.now = offsetof(KernelState, now);
    l.listing = offsetof(KernelState, unchanged_listing);
    l.active = offsetof(KernelState, active_drivers);
    l.unchanged = offsetof(KernelState, unchanged_drivers);
    l.driver_size = sizeof(Driver);
    l.last_update = offsetof(Driver, last_update);
    l.held = offsetof(Driver, queue);  // the held time leads the queue's record
    static_assert(sizeof(kernel::TransactionQueue) == 12);
    l.queue_count = offsetof(Driver, queue) + 8;  // and the ring's count follows it
    l.signal = offsetof(Driver, signal);
    l.owner_size = offsetof(Driver, owner);
    l.value_at = offsetof(Driver, value_at);
    l.next_at = offsetof(Driver, next_at);
    l.shape = offsetof(Driver, next_at) + 4;
    l.flags = offsetof(Driver, disconnected);
    l.sole_shape = kernel::kSolePlainShape;
    l.kept_mask = kernel::kDriverListed | kernel::kDriverHasNext | kernel::kDriverDisconnected;
    l.listed = kernel::kDriverListed;
    l.listed_at = offsetof(Driver, listed);
    l.pending = kernel::kDriverPending;
    l.has_next = kernel::kDriverHasNext;
    l.windowed = 1u << 30;  // after the extra's 29 bits and `sole`
    l.never = kernel::kNever;
    l.bytes_op = static_cast<uint8_t>(OpKind::Drive8);
    l.window_lo = offsetof(Driver, window_lo);
    l.own_parts = 1u << 31;
    return l;
}

jit::RuntimeSymbols runtime_symbols() {
    jit::RuntimeSymbols s;
    if (!jit::jit_settings().call_drives) {
        s.drives = kernel_drive_layout();
        s.named.push_back({"vexa_rt_mark_later", reinterpret_cast<uint64_t>(&vexa_rt_mark_later)});
    }
    s.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&vexa_rt_op)});
    s.named.push_back({"vexa_rt_sync", reinterpret_cast<uint64_t>(&vexa_rt_sync)});
    s.table.push_back({static_cast<uint8_t>(OpKind::DriveInt), "vexa_rt_drive_int",
                       reinterpret_cast<uint64_t>(&vexa_rt_drive_int)});
    s.table.push_back({static_cast<uint8_t>(OpKind::Drive8), "vexa_rt_drive8", reinterpret_cast<uint64_t>(&vexa_rt_drive8)});
    add_byte_runtime_rows(s);
    add_path_runtime_rows(s);
    add_line_log_rows(s);
    add_call_symbols(s);
    add_callx_symbols(s);
    add_chain_symbols(s);
    add_sig_handle_symbols(s);
    add_bound_call_symbols(s);
    add_param_wave_symbols(s);
    return s;
}

}  // namespace vexa::sim
