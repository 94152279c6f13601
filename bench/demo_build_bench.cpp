// Building the generated demonstration waveforms in memory: the demo (20,000 cycles) and the
// stress test (5,000,000 cycles, about 29 million changes). Counters: changes and peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

#include "gui/vhdl_demo.h"
#include "wave/trace_pages.h"

namespace {

void build(benchmark::State& state, bool stress) {
    uint64_t changes = 0;
    for (auto _ : state) {
        auto m = vexa::gui::build_demo_waveform(stress);
        if (!m) std::abort();
        changes = vexa::wave::total_change_count(*m);
    }
    if (changes != (stress ? 31470906u : 125774u)) std::abort();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
}

void BM_DemoWaveform(benchmark::State& s) { build(s, false); }
void BM_StressWaveform(benchmark::State& s) { build(s, true); }

BENCHMARK(BM_DemoWaveform)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StressWaveform)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
