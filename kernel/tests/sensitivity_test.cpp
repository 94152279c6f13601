#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/sensitivity.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

struct SetFixture {
    SignalId a, b, v;
    uint32_t static_set = 0;
    Kernel k;  // last: make() fills the members above

    SetFixture() : k(make()) {}
    Kernel make() {
        KernelDesign d = new_kernel_design();
        a = add_logic(d, "a", "0");
        b = add_int(d, "b");
        v = add_logic(d, "v", "00000000");
        add_idle(d, "p", [&](ProcessDrivers& h) {
            static_set = h.add_sensitivity_set(std::vector{SignalPart::whole(a)});
        });
        return build(std::move(d));
    }
    uint32_t intern(std::vector<SignalPart> parts) { return intern_sensitivity(k.state, parts); }
};

TEST(Sensitivity, InterningSortsAndDeduplicates) {
    SetFixture f;
    const SignalPart a = SignalPart::whole(f.a), b = SignalPart::whole(f.b);
    uint32_t ab = f.intern({a, b});
    EXPECT_EQ(f.intern({b, a}), ab);
    uint32_t just_a = f.intern({a, a});
    EXPECT_NE(just_a, ab);
    EXPECT_EQ(f.intern({a}), just_a);
    // A run-time set equal to a design set is that set.
    EXPECT_EQ(just_a, f.static_set);
    // The empty set is a set too.
    uint32_t empty = f.intern({});
    EXPECT_EQ(f.intern({}), empty);
    EXPECT_TRUE(f.k.state.sens_sets[empty].empty());
    EXPECT_EQ(f.k.state.sens_sets.size(), 3u);
}

TEST(Sensitivity, PartsThatCoverTheValueAreTheWholeSignal) {
    SetFixture f;
    uint32_t whole = f.intern({SignalPart::whole(f.v)});
    EXPECT_EQ(f.intern({SignalPart::range(f.v, 0, 8)}), whole);
    EXPECT_EQ(f.intern({SignalPart::range(f.v, 0, 9)}), whole);
    uint32_t head = f.intern({SignalPart::range(f.v, 0, 7)});
    uint32_t tail = f.intern({SignalPart::range(f.v, 1, 8)});
    EXPECT_NE(head, whole);
    EXPECT_NE(tail, head);
    // Overlapping parts stay separate; equal ones collapse; whole sorts before ranges.
    uint32_t mixed = f.intern({SignalPart::range(f.v, 2, 6), SignalPart::range(f.v, 0, 4),
                               SignalPart::range(f.v, 2, 6), SignalPart::whole(f.v)});
    const auto& set = f.k.state.sens_sets[mixed];
    ASSERT_EQ(set.size(), 3u);
    EXPECT_FALSE(set[0].is_range());
    EXPECT_EQ(set[1].lo, 0u);
    EXPECT_EQ(set[2].lo, 2u);
    EXPECT_THROW(f.intern({SignalPart::whole(SignalId{99})}), InternalError);
}

// Each row drives a one-element signal from `from` to `to` at 1 ns.
struct EdgeRow {
    const char* from;
    const char* to;
    bool rising;
    bool falling;
};

TEST(Sensitivity, EdgeTermsAndTheEdgeShortcut) {
    const EdgeRow rows[] = {
        {"0", "1", true, false},  {"L", "H", true, false},  {"0", "H", true, false},
        {"L", "1", true, false},  {"X", "1", false, false}, {"U", "1", false, false},
        {"U", "X", false, false}, {"X", "U", false, false},
        {"1", "0", false, true},  {"H", "L", false, true},  {"1", "L", false, true},
        {"0", "Z", false, false}, {"1", "Z", false, false}, {"Z", "0", false, false},
        {"1", "H", false, false}, {"W", "1", false, false}, {"-", "0", false, false},
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.to);
        KernelDesign d = new_kernel_design();
        SignalId s = add_logic(d, "s", row.from);
        add_stimulus(d, "src", s, {{kNs, logic(row.to)}});
        // Processes woken through rising and falling triggers, and one asking the shortcut.
        auto count = [] { return std::make_shared<int>(0); };
        auto rise = count(), fall = count(), asked_rise = count(), asked_fall = count();
        for (bool rising : {true, false}) {
            auto n = rising ? rise : fall;
            add_sensitive(
                d, "t", {SignalPart::whole(s)}, [n](KernelState&, uint32_t run) { *n += run > 0; },
                [=](ProcessDrivers& h) {
                    h.set_process_trigger(h.intern_trigger(Trigger::edge(s, rising)));
                });
        }
        add_sensitive(d, "ask", {SignalPart::whole(s)}, [=](KernelState& st, uint32_t) {
            *asked_rise += signal_edge(st, s, true) == EdgeAnswer::True;
            *asked_fall += signal_edge(st, s, false) == EdgeAnswer::True;
        });
        Kernel k = build(std::move(d));
        EXPECT_EQ(run_all(k), RunOutcome::Finished);
        EXPECT_EQ(*rise, row.rising ? 1 : 0);
        EXPECT_EQ(*fall, row.falling ? 1 : 0);
        EXPECT_EQ(*asked_rise, row.rising ? 1 : 0);
        EXPECT_EQ(*asked_fall, row.falling ? 1 : 0);
    }
}

TEST(Sensitivity, EdgeShortcutAnswers) {
    KernelDesign d = new_kernel_design();
    SignalId s = add_logic(d, "s", "0");
    SignalId vec = add_logic(d, "vec", "00");
    SignalId n = add_int(d, "n");
    // An integer whose representation carries a stray count of one is still eight bytes.
    SignalId n1 = add_signal(d, "n1", SignalRepr{ReprKind::Int, false, 1}, ValueBuf::from_int(3));
    Kernel k = build(std::move(d));
    KernelState& st = k.state;
    st.cycle = 5;
    // Without an event in the cycle: false, whatever the signal holds.
    for (SignalId id : {s, vec, n, n1}) EXPECT_EQ(signal_edge(st, id, true), EdgeAnswer::False);
    for (SignalId id : {s, vec, n, n1}) st.signals[idx(id)].last_event_cycle = 5;
    signal_previous(st, st.signals[idx(n1)]).assign(ValueBuf::from_int(2).bytes());
    EXPECT_EQ(signal_edge(st, n1, true), EdgeAnswer::DoesNotApply);
    signal_value(st, s).assign(logic("1").bytes());
    EXPECT_EQ(signal_edge(st, s, true), EdgeAnswer::True);
    EXPECT_EQ(signal_edge(st, s, false), EdgeAnswer::False);
    EXPECT_EQ(signal_edge(st, vec, true), EdgeAnswer::DoesNotApply);
    EXPECT_EQ(signal_edge(st, n, true), EdgeAnswer::DoesNotApply);
    signal_value(st, s).assign(bytes({9}).bytes());
    EXPECT_EQ(signal_edge(st, s, true), EdgeAnswer::DoesNotApply);
    // A value before the event that is no std_ulogic position, whatever the current one is.
    for (uint8_t cur : {std_logic::L1, std_logic::L0, std_logic::H}) {
        signal_value(st, s).assign(bytes({cur}).bytes());
        signal_previous(st, st.signals[idx(s)]).assign(bytes({14}).bytes());
        EXPECT_EQ(signal_edge(st, s, true), EdgeAnswer::DoesNotApply);
        EXPECT_EQ(signal_edge(st, s, false), EdgeAnswer::DoesNotApply);
    }
}

// The wake-up keeps the edge answers of the signal of its largest woken trigger group; every
// answer a process gets must be the one its signal's values give.
TEST(Sensitivity, EdgeAnswersKeptByTheWakeUpAreTheSignals) {
    KernelDesign d = new_kernel_design();
    const SignalId clk = add_logic(d, "clk", "0");
    const SignalId b = add_logic(d, "b", "0");
    const SignalId vec = add_logic(d, "vec", "00");
    const SignalId n = add_int(d, "n");
    const char* clk_steps[] = {"1", "0", "H", "L", "X", "1", "Z", "0", "1", "1"};
    std::vector<Step> steps;
    for (uint64_t i = 0; i < std::size(clk_steps); ++i)
        steps.push_back({(i + 1) * kNs, logic(clk_steps[i])});
    add_stimulus(d, "clk_src", clk, steps);
    add_stimulus(d, "b_src", b,
                 {{2 * kNs, logic("1")}, {3 * kNs, logic("L")}, {5 * kNs, logic("1")},
                  {6 * kNs, logic("0")}, {9 * kNs, logic("H")}, {11 * kNs, logic("L")}});
    add_stimulus(d, "vec_src", vec, {{kNs, logic("01")}, {12 * kNs, logic("10")}});
    add_stimulus(d, "n_src", n, {{3 * kNs, int_value(5)}, {13 * kNs, int_value(6)}});
    auto kept = std::make_shared<std::vector<int>>(4, 0);
    auto ask = [=](KernelState& st, uint32_t) {
        const SignalId all[] = {clk, b, vec, n};
        for (size_t i = 0; i < std::size(all); ++i) {
            const SignalId s = all[i];
            if (st.edge_memo.signal == idx(s)) ++(*kept)[i];
            for (bool rising : {true, false})
                EXPECT_EQ(signal_edge(st, s, rising),
                          signal_edge_of(st, st.signals[idx(s)], rising))
                    << "signal " << idx(s) << " at " << st.now << (rising ? " rising" : " falling");
        }
    };
    // Groups of every kind: without a trigger, on a rising and on a falling edge, of one-element,
    // wider and integer signals; clk's groups are the largest.
    struct Group {
        SignalId signal;
        int members;
        int trigger;  // 0 none, 1 rising, 2 falling
    };
    const Group groups[] = {{clk, 6, 0}, {clk, 5, 1}, {clk, 4, 2}, {b, 4, 0},
                            {b, 4, 1},   {vec, 4, 0}, {n, 4, 0}};
    for (const Group& g : groups)
        for (int m = 0; m < g.members; ++m)
            add_sensitive(d, "ask", {SignalPart::whole(g.signal)}, ask,
                          [=](ProcessDrivers& h) {
                              if (g.trigger != 0)
                                  h.set_process_trigger(
                                      h.intern_trigger(Trigger::edge(g.signal, g.trigger == 1)));
                          });
    Kernel k = build(std::move(d));
    ASSERT_GE(k.state.trigger_groups.size(), std::size(groups));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    // Both one-element signals had answers kept, alone and beside the other.
    EXPECT_GT((*kept)[0], 0);
    EXPECT_GT((*kept)[1], 0);
    EXPECT_GT((*kept)[2] + (*kept)[3], 0);
}

TEST(Sensitivity, PartWatchersWakeOnlyWhenTheirBytesChange) {
    KernelDesign d = new_kernel_design();
    SignalId v = add_logic(d, "v", "0000");
    add_stimulus(d, "src", v, {{1, logic("1000")}, {2, logic("1010")}});
    auto low = std::make_shared<std::vector<uint64_t>>();
    add_sensitive(d, "low", {SignalPart::range(v, 2, 4)}, [=](KernelState& st, uint32_t run) {
        if (run > 0) low->push_back(st.now);
    });
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(*low, (std::vector<uint64_t>{2}));
}

}  // namespace
}  // namespace vexa::kernel
