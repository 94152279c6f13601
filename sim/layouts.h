#pragma once
// Recording layouts: how the stored bytes of a signal (or of a port made of parts of several
// signals) split into typed, named leaves that a recording shows as separate traces.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/recording_layout.h"
#include "platform/hash_map.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

class Value;
struct SimulationCore;

// A tree with more leaves than this is not built: the signal is then recorded whole.
inline constexpr uint64_t kMaxLayoutLeaves = 4096;

// What the recursion carries: the database, the leaves counted so far and the bytes per element
// (1 for a Logic representation, 8 for the others).
struct LayoutContext {
    const sema::Db& db;
    uint64_t nodes = 0;
    uint32_t step = 1;
    // The literal names of the enumeration types met so far, shared by their leaves.
    std::vector<std::pair<sema::TypeId, std::shared_ptr<const std::vector<std::string>>>> literals{};
};

// The layout of a value `v` of type `ty` whose bytes start at `offset`; on success `offset` has
// advanced past them. None for a type that cannot be laid out, a value that does not match its
// type, or more than kMaxLayoutLeaves leaves.
std::optional<kernel::RecordingLayout> recording_layout(LayoutContext& cx, sema::TypeId ty,
                                                        const Value& v, uint32_t& offset);

// recording_layout from offset 0 with a fresh count, kept only when it covers exactly `size`
// bytes.
std::optional<kernel::RecordingLayout> layout_covering(const sema::Db& db, sema::TypeId ty,
                                                       const Value& v, uint32_t step,
                                                       uint64_t size);

// The layout of every signal row that is not hidden and whose layout covers its signal's bytes;
// a later row of the same signal replaces an earlier one.
platform::HashMap<kernel::SignalId, kernel::RecordingLayout> signal_trace_layouts(
    const SimulationCore& core);

}  // namespace vexa::sim
