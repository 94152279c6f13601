// Interpreted compute loops beside the same algorithms written in C++ with the same checks
// (integer overflow, subtype ranges, index ranges, REAL overflow), iterations per second:
// - BM_ComputeLoop*: integer and real arithmetic, a small function call, bit_vector rotation and
//   indexing (its body starts with a call, so only integer programs apply, no fast loop);
// - BM_RealLoop*: the compute loop's REAL statements and element read alone (what the direct
//   process form compiles today);
// - BM_ArrayLoop*: an array fill and sum over local variables, the body a fast loop runs whole.
// One activation of the VHDL process runs 1000 iterations and waits 1 ns; the C++ function runs
// the same 1000 iterations per call. The designs and the C++ versions are in
// compute_loop_reference.h; bench/tests checks that both compute the same sums. The *Compiled
// twins run with the thread's back end installed and compile at the first tier-up check.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include <fmt/format.h>

#include "bench/compute_loop_reference.h"
#include "bench/sim_bench.h"
#include "kernel/kernel.h"

namespace {

using namespace vexa;
using namespace vexa::bench::compute;

std::optional<api::Simulation> simulate(benchmark::State& state, const char* text,
                                        std::string_view top, bool compiled = false) {
    bench::set_jit_mode(compiled);
    return bench::simulate_text(state, text, top);
}

// Reports the loop iterations run as items and as the rate "iterations".
void set_iterations(benchmark::State& state, double loops) {
    state.SetItemsProcessed(static_cast<int64_t>(loops));
    state.counters["iterations"] = benchmark::Counter(loops, benchmark::Counter::kIsRate);
}

// One activation per iteration of the benchmark; the iterations of the VHDL loop run.
void run_activations(benchmark::State& state, kernel::Kernel& k) {
    // A few first activations: what compiles has compiled before timing.
    for (int n = 0; n < 4; ++n) (void)kernel::run_until(k, kernel::kNever, 1);
    const uint64_t start = k.state.activations;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, 1);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    set_iterations(state, static_cast<double>(k.state.activations - start) * kIterations);
}

// Runs the design's process one activation per iteration, interpreted or compiled.
void run_design(benchmark::State& state, const char* design, const char* top, bool compiled) {
    std::optional<api::Simulation> sim = simulate(state, design, top, compiled);
    if (sim) run_activations(state, sim->kernel());
}

void BM_ComputeLoopInterpreted(benchmark::State& state) {
    run_design(state, kComputeDesign, "compute", false);
}
BENCHMARK(BM_ComputeLoopInterpreted)->Unit(benchmark::kMillisecond);

void BM_ComputeLoopCompiled(benchmark::State& state) {
    run_design(state, kComputeDesign, "compute", true);
}
BENCHMARK(BM_ComputeLoopCompiled)->Unit(benchmark::kMillisecond);

void BM_ComputeLoopCpp(benchmark::State& state) {
    ComputeState c;
    for (auto _ : state) {
        compute_round(c);
        benchmark::DoNotOptimize(c);
    }
    set_iterations(state, static_cast<double>(state.iterations() * kIterations));
}
BENCHMARK(BM_ComputeLoopCpp)->Unit(benchmark::kMillisecond);

void BM_RealLoopInterpreted(benchmark::State& state) {
    run_design(state, kRealDesign, "real_loop", false);
}
BENCHMARK(BM_RealLoopInterpreted)->Unit(benchmark::kMillisecond);

void BM_RealLoopCompiled(benchmark::State& state) {
    run_design(state, kRealDesign, "real_loop", true);
}
BENCHMARK(BM_RealLoopCompiled)->Unit(benchmark::kMillisecond);

void BM_RealLoopCpp(benchmark::State& state) {
    RealState c;
    for (auto _ : state) {
        real_round(c);
        benchmark::DoNotOptimize(c);
    }
    set_iterations(state, static_cast<double>(state.iterations() * kIterations));
}
BENCHMARK(BM_RealLoopCpp)->Unit(benchmark::kMillisecond);

void BM_ArrayLoopInterpreted(benchmark::State& state) {
    run_design(state, kArrayDesign, "array_loop", false);
}
BENCHMARK(BM_ArrayLoopInterpreted)->Unit(benchmark::kMillisecond);

void BM_ArrayLoopCompiled(benchmark::State& state) {
    run_design(state, kArrayDesign, "array_loop", true);
}
BENCHMARK(BM_ArrayLoopCompiled)->Unit(benchmark::kMillisecond);

void BM_ArrayLoopCpp(benchmark::State& state) {
    ArrayState a;
    for (auto _ : state) {
        array_round(a);
        benchmark::DoNotOptimize(a);
    }
    set_iterations(state, static_cast<double>(state.iterations() * kIterations));
}
BENCHMARK(BM_ArrayLoopCpp)->Unit(benchmark::kMillisecond);

}  // namespace
