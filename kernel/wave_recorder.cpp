#include "kernel/wave_recorder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <type_traits>

#include "wave/delta.h"

namespace vexa::kernel {

// The writer takes a batch's changes as they lie in memory.
static_assert(std::is_trivially_copyable_v<SignalChange> &&
              sizeof(SignalChange) == wave::kStreamedChangeSize &&
              offsetof(SignalChange, offset) == 4 && offsetof(SignalChange, size) == 8);

std::pair<uint64_t, uint64_t> record_kind_extent(const LeafRecord& leaf) {
    return wave::element_extent(leaf);
}

uint8_t logic_wave_code(uint8_t byte, bool two_valued) {
    return wave::logic_wave_code(byte, two_valued);
}

WaveRecorder::WaveRecorder() = default;

WaveRecorder::~WaveRecorder() {
    if (!has_open_writer()) return;
    try {
        (void)finish_writer(last_time);
    } catch (const std::exception&) {
        // A broken invariant while closing: the writer's own release still joins its thread.
    }
}

const void* WaveRecorder::identity() {
    static const char id = 0;
    return &id;
}

WaveRecorder* as_wave_recorder(Recorder* recorder) {
    if (recorder == nullptr || recorder->type_identity() != WaveRecorder::identity())
        return nullptr;
    return static_cast<WaveRecorder*>(recorder);
}

std::expected<void, wave::WaveError> WaveRecorder::finish_writer(uint64_t end_time) {
    if (!writer) return {};
    return wave::finish_wave_writer(*writer, model, end_time);
}

void WaveRecorder::time_step(uint64_t time) {
    if (time <= step_time_) return;
    // A new time step: every earlier change is final.
    step_time_ = time;
    if (!writer) return;
    wave::flush_at_time_step(*writer, model, time);
    if (failure_reported_) return;
    if (auto failure = wave::wave_writer_failure(*writer)) {
        failure_reported_ = true;
        if (on_write_failure) {
            on_write_failure(*failure);
        } else {
            std::fprintf(stderr, "error: %s cannot be written: %s; the run goes on\n",
                         label.c_str(), failure->message.c_str());
            std::fflush(stderr);
        }
    }
}

void WaveRecorder::record_changes(uint64_t time, SignalId signal, std::span<const uint8_t> bytes) {
    time_step(time);
    last_time = std::max(last_time, time);
    wave::record_signal_change(model, tables, scratch, time, idx(signal), bytes,
                               writer ? static_cast<wave::TraceFlush*>(this) : nullptr);
}

void WaveRecorder::record_changes(const ChangeBatch& batch) {
    if (writer && !model.deltas && wave::wave_writer_open(*writer)) {
        // The writer thread records: here the changes are only queued.
        if (!writer->streaming) wave::start_change_stream(*writer, model, tables);
        time_step(batch.time);
        last_time = std::max(last_time, batch.time);
        wave::stream_batch(*writer, batch.time,
                           wave::ByteSpan(reinterpret_cast<const uint8_t*>(batch.changes.data()),
                                          batch.changes.size_bytes()),
                           batch.bytes);
        return;
    }
    for (const SignalChange& change : batch.changes)
        record_changes(batch.time, change.signal, batch.value(change));
}

void WaveRecorder::trace_recorded(uint32_t trace, uint64_t time) {
    wave::flush_trace_pages(*writer, model, trace, time);
}

void WaveRecorder::flush(uint64_t time) {
    last_time = std::max(last_time, time);
    if (writer) wave::flush_all_pages(*writer, model, time);
}

bool WaveRecorder::records_deltas() const {
    return model.delta_index.recorded;
}

void WaveRecorder::begin_cycle(uint64_t time, uint32_t delta) {
    time_step(time);
    last_time = std::max(last_time, time);
    if (model.deltas) wave::begin_delta_cycle(*model.deltas, time, delta);
}

void WaveRecorder::processes_ran(std::span<const ProcessId> processes) {
    if (!model.deltas || processes.empty()) return;
    ran_scratch_.clear();
    for (ProcessId p : processes) ran_scratch_.push_back(idx(p));
    wave::processes_ran(*model.deltas, ran_scratch_);
}

}  // namespace vexa::kernel
