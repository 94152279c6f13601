#pragma once
// The runtime side of direct calls from compiled code, and of the drives whose values call
// functions.

#include <cstdint>

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}

namespace vexa::sim {

// Adds the call functions (`vexa_rt_call_slow`, `vexa_rt_finish`) to the symbols the back end binds.
void add_call_symbols(jit::RuntimeSymbols& s);

// `Drive` (through `vexa_rt_callx`): the signal assignment of the running unit's expression entry
// `index`, which calls a function, evaluated and driven by the interpreter on the frame once the
// words of the written locals it reads (handed over by `ArgInt`) are stored there. It counts as an
// effect: an error fails the process at the assignment, never to be made again. Under
// `VEXA_JIT_STATS` each call of a subprogram in it counts its tier first. 0, or 0 with
// `bail_out` set.
uint64_t drive_for_compiled(jit::RtContext* ctx, uint64_t index);

}  // namespace vexa::sim
