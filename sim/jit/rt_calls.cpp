#include "sim/jit/rt_calls.h"

#include <cstdint>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"

using vexa::jit::RtContext;

// A direct call whose callee has no code in its slot, or whose code could not finish the call.
// The direct function form calls only pure functions of scalars, so giving up loses nothing:
// the interpreter makes the outermost call again.
extern "C" uint64_t vexa_rt_call_slow(RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t) noexcept {
    ctx->bail_out = 1;
    return 1;
}

// A callee that deoptimised or stopped: the same.
extern "C" uint64_t vexa_rt_finish(RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t) noexcept {
    ctx->bail_out = 1;
    return 1;
}

namespace vexa::sim {

void add_call_symbols(jit::RuntimeSymbols& s) {
    s.named.push_back({"vexa_rt_call_slow", reinterpret_cast<uint64_t>(&vexa_rt_call_slow)});
    s.named.push_back({"vexa_rt_finish", reinterpret_cast<uint64_t>(&vexa_rt_finish)});
}

}  // namespace vexa::sim
