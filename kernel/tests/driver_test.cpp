#include <algorithm>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "kernel/tests/cycle_helpers.h"
#include "kernel/tests/scripted.h"

namespace vexa::kernel {
namespace {

using test::letters;
using test::logic;

constexpr uint64_t kNs = 1000000;

// A kernel with one process p0 that drives `s1` (one element) and `s8` (eight elements)
// whole, and a process p1 that drives `other`.
struct DriverState {
    DriverState() {
        KernelDesign d = new_kernel_design();
        SignalId s1 = test::add_logic(d, "s1", "U");
        SignalId s8 = test::add_logic(d, "s8", "UUUUUUUU");
        SignalId other = test::add_int(d, "other");
        test::add_idle(d, "p0", [&](ProcessDrivers& h) {
            h.add_driver_part(s1, 0, 1);
            h.add_driver_part(s8, 0, 8);
        });
        test::add_idle(d, "p1", [&](ProcessDrivers& h) { h.add_driver_part(other, 0, 8); });
        kernel = std::make_unique<Kernel>(test::build(std::move(d)));
        st().current_process = ProcessId{0};
    }
    KernelState& st() { return kernel->state; }
    Driver& drv(uint32_t i) { return st().drivers[i]; }

    std::unique_ptr<Kernel> kernel;
};

struct DriverFixture : ::testing::Test, DriverState {};

// "10:1" is a whole transaction due at 10 ns holding '1'; "5[2,4):UU11UUUU" a part; " null".
// With the state, a transaction held outside the ring comes first.
std::string describe(const Driver& d, const KernelState& st) {
    std::string out;
    auto add = [&](uint64_t time, const std::optional<ByteRange>& part,
                   std::span<const uint8_t> value, bool null) {
        if (!out.empty()) out += ' ';
        out += time == kNever ? std::string("max")
               : time % kNs   ? fmt::format("{}fs", time)
                              : fmt::format("{}", time / kNs);
        if (part) out += fmt::format("[{},{})", part->lo, part->hi);
        out += ':' + letters(value);
        if (null) out += " null";
    };
    if (d.queue.held()) add(d.queue.held_due(), std::nullopt, driver_next(st, d).bytes(), false);
    for (size_t i = 0; i < d.queue.size(); ++i) {
        const Transaction& t = ring_transaction(st, d, i);
        add(t.time, t.part, t.value.bytes(), t.null);
    }
    return out;
}

struct Assign {
    const char* value;
    uint64_t delay_ns;
    DelayMechanism mechanism;
    std::optional<ByteRange> part = std::nullopt;
    bool null = false;
};

void assign(KernelState& st, DriverId driver, const Assign& a) {
    std::vector<WaveformElement> w{{logic(a.value), a.delay_ns * kNs}};
    if (a.null) {
        bool nulls[] = {true};
        schedule_waveform_with_nulls(st, driver, w, nulls, a.mechanism, a.part);
    } else {
        schedule_waveform(st, driver, w, a.mechanism, a.part);
    }
}

const DelayMechanism T = DelayMechanism::transport();
const DelayMechanism I = DelayMechanism::inertial();
DelayMechanism R(uint64_t ns) {
    return DelayMechanism::reject_limit(ns * kNs);
}

struct QueueCase {
    const char* what;
    uint32_t driver;  // 0: one element, 1: eight elements
    std::vector<Assign> steps;
    const char* queue;
};

TEST_F(DriverFixture, ProjectedWaveformEditing) {
    const QueueCase cases[] = {
        {"inertial rejects an earlier different value", 0, {{"0", 5, T}, {"1", 10, I}}, "10:1"},
        {"inertial keeps an earlier equal value", 0, {{"1", 5, T}, {"1", 10, I}}, "5:1 10:1"},
        {"a rejection rejects every earlier transaction in the window",
         0,
         {{"1", 6, T}, {"0", 8, T}, {"1", 10, I}},
         "10:1"},
        {"a rejection limit keeps what lies before the window",
         0,
         {{"0", 6, T}, {"0", 7, T}, {"1", 10, R(3)}},
         "6:0 10:1"},
        {"a transaction at the window's start is compared",
         0,
         {{"0", 6, T}, {"1", 7, T}, {"1", 10, R(3)}},
         "6:0 7:1 10:1"},
        {"a limit above the first delay acts as the delay",
         0,
         {{"0", 2, T}, {"1", 10, R(50)}},
         "10:1"},
        {"a limit of 0 only deletes from the new time on",
         0,
         {{"0", 2, T}, {"0", 12, T}, {"1", 10, R(0)}},
         "2:0 10:1"},
        {"transport deletes at and after the new time",
         0,
         {{"0", 5, T}, {"1", 10, T}, {"0", 20, T}, {"1", 10, T}},
         "5:0 10:1"},
        {"transport keeps earlier different values", 0, {{"0", 5, T}, {"1", 10, T}}, "5:0 10:1"},
        {"a null element equals only a null transaction",
         0,
         {{"0", 5, T, std::nullopt, true}, {"1", 10, I, std::nullopt, true}},
         "5:0 null 10:1 null"},
        {"a null element rejects a value",
         0,
         {{"0", 5, T}, {"1", 10, I, std::nullopt, true}},
         "10:1 null"},
        {"a value rejects a null transaction",
         0,
         {{"1", 5, T, std::nullopt, true}, {"1", 10, I}},
         "10:1"},
        {"a part cut out of a whole transaction leaves two pieces",
         1,
         {{"00000000", 10, T}, {"11111111", 10, T, ByteRange{2, 4}}},
         "10[0,2):00000000 10[4,8):00000000 10[2,4):11111111"},
        {"a part at the start leaves one piece",
         1,
         {{"00000000", 10, T}, {"11111111", 10, T, ByteRange{0, 2}}},
         "10[2,8):00000000 10[0,2):11111111"},
        {"a later part outside the assigned part survives and is sorted after",
         1,
         {{"00000000", 20, T, ByteRange{0, 2}}, {"11111111", 10, I, ByteRange{4, 6}}},
         "10[4,6):11111111 20[0,2):00000000"},
        {"equal times keep the older transaction first",
         1,
         {{"00000000", 10, T, ByteRange{0, 2}}, {"11111111", 10, I, ByteRange{4, 6}}},
         "10[0,2):00000000 10[4,6):11111111"},
        {"deletion passes over a later transaction of another part",
         1,
         {{"11111111", 10, T, ByteRange{2, 4}},
          {"00000000", 20, T, ByteRange{4, 6}},
          {"11111111", 30, T, ByteRange{2, 4}},
          {"00000000", 5, T, ByteRange{2, 4}}},
         "5[2,4):00000000 20[4,6):00000000"},
        {"inertial rejection removes only the assigned part",
         1,
         {{"00000000", 5, T}, {"11111111", 10, I, ByteRange{2, 4}}},
         "5[0,2):00000000 5[4,8):00000000 10[2,4):11111111"},
        {"inertial rejection compares only the assigned part",
         1,
         {{"01110000", 5, T}, {"00110000", 10, I, ByteRange{2, 4}}},
         "5:01110000 10[2,4):00110000"},
        {"a pending zero-delay value becomes transactions due now",
         1,
         {{"1UUUUUUU", 0, I, ByteRange{0, 1}},
          {"UUU1UUUU", 0, I, ByteRange{3, 4}},
          {"00000000", 10, T}},
         "0[0,1):1UU1UUUU 0[3,4):1UU1UUUU 10:00000000"},
        {"a whole zero-delay value ahead of a delayed one",
         0,
         {{"1", 0, I}, {"0", 10, T}},
         "0:1 10:0"},
        {"a whole zero-delay assignment drops the queue", 0, {{"1", 10, T}, {"0", 0, T}}, ""},
        {"a zero-delay part over a queue takes the general path",
         1,
         {{"00000000", 10, T}, {"11111111", 0, I, ByteRange{2, 4}}},
         "0[2,4):11111111 10[0,2):00000000 10[4,8):00000000"},
    };
    for (const QueueCase& c : cases) {
        DriverState f;
        for (const Assign& a : c.steps) assign(f.st(), DriverId{c.driver}, a);
        EXPECT_EQ(describe(f.drv(c.driver), f.st()), c.queue) << c.what;
    }
}

// The editing rules written plainly over a vector, for delayed assignments.
struct ModelTx {
    std::vector<uint8_t> value;
    uint64_t time;
    uint32_t lo, hi;
    bool whole, null;
};

void model_assign(std::vector<ModelTx>& q, uint64_t now, const std::vector<ModelTx>& fresh,
                  DelayMechanism m, std::optional<ByteRange> part, uint32_t size) {
    ByteRange w = part ? *part : ByteRange{0, size};
    uint64_t t1 = fresh[0].time;
    auto range = [&](const ModelTx& t) {
        return t.whole ? ByteRange{0, size} : ByteRange{t.lo, t.hi};
    };
    auto overlap = [&](ByteRange a) { return a.lo < w.hi && w.lo < a.hi; };
    auto cut = [&](const ModelTx& t, std::vector<ModelTx>& out) {
        ByteRange r = range(t);
        ByteRange pieces[] = {{r.lo, std::min(w.lo, r.hi)}, {std::max(w.hi, r.lo), r.hi}};
        for (ByteRange p : pieces)
            if (p.lo < p.hi) out.push_back({t.value, t.time, p.lo, p.hi, false, t.null});
    };
    std::vector<ModelTx> kept;
    for (const ModelTx& t : q) {
        if (t.time >= t1 && overlap(range(t)))
            cut(t, kept);
        else
            kept.push_back(t);
    }
    for (const ModelTx& t : fresh) kept.push_back(t);
    // Each element (a byte of a std_logic value) is rejected on its own.
    auto reject = [&](ByteRange e) {
        const size_t first = kept.size() - fresh.size();
        if (first == 0) return;
        uint64_t limit = m.kind == DelayKind::Reject ? std::min(m.reject, t1 - now) : t1 - now;
        uint64_t bound = t1 - limit;
        auto hits = [&](const ModelTx& t) { return range(t).lo < e.hi && e.lo < range(t).hi; };
        auto window = [&](const ModelTx& t) {
            return std::vector<uint8_t>(t.value.begin() + e.lo, t.value.begin() + e.hi);
        };
        std::optional<std::vector<uint8_t>> ref;  // nullopt: NULL
        bool gap = false;
        if (!kept[first].null) ref = window(kept[first]);
        std::vector<bool> keep(kept.size(), true);
        for (size_t k = first; k-- > 0;) {
            if (!hits(kept[k])) continue;
            std::optional<std::vector<uint8_t>> v;
            if (!kept[k].null) v = window(kept[k]);
            bool survives = kept[k].time < bound ? true : gap ? false : v == ref;
            if (survives) {
                ref = v;
                gap = false;
            } else {
                keep[k] = false;
                gap = true;
            }
        }
        std::vector<ModelTx> out;
        for (size_t k = 0; k < kept.size(); ++k) {
            if (keep[k]) {
                out.push_back(kept[k]);
                continue;
            }
            ByteRange r = range(kept[k]);
            ByteRange pieces[] = {{r.lo, std::min(e.lo, r.hi)}, {std::max(e.hi, r.lo), r.hi}};
            for (ByteRange piece : pieces)
                if (piece.lo < piece.hi) out.push_back({kept[k].value, kept[k].time, piece.lo, piece.hi, false, kept[k].null});
        }
        kept = out;
    };
    if (m.kind != DelayKind::Transport)
        for (uint32_t b = w.lo; b < w.hi; ++b) reject(ByteRange{b, b + 1});
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ModelTx& a, const ModelTx& b) { return a.time < b.time; });
    q = kept;
}

std::string describe_model(const std::vector<ModelTx>& q) {
    KernelState st;
    Driver& d = st.drivers.emplace_back();
    for (const ModelTx& t : q)
        driver_ring(st, d).push_back(
            Transaction{ValueBuf(t.value), t.time,
                        t.whole ? std::nullopt : std::optional<ByteRange>({t.lo, t.hi}), t.null});
    return describe(d, st);
}

TEST(DriverQueue, DelayedAssignmentsFollowTheEditingRules) {
    std::mt19937 rng(5);
    const char* values[] = {"00000000", "11111111", "01010101", "0011ZZ11"};
    for (int round = 0; round < 400; ++round) {
        DriverState f;
        std::vector<ModelTx> model;
        for (int step = 0; step < 12; ++step) {
            if (rng() % 4 == 0) f.st().now += (rng() % 3) * kNs;
            size_t n = 1 + rng() % 2;
            std::vector<WaveformElement> w;
            std::vector<ModelTx> fresh;
            std::vector<uint8_t> nulls;
            std::optional<ByteRange> part;
            if (rng() % 2) {
                uint32_t lo = rng() % 8;
                part = ByteRange{lo, lo + 1 + static_cast<uint32_t>(rng() % (8 - lo))};
            }
            uint64_t delay = 0;
            for (size_t k = 0; k < n; ++k) {
                delay += (1 + rng() % 6) * kNs;
                ValueBuf v = logic(values[rng() % 4]);
                bool null = rng() % 6 == 0;
                ByteRange r = part.value_or(ByteRange{0, 8});
                fresh.push_back({std::vector<uint8_t>(v.bytes().begin(), v.bytes().end()),
                                 f.st().now + delay, r.lo, r.hi, !part, null});
                w.push_back({std::move(v), delay});
                nulls.push_back(null);
            }
            DelayMechanism m = rng() % 3 == 0 ? T : rng() % 2 == 0 ? I : R((rng() % 4));
            bool bool_flags[2] = {nulls[0] != 0, n > 1 && nulls[1] != 0};
            // One element that is not null also goes through the other entry points.
            const bool single = n == 1 && !nulls[0];
            if (single && !part && step % 3 == 1)
                schedule_value(f.st(), DriverId{1}, w[0].value.bytes(), w[0].delay, m);
            else if (single && step % 3 == 2)
                schedule_waveform(f.st(), DriverId{1}, w, m, part);
            else
                schedule_waveform_with_nulls(f.st(), DriverId{1}, w,
                                             std::span<const bool>(bool_flags, n), m, part);
            model_assign(model, f.st().now, fresh, m, part, 8);
            ASSERT_EQ(describe(f.drv(1), f.st()), describe_model(model))
                << "round " << round << " step " << step;
        }
    }
}

// One delayed whole value after another, at every width: the inline widths (one and eight
// bytes) and the others, the second assignment over the held first one.
TEST(DriverQueue, DelayedValueOverAHeldOneAtEveryWidth) {
    struct Row {
        char first;
        DelayMechanism mechanism;
        char second;
        uint64_t second_delay_ns;  // the first is due at 5 ns; the second is made 1 ns later
        const char* queue;         // a: the first value, b: the second
    };
    const Row rows[] = {
        {'1', I, '1', 7, "5:a 8:b"},     // the same value stays
        {'1', I, '0', 7, "8:b"},         // another value within the pulse limit goes
        {'1', R(1), '0', 7, "5:a 8:b"},  {'1', R(4), '0', 7, "8:b"},
        {'1', T, '0', 7, "5:a 8:b"},     {'1', I, '0', 3, "4:b"},  // an earlier one replaces it
        {'1', I, 'Z', 4, "5:b"},         // so does one due at the same time
    };
    for (uint32_t width : {1u, 3u, 8u, 12u}) {
        for (const Row& row : rows) {
            KernelDesign d = new_kernel_design();
            SignalId s = test::add_logic(d, "s", std::string(width, 'U'));
            test::add_idle(d, "p", [&](ProcessDrivers& h) { h.add_driver_part(s, 0, width); });
            Kernel k = test::build(std::move(d));
            KernelState& st = k.state;
            st.current_process = ProcessId{0};
            schedule_value(st, DriverId{0}, logic(std::string(width, row.first)).bytes(), 5 * kNs,
                           row.mechanism);
            EXPECT_TRUE(st.drivers[0].queue.held());
            st.now = kNs;
            schedule_value(st, DriverId{0}, logic(std::string(width, row.second)).bytes(),
                           row.second_delay_ns * kNs, row.mechanism);
            std::string expected;
            for (const char* c = row.queue; *c; ++c)
                expected += *c == 'a'   ? std::string(width, row.first)
                            : *c == 'b' ? std::string(width, row.second)
                                        : std::string(1, *c);
            EXPECT_EQ(describe(st.drivers[0], st), expected)
                << "width " << width << ": " << row.first << " then " << row.second << " after "
                << row.second_delay_ns << " ns";
        }
    }
}

TEST_F(DriverFixture, WaveformOfSeveralElements) {
    auto w =
        test::waveform({{logic("1"), 5 * kNs}, {logic("0"), 10 * kNs}, {logic("1"), 15 * kNs}});
    schedule_waveform(st(), DriverId{0}, w, I, std::nullopt);
    EXPECT_EQ(describe(drv(0), st()), "5:1 10:0 15:1");
    ASSERT_EQ(st().timers.size(), 3u);
    EXPECT_EQ(st().timers.top().due, 5 * kNs);

    // A second waveform deletes from its first time on; pulse rejection looks at what is left.
    auto w2 = test::waveform({{logic("1"), 12 * kNs}, {logic("0"), 20 * kNs}});
    schedule_waveform(st(), DriverId{0}, w2, I, std::nullopt);
    EXPECT_EQ(describe(drv(0), st()), "12:1 20:0");
    EXPECT_EQ(st().timers.size(), 5u);  // entries are never withdrawn

    bool nulls[] = {false, true};
    auto w3 = test::waveform({{logic("1"), 30 * kNs}, {logic("0"), 40 * kNs}});
    schedule_waveform_with_nulls(st(), DriverId{0}, w3, nulls, T, std::nullopt);
    EXPECT_EQ(describe(drv(0), st()), "12:1 20:0 30:1 40:0 null");
}

TEST_F(DriverFixture, DelaysSaturate) {
    st().now = UINT64_MAX - 5;
    auto w = test::waveform({{logic("1"), 10 * kNs}});
    schedule_waveform(st(), DriverId{0}, w, T, std::nullopt);
    EXPECT_EQ(describe(drv(0), st()), "max:1");
    EXPECT_EQ(st().timers.top().due, kNever);
    // At the edge: one femtosecond before the end is held, the end itself saturates.
    for (uint64_t now : {UINT64_MAX - 2, UINT64_MAX - 1}) {
        DriverState f;
        f.st().now = now;
        schedule_value(f.st(), DriverId{0}, logic("1").bytes(), 1, I);
        EXPECT_EQ(describe(f.drv(0), f.st()),
                  now == UINT64_MAX - 2 ? "18446744073709551614fs:1" : "max:1");
    }
}

TEST_F(DriverFixture, ZeroDelayAssignments) {
    // Two parts record both, in order; the driver is listed once.
    drive_slice(st(), DriverId{1}, 2, logic("11").bytes());
    auto w = test::waveform({{logic("UUUUUU00"), 0}});
    schedule_waveform(st(), DriverId{1}, w, I, ByteRange{6, 8});
    EXPECT_TRUE(drv(1).has_next);
    EXPECT_FALSE(drv(1).next_whole);
    EXPECT_EQ(part_lists(st(), drv(1)).next_parts, (std::vector<ByteRange>{{2, 4}, {6, 8}}));
    EXPECT_EQ(letters(driver_next(st(), drv(1))), "UU11UU00");
    EXPECT_EQ(st().active_drivers, (std::vector<DriverId>{DriverId{1}}));
    EXPECT_TRUE(drv(1).listed);
    EXPECT_TRUE(drv(1).queue.empty());
    EXPECT_EQ(letters(driver_projected_value(st(), DriverId{1})), "UU11UU00");

    // A whole value, then a part: the pending value stays whole and records no part.
    drive_zero_delay(st(), DriverId{0}, logic("1").bytes());
    EXPECT_TRUE(drv(0).next_whole);
    auto w8 = test::waveform({{logic("00000000"), 0}});
    schedule_waveform(st(), DriverId{1}, w8, I, std::nullopt);
    drive_slice(st(), DriverId{1}, 0, logic("1").bytes());
    EXPECT_TRUE(drv(1).next_whole);
    EXPECT_EQ(letters(driver_next(st(), drv(1))), "10000000");
    EXPECT_EQ(st().active_drivers, (std::vector<DriverId>{DriverId{1}, DriverId{0}}));
    EXPECT_TRUE(st().timers.empty());
}

TEST_F(DriverFixture, DriveZeroDelayDropsDelayedTransactions) {
    auto w = test::waveform({{logic("1"), 10 * kNs}});
    schedule_waveform(st(), DriverId{0}, w, T, std::nullopt);
    EXPECT_EQ(describe(drv(0), st()), "10:1");
    EXPECT_EQ(st().timers.size(), 1u);  // the direct path for one delayed value
    EXPECT_EQ(letters(driver_projected_value(st(), DriverId{0})), "1");
    drive_zero_delay(st(), DriverId{0}, logic("0").bytes());
    EXPECT_EQ(describe(drv(0), st()), "");
    EXPECT_EQ(letters(driver_projected_value(st(), DriverId{0})), "0");
    // So does schedule_value with zero delay.
    schedule_value(st(), DriverId{0}, logic("1").bytes(), 10 * kNs, T);
    schedule_value(st(), DriverId{0}, logic("Z").bytes(), 0, T);
    EXPECT_EQ(describe(drv(0), st()), "");
    EXPECT_TRUE(drv(0).has_next);
    EXPECT_EQ(letters(driver_projected_value(st(), DriverId{0})), "Z");
    // And the one-byte drive, over a held transaction and over a ring.
    schedule_value(st(), DriverId{0}, logic("1").bytes(), 10 * kNs, T);
    drive_zero_delay_byte(st(), DriverId{0}, std_logic::H);
    EXPECT_EQ(describe(drv(0), st()), "");
    EXPECT_EQ(letters(driver_projected_value(st(), DriverId{0})), "H");
    auto two = test::waveform({{logic("1"), 10 * kNs}, {logic("0"), 20 * kNs}});
    schedule_waveform(st(), DriverId{0}, two, T, std::nullopt);
    drive_zero_delay_byte(st(), DriverId{0}, std_logic::L);
    EXPECT_EQ(describe(drv(0), st()), "");
    EXPECT_EQ(letters(driver_projected_value(st(), DriverId{0})), "L");
    EXPECT_EQ(st().active_drivers, (std::vector<DriverId>{DriverId{0}}));

    // drive_slice over a queue builds its full value from the projected value.
    DriverState f;
    auto q = test::waveform({{logic("00000000"), 10 * kNs}});
    schedule_waveform(f.st(), DriverId{1}, q, T, std::nullopt);
    drive_slice(f.st(), DriverId{1}, 6, logic("11").bytes());
    EXPECT_EQ(describe(f.drv(1), f.st()), "0[6,8):00000011 10[0,6):00000000");
    EXPECT_FALSE(f.drv(1).has_next);
    EXPECT_EQ(letters(driver_projected_value(f.st(), DriverId{1})), "00000000");
}

TEST_F(DriverFixture, MarkDriverDue) {
    st().now = 7;
    mark_driver_due(st(), DriverId{0}, 7);
    mark_driver_due(st(), DriverId{0}, 7);
    EXPECT_EQ(st().active_drivers, (std::vector<DriverId>{DriverId{0}}));
    mark_driver_due(st(), DriverId{1}, 9);
    mark_driver_due(st(), DriverId{1}, 9);
    ASSERT_EQ(st().timers.size(), 2u);
    EXPECT_EQ(st().timer_seq, 2u);
    TimerEntry e = st().timers.pop();
    EXPECT_EQ(e.due, 9u);
    EXPECT_EQ(e.kind, 0u);
    EXPECT_EQ(e.index, 1u);
    EXPECT_EQ(e.seq, 1u);
}

TEST_F(DriverFixture, DriverCoversRange) {
    struct Case {
        std::vector<ByteRange> parts;
        uint32_t lo, hi;
        bool covers;
    };
    const Case cases[] = {
        {{{0, 4}, {4, 8}}, 2, 8, true},
        {{{0, 4}, {5, 8}}, 2, 8, false},
        {{{4, 8}, {0, 4}}, 0, 8, true},
        {{}, 3, 3, true},
        {{}, 0, 1, false},
        {{{2, 4}}, 0, 4, false},
        {{{0, 8}}, 0, 8, true},
        {{{0, 8}}, 9, 9, true},
    };
    for (const Case& c : cases) {
        drv(0).own_parts = true;
        make_driver_extra(st(), drv(0)).parts = std::make_unique<std::vector<ByteRange>>(c.parts);
        EXPECT_EQ(driver_covers_range(st(), DriverId{0}, c.lo, c.hi), c.covers) << c.lo << ", " << c.hi;
    }
}

TEST_F(DriverFixture, BrokenPreconditionsAreInternalErrors) {
    auto message = [&](auto&& fn) -> std::string {
        try {
            fn();
        } catch (const InternalError& e) {
            return e.message();
        }
        return "no error";
    };
    auto one = [](const char* v, uint64_t d) { return test::waveform({{logic(v), d}}); };
    EXPECT_EQ(message([&] {
                  auto w = test::waveform({{test::int_value(1), 0}});
                  schedule_waveform(st(), DriverId{2}, w, I, std::nullopt);  // p1's driver
              }),
              "a process may only assign through its own drivers");
    EXPECT_EQ(message([&] { drive_zero_delay(st(), DriverId{2}, test::int_value(1).bytes()); }),
              "a process may only assign through its own drivers");
    // The shortcuts for one delayed element leave every check to the general path.
    EXPECT_EQ(message([&] {
                  schedule_value(st(), DriverId{2}, test::int_value(1).bytes(), 5 * kNs, I);
              }),
              "a process may only assign through its own drivers");
    EXPECT_EQ(message([&] { schedule_value(st(), DriverId{0}, logic("10").bytes(), 5 * kNs, T); }),
              "value has the wrong size for the signal");
    EXPECT_EQ(message([&] {
                  auto w = one("1010", 5 * kNs);
                  schedule_waveform(st(), DriverId{1}, w, I, ByteRange{0, 2});
              }),
              "value has the wrong size for the signal");
    EXPECT_EQ(message([&] { schedule_value(st(), DriverId{9}, logic("1").bytes(), 5 * kNs, I); }),
              "driver: index 9 out of range (size 3)");
    EXPECT_EQ(message([&] {
                  auto w = test::waveform({{logic("1"), 5 * kNs}, {logic("0"), 5 * kNs}});
                  schedule_waveform(st(), DriverId{0}, w, I, std::nullopt);
              }),
              "waveform delays must ascend");
    EXPECT_EQ(message([&] {
                  auto w = one("10", 0);
                  schedule_waveform(st(), DriverId{0}, w, I, std::nullopt);
              }),
              "value has the wrong size for the signal");
    EXPECT_EQ(message([&] {
                  auto w = one("10", 5 * kNs);
                  schedule_waveform_with_nulls(st(), DriverId{0}, w, {}, T, std::nullopt);
              }),
              "value has the wrong size for the signal");
    EXPECT_EQ(message([&] { drive_zero_delay(st(), DriverId{1}, logic("1").bytes()); }),
              "value has the wrong size for the signal");
    EXPECT_THROW(drive_slice(st(), DriverId{1}, 7, logic("11").bytes()), InternalError);
    EXPECT_THROW(drive_zero_delay(st(), DriverId{9}, logic("1").bytes()), InternalError);
    // The one-byte drive leaves them to the general path too.
    EXPECT_EQ(message([&] { drive_zero_delay_byte(st(), DriverId{2}, 1); }),
              "a process may only assign through its own drivers");
    EXPECT_EQ(message([&] { drive_zero_delay_byte(st(), DriverId{1}, std_logic::L1); }),
              "value has the wrong size for the signal");
    EXPECT_EQ(message([&] { drive_zero_delay_byte(st(), DriverId{9}, std_logic::L1); }),
              "driver: index 9 out of range (size 3)");
    // Index checks name the index and the table.
    EXPECT_EQ(message([&] { (void)driver_projected_value(st(), DriverId{9}); }),
              "driver: index 9 out of range (size 3)");
    EXPECT_EQ(message([&] { release_signal(st(), SignalId{7}, std::nullopt); }),
              "signal: index 7 out of range (size 3)");

    // An empty waveform changes nothing, after the ownership check.
    std::vector<WaveformElement> none;
    schedule_waveform(st(), DriverId{0}, none, I, std::nullopt);
    EXPECT_TRUE(drv(0).queue.empty() && !drv(0).has_next);
    EXPECT_THROW(schedule_waveform(st(), DriverId{2}, none, I, std::nullopt), InternalError);
}

TEST(CopyProcess, CopiesTheSourceAfterItsFirstRunWhenSkipping) {
    KernelDesign d = new_kernel_design();
    SignalId a = test::add_logic(d, "a", "0101");
    SignalId y = test::add_logic(d, "y", "UUUU");
    ProcessDrivers h = next_process_drivers(d);
    DriverId driver = h.add_driver_part(y, 0, 4);
    SignalPart src = SignalPart::whole(a);
    uint32_t set = h.add_sensitivity_set(std::span<const SignalPart>(&src, 1));
    h.set_static_sensitivity(set);
    ProcessId p = append_process(
        d, DesignProcess{"copy", std::nullopt, std::make_unique<CopyProcess>(a, driver, set, true),
                         0, false, false, std::nullopt});
    Kernel k = test::build(std::move(d));
    k.state.current_process = p;
    ProcessOutcome o = k.bodies[0]->run(k.state);
    EXPECT_EQ(o.kind, OutcomeKind::Sensitivity);
    EXPECT_EQ(o.set, set);
    EXPECT_FALSE(k.state.drivers[idx(driver)].has_next);
    EXPECT_EQ(k.bodies[0]->concrete(), nullptr);
    k.bodies[0]->run(k.state);
    EXPECT_TRUE(k.state.drivers[idx(driver)].has_next);
    EXPECT_EQ(letters(driver_next(k.state, k.state.drivers[idx(driver)])), "0101");
    EXPECT_EQ(k.state.active_drivers, (std::vector<DriverId>{driver}));
}

// Copies share blocks: whatever order they are made and freed in, from two threads at once,
// each keeps its own fields, and blocks emptied and refilled give no copy a used place.
TEST(CopyProcess, KeepTheirFieldsWhenMadeAndFreedInAnyOrder) {
    auto churn = [](uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<std::unique_ptr<KernelProcess>> live;
        std::vector<uint32_t> tags;
        for (uint32_t round = 0; round < 4; ++round) {
            for (uint32_t i = 0; i < 3000; ++i) {
                const uint32_t tag = seed * 100000 + round * 10000 + i;
                live.push_back(std::make_unique<CopyProcess>(SignalId{tag}, DriverId{tag + 1},
                                                             tag + 2, false, tag));
                tags.push_back(tag);
            }
            for (size_t i = 0; i < live.size(); ++i) {
                const size_t j = i + rng() % (live.size() - i);
                std::swap(live[i], live[j]);
                std::swap(tags[i], tags[j]);
            }
            const size_t keep = round == 3 ? 0 : live.size() / 3;
            live.resize(keep);
            tags.resize(keep);
            for (size_t i = 0; i < live.size(); ++i) {
                const auto& c = static_cast<const CopyProcess&>(*live[i]);
                EXPECT_EQ(idx(c.source), tags[i]);
                EXPECT_EQ(idx(c.driver), tags[i] + 1);
                EXPECT_EQ(c.set, tags[i] + 2);
                EXPECT_EQ(c.delay, tags[i]);
            }
        }
    };
    std::thread other(churn, 2);
    churn(1);
    other.join();
}

// Drivers of parts of a wide signal keep the bytes of their windows only; every kind of
// assignment lands on the signal's right elements, resolved or composed.
TEST(PartDrivers, KeepTheirWindowOnly) {
    for (bool resolved : {false, true}) {
        KernelDesign d = new_kernel_design();
        SignalId s =
            add_signal(d, "bus", SignalRepr::logic(12, resolved), logic("UUUUUUUUUUUU"));
        auto da = std::make_shared<DriverId>();
        auto db = std::make_shared<DriverId>();
        test::add_scripted(
            d, "a",
            [=](KernelState& st, uint32_t run) {
                if (run == 0) {
                    auto w = test::waveform(
                        {{logic("XX101XXXXXXX"), 0}, {logic("XX010XXXXXXX"), 5 * kNs}});
                    schedule_waveform(st, *da, w, T, ByteRange{2, 5});
                }
                return ProcessOutcome::forever();
            },
            [=](ProcessDrivers& h) { *da = h.add_driver_part(s, 2, 5); });
        test::add_scripted(
            d, "b",
            [=](KernelState& st, uint32_t run) {
                if (run == 0) {
                    drive_slice(st, *db, 8, logic("10").bytes());
                    drive_slice(st, *db, 11, logic("1").bytes());
                    auto w = test::waveform({{logic("0000000011X0"), 7 * kNs}});
                    schedule_waveform(st, *db, w, T, std::nullopt);
                }
                return ProcessOutcome::forever();
            },
            [=](ProcessDrivers& h) {
                *db = h.add_driver_part(s, 8, 10);
                h.add_driver_part(s, 11, 12);
            });
        Kernel k = test::build(std::move(d));
        EXPECT_EQ(driver_value(k.state, k.state.drivers[idx(*da)]).size(), 3u);
        EXPECT_EQ(driver_value(k.state, k.state.drivers[idx(*db)]).size(), 4u);
        EXPECT_EQ(test::run_all(k, 1 * kNs), RunOutcome::StopTime);
        EXPECT_EQ(letters(test::value_of(k, s)), "UU101UUU10U1") << resolved;
        EXPECT_EQ(test::run_all(k, 5 * kNs), RunOutcome::StopTime);
        EXPECT_EQ(letters(test::value_of(k, s)), "UU010UUU10U1") << resolved;
        EXPECT_EQ(test::run_all(k), RunOutcome::Finished);
        EXPECT_EQ(letters(test::value_of(k, s)), "UU010UUU11U0") << resolved;
        EXPECT_EQ(driver_value(k.state, k.state.drivers[idx(*db)]).size(), 4u);
        // The projected value is the signal's, with the driver's window over it.
        EXPECT_EQ(letters(driver_projected_value(k.state, *db)), "UU010UUU11X0");
        // A slice beyond the signal is refused; one outside the driven parts is not the
        // driver's and leaves no trace.
        test::as_process(k.state, ProcessId{1}, [&] {
            EXPECT_THROW(drive_slice(k.state, *db, 11, logic("11").bytes()), InternalError);
            drive_slice(k.state, *db, 0, logic("1").bytes());
        });
        EXPECT_EQ(test::run_all(k), RunOutcome::Finished);
        EXPECT_EQ(letters(test::value_of(k, s)), "UU010UUU11U0") << resolved;
    }
}

}  // namespace
}  // namespace vexa::kernel
