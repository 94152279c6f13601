/*
 * Checks the in-memory waveform model: building scopes and variables, pushing timed changes onto
 * traces, and reading them back. The push tests feed packed bytes, logic codes or strings to a
 * trace, then compare its raw times, values and strings as well as what the lookup functions
 * return. Times within a trace are pushed in ascending order, and a repeated time counts as the
 * same step, so the later push revises the earlier one. Broken preconditions are expected to
 * surface as InternalError. The last test covers the string table used for text values on its own.
 */
#include "wave/wave_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/check.h"

namespace vexa::wave {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WaveModel, NewModelAndDeclarations) {
    WaveModel m = new_wave_model();
    // A new model already holds a nameless root at index 0, so the first scope added below gets
    // index 1.
    ASSERT_EQ(m.scopes.size(), 1u);
    EXPECT_EQ(m.scopes[0].name, "");
    EXPECT_FALSE(m.scopes[0].parent.has_value());
    EXPECT_EQ(m.time_unit, 1000000u);
    EXPECT_EQ(m.end_time, 0u);
    EXPECT_FALSE(m.delta_index.recorded);
    EXPECT_EQ(m.deltas, nullptr);
    EXPECT_EQ(m.structure, nullptr);

    EXPECT_EQ(add_scope(m, 0, "top", "process"), 1u);
    EXPECT_EQ(add_scope(m, 1, "u1", "process"), 2u);
    EXPECT_EQ(m.scopes[0].children, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(m.scopes[2].parent, 1u);
    std::uint32_t t = add_trace(m, TraceKind::Logic, 8);
    EXPECT_EQ(add_var(m, 0, "clk", "signal", t), 0u);
    EXPECT_EQ(add_var(m, 2, "bus[7:0]", "signal", 99), 1u);  // any trace index is accepted
    EXPECT_EQ(m.scopes[0].vars, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(m.scopes[2].vars, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(m.vars[1].scope, 2u);

    // Scopes 0 to 2 exist here, so 3 is the first index past the end and must be refused as a
    // parent.
    EXPECT_THROW(add_scope(m, 3, "x", ""), InternalError);
    EXPECT_THROW(add_var(m, 7, "x", "", 0), InternalError);
}

TEST(WaveModel, ValueSizes) {
    EXPECT_EQ(value_size(TraceKind::Logic, 0), 0u);
    EXPECT_EQ(value_size(TraceKind::Logic, 1), 1u);
    EXPECT_EQ(value_size(TraceKind::Logic, 3), 2u);
    // Two elements share a byte, rounded up. Computing width + 1 in 32 bits would wrap to 0 here
    // and give size 0 instead of 0x80000000.
    EXPECT_EQ(value_size(TraceKind::Logic, 0xFFFFFFFFu), 0x80000000u);
    // Real and Text sizes ignore the width: 8 bytes for a double, 4 for an index into the trace's
    // strings.
    EXPECT_EQ(value_size(TraceKind::Real, 5), 8u);
    EXPECT_EQ(value_size(TraceKind::Text, 0), 4u);
    EXPECT_EQ(value_size(TraceKind::Event, 0), 0u);
}

// A sequence of pushes on a one-byte trace, with the pushes' results and the trace at the end.
TEST(WaveModel, PushChangeRules) {
    struct Push {
        std::uint64_t time;
        std::uint8_t value;
        // Expected result of push_change. It is true even when the push cancels a change, because
        // the trace was still altered.
        bool changed;
    };
    struct Case {
        const char* name;
        std::vector<Push> pushes;
        std::vector<std::uint64_t> times;
        Bytes values;
    };
    const Case cases[] = {
        {"first change is always kept", {{5, 0, true}}, {5}, {0}},
        {"same value later is dropped", {{0, 1, true}, {10, 1, false}}, {0}, {1}},
        {"value that comes back in one step leaves nothing",
         {{0, 0, true}, {10, 1, true}, {10, 0, true}},
         {0},
         {0}},
        {"second change in a step replaces the first",
         {{0, 0, true}, {10, 1, true}, {10, 2, true}},
         {0, 10},
         {0, 2}},
        {"a lone change at one time is replaced, not removed",
         {{10, 1, true}, {10, 2, true}, {10, 1, true}},
         {10},
         {1}},
        {"distinct times append", {{0, 1, true}, {1, 2, true}, {2, 1, true}}, {0, 1, 2}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 2 packs into (2 + 1) / 2 = 1 byte, which matches the one-byte values pushed below.
        Trace t(TraceKind::Logic, 2);
        for (const Push& p : c.pushes) {
            Bytes v{p.value};
            EXPECT_EQ(push_change(t, p.time, v), p.changed) << "at " << p.time;
        }
        EXPECT_EQ(t.times, c.times);
        EXPECT_EQ(t.values, c.values);
    }
}

TEST(WaveModel, PushChangeWrongSizeIsInternalError) {
    Trace t(TraceKind::Real, 0);
    EXPECT_THROW(push_change(t, 0, Bytes{1, 2}), InternalError);
    Bytes eight(8, 0);
    ASSERT_TRUE(push_change(t, 0, eight));
    // The time equals the previous push, so this shows that the size check also covers
    // replacement, not just appending.
    EXPECT_THROW(push_change(t, 0, Bytes{1}), InternalError);
}

TEST(WaveModel, EventTraceKeepsEveryEvent) {
    Trace t(TraceKind::Event, 0);
    // Events carry no value, so the rule that drops an equal value at a later time must not apply
    // to them.
    EXPECT_TRUE(push_change(t, 10, {}));
    EXPECT_TRUE(push_change(t, 20, {}));
    EXPECT_TRUE(push_change(t, 20, {}));  // merges with the event at 20
    EXPECT_TRUE(push_change(t, 35, {}));
    EXPECT_EQ(t.times, (std::vector<std::uint64_t>{10, 20, 35}));
    EXPECT_TRUE(t.values.empty());
    EXPECT_EQ(trace_len(t), 3u);
    EXPECT_EQ(trace_value_at(t, 2), TraceValue::none());
}

TEST(WaveModel, LogicPacking) {
    std::vector<std::uint8_t> scratch;
    Trace w1(TraceKind::Logic, 1);
    EXPECT_TRUE(push_logic_change(w1, 0, Bytes{kLogicH}, scratch));
    // The first element goes in the high half of the byte. H is code 7, and the unused low half
    // stays 0, giving 0x70.
    EXPECT_EQ(w1.values, (Bytes{0x70}));

    Trace w3(TraceKind::Logic, 3);
    EXPECT_TRUE(push_logic_change(w3, 0, Bytes{kLogicU, kLogic1, kLogicDash}, scratch));
    EXPECT_EQ(w3.values, (Bytes{0x03, 0x80}));
    // The scratch buffer is reused across traces of different widths, so earlier contents must not
    // leak into the packed value.
    EXPECT_FALSE(push_logic_change(w3, 5, Bytes{kLogicU, kLogic1, kLogicDash}, scratch));

    TraceValue v = trace_value_at(w3, 0);
    ASSERT_EQ(v.kind, TraceValueKind::Bytes);
    // Two bytes could hold three or four elements; the width tells a reader that the last half
    // byte is padding.
    EXPECT_EQ(v.width, 3u);
    EXPECT_EQ(logic_code_at(v.bytes, 0), kLogicU);
    EXPECT_EQ(logic_code_at(v.bytes, 1), kLogic1);
    EXPECT_EQ(logic_code_at(v.bytes, 2), kLogicDash);
}

TEST(WaveModel, TextChanges) {
    Trace t(TraceKind::Text, 0);
    EXPECT_TRUE(push_text_change(t, 0, "a"));
    EXPECT_TRUE(push_text_change(t, 1, "b"));
    EXPECT_TRUE(push_text_change(t, 2, "a"));
    EXPECT_EQ(t.strings.size(), 3u);  // only the last string is compared
    EXPECT_EQ(trace_value_at(t, 2), TraceValue::of_text("a"));

    Trace same(TraceKind::Text, 0);
    EXPECT_TRUE(push_text_change(same, 0, "a"));
    EXPECT_FALSE(push_text_change(same, 1, "a"));
    // The repeated string is rejected before it is stored, so the table does not grow.
    EXPECT_EQ(same.strings.size(), 1u);
    EXPECT_EQ(trace_len(same), 1u);

    // a, then b and back to a within one step: a new index, so the step keeps a change to a.
    Trace back(TraceKind::Text, 0);
    push_text_change(back, 0, "a");
    push_text_change(back, 5, "b");
    EXPECT_TRUE(push_text_change(back, 5, "a"));
    ASSERT_EQ(trace_len(back), 2u);
    EXPECT_EQ(trace_time_at(back, 1), 5u);
    EXPECT_EQ(trace_value_at(back, 1), TraceValue::of_text("a"));
    // The replaced "b" keeps its place in the table at index 1, although no change refers to it:
    // the entries point to 0 and 2.
    EXPECT_EQ(back.strings.size(), 3u);
}

TEST(WaveModel, LookupsAndBounds) {
    Trace empty(TraceKind::Logic, 1);
    EXPECT_EQ(trace_len(empty), 0u);
    EXPECT_THROW(trace_time_at(empty, 0), InternalError);
    EXPECT_THROW(trace_value_at(empty, 0), InternalError);

    Trace real(TraceKind::Real, 0);
    double d = -2.5;
    Bytes bytes(8);
    std::memcpy(bytes.data(), &d, 8);
    push_change(real, 7, bytes);
    EXPECT_EQ(trace_time_at(real, 0), 7u);
    EXPECT_EQ(trace_value_at(real, 0), TraceValue::of_real(-2.5));

    Trace text(TraceKind::Text, 0);
    // The push accepts the four bytes because their size is right; the index is checked when the
    // value is looked up.
    push_change(text, 0, Bytes{3, 0, 0, 0});  // an index past the strings
    EXPECT_THROW(trace_value_at(text, 0), InternalError);
}

TEST(StringTable, PushPopAndSelfReference) {
    StringTable s;
    s.push_back("alpha");
    s.push_back("");
    s.push_back("gamma");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], "alpha");
    EXPECT_EQ(s[1], "");
    EXPECT_EQ(s.back(), "gamma");
    // The argument may refer to the table's own storage, so growth must not invalidate it before
    // it is copied.
    for (int i = 0; i < 100; ++i) s.push_back(s[0]);  // may reallocate while copying
    EXPECT_EQ(s.back(), "alpha");
    s.keep_only_last();
    ASSERT_EQ(s.size(), 1u);
    // The surviving last string moves to index 0, so indexes taken before the call no longer hold.
    EXPECT_EQ(s[0], "alpha");
    s.pop_back();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.byte_size(), 0u);
    EXPECT_THROW(s[0], InternalError);
}

}  // namespace
}  // namespace vexa::wave
