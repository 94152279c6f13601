#pragma once
// Tier-up of processes: counting tier-up checks, compiling a process's code once it is hot, and
// running it from the interpreter's position until it waits, fails or hands back.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/kernel_design.h"
#include "sim/interp/statements.h"

namespace vexa::sim {

class ProcessState;
struct ProcessJit;
struct ProcessRun;

// The JIT state of a new process, for its `jit` member; null when the thread compiles nothing.
ProcessJit* new_process_jit(const ProcessState& p);
void delete_process_jit(ProcessJit* j);
struct ProcessJitDeleter {
    void operator()(ProcessJit* j) const { delete_process_jit(j); }
};

// Drops this thread's units shared by content (with the thread's back end).
void forget_process_units();

// Whether the process runs compiled code already (an activation then starts in it).
bool has_compiled_code(const ProcessJit* j);

// At the start of an activation of a process with compiled code (`ProcessState::jit_run`): the
// lines its entry reads are asked for at once, so that their misses overlap instead of following
// one another through the pointers.
// The line of `ProcessRun` where its state starts.
inline constexpr size_t kRunStateLine = 15;
// Always inline: as an inline function g++ finds it free of effects and drops its calls.
[[gnu::always_inline]] inline void prefetch_compiled_entry(const ProcessJit* j, const ProcessRun* run) {
    const auto* r = reinterpret_cast<const char*>(run);
    const auto* q = reinterpret_cast<const char*>(j);
    for (int line = 0; line < 5; ++line) __builtin_prefetch(r + 64 * line);
    __builtin_prefetch(r + 64 * kRunStateLine);
    for (int line = 0; line < 2; ++line) __builtin_prefetch(q + 64 * line);
}

// The direct entry's prefetch (`ProcessState::run`): the run record's lines it reads, none of
// the `ProcessJit`. Lines 0-5 hold the context, the heads and a small unit's words, signal
// entries, renewed list and drive rows.
inline constexpr size_t kRunTablesLine = 11;
[[gnu::always_inline]] inline void prefetch_direct_entry(const ProcessRun* run) {
    const auto* r = reinterpret_cast<const char*>(run);
    // Written out: g++ keeps a loop of six.
    __builtin_prefetch(r);
    __builtin_prefetch(r + 64);
    __builtin_prefetch(r + 64 * 2);
    __builtin_prefetch(r + 64 * 3);
    __builtin_prefetch(r + 64 * 4);
    __builtin_prefetch(r + 64 * 5);
    __builtin_prefetch(r + 64 * kRunTablesLine);
    __builtin_prefetch(r + 64 * kRunStateLine);
}

enum class TierUp : uint8_t {
    Interpret = 0,  // the interpreter goes on at the top frame's pc
    Wait = 1,       // the process waits with `wait`
    Fail = 2,       // the process fails with `error`, located at the top frame's pc
    Yield = 3,      // a pause or stop request from another thread: the process yields
    End = 4,        // the body's end of a process with a sensitivity list: it waits on its set,
                    // the top frame back at the body's start
};

// One tier-up check at the body frame's pc (the process has one frame): compiles when the checks
// reach `VEXA_JIT_HOT`, then runs compiled code. `steps` counts the operations it ran; at
// `check_at` it looks at the stop request as the interpreter does, and it hands back before
// `steps` passes `limit`. `hot_loop`: the check is at a loop's back edge.
TierUp tier_up_check(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at,
                     uint64_t limit, WaitRequest& wait, std::string& error, bool hot_loop = false);

// `tier_up_check` of a process that runs compiled code already (`ProcessState::jit_run` set):
// the code is entered at once.
TierUp enter_compiled(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at, uint64_t limit,
                      WaitRequest& wait, std::string& error);

// `enter_compiled` at an activation's start: when the last entry left the words current, only
// what changes between entries is set before the code runs, and a wait or the body's end that
// ends the activation leaves the frame behind the words (`catch_up_frame` writes it).
TierUp enter_compiled_hot(ProcessState& p, ExecCtx& ctx, uint64_t& steps, uint64_t& check_at, uint64_t limit,
                          WaitRequest& wait, std::string& error);

// The lean entry of an activation's start: the hot entry, with its two common exits (a wait, the
// body's end of a process with a sensitivity list) taken without the general entry's bookkeeping.
enum class LeanExit : uint8_t {
    Declined,  // nothing ran: the words are not current, or the profiler watches the entry
    Wait,      // the code suspended at a wait, `LeanEntry::wait`
    End,       // the body's end of a process with a sensitivity list: it waits on its set
    Other,     // any other exit: `finish_lean_entry` goes on from it
};
struct LeanEntry {
    int32_t status = 0;  // the entry's result
    uint64_t first = 0;
    uint64_t budget = 0;
    uint64_t entry_pc = 0;
    uint64_t steps = 0;  // Wait, End: the operations it ran
    WaitRequest wait;  // Wait: written only then
    bool plain_scope = false;  // Wait: the body's frame alone, not a protected object's
};
// The outcome of a wait that the process makes.
[[gnu::always_inline]] inline kernel::ProcessOutcome wait_outcome(const WaitRequest& r) {
    using kernel::ProcessOutcome;
    if (r.forever) return ProcessOutcome::forever();
    if (r.has_sensitivity)
        return r.has_timeout ? ProcessOutcome::on_for(r.sensitivity, r.timeout) : ProcessOutcome::on(r.sensitivity);
    return r.has_timeout ? ProcessOutcome::after(r.timeout) : ProcessOutcome::forever();
}

// An activation of a process with compiled code whose last entry left its words current, from
// the kernel's call: the lean entry's checks and exits in one frame, the code called straight
// (declined when the profiler is on). A wait without a condition in the body's frame and the
// body's end of a process with a sensitivity list return from it; every other exit goes on in
// `finish_direct_activation`.
kernel::ProcessOutcome direct_activation(ProcessState& p, kernel::KernelState& kernel);
// `direct_activation` with the process's expression layer installed around it: the kernel's call
// of a process whose activation starts in compiled code goes straight here
// (`ProcessState::run`), without a frame of its own.
kernel::ProcessOutcome layered_direct_activation(ProcessState& p, kernel::KernelState& kernel);
// An activation of a process armed at the end of a direct activation (`ProcessState::jit_native`):
// its straight body (`straight_body`) entered at once, the tables refreshed, only the exit it was
// armed at (the body's end of a sensitivity list, or the final wait) returning from here. Every
// other exit, and an entry whose words are not current or that the profiler watches, disarms it
// and goes the general way.
kernel::ProcessOutcome native_activation(ProcessState& p, kernel::KernelState& kernel);
// A sampled activation of a process with a compiled tier took `cycles`. Once a body has enough samples of both, its compiled
// code is judged: when its activations cost more than interpreted ones, every process of the body
// is interpreted from its next sampled activation on (the trace says so) and it is not compiled
// again in the run.
enum class ActivationKind : uint8_t { Other, Interpreted, Compiled };
// What a sampled activation about to run counts as: interpreted while the process counts toward
// compiling, compiled once its code has run a few entries, else nothing.
ActivationKind activation_kind(const ProcessState& p);
void note_activation_cycles(ProcessState& p, ActivationKind kind, uint64_t cycles);
// Whether the process's next activation starts in `native_activation`.
bool runs_native(const ProcessState& p);
// What the direct entry left for the general rules.
struct DirectEntry {
    int32_t status = 0;
    uint64_t first = 0;
    uint64_t entry_pc = 0;
    uint64_t steps = 0;  // Wait, End: the operations it ran
    bool plain_scope = false;  // Wait: the body's frame alone, not a protected object's
    bool plain = false;  // Wait: a wait that needs no record (`outcome` made), else `wait` copied
    bool final_wait = false;  // Wait: the unit's final wait, made by the entry
    kernel::ProcessOutcome outcome;
    WaitRequest wait;
};
inline LeanEntry lean_entry_of(const DirectEntry& d, uint64_t budget) {
    LeanEntry e;
    e.status = d.status;
    e.first = d.first;
    e.budget = budget;
    e.entry_pc = d.entry_pc;
    return e;
}
// The direct activation after an exit other than its two returns (in the interpreter's
// activation code): a wait that needs its record, any other exit, or a declined entry.
kernel::ProcessOutcome finish_direct_activation(ProcessState& p, ExecCtx& ctx, LeanExit exit, const DirectEntry& e,
                                                uint64_t budget, uint64_t full_limit);

// After `LeanExit::Other`: what `enter_compiled_hot` does after its entry, from the same exit.
TierUp finish_lean_entry(ProcessState& p, ExecCtx& ctx, const LeanEntry& e, uint64_t& steps, uint64_t& check_at,
                         uint64_t limit, WaitRequest& wait, std::string& error);

// Writes the body frame from the words of its compiled code when an entry left it behind:
// before the interpreter reads or runs the frame.
void catch_up_frame(ProcessState& p);

// An activation has ended at `mark` (`steps - limit`, as a check computes it): the work since
// its last check counts; the next activation's checks count from `start` (the mark of an
// activation's first operation).
void count_activation_work(ProcessJit& j, uint64_t mark, uint64_t start);

}  // namespace vexa::sim
