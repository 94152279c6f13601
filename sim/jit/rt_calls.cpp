#include "sim/jit/rt_calls.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "jit/stats.h"
#include "sim/code.h"
#include "sim/interp/calls.h"
#include "sim/interp/interp.h"
#include "sim/interp/signals.h"
#include "sim/jit/calls.h"
#include "sim/jit/callx.h"
#include "sim/jit/chain.h"
#include "sim/jit/chain_call.h"
#include "sim/jit/compile.h"
#include "sim/jit/deopt.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/rt_native.h"
#include "kernel/kernel_state.h"
#include "sim/jit/runtime.h"
#include "sim/jit/translate.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/units.h"
#include "sim/jit/writes.h"
#include "vhdl-sema/db.h"

using vexa::jit::RtContext;
using namespace vexa::sim;

namespace {

uint64_t bail(RtContext* ctx) {
    ctx->bail_out = 1;
    return 1;
}

uint64_t reports_made(const vexa::kernel::KernelState& k) {
    const auto& c = k.report_counts.by_severity;
    return c[0] + c[1] + c[2] + c[3] + k.reports_dropped;
}

}  // namespace

// A direct call whose callee has no code in its slot yet, or whose code could not finish the
// call: from a process, the interpreter makes it with the argument words; from a function's
// code (whose callee is itself: `kNoCallSite`, even inside a process's call) compiled code gives
// up and the interpreter makes the outermost call again. Callees are pure functions of scalars and byte arrays (copied from the words), so
// nothing is lost either way.
// Under `VEXA_JIT_STATS` each such call counts under the callee's name: kind -14 when the callee
// never compiles, -15 when its slot holds no code yet, -16 when its code gave the call up.
namespace {

// The deopt point a callee left (`vexa_rt_deopt`): the callee's frame, bound for the call, takes
// its words and operation.
struct LeftPoint {
    uint64_t op = 0;
    const uint64_t* words = nullptr;
};

bool fill_left_frame(Frame& callee, const void* data) {
    const auto& left = *static_cast<const LeftPoint*>(data);
    DeoptTarget t{&callee, left.words[1], false};
    return deoptimize_frame(t, left.op, left.words);
}

// Whether the interpreter may make the call of `site` for the code of a procedure the
// interpreter entered directly (not a resumable or frame form): a pure callee that never
// reports, so the call shows nothing and a give-up after it leaves the procedure as it was.
bool procedure_entry_call(RtState& st, uint64_t site) {
    if (st.deopt || !st.frame->code || !st.frame->code->subprogram || (site & kChainSiteBit)) return false;
    Interp& interp = st.exec->interp;
    const auto* sub = interp.db->decls[*st.frame->code->subprogram].get_if<vexa::sema::SubprogramData>();
    JitUnits& units = *interp.jit_units;
    if (!sub || sub->return_type || site >= units.call_sites.size()) return false;
    const CallPlan& plan = *units.call_sites[site];
    return !plan.impure && !subprogram_may_report(interp, units.write_sets, plan.func);
}

// The call of `site` made by the interpreter with the argument words; with `left` going on from
// where the callee's code left it.
uint64_t slow_call(RtContext* ctx, RtState* st, uint64_t site, uint64_t args, uint64_t result, const LeftPoint* left) {
    try {
        if (!st || !st->frame || !st->exec || !st->exec->interp.jit_units) return bail(ctx);
        const bool in_procedure = !st->process && procedure_entry_call(*st, site);
        if (!st->process && !in_procedure) return bail(ctx);
        if (in_procedure) left = nullptr;
        // A chain call whose callee gave up: the interpreter makes the call, unless the callee
        // made an effect first, which would happen twice.
        if (site & kChainSiteBit) {
            // Left with its words: the interpreter goes on in a frame made from them.
            if (!st->effect || chain_left(*st)) return bail(ctx);
            st->failed = true;
            st->error = std::string(kStoppedAfterEffect);
            return bail(ctx);
        }
        const JitUnits& units = *st->exec->interp.jit_units;
        if (site >= units.call_sites.size()) return bail(ctx);
        if (site < units.site_own_object.size() && units.site_own_object[site]) return bail(ctx);
        const CallPlan& plan = *units.call_sites[site];
        if (st->stats) {
            const vexa::sema::Db& db = *st->exec->interp.db;
            const auto slot = units.site_slots.size() > site ? units.site_slots[site] : nullptr;
            if (left)
                vexa::jit::count_jit_stat(std::string(db.text(db.decls[plan.func].name)), -20,
                                          static_cast<int64_t>(left->op));
            else
                vexa::jit::count_jit_stat(std::string(db.text(db.decls[plan.func].name)),
                                          slot == &kNoCodeSlot ? -14 : slot && *slot ? -16 : -15, 0);
        }
        const auto* in = reinterpret_cast<const uint64_t*>(args);
        LoanedArgs pooled;
        ArgValues& list = pooled.get();
        // A byte array or an integer array: its address word, its four words after the depth; a
        // record: the address of its flat image.
        const EntryParams* composite = site < units.site_params.size() ? units.site_params[site].get() : nullptr;
        size_t words = plan.params.size() + 1;
        for (size_t i = 0; i < plan.params.size(); ++i) {
            if (std::holds_alternative<check::Int>(plan.checks[i])) {
                list.push_back(Value::of_int(static_cast<int64_t>(in[i])));
                continue;
            }
            const uint8_t kind = composite && i < composite->kinds.size() ? composite->kinds[i] : 0;
            // A REAL by its bits; a grid by its address and four words per dimension.
            if (kind == 0 && is_real_class(*st->exec->interp.db, plan.params[i].second)) {
                list.push_back(Value::of_real(std::bit_cast<double>(in[i])));
                continue;
            }
            if (grid_entry(kind)) {
                list.push_back(grid_of_words(kind, reinterpret_cast<const uint64_t*>(in[i]), in + words));
                words += kind & kGridMatrix ? 8 : 4;
                continue;
            }
            if (kind == 3) {
                const FlatLayout& l = *composite->layouts[i];
                list.push_back(read_flat_record(l, reinterpret_cast<const uint8_t*>(in[i]), l.size));
                continue;
            }
            const uint64_t* w = in + words;
            words += 4;
            if (kind == 5) {
                int64_t* data = nullptr;
                list.push_back(new_word_array(w[3], static_cast<int64_t>(w[0]), w[2] ? Dir::To : Dir::Downto, data));
                if (w[3]) std::memcpy(data, reinterpret_cast<const int64_t*>(in[i]), w[3] * 8);
                continue;
            }
            uint8_t* data = nullptr;
            list.push_back(new_byte_array(w[3], static_cast<int64_t>(w[0]), w[2] ? Dir::To : Dir::Downto, data));
            if (w[3]) std::memcpy(data, reinterpret_cast<const uint8_t*>(in[i]), w[3]);
        }
        const uint64_t reports = reports_made(st->exec->kernel);
        EvalResult r = left ? resume_function_with_values(*st->exec, plan, list, *st->frame,
                                                          FrameResume{&fill_left_frame, left})
                            : call_function_with_values(*st->exec, plan, list, *st->frame);
        // A call that reported made an effect: compiled code may no longer give the operation
        // back, and when the call failed the process fails at the operation (made again, it would
        // report twice).
        if (reports_made(st->exec->kernel) != reports) {
            st->effect = true;
            st->effect_position = ctx->position & ~kLoopLeaveBit;
        }
        if (!r && in_procedure) return bail(ctx);
        if (!r && st->effect) {
            st->failed = true;
            st->error = std::move(r.error());
            if (const uint32_t pos = ctx->position & ~kLoopLeaveBit; pos > 0) st->frame->pc = pos;
            return bail(ctx);
        }
        // A byte-array result goes where the word after the arguments points, of the length the
        // caller took.
        const uint32_t len = site < units.site_results.size() ? units.site_results[site] : UINT32_MAX;
        // An open result: its bytes placed in the arena, their address where that word points,
        // their count the result word.
        if (len == kOpenSiteResult) {
            if (!r || !r->is_array() || !r->array().elems.is_bytes()) return bail(ctx);
            const uint64_t n = r->array().length();
            vexa::jit::ByteArena* arena = ctx->arena ? ctx->arena : thread_byte_arena();
            uint8_t* at = arena ? arena_alloc(*arena, std::max<uint64_t>(n, 1)) : nullptr;
            if (!at) return bail(ctx);
            if (n) std::memcpy(at, r->array().elems.bytes.data(), n);
            // The cell lies in the caller's byte area, which keeps no alignment.
            const uint64_t addr = reinterpret_cast<uint64_t>(at);
            std::memcpy(reinterpret_cast<void*>(in[words]), &addr, sizeof addr);
            *reinterpret_cast<uint64_t*>(result) = n;
            // Its bounds, for a caller that passes the result on.
            st->result_bounds = true;
            st->result_left = r->array().left;
            st->result_ascending = r->array().dir == Dir::To;
            return 0;
        }
        if (len != UINT32_MAX) {
            if (!r || !r->is_array() || !r->array().elems.is_bytes() || r->array().length() != len) return bail(ctx);
            if (len) std::memcpy(reinterpret_cast<uint8_t*>(in[words]), r->array().elems.bytes.data(), len);
            *reinterpret_cast<uint64_t*>(result) = 0;
            st->result_bounds = true;
            st->result_left = r->array().left;
            st->result_ascending = r->array().dir == Dir::To;
            return 0;
        }
        // A record result goes where the word after the arguments points, by the caller's layout.
        if (site < units.site_records.size() && units.site_records[site]) {
            const FlatLayout& l = *units.site_records[site];
            if (!r || !r->is_record() || !write_flat_record(l, *r, reinterpret_cast<uint8_t*>(in[words]), l.size))
                return bail(ctx);
            *reinterpret_cast<uint64_t*>(result) = 0;
            return 0;
        }
        // An integer-array result: its left bound, ascending flag and elements, of the length the
        // caller took.
        if (site < units.site_word_results.size() && units.site_word_results[site] != UINT32_MAX) {
            const uint32_t n = units.site_word_results[site];
            if (!r || !r->is_array() || r->array().length() != n) return bail(ctx);
            const Array& a = r->array();
            auto* out = reinterpret_cast<uint8_t*>(in[words]);
            const int64_t head[2] = {a.left, a.dir == Dir::To ? 1 : 0};
            if (a.elems.is_vals())
                for (uint32_t i = 0; i < n; ++i)
                    if (!a.elems.vals[i].is_int()) return bail(ctx);
            std::memcpy(out, head, sizeof head);
            for (uint32_t i = 0; i < n; ++i) {
                const int64_t w = a.elems.is_words() ? a.elems.words[i]
                                  : a.elems.is_bytes() ? int64_t{a.elems.bytes[i]}
                                                       : a.elems.vals[i].int_value();
                std::memcpy(out + 16 + 8 * uint64_t{i}, &w, 8);
            }
            *reinterpret_cast<uint64_t*>(result) = 0;
            return 0;
        }
        if (r && r->is_real() && plan.ret && is_real_class(*st->exec->interp.db, *plan.ret)) {
            *reinterpret_cast<uint64_t*>(result) = std::bit_cast<uint64_t>(r->real_value());
            return 0;
        }
        if (!r || !r->is_int()) return bail(ctx);
        *reinterpret_cast<uint64_t*>(result) = static_cast<uint64_t>(r->int_value());
        return 0;
    } catch (...) {
        if (st) st->fault = std::current_exception();
        return bail(ctx);
    }
}

}  // namespace

extern "C" uint64_t vexa_rt_call_slow(RtContext* ctx, uint64_t site, uint64_t args, uint64_t,
                                      uint64_t result) noexcept {
    return slow_call(ctx, static_cast<RtState*>(ctx->state), site, args, result, nullptr);
}

// A callee that deoptimised where no frame takes its values (an activation compiled code called).
// From a process's code the interpreter makes the rest of the call on a frame filled with the
// words the callee left (its depth word the one this call passed), so nothing the code did is
// made again; otherwise the call is made as when the callee gives up. The direct function form
// never stops.
extern "C" uint64_t vexa_rt_finish(RtContext* ctx, uint64_t site, uint64_t args, uint64_t words,
                                   uint64_t result) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    if (!st || st->left_words.empty()) return vexa_rt_call_slow(ctx, site, args, words, result);
    // The kept words are this call's only when the depth matches; either way they are used once.
    std::array<uint64_t, 64> kept{};
    const size_t n = std::min(st->left_words.size(), kept.size());
    std::copy_n(st->left_words.begin(), n, kept.begin());
    st->left_words.clear();
    const LeftPoint left{st->left_op, kept.data()};
    const JitUnits* units = st->exec ? st->exec->interp.jit_units.get() : nullptr;
    const CallPlan* plan = units && site < units->call_sites.size() ? units->call_sites[site] : nullptr;
    const auto* in = reinterpret_cast<const uint64_t*>(args);
    if (!plan || n < 2 || in[plan->params.size()] != kept[1])
        return vexa_rt_call_slow(ctx, site, args, words, result);
    return slow_call(ctx, st, site, args, result, &left);
}

// A direct callee that bailed out (a check failed in it, or its code was not made for the
// call). After a call of the same operation reported, handing the operation back would make
// that report again: the interpreter makes this call alone, and its error fails the process at
// the operation. Otherwise, or with a fault or failure
// pending, 1: the caller gives the operation up as before.
extern "C" uint64_t vexa_rt_call_bailed(RtContext* ctx, uint64_t site, uint64_t args, uint64_t words,
                                        uint64_t result) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    if (st) st->range_fail = {};  // the callee's check, not the operation's
    if (!st || !st->process || st->fault || st->failed || !st->effect || st->deopt ||
        st->effect_position != (ctx->position & ~kLoopLeaveBit))
        return 1;
    ctx->bail_out = 0;
    return vexa_rt_call_slow(ctx, site, args, words, result);
}

namespace vexa::sim {

uint64_t drive_for_compiled(jit::RtContext* ctx, uint64_t index) {
    RtState& st = runtime_state(ctx);
    if (!st.unit || !st.frame || !st.exec || index >= st.unit->evals.size()) return runtime_bail(ctx);
    const EvalEntry& entry = st.unit->evals[index];
    Frame& frame = *st.frame;
    const auto* a = entry.op < frame.code->ops.size() ? frame.code->ops[entry.op].get_if<op::SigAssign>() : nullptr;
    if (!a || entry.slots.size() > st.args.size()) return runtime_bail(ctx);
    auto& slots = frame.scope->slots;
    for (const uint32_t slot : entry.slots)
        if (slot >= slots.size()) return runtime_bail(ctx);
    if (st.stats) {
        for (uint32_t k = 0;; ++k) {
            const Lx* e = operation_expr(frame.code->ops[entry.op], k);
            if (!e) break;
            if (const auto* c = e->get_if<lx::Call>()) count_call_tier(*st.exec, frame, *c);
        }
    }
    for (size_t i = 0; i < entry.slots.size(); ++i)
        if (st.args[i].second != 0) slots[entry.slots[i]] = Value::of_int(st.args[i].first);
    st.effect = true;
    // Errors are placed at the assignment, as the interpreter's step places them.
    const uint64_t pc = frame.pc;
    frame.pc = entry.op + 1;
    std::expected<void, std::string> driven = eval_waveform(*st.exec, a->target, a->delay, a->reject, a->waveform, frame);
    if (driven) {
        frame.pc = pc;
        return 0;
    }
    st.failed = true;
    st.error = std::move(driven.error());
    return runtime_bail(ctx);
}

void add_call_symbols(jit::RuntimeSymbols& s) {
    s.named.push_back({"vexa_rt_call_slow", reinterpret_cast<uint64_t>(&vexa_rt_call_slow)});
    s.named.push_back({"vexa_rt_finish", reinterpret_cast<uint64_t>(&vexa_rt_finish)});
    s.named.push_back({"vexa_rt_call_bailed", reinterpret_cast<uint64_t>(&vexa_rt_call_bailed)});
    add_deopt_symbols(s);
    add_native_symbols(s);
}

}  // namespace vexa::sim
