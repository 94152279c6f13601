#pragma once
// Suspending through a chain of direct calls: the wait a procedure body asks for inside the
// chain, the process's own wait made of it, and what a process keeps of the chain while it is
// suspended. The entry's state and the thread's byte arena serve every process that runs in
// between, so a suspended process takes its chain records and the arena bytes their saved words
// may point into with it, and puts them back where they were at its resume.

#include <cstdint>
#include <vector>

#include "sim/jit/runtime.h"

namespace vexa::jit {
struct ByteArena;
struct RtContext;
struct RuntimeSymbols;
}  // namespace vexa::jit

namespace vexa::sim {

// A process's call chain from its suspension to its resume.
struct ParkedChain {
    std::vector<RtState::ChainRecord> records;
    std::vector<uint8_t> arena;  // the bytes from the arena's base to its cursor
    uint64_t resume = 0;         // where the process's code is entered again
    uint64_t call = 0;           // the process's operation that called into the chain
    bool parked = false;
};

// At a suspension inside a chain: the state's chain records, its resume point and the arena
// bytes from `base` to the cursor go into `into` (whose earlier contents are dropped); the
// state's chain stack is left empty.
void park_chain(RtState& st, const jit::ByteArena& arena, const uint8_t* base, ParkedChain& into);

// At the resume: the records back on the state's chain stack (which must be empty), the bytes
// back at `base` and the cursor after them; the resume point, or none (nothing changed) when
// nothing is parked, the stack is not empty or the arena cannot hold the bytes.
std::optional<uint64_t> unpark_chain(ParkedChain& from, RtState& st, jit::ByteArena& arena, uint8_t* base);

// The block a process's entry starts at: `pc` when nothing is parked, else the parked chain put
// back (`unpark_chain`) and its resume point, the entry marked as one with effects unless the
// chain resumes where it may leave (`kChainLeaves`); none when the chain cannot be put back.
std::optional<int64_t> chain_entry(ParkedChain& parked, RtState& st, jit::ByteArena* arena, uint8_t* base, int64_t pc);

// After an entry that suspended: parks the chain the state holds, if any (`park_chain`); whether
// it did.
bool park_suspended_chain(RtState& st, const jit::ByteArena* arena, const uint8_t* base, ParkedChain& into);

// The process's wait made of the wait a chain of calls asked for: timeout, sensitivity set and
// whether it never wakes; a condition is tested again by the chain's own code when it resumes.
WaitRequest chain_wait_request(const RtState::ChainWait& w);

// The mark of a chain record that a callee's give-up left (`vexa_rt_chain_leave`): its tag is
// the operation it left at, its words every word of the code.
inline constexpr uint64_t kChainLeftMark = ~uint64_t{0};
// The second word of a chain record whose code resumes where it may leave to the interpreter's
// frame (`vexa_rt_chain_leave`): the resumed entry has made no effect yet.
inline constexpr uint64_t kChainLeaves = 1;
// Whether the state's last chain record is one a callee's give-up left.
inline bool chain_left(const RtState& st) {
    return !st.chain_stack.empty() && st.chain_stack.back().second == kChainLeftMark;
}

// Binds the call-chain runtime functions.
void add_chain_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim

extern "C" {
// A wait of a procedure body inside a call chain: the timeout in femtoseconds, the kernel
// sensitivity set (negative: none) and the flags (bit 0 a timeout, bit 1 no wake-up at all,
// bit 3 the kernel trigger of its condition in bits 32 to 63).
// A negative timeout fails the process (the message has no position: the caller's call places
// it); otherwise the wait is kept for `vexa_rt_body_suspend`. 0.
uint64_t vexa_rt_chain_wait(vexa::jit::RtContext* ctx, uint64_t timeout, uint64_t condition,
                            uint64_t flags) noexcept;
// The process's code suspends behind the chain: the kept wait becomes the process's, to resume
// at block `resume`. 2 then, with the suspended flag set; 0 when no wait is kept. Both bail out.
uint64_t vexa_rt_body_suspend(vexa::jit::RtContext* ctx, uint64_t resume) noexcept;
// A resumed callee that neither finished nor suspended again: the process fails (on the callee's
// own error when it failed), unless the callee left its words for the interpreter's frame
// (`chain_left`). 0, bailing out.
uint64_t vexa_rt_chain_lost(vexa::jit::RtContext* ctx) noexcept;
// A chain form gives up at the operation of the last position (none: 0, nothing is kept): its
// `count` words at `words` go on the chain stack with that operation, and a failure it met is
// dropped, since the interpreter makes that operation again and meets it there. 0.
uint64_t vexa_rt_chain_leave(vexa::jit::RtContext* ctx, uint64_t words, uint64_t count) noexcept;
}
