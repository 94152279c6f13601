#include "api/vcd_recorder.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "kernel/recording.h"
#include "kernel/wave_recorder.h"
#include "wave/record.h"
#include "wave/vcd_write.h"

namespace vexa::api {

namespace {

// Changes held in memory before they are written out at the next time step.
constexpr size_t kHeldChanges = 16384;
// Time steps between two looks at the clock; written out at least this often in wall time.
constexpr uint32_t kClockSteps = 1024;
constexpr auto kWriteInterval = std::chrono::milliseconds(500);

class VcdRecorder final : public kernel::Recorder, private wave::TraceFlush {
public:
    VcdRecorder(std::unique_ptr<kernel::WaveRecorder> base, wave::VcdStream stream)
        : base_(std::move(base)), stream_(std::move(stream)),
          last_write_(std::chrono::steady_clock::now()) {}

    static const void* identity() {
        static const char id = 0;
        return &id;
    }

    void record_changes(const kernel::ChangeBatch& batch) override {
        time_step(batch.time);
        for (const kernel::SignalChange& change : batch.changes)
            wave::record_signal_change(base_->model, base_->tables, base_->scratch, batch.time,
                                       kernel::idx(change.signal), batch.value(change), this);
    }
    const void* type_identity() const override { return identity(); }
    // Everything before `time` is final.
    void flush(uint64_t time) override { write_before(time); }
    bool records_deltas() const override { return false; }
    void begin_cycle(uint64_t time, uint32_t) override { time_step(time); }
    void processes_ran(std::span<const kernel::ProcessId>) override {}

    std::expected<void, wave::WaveError> finish(uint64_t end_time) {
        return stream_.finish(base_->model, end_time);
    }

private:
    void trace_recorded(uint32_t trace, uint64_t) override { stream_.touched(trace); }

    void time_step(uint64_t time) {
        if (time <= step_time_) return;
        // A new time step: every earlier change is final.
        step_time_ = time;
        if (stream_.pending() >= kHeldChanges) {
            write_before(time);
        } else if (++steps_ % kClockSteps == 0 && stream_.pending() > 0 &&
                   std::chrono::steady_clock::now() - last_write_ >= kWriteInterval) {
            write_before(time);
        }
    }
    void write_before(uint64_t time) {
        stream_.write_before(base_->model, time);
        last_write_ = std::chrono::steady_clock::now();
    }

    std::unique_ptr<kernel::WaveRecorder> base_;  // the model and the recording tables
    wave::VcdStream stream_;
    uint64_t step_time_ = 0;
    uint32_t steps_ = 0;
    std::chrono::steady_clock::time_point last_write_;
};

}  // namespace

std::expected<uint32_t, wave::WaveError> record_to_vcd(kernel::Kernel& kernel, const std::string& path,
                                                       std::span<const kernel::SignalId> excluded,
                                                       wave::VcdStates states) {
    // A VCD holds the value at the end of each time step: no delta cycles.
    const bool deltas = std::exchange(kernel.wave_deltas, false);
    std::unique_ptr<kernel::WaveRecorder> base = kernel::build_record_model(kernel, excluded);
    kernel.wave_deltas = deltas;
    auto stream = wave::VcdStream::open(path, base->model, states);
    if (!stream) return std::unexpected(std::move(stream.error()));
    return kernel::add_recorder(kernel, std::make_unique<VcdRecorder>(std::move(base), std::move(*stream)));
}

std::expected<void, wave::WaveError> finish_vcd_recording(kernel::Kernel& kernel, uint32_t id,
                                                          uint64_t end_time) {
    std::unique_ptr<kernel::Recorder> recorder = kernel::remove_recorder(kernel, id);
    if (recorder == nullptr || recorder->type_identity() != VcdRecorder::identity()) return {};
    return static_cast<VcdRecorder*>(recorder.get())->finish(end_time);
}

}  // namespace vexa::api
