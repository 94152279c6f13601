/*
 * Checks the signals that the kernel derives from other signals: stable, quiet, transaction and
 * delayed. A typical test builds a design, asks for an implicit signal, attaches a logging
 * process, runs the kernel and compares the logged (time, value) pairs with pairs worked out by
 * hand. A request can go to the design before build() or to the running KernelState, and equal
 * requests have to give the same signal by either route. Watchers and stimuli are processes of the
 * design, so they are added before it is moved into build(). The last test runs no cycles and
 * writes activity marks straight into the state.
 */
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

using Log = std::vector<std::pair<uint64_t, std::string>>;

// The value of a signal as text: integers in decimal, logic values as letters.
std::string text(const KernelState& st, SignalId id) {
    if (st.signals[idx(id)].repr.kind == ReprKind::Int) return std::to_string(signal_value(st, id).as_int());
    return letters(signal_value(st, id));
}

// A process that logs (now, value) at every event of `watched` after initialisation.
std::shared_ptr<Log> watch(KernelDesign& d, SignalId watched) {
    // The caller and the process share the log. The lambda copies the pointer, so the entries can
    // still be read after the design has moved into the kernel.
    auto log = std::make_shared<Log>();
    add_sensitive(d, "watch", {SignalPart::whole(watched)}, [=](KernelState& st, uint32_t run) {
        // Run 0 is initialisation, not an event; logging it would put an extra entry at time 0 in
        // front of the expected ones.
        if (run > 0) log->emplace_back(st.now, text(st, watched));
    });
    return log;
}

TEST(Implicit, OneSignalPerKindParameterAndPrefix) {
    KernelDesign d = new_kernel_design();
    SignalId clk = add_logic(d, "clk", "0");
    auto stable = [&](uint64_t t) {
        return design_implicit_signal(d, ImplicitKind::Stable, t, {SignalPart::whole(clk)});
    };
    SignalId s10 = stable(10 * kNs);
    EXPECT_EQ(stable(10 * kNs), s10);
    SignalId s5 = stable(5 * kNs);
    EXPECT_NE(s5, s10);
    // The parameter is part of the key for Stable, as 10 ns and 5 ns give two signals, but not for
    // Transaction, where 1 and 2 give the same one.
    SignalId t1 = design_implicit_signal(d, ImplicitKind::Transaction, 1, {SignalPart::whole(clk)});
    EXPECT_EQ(design_implicit_signal(d, ImplicitKind::Transaction, 2, {SignalPart::whole(clk)}),
              t1);
    EXPECT_EQ(design_signal_name(d, s10), "clk'stable");
    EXPECT_TRUE(d.signals[idx(s10)].hidden);
    // Before any event a signal counts as stable, so 'stable starts at 1, while the transaction
    // toggle starts at 0.
    EXPECT_EQ(ValueBuf(design_signal_init(d, s10)).as_int(), 1);
    EXPECT_EQ(ValueBuf(design_signal_init(d, t1)).as_int(), 0);
    // An empty prefix is refused, and Delayed refuses a prefix of two parts because it carries the
    // value of one.
    EXPECT_THROW(design_implicit_signal(d, ImplicitKind::Quiet, 0, {}), InternalError);
    EXPECT_THROW(design_implicit_signal(d, ImplicitKind::Delayed, 0,
                                        {SignalPart::whole(clk), SignalPart::whole(clk)}),
                 InternalError);

    // The running kernel finds the design's signals and makes new ones once.
    Kernel k = build(std::move(d));
    KernelState& st = k.state;
    EXPECT_EQ(kernel_implicit_signal(st, ImplicitKind::Stable, 10 * kNs, {SignalPart::whole(clk)}),
              s10);
    EXPECT_EQ(kernel_implicit_signal(st, ImplicitKind::Transaction, 9, {SignalPart::whole(clk)}),
              t1);
    SignalId q = kernel_implicit_signal(st, ImplicitKind::Quiet, 3, {SignalPart::whole(clk)});
    EXPECT_EQ(kernel_implicit_signal(st, ImplicitKind::Quiet, 3, {SignalPart::whole(clk)}), q);
    EXPECT_EQ(signal_name(st, q), "clk'quiet");
    // The four are s10, s5, t1 and q. The repeated requests and the three that threw or matched
    // must not have left extra signals behind.
    EXPECT_EQ(st.signals.size(), 5u);  // clk and four implicit signals
    EXPECT_EQ(st.implicits.size(), 4u);
}

TEST(Implicit, StableAndQuietFollowEventsAndActivity) {
    KernelDesign d = new_kernel_design();
    SignalId s = add_logic(d, "s", "0");
    // An event at 10 ns, activity without an event at 30 ns.
    add_stimulus(d, "src", s, {{10 * kNs, logic("1")}, {30 * kNs, logic("1")}});
    SignalId stable =
        design_implicit_signal(d, ImplicitKind::Stable, 5 * kNs, {SignalPart::whole(s)});
    SignalId quiet =
        design_implicit_signal(d, ImplicitKind::Quiet, 5 * kNs, {SignalPart::whole(s)});
    SignalId zero = design_implicit_signal(d, ImplicitKind::Stable, 0, {SignalPart::whole(s)});
    auto ls = watch(d, stable);
    auto lq = watch(d, quiet);
    auto lz = watch(d, zero);
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    // The event at 10 ns makes it false until 10 + 5 = 15 ns. The assignment at 30 ns repeats "1",
    // which is no event, so only the quiet signal below reacts to it, going false at 30 ns and
    // true again at 35 ns.
    EXPECT_EQ(*ls, (Log{{10 * kNs, "0"}, {15 * kNs, "1"}}));
    EXPECT_EQ(*lq, (Log{{10 * kNs, "0"}, {15 * kNs, "1"}, {30 * kNs, "0"}, {35 * kNs, "1"}}));
    // 'stable(0 ns) is false for exactly one delta cycle.
    EXPECT_EQ(*lz, (Log{{10 * kNs, "0"}, {10 * kNs, "1"}}));
}

TEST(Implicit, TransactionTogglesOncePerActiveCycle) {
    KernelDesign d = new_kernel_design();
    SignalId v = add_logic(d, "v", "00");
    add_stimulus(d, "src", v, {{1, logic("00")}, {2, logic("10")}});
    // The prefix names v twice; the signal still toggles once per cycle.
    SignalId t = design_implicit_signal(d, ImplicitKind::Transaction, 0,
                                        {SignalPart::range(v, 0, 1), SignalPart::range(v, 1, 2)});
    auto log = watch(d, t);
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    // The assignment at time 1 repeats "00", yet it still toggles the signal from 0 to 1: activity
    // counts, not a change of value. The one at time 2 toggles it back to 0.
    EXPECT_EQ(*log, (Log{{1, "1"}, {2, "0"}}));
    // Both parts belong to v, so v must list the implicit signal once. A second entry could toggle
    // it twice in one cycle and cancel the change.
    EXPECT_EQ(implicit_deps(k.state, k.state.signals[idx(v)]).size(), 1u);
}

TEST(Implicit, QuietOfAPartFollowsTheDriversOfThatPart) {
    KernelDesign d = new_kernel_design();
    SignalId v = add_logic(d, "v", "00");
    // Two drivers of disjoint elements; only the driver of element 1 is active, at 1 ns.
    add_idle(d, "lo", [&](ProcessDrivers& h) { h.add_driver_part(v, 0, 1); });
    // The driver id is known only once the driver callback has run, so it lives in a shared cell
    // that the process body reads later, in run 0.
    auto hi = std::make_shared<DriverId>();
    add_scripted(
        d, "hi",
        [=](KernelState& st, uint32_t run) {
            if (run == 0) assign(st, *hi, logic("01"), kNs);
            return ProcessOutcome::forever();
        },
        [=](ProcessDrivers& h) { *hi = h.add_driver_part(v, 1, 2); });
    SignalId q = design_implicit_signal(d, ImplicitKind::Quiet, kNs, {SignalPart::range(v, 0, 1)});
    auto log = watch(d, q);
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k, 5 * kNs), RunOutcome::Finished);
    EXPECT_TRUE(log->empty());  // the active driver does not drive [0, 1)
    // A force makes the signal active with no driver active: the part counts as active.
    force_signal(k.state, v, logic("11"), std::nullopt);
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    // The first run stopped with the time at 1 ns, its last activity, not at the 5 ns limit. The
    // force therefore acts at 1 ns, and with a window of 1 ns the part is quiet again at 2 ns.
    EXPECT_EQ(*log, (Log{{kNs, "0"}, {2 * kNs, "1"}}));
}

TEST(Implicit, DelayedCarriesEveryValue) {
    KernelDesign d = new_kernel_design();
    SignalId s = add_int(d, "s", 5);
    // Two events closer together than the delay.
    add_stimulus(d, "src", s, {{kNs, int_value(1)}, {3 * kNs, int_value(2)}});
    SignalId del =
        design_implicit_signal(d, ImplicitKind::Delayed, 10 * kNs, {SignalPart::whole(s)});
    SignalId huge =
        design_implicit_signal(d, ImplicitKind::Delayed, UINT64_MAX - 1, {SignalPart::whole(s)});
    auto log = watch(d, del);
    auto late = watch(d, huge);
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k, 100 * kNs), RunOutcome::Finished);
    // Each event has its own due time: 1 + 10 = 11 ns and 3 + 10 = 13 ns. The second is scheduled
    // while the first is still waiting and must not replace it.
    EXPECT_EQ(*log, (Log{{11 * kNs, "1"}, {13 * kNs, "2"}}));
    EXPECT_EQ(value_of(k, del).as_int(), 2);
    // A delay near the largest time saturates instead of wrapping around.
    EXPECT_TRUE(late->empty());
    // An event at 1 ns plus a delay of UINT64_MAX - 1 does not fit in 64 bits. A wrapped sum would
    // be a small time and would fire early; instead the timer stays queued at kNever.
    EXPECT_EQ(k.state.timers.top().due, kNever);
}

TEST(Implicit, DelayedOfAPartStartsWithItsBytes) {
    KernelDesign d = new_kernel_design();
    SignalId v = add_logic(d, "v", "01XZ");
    SignalId del =
        design_implicit_signal(d, ImplicitKind::Delayed, kNs, {SignalPart::range(v, 1, 3)});
    // The delayed signal takes the shape of the part, not of v: elements [1, 3) make two logic
    // elements.
    EXPECT_EQ(d.signals[idx(del)].repr, SignalRepr::logic(2));
    add_stimulus(d, "src", v, {{kNs, logic("0HHZ")}});
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(letters(value_of(k, del)), "HH");
    // v changes at 1 ns and the delayed part follows 1 ns later, which is the last cycle of the
    // run.
    EXPECT_EQ(k.state.now, 2 * kNs);
}

// A process that, at `at`, asks for an implicit signal of s and then logs it at every event.
struct LateRequest {
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<std::string> initial = std::make_shared<std::string>();

    // Run 0 waits until `at`, run 1 makes the request and keeps the value seen at once, and later
    // runs log one event each. The members are captured by copying their pointers, so the process
    // does not hold a pointer to this object.
    LateRequest(KernelDesign& d, SignalId s, ImplicitKind kind, uint64_t param, uint64_t at) {
        auto id = std::make_shared<SignalId>();
        add_scripted(d, "late", [=, log = log, initial = initial](KernelState& st, uint32_t run) {
            if (run == 0) return ProcessOutcome::after(at);
            if (run == 1) {
                *id = kernel_implicit_signal(st, kind, param, {SignalPart::whole(s)});
                *initial = text(st, *id);
            } else {
                log->emplace_back(st.now, text(st, *id));
            }
            // The process waits on the new signal itself, so a signal whose value never changes
            // again leaves the log empty.
            return ProcessOutcome::on(intern_sensitivity(st, std::vector{SignalPart::whole(*id)}));
        });
    }
};

TEST(Implicit, StableCreatedDuringTheRun) {
    struct Row {
        std::vector<Step> events;
        const char* initial;
        Log log;
    };
    const Row rows[] = {
        {{{20 * kNs, logic("1")}}, "0", {{30 * kNs, "1"}}},  // last event at 20 ns
        {{{10 * kNs, logic("1")}}, "1", {}},                 // at 10 ns: stable again by 20 ns
        {{}, "1", {}},                                       // never an event
    };
    for (const Row& row : rows) {
        KernelDesign d = new_kernel_design();
        SignalId s = add_logic(d, "s", "0");
        add_stimulus(d, "src", s, row.events);
        // The request comes at 25 ns with a window of 10 ns, so the first value depends on the
        // event history: an event 5 ns ago gives "0" and a timer for the remaining 5 ns, one 15 ns
        // ago gives "1" and no later event.
        LateRequest late(d, s, ImplicitKind::Stable, 10 * kNs, 25 * kNs);
        Kernel k = build(std::move(d));
        EXPECT_EQ(run_all(k), RunOutcome::Finished);
        EXPECT_EQ(*late.initial, row.initial);
        EXPECT_EQ(*late.log, row.log);
    }
}

TEST(Implicit, DelayedCreatedDuringTheRun) {
    KernelDesign d = new_kernel_design();
    SignalId s = add_int(d, "s", 7);
    add_stimulus(d, "src", s, {{20 * kNs, int_value(8)}});
    // At 22 ns the signal must show what s held at 17 ns, which is 7. The event at 20 ns is
    // already past but still has to arrive, at 20 + 5 = 25 ns.
    LateRequest late(d, s, ImplicitKind::Delayed, 5 * kNs, 22 * kNs);
    Kernel k = build(std::move(d));
    EXPECT_EQ(run_all(k), RunOutcome::Finished);
    EXPECT_EQ(*late.initial, "7");  // the value before the event at 20 ns
    EXPECT_EQ(*late.log, (Log{{25 * kNs, "8"}}));
}

TEST(Implicit, PartWasActive) {
    KernelDesign d = new_kernel_design();
    SignalId v = add_logic(d, "v", "0000");
    SignalId free = add_logic(d, "free", "0");
    add_idle(d, "p", [&](ProcessDrivers& h) { h.add_driver_part(v, 0, 4); });
    Kernel k = build(std::move(d));
    KernelState& st = k.state;
    Driver& drv = st.drivers[0];
    // The cycle numbers are set by hand: signal and driver were both active in cycle 3, the driver
    // only in [2, 3). The arguments of part_was_active are the range flag, lo, hi and the cycle
    // asked about.
    st.signals[idx(v)].set_active(3);
    drv.last_update = 3;
    part_lists(st, drv).active_parts = std::vector<ByteRange>{{2, 3}};
    EXPECT_TRUE(part_was_active(st, v, 0, 0, 0, 3));
    EXPECT_FALSE(part_was_active(st, v, 0, 0, 0, 4));
    EXPECT_TRUE(part_was_active(st, v, 1, 1, 3, 3));
    // Ranges are half-open, so [0, 2) ends where the active [2, 3) begins and does not overlap it,
    // while [1, 3) above does.
    EXPECT_FALSE(part_was_active(st, v, 1, 0, 2, 3));
    part_lists(st, drv).active_parts.reset();  // all its parts
    EXPECT_TRUE(part_was_active(st, v, 1, 0, 2, 3));
    drv.last_update = 2;  // no driver active: the activity came from elsewhere
    EXPECT_TRUE(part_was_active(st, v, 1, 0, 2, 3));
    st.signals[idx(free)].set_active(3);
    EXPECT_TRUE(part_was_active(st, free, 1, 0, 1, 3));  // no drivers

    EXPECT_EQ(letters(value_part(logic("01ZX"), SignalPart::range(v, 1, 3))), "1Z");
    EXPECT_EQ(letters(value_part(logic("01ZX"), SignalPart::whole(v))), "01ZX");
    // The range ends at 3 but the value has two bytes, so the cut is refused rather than
    // shortened.
    EXPECT_THROW(value_part(logic("01"), SignalPart::range(v, 1, 3)), InternalError);
}

}  // namespace
}  // namespace vexa::kernel
