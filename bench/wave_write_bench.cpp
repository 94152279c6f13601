// Waveform database writing: 10^4 one-bit signals that all toggle every time step, recorded
// through the page cuts and the writer thread into a .zvw file, with and without compression.
// Counters: recorded changes per second (wall time, finish included) and file bytes per change.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "wave/wave_model.h"
#include "wave/writer.h"

namespace {

using namespace vexa::wave;

constexpr uint32_t kSignals = 10000;
constexpr uint64_t kSteps = 1000;
constexpr uint64_t kStepFs = 10'000'000;  // 10 ns

WaveModel toggling_model() {
    WaveModel m = new_wave_model();
    m.version = "bench";
    m.time_unit = 1;
    uint32_t top = add_scope(m, 0, "top", "process");
    for (uint32_t i = 0; i < kSignals; ++i) {
        uint32_t t = add_trace(m, TraceKind::Logic, 1);
        add_var(m, top, fmt::format("s{}", i), "signal", t);
    }
    return m;
}

void BM_WaveWrite(benchmark::State& state) {
    const bool compress = state.range(0) != 0;
    const std::string path = vexa::bench::temp_path("wave_write.zvw");
    uint64_t changes = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WaveModel model = toggling_model();
        state.ResumeTiming();
        auto sink = open_file_sink(path);
        if (!sink) {
            state.SkipWithError(sink.error().message.c_str());
            return;
        }
        auto writer = create_wave_writer(std::move(*sink), model, compress);
        if (!writer) {
            state.SkipWithError(writer.error().message.c_str());
            return;
        }
        std::vector<uint8_t> scratch;
        uint8_t code[1];
        for (uint64_t step = 0; step < kSteps; ++step) {
            const uint64_t now = step * kStepFs;
            code[0] = static_cast<uint8_t>(2 + (step & 1));  // '0', '1', '0', ...
            for (uint32_t i = 0; i < kSignals; ++i) {
                if (push_logic_change(model.traces[i], now, code, scratch)) {
                    flush_trace_pages(*writer, model, i, now);
                    ++changes;
                }
            }
        }
        auto done = finish_wave_writer(*writer, model, kSteps * kStepFs);
        if (!done) {
            state.SkipWithError(done.error().message.c_str());
            return;
        }
        bytes += std::filesystem::file_size(path);
    }
    std::filesystem::remove(path);
    state.counters["changes_per_s"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
    state.counters["bytes_per_change"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(changes));
}

BENCHMARK(BM_WaveWrite)
    ->ArgName("zstd")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
