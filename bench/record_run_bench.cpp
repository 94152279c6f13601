// Cost of recording a VHDL run: 10,000 one-bit signals, each toggled every nanosecond by its own
// concurrent assignment, run for 100 ns without a recording, recorded into memory (as --vcd
// does), and recorded into a waveform database file (as --wave does, with and without delta
// cycles). One iteration is one whole run of a freshly elaborated design, recording set-up and
// completion included; the elaboration is not timed. Compare the medians of the repetitions.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/simulation.h"
#include "bench/bench_util.h"
#include "kernel/kernel.h"
#include "kernel/recording.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;

const bool kWarmHeap = vexa::bench::warm_heap();

constexpr int kSignals = 10'000;
constexpr uint64_t kStopTime = 100'000'000;  // 100 ns

const char* kToggles = R"(
entity toggles is generic (N : natural := 10000); end entity;
architecture a of toggles is
begin
  g: for i in 0 to N - 1 generate
    signal s : bit;
  begin
    s <= not s after 1 ns;
  end generate;
end architecture;
)";

enum class Mode { None, Memory, Wave, WaveDeltas };

std::optional<api::Simulation> elaborate(benchmark::State& state) {
    auto design = std::make_unique<sema::Design>(sema::new_design(syntax::VhdlVersion::Vhdl2008));
    sema::add_source_file(*design, "work", "toggles.vhd", kToggles, false, syntax::VhdlVersion::Vhdl2008);
    const std::vector<std::pair<std::string, std::string>> generics = {{"N", std::to_string(kSignals)}};
    auto sim = api::build_simulation(std::move(design), "work.toggles", generics);
    if (!sim) {
        state.SkipWithError(sim.error().display().substr(0, 200).c_str());
        return std::nullopt;
    }
    return std::move(*sim);
}

void BM_RecordRun(benchmark::State& state, Mode mode) {
    const std::string path = vexa::bench::temp_path("record_run.zvw");
    uint64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<api::Simulation> sim = elaborate(state);
        state.ResumeTiming();
        if (!sim) break;
        kernel::Kernel& k = sim->kernel();
        if (mode == Mode::Memory) {
            sim->record_deltas = false;
            api::record_in_memory(*sim);
        } else if (mode == Mode::Wave || mode == Mode::WaveDeltas) {
            sim->record_deltas = mode == Mode::WaveDeltas;
            if (!api::record_to_wave_file(*sim, path)) {
                state.SkipWithError("the waveform database cannot be written");
                break;
            }
        }
        for (;;) {
            auto r = kernel::run_until(k, kStopTime, 1000);
            if (!r) {
                state.SkipWithError(r.error().message().c_str());
                break;
            }
            if (*r != kernel::RunOutcome::Budget) break;
        }
        if (mode == Mode::Memory) benchmark::DoNotOptimize(kernel::take_memory_recording(k));
        if (mode == Mode::Wave || mode == Mode::WaveDeltas) {
            if (!kernel::finish_recording_labeled(k, sim->wave_path)) state.SkipWithError("not completed");
        }
        events += k.state.events;
        state.PauseTiming();
        sim.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["events"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

}  // namespace

// Time is the wall-clock time of a run, CPU the processor time of the whole process (the
// waveform writer's thread included).
#define RECORD_RUN(name, mode)                                                              \
    BENCHMARK_CAPTURE(BM_RecordRun, name, mode)                                             \
        ->Unit(benchmark::kMillisecond)                                                     \
        ->MeasureProcessCPUTime()                                                           \
        ->UseRealTime()                                                                     \
        ->Repetitions(5)                                                                    \
        ->Iterations(1)
RECORD_RUN(none, Mode::None);
RECORD_RUN(memory, Mode::Memory);
RECORD_RUN(wave, Mode::Wave);
RECORD_RUN(wave_deltas, Mode::WaveDeltas);
