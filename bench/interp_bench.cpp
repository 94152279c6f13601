// The interpreter running VHDL processes: a loop of integer arithmetic (operations per second),
// and 10,000 processes that each count and wait 1 ns (activations per second, beside the
// kernel's C++-body figures of kernel_cycle_bench). Each design is analysed and elaborated once;
// an iteration is one run slice.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "api/simulation.h"
#include "kernel/kernel.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;

// The simulation of `text` (one file, top `work.{top}`), or none after reporting why.
std::optional<api::Simulation> simulate(benchmark::State& state, const std::string& text, std::string_view top) {
    auto design = std::make_unique<sema::Design>(sema::new_design(syntax::VhdlVersion::Vhdl2008));
    sema::add_source_file(*design, "work", "bench.vhd", text, false, syntax::VhdlVersion::Vhdl2008);
    std::string top_name = fmt::format("work.{}", top);
    auto sim = api::build_simulation(std::move(design), top_name, {});
    if (!sim) {
        state.SkipWithError(sim.error().display().c_str());
        return std::nullopt;
    }
    return std::move(*sim);
}

// Runs the initialisation, then one slice of `steps` steps per iteration; the activations of the
// slices.
double activations_of_slices(benchmark::State& state, kernel::Kernel& k, uint64_t steps) {
    (void)kernel::run_until(k, kernel::kNever, 1);
    const uint64_t start = k.state.activations;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, steps);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    return static_cast<double>(k.state.activations - start);
}

constexpr int64_t kLoopLength = 1000;
constexpr int64_t kOpsPerIteration = 3;  // *, +, mod

// One activation runs the loop once: 1000 iterations of three integer operations.
const char* kLoopDesign = R"(
entity loop_bench is end entity;
architecture a of loop_bench is
begin
  p: process
    variable acc : integer := 0;
  begin
    for i in 1 to 1000 loop
      acc := (acc + i * 7) mod 65521;
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

void BM_InterpretedIntegerLoop(benchmark::State& state) {
    std::optional<api::Simulation> sim = simulate(state, kLoopDesign, "loop_bench");
    if (!sim) return;
    const double ops = activations_of_slices(state, sim->kernel(), 100) * kLoopLength * kOpsPerIteration;
    state.SetItemsProcessed(static_cast<int64_t>(ops));
    state.counters["ops"] = benchmark::Counter(ops, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpretedIntegerLoop)->Unit(benchmark::kMillisecond);

// `count` processes that each add one to a variable and wait 1 ns.
std::string counters_design(int count) {
    std::string text = "entity counters is end entity;\narchitecture a of counters is\nbegin\n";
    for (int i = 0; i < count; ++i) {
        text += fmt::format(
            "  p{}: process\n    variable c : natural := 0;\n  begin\n    c := c + 1;\n    wait for 1 ns;\n"
            "  end process;\n",
            i);
    }
    text += "end architecture;\n";
    return text;
}

void BM_WaitingProcesses(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::optional<api::Simulation> sim = simulate(state, counters_design(count), "counters");
    if (!sim) return;
    const double activations = activations_of_slices(state, sim->kernel(), 1000);
    state.SetItemsProcessed(static_cast<int64_t>(activations));
    state.counters["activations"] = benchmark::Counter(activations, benchmark::Counter::kIsRate);
    state.counters["ns_per_activation"] = benchmark::Counter(
        activations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingProcesses)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
