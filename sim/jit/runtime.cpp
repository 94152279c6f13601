#include "sim/jit/runtime.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "jit/stats.h"
#include "platform/check.h"
#include "platform/pages.h"
#include "sim/code.h"
#include "sim/interp/eval.h"
#include "sim/interp/interp.h"
#include "sim/interp/step_inline.h"
#include "sim/jit/process_jit.h"
#include "sim/jit/translate.h"
#include "sim/jit/translate_real.h"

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
    if (!fill_unit_words(*st.unit, frame, words[st.unit->budget_word], words)) {
        frame.pc = st.taken ? at + 1 : j->to;
        return 1;
    }
    st.synced_exit = false;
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
    if (!a.base) return nullptr;
    a.arena.cur = a.base;
    return &a.arena;
}

void set_thread_jit(std::unique_ptr<jit::JitModule> m) {
    forget_process_units();
    t_jit.made = true;
    t_jit.module = std::move(m);
}

void reset_thread_jit() {
    forget_process_units();
    t_jit.made = false;
    t_jit.module.reset();
}

bool fill_unit_words(const ProcessUnit& u, const Frame& f, uint64_t budget, uint64_t* words) {
    const auto& slots = f.scope->slots;
    for (size_t k = 0; k < u.words.size(); ++k) {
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
                if (w.index >= slots.size()) return false;
                const std::optional<Value>& v = slots[w.index];
                if (!v || !v->is_array() || !v->array().elems.is_bytes()) return false;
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
                continue;  // the caller's, kept across the interpreter's steps
        }
        words[k] = x;
    }
    return true;
}

void write_unit_words(const ProcessUnit& u, Frame& f, const uint64_t* words) {
    auto& slots = f.scope->slots;
    for (size_t k = 0; k < u.words.size(); ++k) {
        const UnitWord& w = u.words[k];
        switch (w.kind) {
            case UnitWord::Kind::Present:
                if (words[k] == 0) break;
                if (u.words[w.value_word].kind == UnitWord::Kind::RealSlot)
                    slots[w.index] = Value::of_real(std::bit_cast<double>(words[w.value_word]));
                else
                    slots[w.index] = Value::of_int(static_cast<int64_t>(words[w.value_word]));
                break;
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

// Operations without a function of their own. The error operations only make compiled code give
// up: the interpreter then runs the failing operation again and reports it as it always does.
extern "C" uint64_t vexa_rt_op(RtContext* ctx, uint64_t op, uint64_t a0, uint64_t a1, uint64_t a2, uint64_t,
                               uint64_t, uint64_t) noexcept {
    try {
        if (injected_fault(ctx)) return 0;
        if (op == static_cast<uint64_t>(OpKind::TakeInt)) return static_cast<uint64_t>(state_of(ctx).taken);
        if (std::optional<uint64_t> r = real_operation(static_cast<OpKind>(op), a0, a1, a2)) return *r;
        ctx->bail_out = 1;
        return 0;
    } catch (...) {
        return keep_fault(ctx);
    }
}

// One statement operation run by the interpreter over the words compiled code keeps: 0 to go on
// at `next`, 2 suspended at a wait, 1 to leave (the frame's pc tells where the interpreter goes
// on; a failure is kept in the state).
extern "C" uint64_t vexa_rt_sync(RtContext* ctx, uint64_t op, uint64_t at, uint64_t, uint64_t,
                                 uint64_t next, uint64_t spill, uint64_t) noexcept {
    try {
        if (injected_fault(ctx)) return 0;
        RtState& st = state_of(ctx);
        Frame& frame = *st.frame;
        uint64_t* words = reinterpret_cast<uint64_t*>(spill);
        write_unit_words(*st.unit, frame, words);
        st.synced_exit = true;
        if (st.stats) vexa::jit::count_jit_stat(*st.name, static_cast<int64_t>(op), static_cast<int64_t>(at));
        st.effect = true;
        if (op == static_cast<uint64_t>(OpKind::EvalOp)) return eval_condition(ctx, st, at, words);
        frame.pc = at;
        StepOutcome out;
        out.kind = StepOutcome::Kind::Continue;
        auto r = exec_statement_into(*st.exec, frame, out);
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
        if (out.kind != StepOutcome::Kind::Continue || st.exec->kernel.stop_requested) return 1;
        if (frame.pc != next) {
            // The frame form goes on at the frame's pc from a new entry.
            st.moved = true;
            return 1;
        }
        const uint64_t budget = words[st.unit->budget_word];
        if (!fill_unit_words(*st.unit, frame, budget, words)) return 1;
        st.synced_exit = false;
        return 0;
    } catch (...) {
        return keep_fault(ctx);
    }
}

namespace vexa::sim {

jit::RuntimeSymbols runtime_symbols() {
    jit::RuntimeSymbols s;
    s.named.push_back({"vexa_rt_op", reinterpret_cast<uint64_t>(&vexa_rt_op)});
    s.named.push_back({"vexa_rt_sync", reinterpret_cast<uint64_t>(&vexa_rt_sync)});
    return s;
}

}  // namespace vexa::sim
