#pragma once
// Statement execution: one step of a frame (`step_frame`, with inline fast paths, and
// `exec_statement`, every operation in full), the wait requests that Wait operations build, the
// location of run-time errors, and the reports of report statements and assertions
// (`emit_report`).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/kernel.h"
#include "sim/interp/assign.h"
#include "sim/interp/interp.h"

namespace vexa::sim {

// What a Wait operation asks for. Plain data, written field by field on the hot path: each
// value is meaningful only with its flag.
struct WaitRequest {
    uint64_t timeout;            // femtoseconds, never negative (has_timeout)
    // The wait whose `until` condition is tested again on every wake-up: the code and the index
    // of its Wait operation; none without a condition. The code belongs to a frame of the
    // waiting process, which keeps it alive while the process is suspended.
    const Code* condition_code;
    uint64_t condition_op;
    uint32_t sensitivity;  // kernel sensitivity set (has_sensitivity)
    bool has_timeout;
    bool has_sensitivity;
    bool forever;  // no wake-up at all
};

// The result of one step of a frame.
struct StepOutcome {
    enum class Kind : uint8_t { Continue = 0, Wait = 1, Call = 2, Return = 3, End = 4 };
    Kind kind = Kind::Continue;
    uint64_t call_op;            // Call: the index of the Call operation in the frame's code
    WaitRequest wait;            // Wait: every field written by the Wait operation
    std::optional<Value> value;  // Return: the value of a function's return

    static StepOutcome of(Kind k) {
        StepOutcome o;
        o.kind = k;
        return o;
    }
};
using StepResult = std::expected<StepOutcome, std::string>;

// Runs the operation at the frame's pc (pc at or past the end is a broken invariant).
StepResult step_frame(ExecCtx& ctx, Frame& frame);
// The full execution of one operation, with its trace line when tracing.
StepResult exec_statement(ExecCtx& ctx, Frame& frame);
// The same two for frame runners that keep one outcome record across steps: `out` must come in
// as Continue; an operation that ends otherwise writes its outcome there.
std::expected<void, std::string> step_frame_into(ExecCtx& ctx, Frame& frame, StepOutcome& out);
std::expected<void, std::string> exec_statement_into(ExecCtx& ctx, Frame& frame,
                                                     StepOutcome& out);

// The request of wait `w`, the operation before the frame's pc, with its timeout `fs` already
// evaluated (none without one); an error for a negative timeout or a signal name that fails.
std::expected<void, std::string> fill_wait_request(ExecCtx& ctx, Frame& frame, const op::Wait& w,
                                                   std::optional<int64_t> fs, WaitRequest& r);

// The source offset of an operation's statement, for traces and error locations: none for
// Jump, Wait, ForInit, ForNext, FastFor, Psl and End.
std::optional<uint32_t> statement_position(const CodeOp& op);
// "[" location "] " message for the operation before `pc` (at 0 when pc is 0); a message that
// already begins with '[' keeps its innermost position, and one without a position stays as is.
std::string locate_error(const Interp& interp, const Code& code, uint64_t pc, std::string message);

// The plain ForNext step: the next value into the slot and pc to the body, or nothing when the
// last value is reached.
inline std::expected<void, std::string> for_next_step(Frame& frame, uint32_t slot,
                                                      uint32_t state, uint64_t body) {
    VEXA_DCHECK_INDEX(slot, frame.scope->slots.size(), "scope slot");
    std::optional<Value>& entry = frame.scope->slots[slot];
    if (!entry) return {};
    VEXA_DCHECK_INDEX(state, frame.loop_states.size(), "loop state");
    const LoopState& ls = frame.loop_states[state];
    const int64_t value = entry->is_int() ? entry->int_value() : as_int(*entry);
    if (value == ls.last) return {};
    *entry = Value::of_int(
        static_cast<int64_t>(static_cast<uint64_t>(value) + static_cast<uint64_t>(ls.step)));
    frame.pc = body;
    return {};
}
// The fast loop of the FastFor operation at `fast_for`, when it has one.
inline const FastLoop* fast_loop_at(const Code& code, std::optional<uint64_t> fast_for) {
    if (!fast_for || *fast_for >= code.ops.size()) return nullptr;
    const auto* f = code.ops[*fast_for].get_if<op::FastFor>();
    return f && f->loop ? &*f->loop : nullptr;
}
// The ForNext step in fast form: the remaining iterations from the next value run fast (true),
// or nothing happened (false: the last value is reached or the targets do not allow it now).
std::expected<bool, std::string> fast_for_next(ExecCtx& ctx, Frame& frame, const FastLoop& loop,
                                               StepOutcome& out);

// ---------------------------------------------------------------------------------------------
// Reports

// The report of the running process: counted and dropped per the assertion state, its control
// characters made visible, the severity's format applied; stops the run at the stop severity.
void emit_report(ExecCtx& ctx, kernel::Severity severity, std::string message,
                 std::string location);
// A message with the characters 0-31 (but tab and line feed) and 127 shown as control pictures.
std::string visible_controls(std::string message);
// The VHDL-2019 assert format expanded for one report; `path` is the process path (':'
// separated).
std::string expand_assert_format(std::string_view format, kernel::Severity severity,
                                 std::string_view message, uint64_t now, std::string_view path);

// A time as messages write it: the whole number of the largest of ms, us, ns and ps that
// divides it, else fs (with its sign).
std::string time_text(int64_t fs);

}  // namespace vexa::sim
