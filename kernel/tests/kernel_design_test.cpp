/*
 * Checks the data that a design is built from: value buffers, signals, merged byte ranges, drivers
 * with their initial values, triggers and sensitivity sets. The tests work on a KernelDesign
 * directly and never build or run a kernel. Drivers, triggers and sets are added through a
 * ProcessDrivers handle, which ties them to one process, and the tests then inspect the design's
 * own tables. Range merging is also compared with a simple reference version on random input.
 */
#include "kernel/kernel_design.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using test::logic;

TEST(ValueBuf, InlineUpTo32BytesHeapAbove) {
    // 32 bytes is the largest size stored inline, so these two sit on either side of the limit.
    std::vector<uint8_t> b32(32, 7), b33(33, 7);
    ValueBuf a(b32), b(b33);
    EXPECT_TRUE(a.is_inline());
    EXPECT_FALSE(b.is_inline());
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(b.size(), 33u);

    ValueBuf copy = b;  // a copy keeps the heap form
    EXPECT_FALSE(copy.is_inline());
    EXPECT_EQ(copy, b);
    // Index 32 is the last of the 33 bytes. Writing to it must leave b alone, which shows that the
    // copy owns its heap block.
    copy.mutable_bytes()[32] = 8;
    EXPECT_NE(copy, b);

    ValueBuf moved = std::move(copy);
    EXPECT_EQ(moved.size(), 33u);
    EXPECT_EQ(copy.size(), 0u);  // NOLINT: a moved-from value is empty

    // Shrinking an inline value clears the bytes it no longer holds.
    ValueBuf shrink = ValueBuf::from_bytes({1, 2, 3});
    shrink.assign(std::vector<uint8_t>{1});
    EXPECT_EQ(shrink, ValueBuf::from_bytes({1}));

    EXPECT_EQ(ValueBuf::from_int(-2).as_int(), -2);
    EXPECT_THROW((void)ValueBuf::from_bytes({1, 2}).as_int(), InternalError);
    // A write has to fit completely: two bytes at offset 3 would end at 5 in a buffer of 4 and
    // throw, while two at offset 2 end exactly at 4.
    ValueBuf w = ValueBuf::zeros(4);
    EXPECT_THROW(w.write(3, std::vector<uint8_t>{1, 2}), InternalError);
    w.write(2, std::vector<uint8_t>{1, 2});
    EXPECT_EQ(w, ValueBuf::from_bytes({0, 0, 1, 2}));
}

TEST(KernelDesign, AddSignalChecksTheInitialSize) {
    KernelDesign d = new_kernel_design();
    // Ids are handed out in order from 0. A logic signal of zero elements is allowed, and an empty
    // value is the right size for it.
    EXPECT_EQ(idx(add_signal(d, "w0", SignalRepr::logic(0), ValueBuf())), 0u);
    EXPECT_EQ(idx(add_signal(d, "i", SignalRepr::integer(), ValueBuf::from_int(3))), 1u);
    EXPECT_EQ(idx(add_signal(d, "b", SignalRepr::bytes(40), ValueBuf::zeros(40))), 2u);
    EXPECT_FALSE(d.signals[1].hidden || d.signals[1].element_history || d.signals[1].guard_kind);
    try {
        add_signal(d, "x", SignalRepr::integer(), ValueBuf::zeros(4));
        FAIL() << "a wrong size is accepted";
    } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), "initial value of x has the wrong size");
    }
    // The refused signal takes no slot, so the ids given out earlier still match their positions.
    EXPECT_EQ(d.signals.size(), 3u);
}

// The reference merge: append, stable sort by lo, absorb ranges that overlap or touch.
std::vector<ByteRange> reference_insert(std::vector<ByteRange> v, uint32_t lo, uint32_t hi) {
    v.push_back({lo, hi});
    std::stable_sort(v.begin(), v.end(),
                     [](const ByteRange& a, const ByteRange& b) { return a.lo < b.lo; });
    std::vector<ByteRange> out;
    for (const ByteRange& r : v) {
        // The <= joins ranges that only touch, such as [0, 4) and [4, 8). The max matters when a
        // range lies inside the previous one: [5, 6) after [0, 12) must not pull the end back to
        // 6.
        if (!out.empty() && r.lo <= out.back().hi)
            out.back().hi = std::max(out.back().hi, r.hi);
        else
            out.push_back(r);
    }
    return out;
}

TEST(KernelDesign, InsertRange) {
    struct Case {
        std::vector<ByteRange> before;
        ByteRange add;
        std::vector<ByteRange> after;
    };
    const Case cases[] = {
        {{}, {2, 4}, {{2, 4}}},
        {{{0, 4}}, {4, 8}, {{0, 8}}},  // touching ranges merge
        {{{0, 4}}, {2, 6}, {{0, 6}}},  // overlapping ranges merge
        {{{0, 2}, {6, 8}}, {3, 4}, {{0, 2}, {3, 4}, {6, 8}}},
        {{{0, 2}, {6, 8}}, {1, 7}, {{0, 8}}},
        {{{2, 3}, {5, 6}, {9, 10}}, {0, 12}, {{0, 12}}},
        {{{4, 6}}, {0, 1}, {{0, 1}, {4, 6}}},
        {{{4, 6}}, {5, 5}, {{4, 6}}},
    };
    for (const Case& c : cases) {
        std::vector<ByteRange> v = c.before;
        insert_range(v, c.add.lo, c.add.hi);
        EXPECT_EQ(v, c.after) << "adding [" << c.add.lo << ", " << c.add.hi << ")";
    }
    // Random lists built by insertion agree with the reference merge.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<ByteRange> v, ref;
        for (int k = 0; k < 6; ++k) {
            // The length is 0 to 4, so empty ranges occur too. The reference absorbs one that
            // touches a neighbour and keeps one that stands alone, and insert_range has to do the
            // same.
            uint32_t lo = rng() % 20, hi = lo + rng() % 5;
            insert_range(v, lo, hi);
            ref = reference_insert(ref, lo, hi);
            // Comparing after each insertion, not just after the sixth, stops at the first step
            // where the lists differ.
            ASSERT_EQ(v, ref);
        }
    }
}

TEST(KernelDesign, DriversOnePerProcessAndSignal) {
    KernelDesign d = new_kernel_design();
    SignalId s = test::add_logic(d, "s", "UUUUUUUU");
    ProcessDrivers p0(d, ProcessId{0});
    ProcessDrivers p1(d, ProcessId{1});
    EXPECT_EQ(p0.add_driver_part(s, 0, 4), DriverId{0});
    EXPECT_EQ(p0.add_driver_part(s, 2, 6), DriverId{0});
    // This range touches p0's [0, 6), but it belongs to another process, so it becomes a driver of
    // its own instead of being merged.
    EXPECT_EQ(p1.add_driver_part(s, 6, 8), DriverId{1});
    ASSERT_EQ(d.drivers.size(), 2u);
    EXPECT_TRUE(std::ranges::equal(d.drivers[0].parts, std::vector<ByteRange>{{0, 6}}));
    EXPECT_EQ(d.drivers[1].process, ProcessId{1});

    // An initial value without a driver is dropped; a second one replaces the first.
    SignalId t = test::add_int(d, "t");
    p0.set_driver_init(t, test::int_value(1));
    EXPECT_TRUE(d.driver_inits.empty());
    p0.set_driver_init(s, logic("00000000"));
    p0.set_driver_init(s, logic("11111111"));
    // The value is given for all 8 elements of s, but this driver covers [0, 6), so 6 letters are
    // stored.
    ASSERT_EQ(d.driver_inits.size(), 1u);
    // The driver keeps the span of its parts.
    EXPECT_EQ(d.driver_inits.at(0), (DriverInitValue{0, logic("111111")}));
    // The bad value also removes the one set before it; the driver does not fall back to
    // "11111111".
    p0.set_driver_init(s, logic("111"));  // not the signal's size: dropped
    EXPECT_TRUE(d.driver_inits.empty());
}

TEST(KernelDesign, InternTrigger) {
    KernelDesign d = new_kernel_design();
    SignalId a = test::add_logic(d, "a", "0");
    SignalId b = test::add_logic(d, "b", "0");
    ProcessDrivers h = next_process_drivers(d);
    auto ab = [&] { return Trigger::any({Trigger::edge(a, true), Trigger::edge(b, true)}); };
    uint32_t first = h.intern_trigger(ab());
    EXPECT_EQ(h.intern_trigger(ab()), first);
    uint32_t swapped =
        h.intern_trigger(Trigger::any({Trigger::edge(b, true), Trigger::edge(a, true)}));
    // Order is part of a trigger's identity: the same two edges listed the other way round get a
    // new id.
    EXPECT_NE(swapped, first);
    EXPECT_NE(h.intern_trigger(Trigger::edge(a, false)), h.intern_trigger(Trigger::edge(a, true)));
    EXPECT_NE(h.intern_trigger(Trigger::level(a, 3)), h.intern_trigger(Trigger::level(a, 2)));
    EXPECT_EQ(h.intern_trigger(Trigger::level(a, 3)), h.intern_trigger(Trigger::level(a, 3)));
    EXPECT_EQ(h.intern_trigger(Trigger::any({})), h.intern_trigger(Trigger::any({})));
    // The seven are ab, its swapped form, the two edges of a, the two levels and the empty any.
    // The edges inside an any get no entry of their own.
    EXPECT_EQ(d.triggers.size(), 7u);
}

TEST(KernelDesign, SensitivitySetsAreNormalisedNotShared) {
    KernelDesign d = new_kernel_design();
    SignalId s = test::add_logic(d, "s", "00000000");
    ProcessDrivers h = next_process_drivers(d);
    struct Case {
        SignalPart given;
        bool range;
    };
    const Case cases[] = {
        {SignalPart::range(s, 0, 8), false}, {SignalPart::range(s, 0, 16), false},
        {SignalPart::range(s, 0, 4), true},  {SignalPart::range(s, 4, 8), true},
        {SignalPart{s, 2, 0, 4}, false},  // a flag other than 1 is the whole signal
    };
    for (const Case& c : cases) {
        // s has 8 elements, so [0, 8) and the overlong [0, 16) are both stored as the whole
        // signal, while a real part such as [4, 8) stays a range.
        uint32_t set = h.add_sensitivity_set(std::span<const SignalPart>(&c.given, 1));
        ASSERT_EQ(d.sens_sets[set].size(), 1u);
        EXPECT_EQ(d.sens_sets[set][0].is_range(), c.range) << c.given.lo << " " << c.given.hi;
    }
    uint32_t empty = h.add_sensitivity_set({});
    EXPECT_TRUE(d.sens_sets[empty].empty());
    std::vector<SignalPart> twice{SignalPart::whole(s), SignalPart::whole(s)};
    uint32_t x = h.add_sensitivity_set(twice);
    // Unlike triggers, equal sets are not looked up here: each call adds a set with a new id.
    EXPECT_NE(h.add_sensitivity_set(twice), x);
    EXPECT_EQ(d.sens_sets[x].size(), 2u);  // repetitions are kept

    // The design holds one signal, so id 9 names nothing and the set is refused when it is added.
    SignalPart missing = SignalPart::whole(SignalId{9});
    EXPECT_THROW(h.add_sensitivity_set(std::span<const SignalPart>(&missing, 1)), InternalError);
}

}  // namespace
}  // namespace vexa::kernel
