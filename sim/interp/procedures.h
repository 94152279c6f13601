#pragma once
// Procedure calls: how a `Call` operation runs (`call_procedure`), how actuals reach formals
// (passing rules, the initial value of `out` formals, `bind_parameters`), the copy-back when a
// procedure frame returns, procedures the system implements, the call counts that make a
// subprogram hot, and the frames that compiled code parks for the interpreter.
//
// An interpreted procedure body never runs inside `call_procedure`: the call hands back the
// callee's frame, and the caller's own stepping loop (a process's, or a function's) pushes it and
// runs it. A procedure that waits therefore suspends the whole process with its frames kept.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/interp/interp.h"

namespace vexa::sim {

// The result of one procedure call: complete already, failed with a message, or a callee frame
// for the caller to push and run.
struct CallOutcome {
    enum class Kind : uint8_t { Done = 0, Error = 1, Frame = 2 };
    Kind kind = Kind::Done;
    std::string error;  // Error
    sim::Frame frame;   // Frame

    static CallOutcome done() { return {}; }
    static CallOutcome failed(std::string message) {
        CallOutcome o;
        o.kind = Kind::Error;
        o.error = std::move(message);
        return o;
    }
    static CallOutcome pushed(sim::Frame f) {
        CallOutcome o;
        o.kind = Kind::Frame;
        o.frame = std::move(f);
        return o;
    }
};

// Procedure calls nested on one frame list. Their frames live on the heap, not on the machine
// stack, but a recursion without end would still take all memory: the call beyond the limit
// fails with an ordinary error naming the procedure and the depth.
inline constexpr uint32_t kMaxProcedureDepth = 100'000;
std::string procedure_depth_message(const sema::Db& db, DeclId proc, uint64_t depth);

// Executes one `Call` operation of `caller`'s code (a method call when it has an object).
CallOutcome call_procedure(ExecCtx& ctx, const op::Call& call, Frame& caller);

// Stores the argument values (moved out of `values`) into the parameter slots of `callee_frame`,
// fitted to the formal subtypes of `callee`: signals and references as they are (a reference to
// a multi-dimensional array checked against the formal's index ranges). A callee without a VHDL
// body binds nothing. Values after a failing one stay unbound.
std::expected<void, std::string> bind_parameters(ExecCtx& ctx, DeclId callee,
                                                 std::span<Value> values, Frame& callee_frame);

// What happens when a procedure frame has returned (by `return` or at its end): its open files
// closed, then each copy-back entry's formal value assigned to its actual in `caller`. The first
// error stops and is returned; assignments made before it stay made. `finished` keeps its scope
// and is released by the caller.
std::expected<void, std::string> finish_procedure_frame(ExecCtx& ctx, Frame& finished,
                                                        Frame& caller);

// Counts one interpreted call of `proc`. `VEXA_JIT_HOT` counts tier-up checks, not calls or
// activations: a process's come at its loops (sim/jit/process_jit.h); subprograms are not
// compiled yet, so this count asks for nothing.
void count_call(ExecCtx& ctx, DeclId proc, const Frame& caller);
// The number of interpreted calls counted for `proc`.
uint32_t call_count(const Interp& interp, DeclId proc);

// Runs procedure frame `callee` and everything it calls to its end, never suspending: the frame
// after its return (files closed, not yet copied back to its caller), or the error, located at
// the operation that failed. Used for calls that compiled code asks for: a wait, or more
// operations than the step budget without returning, fails the call.
// With `handed_over` the frame stands at an operation its compiled code left to the interpreter:
// the interpreter makes it first (a stop asked for ends the call before it), and the code is
// entered again after it when the frame's `jit_resume` is set.
std::expected<Frame, std::string> run_procedure_frame(ExecCtx& ctx, Frame callee, bool handed_over = false);

// Appends frames parked by compiled code (innermost first) to the interpreter's parked stack.
void push_saved_frames(Interp& interp, std::vector<Frame> frames);
// Moves the parked frames onto `stack`: each time `current` is pushed and the next parked frame
// becomes current, so the innermost parked frame runs. True when there were any.
bool take_saved_frames(Interp& interp, Frame& current, std::vector<Frame>& stack);

}  // namespace vexa::sim
