#pragma once
// Deoptimisation of the direct function form: at an operation the form does not take, compiled
// code hands the values it holds to the interpreter, which goes on with the call from that
// operation in the frame the call was entered with.
//
// The words at a deopt point (passed as a direct call's argument words): the number of words
// after the first, the depth left the activation runs with, then per value a descriptor
// (kind << 32 | index) and its words: `kDeoptSlot` an integer slot (one word), `kDeoptReal` a
// REAL slot (its bits), `kDeoptLoop` a loop state (its last value and its step), `kDeoptBytes` a
// byte-array local (four words).

#include <cstdint>
#include <vector>

namespace vexa::jit {
struct RuntimeSymbols;
}

namespace vexa::sim {

struct Frame;

inline constexpr uint64_t kDeoptSlot = 0;
inline constexpr uint64_t kDeoptLoop = 3;
// A REAL slot (one word, the value's bits).
inline constexpr uint64_t kDeoptReal = 5;
// A byte-array local: the address of its bytes, its length, left bound and ascending flag.
inline constexpr uint64_t kDeoptBytes = 6;
// A loop state's step alone (a resumable entry's words, one per variable).
inline constexpr uint64_t kResumeLoopStep = 4;
// A word of a byte-array parameter or local of a function's frame form (a resumable entry's
// words): the index holds the slot and, from bit `kResumeBytesShift` on, which word (0 the
// address of a copy of its bytes, 1 left bound, 2 right bound, 3 ascending flag, 4 length).
inline constexpr uint64_t kResumeBytes = 7;
inline constexpr uint32_t kResumeBytesShift = 28;
inline constexpr uint32_t kResumeBytesSlots = 1u << kResumeBytesShift;

// What the entry into function code tells its deopt points: the frame to fill, the depth the
// entry passed (a deeper activation does not fill it: it gives up, and the entry's caller makes
// the call again), and whether it was filled.
struct DeoptTarget {
    Frame* frame = nullptr;
    uint64_t depth = 0;
    bool filled = false;
    // Without a frame: makes it at the first deopt point that needs one (null: it cannot).
    Frame* (*make)(void*) = nullptr;
    void* make_data = nullptr;
    // The word layout of the resumable code entered on the frame (`resume_words`), when it is.
    const std::vector<uint64_t>* layout = nullptr;
};

// `t`'s frame, made now when the entry was given none yet; null when there is none.
inline Frame* target_frame(DeoptTarget& t) {
    if (!t.frame && t.make) t.frame = t.make(t.make_data);
    return t.frame;
}

// Fills `t`'s frame from the words of a deopt point at operation `op`; false (nothing changed)
// when the words do not fit the frame.
bool deoptimize_frame(DeoptTarget& t, uint64_t op, const uint64_t* words);
// Before a wait after which the code resumes: the frame keeps the code's words (the count, the
// depth, then one word per entry of `t`'s layout) beside its slots (`Frame::words_kept`) and
// stands at operation `op`; false (nothing changed) when they do not fit the layout.
bool keep_frame_words(DeoptTarget& t, uint64_t op, const uint64_t* words);
// Puts the words a frame kept into its slots and loop states (nothing when it keeps none).
void fill_kept_words(Frame& f);
// The `goes_on` word of a deopt point that keeps its words in the frame (`vexa_rt_deopt`).
inline constexpr uint64_t kKeepWords = 2;

// Adds `vexa_rt_deopt` to the symbols the back end binds.
void add_deopt_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim
