#pragma once
// The default value of each shown signal's subtype, in the bytes the kernel keeps for it.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "kernel/kernel_design.h"

namespace vexa::sim {

struct SimulationCore;

// One byte arena and, per SignalId, where its default value lies in it; signals of hidden rows,
// implicit signals and defaults that could not be made have none (an empty span).
struct SignalDefaults {
    static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> offsets;  // per SignalId, kNone without a value
    std::vector<uint32_t> sizes;    // per SignalId

    std::span<const uint8_t> of(kernel::SignalId s) const;
    // The bytes the table holds, arena and index.
    uint64_t size_bytes() const;
};

// For the signal rows that are not hidden: the default (implicit initial) value of the row's
// subtype, shaped as its initial value and as long as its representation says; a later row of
// the same signal replaces an earlier one. Evaluated in each row's own scope, so bounds that
// name generics hold. Never fails: a default that cannot be made is left out.
SignalDefaults signal_default_values(const SimulationCore& core);

}  // namespace vexa::sim
