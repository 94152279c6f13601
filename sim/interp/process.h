#pragma once
// Interpreted processes: the `ProcessState` that the kernel runs as a process body, its
// activation (`resume_process`, `interpret_process`), how it waits and is woken, the body-end
// rule, the step budget, and how a run-time error ends it.

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/interp/interp.h"
#include "sim/interp/statements.h"
#include "sim/jit/process_jit.h"

namespace vexa::sim {

// The wait a suspended process keeps; each value is meaningful only with its flag.
struct SavedWait {
    uint64_t deadline = 0;  // absolute time in femtoseconds (has_deadline)
    const Code* condition_code = nullptr;  // the Wait's code, none without a condition
    uint64_t condition_op = 0;
    uint32_t sensitivity = 0;  // (has_sensitivity)
    bool has_deadline = false;
    bool has_sensitivity = false;
    bool has_trigger = false;  // the kernel tests the condition itself before waking
};

// An interpreted process: the kernel owns it as the process's body and calls `run` on each
// activation, which goes straight into the interpreter.
class ProcessState final : public kernel::KernelProcess {
public:
    ProcessState(Rc<Interp> interp, Rc<Code> body, Rc<DeclScope> decl_scope, ProcessInfo info);
    ~ProcessState() override;

    kernel::ProcessOutcome run(kernel::KernelState& state) override;
    kernel::KernelProcess* concrete() override { return this; }

    Rc<Interp> interp;
    Rc<Code> body;
    Rc<DeclScope> decl_scope;
    ProcessInfo info;
    std::optional<SavedWait> wait;
    std::vector<Frame> frames;  // [0] the body's frame; the last one runs
    uint64_t restart_pc = 0;    // the first operation after the declarations
    uint32_t body_passes = 0;   // passes through the body without suspending
    uint32_t hot_count = 0;
    uint32_t returns = 0;
    bool started = false;
    bool waited = false;
    bool dead = false;
    bool interpret_next = false;
    bool give_up = false;
    // The compiled tier: null when this thread compiles nothing.
    std::unique_ptr<ProcessJit, ProcessJitDeleter> jit;
    // Kept here, where the activation loop reads them without touching `jit`: whether branches
    // are tier-up checks (a process only counting toward compiling is checked at activations'
    // starts, at branches once an activation runs long), and while they are not, the work its
    // activations may still do before a start is a check.
    bool jit_branches = true;
    int64_t jit_countdown = 0;
};

// How many passes through its body without a wait end a process.
inline constexpr uint32_t kBodyPassLimit = 1'000'000;

// The run operation of the kernel's process body: never fails (errors become reports).
kernel::ProcessOutcome resume_process(ProcessState& p, kernel::KernelState& kernel);
// The interpreter's activation loop; same contract.
kernel::ProcessOutcome interpret_process(ProcessState& p, kernel::KernelState& kernel);
// Records the wait of `request` and gives the outcome; an error is a message for the caller to
// fail the process with.
std::expected<kernel::ProcessOutcome, std::string> suspend_at_wait(ProcessState& p, ExecCtx& ctx,
                                                                   const WaitRequest& request);

}  // namespace vexa::sim
