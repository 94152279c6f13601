#pragma once
// The kernel's half of the rising_edge / falling_edge shortcut.

#include <cstdint>

#include "kernel/kernel.h"

namespace vexa::kernel {

// Answers of the edge shortcut.
enum class EdgeAnswer : uint8_t { False = 0, True = 1, DoesNotApply = 2 };

// The edge test on two std_ulogic positions: a one is '1' or 'H', a zero '0' or 'L'.
inline bool is_edge(uint8_t previous, uint8_t current, bool rising) {
    const bool cur_one = (current & 11) == 3, cur_zero = (current & 11) == 2;
    const bool prev_one = (previous & 11) == 3, prev_zero = (previous & 11) == 2;
    return rising ? cur_one && prev_zero : cur_zero && prev_one;
}

// rising_edge (rising) or falling_edge of a whole one-element signal, from its event stamp and
// the value it had before its first change in the current cycle. Without an event in the current
// cycle the answer is False before anything else is looked at; a signal whose value is not one
// std_ulogic position (one byte below 9) gives DoesNotApply, and the caller evaluates the VHDL
// function itself. Inline: bodies ask it on every activation.
inline EdgeAnswer signal_edge(const KernelState& state, SignalId signal, bool rising) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    const KernelSignal& s = state.signals[idx(signal)];
    if (s.last_event_cycle != state.cycle) return EdgeAnswer::False;
    if (s.size() != 1) return EdgeAnswer::DoesNotApply;
    const uint8_t cur = state.values[s.value_at], prev = state.values[s.previous_at];
    if (cur > 8 || prev > 8) return EdgeAnswer::DoesNotApply;
    return is_edge(prev, cur, rising) ? EdgeAnswer::True : EdgeAnswer::False;
}

}  // namespace vexa::kernel
