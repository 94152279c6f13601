// Interpreted compute loops beside the same algorithms written in C++ with the same checks
// (integer overflow, subtype ranges, index ranges, REAL overflow), iterations per second:
// - BM_ComputeLoop*: integer and real arithmetic, a small function call, bit_vector rotation and
//   indexing (its body starts with a call, so only integer programs apply, no fast loop);
// - BM_ArrayLoop*: an array fill and sum over local variables, the body a fast loop runs whole.
// One activation of the VHDL process runs 1000 iterations and waits 1 ns; the C++ function runs
// the same 1000 iterations per call.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "api/simulation.h"
#include "kernel/kernel.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;

constexpr int64_t kIterations = 1000;

std::optional<api::Simulation> simulate(benchmark::State& state, const char* text,
                                        std::string_view top) {
    auto design = std::make_unique<sema::Design>(sema::new_design(syntax::VhdlVersion::Vhdl2008));
    sema::add_source_file(*design, "work", "bench.vhd", text, false, syntax::VhdlVersion::Vhdl2008);
    auto sim = api::build_simulation(std::move(design), fmt::format("work.{}", top), {});
    if (!sim) {
        state.SkipWithError(sim.error().display().c_str());
        return std::nullopt;
    }
    return std::move(*sim);
}

// Reports the loop iterations run as items and as the rate "iterations".
void set_iterations(benchmark::State& state, double loops) {
    state.SetItemsProcessed(static_cast<int64_t>(loops));
    state.counters["iterations"] = benchmark::Counter(loops, benchmark::Counter::kIsRate);
}

// One activation per iteration of the benchmark; the iterations of the VHDL loop run.
void run_activations(benchmark::State& state, kernel::Kernel& k) {
    (void)kernel::run_until(k, kernel::kNever, 1);
    const uint64_t start = k.state.activations;
    for (auto _ : state) {
        auto r = kernel::run_until(k, kernel::kNever, 1);
        if (!r || *r != kernel::RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    set_iterations(state, static_cast<double>(k.state.activations - start) * kIterations);
}

// The checks the VHDL run makes, as the C++ versions make them: a failed one stops the run.
[[noreturn, gnu::cold]] void check_failed(benchmark::State& state) {
    state.SkipWithError("a check failed");
    std::abort();
}
inline int64_t checked(benchmark::State& s, bool overflowed, int64_t v) {
    if (overflowed) check_failed(s);
    return v;
}
inline int64_t in_range(benchmark::State& s, int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi) check_failed(s);
    return v;
}
constexpr int64_t kIntLow = -2147483648LL, kIntHigh = 2147483647LL;

int64_t add(benchmark::State& s, int64_t a, int64_t b) {
    int64_t r;
    return checked(s, __builtin_add_overflow(a, b, &r), r);
}
int64_t mul(benchmark::State& s, int64_t a, int64_t b) {
    int64_t r;
    return checked(s, __builtin_mul_overflow(a, b, &r), r);
}
int64_t mod(benchmark::State& s, int64_t a, int64_t b) {
    if (b == 0) check_failed(s);
    int64_t r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

const char* kComputeDesign = R"(
entity compute is end entity;
architecture a of compute is
  type int_array is array (0 to 255) of integer;
  function mix(a, b : integer) return integer is
  begin
    return (a * 31 + b) mod 1000003;
  end function;
begin
  p: process
    variable t : int_array := (others => 0);
    variable acc : integer := 0;
    variable x : real := 0.5;
    variable bv : bit_vector(31 downto 0) := x"1234ABCD";
    variable ones : natural := 0;
    variable r : natural := 0;
  begin
    r := r + 1;
    for i in 0 to 999 loop
      t(i mod 256) := mix(t((i + 1) mod 256), i + r);
      acc := (acc + t(i mod 256)) mod 65521;
      x := x * 1.0001 + 0.25;
      if x > 1000.0 then x := x - 1000.0; end if;
      bv := bv rol 3;
      if bv(i mod 32) = '1' then ones := ones + 1; end if;
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

void BM_ComputeLoopInterpreted(benchmark::State& state) {
    std::optional<api::Simulation> sim = simulate(state, kComputeDesign, "compute");
    if (!sim) return;
    run_activations(state, sim->kernel());
}
BENCHMARK(BM_ComputeLoopInterpreted)->Unit(benchmark::kMillisecond);

struct ComputeState {
    std::array<int64_t, 256> t{};
    int64_t acc = 0;
    double x = 0.5;
    std::array<uint8_t, 32> bv{};  // position order: element 31 first, as the VHDL array
    int64_t ones = 0;
    int64_t r = 0;
};

[[gnu::noinline]] int64_t mix(benchmark::State& s, int64_t a, int64_t b) {
    return in_range(s, mod(s, add(s, mul(s, a, 31), b), 1000003), kIntLow, kIntHigh);
}

[[gnu::noinline]] void compute_round(benchmark::State& s, ComputeState& c) {
    c.r = in_range(s, add(s, c.r, 1), 0, kIntHigh);
    for (int64_t i = 0; i <= 999; ++i) {
        const int64_t src = in_range(s, mod(s, add(s, i, 1), 256), 0, 255);
        const int64_t dst = in_range(s, mod(s, i, 256), 0, 255);
        c.t[dst] = mix(s, c.t[src], in_range(s, add(s, i, c.r), kIntLow, kIntHigh));
        c.acc = in_range(s, mod(s, add(s, c.acc, c.t[dst]), 65521), kIntLow, kIntHigh);
        c.x = c.x * 1.0001 + 0.25;
        if (std::isinf(c.x)) check_failed(s);
        if (c.x > 1000.0) c.x -= 1000.0;
        std::array<uint8_t, 32> rotated;
        for (size_t k = 0; k < 32; ++k) rotated[k] = c.bv[(k + 3) % 32];
        c.bv = rotated;
        const int64_t bit = in_range(s, mod(s, i, 32), 0, 31);
        if (c.bv[31 - bit] == 1) c.ones = in_range(s, add(s, c.ones, 1), 0, kIntHigh);
    }
}

void BM_ComputeLoopCpp(benchmark::State& state) {
    ComputeState c;
    const uint32_t init = 0x1234ABCD;
    for (size_t k = 0; k < 32; ++k) c.bv[k] = (init >> (31 - k)) & 1;
    for (auto _ : state) {
        compute_round(state, c);
        benchmark::DoNotOptimize(c);
    }
    set_iterations(state, static_cast<double>(state.iterations() * kIterations));
}
BENCHMARK(BM_ComputeLoopCpp)->Unit(benchmark::kMillisecond);

const char* kArrayDesign = R"(
entity array_loop is end entity;
architecture a of array_loop is
  type int_array is array (natural range <>) of integer;
begin
  p: process
    variable v : int_array(0 to 999);
    variable s : integer := 0;
    variable k : natural := 0;
  begin
    k := k + 1;
    s := 0;
    for i in v'range loop v(i) := i * k mod 7; s := s + v(i); end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

void BM_ArrayLoopInterpreted(benchmark::State& state) {
    std::optional<api::Simulation> sim = simulate(state, kArrayDesign, "array_loop");
    if (!sim) return;
    run_activations(state, sim->kernel());
}
BENCHMARK(BM_ArrayLoopInterpreted)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void array_round(benchmark::State& st, std::array<int64_t, 1000>& v, int64_t& s,
                                   int64_t& k) {
    k = in_range(st, add(st, k, 1), 0, kIntHigh);
    s = 0;
    for (int64_t i = 0; i <= 999; ++i) {
        v[static_cast<size_t>(i)] = in_range(st, mod(st, mul(st, i, k), 7), kIntLow, kIntHigh);
        s = in_range(st, add(st, s, v[static_cast<size_t>(i)]), kIntLow, kIntHigh);
    }
}

void BM_ArrayLoopCpp(benchmark::State& state) {
    std::array<int64_t, 1000> v{};
    int64_t s = 0, k = 0;
    for (auto _ : state) {
        array_round(state, v, s, k);
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(s);
    }
    set_iterations(state, static_cast<double>(state.iterations() * kIterations));
}
BENCHMARK(BM_ArrayLoopCpp)->Unit(benchmark::kMillisecond);

}  // namespace
