#include "wave/delta.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/check.h"
#include "wave/wave_model.h"

namespace vexa::wave {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A trace change as the value recording reports it: with the value it overwrote when the trace
// already changed in this step.
void change(DeltaRecorder& r, std::uint32_t trace, Bytes before) {
    bool seen = changed_in_step(r, trace);
    if (seen) r.scratch = std::move(before);
    note_change(r, trace, seen);
}

TEST(DeltaRecorder, EnableKeepsAnExistingRecorder) {
    WaveModel m = new_wave_model();
    enable_delta_recording(m);
    ASSERT_NE(m.deltas, nullptr);
    EXPECT_TRUE(m.delta_index.recorded);
    EXPECT_EQ(m.deltas->generation, 1u);
    EXPECT_FALSE(m.deltas->step_open);
    DeltaRecorder* first = m.deltas.get();
    enable_delta_recording(m);
    EXPECT_EQ(m.deltas.get(), first);
}

TEST(DeltaRecorder, ChangesInSeveralDeltasOfOneStep) {
    DeltaRecorder r;
    begin_delta_cycle(r, 100, 0);
    change(r, 3, {});
    begin_delta_cycle(r, 100, 1);  // nothing happens in delta 1
    begin_delta_cycle(r, 100, 2);
    change(r, 3, {0xAA});
    change(r, 3, {0xBB});
    ASSERT_EQ(r.steps, (std::vector<DeltaStep>{{100, 0}}));
    EXPECT_EQ(r.cycles, (std::vector<DeltaCycle>{{0, 0, 0}, {2, 1, 0}}));
    // Every change but the last carries the value it set; the last refers to the trace.
    EXPECT_EQ(r.changes, (std::vector<DeltaChange>{{3, 0, 1}, {3, 1, 1}, {3, kNoDeltaValue, 0}}));
    EXPECT_EQ(r.values, (Bytes{0xAA, 0xBB}));
}

TEST(DeltaRecorder, ProcessesOpenTheStepAndCycle) {
    DeltaRecorder r;
    begin_delta_cycle(r, 5, 0);
    processes_ran(r, std::vector<std::uint32_t>{});  // nothing
    EXPECT_TRUE(r.steps.empty());
    processes_ran(r, std::vector<std::uint32_t>{7, 8});
    change(r, 1, {});
    begin_delta_cycle(r, 5, 1);
    processes_ran(r, std::vector<std::uint32_t>{9});
    EXPECT_EQ(r.steps, (std::vector<DeltaStep>{{5, 0}}));
    EXPECT_EQ(r.cycles, (std::vector<DeltaCycle>{{0, 0, 0}, {1, 1, 2}}));
    EXPECT_EQ(r.processes, (std::vector<std::uint32_t>{7, 8, 9}));
}

TEST(DeltaRecorder, StepsCloseWhenTimeMoves) {
    DeltaRecorder r;
    begin_delta_cycle(r, 10, 0);
    change(r, 0, {});
    begin_delta_cycle(r, 10, 1);  // same time: the step stays open
    EXPECT_TRUE(r.step_open);
    EXPECT_TRUE(changed_in_step(r, 0));
    begin_delta_cycle(r, 20, 0);
    EXPECT_FALSE(r.step_open);
    EXPECT_FALSE(changed_in_step(r, 0));
    change(r, 0, {});
    EXPECT_EQ(r.steps, (std::vector<DeltaStep>{{10, 0}, {20, 1}}));
    // A change in the new step is a first change: no stored value.
    EXPECT_EQ(r.changes[1], (DeltaChange{0, kNoDeltaValue, 0}));
}

TEST(DeltaRecorder, CutWithNothingClosed) {
    DeltaRecorder r;
    EXPECT_FALSE(cut_delta_block(r, kMax));
    begin_delta_cycle(r, 50, 0);
    change(r, 0, {});
    EXPECT_FALSE(cut_delta_block(r, 0));
    EXPECT_FALSE(cut_delta_block(r, 50));  // the bound is not above the open step's time
    EXPECT_TRUE(r.step_open);
    auto block = cut_delta_block(r, 51);
    ASSERT_TRUE(block);
    EXPECT_FALSE(r.step_open);
    EXPECT_EQ(block->steps.size(), 1u);
    EXPECT_TRUE(r.steps.empty());
    EXPECT_TRUE(r.changes.empty());
}

TEST(DeltaRecorder, CutKeepsTheOpenStepRenumbered) {
    DeltaRecorder r;
    begin_delta_cycle(r, 10, 0);
    change(r, 1, {});
    change(r, 1, {0x11});
    processes_ran(r, std::vector<std::uint32_t>{4});
    begin_delta_cycle(r, 20, 0);
    processes_ran(r, std::vector<std::uint32_t>{5});
    change(r, 2, {});
    change(r, 1, {});
    begin_delta_cycle(r, 20, 1);
    change(r, 2, {0x22});

    auto block = cut_delta_block(r, 0);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->steps, (std::vector<DeltaStep>{{10, 0}}));
    EXPECT_EQ(block->cycles, (std::vector<DeltaCycle>{{0, 0, 0}}));
    EXPECT_EQ(block->changes, (std::vector<DeltaChange>{{1, 0, 1}, {1, kNoDeltaValue, 0}}));
    EXPECT_EQ(block->values, (Bytes{0x11}));
    EXPECT_EQ(block->processes, (std::vector<std::uint32_t>{4}));

    EXPECT_TRUE(r.step_open);
    EXPECT_EQ(r.steps, (std::vector<DeltaStep>{{20, 0}}));
    EXPECT_EQ(r.cycles, (std::vector<DeltaCycle>{{0, 0, 0}, {1, 2, 1}}));
    EXPECT_EQ(r.changes,
              (std::vector<DeltaChange>{{2, 0, 1}, {1, kNoDeltaValue, 0}, {2, kNoDeltaValue, 0}}));
    EXPECT_EQ(r.values, (Bytes{0x22}));
    EXPECT_EQ(r.step_start, 0u);

    // A later change of trace 1 in this step finds its earlier change through the new numbering.
    change(r, 1, {0x33});
    EXPECT_EQ(r.changes[1], (DeltaChange{1, 1, 1}));
    EXPECT_EQ(r.values, (Bytes{0x22, 0x33}));
}

TEST(DeltaRecorder, GenerationWrapClearsStamps) {
    DeltaRecorder r;
    r.generation = std::numeric_limits<std::uint32_t>::max();
    begin_delta_cycle(r, 1, 0);
    change(r, 4, {});
    EXPECT_TRUE(changed_in_step(r, 4));
    begin_delta_cycle(r, 2, 0);
    EXPECT_EQ(r.generation, 1u);
    EXPECT_EQ(r.stamps[4].generation, 0u);
    EXPECT_FALSE(changed_in_step(r, 4));
}

TEST(DeltaRecorder, SizeEstimate) {
    DeltaRecorder r;
    begin_delta_cycle(r, 0, 0);
    processes_ran(r, std::vector<std::uint32_t>{1, 2});
    change(r, 0, {});
    change(r, 0, {1, 2, 3});
    EXPECT_EQ(delta_size_estimate(r), 2 * 2 + 3 + 3 * (1 + 2));
}

TEST(DeltaBlockEncoding, Bytes) {
    DeltaBlock block;
    block.steps = {{1000, 0}, {1300, 2}};
    block.cycles = {{0, 0, 0}, {3, 2, 1}, {2, 3, 2}};
    block.changes = {{5, 0, 2},
                     {5, kNoDeltaValue, 0},
                     {200, kNoDeltaValue, 0},
                     {1, 2, 0}};  // an event value of 0 bytes
    block.values = {0xAB, 0xCD};
    block.processes = {9, 300};
    EncodedDeltaBlock e = encode_delta_block(block);
    EXPECT_EQ(e.first_time, 1000u);
    EXPECT_EQ(e.last_time, 1300u);
    EXPECT_EQ(e.step_count, 2u);
    const Bytes expected{
        0,    2,                                      // step 1: time difference 0, 2 cycles
        0,    2,    11,   0xAB, 0xCD, 10,   1,    9,  // delta 0: 2 changes, 1 process
        3,    1,    0x90, 0x03, 1,    0xAC, 0x02,     // delta 3: trace 200, process 300
        0xAC, 0x02, 1,                                // step 2: +300, 1 cycle
        2,    1,    3,    0,  // delta 2: trace 1 with an empty value, no process
    };
    EXPECT_EQ(e.bytes, expected);

    // A lower delta in the same step is written as difference 0.
    DeltaBlock lower;
    lower.steps = {{0, 0}};
    lower.cycles = {{4, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(encode_delta_block(lower).bytes, (Bytes{0, 2, 4, 0, 0, 0, 0, 0}));

    EncodedDeltaBlock none = encode_delta_block(DeltaBlock{});
    EXPECT_TRUE(none.bytes.empty());
    EXPECT_EQ(none.step_count, 0u);

    Bytes reused{0x77};
    DeltaBlockTimes times = encode_delta_block_into(lower, reused);
    EXPECT_EQ(times.step_count, 1u);
    EXPECT_EQ(reused.size(), 9u);
}

TEST(DeltaBlockEncoding, FlushIntoTheModelIndex) {
    WaveModel m = new_wave_model();
    flush_delta_block(m);  // no recorder: nothing
    EXPECT_TRUE(m.delta_index.blocks.empty());
    enable_delta_recording(m);
    flush_delta_block(m);  // nothing recorded: no block
    EXPECT_TRUE(m.delta_index.blocks.empty());
    begin_delta_cycle(*m.deltas, 7, 0);
    change(*m.deltas, 0, {});
    begin_delta_cycle(*m.deltas, 9, 0);
    change(*m.deltas, 0, {});
    flush_delta_block(m);
    ASSERT_EQ(m.delta_index.blocks.size(), 1u);
    EXPECT_EQ(m.delta_index.blocks[0].first_time, 7u);
    EXPECT_EQ(m.delta_index.blocks[0].last_time, 9u);
    EXPECT_EQ(m.delta_index.blocks[0].bytes, (Bytes{0, 1, 0, 1, 0, 0, 2, 1, 0, 1, 0, 0}));
    EXPECT_FALSE(m.deltas->step_open);
}

TEST(DeltaRecorder, SeenWithoutAnEarlierChangeIsInternalError) {
    DeltaRecorder r;
    begin_delta_cycle(r, 0, 0);
    EXPECT_THROW(note_change(r, 0, true), InternalError);
}

}  // namespace
}  // namespace vexa::wave
