// Random drives of the words of an array signal, one driver per word, over many time steps:
// whole words and parts of them, at once and delayed, often of the value already there. After
// every step the value is the composition of the drivers, every watcher of a word woke only in
// cycles that changed its word and saw the word's last value, and a recorder holds each step's
// last value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/drive.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using test::ListRecorder;

constexpr uint32_t kWords = 20;  // enough drivers for the signal's index
constexpr uint64_t kSteps = 80;

struct WindowEventCase {
    const char* name;
    uint32_t seed;
    bool whole_watcher;  // a watcher of the whole value beside those of the words
    bool recorder;
};

struct Seen {
    std::vector<uint8_t> last;  // the word when its watcher last ran
    uint32_t wrong_wakes = 0;   // wake-ups in cycles that left its word as it was
};

class WindowEvents : public ::testing::TestWithParam<WindowEventCase> {};

TEST_P(WindowEvents, KeepValueWakeUpsAndRecordsExact) {
    const WindowEventCase& c = GetParam();
    KernelDesign d = new_kernel_design();
    const SignalId s = add_signal(d, "s", SignalRepr::bytes(kWords * 8),
                                  ValueBuf(std::vector<uint8_t>(kWords * 8, 0)));
    std::vector<DriverId> drivers(kWords);
    for (uint32_t w = 0; w < kWords; ++w) {
        auto rng = std::make_shared<std::mt19937>(c.seed * 131 + w);
        test::add_scripted(
            d, "d" + std::to_string(w),
            [rng, &drivers, w](KernelState& st, uint32_t) {
                std::mt19937& g = *rng;
                const auto byte = [&] { return static_cast<uint8_t>(g() % 3); };
                for (uint32_t n = g() % 5 / 2; n > 0; --n) {
                    const bool whole = g() % 4 != 0;
                    const uint32_t lo = whole ? 0 : g() % 8;
                    const uint32_t len = whole ? 8 : 1 + g() % (8 - lo);
                    std::vector<uint8_t> bytes(len);
                    for (uint8_t& b : bytes) b = byte();
                    const uint64_t delay = g() % 3;
                    if (delay == 0)
                        drive_slice(st, drivers[w], w * 8 + lo, bytes);
                    else
                        schedule_part(st, drivers[w], w * 8 + lo, bytes, delay,
                                      g() % 2 ? DelayMechanism::transport()
                                              : DelayMechanism::inertial());
                }
                return ProcessOutcome::after(1 + g() % 4);
            },
            [&](ProcessDrivers& h) { drivers[w] = h.add_driver_part(s, w * 8, w * 8 + 8); });
    }
    std::vector<Seen> seen(kWords, Seen{std::vector<uint8_t>(8, 0)});
    std::vector<uint32_t> sets(kWords + 1);
    for (uint32_t w = 0; w <= kWords; ++w) {
        if (w == kWords && !c.whole_watcher) break;
        const SignalPart part =
            w < kWords ? SignalPart::range(s, w * 8, w * 8 + 8) : SignalPart::whole(s);
        test::add_scripted(
            d, "w" + std::to_string(w),
            [&seen, &sets, s, w](KernelState& st, uint32_t run) {
                if (run > 0 && w < kWords) {
                    const KernelSignal& sig = st.signals[idx(s)];
                    const uint8_t* now = signal_value(st, sig).data() + w * 8;
                    const uint8_t* before = signal_previous(st, sig).data() + w * 8;
                    const bool changed = std::memcmp(now, before, 8) != 0;
                    if (sig.last_event_cycle != st.cycle || !changed) seen[w].wrong_wakes += 1;
                    seen[w].last.assign(now, now + 8);
                }
                return ProcessOutcome::on(sets[w]);
            },
            [&](ProcessDrivers& h) {
                sets[w] = h.add_sensitivity_set(std::vector{part});
                h.set_static_sensitivity(sets[w]);
            });
    }
    Kernel k = test::build(std::move(d));
    ListRecorder* recorder = nullptr;
    if (c.recorder) {
        auto r = std::make_unique<ListRecorder>();
        recorder = r.get();
        k.state.recorders.push_back(RecorderSlot{0, std::move(r)});
    }
    const KernelSignal& sig = k.state.signals[idx(s)];
    for (uint64_t t = 0; t <= kSteps; ++t) {
        ASSERT_TRUE(run_until(k, t, UINT64_MAX).has_value());
        const ConstValueView v = signal_value(k.state, sig);
        std::vector<uint8_t> composed(v.size());
        for (uint32_t w = 0; w < kWords; ++w) {
            const ConstValueView dv = driver_value(k.state, k.state.drivers[idx(drivers[w])]);
            std::copy(dv.data(), dv.data() + 8, composed.begin() + w * 8);
        }
        ASSERT_EQ(std::vector<uint8_t>(v.data(), v.data() + v.size()), composed) << "at " << t;
        for (uint32_t w = 0; w < kWords; ++w) {
            EXPECT_EQ(seen[w].last, std::vector<uint8_t>(v.data() + w * 8, v.data() + w * 8 + 8))
                << "word " << w << " at " << t;
            EXPECT_EQ(seen[w].wrong_wakes, 0u) << "word " << w << " at " << t;
        }
        if (recorder && sig.last_event_time == t) {
            const ListRecorder::Change* last = nullptr;
            for (const ListRecorder::Change& ch : recorder->changes)
                if (ch.signal == s && ch.time == t) last = &ch;
            ASSERT_NE(last, nullptr) << "a record at " << t;
            EXPECT_EQ(last->bytes, composed) << "the record at " << t;
        }
    }
    if (recorder)
        for (const ListRecorder::Change& ch : recorder->changes)
            EXPECT_LE(ch.time, kSteps);
    // The drives changed the words often enough to mean something.
    EXPECT_GT(k.state.events, kSteps);
}

// A drive of a word and a force of that word to its old value in one cycle: the word keeps its
// value, so that there is no event and its watcher sleeps.
TEST(WindowEventsForced, ADriveUnderAForceOfTheOldValueMakesNoEvent) {
    KernelDesign d = new_kernel_design();
    const SignalId s = add_signal(d, "s", SignalRepr::bytes(kWords * 8),
                                  ValueBuf(std::vector<uint8_t>(kWords * 8, 0)));
    std::vector<DriverId> drivers(kWords);
    for (uint32_t w = 0; w < kWords; ++w)
        test::add_scripted(
            d, "d" + std::to_string(w),
            [&drivers, s, w](KernelState& st, uint32_t run) {
                // Every word changes at 1 fs, which makes the signal's index; word 3 again at
                // 2 fs, under a force of its value then.
                if (run == 0) schedule_part(st, drivers[w], w * 8, std::vector<uint8_t>(8, 1), 1,
                                            DelayMechanism::inertial());
                if (run == 1 && w == 3) {
                    drive_slice(st, drivers[w], w * 8, std::vector<uint8_t>(8, 7));
                    std::vector<uint8_t> forced(kWords * 8, 0);
                    std::fill(forced.begin() + 24, forced.begin() + 32, 1);
                    force_signal(st, s, ValueBuf(forced), ByteRange{24, 32});
                }
                return run == 0 ? ProcessOutcome::after(2) : ProcessOutcome::forever();
            },
            [&](ProcessDrivers& h) { drivers[w] = h.add_driver_part(s, w * 8, w * 8 + 8); });
    uint32_t set = 0;
    const ProcessId watcher = test::add_scripted(
        d, "w3", [&set](KernelState&, uint32_t) { return ProcessOutcome::on(set); },
        [&](ProcessDrivers& h) {
            set = h.add_sensitivity_set(std::vector{SignalPart::range(s, 24, 32)});
            h.set_static_sensitivity(set);
        });
    Kernel k = test::build(std::move(d));
    ASSERT_TRUE(run_until(k, 1, UINT64_MAX).has_value());
    ASSERT_EQ(test::scripted(k, watcher).runs(), 2u);  // the start and the change at 1 fs
    const uint64_t events = k.state.events;
    ASSERT_TRUE(run_until(k, 10, UINT64_MAX).has_value());
    const KernelSignal& sig = k.state.signals[idx(s)];
    EXPECT_EQ(signal_value(k.state, sig)[24], 1u);
    EXPECT_EQ(driver_value(k.state, k.state.drivers[idx(drivers[3])])[0], 7u);
    EXPECT_EQ(test::scripted(k, watcher).runs(), 2u);
    EXPECT_EQ(k.state.events, events);
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, WindowEvents,
    ::testing::Values(WindowEventCase{"words", 1, false, false},
                      WindowEventCase{"words_recorded", 2, false, true},
                      WindowEventCase{"words_and_whole_recorded", 3, true, true},
                      WindowEventCase{"words_other_seed", 4, false, true},
                      WindowEventCase{"words_and_whole", 5, true, false}),
    [](const ::testing::TestParamInfo<WindowEventCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace vexa::kernel
