// Reading the delta cycles of a recording: decoded blocks (the four used last are kept), the
// recorded time steps around a time, and a step's cycles with each change's values.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wave/bytes.h"
#include "wave/format.h"
#include "wave/wave_model.h"

namespace vexa::wave {

// A change's value lives in its block: `value` is an offset into the block's `bytes` (a logic
// value's packed codes, a real's 8 bytes) or an index into its `texts`; an event's value is empty.
struct DecodedChange {
    std::uint32_t trace = 0;
    bool has_value = false;  // false when recorded without one
    std::uint32_t value = 0;
};
struct DecodedCycle {
    std::uint32_t delta = 0;
    std::vector<DecodedChange> changes;
    std::vector<std::uint32_t> processes;
};
struct DecodedStep {
    std::uint64_t time = 0;
    std::vector<DecodedCycle> cycles;
};
struct DecodedDeltaBlock {
    std::vector<DecodedStep> steps;
    std::vector<std::uint8_t> bytes;  // the values of the changes, back to back
    std::vector<std::string> texts;
};
// A change's recorded value, or none when it was recorded without one.
std::optional<OwnedValue> decoded_value(const DecodedDeltaBlock& block, const DecodedChange& change,
                                        const WaveModel& model);

// One cycle of a shared decoded block.
struct CycleRef {
    std::shared_ptr<const DecodedDeltaBlock> block;
    std::size_t step = 0;
    std::size_t cycle = 0;
};
const DecodedCycle& cycle_of_ref(const CycleRef& ref);

inline constexpr std::size_t kDeltaCacheBlocks = 4;

// "a damaged block of delta cycles" for anything the layout does not allow.
std::expected<DecodedDeltaBlock, WaveError> decode_delta_block(ByteSpan bytes, std::uint64_t first_time,
                                                               const WaveModel& model);
// Block i decoded, through the cache; a block that cannot be read is empty and its failure is
// the database's first read error. Safe from several threads.
std::shared_ptr<const DecodedDeltaBlock> delta_block(const DeltaIndex& index, std::size_t i,
                                                     const WaveModel& model);

// The first recorded step after `time`, and the last at or before it.
std::optional<std::uint64_t> next_delta_time(const WaveModel& model, std::uint64_t time);
std::optional<std::uint64_t> previous_delta_time(const WaveModel& model, std::uint64_t time);
// Every recorded cycle of the step at `time`, also when two blocks share the step.
std::optional<std::vector<CycleRef>> cycles_at(const WaveModel& model, std::uint64_t time);

struct StepChange {
    std::uint32_t trace = 0;
    std::optional<OwnedValue> before;
    OwnedValue after;
    bool operator==(const StepChange&) const = default;
};
struct StepCycle {
    std::uint32_t delta = 0;
    std::vector<StepChange> changes;
    std::vector<std::uint32_t> processes;
    std::size_t change_count = 0;   // all of the cycle's, also those left out
    std::size_t process_count = 0;
    bool filled = true;  // false while its changes are left to fill_step_cycle
    bool operator==(const StepCycle&) const = default;
};
struct StepDeltas {
    std::uint64_t time = 0;
    std::vector<StepCycle> cycles;
    bool operator==(const StepDeltas&) const = default;
};
// The step's cycles with the value each change found and left; of each cycle only the first
// `keep` changes and processes, the rest counted. The changes of a cycle with more than
// `fill_up_to` changes and processes are left out until fill_step_cycle asks for them.
std::optional<StepDeltas> read_step_deltas(const WaveModel& model, std::uint64_t time,
                                           std::size_t keep = SIZE_MAX, std::size_t fill_up_to = SIZE_MAX);
// Fills the changes of a cycle read_step_deltas left out; false when there was nothing to fill
// or the step no longer has those cycles.
bool fill_step_cycle(const WaveModel& model, StepDeltas& step, std::size_t index, std::size_t keep = SIZE_MAX);
// The delta number of the step's last cycle that changed the trace.
std::optional<std::uint32_t> last_change_delta(const WaveModel& model, std::uint32_t trace, std::uint64_t time);

}  // namespace vexa::wave
