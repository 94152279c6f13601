// The interpreter running VHDL processes: a loop of integer arithmetic and its REAL twin
// (operations per second), 10,000 processes that each count and wait 1 ns (activations per
// second), a ring of processes passing values through signals (events per second) and a
// register of clocked processes (activations per second), the last three beside the kernel's
// C++-body figures of kernel_cycle_bench (BM_RingEvents, BM_RegisterActivations: same shapes,
// same arguments), the ring and the register also compiled (`Compiled` twins: the thread's back
// end installed, each process compiled at its first check, before timing; the other rows compile
// nothing). Each design is analysed and elaborated once; an iteration is one run slice.

#include <benchmark/benchmark.h>

#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "bench/sim_bench.h"
#include "kernel/kernel.h"

namespace {

using namespace vexa;

using bench::JitMode;

std::optional<api::Simulation> simulate(benchmark::State& state, const std::string& text, std::string_view top) {
    return bench::simulate_text(state, text, top);
}

// Runs the initialisation, then one slice of `steps` steps per iteration; the activations (or
// the events) of the slices. Only the slices are collected under callgrind (client requests;
// `--collect-atstart=no`), and their count goes to stderr: instructions per item.
double activations_of_slices(benchmark::State& state, kernel::Kernel& k, uint64_t steps,
                             bool count_events = false) {
    (void)kernel::run_until(k, kernel::kNever, 1);
    const uint64_t start = count_events ? k.state.events : k.state.activations;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, steps);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    CALLGRIND_TOGGLE_COLLECT;
    const uint64_t done = (count_events ? k.state.events : k.state.activations) - start;
    std::fprintf(stderr, "collected %s: %llu\n", count_events ? "events" : "activations",
                 static_cast<unsigned long long>(done));
    return static_cast<double>(done);
}

// Reports `items` as the items processed and as the rate counter `name`.
void set_rate(benchmark::State& state, double items, const char* name) {
    state.SetItemsProcessed(static_cast<int64_t>(items));
    state.counters[name] = benchmark::Counter(items, benchmark::Counter::kIsRate);
}

// Reports `items` per kernel step of the slices, as kernel_cycle_bench's `per_cycle` does (the
// same figure shows the same shape).
void set_per_cycle(benchmark::State& state, double items, uint64_t steps) {
    state.counters["per_cycle"] = items / static_cast<double>(state.iterations() * steps);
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

// The operations per second of a loop design, 100 activations a slice.
void loop_rate(benchmark::State& state, const char* design) {
    std::optional<api::Simulation> sim = simulate(state, design, "loop_bench");
    if (!sim) return;
    const double ops = activations_of_slices(state, sim->kernel(), 100) * kLoopLength * kOpsPerIteration;
    set_rate(state, ops, "ops");
}

void BM_InterpretedIntegerLoop(benchmark::State& state) {
    JitMode interpreted(false);
    loop_rate(state, kLoopDesign);
}
BENCHMARK(BM_InterpretedIntegerLoop)->Unit(benchmark::kMillisecond);

// The same loop over a REAL accumulator: 1000 iterations of a conversion and three REAL
// operations (counted as three, as the integer loop's).
const char* kRealLoopDesign = R"(
entity loop_bench is end entity;
architecture a of loop_bench is
begin
  p: process
    variable acc : real := 0.0;
  begin
    for i in 1 to 1000 loop
      acc := acc * 0.5 + real(i) * 7.0;
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

void BM_InterpretedRealLoop(benchmark::State& state) {
    JitMode interpreted(false);
    loop_rate(state, kRealLoopDesign);
}
BENCHMARK(BM_InterpretedRealLoop)->Unit(benchmark::kMillisecond);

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
    JitMode interpreted(false);
    const int count = static_cast<int>(state.range(0));
    std::optional<api::Simulation> sim = simulate(state, counters_design(count), "counters");
    if (!sim) return;
    const double activations = activations_of_slices(state, sim->kernel(), 1000);
    set_rate(state, activations, "activations");
    state.counters["ns_per_activation"] = benchmark::Counter(
        activations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaitingProcesses)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A ring of `count` stages: stage i copies s(i-1) into s(i) after 1 fs and waits for its input
// to change. every_stage: alternating values, so every signal changes at every step; else one
// value travels round.
// counted: each stage also counts its activations in a variable, which keeps it a VHDL process
// (a bare copy runs as the kernel's own copy process, in neither the interpreter nor the JIT).
std::string ring_design(int count, bool every_stage, bool counted = false) {
    std::string text = "entity ring is end entity;\narchitecture a of ring is\n";
    for (int i = 0; i < count; ++i) {
        const int init = every_stage ? i % 2 : (i == 0 ? 1 : 0);
        text += fmt::format("  signal s{} : integer := {};\n", i, init);
    }
    text += "begin\n";
    for (int i = 0; i < count; ++i) {
        const int prev = (i + count - 1) % count;
        text += fmt::format("  p{0}: process\n{2}  begin\n    s{0} <= s{1} after 1 fs;\n{3}    wait on s{1};\n"
                            "  end process;\n",
                            i, prev, counted ? "    variable n : natural := 0;\n" : "",
                            counted ? "    n := (n + 1) mod 1000;\n" : "");
    }
    text += "end architecture;\n";
    return text;
}

void ring_events(benchmark::State& state, bool counted = false) {
    const int count = static_cast<int>(state.range(0));
    std::optional<api::Simulation> sim =
        simulate(state, ring_design(count, state.range(1) != 0, counted), "ring");
    if (!sim) return;
    const double events = activations_of_slices(state, sim->kernel(), 1000, true);
    set_rate(state, events, "events");
    set_per_cycle(state, events, 1000);
}
void BM_InterpretedRingEvents(benchmark::State& state) {
    JitMode interpreted(false);
    ring_events(state);
}
BENCHMARK(BM_InterpretedRingEvents)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// A clock of period 10 ns and a ring register of `count` flip-flops on its rising edge (q0 takes
// not q(n-1)).
// counted: as for the ring.
std::string register_design(int count, bool counted = false) {
    std::string text =
        "library ieee;\nuse ieee.std_logic_1164.all;\nentity reg is end entity;\n"
        "architecture a of reg is\n  signal clk : std_logic := '0';\n";
    for (int i = 0; i < count; ++i) text += fmt::format("  signal q{} : std_logic := '0';\n", i);
    text += "begin\n  clk <= not clk after 5 ns;\n";
    for (int i = 0; i < count; ++i) {
        const int prev = (i + count - 1) % count;
        text += fmt::format("  ff{0}: process (clk)\n{3}  begin\n    if rising_edge(clk) then q{0} <= {2}q{1};{4} end if;\n"
                            "  end process;\n",
                            i, prev, i == 0 ? "not " : "", counted ? "    variable n : natural := 0;\n" : "",
                            counted ? " n := (n + 1) mod 1000;" : "");
    }
    text += "end architecture;\n";
    return text;
}

void register_activations(benchmark::State& state, bool counted = false) {
    const int count = static_cast<int>(state.range(0));
    std::optional<api::Simulation> sim = simulate(state, register_design(count, counted), "reg");
    if (!sim) return;
    const double activations = activations_of_slices(state, sim->kernel(), 1000);
    set_rate(state, activations, "activations");
    set_per_cycle(state, activations, 1000);
}
void BM_InterpretedRegisterActivations(benchmark::State& state) {
    JitMode interpreted(false);
    register_activations(state);
}
BENCHMARK(BM_InterpretedRegisterActivations)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CompiledRingEvents(benchmark::State& state) {
    JitMode compiled(true);
    ring_events(state);
    state.counters["functions"] = static_cast<double>(jit::compile_stats().functions);
}
BENCHMARK(BM_CompiledRingEvents)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);
// The counted rings, interpreted and compiled.
void BM_InterpretedCountedRingEvents(benchmark::State& state) {
    JitMode interpreted(false);
    ring_events(state, true);
}
BENCHMARK(BM_InterpretedCountedRingEvents)->Args({10000, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);
void BM_CompiledCountedRingEvents(benchmark::State& state) {
    JitMode compiled(true);
    ring_events(state, true);
    state.counters["functions"] = static_cast<double>(jit::compile_stats().functions);
}
BENCHMARK(BM_CompiledCountedRingEvents)->Args({10000, 1})->Args({1000, 1})->Unit(benchmark::kMillisecond);

void BM_CompiledRegisterActivations(benchmark::State& state) {
    JitMode compiled(true);
    register_activations(state);
    state.counters["functions"] = static_cast<double>(jit::compile_stats().functions);
}
BENCHMARK(BM_CompiledRegisterActivations)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);
// The counted registers, interpreted and compiled.
void BM_InterpretedCountedRegisterActivations(benchmark::State& state) {
    JitMode interpreted(false);
    register_activations(state, true);
}
BENCHMARK(BM_InterpretedCountedRegisterActivations)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_CompiledCountedRegisterActivations(benchmark::State& state) {
    JitMode compiled(true);
    register_activations(state, true);
    state.counters["functions"] = static_cast<double>(jit::compile_stats().functions);
}
BENCHMARK(BM_CompiledCountedRegisterActivations)->Arg(10000)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
