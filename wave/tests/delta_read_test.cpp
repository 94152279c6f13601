// Reading delta cycles back: decoded blocks, the steps around a time, and each change's values.
#include "wave/delta_read.h"

#include <gtest/gtest.h>

#include "wave/delta.h"
#include "wave/format.h"

namespace vexa::wave {
namespace {

std::string text_of(const std::optional<OwnedValue>& v) {
    return v ? format_value(v->view(), Radix::of(RadixKind::Binary)) : "-";
}

// A change the way the kernel's recorder makes it: the value before it kept when the trace
// already changed in this step.
void change(WaveModel& m, uint32_t trace, uint64_t t, uint32_t delta, std::string_view letters) {
    DeltaRecorder& r = *m.deltas;
    begin_delta_cycle(r, t, delta);
    const bool seen = changed_in_step(r, trace);
    Trace& tr = m.traces[trace];
    if (seen) {
        TraceValue v = trace_value_at(tr, trace_len(tr) - 1);
        r.scratch.assign(v.bytes.begin(), v.bytes.end());
    }
    std::vector<uint8_t> codes, scratch;
    for (char c : letters) codes.push_back(static_cast<uint8_t>(std::string_view(kLogicCodeChars).find(c)));
    push_logic_change(tr, t, codes, scratch);
    note_change(r, trace, seen);
    const uint32_t process = trace + 10;
    processes_ran(r, std::span(&process, 1));
}

std::string step_text(const StepDeltas& s) {
    std::string out;
    for (const StepCycle& c : s.cycles) {
        out += "d" + std::to_string(c.delta) + ":";
        for (const StepChange& ch : c.changes)
            out += " " + std::to_string(ch.trace) + "(" + text_of(ch.before) + ">" + text_of(ch.after) + ")";
        out += ";";
    }
    return out;
}

TEST(DeltaRead, StepsAndTheirValues) {
    WaveModel m = new_wave_model();
    add_trace(m, TraceKind::Logic, 1);
    add_trace(m, TraceKind::Logic, 4);
    enable_delta_recording(m);
    change(m, 0, 0, 0, "0");
    change(m, 0, 0, 1, "1");
    change(m, 1, 0, 1, "0101");
    change(m, 0, 0, 2, "0");
    change(m, 0, 10, 0, "1");
    change(m, 1, 30, 3, "1111");
    flush_delta_block(m);
    ASSERT_EQ(m.delta_index.blocks.size(), 1u);

    auto s0 = read_step_deltas(m, 0);
    ASSERT_TRUE(s0.has_value());
    // At time 0 nothing came before; a trace changed three times finds the earlier values.
    EXPECT_EQ(step_text(*s0), "d0: 0(->0);d1: 0(0>1) 1(->0101);d2: 0(1>0);");
    EXPECT_EQ(s0->cycles[1].processes, (std::vector<uint32_t>{10, 11}));
    EXPECT_EQ(step_text(*read_step_deltas(m, 10)), "d0: 0(0>1);");
    EXPECT_EQ(step_text(*read_step_deltas(m, 30)), "d3: 1(0101>1111);");
    EXPECT_FALSE(read_step_deltas(m, 5).has_value());
    EXPECT_EQ(last_change_delta(m, 0, 0), 2u);
    EXPECT_EQ(last_change_delta(m, 1, 0), 1u);
    EXPECT_EQ(last_change_delta(m, 1, 10), std::nullopt);

    // Kept rows only: the first change and process of each cycle, the rest counted; the kept
    // rows' values are those of the whole read.
    auto kept = read_step_deltas(m, 0, 1);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(step_text(*kept), "d0: 0(->0);d1: 0(0>1);d2: 0(1>0);");
    EXPECT_EQ(kept->cycles[1].change_count, 2u);
    EXPECT_EQ(kept->cycles[1].process_count, 2u);
    EXPECT_EQ(kept->cycles[1].processes, (std::vector<uint32_t>{10}));
    // Cycles of more than two rows left out, then filled: the same rows as a whole read.
    auto later = read_step_deltas(m, 0, SIZE_MAX, 2);
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->cycles[0].filled);
    EXPECT_FALSE(later->cycles[1].filled);
    EXPECT_TRUE(later->cycles[1].changes.empty());
    EXPECT_EQ(later->cycles[1].change_count, 2u);
    EXPECT_TRUE(fill_step_cycle(m, *later, 1));
    EXPECT_FALSE(fill_step_cycle(m, *later, 1));
    EXPECT_EQ(*later, *s0);

    struct Around {
        uint64_t t;
        std::optional<uint64_t> next, previous;
    };
    for (const Around& a : {Around{0, 10, 0}, {5, 10, 0}, {10, 30, 10}, {29, 30, 10}, {30, std::nullopt, 30},
                            {99, std::nullopt, 30}}) {
        EXPECT_EQ(next_delta_time(m, a.t), a.next) << a.t;
        EXPECT_EQ(previous_delta_time(m, a.t), a.previous) << a.t;
    }
}

TEST(DeltaRead, DamageAndTheCache) {
    WaveModel m = new_wave_model();
    add_trace(m, TraceKind::Logic, 1);
    for (uint64_t b = 0; b < 6; ++b) {
        // Block b: one step at time 10 b + 1 with one change of trace 0.
        std::vector<uint8_t> bytes{0, 1, 0, 1, 0, 0};
        append_delta_block(m.delta_index, bytes, 10 * b + 1, 10 * b + 1);
    }
    m.delta_index.blocks[2].bytes = {0, 1, 0, 1, 9, 0};  // trace 4 does not exist
    EXPECT_EQ(decode_delta_block(m.delta_index.blocks[2].bytes, 0, m).error().message,
              "a damaged block of delta cycles");
    EXPECT_TRUE(delta_block(m.delta_index, 2, m)->steps.empty());
    EXPECT_EQ(delta_block(m.delta_index, 3, m)->steps.size(), 1u);
    for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>{0, 5}, {0x80}, {0, 1, 0, 1, 0}, {0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}})
        EXPECT_FALSE(decode_delta_block(bad, 0, m).has_value());
    // The four blocks used last stay; a fifth pushes out the oldest.
    for (size_t b = 0; b < 6; ++b) (void)delta_block(m.delta_index, b, m);
    auto first = delta_block(m.delta_index, 2, m);
    EXPECT_EQ(m.delta_index.cache->blocks.size(), kDeltaCacheBlocks);
    EXPECT_EQ(m.delta_index.cache->blocks.front().first, 2u);
    EXPECT_EQ(delta_block(m.delta_index, 2, m), first);  // a hit returns the same block
}

}  // namespace
}  // namespace vexa::wave
