#include "wave/delta.h"

#include <limits>
#include <memory>

#include "platform/check.h"
#include "wave/bytes.h"
#include "wave/wave_model.h"

namespace vexa::wave {

namespace {

constexpr std::uint64_t kMaxDeltaOffset = 0xFFFFFFFEu;  // offsets stay below kNoDeltaValue

template <typename T>
std::uint32_t len32(const std::vector<T>& v) {
    return static_cast<std::uint32_t>(v.size());
}

void close_step(DeltaRecorder& r) {
    r.step_open = false;
    r.generation += 1;
    if (r.generation == 0) {
        for (DeltaStamp& s : r.stamps) s = DeltaStamp{};
        r.generation = 1;
    }
}

// Opens the step and the cycle that the next change or process belongs to.
void open_cycle(DeltaRecorder& r) {
    if (!r.step_open) {
        r.steps.push_back(DeltaStep{r.current_time, len32(r.cycles)});
        r.step_start = len32(r.values);
        r.step_open = true;
    }
    if (r.steps.back().first_cycle == r.cycles.size() || r.cycles.empty() ||
        r.cycles.back().delta != r.current_delta) {
        r.cycles.push_back(DeltaCycle{r.current_delta, len32(r.changes), len32(r.processes)});
    }
}

// Keeps the 32-bit indexes valid: when the lists would outgrow them, the closed steps are cut
// into the recorder's spilled blocks. Only an in-memory recording, which is never cut while it
// runs, comes here.
void make_room(DeltaRecorder& r, std::uint64_t value_bytes, std::uint64_t items) {
    auto fits = [&] {
        return r.values.size() + value_bytes <= kMaxDeltaOffset &&
               r.changes.size() + items < kNoDeltaValue &&
               r.processes.size() + items < kNoDeltaValue && r.cycles.size() + 1 < kNoDeltaValue;
    };
    if (fits()) return;
    if (std::optional<DeltaBlock> block = cut_delta_block(r, 0)) {
        EncodedDeltaBlock encoded = encode_delta_block(*block);
        r.spilled.push_back(
            DeltaIndexEntry{std::move(encoded.bytes), encoded.first_time, encoded.last_time, {}});
    }
}

}  // namespace

void enable_delta_recording(WaveModel& model) {
    model.delta_index.recorded = true;
    if (!model.deltas) model.deltas = std::make_unique<DeltaRecorder>();
}

void begin_delta_cycle(DeltaRecorder& recorder, std::uint64_t time, std::uint32_t delta) {
    if (time != recorder.current_time && recorder.step_open) close_step(recorder);
    recorder.current_time = time;
    recorder.current_delta = delta;
}

void note_change(DeltaRecorder& recorder, std::uint32_t trace, bool seen) {
    DeltaRecorder& r = recorder;
    make_room(r, seen ? r.scratch.size() : 0, 1);
    open_cycle(r);
    if (r.stamps.size() <= trace) r.stamps.resize(std::size_t{trace} + 1);
    if (seen) {
        const DeltaStamp& stamp = r.stamps[trace];
        VEXA_CHECK(stamp.generation == r.generation && stamp.change < r.changes.size(),
                   "note_change: the trace did not change in this step");
        DeltaChange& earlier = r.changes[stamp.change];
        if (r.values.size() + r.scratch.size() <= kMaxDeltaOffset) {
            earlier.value_offset = len32(r.values);
            earlier.value_length = len32(r.scratch);
            r.values.insert(r.values.end(), r.scratch.begin(), r.scratch.end());
        }
        // Otherwise one time step alone holds 4 GiB of values: the earlier change loses its
        // value and reads as the trace's.
    }
    VEXA_CHECK(r.changes.size() < kNoDeltaValue, "too many delta changes in one time step");
    r.stamps[trace] = DeltaStamp{r.generation, len32(r.changes)};
    r.changes.push_back(DeltaChange{trace, kNoDeltaValue, 0});
}

void processes_ran(DeltaRecorder& recorder, std::span<const std::uint32_t> ids) {
    if (ids.empty()) return;
    make_room(recorder, 0, ids.size());
    VEXA_CHECK(recorder.processes.size() + ids.size() < kNoDeltaValue,
               "too many process runs in one time step");
    open_cycle(recorder);
    recorder.processes.insert(recorder.processes.end(), ids.begin(), ids.end());
}

std::size_t delta_size_estimate(const DeltaRecorder& r) {
    return 2 * r.processes.size() + r.values.size() + 3 * (r.cycles.size() + r.changes.size());
}

std::optional<DeltaBlock> cut_delta_block(DeltaRecorder& recorder, std::uint64_t bound) {
    DeltaRecorder& r = recorder;
    if (r.step_open && r.current_time < bound) close_step(r);
    std::size_t closed = r.steps.size() - (r.step_open ? 1 : 0);
    if (closed == 0) return std::nullopt;

    DeltaBlock block;
    if (!r.step_open) {
        block.steps = std::move(r.steps);
        block.cycles = std::move(r.cycles);
        block.changes = std::move(r.changes);
        block.values = std::move(r.values);
        block.processes = std::move(r.processes);
        r.steps.clear();
        r.cycles.clear();
        r.changes.clear();
        r.values.clear();
        r.processes.clear();
        return block;
    }

    // Everything before the open step leaves; the open step stays, renumbered from 0.
    const std::uint32_t s = r.steps.back().first_cycle;
    std::uint32_t c = len32(r.changes);
    std::uint32_t p = len32(r.processes);
    if (s < r.cycles.size()) {
        c = r.cycles[s].first_change;
        p = r.cycles[s].first_process;
    }
    const std::uint32_t b = r.step_start;
    block.steps.assign(r.steps.begin(), r.steps.end() - 1);
    block.cycles.assign(r.cycles.begin(), r.cycles.begin() + s);
    block.changes.assign(r.changes.begin(), r.changes.begin() + c);
    block.values.assign(r.values.begin(), r.values.begin() + b);
    block.processes.assign(r.processes.begin(), r.processes.begin() + p);

    r.steps.clear();
    r.steps.push_back(DeltaStep{r.current_time, 0});
    r.cycles.erase(r.cycles.begin(), r.cycles.begin() + s);
    for (DeltaCycle& cycle : r.cycles) {
        cycle.first_change -= c;
        cycle.first_process -= p;
    }
    r.changes.erase(r.changes.begin(), r.changes.begin() + c);
    for (std::uint32_t k = 0; k < r.changes.size(); ++k) {
        DeltaChange& change = r.changes[k];
        if (change.value_offset != kNoDeltaValue) change.value_offset -= b;
        if (change.trace < r.stamps.size()) r.stamps[change.trace].change = k;
    }
    r.values.erase(r.values.begin(), r.values.begin() + b);
    r.processes.erase(r.processes.begin(), r.processes.begin() + p);
    r.step_start = 0;
    return block;
}

DeltaBlockTimes encode_delta_block_into(const DeltaBlock& block, std::vector<std::uint8_t>& out) {
    DeltaBlockTimes times;
    if (block.steps.empty()) return times;
    out.reserve(out.size() + 3 * block.changes.size() + 2 * block.processes.size());
    std::uint64_t previous_time = block.steps.front().time;
    for (std::size_t si = 0; si < block.steps.size(); ++si) {
        const DeltaStep& step = block.steps[si];
        std::size_t cycle_end =
            si + 1 < block.steps.size() ? block.steps[si + 1].first_cycle : block.cycles.size();
        put_varint(out, step.time - previous_time);
        put_varint(out, cycle_end - step.first_cycle);
        std::uint32_t previous_delta = 0;
        for (std::size_t ci = step.first_cycle; ci < cycle_end; ++ci) {
            const DeltaCycle& cycle = block.cycles[ci];
            bool last_cycle = ci + 1 >= block.cycles.size();
            std::size_t change_end =
                last_cycle ? block.changes.size() : block.cycles[ci + 1].first_change;
            std::size_t process_end =
                last_cycle ? block.processes.size() : block.cycles[ci + 1].first_process;
            put_varint(out, cycle.delta >= previous_delta ? cycle.delta - previous_delta : 0);
            put_varint(out, change_end - cycle.first_change);
            for (std::size_t k = cycle.first_change; k < change_end; ++k) {
                const DeltaChange& change = block.changes[k];
                bool has_value = change.value_offset != kNoDeltaValue;
                put_varint(out, std::uint64_t{change.trace} * 2 + (has_value ? 1 : 0));
                if (has_value) {
                    VEXA_CHECK(std::uint64_t{change.value_offset} + change.value_length <=
                                   block.values.size(),
                               "delta change value past the block's values");
                    auto first = block.values.begin() + change.value_offset;
                    out.insert(out.end(), first, first + change.value_length);
                }
            }
            put_varint(out, process_end - cycle.first_process);
            for (std::size_t k = cycle.first_process; k < process_end; ++k)
                put_varint(out, block.processes[k]);
            previous_delta = cycle.delta;
        }
        previous_time = step.time;
    }
    times.first_time = block.steps.front().time;
    times.last_time = block.steps.back().time;
    times.step_count = static_cast<std::uint32_t>(block.steps.size());
    return times;
}

EncodedDeltaBlock encode_delta_block(const DeltaBlock& block) {
    EncodedDeltaBlock encoded;
    DeltaBlockTimes times = encode_delta_block_into(block, encoded.bytes);
    encoded.first_time = times.first_time;
    encoded.last_time = times.last_time;
    encoded.step_count = times.step_count;
    return encoded;
}

void flush_delta_block(WaveModel& model) {
    if (!model.deltas) return;
    DeltaRecorder& r = *model.deltas;
    for (DeltaIndexEntry& entry : r.spilled) model.delta_index.blocks.push_back(std::move(entry));
    r.spilled.clear();
    if (std::optional<DeltaBlock> block =
            cut_delta_block(r, std::numeric_limits<std::uint64_t>::max())) {
        EncodedDeltaBlock encoded = encode_delta_block(*block);
        append_delta_block(model.delta_index, std::move(encoded.bytes), encoded.first_time,
                           encoded.last_time);
    }
}

void append_delta_block(DeltaIndex& index, std::vector<std::uint8_t> bytes,
                        std::uint64_t first_time, std::uint64_t last_time) {
    index.blocks.push_back(DeltaIndexEntry{std::move(bytes), first_time, last_time, {}});
}

}  // namespace vexa::wave
