// Stop requests: the wall time from a request made on another thread to the end of the run, for a
// process that loops without waiting (`loop null; end loop;`) and for one that calls a procedure
// in its loop. The figure is the time per stop; the aim is well under 100 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "api/simulation.h"
#include "bench/bench_util.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;

const bool kWarmHeap = vexa::bench::warm_heap();

const char* kNullLoop = R"(entity spin is end entity;
architecture a of spin is
begin
  p: process
  begin
    loop null; end loop;
  end process;
end architecture;
)";

const char* kCallLoop = R"(entity spin is end entity;
architecture a of spin is
  procedure step(variable n : inout integer) is
  begin
    n := (n + 1) mod 1000;
  end procedure;
begin
  p: process
    variable n : integer := 0;
  begin
    loop step(n); end loop;
  end process;
end architecture;
)";

void stop_latency(benchmark::State& state, const char* text) {
    for (auto _ : state) {
        state.PauseTiming();
        auto design = std::make_unique<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
        sema::add_source_file(*design, "work", "spin.vhd", text, false, sema::VhdlVersion::Vhdl2008);
        auto sim = api::build_simulation(std::move(design), "spin", {}, false, api::RunSettings{});
        if (!sim) {
            state.SkipWithError(sim.error().display().c_str());
            return;
        }
        api::StopToken token = sim->stop;
        std::chrono::steady_clock::time_point asked;
        // The request comes once the run is well into the loop.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            asked = std::chrono::steady_clock::now();
            token.request_stop();
        });
        api::RunEnd end = api::run(*sim, UINT64_MAX, nullptr);
        const auto done = std::chrono::steady_clock::now();
        stopper.join();
        if (!end.outcome || end.stopped_by != api::StopReason::Request) {
            state.SkipWithError("the run did not end on the stop request");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(done - asked).count());
        state.ResumeTiming();
    }
}

void BM_StopNullLoop(benchmark::State& state) { stop_latency(state, kNullLoop); }
void BM_StopCallLoop(benchmark::State& state) { stop_latency(state, kCallLoop); }

BENCHMARK(BM_StopNullLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_StopCallLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
