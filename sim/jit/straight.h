#pragma once
// Straight compiled bodies: the code of a process that runs from its entry to an exit without
// a loop, a wait made through the runtime, a call, or an operation that hands work to the
// interpreter; its exits are the body's end of a sensitivity list or the final wait's give-up
// (`ProcessUnit::final_wait`). Such a process's activations go straight into its code from the
// kernel's call (`native_activation`).

#include "jit/ir.h"

namespace vexa::sim {

// Whether every block of `f` holds only word, byte and signal operations, drives, the byte
// operators and numeric_std sums (which at most bail out, an exit the native entry hands to the
// general path), index checks and the stop request's test, and no block can reach itself again.
bool straight_body(const jit::JitFunc& f);

}  // namespace vexa::sim
