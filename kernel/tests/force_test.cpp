#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using namespace test;

// An 8-element signal s whose one driver holds "01010101", a process that counts the events of
// s, and a driver process that can assign s with zero delay between runs.
struct ForceFixture {
    SignalId s;
    ProcessId driver_process{0};
    DriverId driver{};
    std::shared_ptr<int> wakes = std::make_shared<int>(0);
    Kernel k;  // last: make() fills the members above

    ForceFixture() : k(make()) {
        EXPECT_EQ(run_until(k, 0, 0).value(), RunOutcome::Budget);  // initialise
    }
    Kernel make() {
        KernelDesign d = new_kernel_design();
        s = add_logic(d, "s", "UUUUUUUU");
        add_idle(d, "drv", [&](ProcessDrivers& h) {
            driver = h.add_driver_part(s, 0, 8);
            h.set_driver_init(s, logic("01010101"));
        });
        add_sensitive(d, "watch", {SignalPart::whole(s)},
                      [w = wakes](KernelState&, uint32_t run) { *w += run > 0; });
        return build(std::move(d));
    }

    // Runs the cycles that the requests cause.
    void settle() {
        EXPECT_EQ(run_until(k, k.state.now, UINT64_MAX).value(), RunOutcome::Finished);
    }
    void drive(const char* letters) {
        as_process(k.state, driver_process,
                   [&] { drive_zero_delay(k.state, driver, logic(letters).bytes()); });
    }
    std::string value() { return letters(value_of(k, s)); }
    KernelSignal& sig() { return k.state.signals[idx(s)]; }
    std::vector<ByteRange> parts() {
        const SignalForce* force = signal_force(k.state, sig());
        return force && force->parts ? *force->parts : std::vector<ByteRange>{};
    }
    const SignalForce* force() { return signal_force(k.state, sig());
    }
};

TEST(Force, WholeForceTakesEffectInTheNextDelta) {
    ForceFixture f;
    EXPECT_EQ(f.value(), "01010101");
    force_signal(f.k.state, f.s, logic("11110000"), std::nullopt);
    EXPECT_EQ(f.value(), "01010101");  // only a request so far
    EXPECT_EQ(run_until(f.k, 0, 1).value(), RunOutcome::Budget);
    EXPECT_EQ(f.value(), "11110000");
    EXPECT_EQ(f.k.state.delta, 1u);  // a delta cycle at the same time, no driver being active
    EXPECT_EQ(*f.wakes, 1);
    EXPECT_EQ(f.sig().last_active_cycle(), f.k.state.cycle);

    // The drivers keep going under the force; the signal keeps the forced value.
    f.drive("00000000");
    f.settle();
    EXPECT_EQ(f.value(), "11110000");
    ASSERT_TRUE(f.force() && f.force()->driving);
    EXPECT_EQ(letters(*f.force()->driving), "00000000");

    // Forcing the current value again is no event.
    uint64_t events = f.k.state.events;
    force_signal(f.k.state, f.s, logic("11110000"), std::nullopt);
    f.settle();
    EXPECT_EQ(f.k.state.events, events);

    // Release: back to the driving value in the cycle that applies it.
    release_signal(f.k.state, f.s, std::nullopt);
    f.settle();
    EXPECT_EQ(f.value(), "00000000");
    EXPECT_FALSE(f.force());  // value, parts and driving value all gone
}

TEST(Force, PartForcesMergeAndPartReleasesCut) {
    ForceFixture f;
    force_signal(f.k.state, f.s, logic("1111XXXX"), ByteRange{0, 4});
    f.settle();
    EXPECT_EQ(f.value(), "11110101");
    force_signal(f.k.state, f.s, logic("XXXXZZZZ"), ByteRange{4, 8});
    f.settle();
    EXPECT_EQ(f.parts(), (std::vector<ByteRange>{{0, 8}}));  // touching ranges merge
    EXPECT_EQ(f.value(), "1111ZZZZ");
    release_signal(f.k.state, f.s, ByteRange{2, 6});
    f.settle();
    EXPECT_EQ(f.parts(), (std::vector<ByteRange>{{0, 2}, {6, 8}}));
    EXPECT_EQ(f.value(), "110101ZZ");
    // Releasing exactly what is left ends the force.
    release_signal(f.k.state, f.s, ByteRange{0, 2});
    release_signal(f.k.state, f.s, ByteRange{6, 8});
    f.settle();
    EXPECT_FALSE(f.force());  // value, parts and driving value all gone
    EXPECT_EQ(f.value(), "01010101");
}

TEST(Force, PartReleaseOfAWholeForceLeavesTheComplement) {
    ForceFixture f;
    force_signal(f.k.state, f.s, logic("11111111"), std::nullopt);
    release_signal(f.k.state, f.s, ByteRange{2, 6});
    f.settle();
    EXPECT_EQ(f.parts(), (std::vector<ByteRange>{{0, 2}, {6, 8}}));
    EXPECT_EQ(f.value(), "11010111");
    // A part force on a whole force only changes bytes; a whole force discards the parts.
    force_signal(f.k.state, f.s, logic("HHHHHHHH"), std::nullopt);
    f.settle();
    EXPECT_FALSE(f.force() && f.force()->parts);
    EXPECT_EQ(f.value(), "HHHHHHHH");
    force_signal(f.k.state, f.s, logic("LLLLLLLL"), ByteRange{0, 1});
    f.settle();
    EXPECT_FALSE(f.force() && f.force()->parts);
    EXPECT_EQ(f.value(), "LHHHHHHH");
}

TEST(Force, RequestsApplyInOrder) {
    ForceFixture f;
    // Two forces of one part: the second wins.
    force_signal(f.k.state, f.s, logic("1XXXXXXX"), ByteRange{0, 1});
    force_signal(f.k.state, f.s, logic("ZXXXXXXX"), ByteRange{0, 1});
    f.settle();
    EXPECT_EQ(f.value(), "Z1010101");
    // A whole force and a release in one run: the force shows for a moment, then the driving
    // value is back within the same cycle.
    release_signal(f.k.state, f.s, std::nullopt);
    f.settle();
    uint64_t events = f.k.state.events;
    force_signal(f.k.state, f.s, logic("11111111"), std::nullopt);
    release_signal(f.k.state, f.s, std::nullopt);
    EXPECT_EQ(run_until(f.k, 0, 1).value(), RunOutcome::Budget);
    EXPECT_EQ(f.value(), "01010101");
    EXPECT_EQ(letters(signal_previous(f.k.state, f.sig())), "01010101");
    EXPECT_EQ(f.k.state.events, events + 2);
    EXPECT_FALSE(f.force());
}

TEST(Force, UndrivenSignalsReturnToTheirUndrivenValue) {
    KernelDesign d = new_kernel_design();
    SignalId u = add_logic(d, "u", "0000");
    Kernel k = build(std::move(d));
    ASSERT_EQ(run_until(k, 0, 0).value(), RunOutcome::Budget);
    force_signal(k.state, u, logic("XX11"), ByteRange{2, 4});
    ASSERT_EQ(run_until(k, 0, UINT64_MAX).value(), RunOutcome::Finished);
    EXPECT_EQ(letters(value_of(k, u)), "0011");
    release_signal(k.state, u, std::nullopt);
    ASSERT_EQ(run_until(k, 0, UINT64_MAX).value(), RunOutcome::Finished);
    EXPECT_EQ(letters(value_of(k, u)), "0000");
}

TEST(Force, WrongSizeIsAFatalStop) {
    ForceFixture f;
    try {
        force_signal(f.k.state, f.s, logic("1"), std::nullopt);
        FAIL() << "accepted";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "a forced value has the wrong size");
    }
    EXPECT_TRUE(f.k.state.pending_forces.empty());
    EXPECT_THROW(release_signal(f.k.state, SignalId{42}, std::nullopt), InternalError);
}

}  // namespace
}  // namespace vexa::kernel
