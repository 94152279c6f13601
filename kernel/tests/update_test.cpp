/*
 * Builds tiny designs around one signal and checks how the kernel computes its value and what an
 * update sets in motion. A Net turns a NetSpec into a built kernel, and the tests then write
 * driver values, disconnect flags or forces straight into its state instead of running processes.
 * A call to update() carries these through resolution or composition and any force into the
 * signal's value, and the tests read back the value, event data, recorder entries and woken list.
 * The cycle and time are advanced by hand, so a test that needs a new cycle must set it before
 * updating.
 */
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using test::letters;
using test::logic;

// One signal `s` with a driver per entry of `parts` (each from its own process), and a
// watching process `w` that waits on the given sensitivity.
struct NetSpec {
    SignalRepr repr = SignalRepr::logic(1, true);
    ValueBuf init = logic("U");
    // Outer entries are drivers, inner ones the half-open byte ranges a driver covers: {{{0, 2}},
    // {{1, 3}}} is two drivers that overlap at byte 1.
    std::vector<std::vector<ByteRange>> parts;
    // 1 is a bus, 2 a register and 0 neither. The kind matters when no connected driver is left: a
    // bus falls to 'Z' or calls its resolver with no values, the other two keep the current value.
    uint8_t guard_kind = 0;
    std::shared_ptr<Resolver> resolver;
    bool hidden = false;
    bool history = false;
    std::vector<SignalPart> watch;  // SignalId 0 is `s`
    bool immediate_watcher = false;
};

// The signal is added first and is therefore SignalId 0, which the helpers below rely on. Drivers
// follow in the order of the parts, so drv(i) belongs to parts[i] as long as every entry is one
// driver.
struct Net {
    explicit Net(NetSpec spec) {
        KernelDesign d = new_kernel_design();
        SignalId s = add_signal(d, "s", spec.repr, spec.init);
        d.signals[0].guard_kind = spec.guard_kind;
        d.signals[0].hidden = spec.hidden;
        d.signals[0].element_history = spec.history;
        if (spec.resolver) d.resolvers[s] = spec.resolver;
        for (size_t i = 0; i < spec.parts.size(); ++i)
            test::add_idle(d, "d" + std::to_string(i), [&](ProcessDrivers& h) {
                for (ByteRange r : spec.parts[i]) h.add_driver_part(s, r.lo, r.hi);
            });
        if (!spec.watch.empty())
            test::add_scripted(
                d, "w", [](KernelState&, uint32_t) { return ProcessOutcome::forever(); },
                [&](ProcessDrivers& h) {
                    h.set_static_sensitivity(h.add_sensitivity_set(spec.watch));
                },
                {.immediate = spec.immediate_watcher});
        kernel = std::make_unique<Kernel>(test::build(std::move(d)));
        // Process ids follow the order of adding: one idle process per entry of the parts, then
        // the watcher. With two entries the watcher is process 2; without a watch list this id
        // names no process.
        watcher = ProcessId{static_cast<uint32_t>(spec.parts.size())};
        // The fixture does not run the watcher up to a wait, so the wait is marked by hand.
        // Without it an event would pass the process by, as the waiting = 0 step in
        // EventsRecordersAndWakeUps shows.
        if (!spec.watch.empty()) st().waits[idx(watcher)].waiting = 1;
        st().cycle = 1;
    }
    KernelState& st() { return kernel->state; }
    KernelSignal& sig() { return st().signals[0]; }
    Driver& drv(size_t i) { return st().drivers[i]; }
    ValueBuf value() { return signal_value(st(), sig()).buf(); }
    ValueBuf previous() { return signal_previous(st(), sig()).buf(); }
    // Writes the stored bytes directly and so bypasses update_signal: no event is counted and
    // nobody wakes.
    void set_value(const ValueBuf& v) { signal_value(st(), sig()).assign(v.bytes()); }
    // The value must have the size of the driver's window, not of the signal. For a driver of [1,
    // 3) that is two bytes, which driver_window cuts out of a full value.
    void set_driver(size_t i, const ValueBuf& v) { driver_value(st(), drv(i)).assign(v.bytes()); }
    // Assigning to the returned slot installs a force and resetting it releases the signal. Either
    // takes effect on the value at the next update().
    std::unique_ptr<SignalForce>& force_slot() { return make_signal_extra(st(), SignalId{0}).force; }
    ElementHistory* history() { return signal_history(st(), sig()); }
    std::expected<void, KernelError> update() {
        // Woken processes are appended, so the list grows over several updates until a test clears
        // it.
        auto r = update_signal(st(), SignalId{0}, st().cycle, woken);
        // Flushed even when the update failed, and before returning, so that a test can read its
        // recorder right after the call.
        flush_changes(st());
        return r;
    }
    // Attaches a recorder that lists what it hears.
    test::ListRecorder* listen() {
        auto rec = std::make_unique<test::ListRecorder>();
        // Taken before the move: the kernel state owns the recorder from the next line on, and the
        // pointer is good for as long as the net keeps it.
        test::ListRecorder* out = rec.get();
        st().recorders.push_back({0, std::move(rec)});
        return out;
    }

    std::unique_ptr<Kernel> kernel;
    ProcessId watcher{};
    std::vector<ProcessId> woken;
};

TEST(Resolution, StdLogicTable) {
    struct Case {
        std::vector<const char*> drivers;  // a lower-case 'd' after the letter: disconnected
        uint8_t guard_kind;
        const char* expected;
    };
    // A lone "-" passes through unchanged, but with a 'Z' beside it the table applies and gives
    // 'X'. With every driver disconnected the guard kind decides: 'Z' for kind 1, the initial 'U'
    // for 0 and 2. In {"1d", "0", "H"} the '1' is left out, and '0' against 'H' gives '0'.
    const Case cases[] = {
        {{"1", "Z"}, 0, "1"}, {{"0", "1"}, 0, "X"},      {{"-"}, 0, "-"},
        {{"-", "Z"}, 0, "X"}, {{"L", "H"}, 0, "W"},      {{"Z", "Z"}, 0, "Z"},
        {{"U", "1"}, 0, "U"}, {{"H", "Z", "0"}, 0, "0"}, {{"W", "L"}, 0, "W"},
        {{"1d"}, 1, "Z"},     {{"1d", "0d"}, 1, "Z"},    {{"1d"}, 0, "U"},
        {{"1d"}, 2, "U"},     {{"1d", "0"}, 1, "0"},     {{"1d", "0", "H"}, 0, "0"},
    };
    for (const Case& c : cases) {
        NetSpec spec;
        spec.guard_kind = c.guard_kind;
        for (size_t i = 0; i < c.drivers.size(); ++i) spec.parts.push_back({{0, 1}});
        Net net(std::move(spec));
        for (size_t i = 0; i < c.drivers.size(); ++i) {
            net.set_driver(i, logic(std::string_view(c.drivers[i], 1)));
            // Index 1 is either the 'd' or the string's terminating zero, so one-letter entries
            // can be read this way too.
            net.drv(i).disconnected = c.drivers[i][1] == 'd';
        }
        ASSERT_TRUE(net.update().has_value());
        std::string what;
        for (const char* d : c.drivers) what += std::string(d) + " ";
        EXPECT_EQ(letters(net.value()), c.expected) << what << "guard " << int(c.guard_kind);
    }
}

// A null transaction over a part turns off the driver there alone: resolution leaves it out of
// those elements, a bus gap is 'Z', a register keeps its value.
TEST(Resolution, DriversOffOverSomeElements) {
    struct Case {
        const char* what;
        std::vector<uint8_t> off0, off1;  // per element, 1: off; empty: on everywhere
        uint8_t guard_kind;
        const char* expected;
    };
    // Driver 0 holds "1111" and driver 1 "0Z0Z", so with both on the elements are 1/0, 1/Z, 1/0,
    // 1/Z: "X1X1". In the last case driver 0 is off at 0 and 2, where the '0' of driver 1 remains,
    // and driver 1 is off at 3, where the '1' of driver 0 remains: "0101". The register gap shows
    // the initial 'L'.
    const Case cases[] = {
        {"both on", {}, {}, 1, "X1X1"},
        {"the first off at one element", {0, 1, 0, 0}, {}, 1, "XZX1"},
        {"both off at one element of a bus", {0, 1, 0, 0}, {0, 1, 0, 0}, 1, "XZX1"},
        {"both off at one element of a register", {0, 1, 0, 0}, {0, 1, 0, 0}, 2, "XLX1"},
        {"each off elsewhere", {1, 0, 1, 0}, {0, 0, 0, 1}, 1, "0101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetSpec spec;
        spec.repr = SignalRepr::logic(4, true);
        spec.init = logic("LLLL");
        spec.guard_kind = c.guard_kind;
        spec.parts = {{{0, 4}}, {{0, 4}}};
        Net net(std::move(spec));
        net.set_driver(0, logic("1111"));
        net.set_driver(1, logic("0Z0Z"));
        for (size_t i = 0; i < 2; ++i) {
            const std::vector<uint8_t>& off = i == 0 ? c.off0 : c.off1;
            if (off.empty()) continue;
            part_lists(net.st(), net.drv(i)).off = off;
            // The flag goes together with the list. With a list present it does not take the
            // driver out as a whole: the elements marked 0 still contribute.
            net.drv(i).disconnected = true;
        }
        ASSERT_TRUE(net.update().has_value());
        EXPECT_EQ(letters(net.value()), c.expected);
        // 'driving of a part: off anywhere in it.
        for (uint32_t e = 0; e < 4; ++e)
            EXPECT_EQ(driver_off_in(net.st(), DriverId{0}, e, e + 1), !c.off0.empty() && c.off0[e] != 0) << e;
        // The full range counts as off as soon as one element is, and each non-empty list in the
        // table has such an element.
        EXPECT_EQ(driver_off_in(net.st(), DriverId{0}, 0, 4), !c.off0.empty());
    }
}

TEST(Resolution, ElementsOfPartDrivers) {
    NetSpec spec;
    spec.repr = SignalRepr::logic(4, true);
    spec.init = logic("UUUU");
    spec.parts = {{{0, 2}}, {{1, 3}}};
    Net net(std::move(spec));
    // Drivers keep the bytes of their windows: [0, 2) and [1, 3).
    net.set_driver(0, ValueBuf(driver_window(net.st(), net.drv(0), logic("10UU").bytes())));
    // The window of [1, 3) cuts "U1ZU" down to "1Z". Element 1 then has '0' from driver 0 and '1'
    // from driver 1, hence 'X', while element 2 has the 'Z' alone.
    net.set_driver(1, ValueBuf(driver_window(net.st(), net.drv(1), logic("U1ZU").bytes())));
    auto v = compute_driving_value(net.st(), SignalId{0});
    // Two layers to check: the outer one holds an error if resolution failed, the inner one is
    // empty if there is no driving value.
    ASSERT_TRUE(v.has_value() && v->has_value());
    EXPECT_EQ(letters(**v), "1XZU");  // element 3 has no driver: the current element

    net.set_driver(0, test::bytes({3, 9}));  // 9 is no std_logic position
    // A bad position in a driver is a broken kernel invariant and throws, unlike a failing
    // resolution function, which comes back as an error in the result.
    EXPECT_THROW((void)compute_driving_value(net.st(), SignalId{0}), InternalError);
}

// A signal without resolution is put together by copying the driver windows into place: "10" at
// [0, 2) and "1" at [2, 3) give "101", and element 3, which nobody drives, stays 'U'.
TEST(Resolution, PartCompositionWithoutResolution) {
    NetSpec spec;
    spec.repr = SignalRepr::logic(4);
    spec.init = logic("UUUU");
    spec.parts = {{{0, 2}}, {{2, 3}}};
    Net net(std::move(spec));
    net.set_driver(0, ValueBuf(driver_window(net.st(), net.drv(0), logic("10XX").bytes())));
    net.set_driver(1, ValueBuf(driver_window(net.st(), net.drv(1), logic("XX1X").bytes())));
    net.drv(1).disconnected = true;  // not consulted by composition
    ASSERT_TRUE(net.update().has_value());
    EXPECT_EQ(letters(net.value()), "101U");
    // Where parts overlap, the later driver wins.
    net.drv(0).own_parts = false;  // its one part is its window
    // Driver 0 is turned by hand from a window of two bytes into one of the whole signal. These
    // fields have to change together, since the size and both offsets describe the same storage.
    net.drv(0).windowed = false;
    net.drv(0).window_size = 4;
    net.drv(0).value_at = arena_add(net.st(), logic("0000").bytes(), 2);  // room for the window
    // The next value lies directly behind the current one, so the distance equals window_size.
    net.drv(0).next_at = net.drv(0).value_at + 4;
    ASSERT_TRUE(net.update().has_value());
    // Driver 0 writes "0000" first, then driver 1 puts its '1' over element 2.
    EXPECT_EQ(letters(net.value()), "0010");
}

// Adds its inputs and logs the calls. The log separates a call with no values, which returns 0,
// from no call at all.
class SumResolver final : public Resolver {
public:
    std::expected<ValueBuf, std::string> resolve(std::span<const ValueBuf> values) override {
        ++calls;
        counts.push_back(values.size());
        // Checked after the counting, so a failed call still shows up in calls and counts.
        if (fail) return std::unexpected(std::string("boom"));
        int64_t sum = 0;
        for (const ValueBuf& v : values) sum += v.as_int();
        return ValueBuf::from_int(sum);
    }
    int calls = 0;
    std::vector<size_t> counts;
    bool fail = false;
};

TEST(Resolution, ResolutionFunctions) {
    struct Case {
        const char* what;
        uint8_t guard_kind;
        std::vector<std::pair<int64_t, bool>> drivers;  // value, disconnected
        bool fail;
        int64_t expected;
        int calls;
        size_t count;  // values given to the last call
    };
    // The signal starts at 7, a value that no sum here gives, so a 7 in the result means the value
    // was kept. The bus without drivers ends at 0, the sum of nothing. A lone driver of 7 needs no
    // call because it matches the current value, while a lone 4 does go through the function.
    const Case cases[] = {
        {"two drivers", 0, {{2, false}, {3, false}}, false, 5, 1, 2},
        {"disconnected drivers are left out", 0, {{2, false}, {3, true}}, false, 2, 1, 1},
        {"a register without connected drivers keeps its value",
         2,
         {{2, true}, {3, true}},
         false,
         7,
         0,
         0},
        {"a bus without connected drivers calls with none",
         1,
         {{2, true}, {3, true}},
         false,
         0,
         1,
         0},
        {"one connected driver with the current value: no call", 0, {{7, false}}, false, 7, 0, 0},
        {"one driver with a new value is resolved", 0, {{4, false}}, false, 4, 1, 1},
        {"a failure keeps the value", 0, {{1, false}, {3, false}}, true, 7, 1, 2},
    };
    for (const Case& c : cases) {
        auto r = std::make_shared<SumResolver>();
        r->fail = c.fail;
        NetSpec spec;
        spec.repr = SignalRepr::integer();
        spec.init = test::int_value(7);
        spec.guard_kind = c.guard_kind;
        spec.resolver = r;
        for (size_t i = 0; i < c.drivers.size(); ++i) spec.parts.push_back({{0, 8}});
        Net net(std::move(spec));
        for (size_t i = 0; i < c.drivers.size(); ++i) {
            net.set_driver(i, test::int_value(c.drivers[i].first));
            net.drv(i).disconnected = c.drivers[i].second;
        }
        auto result = net.update();
        EXPECT_EQ(net.value().as_int(), c.expected) << c.what;
        EXPECT_EQ(r->calls, c.calls) << c.what;
        // The flag follows the call and not its success: it is set in the failing case as well.
        EXPECT_EQ(net.st().resolver_ran, c.calls > 0) << c.what;
        // Without a call the list is empty and back() would be undefined.
        if (c.calls) {
            EXPECT_EQ(r->counts.back(), c.count) << c.what;
        }
        EXPECT_EQ(result.has_value(), !c.fail) << c.what;
        // A failure is reported with the signal's name and the function's own text, and it leaves
        // no event behind.
        if (c.fail) {
            EXPECT_EQ(result.error().message(), "the resolution function of s failed: boom");
            EXPECT_EQ(net.st().events, 0u);
        }
    }
}

// Returns three bytes whatever it is given, which cannot fit the eight-byte integer signal below.
class WrongSizeResolver final : public Resolver {
public:
    std::expected<ValueBuf, std::string> resolve(std::span<const ValueBuf>) override {
        return ValueBuf::from_bytes({1, 2, 3});
    }
};

TEST(Resolution, AResultOfTheWrongSizeIsAnInternalError) {
    NetSpec spec;
    spec.repr = SignalRepr::integer();
    spec.init = test::int_value(0);
    spec.resolver = std::make_shared<WrongSizeResolver>();
    // Two drivers make sure that the function is called; a single one holding the current value
    // would skip it.
    spec.parts = {{{0, 8}}, {{0, 8}}};
    Net net(std::move(spec));
    EXPECT_THROW((void)net.update(), InternalError);
    // The direct setter checks the size too: one byte for an eight-byte signal.
    EXPECT_THROW(set_signal_value(net.st(), SignalId{0}, test::bytes({1}), 1, net.woken),
                 InternalError);
}

TEST(SignalUpdate, NoEventWhenTheValueStays) {
    NetSpec spec;
    spec.parts = {{{0, 1}}};
    spec.watch = {SignalPart::whole(SignalId{0})};
    spec.immediate_watcher = true;
    spec.init = logic("1");
    Net net(std::move(spec));
    test::ListRecorder* recorder = net.listen();
    // Equal to the initial value, so the signal is active but has no event.
    net.set_driver(0, logic("1"));
    ASSERT_TRUE(net.update().has_value());
    EXPECT_EQ(net.st().events, 0u);
    EXPECT_EQ(signal_change_count(net.st(), SignalId{0}), 0u);
    // kNever marks a signal that has not had an event yet.
    EXPECT_EQ(net.sig().last_event_cycle, kNever);
    EXPECT_TRUE(recorder->changes.empty());
    // An immediate watcher wakes on mere activity.
    EXPECT_EQ(net.woken, (std::vector<ProcessId>{net.watcher}));
}

TEST(SignalUpdate, EventsRecordersAndWakeUps) {
    NetSpec spec;
    spec.repr = SignalRepr::logic(2);
    spec.init = logic("00");
    spec.parts = {{{0, 2}}};
    // Watches the range [1, 2), that is element 1 alone, so the change from "00" to "10" must not
    // wake the process.
    spec.watch = {SignalPart::range(SignalId{0}, 1, 2)};
    Net net(std::move(spec));
    test::ListRecorder* recorder = net.listen();
    net.st().now = 5;

    net.set_driver(0, logic("10"));
    ASSERT_TRUE(net.update().has_value());
    EXPECT_TRUE(net.woken.empty());  // the watched element did not change
    EXPECT_EQ(net.sig().last_event_cycle, 1u);
    EXPECT_EQ(net.sig().last_event_time, 5u);

    net.set_driver(0, logic("11"));  // second event of the cycle
    ASSERT_TRUE(net.update().has_value());
    // The previous value is the one from before the cycle's first event. The step over "10" in the
    // same cycle does not replace it, although both changes are counted and recorded.
    EXPECT_EQ(letters(net.previous()), "00");
    EXPECT_EQ(signal_change_count(net.st(), SignalId{0}), 2u);
    EXPECT_EQ(net.st().events, 2u);
    EXPECT_EQ(net.woken, (std::vector<ProcessId>{net.watcher}));
    ASSERT_EQ(recorder->changes.size(), 2u);
    EXPECT_EQ(recorder->changes[1].time, 5u);
    // The recorder gets std_logic positions, and '1' is position 3.
    EXPECT_EQ(recorder->changes[1].bytes, (std::vector<uint8_t>{3, 3}));

    // A process that is not waiting is not woken; one that holds a trigger goes to the checks.
    net.woken.clear();
    // A new cycle lets the previous value move on: the next event stores "11", the value at the
    // end of cycle 1.
    net.st().cycle = 2;
    net.set_driver(0, logic("10"));
    net.st().waits[idx(net.watcher)].waiting = 0;
    ASSERT_TRUE(net.update().has_value());
    EXPECT_TRUE(net.woken.empty());
    EXPECT_EQ(letters(net.previous()), "11");
    net.st().cycle = 3;
    net.set_driver(0, logic("11"));
    net.st().waits[idx(net.watcher)].waiting = 1;
    // Trigger 0 is a real index and not a mark for none: the process now lands in trigger_checks
    // instead of the woken list, although its watched element changed.
    net.st().waits[idx(net.watcher)].trigger = 0;
    ASSERT_TRUE(net.update().has_value());
    EXPECT_TRUE(net.woken.empty());
    EXPECT_EQ(net.st().trigger_checks, (std::vector<ProcessId>{net.watcher}));
}

TEST(SignalUpdate, HiddenAndUndrivenSignals) {
    {
        NetSpec spec;
        // Hidden affects what recorders hear, not the value: the driven '1' still arrives.
        spec.hidden = true;
        spec.parts = {{{0, 1}}};
        Net net(std::move(spec));
        test::ListRecorder* recorder = net.listen();
        net.set_driver(0, logic("1"));
        ASSERT_TRUE(net.update().has_value());
        EXPECT_EQ(letters(net.value()), "1");
        EXPECT_TRUE(recorder->changes.empty());
    }
    {
        NetSpec spec;  // no drivers, hidden: keeps its value
        spec.hidden = true;
        Net net(std::move(spec));
        net.set_value(logic("1"));
        ASSERT_TRUE(net.update().has_value());
        EXPECT_EQ(letters(net.value()), "1");
    }
    {
        NetSpec spec;  // no drivers, shown: back to the undriven value
        Net net(std::move(spec));
        net.set_value(logic("1"));
        ASSERT_TRUE(net.update().has_value());
        EXPECT_EQ(letters(net.value()), "U");
    }
}

TEST(SignalUpdate, ForcedSignals) {
    NetSpec spec;
    spec.parts = {{{0, 1}}};
    spec.watch = {SignalPart::whole(SignalId{0})};
    Net net(std::move(spec));
    test::ListRecorder* recorder = net.listen();

    // An empty part list forces the whole signal, and the last member, the driving value, is
    // filled in by the update. Here readers go from 'U' to the forced '1', one event, while the
    // driver's '0' is kept aside.
    net.force_slot() = std::make_unique<SignalForce>(SignalForce{logic("1"), {}, {}});
    net.set_driver(0, logic("0"));
    ASSERT_TRUE(net.update().has_value());
    EXPECT_EQ(letters(net.value()), "1");
    EXPECT_EQ(letters(*net.force_slot()->driving), "0");
    EXPECT_EQ(net.st().events, 1u);

    // The driving value changes under the force: kept for the release, but the value readers
    // see stays, so there is no event and nobody wakes.
    const uint64_t first_event = net.sig().last_event_cycle;
    net.woken.clear();
    net.st().cycle = 2;
    net.set_driver(0, logic("Z"));
    ASSERT_TRUE(net.update().has_value());
    EXPECT_EQ(letters(net.value()), "1");
    EXPECT_EQ(letters(*net.force_slot()->driving), "Z");
    EXPECT_EQ(net.sig().last_event_cycle, first_event);
    EXPECT_TRUE(net.woken.empty());
    EXPECT_EQ(net.st().events, 1u);
    EXPECT_EQ(recorder->changes.size(), 1u);
    // Cycle 2 had no event, so the previous value is still the one from before the force.
    EXPECT_EQ(letters(net.previous()), "U");

    // The same driving value again: nothing.
    net.st().cycle = 3;
    ASSERT_TRUE(net.update().has_value());
    EXPECT_TRUE(net.woken.empty());
    EXPECT_EQ(net.sig().last_event_cycle, first_event);
}

TEST(SignalUpdate, PartForceOverAnUndrivenSignal) {
    NetSpec spec;
    spec.repr = SignalRepr::logic(4);
    spec.init = logic("0000");
    Net net(std::move(spec));
    // Only elements 1 and 3 are taken from the forced "1111"; the others show the undriven '0',
    // which gives "0101".
    net.force_slot() = std::make_unique<SignalForce>(
        SignalForce{logic("1111"), std::vector<ByteRange>{{1, 2}, {3, 4}}, {}});
    ASSERT_TRUE(net.update().has_value());
    EXPECT_EQ(letters(net.value()), "0101");
    // With no drivers there is no driving value to keep for the release, so the signal goes back
    // to its undriven value instead.
    EXPECT_FALSE(net.force_slot()->driving.has_value());
    net.force_slot().reset();
    ASSERT_TRUE(net.update().has_value());
    EXPECT_EQ(letters(net.value()), "0000");

    // The range ends at 5 but the signal has four elements, so applying the force must throw.
    net.force_slot() = std::make_unique<SignalForce>(
        SignalForce{logic("11111"), std::vector<ByteRange>{{3, 5}}, {}});
    EXPECT_THROW((void)net.update(), InternalError);
}

TEST(SignalUpdate, ElementHistory) {
    {
        NetSpec spec;  // eight-byte elements
        spec.repr = SignalRepr::bytes(24);
        spec.init = ValueBuf::zeros(24);
        spec.parts = {{{0, 24}}};
        spec.history = true;
        Net net(std::move(spec));
        net.st().now = 40;
        ValueBuf v = ValueBuf::zeros(24);
        // Byte 3 lies in the element [0, 8) and byte 17 in [16, 24), so these two elements change
        // and the middle one does not.
        v.mutable_bytes()[3] = 9;
        v.mutable_bytes()[17] = 4;
        net.set_driver(0, v);
        ASSERT_TRUE(net.update().has_value());
        // Held across the second update below, so updates have to write the history in place.
        const ElementHistory& h = *net.history();
        // There is a time for every byte, and a change anywhere in an element stamps all eight of
        // its bytes: 0 to 7 and 16 to 23 read 40.
        for (size_t i = 0; i < 24; ++i)
            EXPECT_EQ(h.times[i], (i < 8 || i >= 16) ? 40u : kNever) << i;
        net.st().now = 50;
        driver_value(net.st(), net.drv(0)).data()[3] = 1;
        ASSERT_TRUE(net.update().has_value());
        EXPECT_EQ(h.times[0], 50u);
        // The cycle is still 1, yet the history holds the 9 from just before this event and not
        // the 0 from before the cycle, unlike the previous value of the whole signal.
        EXPECT_EQ(h.previous[3], 9);
        EXPECT_EQ(h.times[16], 40u);
    }
    {
        NetSpec spec;  // one-byte elements
        spec.repr = SignalRepr::logic(4);
        spec.init = logic("0000");
        spec.parts = {{{0, 4}}};
        spec.history = true;
        Net net(std::move(spec));
        net.st().now = 7;
        net.set_driver(0, logic("0100"));
        ASSERT_TRUE(net.update().has_value());
        const ElementHistory& h = *net.history();
        EXPECT_EQ(h.times, (std::vector<uint64_t>{kNever, 7, kNever, kNever}));
        EXPECT_EQ(h.previous[1], logic("0")[0]);
    }
}

TEST(SignalUpdate, SetSignalValueAndBadIndices) {
    NetSpec spec;
    spec.watch = {SignalPart::whole(SignalId{0})};
    Net net(std::move(spec));
    // The signal already holds 'U', so setting it again counts no event.
    set_signal_value(net.st(), SignalId{0}, logic("U"), 1, net.woken);
    EXPECT_EQ(net.st().events, 0u);
    set_signal_value(net.st(), SignalId{0}, logic("1"), 1, net.woken);
    EXPECT_EQ(net.st().events, 1u);
    EXPECT_EQ(net.woken.size(), 1u);
    // Marking an event stamps the cycle and wakes the watcher but leaves the event counter alone.
    // The watcher is still marked as waiting, so it enters the list a second time; duplicates are
    // not filtered here.
    signal_mark_event(net.st(), SignalId{0}, 4, net.woken);
    EXPECT_EQ(net.sig().last_event_cycle, 4u);
    EXPECT_EQ(net.woken.size(), 2u);
    EXPECT_EQ(net.st().events, 1u);
    // The design has one signal, so index 3 is out of range for all three entry points.
    EXPECT_THROW(set_signal_value(net.st(), SignalId{3}, logic("1"), 1, net.woken), InternalError);
    EXPECT_THROW((void)update_signal(net.st(), SignalId{3}, 1, net.woken), InternalError);
    EXPECT_THROW((void)compute_driving_value(net.st(), SignalId{3}), InternalError);
    EXPECT_EQ(resolve_std_logic(test::logic_code('1'), test::logic_code('Z')),
              test::logic_code('1'));
    EXPECT_THROW((void)resolve_std_logic(9, 0), InternalError);
}

}  // namespace
}  // namespace vexa::kernel
