// Zero-delay drives that leave a sole driver's value as it is skip the driver update; randomised
// designs run with that shortcut on and off must agree on every signal's history, every
// attribute a process reads, every recorded change and every counter, at every delta.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sensitivity.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A small deterministic generator: the same seed gives the same choices in both runs.
struct Rng {
    uint64_t state;
    uint32_t below(uint32_t n) {
        state = mix(state);
        return static_cast<uint32_t>(state % n);
    }
    bool chance(uint32_t percent) { return below(100) < percent; }
};

// What the processes of one run saw and what the observer took after each cycle.
struct Trace {
    std::string text;
    uint64_t unchanged_cycles = 0;  // cycles that left unchanged drives for the next delta
};

void describe_signal(const KernelState& st, uint32_t i, std::string& out) {
    const KernelSignal& s = st.signals[i];
    out +=
        fmt::format("{}:{}:{}:{}:{}:{}:{}:{}|", i, letters(signal_value(st, s)), s.last_event_cycle,
                    s.last_active_cycle(), s.last_event_time, s.last_active_time,
                    s.active_in(st.cycle) ? 1 : 0, signal_change_count(st, SignalId{i}));
    // The edge answers, which the wake-up may have kept for the signal.
    for (bool rising : {true, false}) {
        const EdgeAnswer a = signal_edge(st, SignalId{i}, rising);
        EXPECT_EQ(a, signal_edge_of(st, s, rising)) << "signal " << i << " cycle " << st.cycle;
        out += fmt::format("{}", static_cast<int>(a));
    }
}

// One owned driver of a worker: its signal, its window and whether it may take slices.
struct Owned {
    SignalId signal;
    uint32_t lo = 0;
    uint32_t hi = 1;
    bool integer = false;
    std::shared_ptr<DriverId> driver = std::make_shared<DriverId>();
};

ValueBuf random_value(Rng& rng, uint32_t size, bool integer) {
    if (integer) return ValueBuf::from_int(rng.below(3));
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(rng.chance(70) ? 2 + rng.below(2) : rng.below(9));
    return ValueBuf(bytes);
}

// The driver's own bytes at the signal's size: what an unchanged drive hands in.
ValueBuf own_value(const KernelState& st, DriverId driver) {
    return driver_projected_value(st, driver);
}

constexpr uint64_t kDelays[] = {1, 700, kNs, 2 * kNs, 3 * kNs};

Kernel build_random(uint64_t seed, bool skip, std::shared_ptr<Trace> trace) {
    Rng shape{seed};
    KernelDesign d = new_kernel_design();
    const SignalId clk = add_logic(d, "clk", "0");
    std::vector<SignalId> plain;
    for (int i = 0; i < 6; ++i) plain.push_back(add_logic(d, fmt::format("s{}", i), "0"));
    const SignalId i0 = add_int(d, "i0", 0);
    const SignalId i1 = add_int(d, "i1", 1);
    const SignalId v0 = add_logic(d, "v0", "0101");
    const SignalId r0 = add_logic(d, "r0", "U", /*resolved=*/true);
    const SignalId w0 = add_logic(d, "w0", "0000");
    std::vector<SignalId> readable = plain;
    for (SignalId s : {clk, i0, i1, v0, r0, w0}) readable.push_back(s);
    readable.push_back(
        design_implicit_signal(d, ImplicitKind::Transaction, 0, {SignalPart::whole(plain[0])}));
    readable.push_back(
        design_implicit_signal(d, ImplicitKind::Quiet, 2 * kNs, {SignalPart::whole(plain[1])}));
    readable.push_back(
        design_implicit_signal(d, ImplicitKind::Stable, kNs, {SignalPart::whole(i0)}));
    readable.push_back(
        design_implicit_signal(d, ImplicitKind::Delayed, kNs, {SignalPart::whole(plain[2])}));
    readable.push_back(
        design_implicit_signal(d, ImplicitKind::Transaction, 0, {SignalPart::range(v0, 1, 2)}));

    // clk <= not clk after 5 ns.
    {
        auto drv = std::make_shared<DriverId>();
        add_sensitive(
            d, "clock", {SignalPart::whole(clk)},
            [=](KernelState& st, uint32_t) {
                const uint8_t v =
                    signal_value(st, clk)[0] == std_logic::L1 ? std_logic::L0 : std_logic::L1;
                assign(st, *drv, ValueBuf::from_bytes({v}), 5 * kNs);
            },
            [=](ProcessDrivers& h) { *drv = h.add_driver_part(clk, 0, 1); });
    }

    // Six workers share the signals: s5 stays with the immediate process below.
    std::vector<std::vector<Owned>> owned(6);
    for (int i = 0; i < 5; ++i) owned[i].push_back(Owned{plain[i]});
    owned[5].push_back(Owned{i0, 0, 8, true});
    owned[shape.below(6)].push_back(Owned{i1, 0, 8, true});
    owned[shape.below(6)].push_back(Owned{v0, 0, 4});
    owned[0].push_back(Owned{r0});
    owned[3].push_back(Owned{r0});
    owned[1].push_back(Owned{w0, 0, 2});
    owned[4].push_back(Owned{w0, 2, 4});

    for (uint32_t w = 0; w < 6; ++w) {
        std::vector<SignalPart> parts{SignalPart::whole(clk)};
        for (int n = 0; n < 3; ++n) {
            const SignalId s = readable[shape.below(static_cast<uint32_t>(readable.size()))];
            if (shape.chance(20) && s == v0)
                parts.push_back(SignalPart::range(v0, 1, 3));
            else
                parts.push_back(SignalPart::whole(s));
        }
        std::vector<SignalPart> other{
            SignalPart::whole(readable[shape.below(static_cast<uint32_t>(readable.size()))])};
        const bool triggered = shape.chance(25);
        const std::vector<Owned> mine = owned[w];
        auto sets = std::make_shared<std::pair<uint32_t, uint32_t>>();
        const uint64_t pseed = mix(seed * 131 + w);
        add_scripted(
            d, fmt::format("w{}", w),
            [=](KernelState& st, uint32_t run) -> ProcessOutcome {
                Rng rng{mix(pseed + run)};
                const uint32_t actions = rng.below(5);
                for (uint32_t a = 0; a < actions; ++a) {
                    const Owned& o = mine[rng.below(static_cast<uint32_t>(mine.size()))];
                    const DriverId drv = *o.driver;
                    const uint32_t size = signal_value(st, o.signal).size();
                    switch (rng.below(9)) {
                        case 0:
                        case 1:
                        case 2: {  // the value it has, with zero delay: the shortcut's case
                            ValueBuf v = own_value(st, drv);
                            if (size == 1)
                                drive_zero_delay_byte(st, drv, v[0]);
                            else
                                drive_zero_delay(st, drv, v.bytes());
                            break;
                        }
                        case 3:  // a new value with zero delay, early in the time step only
                            if (st.delta < 3)
                                drive_zero_delay(st, drv,
                                                 random_value(rng, size, o.integer).bytes());
                            break;
                        case 4: {  // a delayed value, either mechanism
                            const uint64_t delay = kDelays[rng.below(5)];
                            const ValueBuf v = rng.chance(40) ? own_value(st, drv)
                                                              : random_value(rng, size, o.integer);
                            const DelayMechanism m = rng.chance(50) ? DelayMechanism::inertial()
                                                     : rng.chance(50)
                                                         ? DelayMechanism::transport()
                                                         : DelayMechanism::reject_limit(500);
                            schedule_value(st, drv, v.bytes(), delay, m);
                            break;
                        }
                        case 5: {  // two elements
                            std::vector<WaveformElement> wave{
                                WaveformElement{own_value(st, drv), 0},
                                WaveformElement{random_value(rng, size, o.integer),
                                                kDelays[1 + rng.below(4)]}};
                            schedule_waveform(st, drv, wave, DelayMechanism::inertial(),
                                              std::nullopt);
                            break;
                        }
                        case 6:  // a slice of the own window
                            if (!o.integer && st.delta < 3) {
                                const ValueBuf v = own_value(st, drv);
                                drive_slice(st, drv, o.lo, v.bytes().subspan(o.lo, 1));
                            }
                            break;
                        case 7:  // the value it has again, through the general entry
                            schedule_value(st, drv, own_value(st, drv).bytes(), 0,
                                           DelayMechanism::inertial());
                            break;
                        default: {  // attribute reads
                            const SignalId s =
                                readable[rng.below(static_cast<uint32_t>(readable.size()))];
                            describe_signal(st, idx(s), trace->text);
                            break;
                        }
                    }
                }
                if (w == 2 && run == 6)  // a signal that gains an implicit signal mid-run
                    kernel_implicit_signal(st, ImplicitKind::Quiet, kNs,
                                           {SignalPart::whole(plain[3])});
                if (w == 5 && run % 11 == 4) force_signal(st, plain[4], logic("1"), std::nullopt);
                if (w == 5 && run % 11 == 8) release_signal(st, plain[4], std::nullopt);
                for (const Owned& o : mine)
                    trace->text +=
                        fmt::format("d{}:{}|", idx(*o.driver), letters(own_value(st, *o.driver)));
                switch (rng.below(6)) {
                    case 0:
                        return ProcessOutcome::after(kDelays[rng.below(5)]);
                    case 1:
                        return ProcessOutcome::on(sets->second);
                    case 2:
                        return ProcessOutcome::on_for(sets->first, 2 * kNs);
                    default:
                        return ProcessOutcome::on(sets->first);
                }
            },
            [=](ProcessDrivers& h) {
                for (const Owned& o : mine) *o.driver = h.add_driver_part(o.signal, o.lo, o.hi);
                sets->first = h.add_sensitivity_set(parts);
                sets->second = h.add_sensitivity_set(other);
                h.set_static_sensitivity(sets->first);
                if (triggered) h.set_process_trigger(h.intern_trigger(Trigger::edge(clk, true)));
            });
    }

    // An immediate process: its drives are taken within the cycle, never by the shortcut.
    {
        auto drv = std::make_shared<DriverId>();
        const SignalId s5 = plain[5];
        add_sensitive(
            d, "immediate", {SignalPart::whole(plain[0])},
            [=](KernelState& st, uint32_t run) {
                const uint8_t now = signal_value(st, s5)[0];
                drive_zero_delay_byte(st, *drv, run % 3 == 0 ? static_cast<uint8_t>(5 - now) : now);
            },
            [=](ProcessDrivers& h) { *drv = h.add_driver_part(s5, 0, 1); },
            ScriptedOptions{.immediate = true});
    }
    // A postponed reader.
    add_sensitive(
        d, "postponed", {SignalPart::whole(plain[1]), SignalPart::whole(i0)},
        [=](KernelState& st, uint32_t) {
            for (SignalId s : readable) describe_signal(st, idx(s), trace->text);
        },
        {}, ScriptedOptions{.postponed = true});

    KernelOptions options;
    options.skip_unchanged = skip;
    return build(std::move(d), options);
}

Trace run_random(uint64_t seed, bool skip) {
    auto trace = std::make_shared<Trace>();
    Kernel k = build_random(seed, skip, trace);
    auto rec = std::make_unique<ListRecorder>(true);
    ListRecorder* r = rec.get();
    add_recorder(k, std::move(rec));
    k.observer = [&](std::span<std::unique_ptr<KernelProcess>>) {
        const KernelState& st = k.state;
        if (!st.unchanged_drivers.empty()) trace->unchanged_cycles += 1;
        std::string& out = trace->text;
        out += fmt::format("\n@{}+{} c{} t{} e{} a{}: ", st.now, st.delta, st.cycle,
                           st.transactions, st.events, st.activations);
        for (uint32_t i = 0; i < st.signals.size(); ++i) describe_signal(st, i, out);
        // Whether each driver was active in this cycle: a kept unchanged drive names the next
        // cycle in last_update before that cycle takes it.
        for (const Driver& dr : st.drivers)
            out += fmt::format("{}:{}:{}|", letters(driver_value(st, dr)),
                               dr.last_update == st.cycle ? 1 : 0, dr.disconnected ? 1 : 0);
    };
    auto outcome = run_until(k, 150 * kNs, UINT64_MAX);
    trace->text += outcome ? fmt::format("\nend {}", static_cast<int>(*outcome))
                           : fmt::format("\nerror {}", outcome.error().message());
    for (const ListRecorder::Change& c : r->changes)
        trace->text += fmt::format("\nrec {} {} {}", c.time, idx(c.signal), letters(c.bytes));
    for (const auto& [time, delta] : r->cycles)
        trace->text += fmt::format("\ncycle {} {}", time, delta);
    for (const auto& ran : r->ran) {
        trace->text += "\nran";
        for (ProcessId p : ran) trace->text += fmt::format(" {}", idx(p));
    }
    return *trace;
}

// What a drive of the value a signal has, followed by other assignments in the same run, leaves
// for the next delta: whether the signal is active there and whether it has an event.
struct KeptCase {
    const char* name;
    std::function<void(KernelState&, DriverId)> act;
    bool active;
    bool event;
};

struct NextDelta {
    bool active = false;
    bool event = false;
    uint64_t last_active_time = kNever;
    uint64_t transactions = 0;
    bool observed = false;  // the run reached the next delta
};

NextDelta next_delta_of(const KeptCase& c, bool skip) {
    KernelDesign d = new_kernel_design();
    const SignalId q = add_logic(d, "q", "0");
    auto drv = std::make_shared<DriverId>();
    add_scripted(
        d, "p",
        [=](KernelState& st, uint32_t run) -> ProcessOutcome {
            if (run == 0) return ProcessOutcome::after(10 * kNs);
            c.act(st, *drv);
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(q, 0, 1); });
    KernelOptions options;
    options.skip_unchanged = skip;
    Kernel k = build(std::move(d), options);
    NextDelta seen;
    uint64_t before = 0;
    k.observer = [&](std::span<std::unique_ptr<KernelProcess>>) {
        const KernelState& st = k.state;
        if (st.now == 10 * kNs && st.delta == 0) before = st.transactions;
        if (st.now != 10 * kNs || st.delta != 1) return;
        seen.observed = true;
        const KernelSignal& s = st.signals[idx(q)];
        seen.active = s.active_in(st.cycle);
        seen.event = s.last_event_cycle == st.cycle;
        seen.last_active_time = s.last_active_time;
        seen.transactions = st.transactions - before;
    };
    EXPECT_EQ(run_all(k, 20 * kNs), RunOutcome::Finished);
    return seen;
}

TEST(UnchangedDrives, LaterAssignmentsInTheSameRunDecideTheNextDelta) {
    auto same = [](KernelState& st, DriverId drv) { drive_zero_delay_byte(st, drv, std_logic::L0); };
    auto later = [](DelayMechanism m, uint8_t v) {
        return [=](KernelState& st, DriverId drv) {
            drive_zero_delay_byte(st, drv, std_logic::L0);
            const uint8_t b[] = {v};
            schedule_value(st, drv, b, 5 * kNs, m);
        };
    };
    const KeptCase cases[] = {
        {"alone", same, true, false},
        {"twice",
         [&](KernelState& st, DriverId drv) {
             same(st, drv);
             same(st, drv);
         },
         true, false},
        {"then a new value",
         [&](KernelState& st, DriverId drv) {
             same(st, drv);
             drive_zero_delay_byte(st, drv, std_logic::L1);
         },
         true, true},
        // Inertial delay deletes the zero-delay transaction of another value than the new one.
        {"then inertial 1", later(DelayMechanism::inertial(), std_logic::L1), false, false},
        {"then inertial 0", later(DelayMechanism::inertial(), std_logic::L0), true, false},
        {"then reject 1", later(DelayMechanism::reject_limit(kNs), std_logic::L1), true, false},
        {"then transport 1", later(DelayMechanism::transport(), std_logic::L1), true, false},
    };
    for (const KeptCase& c : cases) {
        const NextDelta on = next_delta_of(c, true);
        const NextDelta off = next_delta_of(c, false);
        EXPECT_TRUE(on.observed && off.observed) << c.name;
        EXPECT_EQ(on.active, c.active) << c.name;
        EXPECT_EQ(on.event, c.event) << c.name;
        EXPECT_EQ(on.last_active_time, c.active ? 10 * kNs : kNever) << c.name;
        EXPECT_EQ(on.transactions, c.active ? 1u : 0u) << c.name;
        EXPECT_EQ(off.active, on.active) << c.name;
        EXPECT_EQ(off.event, on.event) << c.name;
        EXPECT_EQ(off.last_active_time, on.last_active_time) << c.name;
        EXPECT_EQ(off.transactions, on.transactions) << c.name;
    }
}

TEST(UnchangedDrives, TheShortcutChangesNothingThatCanBeObserved) {
    uint64_t exercised = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const Trace on = run_random(seed, true);
        const Trace off = run_random(seed, false);
        EXPECT_EQ(off.unchanged_cycles, 0u);
        exercised += on.unchanged_cycles;
        if (on.text == off.text) continue;
        size_t at = 0;
        while (at < on.text.size() && at < off.text.size() && on.text[at] == off.text[at]) ++at;
        const size_t from = at > 300 ? at - 300 : 0;
        ADD_FAILURE() << "seed " << seed << " differs at " << at << "\n--- on:\n"
                      << on.text.substr(from, 500) << "\n--- off:\n"
                      << off.text.substr(from, 500);
        break;
    }
    EXPECT_GT(exercised, 100u);
}

}  // namespace
}  // namespace vexa::kernel
