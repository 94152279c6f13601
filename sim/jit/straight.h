#pragma once
// Straight compiled bodies: the code of a process with a sensitivity list that runs from its
// entry to an exit without a loop, a wait, a call, or an operation that hands work to the
// interpreter. Such a process's activations go straight into its code from the kernel's call
// (`native_activation`).

#include "jit/ir.h"

namespace vexa::sim {

// Whether every block of `f` holds only word, byte and signal operations, drives and the byte
// operators that never leave for the interpreter, and no block can reach itself again.
bool straight_body(const jit::JitFunc& f);

}  // namespace vexa::sim
