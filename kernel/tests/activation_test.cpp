#include <gtest/gtest.h>

#include "kernel/activation.h"
#include "kernel/kernel.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

// Two processes, signals a and b, and the sets {a} (static of p0), {b}, {a, b} and {a[0:1),
// a[2:4)} (a range set on one signal); p1 is immediate.
struct WaitFixture {
    SignalId a, b;
    ProcessId p0{0}, p1{1};
    uint32_t set_a = 0, set_b = 0, set_ab = 0, set_parts = 0;
    Kernel k;  // last: make() fills the members above

    WaitFixture() : k(make()) {}

    Kernel make() {
        KernelDesign d = new_kernel_design();
        a = add_logic(d, "a", "0000");
        b = add_logic(d, "b", "0");
        add_idle(d, "p0", [&](ProcessDrivers& h) {
            set_a = h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
            h.set_static_sensitivity(set_a);
            set_b = h.add_sensitivity_set(std::vector{SignalPart::whole(b)});
            set_ab = h.add_sensitivity_set(std::vector{SignalPart::whole(a), SignalPart::whole(b)});
            set_parts = h.add_sensitivity_set(
                std::vector{SignalPart::range(a, 0, 1), SignalPart::range(a, 2, 4)});
        });
        add_scripted(
            d, "p1", [](KernelState&, uint32_t) { return ProcessOutcome::forever(); }, {},
            ScriptedOptions{.immediate = true});
        return build(std::move(d));
    }

    std::span<const WaitEntry> wait_watchers(SignalId s) {
        return kernel::wait_watchers(k.state, s);
    }
    const ProcessWait& wait(ProcessId p) { return k.state.waits[idx(p)]; }
    bool waiting(ProcessId p) { return k.state.waits[idx(p)].waiting != 0; }
};

TEST(Activation, WaitOnTheSensitivityListRegistersNothing) {
    WaitFixture f;
    register_outcome(f.k.state, f.p0, ProcessOutcome::on(f.set_a));
    EXPECT_TRUE(f.waiting(f.p0));
    EXPECT_FALSE(f.wait(f.p0).wait_set);
    EXPECT_TRUE(f.wait_watchers(f.a).empty());
    EXPECT_EQ(static_watchers(f.k.state, f.a).size(), 1u);  // the permanent static entry
}

TEST(Activation, DynamicSetsAreRegisteredKeptAndRemoved) {
    WaitFixture f;
    KernelState& st = f.k.state;
    register_outcome(st, f.p0, ProcessOutcome::on(f.set_ab));
    EXPECT_EQ(f.wait(f.p0).wait_set, f.set_ab);
    ASSERT_EQ(f.wait_watchers(f.a).size(), 1u);
    ASSERT_EQ(f.wait_watchers(f.b).size(), 1u);
    EXPECT_EQ(f.wait_watchers(f.b)[0].process, f.p0);

    // Waiting on the same set again keeps one entry per part.
    register_outcome(st, f.p0, ProcessOutcome::on(f.set_ab));
    EXPECT_EQ(f.wait_watchers(f.a).size(), 1u);
    EXPECT_EQ(f.wait_watchers(f.b).size(), 1u);

    // Another process's entries stay when p0 changes its set.
    register_outcome(st, f.p1, ProcessOutcome::on(f.set_b));
    register_outcome(st, f.p0, ProcessOutcome::on(f.set_parts));
    EXPECT_EQ(f.wait(f.p0).wait_set, f.set_parts);
    ASSERT_EQ(f.wait_watchers(f.b).size(), 1u);
    EXPECT_EQ(f.wait_watchers(f.b)[0].process, f.p1);
    // Two parts of one signal give two entries.
    ASSERT_EQ(f.wait_watchers(f.a).size(), 2u);
    EXPECT_EQ(f.wait_watchers(f.a)[0].range_flag, 1u);
    EXPECT_EQ(f.wait_watchers(f.a)[1].lo, 2u);
    EXPECT_EQ(f.wait_watchers(f.a)[1].hi, 4u);

    // Back on the sensitivity list (with a timeout): the dynamic entries go.
    register_outcome(st, f.p0, ProcessOutcome::on_for(f.set_a, 5));
    EXPECT_FALSE(f.wait(f.p0).wait_set);
    EXPECT_TRUE(f.wait_watchers(f.a).empty());
    EXPECT_TRUE(f.waiting(f.p0));
    EXPECT_EQ(st.timers.size(), 1u);

    // Waiting forever unregisters and stops waiting.
    register_outcome(st, f.p1, ProcessOutcome::forever());
    EXPECT_FALSE(f.wait(f.p1).wait_set);
    EXPECT_TRUE(f.wait_watchers(f.b).empty());
    EXPECT_FALSE(f.waiting(f.p1));
}

TEST(Activation, ImmediateWaitersMarkTheirSignals) {
    WaitFixture f;
    EXPECT_FALSE(signal_immediate_reader(f.k.state, f.k.state.signals[idx(f.b)]));
    register_outcome(f.k.state, f.p0, ProcessOutcome::on(f.set_b));
    EXPECT_FALSE(signal_immediate_reader(f.k.state, f.k.state.signals[idx(f.b)]));
    register_outcome(f.k.state, f.p1, ProcessOutcome::on(f.set_b));
    EXPECT_TRUE(signal_immediate_reader(f.k.state, f.k.state.signals[idx(f.b)]));
}

// The inline registration of the cycle leaves every wait as the general one does: the static
// set again after other sets, timeouts and forever, and sets of a process without a static set.
TEST(Activation, InlineRegistrationMatchesTheGeneralOne) {
    WaitFixture inline_f, general_f;
    const WaitFixture& f = inline_f;  // the set ids are the same in both
    const std::vector<std::pair<ProcessId, ProcessOutcome>> steps = {
        {f.p0, ProcessOutcome::on(f.set_a)},      {f.p0, ProcessOutcome::on(f.set_b)},
        {f.p0, ProcessOutcome::on(f.set_a)},      {f.p0, ProcessOutcome::on_for(f.set_a, 5)},
        {f.p0, ProcessOutcome::on(f.set_ab)},     {f.p0, ProcessOutcome::forever()},
        {f.p0, ProcessOutcome::on(f.set_a)},      {f.p0, ProcessOutcome::after(3)},
        {f.p0, ProcessOutcome::on(f.set_a)},      {f.p1, ProcessOutcome::on(f.set_b)},
        {f.p1, ProcessOutcome::on(f.set_b)},      {f.p1, ProcessOutcome::on(f.set_a)},
        {f.p1, ProcessOutcome::forever()},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto [p, outcome] = steps[i];
        // As the cycle does: the process stops waiting, runs and registers.
        KernelState& st = inline_f.k.state;
        ProcessWait& w = st.waits[idx(p)];
        stop_waiting(st, w, idx(p));
        register_wait(st, p, outcome);
        stop_waiting(general_f.k.state, general_f.k.state.waits[idx(p)], idx(p));
        register_outcome(general_f.k.state, p, outcome);
        for (ProcessId q : {f.p0, f.p1}) {
            const ProcessWait &a = inline_f.wait(q), &b = general_f.wait(q);
            EXPECT_EQ(a.waiting, b.waiting);
            EXPECT_EQ(a.wait_set, b.wait_set);
            EXPECT_EQ(a.timed, b.timed);
        }
        for (SignalId s : {f.a, f.b})
            EXPECT_EQ(inline_f.wait_watchers(s).size(), general_f.wait_watchers(s).size());
        EXPECT_EQ(inline_f.k.state.timers.size(), general_f.k.state.timers.size());
    }
    // No set has the id of an absent index.
    EXPECT_THROW((void)ProcessOutcome::on(UINT32_MAX), InternalError);
}

TEST(Activation, TimeoutsZeroWaitsAndSaturation) {
    WaitFixture f;
    KernelState& st = f.k.state;
    st.now = 100;
    st.processes[0].token = 4;
    register_outcome(st, f.p0, ProcessOutcome::after(0));
    EXPECT_TRUE(st.timers.empty());
    ASSERT_EQ(st.next_delta_wakeups.size(), 1u);
    EXPECT_EQ(st.next_delta_wakeups[0].token, 4u);
    EXPECT_FALSE(f.waiting(f.p0));

    register_outcome(st, f.p0, ProcessOutcome::after(UINT64_MAX - 50));
    register_outcome(st, f.p1, ProcessOutcome::after(7));
    ASSERT_EQ(st.timers.size(), 2u);
    TimerEntry first = st.timers.pop();
    EXPECT_EQ(first.due, 107u);
    EXPECT_EQ(first.kind, 1u);
    EXPECT_EQ(first.index, 1u);
    EXPECT_EQ(st.timers.pop().due, kNever);
    EXPECT_EQ(st.timer_seq, 2u);
}

TEST(Activation, RunProcessCountsAndSetsTheTrigger) {
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    auto seen = std::make_shared<std::vector<uint32_t>>();
    auto trig = std::make_shared<uint32_t>();
    ProcessId p = add_scripted(
        d, "p",
        [=](KernelState& st, uint32_t) {
            seen->push_back(idx(st.current_process));
            set_wait_trigger(st, OptionalIndex());  // a body may drop it
            return ProcessOutcome::after(3);
        },
        [=](ProcessDrivers& h) {
            *trig = h.intern_trigger(Trigger::edge(clk, true));
            h.set_process_trigger(*trig);
        });
    Kernel k = build(std::move(d));
    k.state.process_times.emplace();
    run_process(k.state, k.bodies, p);
    EXPECT_EQ(*seen, (std::vector<uint32_t>{idx(p)}));
    EXPECT_EQ(k.state.current_process, kNoProcess);  // nobody runs after the run
    EXPECT_EQ(k.state.activations, 1u);
    EXPECT_FALSE(k.state.waits[idx(p)].trigger);
    ASSERT_EQ(k.state.process_times->size(), 1u);
    EXPECT_EQ((*k.state.process_times)[0].activations, 1u);
    run_process(k.state, k.bodies, p);
    EXPECT_EQ((*k.state.process_times)[0].activations, 2u);
    // The activation restores the default trigger before the body runs.
    k.bodies[idx(p)] = std::make_unique<ScriptedProcess>([=](KernelState& st, uint32_t) {
        EXPECT_EQ(st.waits[0].trigger, *trig);
        return ProcessOutcome::forever();
    });
    run_process(k.state, k.bodies, p);
    EXPECT_EQ(k.state.timers.size(), 2u);
}

// What a body hands the kernel in a later run, woken by an event, is checked: a trigger that does
// not exist, and a set that does not exist from a process with a dynamic wait or a static set.
TEST(Activation, ABodysBadTriggerOrSetIsAnInternalError) {
    enum class Bad { Trigger, SetAfterDynamicWait, SetWithStaticSet };
    for (Bad bad : {Bad::Trigger, Bad::SetAfterDynamicWait, Bad::SetWithStaticSet}) {
        KernelDesign d = new_kernel_design();
        SignalId a = add_logic(d, "a", "0");
        add_stimulus(d, "stim", a, {{1, logic("1")}});
        auto set = std::make_shared<uint32_t>();
        add_scripted(
            d, "p",
            [=](KernelState& st, uint32_t run) {
                if (run == 0) return ProcessOutcome::on(*set);
                if (bad == Bad::Trigger) {
                    set_wait_trigger(st, 7);
                    return ProcessOutcome::on(*set);
                }
                return ProcessOutcome::on(UINT32_MAX);
            },
            [=](ProcessDrivers& h) {
                *set = h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
                if (bad != Bad::SetAfterDynamicWait) h.set_static_sensitivity(*set);
            });
        Kernel k = build(std::move(d));
        EXPECT_THROW((void)run_until(k, UINT64_MAX, UINT64_MAX), InternalError)
            << static_cast<int>(bad);
    }
}

TEST(Activation, ProcessOrderPolicies) {
    KernelDesign d = new_kernel_design();
    for (int i = 0; i < 6; ++i)
        add_scripted(
            d, "p", [](KernelState&, uint32_t) { return ProcessOutcome::forever(); }, {},
            ScriptedOptions{.order_key = static_cast<uint16_t>(i == 4 ? 0 : 1),
                            .unit_key = static_cast<uint32_t>(10 - i)});
    Kernel k = build(std::move(d));
    process_order(k);
    // ByKey: p4 (order key 0) first, then unit keys 10 - i ascending.
    EXPECT_EQ(k.rank_order, (std::vector<uint32_t>{4, 5, 3, 2, 1, 0}));
    for (uint32_t j = 0; j < 6; ++j) EXPECT_EQ(k.process_rank[k.rank_order[j]], j);
    EXPECT_EQ(k.order_built.count, 6u);

    k.order_policy = {OrderPolicyKind::Shuffle, 0};
    process_order(k);
    auto seed0 = k.rank_order;
    process_order(k);
    EXPECT_EQ(k.rank_order, seed0);
    k.order_policy.seed = 1;
    process_order(k);
    EXPECT_NE(k.rank_order, seed0);
    EXPECT_EQ(k.rank_order[0], 4u);
    EXPECT_EQ(k.order_built.seed, 1u);
}

TEST(Activation, TriggersWakeOnlyWhenTheyHold) {
    // p_edge waits on clk with a rising-edge trigger; p_level on clk with the level trigger
    // en = '1'; p_none has a trigger without tests and is never woken through it.
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    SignalId en = add_logic(d, "en", "0");
    add_stimulus(d, "clock", clk,
                 {{1, logic("1")}, {2, logic("0")}, {3, logic("1")}, {4, logic("0")}});
    add_stimulus(d, "enable", en, {{3, logic("1")}});
    auto times = [] { return std::make_shared<std::vector<uint64_t>>(); };
    auto edge = times(), level = times(), none = times();
    auto add = [&](std::string name, std::shared_ptr<std::vector<uint64_t>> log, Trigger t) {
        add_sensitive(
            d, std::move(name), {SignalPart::whole(clk)},
            [=](KernelState& st, uint32_t run) {
                if (run > 0) log->push_back(st.now);
            },
            [t](ProcessDrivers& h) { h.set_process_trigger(h.intern_trigger(t)); });
    };
    add("edge", edge, Trigger::edge(clk, true));
    add("level", level, Trigger::level(en, std_logic::L1));
    add("none", none, Trigger::any({}));
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(*edge, (std::vector<uint64_t>{1, 3}));
    EXPECT_EQ(*level, (std::vector<uint64_t>{3, 4}));
    EXPECT_TRUE(none->empty());
}

TEST(Activation, ProcessesSharingATriggerWakeTogetherAndOneMayChangeItsOwn) {
    // Six processes wait on clk with a rising-edge trigger, or with none; the third sets a
    // falling-edge trigger in each run and from then on wakes on falling edges only.
    for (const bool rising : {true, false}) {
        KernelDesign d = new_kernel_design();
        SignalId clk = add_logic(d, "clk", "0");
        add_stimulus(d, "clock", clk,
                     {{1, logic("1")}, {2, logic("0")}, {3, logic("1")}, {4, logic("0")}});
        std::vector<std::shared_ptr<std::vector<uint64_t>>> logs;
        auto falling = std::make_shared<uint32_t>();
        for (int i = 0; i < 6; ++i) {
            auto log = std::make_shared<std::vector<uint64_t>>();
            logs.push_back(log);
            const bool changes = i == 2;
            add_sensitive(
                d, "ff" + std::to_string(i), {SignalPart::whole(clk)},
                [=](KernelState& st, uint32_t run) {
                    if (run > 0) log->push_back(st.now);
                    if (changes) set_wait_trigger(st, *falling);
                },
                [=](ProcessDrivers& h) {
                    if (rising) h.set_process_trigger(h.intern_trigger(Trigger::edge(clk, true)));
                    *falling = h.intern_trigger(Trigger::edge(clk, false));
                });
        }
        Kernel k = build(std::move(d));
        EXPECT_EQ(k.state.trigger_groups.size(), 1u);
        EXPECT_EQ(run_all(k), RunOutcome::Finished);
        const std::vector<uint64_t> others =
            rising ? std::vector<uint64_t>{1, 3} : std::vector<uint64_t>{1, 2, 3, 4};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(*logs[i], i == 2 ? (std::vector<uint64_t>{2, 4}) : others)
                << i << " " << rising;
    }
}

TEST(Activation, ProcessesSharingATriggerRunInRankOrder) {
    // Six processes wait on a rising edge of clk (one trigger group), or with `untriggered` on
    // any clk event (a group without a trigger), and, with `plain`, a seventh without a trigger
    // wakes on every clk event as well. Every policy runs them in rank order.
    struct Case {
        OrderPolicy policy;
        bool plain;
        bool untriggered = false;
    };
    const Case cases[] = {{{OrderPolicyKind::ByKey, 0}, false},
                          {{OrderPolicyKind::Reverse, 0}, false},
                          {{OrderPolicyKind::Shuffle, 5}, false},
                          {{OrderPolicyKind::ByKey, 0}, true},
                          {{OrderPolicyKind::Reverse, 0}, true},
                          {{OrderPolicyKind::ByKey, 0}, false, true},
                          {{OrderPolicyKind::Reverse, 0}, true, true},
                          {{OrderPolicyKind::Shuffle, 5}, true, true}};
    for (const Case& c : cases) {
        KernelDesign d = new_kernel_design();
        SignalId clk = add_logic(d, "clk", "0");
        add_stimulus(d, "clock", clk, {{1, logic("1")}, {2, logic("0")}, {3, logic("1")}});
        auto ran = std::make_shared<std::vector<uint32_t>>();
        std::vector<ProcessId> ids;
        auto add = [&](uint32_t i, bool trigger) {
            ids.push_back(add_sensitive(
                d, "p" + std::to_string(i), {SignalPart::whole(clk)},
                [=](KernelState&, uint32_t run) {
                    if (run > 0) ran->push_back(i);
                },
                [=](ProcessDrivers& h) {
                    if (trigger) h.set_process_trigger(h.intern_trigger(Trigger::edge(clk, true)));
                }));
        };
        for (uint32_t i = 0; i < 6; ++i) add(i, !c.untriggered);
        if (c.plain) add(6, false);
        Kernel k = build(std::move(d));
        k.order_policy = c.policy;
        ASSERT_EQ(run_all(k), RunOutcome::Finished);
        ASSERT_EQ(k.state.trigger_groups.size(), 1u);
        // The expected runs: per rising edge every process, per falling edge the ones without a
        // trigger.
        std::vector<uint32_t> edge, fall;
        for (uint32_t p : k.rank_order)
            for (uint32_t i = 0; i < ids.size(); ++i)
                if (idx(ids[i]) == p) {
                    edge.push_back(i);
                    if (c.untriggered || i == 6) fall.push_back(i);
                }
        std::vector<uint32_t> expected = edge;
        expected.insert(expected.end(), fall.begin(), fall.end());
        expected.insert(expected.end(), edge.begin(), edge.end());
        EXPECT_EQ(*ran, expected) << static_cast<int>(c.policy.kind) << " " << c.plain << " "
                                  << c.untriggered;
    }
}

}  // namespace
}  // namespace vexa::kernel
