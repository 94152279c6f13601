// drive_slice against drive_slice_general, its part-list path, for the same drives: a drive over a
// driver's whole window gives the same signal values, deltas and active times either way, in the
// states its inline path takes and in those it leaves to the general path. A window driven twice
// in one activation counts one transaction, as a whole value driven twice does.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kernel/drive.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using test::logic;
constexpr uint64_t kNs = 1000000;

// `s` (resolved, 12 std_logic bytes): p0 drives the window [4, 8); p1 drives [0, 6) and
// [6, 12) through two drivers. p0 runs the case at 0, drives again at 10 ns and stops.
struct Outcome {
    std::string trace;      // every recorded change with its time and delta
    std::string final;      // the value and p0's driver at the end
    uint64_t transactions = 0;
    bool whole = false;     // p0's first activation left a whole pending value
};

struct Case {
    const char* name;
    // Before the window drive in p0's first activation (the window drive itself comes last),
    // given the case's drive of a window.
    std::function<void(KernelState&, DriverId, const std::function<void(const ValueBuf&)>&)> before;
    ValueBuf window;
    bool inline_path;  // drive_slice takes its own path (a whole pending value)
    uint64_t fewer = 0;  // transactions fewer than through the general path
};

Outcome run(const Case& c, bool inline_too) {
    KernelDesign d = new_kernel_design();
    const SignalId s = test::add_logic(d, "s", "ZZZZZZZZZZZZ", true);
    DriverId own{}, left{}, right{};
    bool whole = false;
    test::add_scripted(
        d, "p0",
        [&](KernelState& st, uint32_t n) {
            auto drive = [&](const ValueBuf& v) {
                if (inline_too)
                    drive_slice(st, own, 4, v.bytes());
                else
                    drive_slice_general(st, own, 4, v.bytes());
            };
            if (n == 0) {
                c.before(st, own, drive);
                drive(c.window);
                whole = st.drivers[idx(own)].has_next && st.drivers[idx(own)].next_whole;
                return ProcessOutcome::after(10 * kNs);
            }
            if (n == 1) drive(logic("1Z0H"));
            return ProcessOutcome::forever();
        },
        [&](ProcessDrivers& h) { own = h.add_driver_part(s, 4, 8); });
    test::add_scripted(
        d, "p1",
        [&](KernelState& st, uint32_t n) {
            if (n == 0) {
                drive_slice(st, left, 0, logic("LLLLLL").bytes());
                drive_slice(st, right, 6, logic("HHHHHH").bytes());
            }
            return ProcessOutcome::forever();
        },
        [&](ProcessDrivers& h) {
            left = h.add_driver_part(s, 0, 6);
            right = h.add_driver_part(s, 6, 12);
        });
    Kernel k = test::build(std::move(d));
    auto rec = std::make_unique<test::ListRecorder>(true);
    test::ListRecorder* r = rec.get();
    k.state.recorders.push_back(RecorderSlot{0, std::move(rec)});
    k.state.record_deltas = true;
    EXPECT_TRUE(run_until(k, 100 * kNs, UINT64_MAX).has_value());
    Outcome out;
    for (const test::ListRecorder::Change& ch : r->changes)
        out.trace += fmt::format("{}:{} ", ch.time, test::letters(std::span<const uint8_t>(ch.bytes)));
    const KernelSignal& sig = k.state.signals[idx(s)];
    const Driver& dr = k.state.drivers[idx(own)];
    out.transactions = k.state.transactions;
    out.final = fmt::format("{} active {} driver {} listed {} pending {}", test::letters(signal_value(k.state, sig)),
                            sig.last_active_time, test::letters(driver_value(k.state, dr)), dr.listed,
                            dr.has_next);
    out.whole = whole;
    return out;
}

TEST(DriveSlice, OfAWholeWindowMatchesThePartPath) {
    using Drive = std::function<void(const ValueBuf&)>;
    auto none = [](KernelState&, DriverId, const Drive&) {};
    const Case cases[] = {
        {"a new value", none, logic("0101"), true},
        {"the value it has", none, logic("ZZZZ"), true},
        {"after a part in the same activation",
         [](KernelState& st, DriverId dr, const Drive&) { drive_slice(st, dr, 5, logic("1").bytes()); }, logic("0X01"),
         false},
        {"twice in one activation", [](KernelState&, DriverId, const Drive& drive) { drive(logic("1111")); },
         logic("0000"), true, 1},
        {"over a whole transaction after a delay",
         [](KernelState& st, DriverId dr, const Drive&) {
             schedule_value(st, dr, logic("ZZZZ1111ZZZZ").bytes(), 3 * kNs, DelayMechanism::inertial());
         },
         logic("0W0W"), false},
        {"over a queued part",
         [](KernelState& st, DriverId dr, const Drive&) {
             schedule_part(st, dr, 5, logic("1").bytes(), 3 * kNs, DelayMechanism::inertial());
         },
         logic("0101"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome general = run(c, false), made = run(c, true);
        EXPECT_EQ(made.trace, general.trace);
        EXPECT_EQ(made.final, general.final);
        EXPECT_EQ(made.transactions + c.fewer, general.transactions);
        EXPECT_EQ(made.whole, c.inline_path);
    }
}

}  // namespace
}  // namespace vexa::kernel
