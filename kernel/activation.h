#pragma once
// What the cycle uses of process activation beyond kernel.h.

#include <memory>
#include <span>

#include "kernel/kernel.h"

namespace vexa::kernel {

// Runs the body of `process` once (timed when per-process statistics are kept) with
// current_process set for the run; gives its outcome. Nothing of the wait is registered.
ProcessOutcome run_body(KernelState& state, std::span<std::unique_ptr<KernelProcess>> bodies,
                        ProcessId process);

// Whether process_rank must be rebuilt: never built, or built for another policy, seed or
// process count.
bool order_is_stale(const Kernel& kernel);

}  // namespace vexa::kernel
