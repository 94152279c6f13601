#pragma once
// The runtime side of direct calls from compiled code.

namespace vexa::jit {
struct RuntimeSymbols;
}

namespace vexa::sim {

// Adds the call functions (`vexa_rt_call_slow`, `vexa_rt_finish`) to the symbols the back end binds.
void add_call_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim
