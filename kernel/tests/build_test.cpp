#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using test::add_idle;
using test::add_scripted;
using test::logic;

// Sets or unsets an environment variable for the lifetime of the guard.
TEST(BuildKernel, EmptyDesign) {
    struct Case {
        const char* kstats;
        bool times;
    };
    for (Case c : {Case{nullptr, false}, Case{"1", false}, Case{"22", false}, Case{"2", true}}) {
        std::optional<std::string_view> setting;
        if (c.kstats) setting = c.kstats;
        auto k = build_kernel(new_kernel_design(), KernelOptions{kernel_stats_setting(setting)});
        ASSERT_TRUE(k.has_value());
        EXPECT_TRUE(k->state.signals.empty());
        EXPECT_TRUE(k->bodies.empty());
        EXPECT_EQ(k->delta_limit, 10000u);
        EXPECT_EQ(k->recorded_signal_count, 0u);
        EXPECT_FALSE(k->started);
        EXPECT_EQ(k->state.process_times.has_value(), c.times) << (c.kstats ? c.kstats : "unset");
    }
}

// One driver: a process name and its parts.
struct DriverSpec {
    const char* process;
    std::vector<ByteRange> parts;
};

struct ConflictCase {
    const char* what;
    SignalRepr repr;
    bool with_resolver;
    std::vector<DriverSpec> drivers;
    std::vector<std::string> conflicting;  // empty: the design builds
};

class SumResolver final : public Resolver {
public:
    std::expected<ValueBuf, std::string> resolve(std::span<const ValueBuf> values) override {
        int64_t sum = 0;
        for (const ValueBuf& v : values) sum += v.as_int();
        ++calls;
        last_count = values.size();
        return ValueBuf::from_int(sum);
    }
    int calls = 0;
    size_t last_count = 0;
};

KernelDesign conflict_design(const ConflictCase& c) {
    KernelDesign d = new_kernel_design();
    SignalId s = add_signal(d, "s", c.repr, ValueBuf::zeros(c.repr.byte_size()));
    if (c.with_resolver) d.resolvers[s] = std::make_shared<SumResolver>();
    for (const DriverSpec& spec : c.drivers)
        add_idle(d, spec.process, [&](ProcessDrivers& h) {
            for (ByteRange r : spec.parts) h.add_driver_part(s, r.lo, r.hi);
        });
    return d;
}

TEST(BuildKernel, MultipleDrivers) {
    const ConflictCase cases[] = {
        {"disjoint parts", SignalRepr::logic(8), false, {{"p1", {{0, 4}}}, {"p2", {{4, 8}}}}, {}},
        {"overlap",
         SignalRepr::logic(8),
         false,
         {{"p1", {{0, 5}}}, {"p2", {{4, 8}}}},
         {"p1", "p2"}},
        {"whole int", SignalRepr::integer(), false, {{"a", {{0, 8}}}, {"b", {{0, 8}}}}, {"a", "b"}},
        {"only the second and third",
         SignalRepr::bytes(16),
         false,
         {{"p1", {{0, 4}}}, {"p2", {{4, 10}}}, {"p3", {{8, 16}}}},
         {"p2", "p3"}},
        {"interleaved parts",
         SignalRepr::logic(8),
         false,
         {{"p1", {{0, 2}, {4, 6}}}, {"p2", {{2, 4}, {6, 8}}}, {"p3", {{5, 6}}}},
         {"p1", "p3"}},
        {"resolved logic",
         SignalRepr::logic(8, true),
         false,
         {{"p1", {{0, 5}}}, {"p2", {{4, 8}}}},
         {}},
        {"resolution function",
         SignalRepr::integer(),
         true,
         {{"p1", {{0, 8}}}, {"p2", {{0, 8}}}},
         {}},
        {"empty part inside another",
         SignalRepr::logic(8),
         false,
         {{"p1", {{0, 8}}}, {"p2", {{3, 3}}}},
         {"p1", "p2"}},
        {"empty part at a boundary",
         SignalRepr::logic(8),
         false,
         {{"p1", {{0, 4}}}, {"p2", {{4, 4}}}},
         {}},
    };
    for (const ConflictCase& c : cases) {
        auto k = build_kernel(conflict_design(c));
        if (c.conflicting.empty()) {
            EXPECT_TRUE(k.has_value()) << c.what;
            continue;
        }
        ASSERT_FALSE(k.has_value()) << c.what;
        auto* e = std::get_if<KernelError::MultipleDrivers>(&k.error().detail);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->signal, "s");
        EXPECT_EQ(e->processes, c.conflicting) << c.what;
    }

    auto k = build_kernel(conflict_design(cases[1]));
    EXPECT_EQ(k.error().message(),
              "signal s has 2 drivers (p1, p2) but is not resolved: declare it with a resolved "
              "type such as std_logic, or drive it from one process (LRM 14.7.3.2)");
}

// The sorted sweep must find exactly the drivers that a test of every pair finds.
TEST(BuildKernel, MultipleDriverSweepMatchesPairwiseTest) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        ConflictCase c{"random", SignalRepr::bytes(24), false, {}, {}};
        int n = 2 + static_cast<int>(rng() % 4);
        static const char* names[] = {"p0", "p1", "p2", "p3", "p4"};
        for (int i = 0; i < n; ++i) {
            DriverSpec spec{names[i], {}};
            int parts = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < parts; ++k) {
                uint32_t lo = rng() % 24, hi = std::min<uint32_t>(24, lo + rng() % 6);
                insert_range(spec.parts, lo, hi);
            }
            c.drivers.push_back(spec);
        }
        std::vector<std::string> expected;
        for (int i = 0; i < n; ++i) {
            bool conflict = false;
            for (int j = 0; j < n && !conflict; ++j) {
                if (i == j) continue;
                for (ByteRange a : c.drivers[i].parts)
                    for (ByteRange b : c.drivers[j].parts)
                        if (a.lo < b.hi && b.lo < a.hi) conflict = true;
            }
            if (conflict) expected.push_back(c.drivers[i].process);
        }
        auto k = build_kernel(conflict_design(c));
        if (expected.empty()) {
            ASSERT_TRUE(k.has_value()) << "round " << round;
        } else {
            ASSERT_FALSE(k.has_value()) << "round " << round;
            EXPECT_EQ(std::get<KernelError::MultipleDrivers>(k.error().detail).processes, expected)
                << "round " << round;
        }
    }
}

TEST(BuildKernel, FirstConflictingSignalIsReported) {
    KernelDesign d = new_kernel_design();
    SignalId a = test::add_int(d, "a");
    SignalId b = test::add_int(d, "b");
    add_idle(d, "p", [&](ProcessDrivers& h) { h.add_driver_part(b, 0, 8); });
    add_idle(d, "q", [&](ProcessDrivers& h) {
        h.add_driver_part(b, 0, 8);
        h.add_driver_part(a, 0, 8);
    });
    add_idle(d, "r", [&](ProcessDrivers& h) { h.add_driver_part(a, 0, 8); });
    auto k = build_kernel(std::move(d));
    ASSERT_FALSE(k.has_value());
    const auto& e = std::get<KernelError::MultipleDrivers>(k.error().detail);
    EXPECT_EQ(e.signal, "a");
    EXPECT_EQ(e.processes, (std::vector<std::string>{"q", "r"}));
}

TEST(BuildKernel, SoleDrivers) {
    KernelDesign d = new_kernel_design();
    SignalId plain = test::add_logic(d, "plain", "0000");
    SignalId hidden = test::add_logic(d, "hidden", "0000");
    d.signals[idx(hidden)].hidden = true;
    SignalId history = test::add_logic(d, "history", "0000");
    d.signals[idx(history)].element_history = true;
    SignalId bus = test::add_logic(d, "bus", "0000", true);
    d.signals[idx(bus)].guard_kind = 1;
    SignalId part = test::add_logic(d, "part", "0000");
    SignalId split = test::add_logic(d, "split", "0000");
    add_idle(d, "p", [&](ProcessDrivers& h) {
        for (SignalId s : {plain, hidden, history, bus}) h.add_driver_part(s, 0, 4);
        h.add_driver_part(part, 0, 2);
        h.add_driver_part(split, 0, 2);
    });
    add_idle(d, "q", [&](ProcessDrivers& h) { h.add_driver_part(split, 2, 4); });
    Kernel k = test::build(std::move(d));
    const auto& drv = k.state.drivers;
    ASSERT_EQ(drv.size(), 7u);
    EXPECT_TRUE(drv[0].sole);
    for (size_t i = 1; i < drv.size(); ++i) EXPECT_FALSE(drv[i].sole) << i;
    EXPECT_EQ(k.recorded_signal_count, 5u);
    EXPECT_EQ(signal_history(k.state, k.state.signals[idx(history)])->times,
              std::vector<uint64_t>(4, kNever));
    EXPECT_TRUE(std::ranges::equal(signal_drivers(k.state, split),
                                   std::vector<DriverId>{DriverId{5}, DriverId{6}}));
}

TEST(BuildKernel, DriverInitialValues) {
    KernelDesign d = new_kernel_design();
    SignalId s = test::add_int(d, "s", 5);
    SignalId t = test::add_int(d, "t", 6);
    add_idle(d, "p", [&](ProcessDrivers& h) {
        h.add_driver_part(s, 0, 8);
        h.set_driver_init(s, test::int_value(9));
        h.add_driver_part(t, 0, 8);
        h.set_driver_init(t, test::bytes({1, 2, 3}));  // wrong size: dropped
    });
    Kernel k = test::build(std::move(d));
    EXPECT_EQ(driver_value(k.state, k.state.drivers[0]).as_int(), 9);
    EXPECT_EQ(driver_next(k.state, k.state.drivers[0]).as_int(), 9);
    EXPECT_EQ(driver_value(k.state, k.state.drivers[1]).as_int(), 6);
    EXPECT_EQ(k.state.drivers[0].owner, 0u);
    EXPECT_EQ(k.state.drivers[0].last_update, kNever);
    EXPECT_TRUE(k.state.drivers[0].next_whole);
    EXPECT_EQ(signal_value(k.state, s).as_int(), 5);
}

// A driver of part of a signal keeps its window only; a given initial value fills what it covers
// of the window, the signal's initial value the rest.
TEST(BuildKernel, DriverInitialValuesOfWindows) {
    KernelDesign d = new_kernel_design();
    SignalId s = test::add_logic(d, "s", "UUUUUUUU");
    add_idle(d, "whole_image", [&](ProcessDrivers& h) {
        h.add_driver_part(s, 2, 4);
        h.set_driver_init(s, logic("01010101"));
    });
    add_idle(d, "part", [&](ProcessDrivers& h) {
        h.add_driver_part(s, 4, 8);
        h.set_driver_init_part(s, 5, logic("10").bytes());
    });
    add_idle(d, "beyond", [&](ProcessDrivers& h) {
        h.add_driver_part(s, 0, 2);
        h.set_driver_init_part(s, 7, logic("11").bytes());  // past the end: dropped
    });
    ASSERT_EQ(d.driver_inits.size(), 2u);
    EXPECT_EQ(d.driver_inits.at(0), (DriverInitValue{2, logic("01")}));
    Kernel k = test::build(std::move(d));
    const auto& drv = k.state.drivers;
    EXPECT_EQ(driver_value(k.state, drv[0]).buf(), logic("01"));
    EXPECT_EQ(driver_next(k.state, drv[0]).buf(), logic("01"));
    EXPECT_EQ(driver_value(k.state, drv[1]).buf(), logic("U10U"));
    EXPECT_EQ(driver_value(k.state, drv[2]).buf(), logic("UU"));
}

// A design whose signal table and initial values span many pages, which construction gives
// back as it reads them: every signal keeps its initial value (current, previous and undriven),
// its name and its flags.
TEST(BuildKernel, LargeDesignKeepsEverySignal) {
    constexpr uint32_t kSignals = 200000;
    auto init_of = [](uint32_t i) {
        ValueBuf v = ValueBuf::zeros(i % 3 == 0 ? 8 : i % 16 + 1);
        for (size_t b = 0; b < v.size(); ++b) v.data()[b] = static_cast<uint8_t>((i + b) % 9);
        return v;
    };
    KernelDesign d = new_kernel_design();
    for (uint32_t i = 0; i < kSignals; ++i) {
        const ValueBuf init = init_of(i);
        const SignalRepr repr = i % 3 == 0 ? SignalRepr::bytes(8)
                                           : SignalRepr::logic(static_cast<uint32_t>(init.size()));
        const SignalId s = add_signal(d, "s" + std::to_string(i), repr, init);
        if (i % 1000 == 7) d.signals[idx(s)].hidden = true;
    }
    Kernel k = test::build(std::move(d));
    ASSERT_EQ(k.state.signals.size(), kSignals);
    EXPECT_EQ(k.recorded_signal_count, kSignals - kSignals / 1000);
    for (uint32_t i = 0; i < kSignals; ++i) {
        const SignalId id{i};
        const KernelSignal& s = k.state.signals[i];
        const ValueBuf init = init_of(i);
        ASSERT_TRUE(signal_value(k.state, s) == init) << i;
        ASSERT_TRUE(signal_previous(k.state, s) == init) << i;
        ASSERT_TRUE(signal_undriven(k.state, s) == init) << i;
        ASSERT_EQ(signal_name(k.state, id), "s" + std::to_string(i));
        ASSERT_EQ(signal_hidden(k.state, s), i % 1000 == 7) << i;
    }
}

TEST(BuildKernel, ProcessesTriggersAndWatchers) {
    KernelDesign d = new_kernel_design();
    SignalId a = test::add_logic(d, "a", "0000");
    SignalId b = test::add_logic(d, "b", "0");
    uint32_t set = 0;
    add_idle(d, "p0", [&](ProcessDrivers& h) {
        std::vector<SignalPart> parts{SignalPart::whole(a), SignalPart::range(a, 1, 2),
                                      SignalPart::whole(a), SignalPart::range(a, 1, 2),
                                      SignalPart::whole(b)};
        set = h.add_sensitivity_set(parts);
        h.set_process_trigger(h.intern_trigger(
            Trigger::any({Trigger::edge(b, true), Trigger::any({}), Trigger::level(a, 3)})));
    });
    // The static sensitivity pairs arrive out of process order.
    ProcessDrivers p1(d, ProcessId{1});
    ProcessDrivers p2(d, ProcessId{2});
    p2.set_static_sensitivity(set);
    p1.set_static_sensitivity(set);
    d.static_sensitivity.push_back({ProcessId{0}, set});
    add_scripted(d, "p1", [](KernelState&, uint32_t) { return ProcessOutcome::forever(); }, {},
                 {.immediate = true});
    add_scripted(d, "p2", [](KernelState&, uint32_t) { return ProcessOutcome::forever(); }, {},
                 {.postponed = true, .order_key = 3, .unit_key = 7});
    Kernel k = test::build(std::move(d));
    const KernelState& st = k.state;
    ASSERT_EQ(st.processes.size(), 3u);
    EXPECT_EQ(st.processes[2].order_key, 3);
    EXPECT_TRUE(st.waits[2].postponed);
    EXPECT_EQ(k.unit_keys[2], 7u);
    EXPECT_TRUE(st.has_immediate && k.immediate_present);
    EXPECT_EQ(st.waits[1].static_set, std::optional<uint32_t>(set));
    EXPECT_EQ(st.waits[0].trigger, std::optional<uint32_t>(0));
    EXPECT_EQ(st.processes[0].default_trigger, std::optional<uint32_t>(0));
    EXPECT_FALSE(st.waits[1].trigger.has_value());
    ASSERT_EQ(st.trigger_leaves.size(), 2u);
    EXPECT_EQ(st.trigger_leaves[0].kind, 1);
    EXPECT_EQ(st.trigger_leaves[1].kind, 2);
    EXPECT_EQ(st.trigger_leaves[1].value, 3);
    EXPECT_EQ(st.trigger_ranges[0].start, 0u);
    EXPECT_EQ(st.trigger_ranges[0].end, 2u);
    EXPECT_EQ(k.trigger_state.size(), 1u);

    // Watchers: one entry per distinct part and process, in process order.
    const auto wa = static_watchers(st, a);
    ASSERT_EQ(wa.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(idx(wa[i].process), i / 2);
    EXPECT_FALSE(watch_range(st, wa[0]).has_value());
    ASSERT_TRUE(watch_range(st, wa[1]).has_value());
    EXPECT_EQ(watch_range(st, wa[1])->lo, 1u);
    EXPECT_EQ(static_watchers(st, b).size(), 3u);
    EXPECT_TRUE(signal_immediate_reader(st, st.signals[idx(a)]));
}

TEST(BuildKernel, ImplicitSignalsAreInstalled) {
    KernelDesign d = new_kernel_design();
    SignalId clk = test::add_logic(d, "clk", "0");
    SignalId stable = add_signal(d, "clk'stable", SignalRepr::integer(), test::int_value(1));
    d.signals[idx(stable)].hidden = true;
    SignalId tr = add_signal(d, "clk'transaction", SignalRepr::integer(), test::int_value(0));
    d.signals[idx(tr)].hidden = true;
    d.implicits.push_back({ImplicitKind::Stable, 5, {SignalPart::whole(clk)}, stable});
    d.implicits.push_back(
        {ImplicitKind::Transaction, 0, {SignalPart::whole(clk), SignalPart::whole(clk)}, tr});
    Kernel k = test::build(std::move(d));
    const KernelState& st = k.state;
    ASSERT_EQ(st.drivers.size(), 1u);
    EXPECT_EQ(st.drivers[0].owner, kKernelOwner);
    EXPECT_TRUE(std::ranges::equal(driver_parts(st, st.drivers[0]), std::vector<ByteRange>{{0, 8}}));
    EXPECT_EQ(driver_value(st, st.drivers[0]).as_int(), 1);
    EXPECT_TRUE(std::ranges::equal(signal_drivers(st, stable), std::vector<DriverId>{DriverId{0}}));
    const auto deps = implicit_deps(st, st.signals[idx(clk)]);
    EXPECT_EQ(std::vector<uint32_t>(deps.begin(), deps.end()), (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(st.implicits.size(), 2u);
    EXPECT_EQ(st.implicits[0].driver, std::optional<DriverId>(DriverId{0}));
    EXPECT_FALSE(st.implicits[1].driver.has_value());
    EXPECT_EQ(st.implicits[1].last_cycle, kNever);
    // The parameter of a transaction signal does not count in the index.
    ImplicitKey key{
        ImplicitKind::Transaction, 99, {SignalPart::whole(clk), SignalPart::whole(clk)}};
    ASSERT_TRUE(st.implicit_index.contains(key));
    EXPECT_EQ(st.implicit_index.at(key), tr);
    EXPECT_FALSE(
        st.implicit_index.contains(ImplicitKey{ImplicitKind::Stable, 4, {SignalPart::whole(clk)}}));
    EXPECT_EQ(k.recorded_signal_count, 1u);
}

TEST(BuildKernel, BrokenDesignIndicesAreInternalErrors) {
    auto with = [](auto&& spoil) {
        KernelDesign d = new_kernel_design();
        SignalId s = test::add_int(d, "s");
        add_idle(d, "p", [&](ProcessDrivers& h) { h.add_driver_part(s, 0, 8); });
        spoil(d);
        return d;
    };
    EXPECT_THROW(build_kernel(with([](KernelDesign& d) { d.drivers[0].signal = SignalId{4}; })),
                 InternalError);
    EXPECT_THROW(build_kernel(with([](KernelDesign& d) {
                     d.process_triggers.push_back({ProcessId{3}, 0});
                 })),
                 InternalError);
    EXPECT_THROW(build_kernel(with([](KernelDesign& d) {
                     d.static_sensitivity.push_back({ProcessId{0}, 5});
                 })),
                 InternalError);
    EXPECT_THROW(build_kernel(with([](KernelDesign& d) {
                     d.resolvers[SignalId{2}] = std::make_shared<SumResolver>();
                 })),
                 InternalError);
}

TEST(TimerQueue, OrdersByDueThenPushOrder) {
    TimerQueue h;
    uint64_t seq = 0;
    const uint64_t dues[] = {30, 10, 20, 10, 30, 5, 10};
    for (uint64_t due : dues) h.push(TimerEntry{due, ++seq, 0, static_cast<uint32_t>(seq), 0});
    std::vector<std::pair<uint64_t, uint64_t>> out;
    while (!h.empty()) {
        TimerEntry e = h.pop();
        out.emplace_back(e.due, e.seq);
    }
    std::vector<std::pair<uint64_t, uint64_t>> expected{{5, 6},  {10, 2}, {10, 4}, {10, 7},
                                                        {20, 3}, {30, 1}, {30, 5}};
    EXPECT_EQ(out, expected);
    EXPECT_THROW(h.pop(), InternalError);

    // Interleaved pushes and pops give the entries in (due, seq) order.
    std::mt19937 rng(3);
    std::set<std::pair<uint64_t, uint64_t>> model;
    for (int i = 0; i < 20000; ++i) {
        if (model.empty() || rng() % 3 != 0) {
            uint64_t due = rng() % 50;
            h.push(TimerEntry{due, ++seq, 1, 0, 0});
            model.emplace(due, seq);
        } else {
            TimerEntry e = h.pop();
            ASSERT_EQ(std::make_pair(e.due, e.seq), *model.begin());
            model.erase(model.begin());
        }
    }
    EXPECT_EQ(h.size(), model.size());
}

TEST(TimerQueue, PopDueTakesEverythingDueByTime) {
    TimerQueue h;
    uint64_t seq = 0;
    for (uint64_t due : {30, 10, 20, 10, 5}) h.push(TimerEntry{due, ++seq, 0, 0, 0});
    struct Step {
        uint64_t time;
        std::vector<std::pair<uint64_t, uint64_t>> taken;  // (due, seq)
        size_t left;
    };
    const Step steps[] = {
        {4, {}, 5},
        {10, {{5, 5}, {10, 2}, {10, 4}}, 2},
        {10, {}, 2},
        {100, {{20, 3}, {30, 1}}, 0},
    };
    for (const Step& step : steps) {
        std::vector<std::pair<uint64_t, uint64_t>> taken;
        for (const TimerEntry& e : h.pop_due(step.time)) taken.emplace_back(e.due, e.seq);
        EXPECT_EQ(taken, step.taken) << step.time;
        EXPECT_EQ(h.size(), step.left) << step.time;
    }
    // A time pushed again after its bucket went is a new bucket.
    h.push(TimerEntry{10, ++seq, 0, 0, 0});
    EXPECT_EQ(h.top().due, 10u);
    h.clear();
    EXPECT_TRUE(h.empty());
}

// As the cycle uses the queue: pop_due at the next due time (now and then later), pushes at and
// after it, now and then a pop; the queue often holds a single time, which it empties and opens
// again. Every answer matches a model ordered by (due, seq).
TEST(TimerQueue, PopDueAndPushesMatchAModel) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        TimerQueue h;
        std::set<std::pair<uint64_t, uint64_t>> model;
        std::mt19937 rng(seed);
        uint64_t seq = 0;
        uint64_t now = 0;
        for (int i = 0; i < 20000; ++i) {
            const uint32_t op = rng() % 8;
            if (op < 5 || model.empty()) {
                // Mostly one time ahead, so that single-time queues are common.
                const uint64_t due = now + (rng() % 4 == 0 ? rng() % 6 : 1);
                h.push(TimerEntry{due, ++seq, 1, 0, 0});
                model.emplace(due, seq);
            } else if (op < 7) {
                now = std::max(now, h.next_due() + (op == 6 ? rng() % 3 : 0));
                std::vector<std::pair<uint64_t, uint64_t>> taken, expected;
                for (const TimerEntry& e : h.pop_due(now)) taken.emplace_back(e.due, e.seq);
                while (!model.empty() && model.begin()->first <= now) {
                    expected.push_back(*model.begin());
                    model.erase(model.begin());
                }
                ASSERT_EQ(taken, expected) << seed << " " << i;
            } else {
                const TimerEntry e = h.pop();
                ASSERT_EQ(std::make_pair(e.due, e.seq), *model.begin()) << seed << " " << i;
                model.erase(model.begin());
                now = std::max(now, e.due);
            }
            ASSERT_EQ(h.size(), model.size());
            ASSERT_EQ(h.next_due(), model.empty() ? kNever : model.begin()->first);
        }
    }
}

}  // namespace
}  // namespace vexa::kernel
