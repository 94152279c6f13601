#pragma once
// Delta-cycle recording: for every recorded time step, the delta cycles in which traces changed,
// the values that later changes of the same step overwrote, and the processes that ran.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vexa::wave {

struct WaveModel;
struct PageSource;  // wave/trace_pages.h

// Value offset of a change that stores no value (the trace holds it).
inline constexpr std::uint32_t kNoDeltaValue = 0xFFFFFFFFu;

// Size estimate at which a database recording cuts a delta block.
inline constexpr std::size_t kDeltaBlockCutSize = 1048576;

struct DeltaStep {
    std::uint64_t time = 0;
    std::uint32_t first_cycle = 0;
    bool operator==(const DeltaStep&) const = default;
};

struct DeltaCycle {
    std::uint32_t delta = 0;
    std::uint32_t first_change = 0;
    std::uint32_t first_process = 0;
    bool operator==(const DeltaCycle&) const = default;
};

struct DeltaChange {
    std::uint32_t trace = 0;
    std::uint32_t value_offset = kNoDeltaValue;
    std::uint32_t value_length = 0;
    bool operator==(const DeltaChange&) const = default;
};

struct DeltaStamp {
    std::uint32_t generation = 0;  // 0 matches nothing
    std::uint32_t change = 0;      // index of the trace's latest change
};

// A run of closed time steps; every index is relative to the block.
struct DeltaBlock {
    std::vector<DeltaStep> steps;
    std::vector<DeltaCycle> cycles;
    std::vector<DeltaChange> changes;
    std::vector<std::uint8_t> values;  // delta value encoding
    std::vector<std::uint32_t> processes;
};

// Where a Deltas block's coded content lies in a database file.
struct DeltaBlockPlace {
    std::uint64_t offset = 0;
    std::uint32_t stored_length = 0;
    std::uint32_t raw_length = 0;
    std::uint8_t codec = 0;  // BlockCodec
};

// One encoded block of the model's delta index. A database opened lazily leaves the block in
// the file (`place` set, `bytes` empty); readers take it from there through the index's cache.
struct DeltaIndexEntry {
    mutable std::vector<std::uint8_t> bytes;  // the uncoded Deltas block content
    std::uint64_t first_time = 0;
    std::uint64_t last_time = 0;
    mutable std::optional<DeltaBlockPlace> place;
};

struct DecodedDeltaBlock;  // wave/delta_read.h

// The decoded blocks used last, most recent first (at most four), and as many blocks' uncoded
// bytes read from the file.
struct DeltaBlockCache {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::shared_ptr<const DecodedDeltaBlock>>> blocks;
    std::vector<std::pair<std::size_t, std::shared_ptr<const std::vector<std::uint8_t>>>> raw;
};

struct DeltaIndex {
    bool recorded = false;
    std::vector<DeltaIndexEntry> blocks;  // in time order
    std::shared_ptr<PageSource> source;   // reads the blocks left in the file
    std::shared_ptr<DeltaBlockCache> cache = std::make_shared<DeltaBlockCache>();
};

// The per-time-step collector; owned by its model, used on the simulation thread only.
struct DeltaRecorder {
    std::vector<DeltaStep> steps;
    std::vector<DeltaCycle> cycles;
    std::vector<DeltaChange> changes;
    std::vector<std::uint8_t> values;
    std::vector<std::uint32_t> processes;
    std::vector<DeltaStamp> stamps;     // by trace index
    std::vector<std::uint8_t> scratch;  // the value a trace had before its newest change
    std::uint64_t current_time = 0;
    std::uint32_t current_delta = 0;
    std::uint32_t step_start = 0;  // length of values when the open step began
    std::uint32_t generation = 1;
    bool step_open = false;
    // Blocks cut off by the recorder itself when its 32-bit offsets would overflow; only an
    // in-memory recording gets there, and flush_delta_block moves them into the index first.
    std::vector<DeltaIndexEntry> spilled;
};

// Turns delta recording on: sets the index's flag and creates the recorder if there is none.
void enable_delta_recording(WaveModel& model);

// A delta cycle begins: a step open at another time closes.
void begin_delta_cycle(DeltaRecorder& recorder, std::uint64_t time, std::uint32_t delta);
// A trace accepted a change. With `seen` the trace already changed in this step and the
// recorder's scratch holds the value it had before this change.
void note_change(DeltaRecorder& recorder, std::uint32_t trace, bool seen);
// The processes that run in the current delta cycle.
void processes_ran(DeltaRecorder& recorder, std::span<const std::uint32_t> ids);

// Whether `trace` already changed in the open time step.
inline bool changed_in_step(const DeltaRecorder& recorder, std::uint32_t trace) {
    return trace < recorder.stamps.size() &&
           recorder.stamps[trace].generation == recorder.generation;
}

// The size estimate the database recording cuts blocks by.
std::size_t delta_size_estimate(const DeltaRecorder& recorder);

// Takes the closed steps out of the recorder; a step open at a time below `bound` closes first.
// Bound 0 keeps the open step, the maximum closes everything.
std::optional<DeltaBlock> cut_delta_block(DeltaRecorder& recorder, std::uint64_t bound);

struct EncodedDeltaBlock {
    std::vector<std::uint8_t> bytes;  // the Deltas block content
    std::uint64_t first_time = 0;     // times of the first and last steps (0 without steps)
    std::uint64_t last_time = 0;
    std::uint32_t step_count = 0;
};
EncodedDeltaBlock encode_delta_block(const DeltaBlock& block);

struct DeltaBlockTimes {
    std::uint64_t first_time = 0;
    std::uint64_t last_time = 0;
    std::uint32_t step_count = 0;
};
// The same, appending the bytes to `out`, which the caller may reuse between blocks.
DeltaBlockTimes encode_delta_block_into(const DeltaBlock& block, std::vector<std::uint8_t>& out);

// Closes everything the model's recorder holds into the model's delta index.
void flush_delta_block(WaveModel& model);
void append_delta_block(DeltaIndex& index, std::vector<std::uint8_t> bytes,
                        std::uint64_t first_time, std::uint64_t last_time);

}  // namespace vexa::wave
