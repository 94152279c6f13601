// Cost of recording a kernel run of one-bit signals that all toggle every 10 ns, run without a
// recording, recorded into memory, and recorded into a waveform database file. Two shapes: many
// signals for a few steps (pages are cut at the finish) and few signals for many steps (pages
// are cut during the run).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/kernel.h"
#include "kernel/recording.h"
#include "wave/wave_model.h"

namespace {

using namespace vexa::kernel;

const bool kWarmHeap = vexa::bench::warm_heap();

struct Shape {
    uint32_t signals;
    uint64_t steps;
};

constexpr Shape kWide{10'000, 200};
constexpr Shape kLong{200, 10'000};
constexpr uint64_t kPeriod = 10'000'000;  // 10 ns

// Drives every signal with its inverse every period.
class ToggleAll final : public KernelProcess {
public:
    ToggleAll(std::shared_ptr<std::vector<DriverId>> drivers, uint64_t steps)
        : drivers_(std::move(drivers)), steps_(steps) {}

    ProcessOutcome run(KernelState& state) override {
        if (state.now >= steps_ * kPeriod) return ProcessOutcome::forever();
        for (uint32_t i = 0; i < drivers_->size(); ++i) {
            uint8_t v = signal_value(state, state.signals[i])[0] == std_logic::L1 ? std_logic::L0 : std_logic::L1;
            element_.value = ValueBuf::from_bytes({v});
            element_.delay = 0;
            schedule_waveform(state, (*drivers_)[i], std::span<WaveformElement>(&element_, 1),
                              DelayMechanism::inertial(), std::nullopt);
        }
        return ProcessOutcome::after(kPeriod);
    }

private:
    std::shared_ptr<std::vector<DriverId>> drivers_;
    uint64_t steps_;
    WaveformElement element_;
};

Kernel toggle_kernel(Shape shape) {
    KernelDesign d = new_kernel_design();
    for (uint32_t i = 0; i < shape.signals; ++i)
        add_signal(d, fmt::format("/top/blk{}/s{}", i / 100, i), SignalRepr::logic(1),
                   ValueBuf::from_bytes({std_logic::L0}));
    auto drivers = std::make_shared<std::vector<DriverId>>();
    ProcessDrivers h = next_process_drivers(d);
    for (uint32_t i = 0; i < shape.signals; ++i)
        drivers->push_back(h.add_driver_part(SignalId{i}, 0, 1));
    DesignProcess p;
    p.name = "toggle";
    p.body = std::make_unique<ToggleAll>(drivers, shape.steps);
    append_process(d, std::move(p));
    auto k = build_kernel(std::move(d));
    if (!k) std::abort();
    return std::move(*k);
}

void run_all(Kernel& k) {
    for (;;) {
        auto r = run_until(k, UINT64_MAX, 1000);
        if (!r) std::abort();
        if (*r != RunOutcome::Budget) return;
    }
}

// Takes every call and does nothing: what the kernel pays for having a recorder at all.
class NullRecorder final : public Recorder {
public:
    void record_changes(const ChangeBatch& batch) override {
        benchmark::DoNotOptimize(batch.bytes.data());
    }
    const void* type_identity() const override { return this; }
    void flush(uint64_t) override {}
    bool records_deltas() const override { return false; }
    void begin_cycle(uint64_t, uint32_t) override {}
    void processes_ran(std::span<const ProcessId>) override {}
};

enum class Mode { None, NullRecorder, Memory, File };

double clock_seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_Record(benchmark::State& state, Shape shape, Mode mode, bool deltas) {
    const std::string path = vexa::bench::temp_path("wave_record.zvw");
    uint64_t changes = 0;
    uint64_t file_bytes = 0;
    // CPU seconds of the simulation thread and of the other threads (the writer's).
    double sim_cpu = 0;
    double other_cpu = 0;
    // Real seconds of the finish: what the simulation waits for the writer at the end.
    double finish_real = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Kernel k = toggle_kernel(shape);
        k.wave_deltas = deltas;
        const double thread0 = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
        const double process0 = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
        state.ResumeTiming();
        if (mode == Mode::NullRecorder) add_recorder(k, std::make_unique<NullRecorder>());
        if (mode == Mode::Memory) record_to_memory(k, {});
        if (mode == Mode::File && !record_to_file(k, path, {})) std::abort();
        run_all(k);
        const double finish0 = clock_seconds(CLOCK_MONOTONIC);
        if (mode == Mode::Memory) benchmark::DoNotOptimize(take_memory_recording(k));
        if (mode == Mode::File && !finish_recording(k)) std::abort();
        finish_real += clock_seconds(CLOCK_MONOTONIC) - finish0;
        state.PauseTiming();
        const double thread = clock_seconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
        sim_cpu += thread;
        other_cpu += clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - process0 - thread;
        changes += k.state.events;
        if (mode == Mode::File) file_bytes = std::filesystem::file_size(path);
        k = Kernel{};
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sim_cpu_ms"] = sim_cpu * 1e3 / runs;
    state.counters["writer_cpu_ms"] = other_cpu * 1e3 / runs;
    state.counters["finish_ms"] = finish_real * 1e3 / runs;
    state.counters["changes/s"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
    if (mode == Mode::File) {
        state.counters["bytes/change"] =
            static_cast<double>(file_bytes) / static_cast<double>(shape.signals * shape.steps);
        std::filesystem::remove(path);
    }
}

// Real time: a file recording's writer thread works beside the simulation.
#define VEXA_RECORD_BENCH(name, shape, mode, deltas)                       \
    BENCHMARK_CAPTURE(BM_Record, name, shape, mode, deltas)                 \
        ->Unit(benchmark::kMillisecond)                                     \
        ->UseRealTime()

VEXA_RECORD_BENCH(no_recording, kWide, Mode::None, false);
VEXA_RECORD_BENCH(null_recorder, kWide, Mode::NullRecorder, false);
VEXA_RECORD_BENCH(memory, kWide, Mode::Memory, false);
VEXA_RECORD_BENCH(memory_deltas, kWide, Mode::Memory, true);
VEXA_RECORD_BENCH(zvw_file, kWide, Mode::File, false);
VEXA_RECORD_BENCH(zvw_file_deltas, kWide, Mode::File, true);
VEXA_RECORD_BENCH(long_no_recording, kLong, Mode::None, false);
VEXA_RECORD_BENCH(long_memory, kLong, Mode::Memory, false);
VEXA_RECORD_BENCH(long_zvw_file, kLong, Mode::File, false);

}  // namespace
