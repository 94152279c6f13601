#pragma once
// The interpreter's frames of a call chain that compiled code leaves: when a procedure body's
// chain form gives up at an operation (one it cannot make, one that fails, after a resume or
// not), the process's body frame stands after the call and the callee's frame, made from the
// words the chain form left (`vexa_rt_chain_leave`), goes on top of it at that operation.

#include <span>
#include <string>

#include "sim/jit/runtime.h"

namespace vexa::sim {

class ProcessState;
struct Interp;
struct ParkedChain;

// Pushes the callee's frame of the chain record `left` (at operation `left.tag`) on `p`'s frames,
// whose body frame stands at the call; the body frame then stands after it. An error (nothing
// changed) when the call, the callee's chain form or the words do not fit.
std::expected<void, std::string> push_left_chain(ProcessState& p, Interp& interp, const RtState::ChainRecord& left);

// The same for a chain that was parked: a byte-array parameter's address at or after `base` names
// the parked bytes `parked` (from `base` on), which are not in the arena now.
std::expected<void, std::string> push_left_chain(ProcessState& p, Interp& interp, const RtState::ChainRecord& left,
                                                 const uint8_t* base, std::span<const uint8_t> parked);

// Whether every record of `stack` is one a callee's give-up left (`vexa_rt_chain_leave`).
bool chain_all_left(const std::vector<RtState::ChainRecord>& stack);

// The frames of a chain of callees that each left their words, the innermost's pushed first
// (the state's chain stack): the outermost's frame on `p`'s body frame, which stands at its call,
// and each inner one on top of its caller's, which stands at the call of it. An error (the
// process fails on it) when one does not fit.
std::expected<void, std::string> push_left_chains(ProcessState& p, Interp& interp,
                                                  const std::vector<RtState::ChainRecord>& stack);

// Whether the chain `c` parked resumes where its code may leave, after a wait without a
// condition: its frames can be made now (`push_left_chain` at the resume point).
bool parked_chain_leaves(const ParkedChain& c);

}  // namespace vexa::sim
