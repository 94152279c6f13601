#pragma once
// What the cycle uses of implicit signals beyond kernel.h.

#include <cstdint>
#include <span>
#include <vector>

#include "kernel/kernel.h"

namespace vexa::kernel {

// The implicit-signal phase of cycle `cycle`: updates the implicit signals whose prefix lies on
// one of the active signals; the processes that their events wake join `woken`.
void update_implicit_signals(KernelState& state, std::span<const SignalId> active_signals,
                             uint64_t cycle, std::vector<ProcessId>& woken);

// At the first run: every 'delayed signal with a driver takes its prefix's current value.
void init_delayed_signals(KernelState& state);

}  // namespace vexa::kernel
