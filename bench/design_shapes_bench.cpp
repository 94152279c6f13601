// Shapes of real designs run through the whole engine, each beside the same shape written as
// C++ process bodies on the kernel alone:
// - BM_RamShape/D: a RAM of D words of 256 bits, one element written and one read per
//   activation (one time step); accesses per second, heap bytes live after elaboration (callgrind
//   client requests around the measured runs).
// - BM_RingShape/N/J: N processes, process i copies element i-1 of one integer array signal to
//   element i after 1 fs (process 0 adds one); events per second (callgrind client requests around
//   the measured runs, as for the pipeline); J 0 with the JIT off, 1 with the default settings.
// - BM_PipelineShape/S: S instances of a register stage q <= (d(30 downto 0) & d(31)) + 1 on
//   unsigned(31 downto 0) under rising_edge; register updates per second, heap allocations per
//   update. Between the callgrind client requests only the measured runs are collected, so that
//   `valgrind --tool=callgrind --collect-atstart=no` gives the instructions of the updates the
//   benchmark prints as "collected updates".
// - BM_PipelineElaborate/S: elaboration of the pipeline shape (analysis outside the timing); heap
//   bytes live after it, and the program's peak resident size (alone under a filter, the
//   elaboration's peak).
// - BM_IntegerMemory/N/J: a memory `array (0 to N - 1) of integer` in a variable, 16 elements
//   written and 32 read per activation (one time step), and one element of a signal of the same
//   type driven and one read; activations per second, heap allocations per activation, heap
//   bytes live after elaboration; J as for the ring.
// The *Cpp variants are the kernel's rates with C++ bodies: the same signals and drivers (RAM,
// ring over one array signal), and the ring of separate signals of the kernel's benchmarks.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "api/simulation.h"
#include "bench/bench_util.h"
#include "bench/counting_new.h"
#include "jit/switches.h"
#include "kernel/drive.h"
#include "kernel/kernel.h"
#include "kernel/sensitivity.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa;
using kernel::DelayMechanism;
using kernel::DriverId;
using kernel::KernelProcess;
using kernel::KernelState;
using kernel::ProcessOutcome;
using kernel::SignalId;
using kernel::SignalPart;

constexpr uint64_t kNs = 1'000'000;

const bool kWarmHeap = vexa::bench::warm_heap();

// The peak resident size of the program so far: run one elaboration alone (a filter) to read its
// peak.
double peak_rss_mb() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// Analyses `text` and elaborates `top` with the generic `name` set to `value`.
std::optional<api::Simulation> simulate(benchmark::State& state, const char* text,
                                        std::string_view top, std::string_view name,
                                        int64_t value) {
    auto design = std::make_unique<sema::Design>(sema::new_design(syntax::VhdlVersion::Vhdl2008));
    sema::add_source_file(*design, "work", "shape.vhd", text, false, syntax::VhdlVersion::Vhdl2008);
    const std::pair<std::string, std::string> generic{std::string(name), std::to_string(value)};
    auto sim = api::build_simulation(std::move(design), fmt::format("work.{}", top),
                                     std::span(&generic, 1));
    if (!sim) {
        state.SkipWithError(sim.error().display().c_str());
        return std::nullopt;
    }
    return std::move(*sim);
}

// Runs to `stop` (an absolute time); false, with the benchmark skipped, when the run ended.
bool run_to(benchmark::State& state, kernel::Kernel& k, uint64_t stop) {
    auto r = kernel::run_until(k, stop, UINT64_MAX);
    if (!r || (*r != kernel::RunOutcome::StopTime && *r != kernel::RunOutcome::Budget)) {
        state.SkipWithError("the run ended");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// RAM shape

const char* kRamDesign = R"(
library ieee;
use ieee.std_logic_1164.all;
entity ram_shape is generic (DEPTH : positive := 1024); end entity;
architecture a of ram_shape is
  type mem_t is array (0 to DEPTH - 1) of std_logic_vector(255 downto 0);
  signal mem : mem_t := (others => (others => '0'));
begin
  p: process
    variable w : std_logic_vector(255 downto 0) := (others => '0');
    variable addr : natural := 0;
    variable ones : natural := 0;
  begin
    w(addr mod 256) := not w(addr mod 256);
    mem(addr) <= w;
    if mem((addr + DEPTH / 2) mod DEPTH)(addr mod 256) = '1' then ones := ones + 1; end if;
    addr := (addr + 1) mod DEPTH;
    wait for 1 ns;
  end process;
end architecture;
)";

constexpr uint64_t kRamSlice = 1000;  // activations per benchmark iteration

void BM_RamShape(benchmark::State& state) {
    const double before = heap_in_use();
    std::optional<api::Simulation> sim =
        simulate(state, kRamDesign, "ram_shape", "DEPTH", state.range(0));
    if (!sim) return;
    state.counters["elab_MB"] = (heap_in_use() - before) / 1e6;
    kernel::Kernel& k = sim->kernel();
    if (!run_to(state, k, 0)) return;
    uint64_t done = 0;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        if (!run_to(state, k, k.state.now + kRamSlice * kNs)) break;
        done += kRamSlice;
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::fprintf(stderr, "collected accesses: %llu\n", static_cast<unsigned long long>(done));
    state.SetItemsProcessed(static_cast<int64_t>(done));
    state.counters["accesses"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RamShape)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);

// The RAM as one byte signal of depth x 256 logic elements: each activation writes one word
// through a driver of the whole signal and reads one element.
class RamBody final : public KernelProcess {
public:
    RamBody(SignalId mem, DriverId driver, uint32_t depth)
        : mem_(mem), driver_(driver), depth_(depth), word_(256, kernel::std_logic::L0) {}
    ProcessOutcome run(KernelState& st) override {
        const uint32_t bit = addr_ % 256;
        word_[255 - bit] = word_[255 - bit] == kernel::std_logic::L1 ? kernel::std_logic::L0
                                                                     : kernel::std_logic::L1;
        kernel::drive_slice(st, driver_, addr_ * 256, word_);
        const uint32_t other = (addr_ + depth_ / 2) % depth_;
        if (kernel::signal_value(st, mem_)[other * 256 + 255 - bit] == kernel::std_logic::L1)
            ones_ += 1;
        addr_ = (addr_ + 1) % depth_;
        return ProcessOutcome::after(1 * kNs);
    }

private:
    SignalId mem_;
    DriverId driver_;
    uint32_t depth_;
    uint32_t addr_ = 0;
    uint64_t ones_ = 0;
    std::vector<uint8_t> word_;
};

void BM_RamShapeCpp(benchmark::State& state) {
    const uint32_t depth = static_cast<uint32_t>(state.range(0));
    kernel::KernelDesign d = kernel::new_kernel_design();
    const SignalId mem = kernel::add_signal(
        d, "mem", kernel::SignalRepr::bytes(depth * 256),
        kernel::ValueBuf(std::vector<uint8_t>(size_t{depth} * 256, kernel::std_logic::L0)));
    kernel::ProcessDrivers h = kernel::next_process_drivers(d);
    const DriverId driver = h.add_driver_part(mem, 0, depth * 256);
    kernel::DesignProcess p;
    p.name = "p";
    p.body = std::make_unique<RamBody>(mem, driver, depth);
    kernel::append_process(d, std::move(p));
    kernel::Kernel k = std::move(*kernel::build_kernel(std::move(d)));
    if (!run_to(state, k, 0)) return;
    uint64_t done = 0;
    for (auto _ : state) {
        if (!run_to(state, k, k.state.now + kRamSlice * kNs)) return;
        done += kRamSlice;
    }
    state.SetItemsProcessed(static_cast<int64_t>(done));
    state.counters["accesses"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RamShapeCpp)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Integer memory

const char* kIntMemoryDesign = R"(
entity int_memory is generic (N : positive := 1024); end entity;
architecture a of int_memory is
  type mem_t is array (0 to N - 1) of integer;
  signal table : mem_t := (others => -1);
begin
  p: process
    variable m : mem_t := (others => integer'low);
    variable addr : natural := 0;
    variable acc : integer := 0;
  begin
    for k in 0 to 15 loop
      m(addr) := m((addr + N / 2) mod N) / 2 + m((addr + 1) mod N) / 4 + addr;
      acc := (acc + m(addr)) mod 1000000;
      addr := (addr + 7) mod N;
    end loop;
    table(addr) <= acc + 100000;
    acc := (acc + table((addr + 1) mod N)) mod 1000000;
    wait for 1 ns;
  end process;
end architecture;
)";

constexpr uint64_t kIntMemorySlice = 1000;  // activations per benchmark iteration

// ---------------------------------------------------------------------------------------------
// Ring shape

const char* kRingDesign = R"(
entity ring_shape is generic (N : positive := 100); end entity;
architecture a of ring_shape is
  type int_array is array (0 to N - 1) of integer;
  signal s : int_array := (others => 0);
begin
  g: for i in 1 to N - 1 generate
    p: process (s(i - 1)) begin s(i) <= s(i - 1) after 1 fs; end process;
  end generate;
  p0: process (s(N - 1)) begin s(0) <= (s(N - 1) + 1) mod 1000000 after 1 fs; end process;
end architecture;
)";

constexpr uint64_t kRingSlice = 1000;  // cycles per benchmark iteration

void run_ring(benchmark::State& state, kernel::Kernel& k) {
    (void)kernel::run_until(k, UINT64_MAX, 2);
    const uint64_t start = k.state.events;
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = kernel::run_until(k, UINT64_MAX, kRingSlice);
        if (!r || *r != kernel::RunOutcome::Budget) {
            CALLGRIND_TOGGLE_COLLECT;
            state.SkipWithError("the run ended");
            return;
        }
    }
    CALLGRIND_TOGGLE_COLLECT;
    const double events = static_cast<double>(k.state.events - start);
    // Under callgrind --collect-atstart=no: the instructions of these events.
    std::fprintf(stderr, "collected events: %llu\n",
                 static_cast<unsigned long long>(k.state.events - start));
    state.SetItemsProcessed(static_cast<int64_t>(events));
    state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
}

// The settings of compiling for one benchmark: with `off`, none (the interpreter's own rate,
// without the warm-up checks that count toward a compile); the settings before come back after.
struct JitFor {
    jit::JitSettings before = jit::jit_settings();
    explicit JitFor(bool off) {
        jit::JitSettings s = before;
        if (off) s.enabled = false;
        jit::set_jit_settings(s);
    }
    ~JitFor() { jit::set_jit_settings(before); }
};

void BM_IntegerMemory(benchmark::State& state) {
    const JitFor jit(state.range(1) == 0);
    const double before = heap_in_use();
    std::optional<api::Simulation> sim =
        simulate(state, kIntMemoryDesign, "int_memory", "N", state.range(0));
    if (!sim) return;
    state.counters["elab_MB"] = (heap_in_use() - before) / 1e6;
    kernel::Kernel& k = sim->kernel();
    if (!run_to(state, k, 10 * kNs)) return;
    uint64_t done = 0;
    const uint64_t allocations = g_allocations.load();
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        if (!run_to(state, k, k.state.now + kIntMemorySlice * kNs)) break;
        done += kIntMemorySlice;
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::fprintf(stderr, "collected activations: %llu\n", static_cast<unsigned long long>(done));
    state.SetItemsProcessed(static_cast<int64_t>(done));
    state.counters["activations"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    state.counters["allocs_per_activation"] =
        static_cast<double>(g_allocations.load() - allocations) / static_cast<double>(done == 0 ? 1 : done);
}
BENCHMARK(BM_IntegerMemory)
    ->Args({1024, 0})
    ->Args({65536, 0})
    ->Args({1024, 1})
    ->Args({65536, 1})
    ->Unit(benchmark::kMicrosecond);

// BM_RingShape/N/J: J 0 the JIT off, 1 the default settings.
void BM_RingShape(benchmark::State& state) {
    const JitFor jit(state.range(1) == 0);
    std::optional<api::Simulation> sim =
        simulate(state, kRingDesign, "ring_shape", "N", state.range(0));
    if (!sim) return;
    run_ring(state, sim->kernel());
}
BENCHMARK(BM_RingShape)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// Element i-1 of the array signal to element i after 1 fs, through a driver of element i; the
// kernel takes the element's bytes alone, as the interpreter gives them.
class RingArrayBody final : public KernelProcess {
public:
    RingArrayBody(SignalId s, uint32_t from, uint32_t to, DriverId driver, uint32_t set)
        : s_(s), from_(from), to_(to), driver_(driver), set_(set) {}
    ProcessOutcome run(KernelState& st) override {
        const kernel::ConstValueView value = kernel::signal_value(st, s_);
        int64_t v;
        std::memcpy(&v, value.data() + from_ * 8, 8);
        if (to_ == 0) v = (v + 1) % 1000000;
        uint8_t bytes[8];
        std::memcpy(bytes, &v, 8);
        kernel::schedule_part(st, driver_, to_ * 8, bytes, 1, DelayMechanism::inertial());
        return ProcessOutcome::on(set_);
    }

private:
    SignalId s_;
    uint32_t from_, to_;
    DriverId driver_;
    uint32_t set_;
};

void BM_RingArrayCpp(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    kernel::KernelDesign d = kernel::new_kernel_design();
    const SignalId s = kernel::add_signal(d, "s", kernel::SignalRepr::bytes(n * 8),
                                          kernel::ValueBuf(std::vector<uint8_t>(n * 8, 0)));
    for (uint32_t i = 0; i < n; ++i) {
        kernel::ProcessDrivers h = kernel::next_process_drivers(d);
        const uint32_t from = (i + n - 1) % n;
        const DriverId driver = h.add_driver_part(s, i * 8, i * 8 + 8);
        const uint32_t set =
            h.add_sensitivity_set(std::vector{SignalPart::range(s, from * 8, from * 8 + 8)});
        h.set_static_sensitivity(set);
        kernel::DesignProcess p;
        p.name = "p" + std::to_string(i);
        p.body = std::make_unique<RingArrayBody>(s, from, i, driver, set);
        kernel::append_process(d, std::move(p));
    }
    kernel::Kernel k = std::move(*kernel::build_kernel(std::move(d)));
    run_ring(state, k);
}
BENCHMARK(BM_RingArrayCpp)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The kernel's C++-body ring of separate integer signals (as kernel_cycle_bench's
// BM_RingEvents with one token), the rate the ring shape is held against.
class RingSignalBody final : public KernelProcess {
public:
    RingSignalBody(SignalId input, DriverId driver, uint32_t set, bool first)
        : input_(input), driver_(driver), set_(set), first_(first) {}
    ProcessOutcome run(KernelState& st) override {
        int64_t v = kernel::signal_value(st, input_).as_int();
        if (first_) v = (v + 1) % 1000000;
        uint8_t bytes[8];
        std::memcpy(bytes, &v, 8);
        kernel::schedule_value(st, driver_, bytes, 1, DelayMechanism::inertial());
        return ProcessOutcome::on(set_);
    }

private:
    SignalId input_;
    DriverId driver_;
    uint32_t set_;
    bool first_;
};

void BM_RingSignalsCpp(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    kernel::KernelDesign d = kernel::new_kernel_design();
    std::vector<SignalId> s;
    for (uint32_t i = 0; i < n; ++i)
        s.push_back(kernel::add_signal(d, "s" + std::to_string(i), kernel::SignalRepr::integer(),
                                       kernel::ValueBuf::from_int(0)));
    for (uint32_t i = 0; i < n; ++i) {
        kernel::ProcessDrivers h = kernel::next_process_drivers(d);
        const SignalId input = s[(i + n - 1) % n];
        const DriverId driver = h.add_driver_part(s[i], 0, 8);
        const uint32_t set = h.add_sensitivity_set(std::vector{SignalPart::whole(input)});
        h.set_static_sensitivity(set);
        kernel::DesignProcess p;
        p.name = "p" + std::to_string(i);
        p.body = std::make_unique<RingSignalBody>(input, driver, set, i == 0);
        kernel::append_process(d, std::move(p));
    }
    kernel::Kernel k = std::move(*kernel::build_kernel(std::move(d)));
    run_ring(state, k);
}
BENCHMARK(BM_RingSignalsCpp)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// Pipeline shape

const char* kPipelineDesign = R"(
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity stage is
  port (clk : in std_logic; d : in unsigned(31 downto 0);
        q : out unsigned(31 downto 0) := (others => '0'));
end entity;
architecture rtl of stage is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= (d(30 downto 0) & d(31)) + 1;
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity pipeline_shape is generic (S : positive := 256); end entity;
architecture a of pipeline_shape is
  type words is array (0 to S) of unsigned(31 downto 0);
  signal w : words := (others => (others => '0'));
  signal clk : std_logic := '0';
begin
  g: for i in 0 to S - 1 generate
    st: entity work.stage port map (clk => clk, d => w(i), q => w(i + 1));
  end generate;
  w(0) <= w(S);
  clock: process
  begin
    clk <= '0';
    wait for 5 ns;
    clk <= '1';
    wait for 5 ns;
  end process;
end architecture;
)";

constexpr uint64_t kPipelineCycles = 20;  // clock cycles per benchmark iteration
uint64_t g_collected_updates = 0;

void BM_PipelineShape(benchmark::State& state) {
    const uint64_t stages = static_cast<uint64_t>(state.range(0));
    std::optional<api::Simulation> sim =
        simulate(state, kPipelineDesign, "pipeline_shape", "S", state.range(0));
    if (!sim) return;
    kernel::Kernel& k = sim->kernel();
    if (!run_to(state, k, 20 * kNs)) return;  // past the first edges
    uint64_t updates = 0;
    const uint64_t allocations = g_allocations.load();
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        if (!run_to(state, k, k.state.now + kPipelineCycles * 10 * kNs)) break;
        updates += kPipelineCycles * stages;
    }
    CALLGRIND_TOGGLE_COLLECT;
    g_collected_updates += updates;
    if (RUNNING_ON_VALGRIND)
        std::fprintf(stderr, "collected updates: %llu\n",
                     static_cast<unsigned long long>(g_collected_updates));
    state.SetItemsProcessed(static_cast<int64_t>(updates));
    state.counters["updates"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
    state.counters["allocs_per_update"] = static_cast<double>(g_allocations.load() - allocations) /
                                          static_cast<double>(updates == 0 ? 1 : updates);
}
BENCHMARK(BM_PipelineShape)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// User resolution: N processes drive one signal of an integer subtype resolved by a function
// (the largest driving value); every 1 ns one of them drives a new value, so each time step
// resolves all N drivers once.
const char* kResolutionDesign = R"(
entity resolution_shape is generic (N : positive := 4); end entity;
architecture a of resolution_shape is
  type ints is array (natural range <>) of integer;
  function largest(v : ints) return integer is
    variable m : integer := integer'low;
  begin
    for i in v'range loop
      if v(i) > m then m := v(i); end if;
    end loop;
    return m;
  end function;
  subtype rint is largest integer;
  signal r : rint := 0;
begin
  g: for i in 0 to N - 1 generate
    p: process
      variable k : integer := 0;
    begin
      wait for (i + 1) * 1 ns;
      loop
        k := (k + 7) mod 200;
        r <= k;
        wait for N * 1 ns;
      end loop;
    end process;
  end generate;
end architecture;
)";

void BM_UserResolution(benchmark::State& state) {
    std::optional<api::Simulation> sim =
        simulate(state, kResolutionDesign, "resolution_shape", "N", state.range(0));
    if (!sim) return;
    kernel::Kernel& k = sim->kernel();
    if (!run_to(state, k, 10 * kNs)) return;
    constexpr uint64_t kSteps = 1000;  // time steps, one resolution each, per iteration
    uint64_t resolutions = 0;
    const uint64_t allocations = g_allocations.load();
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        if (!run_to(state, k, k.state.now + kSteps * kNs)) break;
        resolutions += kSteps;
    }
    CALLGRIND_TOGGLE_COLLECT;
    state.SetItemsProcessed(static_cast<int64_t>(resolutions));
    state.counters["resolutions"] =
        benchmark::Counter(static_cast<double>(resolutions), benchmark::Counter::kIsRate);
    state.counters["allocs_per_resolution"] =
        static_cast<double>(g_allocations.load() - allocations) /
        static_cast<double>(resolutions == 0 ? 1 : resolutions);
}
BENCHMARK(BM_UserResolution)->Arg(2)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_PipelineElaborate(benchmark::State& state) {
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto design =
            std::make_unique<sema::Design>(sema::new_design(syntax::VhdlVersion::Vhdl2008));
        sema::add_source_file(*design, "work", "shape.vhd", kPipelineDesign, false,
                              syntax::VhdlVersion::Vhdl2008);
        const std::pair<std::string, std::string> generic{"S", std::to_string(state.range(0))};
        const double before = heap_in_use();
        state.ResumeTiming();
        std::optional<api::Simulation> sim;
        {
            auto built = api::build_simulation(std::move(design), "work.pipeline_shape",
                                               std::span(&generic, 1));
            if (!built) {
                state.SkipWithError(built.error().display().c_str());
                return;
            }
            sim.emplace(std::move(*built));
        }
        state.PauseTiming();
        heap = heap_in_use() - before;
        sim.reset();
        state.ResumeTiming();
    }
    state.counters["elab_MB"] = heap / 1e6;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_PipelineElaborate)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(8192)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
