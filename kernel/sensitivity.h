#pragma once
// The kernel's half of the rising_edge / falling_edge shortcut.

#include <cstdint>

#include "kernel/kernel.h"

namespace vexa::kernel {

// Answers of the edge shortcut.
enum class EdgeAnswer : uint8_t { False = 0, True = 1, DoesNotApply = 2 };

// rising_edge (rising) or falling_edge of a whole one-element signal, from its event stamp and
// the value it had before its first change in the current cycle. Without an event in the current
// cycle the answer is False before anything else is looked at; a signal whose value is not one
// std_ulogic position (one byte below 9) gives DoesNotApply, and the caller evaluates the VHDL
// function itself. The edge is tested first: an edge implies two std_ulogic positions.
inline EdgeAnswer signal_edge_of(const KernelState& state, const KernelSignal& s, bool rising) {
    if (s.last_event_cycle != state.cycle) return EdgeAnswer::False;
    // A count of 1 is one byte: the records of integer signals keep a count of 0.
    if (s.repr.count != 1) [[unlikely]]
        return EdgeAnswer::DoesNotApply;
    const uint8_t cur = state.values[s.value_at], prev = state.values[s.previous_at];
    // x | 4 is 7 exactly for '1' and 'H', 6 exactly for '0' and 'L'.
    const uint8_t to = rising ? 7 : 6, from = rising ? 6 : 7;
    if ((cur | 4) == to && (prev | 4) == from) return EdgeAnswer::True;
    return cur > 8 || prev > 8 ? EdgeAnswer::DoesNotApply : EdgeAnswer::False;
}
// signal_edge_of by id. Inline: bodies ask it on every activation, most often of the signal whose
// trigger group woke them, whose answers the wake-up keeps in edge_memo.
inline EdgeAnswer signal_edge(const KernelState& state, SignalId signal, bool rising) {
    VEXA_CHECK_INDEX(idx(signal), state.signal_ids, "signal");
    const KernelState::EdgeMemo& memo = state.edge_memo;
    if (idx(signal) == memo.signal)
        return static_cast<EdgeAnswer>(rising ? memo.rising : memo.falling);
    return signal_edge_of(state, state.signals[idx(signal)], rising);
}

}  // namespace vexa::kernel
