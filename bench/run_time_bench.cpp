// The run time around the processes' code on two everyday shapes, each beside a C++ reference of
// the same computation in the same run: a token passed round a ring of 1,000 processes through
// an integer array signal (per hop: one event), and a pipeline of 256 numeric_std adder stages on
// unsigned(31 downto 0) signals (per stage-cycle: one stage's work in one clock cycle), both
// interpreted and compiled. Then numeric_std "+" itself, per call: the native kernel on 32 and
// 256 elements against a byte loop in C++, and the same sums called from an interpreted loop
// (natively and through the package body).
// Under callgrind (`--collect-atstart=no`) only the measured slices are collected, and stderr
// gets "collected <items>: N": instructions per item.

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/bench_util.h"
#include "bench/sim_bench.h"
#include "kernel/kernel.h"
#include "sim/interp/native.h"
#include "sim/interp/switches.h"

namespace {

using namespace vexa;

const bool kWarmHeap = vexa::bench::warm_heap();

using bench::JitMode;

std::optional<api::Simulation> simulate(benchmark::State& state, const std::string& text, std::string_view top) {
    return bench::simulate_text(state, text, top);
}

void report_collected(const char* what, uint64_t n) {
    std::fprintf(stderr, "collected %s: %llu\n", what, static_cast<unsigned long long>(n));
}

void set_rate(benchmark::State& state, double items, const char* name) {
    state.SetItemsProcessed(static_cast<int64_t>(items));
    state.counters[name] = benchmark::Counter(items, benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// The ring: process 0 starts the token and adds one each round; process i copies element i - 1
// into element i after 1 fs. One event per hop.

constexpr int kRing = 1000;

std::string array_ring_design(int n) {
    return fmt::format(R"(entity ring is end entity;
architecture a of ring is
  type ints is array (0 to {0}) of integer;
  signal s : ints := (others => 0);
begin
  p0: process
  begin
    s(0) <= (s({0}) + 1) mod 1000000 after 1 fs;
    wait on s({0});
  end process;
  g: for i in 1 to {0} generate
    p: process
    begin
      wait on s(i - 1);
      s(i) <= s(i - 1) after 1 fs;
    end process;
  end generate;
end architecture;
)",
                       n - 1);
}

void ring_hops(benchmark::State& state, bool compiled) {
    JitMode mode(compiled);
    std::optional<api::Simulation> sim = simulate(state, array_ring_design(kRing), "ring");
    if (!sim) return;
    kernel::Kernel& k = sim->kernel();
    (void)kernel::run_until(k, kernel::kNever, 2 * kRing);  // every process compiled
    const uint64_t start = k.state.events;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, 1000);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    CALLGRIND_TOGGLE_COLLECT;
    const uint64_t hops = k.state.events - start;
    report_collected("hops", hops);
    set_rate(state, double(hops), "hops");
}
void BM_ArrayRingHops(benchmark::State& state) { ring_hops(state, false); }
BENCHMARK(BM_ArrayRingHops)->Unit(benchmark::kMillisecond);
void BM_ArrayRingHopsCompiled(benchmark::State& state) { ring_hops(state, true); }
BENCHMARK(BM_ArrayRingHopsCompiled)->Unit(benchmark::kMillisecond);

// The same hops in C++: element i takes element i - 1, element 0 the last plus one.
void BM_ArrayRingReference(benchmark::State& state) {
    std::vector<int32_t> s(kRing, 0);
    uint32_t at = 0;
    uint64_t hops = 0;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        for (int h = 0; h < 1000; ++h) {
            const int32_t v = at == 0 ? (s[kRing - 1] + 1) % 1000000 : s[at - 1];
            s[at] = v;
            benchmark::DoNotOptimize(s[at]);
            at = at + 1 == kRing ? 0 : at + 1;
        }
        hops += 1000;
    }
    CALLGRIND_TOGGLE_COLLECT;
    report_collected("hops", hops);
    set_rate(state, double(hops), "hops");
}
BENCHMARK(BM_ArrayRingReference);

// ---------------------------------------------------------------------------------------------
// The pipeline: a clock of period 10 ns; on its rising edge stage i takes stage i - 1 plus one.
// Every stage process wakes on both edges; a stage-cycle is one stage over one period.

constexpr int kStages = 256;
constexpr uint64_t kPeriodCycles = 100;  // clock cycles per measured slice

std::string adder_pipeline_design(int stages) {
    return fmt::format(R"(library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity pipeline is end entity;
architecture a of pipeline is
  type words is array (0 to {0}) of unsigned(31 downto 0);
  signal w : words := (others => (others => '0'));
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns;
  g: for i in 0 to {1} generate
    p: process (clk) begin if rising_edge(clk) then w(i + 1) <= w(i) + 1; end if; end process;
  end generate;
end architecture;
)",
                       stages, stages - 1);
}

void pipeline_cycles(benchmark::State& state, bool compiled) {
    JitMode mode(compiled);
    std::optional<api::Simulation> sim = simulate(state, adder_pipeline_design(kStages), "pipeline");
    if (!sim) return;
    kernel::Kernel& k = sim->kernel();
    (void)kernel::run_until(k, 40'000'000, UINT64_MAX);  // a few cycles: every process compiled
    const uint64_t start = k.state.time_steps;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = kernel::run_until(k, k.state.now + kPeriodCycles * 10'000'000, UINT64_MAX);
        if (!r) state.SkipWithError("the run failed");
    }
    CALLGRIND_TOGGLE_COLLECT;
    // Two clock edges, so two time steps, per cycle.
    const uint64_t stage_cycles = (k.state.time_steps - start) / 2 * kStages;
    report_collected("stage-cycles", stage_cycles);
    set_rate(state, double(stage_cycles), "stage_cycles");
}
void BM_AdderPipeline(benchmark::State& state) { pipeline_cycles(state, false); }
BENCHMARK(BM_AdderPipeline)->Unit(benchmark::kMillisecond);
void BM_AdderPipelineCompiled(benchmark::State& state) { pipeline_cycles(state, true); }
BENCHMARK(BM_AdderPipelineCompiled)->Unit(benchmark::kMillisecond);

// The same cycles in C++ on 32-bit words: every stage reads the values before the edge.
void BM_AdderPipelineReference(benchmark::State& state) {
    std::vector<uint32_t> w(kStages + 1, 0);
    uint64_t stage_cycles = 0;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        for (uint64_t c = 0; c < kPeriodCycles; ++c) {
            for (int i = kStages; i >= 1; --i) w[i] = w[i - 1] + 1;
            benchmark::DoNotOptimize(w.data());
        }
        stage_cycles += kPeriodCycles * kStages;
    }
    CALLGRIND_TOGGLE_COLLECT;
    report_collected("stage-cycles", stage_cycles);
    set_rate(state, double(stage_cycles), "stage_cycles");
}
BENCHMARK(BM_AdderPipelineReference);

// ---------------------------------------------------------------------------------------------
// numeric_std "+" of two unsigned values of N elements, per call.

std::vector<uint8_t> random_bits(uint64_t n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(2 + (rng() & 1));  // '0' or '1'
    return v;
}

// The native kernel, as the interpreter and compiled code call it.
// Calls `add(a, b, out)` on two random '0'/'1' operands of range(0) elements per iteration; only
// the calls are collected under callgrind.
template <class Add>
void time_adds(benchmark::State& state, Add add) {
    const uint64_t n = uint64_t(state.range(0));
    const std::vector<uint8_t> a = random_bits(n, 1), b = random_bits(n, 2);
    std::vector<uint8_t> out(n);
    uint64_t calls = 0;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        add(a, b, out);
        benchmark::DoNotOptimize(out.data());
        ++calls;
    }
    CALLGRIND_TOGGLE_COLLECT;
    report_collected("calls", calls);
    set_rate(state, double(calls), "calls");
}

void BM_NativeAdd(benchmark::State& state) {
    time_adds(state, [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        const bool ok = sim::add_logic_bytes(false, false, a, b, out.data());
        benchmark::DoNotOptimize(ok);
    });
}
BENCHMARK(BM_NativeAdd)->Arg(32)->Arg(256);

// The reference: a carry loop over bytes already known to be '0' or '1'.
void BM_NativeAddReference(benchmark::State& state) {
    time_adds(state, [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        unsigned carry = 0;
        for (size_t i = out.size(); i-- > 0;) {
            const unsigned s = (a[i] & 1u) + (b[i] & 1u) + carry;
            out[i] = uint8_t(2 | (s & 1u));
            carry = s >> 1;
        }
    });
}
BENCHMARK(BM_NativeAddReference)->Arg(32)->Arg(256);

// The sums called from an interpreted loop of 1,000 iterations a slice: the whole call; with a
// second argument 1, through the package's VHDL body (as under VEXA_NO_NATIVE).
void BM_InterpretedAdd(benchmark::State& state) {
    JitMode mode(false);
    const int64_t n = state.range(0);
    const sim::EngineSwitches before = sim::engine_switches();
    sim::EngineSwitches switches = before;
    switches.no_native = state.range(1) != 0;
    sim::set_engine_switches(switches);
    struct Restore {
        sim::EngineSwitches s;
        ~Restore() { sim::set_engine_switches(s); }
    } restore{before};
    const std::string text = fmt::format(R"(library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity adds is end entity;
architecture a of adds is
begin
  p: process
    variable x : unsigned({0} downto 0) := (others => '0');
    variable y : unsigned({0} downto 0) := (0 => '1', 3 => '1', others => '0');
  begin
    for i in 1 to 1000 loop
      x := x + y;
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)",
                                         n - 1);
    std::optional<api::Simulation> sim = simulate(state, text, "adds");
    if (!sim) return;
    kernel::Kernel& k = sim->kernel();
    (void)kernel::run_until(k, kernel::kNever, 1);
    uint64_t calls = 0;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, 1);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
        calls += 1000;
    }
    CALLGRIND_TOGGLE_COLLECT;
    report_collected("calls", calls);
    set_rate(state, double(calls), "calls");
}
BENCHMARK(BM_InterpretedAdd)->Args({32, 0})->Args({256, 0})->Args({32, 1})->Args({256, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
