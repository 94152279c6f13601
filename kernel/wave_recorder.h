#pragma once
// The kernel's waveform recorder: turns the kernel's value changes, cycles and process runs into
// a waveform model, kept in memory or streamed into a waveform database by a writer.

#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "wave/record.h"
#include "wave/wave_model.h"
#include "wave/writer.h"

namespace vexa::kernel {

// How one kernel signal is recorded: NotRecorded (excluded), Whole (one trace, "direct") or
// Parts (one trace per layout leaf, "shaped").
using SignalEntry = wave::RecordedSignal;
// One leaf of a recording layout with its trace.
using LeafRecord = wave::RecordedElement;
// A composite port value assembled from byte ranges of several signals.
using PortComposite = wave::CompositeView;

// (start, length) of the bytes a leaf is read from.
std::pair<uint64_t, uint64_t> record_kind_extent(const LeafRecord& leaf);

class WaveRecorder final : public Recorder, private wave::TraceFlush {
public:
    WaveRecorder();
    // A recorder still holding an open writer finishes it with what was recorded, so that the
    // database ends with its index and end records also when nobody finished the recording.
    ~WaveRecorder() override;
    WaveRecorder(WaveRecorder&&) = delete;
    WaveRecorder& operator=(WaveRecorder&&) = delete;

    // The value of type_identity() for every WaveRecorder.
    static const void* identity();

    void record_changes(const ChangeBatch& batch) override;
    // One change of `signal` to `bytes` at `time`.
    void record_changes(uint64_t time, SignalId signal, std::span<const uint8_t> bytes);
    const void* type_identity() const override { return identity(); }
    void flush(uint64_t time) override;
    bool records_deltas() const override;
    void begin_cycle(uint64_t time, uint32_t delta) override;
    void processes_ran(std::span<const ProcessId> processes) override;

    // Whether a writer is present and not finished yet.
    bool has_open_writer() const { return writer && wave::wave_writer_open(*writer); }
    // Finishes the writer (when there is one) with the model and `end_time`; the writer's error.
    std::expected<void, wave::WaveError> finish_writer(uint64_t end_time);

    std::optional<wave::WaveWriter> writer;  // present when recording into a database
    wave::WaveModel model;
    // Per signal (index = SignalId) entries, the port composites and which signal feeds which.
    wave::RecordTables tables;
    wave::RecordScratch scratch;
    // The latest time the recorder was told about.
    uint64_t last_time = 0;
    // Names the database in the message of a write failure.
    std::string label = "the waveform database";
    // Told once, on the simulation thread at the next time step, when the writer meets its
    // first failure; without it the failure is printed to standard error. The run goes on.
    std::function<void(const wave::WaveError&)> on_write_failure;

private:
    void trace_recorded(uint32_t trace, uint64_t time) override;
    // Flushes at a new time step and reports a writer failure.
    void time_step(uint64_t time);

    uint64_t step_time_ = 0;
    bool failure_reported_ = false;

    std::vector<uint32_t> ran_scratch_;
};

// The recorder a kernel recorder is, or null.
WaveRecorder* as_wave_recorder(Recorder* recorder);

}  // namespace vexa::kernel
