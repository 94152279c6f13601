#pragma once
// An interpreted frame's call of a procedure that may wait, through the callee's chain form: the
// callee's frame stays on the process's frames as a shell while the chain form runs, suspends and
// resumes on words of its own (the chain records and arena bytes parked with the frame); nothing
// is written into the shell until the call finishes or the code leaves the rest to the
// interpreter. A frame suspended at a plain wait of its interpreted or resumable code goes on in
// the chain form at its resume when the words the form needs there are all the frame's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/interp/interp.h"

namespace vexa::jit {
struct JitFunc;
}
namespace vexa::sema {
struct SubprogramData;
}

namespace vexa::sim {

struct ChainForm;
struct ChainLeaveWord;
struct ExecCtx;
struct FunctionUnitState;
struct WaitRequest;
enum class ResumableExit : uint8_t;

// Whether `f` is the shell of a chain suspended in its procedure's chain form.
bool chain_shell(const Frame& f);

// Resumes the chain the shell `f` holds: Waits (suspended again, with `wait`), Ran (finished: the
// frame stands at its final operation with its out parameters set; or left: the frame stands at
// the operation the interpreter makes next) or Failed with `error`.
ResumableExit resume_chain_shell(ExecCtx& ctx, Frame& f, WaitRequest& wait, std::string* error);

// The call of frame `f` (at its start, or standing after a plain wait) made through the chain
// form of its compiled unit `u`: none, with nothing changed, when the form is missing, not
// compiled yet, not entered from frames, or the frame's words do not fit it; else as
// `resume_chain_shell`, or NotRun when the form gave the call back before any effect.
std::optional<ResumableExit> enter_chain_frame(ExecCtx& ctx, Frame& f, FunctionUnitState& u,
                                               const sema::SubprogramData& sub, WaitRequest& wait,
                                               std::string* error);

// Per operation of a chain form's procedure, 1 where a frame standing there after a plain wait
// resumes in the form from its parameters, the locals and loop states of `leave` and the words
// of `values` (expressions its entry computes once) alone: the block of that operation is a
// resume point and every word live into it is one of those.
std::vector<uint8_t> chain_frame_resumes(const jit::JitFunc& f, const Code& code,
                                         const std::vector<ChainLeaveWord>& leave,
                                         const std::vector<std::pair<const Lx*, uint32_t>>& values,
                                         uint32_t params);

}  // namespace vexa::sim
