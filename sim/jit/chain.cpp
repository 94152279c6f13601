#include "sim/jit/chain.h"

#include <cstring>
#include <exception>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "sim/interp/statements.h"
#include "sim/jit/callx.h"

namespace vexa::sim {

void park_chain(RtState& st, const jit::ByteArena& arena, const uint8_t* base, ParkedChain& into) {
    // Swapped, not copied: both vectors keep their capacity for the next suspension.
    into.records.clear();
    into.records.swap(st.chain_stack);
    const uint8_t* end = arena.cur && base && arena.cur > base ? arena.cur : base;
    into.arena.assign(base, end);
    into.resume = st.chain_resume;
    into.parked = true;
}

std::optional<uint64_t> unpark_chain(ParkedChain& from, RtState& st, jit::ByteArena& arena, uint8_t* base) {
    if (!from.parked || !st.chain_stack.empty()) return std::nullopt;
    const size_t n = from.arena.size();
    if (n && (!base || !arena.end || static_cast<size_t>(arena.end - base) < n)) return std::nullopt;
    if (n) std::memcpy(base, from.arena.data(), n);
    if (base) arena.cur = base + n;
    st.chain_stack.swap(from.records);
    from.records.clear();
    from.parked = false;
    return from.resume;
}

std::optional<int64_t> chain_entry(ParkedChain& parked, RtState& st, jit::ByteArena* arena, uint8_t* base,
                                   int64_t pc) {
    if (!parked.parked) return pc;
    const bool leaves = !parked.records.empty() && parked.records.back().second == kChainLeaves;
    jit::ByteArena none;
    const std::optional<uint64_t> at = unpark_chain(parked, st, arena ? *arena : none, arena ? base : nullptr);
    if (!at) return std::nullopt;
    // What the chain did before it suspended cannot be made again: nothing in this entry may
    // leave the chain to the interpreter as an entry without effects would (an injected fault),
    // unless the chain's code leaves on a frame made from its words.
    if (!leaves) st.effect = true;
    return static_cast<int64_t>(*at);
}

bool park_suspended_chain(RtState& st, const jit::ByteArena* arena, const uint8_t* base, ParkedChain& into) {
    if (st.chain_stack.empty()) return false;
    const jit::ByteArena none;
    park_chain(st, arena ? *arena : none, arena ? base : nullptr, into);
    return true;
}

WaitRequest chain_wait_request(const RtState::ChainWait& w) {
    WaitRequest r{};
    r.timeout = w.has_timeout ? w.timeout : 0;
    r.has_timeout = w.has_timeout;
    r.forever = w.forever;
    r.has_sensitivity = w.set >= 0;
    r.sensitivity = w.set >= 0 ? static_cast<uint32_t>(w.set) : 0;
    r.condition_code = nullptr;
    r.condition_op = 0;
    return r;
}

void add_chain_symbols(jit::RuntimeSymbols& s) {
    s.named.push_back({"vexa_rt_chain_push", reinterpret_cast<uint64_t>(&vexa_rt_chain_push)});
    s.named.push_back({"vexa_rt_chain_pop", reinterpret_cast<uint64_t>(&vexa_rt_chain_pop)});
    s.named.push_back({"vexa_rt_chain_wait", reinterpret_cast<uint64_t>(&vexa_rt_chain_wait)});
    s.named.push_back({"vexa_rt_body_suspend", reinterpret_cast<uint64_t>(&vexa_rt_body_suspend)});
    s.named.push_back({"vexa_rt_chain_lost", reinterpret_cast<uint64_t>(&vexa_rt_chain_lost)});
    s.named.push_back({"vexa_rt_chain_leave", reinterpret_cast<uint64_t>(&vexa_rt_chain_leave)});
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

extern "C" uint64_t vexa_rt_chain_wait(RtContext* ctx, uint64_t timeout, uint64_t condition,
                                       uint64_t flags) noexcept {
    RtState& st = runtime_state(ctx);
    try {
        if (runtime_fault_injected(ctx)) return 0;
        const auto fs = static_cast<int64_t>(timeout);
        if ((flags & 1) && fs < 0) {
            st.failed = true;
            st.error = fmt::format("the timeout of a wait statement is negative: {}", time_text(fs));
            ctx->bail_out = 1;
            return 0;
        }
        st.effect = true;
        RtState::ChainWait& w = st.chain_wait;
        w.pending = true;
        w.has_timeout = (flags & 1) != 0;
        w.timeout = w.has_timeout ? static_cast<uint64_t>(fs) : 0;
        w.forever = (flags & 2) != 0;
        const auto set = static_cast<int64_t>(condition);
        w.set = set >= 0 && set <= int64_t{UINT32_MAX} ? set : -1;
        w.trigger = (flags & 8) != 0 ? static_cast<uint32_t>(flags >> 32) : UINT32_MAX;
        return 0;
    } catch (...) {
        return runtime_keep_fault(ctx);
    }
}

extern "C" uint64_t vexa_rt_body_suspend(RtContext* ctx, uint64_t resume) noexcept {
    RtState& st = runtime_state(ctx);
    ctx->bail_out = 1;
    if (!st.chain_wait.pending) return 0;
    st.chain_wait.pending = false;
    st.wait = chain_wait_request(st.chain_wait);
    st.chain_resume = resume;
    // The kernel wakes the process only when the condition's trigger holds; without one, not on
    // the trigger of another wait.
    if (st.exec) {
        vexa::kernel::KernelState& k = st.exec->kernel;
        const uint32_t t = st.chain_wait.trigger;
        if (vexa::kernel::idx(k.current_process) < k.waits.size() && (t == UINT32_MAX || t < k.trigger_ranges.size()))
            vexa::kernel::set_wait_trigger(k, t == UINT32_MAX ? vexa::kernel::OptionalIndex{} : vexa::kernel::OptionalIndex{t});
    }
    st.waiting = true;
    st.effect = true;
    ctx->suspended = 1;
    return 2;
}

extern "C" uint64_t vexa_rt_chain_lost(RtContext* ctx) noexcept {
    RtState& st = runtime_state(ctx);
    ctx->bail_out = 1;
    if (st.failed || chain_left(st)) return 0;
    st.failed = true;
    st.error = "internal error: compiled code gave up inside a chain of calls it had resumed (please report)";
    return 0;
}

extern "C" uint64_t vexa_rt_chain_leave(RtContext* ctx, uint64_t words, uint64_t count) noexcept {
    RtState& st = runtime_state(ctx);
    const uint32_t pos = ctx->position;
    if (pos == 0 || st.fault) return 0;
    try {
        RtState::ChainRecord& r = st.chain_stack.emplace_back();
        const auto* w = reinterpret_cast<const uint64_t*>(words);
        if (static_cast<int64_t>(count) > 0) r.words.assign(w, w + count);
        r.tag = pos - 1;
        r.second = kChainLeftMark;
        st.failed = false;
        st.error.clear();
        return 0;
    } catch (...) {
        st.fault = std::current_exception();
        ctx->bail_out = 1;
        return 0;
    }
}
