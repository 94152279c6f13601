// Kernel cycle throughput: a ring of processes passing tokens (events per second) and a clock
// driving a register of flip-flop processes (process activations per second). Each iteration
// runs 1000 cycles, as the command-line driver's slices do.

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sensitivity.h"

namespace {

using namespace vexa::kernel;

constexpr uint64_t kSlice = 1000;

// s_i <= s_{i-1} after 1 fs: sensitive to its input, one driver.
class Stage final : public KernelProcess {
public:
    Stage(SignalId input, DriverId driver, uint32_t set)
        : input_(input), driver_(driver), set_(set) {}
    ProcessOutcome run(KernelState& st) override {
        schedule_value(st, driver_, signal_value(st, input_).bytes(), 1,
                       DelayMechanism::inertial());
        return ProcessOutcome::on(set_);
    }

private:
    SignalId input_;
    DriverId driver_;
    uint32_t set_;
};

// A ring of n stages. tokens 1: one value travels round, one event per time step; tokens n:
// alternating values, so every signal changes at every step.
Kernel make_ring(uint32_t n, bool every_stage) {
    KernelDesign d = new_kernel_design();
    std::vector<SignalId> s;
    for (uint32_t i = 0; i < n; ++i) {
        int64_t init = every_stage ? i % 2 : (i == 0 ? 1 : 0);
        s.push_back(add_signal(d, "s" + std::to_string(i), SignalRepr::integer(),
                               ValueBuf::from_int(init)));
    }
    for (uint32_t i = 0; i < n; ++i) {
        ProcessDrivers h = next_process_drivers(d);
        SignalId input = s[(i + n - 1) % n];
        DriverId driver = h.add_driver_part(s[i], 0, 8);
        uint32_t set = h.add_sensitivity_set(std::vector{SignalPart::whole(input)});
        h.set_static_sensitivity(set);
        DesignProcess p;
        p.name = "stage" + std::to_string(i);
        p.body = std::make_unique<Stage>(input, driver, set);
        append_process(d, std::move(p));
    }
    return std::move(*build_kernel(std::move(d)));
}

void run_slices(benchmark::State& state, Kernel& k, bool count_events) {
    uint64_t start = count_events ? k.state.events : k.state.activations;
    // Under callgrind (`--collect-atstart=no`) only the slices are collected.
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        auto r = run_until(k, UINT64_MAX, kSlice);
        if (!r || *r != RunOutcome::Budget) state.SkipWithError("the run ended");
    }
    CALLGRIND_TOGGLE_COLLECT;
    uint64_t done = (count_events ? k.state.events : k.state.activations) - start;
    std::fprintf(stderr, "collected %s: %llu\n", count_events ? "events" : "activations",
                 static_cast<unsigned long long>(done));
    state.SetItemsProcessed(static_cast<int64_t>(done));
    state.counters["per_cycle"] =
        static_cast<double>(done) / static_cast<double>(state.iterations() * kSlice);
}

void BM_RingEvents(benchmark::State& state) {
    const bool every = state.range(1) != 0;
    Kernel k = make_ring(static_cast<uint32_t>(state.range(0)), every);
    (void)run_until(k, UINT64_MAX, 2);  // initialise
    run_slices(state, k, true);
}
// The 1000-stage cases are small enough for a cache simulator.
BENCHMARK(BM_RingEvents)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// clk <= not clk after 5 ns.
class Clock final : public KernelProcess {
public:
    Clock(SignalId clk, DriverId driver, uint32_t set) : clk_(clk), driver_(driver), set_(set) {}
    ProcessOutcome run(KernelState& st) override {
        uint8_t v =
            signal_value(st, clk_)[0] == std_logic::L1 ? std_logic::L0 : std_logic::L1;
        WaveformElement e{ValueBuf::from_bytes({v}), 5'000'000};
        schedule_waveform(st, driver_, std::span<WaveformElement>(&e, 1),
                          DelayMechanism::inertial(), std::nullopt);
        return ProcessOutcome::on(set_);
    }

private:
    SignalId clk_;
    DriverId driver_;
    uint32_t set_;
};

// q_i <= d_i on the rising edge of clk, with zero delay. With a trigger the kernel wakes it
// only on rising edges; without, it runs on both edges and tests the edge itself.
class FlipFlop final : public KernelProcess {
public:
    FlipFlop(SignalId clk, SignalId d, DriverId driver, uint32_t set, bool invert)
        : clk_(clk), d_(d), driver_(driver), set_(set), invert_(invert) {}
    ProcessOutcome run(KernelState& st) override {
        if (signal_edge(st, clk_, true) == EdgeAnswer::True) {
            uint8_t v = signal_value(st, d_)[0];
            if (invert_) v = v == std_logic::L1 ? std_logic::L0 : std_logic::L1;
            drive_zero_delay_byte(st, driver_, v);
        }
        return ProcessOutcome::on(set_);
    }

private:
    SignalId clk_, d_;
    DriverId driver_;
    uint32_t set_;
    bool invert_;
};

// A clock and a ring register of n flip-flops (q_0 takes not q_{n-1}).
Kernel make_register(uint32_t n, bool triggers) {
    KernelDesign d = new_kernel_design();
    SignalId clk =
        add_signal(d, "clk", SignalRepr::logic(1), ValueBuf::from_bytes({std_logic::L0}));
    std::vector<SignalId> q;
    for (uint32_t i = 0; i < n; ++i)
        q.push_back(add_signal(d, "q" + std::to_string(i), SignalRepr::logic(1),
                               ValueBuf::from_bytes({std_logic::L0})));
    {
        ProcessDrivers h = next_process_drivers(d);
        DriverId driver = h.add_driver_part(clk, 0, 1);
        uint32_t set = h.add_sensitivity_set(std::vector{SignalPart::whole(clk)});
        h.set_static_sensitivity(set);
        DesignProcess p;
        p.name = "clock";
        p.body = std::make_unique<Clock>(clk, driver, set);
        append_process(d, std::move(p));
    }
    uint32_t clk_set = 0;
    for (uint32_t i = 0; i < n; ++i) {
        ProcessDrivers h = next_process_drivers(d);
        DriverId driver = h.add_driver_part(q[i], 0, 1);
        if (i == 0) clk_set = h.add_sensitivity_set(std::vector{SignalPart::whole(clk)});
        h.set_static_sensitivity(clk_set);
        if (triggers) h.set_process_trigger(h.intern_trigger(Trigger::edge(clk, true)));
        DesignProcess p;
        p.name = "ff" + std::to_string(i);
        p.body = std::make_unique<FlipFlop>(clk, q[(i + n - 1) % n], driver, clk_set, i == 0);
        append_process(d, std::move(p));
    }
    return std::move(*build_kernel(std::move(d)));
}

void BM_RegisterActivations(benchmark::State& state) {
    Kernel k = make_register(static_cast<uint32_t>(state.range(0)), state.range(1) != 0);
    (void)run_until(k, UINT64_MAX, 2);
    run_slices(state, k, false);
}
BENCHMARK(BM_RegisterActivations)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
