#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/sensitivity.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

uint8_t flip(uint8_t b) {
    return b == std_logic::L1 ? std_logic::L0 : std_logic::L1;
}

// clk <= not clk after 5 ns, the process of a concurrent assignment (sensitive to clk).
ProcessId add_clock(KernelDesign& d, SignalId clk) {
    auto drv = std::make_shared<DriverId>();
    return add_sensitive(
        d, "clock", {SignalPart::whole(clk)},
        [=](KernelState& st, uint32_t) {
            assign(st, *drv, ValueBuf::from_bytes({flip(signal_value(st, clk)[0])}), 5 * kNs);
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(clk, 0, 1); });
}

TEST(Cycle, ClockCountsRisingEdgesUntilTheStopTime) {
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    add_clock(d, clk);
    auto count = std::make_shared<int>(0);
    add_sensitive(d, "counter", {SignalPart::whole(clk)}, [=](KernelState& st, uint32_t) {
        if (signal_edge(st, clk, true) == EdgeAnswer::True) ++*count;
    });
    Kernel k = build(std::move(d));

    auto r = run_until(k, 100 * kNs, UINT64_MAX);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, RunOutcome::StopTime);
    EXPECT_EQ(*count, 10);
    EXPECT_EQ(k.state.now, 100 * kNs);  // the time of the last cycle, not the stop time
    EXPECT_EQ(letters(value_of(k, clk)), "0");
    EXPECT_EQ(k.state.time_steps, 20u);
    EXPECT_EQ(k.state.delta_cycles, 0u);

    // A later call continues exactly there.
    EXPECT_EQ(run_all(k, 200 * kNs), RunOutcome::StopTime);
    EXPECT_EQ(*count, 20);

    // The budget counts cycles.
    r = run_until(k, UINT64_MAX, 3);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, RunOutcome::Budget);
    EXPECT_EQ(k.state.now, 215 * kNs);
}

TEST(Cycle, ZeroBudgetInitialisesEveryProcessOnce) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "a", "0");
    SignalId b = add_logic(d, "b", "U");
    auto drv = std::make_shared<DriverId>();
    auto order = std::make_shared<std::vector<std::string>>();
    auto note = [order](std::string name) {
        return [order, name](KernelState&, uint32_t) {
            order->push_back(name);
            return ProcessOutcome::forever();
        };
    };
    add_scripted(d, "post", note("post"), {}, ScriptedOptions{.postponed = true});
    add_scripted(
        d, "writer",
        [=](KernelState& st, uint32_t) {
            order->push_back("writer");
            assign(st, *drv, logic("1"));
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(a, 0, 1); });
    add_scripted(d, "imm", note("imm"), {}, ScriptedOptions{.immediate = true});
    add_scripted(d, "plain", note("plain"));
    Kernel k = build(std::move(d));

    auto r = run_until(k, UINT64_MAX, 0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, RunOutcome::Budget);
    EXPECT_TRUE(k.started);
    EXPECT_EQ(k.state.now, 0u);
    EXPECT_EQ(k.state.cycle, 0u);
    EXPECT_EQ(k.state.activations, 4u);
    // Immediate first, then rank order with the postponed ones last.
    EXPECT_EQ(*order, (std::vector<std::string>{"imm", "writer", "plain", "post"}));
    EXPECT_EQ(letters(value_of(k, b)), "U");
    EXPECT_EQ(letters(value_of(k, a)), "0");  // the zero-delay value waits for the first cycle

    // The first cycle is a delta cycle at time 0; nothing runs twice.
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(k.state.delta_cycles, 1u);
    EXPECT_EQ(k.state.time_steps, 0u);
    EXPECT_EQ(letters(value_of(k, a)), "1");
    EXPECT_EQ(order->size(), 4u);
    EXPECT_EQ(run_all(k), RunOutcome::Finished);  // at once, nothing queued
    EXPECT_EQ(k.state.cycle, 1u);
}

TEST(Cycle, EmptyDesignFinishes) {
    Kernel k = build(new_kernel_design());
    EXPECT_EQ(run_until(k, 0, 10).value(), RunOutcome::Finished);
    EXPECT_EQ(k.state.cycle, 0u);
}

TEST(Cycle, InitialisationStoresDrivingValuesWithoutEvents) {
    KernelDesign d = new_kernel_design();
    SignalId r = add_logic(d, "r", "U", /*resolved=*/true);
    add_idle(d, "p1", [&](ProcessDrivers& h) {
        h.add_driver_part(r, 0, 1);
        h.set_driver_init(r, logic("1"));
    });
    add_idle(d, "p2", [&](ProcessDrivers& h) {
        h.add_driver_part(r, 0, 1);
        h.set_driver_init(r, logic("Z"));
    });
    Kernel k = build(std::move(d));
    ASSERT_EQ(run_until(k, 0, 0).value(), RunOutcome::Budget);
    const KernelSignal& s = k.state.signals[idx(r)];
    EXPECT_EQ(letters(signal_value(k.state, s)), "1");
    EXPECT_EQ(letters(signal_previous(k.state, s)), "1");
    EXPECT_EQ(signal_change_count(k.state, r), 1u);
    EXPECT_EQ(s.last_event_cycle, kNever);
    EXPECT_EQ(k.state.events, 0u);
}

TEST(Cycle, StopTimeZeroRunsEveryDeltaAtZero) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_int(d, "a");
    auto drv = std::make_shared<DriverId>();
    add_scripted(
        d, "p",
        [=](KernelState& st, uint32_t run) {
            if (run < 3) {
                assign(st, *drv, int_value(run + 1));
                return ProcessOutcome::after(0);  // the next delta cycle
            }
            assign(st, *drv, int_value(100), kNs);
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(a, 0, 8); });
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k, 0), RunOutcome::StopTime);
    EXPECT_EQ(value_of(k, a).as_int(), 3);
    EXPECT_EQ(k.state.delta, 3u);
    EXPECT_TRUE(k.state.timers.size() == 1 && k.state.timers.top().kind == 0);
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(value_of(k, a).as_int(), 100);
    EXPECT_EQ(k.state.now, kNs);
}

TEST(Cycle, ZeroDelayOscillatorHitsTheDeltaLimit) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "a", "0");
    SignalId b = add_logic(d, "b", "1");
    SignalId quiet = add_logic(d, "quiet", "0");
    auto da = std::make_shared<DriverId>();
    auto db = std::make_shared<DriverId>();
    auto set = std::make_shared<uint32_t>();
    add_idle(d, "bystander", [&](ProcessDrivers& h) { h.add_driver_part(quiet, 0, 1); });
    add_scripted(
        d, "osc",
        [=](KernelState& st, uint32_t run) {
            if (run == 0) return ProcessOutcome::after(10 * kNs);
            assign(st, *da, ValueBuf::from_bytes({flip(signal_value(st, a)[0])}));
            assign(st, *db, ValueBuf::from_bytes({flip(signal_value(st, b)[0])}));
            return ProcessOutcome::on(*set);
        },
        [=](ProcessDrivers& h) {
            *da = h.add_driver_part(a, 0, 1);
            *db = h.add_driver_part(b, 0, 1);
            *set = h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
        });
    Kernel k = build(std::move(d));
    auto r = run_until(k, UINT64_MAX, UINT64_MAX);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(),
              "the model does not settle at 10 ns: 10000 delta cycles without time advancing. "
              "Still changing: a, b; processes involved: osc. Look for a zero-delay loop between "
              "them");
    const auto& e = std::get<KernelError::DeltaLimit>(r.error().detail);
    EXPECT_EQ(e.time, 10 * kNs);
    EXPECT_EQ(e.limit, 10000u);
    EXPECT_EQ(k.state.delta, 10000u);  // counted for the cycle that does not run
    EXPECT_EQ(k.state.delta_cycles, 10000u);
}

TEST(Cycle, ImmediateFeedbackEndsLikeAZeroDelayLoop) {
    // An immediate process that reads what it drives is woken by its own activity every round.
    KernelDesign d = new_kernel_design();
    SignalId a = add_int(d, "a");
    add_stimulus(d, "kick", a, {{kNs, int_value(1)}});
    SignalId b = add_int(d, "b");
    auto drv = std::make_shared<DriverId>();
    add_sensitive(
        d, "loop", {SignalPart::whole(a), SignalPart::whole(b)},
        [=](KernelState& st, uint32_t) { assign(st, *drv, signal_value(st, a).buf()); },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(b, 0, 8); },
        ScriptedOptions{.immediate = true});
    Kernel k = build(std::move(d));
    auto r = run_until(k, UINT64_MAX, UINT64_MAX);
    ASSERT_FALSE(r.has_value());
    const auto& e = std::get<KernelError::DeltaLimit>(r.error().detail);
    EXPECT_EQ(e.processes, (std::vector<std::string>{"loop"}));
    EXPECT_EQ(e.time, kNs);
}

TEST(Cycle, PostponedProcessThatAssignsWithZeroDelayFails) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "a", "0");
    SignalId c = add_logic(d, "c", "0");
    add_stimulus(d, "src", a, {{kNs, logic("1")}});
    auto dc = std::make_shared<DriverId>();
    add_sensitive(
        d, "post", {SignalPart::whole(a)},
        [=](KernelState& st, uint32_t run) {
            if (run > 0) assign(st, *dc, logic("1"));  // zero delay: not allowed here
        },
        [=](ProcessDrivers& h) { *dc = h.add_driver_part(c, 0, 1); },
        ScriptedOptions{.postponed = true});
    auto later_ran = std::make_shared<bool>(false);
    add_sensitive(
        d, "post2", {SignalPart::whole(a)},
        [=](KernelState&, uint32_t run) { *later_ran = *later_ran || run > 0; }, {},
        ScriptedOptions{.postponed = true});
    Kernel k = build(std::move(d));
    auto r = run_until(k, UINT64_MAX, UINT64_MAX);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(),
              "postponed process post caused a delta cycle: a postponed process must not assign "
              "with zero delay");
    EXPECT_FALSE(*later_ran);  // the rest of the batch does not run
}

TEST(Cycle, PostponedProcessRunsOnceAfterTheLastDelta) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_int(d, "a");
    auto da = std::make_shared<DriverId>();
    // a counts 1..5 in delta cycles 1..5 at 1 ns.
    add_scripted(
        d, "counter",
        [=](KernelState& st, uint32_t run) {
            if (run == 0) return ProcessOutcome::after(kNs);
            if (run <= 5) {
                assign(st, *da, int_value(run));
                return ProcessOutcome::after(0);
            }
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) { *da = h.add_driver_part(a, 0, 8); });
    auto seen = std::make_shared<std::vector<std::pair<int64_t, uint32_t>>>();
    ProcessId post = add_sensitive(
        d, "post", {SignalPart::whole(a)},
        [=](KernelState& st, uint32_t run) {
            if (run > 0) seen->emplace_back(signal_value(st, a).as_int(), st.delta);
        },
        {}, ScriptedOptions{.postponed = true});
    Kernel k = build(std::move(d));
    auto rec = std::make_unique<ListRecorder>(true);
    ListRecorder* r = rec.get();
    k.state.recorders.push_back(RecorderSlot{0, std::move(rec)});
    k.state.record_deltas = true;
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    // Woken in delta 1, run once after delta 5, seeing the last value.
    EXPECT_EQ(*seen, (std::vector<std::pair<int64_t, uint32_t>>{{5, 5}}));
    // The recorders hear it alone, after the processes of the last delta.
    EXPECT_EQ(r->ran.back(), (std::vector<ProcessId>{post}));
}

TEST(Cycle, StopTimeLetsThePostponedProcessesOfTheLastStepRun) {
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    add_clock(d, clk);
    auto times = std::make_shared<std::vector<uint64_t>>();
    add_sensitive(
        d, "post", {SignalPart::whole(clk)},
        [=](KernelState& st, uint32_t run) {
            if (run > 0) times->push_back(st.now);
        },
        {}, ScriptedOptions{.postponed = true});
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k, 10 * kNs), RunOutcome::StopTime);
    EXPECT_EQ(*times, (std::vector<uint64_t>{5 * kNs, 10 * kNs}));
}

// Processes that log the order they run in; all are woken by one event.
struct OrderFixture {
    KernelDesign design = new_kernel_design();
    std::shared_ptr<std::vector<uint32_t>> ran = std::make_shared<std::vector<uint32_t>>();

    explicit OrderFixture(uint32_t count, std::vector<uint16_t> order_keys = {},
                          std::vector<std::optional<uint32_t>> unit_keys = {}) {
        SignalId go = add_logic(design, "go", "0");
        add_stimulus(design, "starter", go, {{kNs, logic("1")}});
        for (uint32_t i = 0; i < count; ++i) {
            ScriptedOptions o;
            if (i < order_keys.size()) o.order_key = order_keys[i];
            if (i < unit_keys.size()) o.unit_key = unit_keys[i];
            add_sensitive(
                design, fmt::format("p{}", i), {SignalPart::whole(go)},
                [log = ran, i](KernelState&, uint32_t run) {
                    if (run > 0) log->push_back(i);
                },
                {}, o);
        }
    }

    std::vector<uint32_t> run(OrderPolicy policy) {
        Kernel k = build(std::move(design));
        k.order_policy = policy;
        EXPECT_EQ(run_all(k), RunOutcome::Finished);
        return *ran;
    }
};

TEST(Cycle, ShuffleSeedsGiveRepeatableOrders) {
    const OrderPolicy seed0{OrderPolicyKind::Shuffle, 0}, seed1{OrderPolicyKind::Shuffle, 1};
    auto a = OrderFixture(8).run(seed0);
    auto b = OrderFixture(8).run(seed0);
    auto c = OrderFixture(8).run(seed1);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    std::sort(c.begin(), c.end());
    EXPECT_EQ(c, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(Cycle, OrderPoliciesAndOrderKeys) {
    EXPECT_EQ(OrderFixture(4).run({OrderPolicyKind::Reverse, 0}),
              (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_EQ(OrderFixture(4).run({OrderPolicyKind::Identity, 0}),
              (std::vector<uint32_t>{0, 1, 2, 3}));
    // ByKey: unit keys ascending, absent keys last, ties by identifier.
    EXPECT_EQ(OrderFixture(4, {}, {2, std::nullopt, 1, 1}).run({}),
              (std::vector<uint32_t>{2, 3, 0, 1}));
    // The order key dominates every policy.
    for (auto kind : {OrderPolicyKind::ByKey, OrderPolicyKind::Reverse, OrderPolicyKind::Identity,
                      OrderPolicyKind::Shuffle}) {
        auto order = OrderFixture(4, {1, 0, 1, 0}).run({kind, 7});
        ASSERT_EQ(order.size(), 4u);
        EXPECT_TRUE((order[0] == 1 || order[0] == 3) && (order[1] == 1 || order[1] == 3))
            << static_cast<int>(kind);
    }
}

TEST(Cycle, ManyProcessesWokenTogetherRunInOrderOnce) {
    // Enough processes woken in one cycle for the long-list ordering.
    std::vector<uint32_t> descending(200);
    for (uint32_t i = 0; i < 200; ++i) descending[i] = 199 - i;
    EXPECT_EQ(OrderFixture(200).run({OrderPolicyKind::Reverse, 0}), descending);
    auto shuffled = OrderFixture(200).run({OrderPolicyKind::Shuffle, 3});
    EXPECT_EQ(shuffled, OrderFixture(200).run({OrderPolicyKind::Shuffle, 3}));
    std::sort(shuffled.begin(), shuffled.end());
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(shuffled, descending);
}

TEST(Cycle, ProcessesWokenInRunsRunInRankOrderOnce) {
    // 80 processes watch signals that all change at 1 ns; the wake-up lists them by signal, so
    // the woken list comes in runs: two equal runs, a rotated run, two interleaved runs, three
    // runs. Each process runs once, in rank order.
    struct Case {
        const char* name;
        uint32_t signals;
        bool all;        // every process watches every signal
        uint32_t shift;  // else process j watches signal (j + shift) % signals
        OrderPolicyKind policy;
    };
    constexpr uint32_t n = 80;
    const Case cases[] = {
        {"both", 2, true, 0, OrderPolicyKind::ByKey},
        {"both reversed", 2, true, 0, OrderPolicyKind::Reverse},
        {"rotated", n, false, 1, OrderPolicyKind::ByKey},
        {"rotated back", n, false, n - 1, OrderPolicyKind::ByKey},
        {"interleaved", 2, false, 0, OrderPolicyKind::ByKey},
        {"three runs", 3, false, 0, OrderPolicyKind::ByKey},
    };
    for (const Case& c : cases) {
        KernelDesign d = new_kernel_design();
        std::vector<SignalId> sig;
        for (uint32_t i = 0; i < c.signals; ++i)
            sig.push_back(add_logic(d, fmt::format("s{}", i), "0"));
        auto ran = std::make_shared<std::vector<uint32_t>>();
        for (uint32_t j = 0; j < n; ++j) {
            std::vector<SignalPart> parts;
            for (uint32_t i = 0; i < c.signals; ++i)
                if (c.all || i == (j + c.shift) % c.signals)
                    parts.push_back(SignalPart::whole(sig[i]));
            add_sensitive(d, fmt::format("p{}", j), parts, [=](KernelState&, uint32_t run) {
                if (run > 0) ran->push_back(j);
            });
        }
        for (uint32_t i = 0; i < c.signals; ++i)
            add_stimulus(d, fmt::format("go{}", i), sig[i], {{kNs, logic("1")}});
        Kernel k = build(std::move(d));
        k.order_policy = {c.policy, 0};
        ASSERT_EQ(run_all(k), RunOutcome::Finished) << c.name;
        std::vector<uint32_t> expected(n);
        for (uint32_t j = 0; j < n; ++j)
            expected[j] = c.policy == OrderPolicyKind::Reverse ? n - 1 - j : j;
        EXPECT_EQ(*ran, expected) << c.name;
    }
}

TEST(Cycle, ManyTimeoutsDueTogether) {
    // 300 timeouts, a third at 5 ns and the rest at 7 ns, pushed interleaved: more than the
    // queue hands out one by one.
    KernelDesign d = new_kernel_design();
    auto ran = std::make_shared<std::vector<std::pair<uint64_t, int>>>();
    for (int i = 0; i < 300; ++i) {
        add_scripted(d, fmt::format("p{}", i), [=](KernelState& st, uint32_t run) {
            if (run == 0) return ProcessOutcome::after(i % 3 == 0 ? 5 * kNs : 7 * kNs);
            ran->emplace_back(st.now, i);
            return ProcessOutcome::forever();
        });
    }
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    ASSERT_EQ(ran->size(), 300u);
    for (size_t j = 0; j < 100; ++j) EXPECT_EQ((*ran)[j], std::make_pair(5 * kNs, int(3 * j)));
    for (size_t j = 100; j < 300; ++j) EXPECT_EQ((*ran)[j].first, 7 * kNs);
    EXPECT_TRUE(std::is_sorted(ran->begin() + 100, ran->end()));
    EXPECT_EQ(k.state.time_steps, 2u);
}

TEST(Cycle, ChangingThePolicyBetweenCallsTakesEffect) {
    OrderFixture f(3);
    Kernel k = build(std::move(f.design));
    EXPECT_EQ(run_all(k, 0), RunOutcome::StopTime);
    k.order_policy = {OrderPolicyKind::Reverse, 0};
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(*f.ran, (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(k.order_built.policy, static_cast<uint64_t>(OrderPolicyKind::Reverse));
}

TEST(Cycle, ProcessSensitiveToTwoSignalsRunsOncePerCycle) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "a", "0");
    SignalId b = add_logic(d, "b", "0");
    add_stimulus(d, "sa", a, {{kNs, logic("1")}});
    add_stimulus(d, "sb", b, {{kNs, logic("1")}});
    ProcessId p = add_sensitive(d, "both", {SignalPart::whole(a), SignalPart::whole(b)}, {});
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(scripted(k, p).runs(), 2u);  // initialisation and once at 1 ns
    EXPECT_EQ(k.state.events, 2u);
}

// A process with `a` on its sensitivity list that waits with `outcome` after every run.
ProcessId add_watcher_waiting(KernelDesign& d, std::string name, SignalId a,
                              std::function<ProcessOutcome(uint32_t set, uint32_t run)> outcome) {
    auto set = std::make_shared<uint32_t>();
    return add_scripted(
        d, std::move(name), [=](KernelState&, uint32_t run) { return outcome(*set, run); },
        [=](ProcessDrivers& h) {
            *set = h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
            h.set_static_sensitivity(*set);
        });
}

TEST(Cycle, WatchersThatDoNotWaitOnTheirListStayAsleep) {
    // Four watchers of a: one waits on its list, one waits for 5 ns, one forever, one waits on
    // its list once and then forever. Events on a at 1 and 2 ns run only those that wait on
    // it; nothing else counts them as run.
    for (const bool timed : {false, true}) {
        KernelDesign d = new_kernel_design();
        const SignalId a = add_logic(d, "a", "0");
        add_stimulus(d, "src", a, {{kNs, logic("1")}, {2 * kNs, logic("0")}});
        const ProcessId sens = add_watcher_waiting(
            d, "sens", a, [](uint32_t set, uint32_t) { return ProcessOutcome::on(set); });
        const ProcessId later = add_watcher_waiting(d, "later", a, [](uint32_t, uint32_t run) {
            return run == 0 ? ProcessOutcome::after(5 * kNs) : ProcessOutcome::forever();
        });
        const ProcessId asleep = add_watcher_waiting(
            d, "asleep", a, [](uint32_t, uint32_t) { return ProcessOutcome::forever(); });
        const ProcessId once = add_watcher_waiting(d, "once", a, [](uint32_t set, uint32_t run) {
            return run == 0 ? ProcessOutcome::on(set) : ProcessOutcome::forever();
        });
        Kernel k = build(std::move(d));
        if (timed) k.state.process_times.emplace();
        auto rec = std::make_unique<ListRecorder>(true);
        ListRecorder* r = rec.get();
        k.state.recorders.push_back(RecorderSlot{0, std::move(rec)});
        k.state.record_deltas = true;
        EXPECT_EQ(run_all(k), RunOutcome::Finished);
        EXPECT_EQ(scripted(k, sens).runs(), 3u) << timed;
        EXPECT_EQ(scripted(k, later).runs(), 2u) << timed;
        EXPECT_EQ(scripted(k, asleep).runs(), 1u) << timed;
        EXPECT_EQ(scripted(k, once).runs(), 2u) << timed;
        EXPECT_EQ(k.state.activations, 5u + 4u) << timed;
        ASSERT_EQ(r->ran.size(), 5u) << timed;  // immediate, initialisation, 1, 2 and 5 ns
        EXPECT_EQ(r->ran[2], (std::vector<ProcessId>{sens, once})) << timed;
        EXPECT_EQ(r->ran[3], (std::vector<ProcessId>{sens})) << timed;
        EXPECT_EQ(r->ran[4], (std::vector<ProcessId>{later})) << timed;
    }
}

TEST(Cycle, DeltaLimitNamesOnlyTheProcessesThatRan) {
    KernelDesign d = new_kernel_design();
    const SignalId a = add_logic(d, "a", "0");
    auto da = std::make_shared<DriverId>();
    add_sensitive(
        d, "osc", {SignalPart::whole(a)},
        [=](KernelState& st, uint32_t) {
            assign(st, *da, ValueBuf::from_bytes({flip(signal_value(st, a)[0])}));
        },
        [=](ProcessDrivers& h) { *da = h.add_driver_part(a, 0, 1); });
    add_watcher_waiting(d, "asleep", a,
                        [](uint32_t, uint32_t) { return ProcessOutcome::forever(); });
    Kernel k = build(std::move(d));
    auto r = run_until(k, UINT64_MAX, UINT64_MAX);
    ASSERT_FALSE(r.has_value());
    const auto& e = std::get<KernelError::DeltaLimit>(r.error().detail);
    EXPECT_EQ(e.processes, (std::vector<std::string>{"osc"}));
}

TEST(Cycle, TimeoutsAndStaleTimeouts) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "a", "0");
    add_stimulus(d, "src", a, {{5 * kNs, logic("1")}});
    auto resumed = std::make_shared<std::vector<uint64_t>>();
    auto set = std::make_shared<uint32_t>();
    // Waits on a for 10 ns: the event at 5 ns resumes it and the timeout at 10 ns goes stale.
    add_scripted(
        d, "waiter",
        [=](KernelState& st, uint32_t run) {
            if (run > 0) resumed->push_back(st.now);
            if (run == 0) return ProcessOutcome::on_for(*set, 10 * kNs);
            if (run == 1) return ProcessOutcome::after(0);
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) {
            *set = h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
        });
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k, 5 * kNs), RunOutcome::StopTime);
    EXPECT_EQ(*resumed, (std::vector<uint64_t>{5 * kNs, 5 * kNs}));  // then the zero wait
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(resumed->size(), 2u);
    EXPECT_EQ(k.state.now, 10 * kNs);  // the stale entry's cycle still happens
}

TEST(Cycle, SameTimeTimeoutsResumeInRankOrder) {
    KernelDesign d = new_kernel_design();
    auto ran = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 3; ++i) {
        // All due at 3 ns, p2's entry pushed first.
        add_scripted(d, fmt::format("p{}", i), [=](KernelState&, uint32_t run) {
            if (run == 0) return ProcessOutcome::after(i == 2 ? 3 * kNs : kNs);
            if (run == 1 && i != 2) return ProcessOutcome::after(2 * kNs);
            ran->push_back(i);
            return ProcessOutcome::forever();
        });
    }
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(*ran, (std::vector<int>{0, 1, 2}));
}

TEST(Cycle, WaitPastTimeHighNeverResumes) {
    KernelDesign d = new_kernel_design();
    ProcessId p = add_scripted(
        d, "sleeper", [](KernelState&, uint32_t) { return ProcessOutcome::after(kTimeHigh - 1); });
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k, 10), RunOutcome::StopTime);
    EXPECT_EQ(scripted(k, p).runs(), 1u);
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(scripted(k, p).runs(), 2u);  // at TIME'HIGH - 1; the next wait ends after TIME'HIGH
    EXPECT_EQ(k.state.now, kTimeHigh - 1);
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(scripted(k, p).runs(), 2u);
    EXPECT_EQ(k.state.now, kTimeHigh - 1);
}

TEST(Cycle, FailureReportStopsAtTheNextCycle) {
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    add_clock(d, clk);
    add_scripted(d, "checker", [](KernelState& st, uint32_t run) {
        if (run == 1) push_report(st, Severity::Failure, "boom", "tb.vhd:3");
        return ProcessOutcome::after(7 * kNs);
    });
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Stopped);
    EXPECT_EQ(k.state.now, 7 * kNs);
    ASSERT_EQ(k.state.reports.size(), 1u);
    EXPECT_EQ(format_report_entry(k.state.reports[0]), "7 ns (delta 0) tb.vhd:3: failure: boom");
    EXPECT_EQ(k.state.reports[0].process, "checker");
    EXPECT_EQ(run_all(k), RunOutcome::Stopped);
    EXPECT_EQ(k.state.now, 7 * kNs);
}

TEST(Cycle, ImmediateChainSettlesInOneCycle) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_int(d, "a"), b = add_int(d, "b"), c = add_int(d, "c");
    add_stimulus(d, "src", a, {{kNs, int_value(7)}});
    // b <= a + 1 and c <= b + 1 as immediate processes, c's first so that rank order alone
    // would not settle them; "reader" is an ordinary process of c.
    auto copy = [&](SignalId from, SignalId to, std::string name) {
        auto drv = std::make_shared<DriverId>();
        add_sensitive(
            d, std::move(name), {SignalPart::whole(from)},
            [=](KernelState& st, uint32_t) {
                assign(st, *drv, int_value(signal_value(st, from).as_int() + 1));
            },
            [=](ProcessDrivers& h) { *drv = h.add_driver_part(to, 0, 8); },
            ScriptedOptions{.immediate = true});
    };
    copy(b, c, "b2c");
    copy(a, b, "a2b");
    auto seen = std::make_shared<std::vector<std::pair<int64_t, uint32_t>>>();
    add_sensitive(d, "reader", {SignalPart::whole(c)}, [=](KernelState& st, uint32_t run) {
        if (run > 0) seen->emplace_back(signal_value(st, c).as_int(), st.delta);
    });
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(value_of(k, c).as_int(), 9);
    // The reader ran in the very cycle in which a changed, and saw the settled c.
    EXPECT_EQ(*seen, (std::vector<std::pair<int64_t, uint32_t>>{{9, 0}}));
    EXPECT_EQ(k.state.delta_cycles, 0u);
}

TEST(Cycle, RecordersHearCyclesProcessesAndChanges) {
    KernelDesign d = new_kernel_design();
    SignalId a = add_logic(d, "a", "0");
    ProcessId src = add_stimulus(d, "src", a, {{kNs, logic("1")}});
    ProcessId watch = add_sensitive(d, "watch", {SignalPart::whole(a)}, {});
    Kernel k = build(std::move(d));
    auto rec = std::make_unique<ListRecorder>(true);
    ListRecorder* r = rec.get();
    k.state.recorders.push_back(RecorderSlot{0, std::move(rec)});
    k.state.record_deltas = true;
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(r->cycles, (std::vector<std::pair<uint64_t, uint32_t>>{{0, 0}, {kNs, 0}}));
    ASSERT_EQ(r->ran.size(), 3u);
    EXPECT_TRUE(r->ran[0].empty());  // the immediate processes: none
    EXPECT_EQ(r->ran[1], (std::vector<ProcessId>{src, watch}));
    EXPECT_EQ(r->ran[2], (std::vector<ProcessId>{watch}));
    ASSERT_EQ(r->changes.size(), 2u);  // the initial value, then the event
    EXPECT_EQ(r->changes[1].time, kNs);
    EXPECT_EQ(r->changes[1].bytes, (std::vector<uint8_t>{std_logic::L1}));
}

TEST(Cycle, RecordersHearWhatImmediateProcessesDriveAtTheStart) {
    // b <= a + 1 as an immediate process: b's value at time 0 is 8, not its initial 0.
    KernelDesign d = new_kernel_design();
    SignalId a = add_int(d, "a", 7), b = add_int(d, "b");
    auto drv = std::make_shared<DriverId>();
    add_sensitive(
        d, "a2b", {SignalPart::whole(a)},
        [=](KernelState& st, uint32_t) {
            assign(st, *drv, int_value(signal_value(st, a).as_int() + 1));
        },
        [=](ProcessDrivers& h) { *drv = h.add_driver_part(b, 0, 8); },
        ScriptedOptions{.immediate = true});
    Kernel k = build(std::move(d));
    auto rec = std::make_unique<ListRecorder>();
    ListRecorder* r = rec.get();
    k.state.recorders.push_back(RecorderSlot{0, std::move(rec)});
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    ASSERT_FALSE(r->changes.empty());
    const auto& last = r->changes.back();
    EXPECT_EQ(last.time, 0u);
    EXPECT_EQ(last.signal, b);
    const ValueBuf eight = int_value(8);
    EXPECT_EQ(last.bytes, std::vector<uint8_t>(eight.bytes().begin(), eight.bytes().end()));
}

TEST(Cycle, RecordersHearTheChangesOfACycleBySignal) {
    // Single-driver signals (the update shortcut) around a resolved one with two drivers, all
    // driven in reverse order in one delta cycle.
    KernelDesign d = new_kernel_design();
    std::vector<SignalId> s;
    for (int i = 0; i < 5; ++i) s.push_back(add_logic(d, fmt::format("s{}", i), "0", i == 2));
    auto drivers = std::make_shared<std::vector<DriverId>>();
    add_scripted(
        d, "drive",
        [=](KernelState& st, uint32_t run) {
            if (run == 0) return ProcessOutcome::after(kNs);
            if (run == 1)
                for (DriverId drv : *drivers) assign(st, drv, logic("1"));
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) {
            for (int i = 4; i >= 0; --i) drivers->push_back(h.add_driver_part(s[i], 0, 1));
        });
    add_idle(d, "hold", [&](ProcessDrivers& h) { h.add_driver_part(s[2], 0, 1); });  // '0'
    Kernel k = build(std::move(d));
    auto rec = std::make_unique<ListRecorder>();
    ListRecorder* r = rec.get();
    k.state.recorders.push_back(RecorderSlot{0, std::move(rec)});
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    std::vector<SignalId> order;
    for (const auto& c : r->changes) {
        if (c.time != kNs) continue;
        order.push_back(c.signal);
        uint8_t v = c.signal == s[2] ? std_logic::X : std_logic::L1;
        EXPECT_EQ(c.bytes, (std::vector<uint8_t>{v})) << idx(c.signal);
    }
    EXPECT_EQ(order, s);
    // All in one call.
    size_t calls = 0;
    for (const auto& [time, count] : r->batches) {
        if (time != kNs) continue;
        calls += 1;
        EXPECT_EQ(count, s.size());
    }
    EXPECT_EQ(calls, 1u);
}

TEST(Cycle, ObserverIsCalledAfterEveryCycle) {
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    add_clock(d, clk);
    Kernel k = build(std::move(d));
    int calls = 0;
    k.observer = [&](std::span<std::unique_ptr<KernelProcess>> bodies) {
        EXPECT_EQ(bodies.size(), 1u);
        ++calls;
    };
    EXPECT_EQ(run_all(k, 20 * kNs), RunOutcome::StopTime);
    EXPECT_EQ(calls, 4);
}

TEST(Cycle, ResolutionFailureEndsTheCall) {
    struct Failing : Resolver {
        std::expected<ValueBuf, std::string> resolve(std::span<const ValueBuf>) override {
            return std::unexpected(std::string("no way"));
        }
    };
    KernelDesign d = new_kernel_design();
    SignalId s = add_int(d, "s");
    add_idle(d, "p", [&](ProcessDrivers& h) { h.add_driver_part(s, 0, 8); });
    d.resolvers.try_emplace(s, std::make_shared<Failing>());
    Kernel k = build(std::move(d));
    auto r = run_until(k, UINT64_MAX, 0);  // the initial driving value already fails
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "the resolution function of s failed: no way");
}

TEST(Cycle, ResolverReportsAreFlushedInTheCycle) {
    struct Summing : Resolver {
        std::expected<ValueBuf, std::string> resolve(std::span<const ValueBuf> v) override {
            int64_t sum = 0;
            for (const ValueBuf& b : v) sum += b.as_int();
            return ValueBuf::from_int(sum);
        }
    };
    KernelDesign d = new_kernel_design();
    SignalId s = add_int(d, "s");
    add_stimulus(d, "p1", s, {{kNs, int_value(2)}});
    add_stimulus(d, "p2", s, {{kNs, int_value(3)}});
    d.resolvers.try_emplace(s, std::make_shared<Summing>());
    Kernel k = build(std::move(d));
    int flushes = 0;
    k.report_sink = [&] {
        ++flushes;
        ReportEntry e;
        e.message = "from the function";
        e.plain = true;
        return std::vector<ReportEntry>{e};
    };
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(value_of(k, s).as_int(), 5);
    EXPECT_EQ(flushes, 2);  // at initialisation and after the update at 1 ns
    ASSERT_EQ(k.state.reports.size(), 2u);
    EXPECT_EQ(k.state.reports[1].time, kNs);
    EXPECT_EQ(k.state.reports[1].process, "");  // no process runs at the flush
}

TEST(Cycle, ADriverWithTooManyPendingTransactionsEndsTheRun) {
    // A stimulus that schedules `steps` transport transactions at once, under a limit of 16.
    struct Case {
        uint32_t steps;
        bool fails;
    };
    for (const Case c : {Case{16, false}, Case{17, true}, Case{40, true}}) {
        KernelDesign d = new_kernel_design();
        SignalId s = add_int(d, "/top/s");
        std::vector<Step> steps;
        for (uint32_t i = 1; i <= c.steps; ++i)
            steps.push_back(Step{i * kNs, ValueBuf::from_int(i)});
        add_stimulus(d, "/top/stim", s, std::move(steps));
        Kernel k = build(std::move(d));
        k.state.ring_limit.transactions = 16;
        auto r = run_until(k, UINT64_MAX, UINT64_MAX);
        ASSERT_EQ(r.has_value(), !c.fails) << c.steps;
        if (!c.fails) {
            EXPECT_EQ(k.state.now, c.steps * kNs);
            continue;
        }
        EXPECT_EQ(r.error().message(),
                  "the driver of signal /top/s in process /top/stim holds more than 16 pending "
                  "transactions at 0: does it schedule transactions without end ahead of the "
                  "time?")
            << c.steps;
    }
}

}  // namespace
}  // namespace vexa::kernel
