// Drives of parts of a signal with many drivers and many watchers of single bytes: the update
// looks at the bytes the drivers touched only, so its value must still be the composition (or
// resolution) of every driver, the previous value the whole value before the event, and the woken
// watchers exactly those of the bytes that changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kernel/drive.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

constexpr uint32_t kCaseBytes = 16;   // the bytes the case's own drivers cover
constexpr uint32_t kSignalBytes = 40;  // single-byte filler drivers cover the rest

struct Drive {
    uint32_t driver = 0;  // index among the case's drivers
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
    uint64_t delay = 0;  // femtoseconds; zero: drive_slice
};

struct PartCase {
    const char* name;
    bool logic = false;  // resolved std_logic, else plain bytes
    std::vector<std::vector<ByteRange>> drivers;
    std::vector<Drive> drives;
};

// Byte values a case writes: plain bytes, or std_logic positions (0 '0', 1 '1', Z, X...).
constexpr uint8_t L0 = std_logic::L0, L1 = std_logic::L1, Z = std_logic::Z;

std::vector<uint8_t> reference(const KernelState& st, const KernelSignal& s, bool logic,
                               std::span<const uint8_t> before) {
    std::vector<uint8_t> out(before.begin(), before.end());
    std::vector<int> count(out.size(), 0);
    for (DriverId di : signal_drivers(st, s)) {
        const Driver& d = st.drivers[idx(di)];
        const uint32_t base = driver_window_lo(st, d);
        const ConstValueView dv = driver_value(st, d);
        for (const ByteRange& p : driver_parts(st, d))
            for (uint32_t i = p.lo; i < p.hi; ++i) {
                const uint8_t b = dv[i - base];
                out[i] = logic && count[i] > 0 ? resolve_std_logic(out[i], b) : b;
                count[i] += 1;
            }
    }
    return out;
}

class PartUpdates : public ::testing::TestWithParam<PartCase> {};

TEST_P(PartUpdates, MatchTheWholeComposition) {
    const PartCase& c = GetParam();
    KernelDesign d = new_kernel_design();
    std::vector<uint8_t> init(kSignalBytes);
    for (uint32_t i = 0; i < kSignalBytes; ++i) init[i] = c.logic ? Z : static_cast<uint8_t>(i);
    const SignalId s = add_signal(
        d, "s", c.logic ? SignalRepr::logic(kSignalBytes, true) : SignalRepr::bytes(kSignalBytes),
        ValueBuf(init));
    std::vector<DriverId> drivers(c.drivers.size());
    for (size_t k = 0; k < c.drivers.size(); ++k) {
        test::add_scripted(
            d, "d" + std::to_string(k),
            [&c, &drivers, k](KernelState& st, uint32_t run) {
                if (run == 0)
                    for (const Drive& dr : c.drives) {
                        if (dr.driver != k) continue;
                        if (dr.delay == 0)
                            drive_slice(st, drivers[k], dr.offset, dr.bytes);
                        else
                            schedule_part(st, drivers[k], dr.offset, dr.bytes, dr.delay,
                                          DelayMechanism::inertial());
                    }
                return ProcessOutcome::forever();
            },
            [&](ProcessDrivers& h) {
                for (ByteRange r : c.drivers[k]) drivers[k] = h.add_driver_part(s, r.lo, r.hi);
            });
    }
    for (uint32_t i = kCaseBytes; i < kSignalBytes; ++i)
        test::add_idle(d, "f" + std::to_string(i),
                       [&](ProcessDrivers& h) { h.add_driver_part(s, i, i + 1); });
    // A watcher of each byte, then one of the whole value.
    std::vector<ProcessId> watchers;
    std::vector<uint32_t> sets(kSignalBytes + 1);
    for (uint32_t i = 0; i <= kSignalBytes; ++i) {
        const SignalPart part =
            i < kSignalBytes ? SignalPart::range(s, i, i + 1) : SignalPart::whole(s);
        watchers.push_back(test::add_scripted(
            d, "w" + std::to_string(i),
            [&sets, i](KernelState&, uint32_t) { return ProcessOutcome::on(sets[i]); },
            [&](ProcessDrivers& h) {
                sets[i] = h.add_sensitivity_set(std::vector{part});
                h.set_static_sensitivity(sets[i]);
            }));
    }
    Kernel k = test::build(std::move(d));
    // Every process runs once at the start, then the watchers wait on their sets: each run beyond
    // the first is a wake-up. Every case changes the value in one cycle at most.
    const ValueBuf before(init);
    ASSERT_TRUE(run_until(k, 100, UINT64_MAX).has_value());
    const KernelSignal& sig = k.state.signals[idx(s)];
    const ValueBuf after = signal_value(k.state, sig).buf();

    EXPECT_EQ(reference(k.state, sig, c.logic, before.bytes()),
              std::vector<uint8_t>(after.bytes().begin(), after.bytes().end()));
    const bool changed = !(before == after);
    if (changed) {
        EXPECT_EQ(signal_previous(k.state, sig).buf(), before);
    }
    for (uint32_t i = 0; i <= kSignalBytes; ++i) {
        const bool byte_changed = i < kSignalBytes ? before[i] != after[i] : changed;
        EXPECT_EQ(test::scripted(k, watchers[i]).runs(), byte_changed ? 2u : 1u)
            << "watcher of byte " << i;
    }
}

std::vector<ByteRange> r(uint32_t lo, uint32_t hi) {
    return {ByteRange{lo, hi}};
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, PartUpdates,
    ::testing::Values(
        PartCase{"one_window", false, {r(0, 8), r(8, 16)}, {{1, 10, {99, 98}, 0}}},
        PartCase{"two_far_apart", false, {r(0, 2), r(2, 14), r(14, 16)},
                 {{0, 1, {77}, 0}, {2, 15, {66}, 0}}},
        PartCase{"unchanged_bytes", false, {r(0, 8), r(8, 16)}, {{0, 3, {3, 50}, 0}}},
        PartCase{"interleaved_parts",
                 false,
                 {{ByteRange{0, 2}, ByteRange{4, 6}}, {ByteRange{2, 4}, ByteRange{6, 8}},
                  r(8, 16)},
                 {{0, 4, {40, 41}, 0}, {1, 2, {20}, 0}}},
        PartCase{"delayed", false, {r(0, 8), r(8, 16)},
                 {{0, 2, {7, 7}, 5}, {1, 12, {1}, 5}}},
        PartCase{"beyond_the_window_delayed", false, {r(0, 8), r(8, 16)},
                 {{1, 6, {5, 5, 5, 5}, 5}}},
        PartCase{"resolved_overlap", true, {r(0, 10), r(6, 16)},
                 {{0, 6, {L1, L1, L0, L0}, 0}, {1, 8, {L1, L0, L1}, 0}}},
        PartCase{"resolved_one_of_two", true, {r(0, 10), r(6, 16)}, {{1, 6, {L0, L1}, 3}}},
        PartCase{"resolved_disjoint", true, {r(0, 8), r(8, 16)},
                 {{0, 7, {L1}, 0}, {1, 8, {L0, L1}, 0}}},
        // A first update that changes nothing, then one by a single driver in a later cycle,
        // when the signal's driver index is known.
        PartCase{"sole_driver_later", false, {r(0, 8), r(8, 16)},
                 {{0, 3, {3, 4}, 0}, {1, 9, {90, 91}, 5}}},
        PartCase{"sole_driver_later_beyond_its_window", false, {r(0, 8), r(8, 16)},
                 {{0, 3, {3}, 0}, {1, 6, {5, 5, 5, 5}, 5}}},
        PartCase{"resolved_sole_driver_later", true, {r(0, 8), r(8, 16)},
                 {{0, 2, {Z}, 0}, {1, 12, {L1, L0}, 5}}},
        PartCase{"resolved_overlap_later", true, {r(0, 10), r(6, 16)},
                 {{0, 2, {Z}, 0}, {1, 6, {L0, L1}, 5}}},
        // Drives of whole windows by several drivers in one cycle, changing inner bytes only:
        // zero-delay, delayed (held in the next slot), unchanged beside changed, resolved.
        PartCase{"whole_windows_at_once", false, {r(0, 8), r(8, 16)},
                 {{0, 0, {0, 1, 2, 50, 4, 5, 6, 7}, 0}, {1, 8, {8, 9, 10, 11, 12, 13, 14, 99}, 0}}},
        PartCase{"whole_windows_delayed", false, {r(0, 8), r(8, 16)},
                 {{0, 0, {0, 1, 2, 50, 4, 5, 6, 7}, 5}, {1, 8, {8, 60, 10, 11, 12, 13, 14, 15}, 5}}},
        PartCase{"whole_window_unchanged_beside_changed", false, {r(0, 8), r(8, 16)},
                 {{0, 0, {0, 1, 2, 3, 4, 5, 6, 7}, 0}, {1, 8, {8, 9, 10, 70, 71, 13, 14, 15}, 5}}},
        PartCase{"resolved_whole_windows", true, {r(0, 4), r(4, 16)},
                 {{0, 0, {Z, L1, Z, Z}, 5},
                  {1, 4, {Z, Z, Z, Z, Z, L0, L1, Z, Z, Z, Z, Z}, 5}}}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

// Watchers of words of an array of words driven word by word, with others over several words,
// within a word or across a word's edge, and of the whole value: an event wakes exactly the
// watchers of the bytes that changed, however the watchers are indexed.
constexpr uint32_t kWords = 24;

struct WordWatchCase {
    const char* name;
    std::vector<ByteRange> extra_watchers;  // beside one watcher of each word
    std::vector<Drive> drives;              // `driver` is the word; one cycle changes them all
    bool word_watchers = true;
};

// Watchers of the 16 records of 12 bytes that the 24 words make.
std::vector<ByteRange> twelve_byte_records() {
    std::vector<ByteRange> out;
    for (uint32_t lo = 0; lo < kWords * 8; lo += 12) out.push_back(ByteRange{lo, lo + 12});
    return out;
}

class WordWatchers : public ::testing::TestWithParam<WordWatchCase> {};

TEST_P(WordWatchers, WakeTheWatchersOfTheChangedBytes) {
    const WordWatchCase& c = GetParam();
    KernelDesign d = new_kernel_design();
    const SignalId s = add_signal(d, "s", SignalRepr::bytes(kWords * 8),
                                  ValueBuf(std::vector<uint8_t>(kWords * 8, 0)));
    std::vector<DriverId> drivers(kWords);
    for (uint32_t k = 0; k < kWords; ++k)
        test::add_scripted(
            d, "d" + std::to_string(k),
            [&c, &drivers, k](KernelState& st, uint32_t run) {
                if (run == 0)
                    for (const Drive& dr : c.drives)
                        if (dr.driver == k)
                            schedule_part(st, drivers[k], dr.offset, dr.bytes, dr.delay,
                                          DelayMechanism::inertial());
                return ProcessOutcome::forever();
            },
            [&](ProcessDrivers& h) { drivers[k] = h.add_driver_part(s, k * 8, k * 8 + 8); });
    std::vector<std::optional<ByteRange>> watched;
    if (c.word_watchers)
        for (uint32_t k = 0; k < kWords; ++k) watched.push_back(ByteRange{k * 8, k * 8 + 8});
    for (ByteRange r : c.extra_watchers) watched.push_back(r);
    watched.push_back(std::nullopt);  // the whole value
    std::vector<ProcessId> watchers;
    std::vector<uint32_t> sets(watched.size());
    for (size_t i = 0; i < watched.size(); ++i) {
        const SignalPart part =
            watched[i] ? SignalPart::range(s, watched[i]->lo, watched[i]->hi) : SignalPart::whole(s);
        watchers.push_back(test::add_scripted(
            d, "w" + std::to_string(i),
            [&sets, i](KernelState&, uint32_t) { return ProcessOutcome::on(sets[i]); },
            [&](ProcessDrivers& h) {
                sets[i] = h.add_sensitivity_set(std::vector{part});
                h.set_static_sensitivity(sets[i]);
            }));
    }
    Kernel k = test::build(std::move(d));
    ASSERT_TRUE(run_until(k, 100, UINT64_MAX).has_value());
    std::vector<uint8_t> expected(kWords * 8, 0);
    for (const Drive& dr : c.drives)
        std::copy(dr.bytes.begin(), dr.bytes.end(), expected.begin() + dr.offset);
    const ConstValueView after = signal_value(k.state, k.state.signals[idx(s)]);
    ASSERT_EQ(std::vector<uint8_t>(after.bytes().begin(), after.bytes().end()), expected);
    for (size_t i = 0; i < watched.size(); ++i) {
        const uint32_t lo = watched[i] ? watched[i]->lo : 0;
        const uint32_t hi = watched[i] ? watched[i]->hi : kWords * 8;
        bool changed = false;
        for (uint32_t b = lo; b < hi; ++b) changed = changed || expected[b] != 0;
        EXPECT_EQ(test::scripted(k, watchers[i]).runs(), changed ? 2u : 1u)
            << "watcher of [" << lo << ", " << hi << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, WordWatchers,
    ::testing::Values(
        WordWatchCase{"one_word", {}, {{5, 40, {1, 2, 3, 4, 5, 6, 7, 8}, 1}}},
        WordWatchCase{"bytes_inside_a_word", {}, {{3, 27, {9}, 1}}},
        WordWatchCase{"unchanged_word", {}, {{3, 24, {0, 0, 0, 0, 0, 0, 0, 0}, 1}}},
        WordWatchCase{"several_words", {}, {{0, 0, {1}, 2}, {23, 191, {2}, 2}, {7, 60, {3}, 2}}},
        WordWatchCase{"watchers_of_word_pairs",
                      {ByteRange{16, 32}, ByteRange{24, 40}, ByteRange{0, 192}},
                      {{3, 28, {4}, 1}}},
        WordWatchCase{"watcher_inside_a_word", {ByteRange{56, 64}, ByteRange{58, 60}},
                      {{7, 61, {4}, 1}}},
        WordWatchCase{"watcher_across_a_word_edge", {ByteRange{44, 52}},
                      {{6, 48, {4}, 1}, {5, 40, {5}, 1}}},
        WordWatchCase{"many_wide_watchers",
                      {ByteRange{0, 192}, ByteRange{0, 192}, ByteRange{0, 192}, ByteRange{0, 192},
                       ByteRange{0, 192}, ByteRange{8, 192}, ByteRange{16, 192}},
                      {{2, 16, {6}, 1}}},
        WordWatchCase{"records_of_twelve_bytes", twelve_byte_records(),
                      {{4, 39, {7}, 1}}, false}),
    [](const ::testing::TestParamInfo<WordWatchCase>& info) {
        return std::string(info.param.name);
    });

// Drives of the driver of one word of an array of words (its window), delayed by the rules of
// their mechanisms: the word's transactions, by time, are those the drives leave, whether a
// drive covers the whole window (held as the driver's one transaction) or a part of it.
struct WindowDrive {
    uint32_t offset = 8;  // the word's own bytes are [8, 16)
    std::vector<uint8_t> bytes;
    uint64_t delay = 0;  // zero: drive_slice
    DelayMechanism mechanism = DelayMechanism::inertial();
};

struct WindowCase {
    const char* name;
    std::vector<WindowDrive> drives;  // in the driver's first run
    // Each time the signal is active after time 0, with the word's value then.
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> transactions;
};

std::vector<uint8_t> word(uint8_t b) {
    return std::vector<uint8_t>(8, b);
}

class WindowDrives : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowDrives, LeaveTheTransactionsOfTheirMechanisms) {
    const WindowCase& c = GetParam();
    KernelDesign d = new_kernel_design();
    const SignalId s =
        add_signal(d, "s", SignalRepr::bytes(32), ValueBuf(std::vector<uint8_t>(32, 0)));
    DriverId driver{};
    test::add_scripted(
        d, "p",
        [&](KernelState& st, uint32_t run) {
            if (run == 0)
                for (const WindowDrive& dr : c.drives) {
                    if (dr.delay == 0)
                        drive_slice(st, driver, dr.offset, dr.bytes);
                    else
                        schedule_part(st, driver, dr.offset, dr.bytes, dr.delay, dr.mechanism);
                }
            return ProcessOutcome::forever();
        },
        [&](ProcessDrivers& h) { driver = h.add_driver_part(s, 8, 16); });
    for (uint32_t w : {0u, 2u, 3u})
        test::add_idle(d, "f" + std::to_string(w),
                       [&](ProcessDrivers& h) { h.add_driver_part(s, w * 8, w * 8 + 8); });
    Kernel k = test::build(std::move(d));
    ASSERT_TRUE(run_until(k, 0, UINT64_MAX).has_value());
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> seen;
    const KernelSignal& sig = k.state.signals[idx(s)];
    if (sig.last_active_time == 0) {
        const ConstValueView v = signal_value(k.state, sig);
        seen.emplace_back(0, std::vector<uint8_t>(v.data() + 8, v.data() + 16));
    }
    for (uint64_t t = 1; t <= 20; ++t) {
        ASSERT_TRUE(run_until(k, t, UINT64_MAX).has_value());
        if (sig.last_active_time != t) continue;
        const ConstValueView v = signal_value(k.state, sig);
        seen.emplace_back(t, std::vector<uint8_t>(v.data() + 8, v.data() + 16));
    }
    EXPECT_EQ(seen, c.transactions);
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, WindowDrives,
    ::testing::Values(
        WindowCase{"whole_window", {{8, word(5), 3}}, {{3, word(5)}}},
        WindowCase{"part_of_the_window",
                   {{12, {7, 7}, 3}},
                   {{3, {0, 0, 0, 0, 7, 7, 0, 0}}}},
        // The earlier drive deletes what lies at or after its time in the window, nothing else.
        WindowCase{"earlier_inertial", {{8, word(5), 10}, {8, word(6), 4}}, {{4, word(6)}}},
        WindowCase{"earlier_transport",
                   {{8, word(5), 10}, {8, word(6), 4, DelayMechanism::transport()}},
                   {{4, word(6)}}},
        WindowCase{"earlier_part",
                   {{8, word(5), 10}, {12, {6}, 4, DelayMechanism::transport()}},
                   {{4, {0, 0, 0, 0, 6, 0, 0, 0}}, {10, {5, 5, 5, 5, 6, 5, 5, 5}}}},
        WindowCase{"later_transport",
                   {{8, word(5), 3}, {8, word(6), 7, DelayMechanism::transport()}},
                   {{3, word(5)}, {7, word(6)}}},
        // Inertial delay rejects the earlier transaction of another value, keeps an equal one.
        WindowCase{"later_inertial_rejects", {{8, word(5), 3}, {8, word(6), 7}}, {{7, word(6)}}},
        WindowCase{"later_inertial_keeps_equal",
                   {{8, word(5), 3}, {8, word(5), 7}},
                   {{3, word(5)}, {7, word(5)}}},
        WindowCase{"later_reject_limit",
                   {{8, word(5), 3}, {8, word(6), 7, DelayMechanism::reject_limit(2)}},
                   {{3, word(5)}, {7, word(6)}}},
        WindowCase{"later_part",
                   {{8, word(5), 3}, {14, {9, 9}, 7, DelayMechanism::transport()}},
                   {{3, word(5)}, {7, {5, 5, 5, 5, 5, 5, 9, 9}}}},
        WindowCase{"part_then_whole_window",
                   {{10, {4}, 3}, {8, word(6), 7, DelayMechanism::transport()}},
                   {{3, {0, 0, 4, 0, 0, 0, 0, 0}}, {7, word(6)}}},
        // A zero-delay drive supersedes the delayed one inside its part.
        WindowCase{"then_zero_delay", {{8, word(5), 3}, {8, word(6), 0}}, {{0, word(6)}}},
        WindowCase{"then_zero_delay_part",
                   {{8, word(5), 3}, {9, {6}, 0}},
                   {{0, {0, 6, 0, 0, 0, 0, 0, 0}}, {3, {5, 6, 5, 5, 5, 5, 5, 5}}}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::kernel
