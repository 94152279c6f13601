/*
 * Checks how raw value bytes become waveform trace entries, from the conversion of one element up
 * to whole tables of signals. The plain tests give a RecordedElement a trace in a new WaveModel
 * and call record_value; the fixture tests fill RecordTables and go through record_signal_change.
 * Signals and traces are numbered in the order they are added, so the literal indexes in the
 * expectations depend on the order of the setup calls. FlushLog collects the reported trace
 * indexes, which shows ordering and skipped elements that the trace contents alone do not.
 */
#include "wave/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "platform/check.h"
#include "wave/delta.h"
#include "wave/wave_model.h"

namespace vexa::wave {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Uses the machine's own byte order, the form in which these tests hand over 64-bit values.
Bytes i64_bytes(std::int64_t v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// Needs a trace with at least one value, because the index is the length minus one. The text is
// copied out, so the result stays usable after the trace changes.
std::string last_text(const WaveModel& m, std::uint32_t trace) {
    const Trace& t = m.traces[trace];
    TraceValue v = trace_value_at(t, trace_len(t) - 1);
    return std::string(v.text);
}

// Records the order of flushed traces.
struct FlushLog : TraceFlush {
    std::vector<std::uint32_t> traces;
    // Repeats are kept, so tests can check how often a trace was reported as well as the order.
    void trace_recorded(std::uint32_t trace, std::uint64_t) override { traces.push_back(trace); }
};

TEST(Record, LogicWaveCodes) {
    EXPECT_EQ(logic_wave_code(0, true), kLogic0);
    EXPECT_EQ(logic_wave_code(1, true), kLogic1);
    // A two-valued byte need not be exactly 1 to count as 1.
    EXPECT_EQ(logic_wave_code(200, true), kLogic1);
    // Nine-valued bytes 0 to 8 are their own codes; 9 is the first one past the range and throws
    // instead of being clamped.
    for (std::uint8_t b = 0; b <= 8; ++b) EXPECT_EQ(logic_wave_code(b, false), b);
    EXPECT_THROW(logic_wave_code(9, false), InternalError);
}

TEST(Record, IntText) {
    EXPECT_EQ(int_text(0), "0");
    EXPECT_EQ(int_text(-42), "-42");
    // The minimum has no positive counterpart in 64 bits, so a conversion that negated the number
    // before printing its digits would overflow here.
    EXPECT_EQ(int_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(Record, ElementExtents) {
    RecordedElement vec{.kind = ElementKind::Logic, .offset = 3, .count = 4, .stride = 8};
    // An extent is a start and a length. The fourth element starts 3 * 8 = 24 bytes after the
    // first and takes one byte, which gives 25, not 4 * 8 = 32.
    EXPECT_EQ(element_extent(vec), (std::pair<std::uint64_t, std::uint64_t>{3, 25}));
    RecordedElement empty_string{.kind = ElementKind::String, .offset = 2, .count = 0, .stride = 8};
    // A count of 0 still gives a length of 1, not 0.
    EXPECT_EQ(element_extent(empty_string), (std::pair<std::uint64_t, std::uint64_t>{2, 1}));
    RecordedElement real{.kind = ElementKind::Real, .offset = 16};
    EXPECT_EQ(element_extent(real), (std::pair<std::uint64_t, std::uint64_t>{16, 8}));
}

// Text elements: the element, the value bytes and the text recorded.
TEST(Record, TextValues) {
    auto literals =
        std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"idle", "busy"});
    Bytes chars;
    // Each character takes 8 bytes, 48 in all. The letter, 0xE9 and 0x20AC come out as UTF-8; the
    // line feed, the surrogate 0xD800 and the control code 130 each become a question mark.
    for (std::int64_t c : std::initializer_list<std::int64_t>{'a', 10, 0xE9, 0x20AC, 0xD800, 130}) {
        Bytes b = i64_bytes(c);
        chars.insert(chars.end(), b.begin(), b.end());
    }
    struct Case {
        const char* name;
        RecordedElement element;
        Bytes value;
        std::string text;
    };
    // Times count femtoseconds, so -1500000 is -1.5 ns. The integer at offset 4 would need bytes 4
    // to 11 of an 8-byte value and reads as 0. The string at offset 40 finds code 130, then runs
    // past the 48 bytes, so both of its characters become question marks.
    const Case cases[] = {
        {"integer", {.kind = ElementKind::Integer}, i64_bytes(-17), "-17"},
        {"integer past the value reads 0",
         {.kind = ElementKind::Integer, .offset = 4},
         i64_bytes(5),
         "0"},
        {"enumeration literal",
         {.kind = ElementKind::Enumeration, .literals = literals},
         i64_bytes(1),
         "busy"},
        {"enumeration outside the literals",
         {.kind = ElementKind::Enumeration, .literals = literals},
         i64_bytes(7),
         "7"},
        {"negative time",
         {.kind = ElementKind::Physical, .is_time = true},
         i64_bytes(-1500000),
         "-1.5 ns"},
        {"zero time", {.kind = ElementKind::Physical, .is_time = true}, i64_bytes(0), "0"},
        {"most negative time",
         {.kind = ElementKind::Physical, .is_time = true},
         i64_bytes(std::numeric_limits<std::int64_t>::min()),
         "-9223.372036854775808 s"},
        {"other physical", {.kind = ElementKind::Physical, .unit = "m"}, i64_bytes(-3), "-3 m"},
        {"string",
         {.kind = ElementKind::String, .count = 6, .stride = 8},
         chars,
         "\"a?\xC3\xA9\xE2\x82\xAC??\""},
        {"string running past the value",
         {.kind = ElementKind::String, .offset = 40, .count = 2, .stride = 8},
         chars,
         "\"??\""},
        {"empty string", {.kind = ElementKind::String, .count = 0, .stride = 8}, chars, "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a new model for each case the value is the first in its trace, so record_value has
        // to return true even for "0" or an empty string.
        WaveModel m = new_wave_model();
        RecordScratch scratch;
        RecordedElement e = c.element;
        e.trace = add_trace(m, TraceKind::Text, 0);
        EXPECT_TRUE(record_value(m, scratch, e, c.value, 10));
        EXPECT_EQ(last_text(m, e.trace), c.text);
    }
}

TEST(Record, LogicAndRealValues) {
    WaveModel m = new_wave_model();
    RecordScratch scratch;
    // Two-valued elements every 8 bytes, the last one past the value.
    RecordedElement bits{.kind = ElementKind::Logic, .count = 3, .stride = 8, .two_valued = true};
    bits.trace = add_trace(m, TraceKind::Logic, 3);
    Bytes value(16, 0);
    value[8] = 1;
    EXPECT_TRUE(record_value(m, scratch, bits, value, 0));
    // The elements read bytes 0, 8 and 16. Byte 16 is past the value and counts as 0, so the codes
    // are 2, 3, 2. They are packed two to a byte, first one in the high half: 0x23, then 0x20 with
    // its low half unused.
    EXPECT_EQ(m.traces[bits.trace].values, (Bytes{0x23, 0x20}));
    // The same value at a later time adds no entry, which the false result reports.
    EXPECT_FALSE(record_value(m, scratch, bits, value, 5));

    RecordedElement sl{.kind = ElementKind::Logic, .offset = 1, .count = 2};
    sl.trace = add_trace(m, TraceKind::Logic, 2);
    // Offset 1 leaves out the leading 9, which is no valid code; bytes 4 and 8 pack into 0x48. In
    // the next call the 9 lies inside the element and throws.
    EXPECT_TRUE(record_value(m, scratch, sl, Bytes{9, 4, 8}, 0));
    EXPECT_EQ(m.traces[sl.trace].values, (Bytes{0x48}));
    EXPECT_THROW(record_value(m, scratch, sl, Bytes{0, 9, 0}, 1), InternalError);

    RecordedElement real{.kind = ElementKind::Real, .offset = 8};
    real.trace = add_trace(m, TraceKind::Real, 0);
    double d = 2.25;
    Bytes rv(16, 0);
    std::memcpy(rv.data() + 8, &d, 8);
    EXPECT_TRUE(record_value(m, scratch, real, rv, 0));
    EXPECT_EQ(trace_value_at(m.traces[real.trace], 0), TraceValue::of_real(2.25));

    RecordedElement node{.kind = ElementKind::Composite};
    EXPECT_FALSE(record_value(m, scratch, node, rv, 0));
}

class RecordSignals : public ::testing::Test {
protected:
    // Returns the index in tables.signals, not the trace index. The two agree only while each
    // earlier signal has added exactly one trace.
    std::uint32_t whole(WholeEncoding encoding, TraceKind kind, std::uint32_t width) {
        RecordedSignal s;
        s.kind = SignalRecordKind::Whole;
        s.encoding = encoding;
        s.trace = add_trace(m, kind, width);
        tables.signals.push_back(std::move(s));
        return static_cast<std::uint32_t>(tables.signals.size() - 1);
    }
    // Tables, scratch and log are shared by successive calls, so the comparison with a signal's
    // previous value carries over from one call to the next.
    void record(std::uint64_t time, std::uint32_t signal, const Bytes& value) {
        record_signal_change(m, tables, scratch, time, signal, value, &log);
    }

    WaveModel m = new_wave_model();
    RecordTables tables;
    RecordScratch scratch;
    FlushLog log;
};

TEST_F(RecordSignals, WholeSignals) {
    std::uint32_t bus = whole(WholeEncoding::Logic, TraceKind::Logic, 3);
    std::uint32_t count = whole(WholeEncoding::Integer, TraceKind::Text, 0);
    std::uint32_t blob = whole(WholeEncoding::Raw, TraceKind::Text, 0);
    tables.signals.push_back(RecordedSignal{});  // not recorded

    record(0, bus, Bytes{2, 3, 8});
    EXPECT_EQ(m.traces[0].values, (Bytes{0x23, 0x80}));
    record(0, count, i64_bytes(5));
    record(10, count, i64_bytes(5));  // a transaction without an event
    EXPECT_EQ(trace_len(m.traces[1]), 1u);
    record(20, count, Bytes{1, 2});  // shorter than 8 bytes reads as 0
    EXPECT_EQ(last_text(m, 1), "0");
    record(0, blob, Bytes(16, 1));
    record(5, blob, Bytes(16, 2));
    EXPECT_EQ(trace_len(m.traces[2]), 1u);
    // The raw encoding records just the size, so two different values of 16 bytes give the same
    // text and the second adds no entry.
    EXPECT_EQ(last_text(m, 2), "16 bytes");
    record(5, 3, Bytes{1});
    // Trace 1 is listed for all three calls, including the one that left its length at 1: a report
    // does not mean that the trace grew. Signal 3 adds nothing.
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{0, 1, 1, 1, 2, 2}));
    EXPECT_THROW(record(5, 4, Bytes{1}), InternalError);
}

TEST_F(RecordSignals, PartsRecordOnlyChangedElements) {
    // A record of an integer field (bytes 0-7) and a std_logic field (byte 8).
    RecordedSignal s;
    s.kind = SignalRecordKind::Parts;
    s.elements.push_back(RecordedElement{.kind = ElementKind::Composite});
    s.elements.push_back(
        RecordedElement{.kind = ElementKind::Integer, .trace = add_trace(m, TraceKind::Text, 0)});
    s.elements.push_back(RecordedElement{
        .kind = ElementKind::Logic, .trace = add_trace(m, TraceKind::Logic, 1), .offset = 8});
    tables.signals.push_back(std::move(s));

    Bytes v = i64_bytes(0);
    v.push_back(0);
    record(0, 0, v);  // the first call records every element
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{0, 1}));
    v[8] = 3;
    // Bytes 0 to 7 equal the previous value, so the integer element is left out and trace 1 alone
    // is reported.
    record(10, 0, v);
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{0, 1, 1}));
    EXPECT_EQ(trace_len(m.traces[0]), 1u);
    EXPECT_EQ(trace_len(m.traces[1]), 2u);
    v.resize(4);  // another length: every element again, missing bytes read as 0
    record(20, 0, v);
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{0, 1, 1, 0, 1}));
    EXPECT_EQ(last_text(m, 0), "0");
    v[0] = 9;  // the logic element starts past the value: skipped
    // The length is 4 as before, so elements are compared again. Byte 0 belongs to the integer,
    // whose trace is reported.
    record(30, 0, v);
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{0, 1, 1, 0, 1, 0}));
}

TEST_F(RecordSignals, CompositeViewsComeFirst) {
    // Signal 0 is recorded by itself and also gives byte 0 of a two-byte composite whose other
    // byte comes from signal 1.
    std::uint32_t a = whole(WholeEncoding::Logic, TraceKind::Logic, 1);
    tables.signals.push_back(RecordedSignal{});
    CompositeView view;
    // Bytes from start up to but not including end are copied from the signal's value to dest in
    // the assembled bytes.
    view.parts = {{.signal = 0, .start = 0, .end = 1, .dest = 0},
                  {.signal = 1, .start = 1, .end = 2, .dest = 1}};
    view.assembled.assign(2, 0);
    view.elements.push_back(
        RecordedElement{.kind = ElementKind::Logic, .trace = add_trace(m, TraceKind::Logic, 1)});
    view.elements.push_back(RecordedElement{
        .kind = ElementKind::Logic, .trace = add_trace(m, TraceKind::Logic, 1), .offset = 1});
    tables.composites.push_back(std::move(view));
    // Maps a signal to the composites it feeds; both signals feed composite 0.
    tables.composite_index[0] = {0};
    tables.composite_index[1] = {0};

    record(0, a, Bytes{3});
    // Composite first, every element at its first recording; then the signal itself.
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{1, 2, 0}));
    record(0, 1, Bytes{0, 7});
    EXPECT_EQ(log.traces, (std::vector<std::uint32_t>{1, 2, 0, 2}));
    // Time 0 already had an entry with code 0; the new code 7 replaces it instead of following it,
    // so a single high half is filled.
    EXPECT_EQ(m.traces[2].values, (Bytes{0x70}));
    record(5, 1, Bytes{0});  // the part lies outside this value: nothing is copied
    EXPECT_EQ(log.traces.size(), 4u);

    // The source range fits the value, but dest 2 is just past the two assembled bytes, so the
    // copy is refused with an exception.
    tables.composites[0].parts.push_back({.signal = 1, .start = 0, .end = 1, .dest = 2});
    EXPECT_THROW(record(6, 1, Bytes{0, 7}), InternalError);
}

TEST_F(RecordSignals, DeltaNotes) {
    enable_delta_recording(m);
    std::uint32_t n = whole(WholeEncoding::Integer, TraceKind::Text, 0);
    std::uint32_t bit = whole(WholeEncoding::Logic, TraceKind::Logic, 1);
    // Recording must be enabled before this line, which dereferences m.deltas.
    DeltaRecorder& d = *m.deltas;

    begin_delta_cycle(d, 0, 0);
    record(0, n, i64_bytes(1));
    record(0, bit, Bytes{2});
    begin_delta_cycle(d, 0, 1);
    // Time is still 0, so the trace entry changes from "1" to "2" in place. The old text has to be
    // saved in d.values, or delta 0 could no longer be shown.
    record(0, n, i64_bytes(2));
    record(0, bit, Bytes{2});  // equal to the trace's value: dropped, nothing noted

    ASSERT_EQ(d.changes.size(), 3u);
    // The delta-0 change keeps the value it set; the delta-1 change refers to the trace.
    EXPECT_EQ(d.changes[0], (DeltaChange{n, 0, 2}));
    EXPECT_EQ(d.values, (Bytes{1, '1'}));
    EXPECT_EQ(d.changes[1], (DeltaChange{bit, kNoDeltaValue, 0}));
    EXPECT_EQ(d.changes[2], (DeltaChange{n, kNoDeltaValue, 0}));
    EXPECT_EQ(last_text(m, 0), "2");
    EXPECT_EQ(trace_len(m.traces[0]), 1u);
}

}  // namespace
}  // namespace vexa::wave
