#include "wave/reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/file.h"
#include "wave/delta.h"
#include "wave/structure.h"
#include "wave/tests/model_compare.h"
#include "wave/tests/zvw_builder.h"
#include "wave/vcd_write.h"
#include "wave/writer.h"

namespace vexa::wave {
namespace {

using namespace vexa::wave::testing;

constexpr uint8_t kLogic = 0, kReal = 1, kText = 2, kEvent = 3;

ByteBuf u32le(uint32_t v) {
    ByteBuf b;
    put_u32(b, v);
    return b;
}

ByteBuf f64le(double d) {
    ByteBuf b;
    put_f64(b, d);
    return b;
}

std::expected<WaveDb, WaveError> parse(const ByteBuf& bytes) {
    return parse_wave_db(bytes);
}

std::string vcd_of(const WaveModel& m) {
    std::string out;
    write_vcd_text(m, out);
    return out;
}

void expect_invalid(const std::expected<WaveDb, WaveError>& r, const char* what) {
    ASSERT_FALSE(r.has_value()) << what;
    EXPECT_EQ(r.error().kind, WaveErrorKind::InvalidData) << what;
    EXPECT_EQ(r.error().message, kNotValidDatabase) << what;
}

// Trace 0 Logic width 2, trace 1 Real, trace 2 Text, trace 3 Event.
DesignSpec four_traces() {
    DesignSpec d;
    d.date = "Tue";
    d.version = "Vexara 0.8.0";
    d.scopes = {{0, "top", "process"}, {1, "u1", "record rec_t"}};
    d.traces = {{kLogic, 2}, {kReal, 0}, {kText, 0}, {kEvent, 0}};
    d.vars = {{1, 0, "bus", "std_logic_vector"},
              {2, 1, "r", "real"},
              {2, 2, "state", "state_t"},
              {0, 3, "tick", "event"},
              {1, 0, "bus alias", "std_logic_vector"}};
    d.delta_flags = 1;
    return d;
}

PageSpec logic_page(std::vector<uint64_t> times, ByteBuf values) {
    PageSpec p;
    p.trace = 0;
    p.kind = TraceKind::Logic;
    p.width = 2;
    p.times = std::move(times);
    p.values = std::move(values);
    return p;
}

TEST(Reader, Header) {
    FileBuilder f(5, 1000);
    auto empty = parse(f.bytes);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->model.time_unit, 1000u);
    EXPECT_TRUE(empty->model.traces.empty());
    EXPECT_EQ(empty->model.scopes.size(), 1u);
    EXPECT_FALSE(empty->complete);
    EXPECT_EQ(empty->model.end_time, 0u);

    ByteBuf short_file(f.bytes.begin(), f.bytes.end() - 1);
    expect_invalid(parse(short_file), "19 bytes");
    expect_invalid(parse(ByteBuf(f.bytes.begin(), f.bytes.begin() + 7)), "7 bytes");
    ByteBuf magic = f.bytes;
    magic[0] = 'W';
    expect_invalid(parse(magic), "magic");
    expect_invalid(parse(ByteBuf{}), "nothing");

    for (uint32_t v : {0u, 1u, 6u, 0xffffffffu}) {
        auto r = parse(FileBuilder(v).bytes);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, WaveErrorKind::InvalidData);
        EXPECT_EQ(r.error().message,
                  "waveform database version " + std::to_string(v) + ", this build reads 2 to 5");
    }
    for (uint32_t v = 2; v <= 5; ++v) EXPECT_TRUE(parse(FileBuilder(v).bytes).has_value()) << v;
}

// A complete file with every record kind.
ByteBuf full_file() {
    FileBuilder f(5, 1);
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    {
        DesignStructure s;
        s.files = {"a.vhd"};
        s.signals = {{"bus", {0}}, {"r", {1}}};
        s.processes.resize(1);
        s.processes[0].name = "p";
        s.processes[0].drives = {{{{0, 3}}, 1}};
        s.processes[0].reads = {{0, true}};
        ByteBuf content;
        encode_structure_content(s, content);
        ByteBuf payload;
        put_varint(payload, content.size());
        put_block(content, payload);
        f.record(WaveRecordKind::Structure, payload);
    }
    // Trace 0: two pages (zstd, then stored); a value with X sets the non-binary flag.
    f.record(WaveRecordKind::Page, page_payload(logic_page({0, 10, 20}, {0x22, 0x23, 0x32})));
    PageSpec second = logic_page({30, 45}, {0x11, 0x33});
    second.codec = BlockCodec::Stored;
    second.flags = kPageFlagNonBinary;
    second.gaps = {{0, 0, 15}};
    f.record(WaveRecordKind::Page, page_payload(second));
    // Trace 1: reals.
    PageSpec reals;
    reals.trace = 1;
    reals.kind = TraceKind::Real;
    reals.times = {5, 7};
    reals.values = f64le(1.5);
    put_raw(reals.values, f64le(-2.0));
    f.record(WaveRecordKind::Page, page_payload(reals));
    // Trace 2: texts over two pages, each with its own string table.
    PageSpec texts;
    texts.trace = 2;
    texts.kind = TraceKind::Text;
    texts.times = {0, 4};
    texts.values = u32le(0);
    put_raw(texts.values, u32le(1));
    texts.strings = {"idle", "run"};
    f.record(WaveRecordKind::Page, page_payload(texts));
    texts.times = {8};
    texts.values = u32le(0);
    texts.strings = {"done"};
    f.record(WaveRecordKind::Page, page_payload(texts));
    // Trace 3: events.
    PageSpec events;
    events.trace = 3;
    events.kind = TraceKind::Event;
    events.times = {2, 3, 9};
    f.record(WaveRecordKind::Page, page_payload(events));
    const ByteBuf delta_raw = {0, 1, 0, 1, 0, 0};
    f.record(WaveRecordKind::Deltas, deltas_payload(40, 60, 1, delta_raw));
    const size_t index_at = f.record(WaveRecordKind::Index, ByteBuf{0xde, 0xad});
    f.record(WaveRecordKind::End, end_payload(100, index_at));
    return f.bytes;
}

TEST(Reader, WholeFile) {
    auto db = parse(full_file());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    const WaveModel& m = db->model;
    EXPECT_TRUE(db->complete);
    EXPECT_EQ(m.date, "Tue");
    EXPECT_EQ(m.version, "Vexara 0.8.0");
    EXPECT_EQ(m.time_unit, 1u);
    EXPECT_EQ(m.end_time, 100u);
    ASSERT_EQ(m.scopes.size(), 3u);
    EXPECT_EQ(m.scopes[2].name, "u1");
    EXPECT_EQ(m.scopes[2].kind, "record rec_t");
    EXPECT_EQ(m.scopes[2].parent, 1u);
    EXPECT_EQ(m.scopes[1].children, (std::vector<uint32_t>{2}));
    EXPECT_EQ(m.scopes[1].vars, (std::vector<uint32_t>{0, 4}));
    ASSERT_EQ(m.vars.size(), 5u);
    EXPECT_EQ(m.vars[4].name, "bus alias");
    EXPECT_EQ(m.vars[2].type, "state_t");

    ASSERT_EQ(m.traces.size(), 4u);
    const Trace& bus = m.traces[0];
    EXPECT_EQ(bus.width, 2u);
    EXPECT_EQ(bus.times, (std::vector<uint64_t>{0, 10, 20, 30, 45}));
    EXPECT_EQ(bus.values, (ByteBuf{0x22, 0x23, 0x32, 0x11, 0x33}));
    ASSERT_EQ(db->pages.size(), 4u);
    EXPECT_EQ(db->pages[0], (std::vector<PageInfo>{{0, 20, 3, false}, {30, 45, 2, true}}));
    EXPECT_EQ(trace_value_at(m.traces[1], 1).real, -2.0);
    const Trace& state = m.traces[2];
    ASSERT_EQ(trace_len(state), 3u);
    EXPECT_EQ(trace_value_at(state, 0).text, "idle");
    EXPECT_EQ(trace_value_at(state, 1).text, "run");
    EXPECT_EQ(trace_value_at(state, 2).text, "done");
    EXPECT_EQ(db->pages[2].size(), 2u);
    EXPECT_EQ(m.traces[3].times, (std::vector<uint64_t>{2, 3, 9}));

    EXPECT_TRUE(m.delta_index.recorded);
    ASSERT_EQ(m.delta_index.blocks.size(), 1u);
    EXPECT_EQ(m.delta_index.blocks[0].bytes, (ByteBuf{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(m.delta_index.blocks[0].first_time, 40u);
    EXPECT_EQ(m.delta_index.blocks[0].last_time, 60u);

    ASSERT_TRUE(m.structure);
    EXPECT_EQ(m.structure->drivers, (std::vector<std::vector<uint32_t>>{{}, {0}}));
    EXPECT_EQ(m.structure->trace_signal.at(1), 1u);
}

TEST(Reader, EndTimeIsTheLargestSeen) {
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    f.record(WaveRecordKind::Page, page_payload(logic_page({0, 70}, {0x22, 0x33})));
    f.record(WaveRecordKind::Deltas, deltas_payload(10, 90, 2, ByteBuf{}));
    auto open = parse(f.bytes);
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->model.end_time, 90u);
    EXPECT_FALSE(open->complete);
    f.record(WaveRecordKind::End, end_payload(50));
    auto done = parse(f.bytes);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->model.end_time, 90u);
    EXPECT_TRUE(done->complete);
}

TEST(Reader, CutAnywhereInTheLastRecordReadsAsWithoutIt) {
    const ByteBuf full = full_file();
    // Offsets where each record starts: walk the frames.
    std::vector<size_t> starts;
    for (size_t at = kWaveHeaderSize; at < full.size(); at += 5 + load_u32(&full[at + 1]))
        starts.push_back(at);
    ASSERT_GE(starts.size(), 4u);
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t begin = starts[r];
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : full.size();
        auto whole = parse(ByteBuf(full.begin(), full.begin() + begin));
        ASSERT_TRUE(whole.has_value());
        const std::string expected = vcd_of(whole->model);
        for (size_t cut = begin; cut < end; ++cut) {
            auto db = parse(ByteBuf(full.begin(), full.begin() + cut));
            ASSERT_TRUE(db.has_value()) << cut;
            EXPECT_FALSE(db->complete) << cut;
            EXPECT_EQ(vcd_of(db->model), expected) << cut;
            EXPECT_EQ(db->model.end_time, whole->model.end_time) << cut;
            EXPECT_EQ(db->pages, whole->pages) << cut;
        }
    }
}

TEST(Reader, RecordsAfterEndAreNotRead) {
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    f.record(WaveRecordKind::End, end_payload(5));
    f.record(WaveRecordKind::Page, page_payload(logic_page({0}, {0x22})));
    f.record(99, ByteBuf{1, 2, 3});
    auto db = parse(f.bytes);
    ASSERT_TRUE(db.has_value());
    EXPECT_TRUE(db->complete);
    EXPECT_EQ(trace_len(db->model.traces[0]), 0u);
}

TEST(Reader, RecordLevelErrors) {
    auto with = [](auto&& add) {
        FileBuilder f;
        f.record(WaveRecordKind::Design, design_payload(four_traces()));
        add(f);
        return parse(f.bytes);
    };
    expect_invalid(with([](FileBuilder& f) { f.record(7, ByteBuf{}); }), "kind 7");
    expect_invalid(with([](FileBuilder& f) { f.record(0, ByteBuf{}); }), "kind 0");
    expect_invalid(with([](FileBuilder& f) { f.record(WaveRecordKind::End, ByteBuf(7, 0)); }),
                   "short End");
    expect_invalid(with([](FileBuilder& f) {
                       f.record(WaveRecordKind::Design, design_payload(four_traces()));
                   }),
                   "second Design");
    expect_invalid(with([](FileBuilder& f) {
                       f.record(WaveRecordKind::Deltas, deltas_payload(9, 8, 1, ByteBuf{}));
                   }),
                   "deltas backwards");
    expect_invalid(with([](FileBuilder& f) {
                       f.record(WaveRecordKind::Deltas, deltas_payload(1, 8, 0, ByteBuf{}));
                   }),
                   "deltas without steps");
    expect_invalid(with([](FileBuilder& f) {
                       ByteBuf p = deltas_payload(1, 8, 1, ByteBuf{1, 2}, BlockCodec::Stored);
                       p.pop_back();
                       f.record(WaveRecordKind::Deltas, p);
                   }),
                   "deltas block short");
    // An Index record is skipped whatever it holds.
    EXPECT_TRUE(with([](FileBuilder& f) { f.record(WaveRecordKind::Index, ByteBuf{0xff}); }));
    // A page before the Design record names a trace that does not exist.
    FileBuilder early;
    early.record(WaveRecordKind::Page, page_payload(logic_page({0}, {0x22})));
    expect_invalid(parse(early.bytes), "page first");
}

TEST(Reader, DamagedStructureIsDropped) {
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    ByteBuf content = {0, 1, 1, 's', 0, 1, 1, 'p', 0, 0, 0, 1, 5, 0, 0};  // drives signal 5
    ByteBuf payload;
    put_varint(payload, content.size());
    put_block(content, payload);
    f.record(WaveRecordKind::Structure, payload);
    f.record(WaveRecordKind::Structure, ByteBuf{0x05, 0x09});  // bad codec
    f.record(WaveRecordKind::Page, page_payload(logic_page({0, 1}, {0x22, 0x33})));
    auto db = parse(f.bytes);
    ASSERT_TRUE(db.has_value());
    EXPECT_FALSE(db->model.structure);
    EXPECT_EQ(trace_len(db->model.traces[0]), 2u);
}

TEST(Reader, OlderVersions) {
    for (uint32_t version : {2u, 3u, 4u}) {
        for (BlockCodec codec : {BlockCodec::Stored, BlockCodec::Lz, BlockCodec::Zstd}) {
            FileBuilder f(version, 1000000);
            f.record(WaveRecordKind::Design, design_payload(four_traces(), version));
            PageSpec p = logic_page({3, 4, 9}, {0x23, 0x32, 0x44});
            p.codec = codec;
            f.record(WaveRecordKind::Page, page_payload(p, version));
            PageSpec t;
            t.trace = 2;
            t.kind = TraceKind::Text;
            t.times = {1};
            t.values = u32le(0);
            t.strings = {"x"};
            t.codec = codec;
            f.record(WaveRecordKind::Page, page_payload(t, version));
            auto db = parse(f.bytes);
            ASSERT_TRUE(db.has_value()) << version << db.error().message;
            EXPECT_EQ(db->model.traces[0].values, (ByteBuf{0x23, 0x32, 0x44})) << version;
            EXPECT_EQ(db->model.traces[0].times, (std::vector<uint64_t>{3, 4, 9})) << version;
            EXPECT_EQ(trace_value_at(db->model.traces[2], 0).text, "x");
            EXPECT_FALSE(db->model.delta_index.recorded);
        }
    }
    // Version 5 reads the delta flags; a Design record cut before them is invalid.
    DesignSpec d = four_traces();
    FileBuilder f5;
    ByteBuf design = design_payload(d, 5);
    design.pop_back();
    f5.record(WaveRecordKind::Design, design);
    expect_invalid(parse(f5.bytes), "no delta flags");
}

TEST(Reader, DesignErrors) {
    auto parse_design = [](const DesignSpec& d) {
        FileBuilder f;
        f.record(WaveRecordKind::Design, design_payload(d));
        return parse(f.bytes);
    };
    DesignSpec d = four_traces();
    d.scopes.push_back({3, "self", ""});  // row 3 names itself
    expect_invalid(parse_design(d), "parent");
    d = four_traces();
    d.vars.push_back({3, 0, "v", ""});
    expect_invalid(parse_design(d), "var scope");
    d = four_traces();
    d.vars.push_back({0, 4, "v", ""});
    expect_invalid(parse_design(d), "var trace");
    d = four_traces();
    d.traces.push_back({kLogic, 0x100000000ull});
    expect_invalid(parse_design(d), "width");
    // Unknown trace kinds are events.
    d = four_traces();
    d.traces.push_back({77, 5});
    auto db = parse_design(d);
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(db->model.traces[4].kind, TraceKind::Event);
    EXPECT_EQ(db->pages.size(), 5u);
}

TEST(Reader, HostileCountsAndLengthsFailWithoutAllocating) {
    auto raw_design = [](ByteBuf payload) {
        FileBuilder f;
        f.record(WaveRecordKind::Design, payload);
        return parse(f.bytes);
    };
    ByteBuf huge;
    put_varint(huge, uint64_t{1} << 62);
    ByteBuf p = {0, 0};
    put_raw(p, huge);
    expect_invalid(raw_design(p), "scope count");
    p = {0, 0, 1};
    put_raw(p, huge);
    expect_invalid(raw_design(p), "trace count");
    p = {0, 0, 1, 0};
    put_raw(p, huge);
    expect_invalid(raw_design(p), "var count");

    for (BlockCodec codec : {BlockCodec::Zstd, BlockCodec::Lz, BlockCodec::Stored}) {
        PageSpec s = logic_page({0, 1}, {0x22, 0x33});
        s.codec = codec;
        s.raw_length = uint64_t{1} << 40;
        FileBuilder f;
        f.record(WaveRecordKind::Design, design_payload(four_traces()));
        f.record(WaveRecordKind::Page, page_payload(s));
        expect_invalid(parse(f.bytes), "raw length");
    }
    // A zstd frame that claims a huge content size.
    {
        ByteBuf frame;
        put_block(ByteBuf(64, 0), frame);
        ASSERT_EQ(frame[0], static_cast<uint8_t>(BlockCodec::Zstd));
        ByteBuf out;
        BlockDecompressor d;
        EXPECT_FALSE(
            unpack_checked_block(d, 2, ByteSpan(frame).subspan(1), uint64_t{1} << 36, out));
        EXPECT_FALSE(unpack_checked_block(d, 7, ByteSpan(frame).subspan(1), 64, out));
        EXPECT_TRUE(unpack_checked_block(d, 2, ByteSpan(frame).subspan(1), 64, out));
        EXPECT_EQ(out, ByteBuf(64, 0));
    }
    // A page whose count exceeds what its block can hold.
    EXPECT_FALSE(decode_page(TraceKind::Logic, 1, 0xffffffffu, 0, 0, ByteBuf{0, 0}));
    EXPECT_FALSE(decode_page(TraceKind::Logic, 0xffffffffu, 1, 0, 0, ByteBuf{0, 1, 2, 3}));
    PageSpec many = logic_page({0, 1}, {0x22, 0x33});
    many.count = 1000;
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    f.record(WaveRecordKind::Page, page_payload(many));
    expect_invalid(parse(f.bytes), "count above raw length");
}

TEST(Reader, PageHeaderErrors) {
    struct Case {
        const char* what;
        PageSpec spec;
    };
    auto base = [] { return logic_page({10, 12, 20, 30}, {0x22, 0x33, 0x22, 0x33}); };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto&& change) {
        PageSpec s = base();
        change(s);
        cases.push_back({what, s});
    };
    add("trace index", [](PageSpec& s) { s.trace = 4; });
    add("count 0", [](PageSpec& s) { s.count = 0; });
    add("last below first", [](PageSpec& s) { s.last = 5; });
    add("gap count above n-1", [](PageSpec& s) {
        s.gaps = {{0, 0, 2}, {1, 2, 8}, {2, 10, 10}, {2, 10, 10}};
    });
    add("gap index not rising", [](PageSpec& s) { s.gaps = {{1, 2, 8}, {1, 2, 8}}; });
    add("gap index at the last change", [](PageSpec& s) { s.gaps = {{3, 20, 0}}; });
    add("gap index beyond 32 bits", [](PageSpec& s) { s.gaps = {{0x100000000ull, 0, 0}}; });
    add("gap end after last", [](PageSpec& s) { s.gaps = {{2, 10, 11}}; });
    add("gap time overflows", [](PageSpec& s) { s.gaps = {{0, ~uint64_t{0}, 0}}; });
    add("gap end overflows", [](PageSpec& s) { s.gaps = {{0, 5, ~uint64_t{0}}}; });
    add("stored length differs", [](PageSpec& s) {
        s.codec = BlockCodec::Stored;
        s.raw_length = 9;
    });
    for (const Case& c : cases) {
        FileBuilder f;
        f.record(WaveRecordKind::Design, design_payload(four_traces()));
        f.record(WaveRecordKind::Page, page_payload(c.spec));
        expect_invalid(parse(f.bytes), c.what);
    }
    // Gap entries that keep their rules are accepted.
    PageSpec ok = base();
    ok.gaps = {{0, 0, 2}, {2, 10, 10}};
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    f.record(WaveRecordKind::Page, page_payload(ok));
    EXPECT_TRUE(parse(f.bytes).has_value());
}

TEST(Reader, TextIndexBeyondThePageStringsIsInvalid) {
    PageSpec t;
    t.trace = 2;
    t.kind = TraceKind::Text;
    t.times = {1, 2};
    t.values = u32le(0);
    put_raw(t.values, u32le(1));
    t.strings = {"only"};
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    f.record(WaveRecordKind::Page, page_payload(t));
    expect_invalid(parse(f.bytes), "text index");
}

TEST(Reader, DecodePage) {
    // Times add up from the first time; values are XORed with the one before.
    ByteBuf block;
    put_varint(block, 0);
    put_varint(block, 2);
    put_varint(block, 3);
    put_raw(block, ByteBuf{0x23, 0x10, 0x01});
    auto page = decode_page(TraceKind::Logic, 1, 3, 5, 10, block);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->times, (std::vector<uint64_t>{5, 7, 10}));
    EXPECT_EQ(page->values, (ByteBuf{0x23, 0x33, 0x32}));

    ByteBuf events = {0, 1, 1};
    auto ev = decode_page(TraceKind::Event, 0, 3, 0, 2, events);
    ASSERT_TRUE(ev.has_value());
    EXPECT_EQ(ev->times, (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_TRUE(ev->values.empty());
    // Bytes left over are ignored; bytes missing are an error.
    events.push_back(0x7f);
    EXPECT_TRUE(decode_page(TraceKind::Event, 0, 3, 0, 2, events));
    EXPECT_FALSE(decode_page(TraceKind::Real, 0, 3, 0, 2, events));
    EXPECT_FALSE(decode_page(TraceKind::Text, 0, 1, 0, 0, ByteBuf{0, 0, 0, 0, 0}));
}

TEST(Reader, DecodedTimesStayWithinThePage) {
    struct Case {
        const char* what;
        std::vector<uint64_t> deltas;
        uint64_t first, last;
    };
    const Case cases[] = {
        {"delta wraps", {0, ~uint64_t{0}, 3}, 5, 10},
        {"past the last time", {0, 2, 9}, 5, 10},
        {"ends before the last time", {0, 1, 1}, 5, 10},
        {"first delta past the last time", {20, 0, 0}, 5, 10},
    };
    for (const Case& c : cases) {
        ByteBuf block;
        for (uint64_t d : c.deltas) put_varint(block, d);
        put_raw(block, ByteBuf{0x22, 0x33, 0x22});
        auto page = decode_page(TraceKind::Logic, 1, 3, c.first, c.last, block);
        ASSERT_FALSE(page.has_value()) << c.what;
        EXPECT_EQ(page.error().kind, WaveErrorKind::InvalidData) << c.what;
    }
}

class ReaderFile : public ::testing::Test {
protected:
    std::string path_ = ::testing::TempDir() + "vexa_reader_test_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zvw";
    void TearDown() override { std::remove(path_.c_str()); }
    void write(const ByteBuf& bytes) {
        ASSERT_TRUE(platform::write_file_atomic(
            path_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
};

TEST_F(ReaderFile, OpenWaveDb) {
    write(full_file());
    auto db = open_wave_db(path_);
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(trace_len(db->model.traces[0]), 5u);

    auto missing = open_wave_db(path_ + ".missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, WaveErrorKind::Io);
    EXPECT_EQ(missing.error().message, "No such file or directory");
}

// A producer that pushes a long stretch without cutting pages as it goes still writes pages a
// reader takes, with every change, whether a flush or only the finish cuts them.
TEST_F(ReaderFile, LongStretchesWithoutCutsAreSplitIntoPages) {
    for (bool flush_first : {false, true}) {
        WaveModel m = new_wave_model();
        const uint32_t top = add_scope(m, 0, "top", "module");
        add_var(m, top, "a", "wire", add_trace(m, TraceKind::Logic, 1));
        auto w = create_wave_writer(path_, m);
        ASSERT_TRUE(w.has_value());
        std::vector<uint8_t> scratch;
        constexpr uint64_t kChanges = 9000;
        for (uint64_t t = 0; t < kChanges; ++t) {
            uint8_t code = t % 2 ? kLogic1 : kLogic0;
            push_logic_change(m.traces[0], t, std::span(&code, 1), scratch);
        }
        if (flush_first) flush_all_pages(*w, m, kChanges);
        ASSERT_TRUE(finish_wave_writer(*w, m, kChanges).has_value());
        auto db = open_wave_db(path_);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_EQ(trace_len(db->model.traces[0]), kChanges) << flush_first;
    }
}

TEST_F(ReaderFile, LoadPage) {
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(four_traces()));
    const PageSpec spec = logic_page({4, 6, 9}, {0x22, 0x33, 0x66});
    const ByteBuf payload = page_payload(spec);
    const size_t at = f.record(WaveRecordKind::Page, payload);
    write(f.bytes);

    // The coded bytes start after the page's fixed fields, last value, gaps and raw length.
    const ByteBuf raw = page_block(spec);
    PageLocation loc;
    loc.raw_length = static_cast<uint32_t>(raw.size());
    loc.codec = static_cast<uint8_t>(BlockCodec::Zstd);
    const size_t header = kPageFixedSize + 1 + 1 + 1 + varint_size(raw.size()) + 1;
    loc.offset = at + kRecordFrameSize + header;
    loc.stored_length = static_cast<uint32_t>(payload.size() - header);

    auto source = open_page_source(path_, "db.zvw");
    ASSERT_TRUE(source.has_value());
    PageSource& src = **source;
    const TracePage page = load_page(src, TraceKind::Logic, 2, loc, 4, 9, 3);
    EXPECT_EQ(page.times, spec.times);
    EXPECT_EQ(page.values, spec.values);
    EXPECT_FALSE(src.first_error);

    // Past the end of the file: a placeholder page and the first error.
    PageLocation far = loc;
    far.offset = f.bytes.size() - 2;
    const TracePage placeholder = load_page(src, TraceKind::Logic, 2, far, 4, 9, 3);
    EXPECT_EQ(placeholder.times, (std::vector<uint64_t>{4, 4, 9}));
    EXPECT_EQ(placeholder.values, (ByteBuf{0x11, 0x11, 0x11}));
    EXPECT_EQ(src.first_error, "db.zvw: unexpected end of file");
    // A second failure keeps the first error.
    PageLocation bad_codec = loc;
    bad_codec.codec = 9;
    load_page(src, TraceKind::Logic, 2, bad_codec, 4, 9, 3);
    EXPECT_EQ(src.first_error, "db.zvw: unexpected end of file");
}

TEST(Reader, PlaceholderPages) {
    PageSource src;
    src.label = "x";
    PageLocation loc;
    const TracePage real = load_page(src, TraceKind::Real, 0, loc, 1, 2, 2);
    ASSERT_EQ(real.values.size(), 16u);
    EXPECT_EQ(load_u64(real.values.data() + 8), 0x7ff8000000000000ull);
    const TracePage text = load_page(src, TraceKind::Text, 0, loc, 1, 2, 2);
    EXPECT_EQ(text.values, ByteBuf(8, 0));
    ASSERT_EQ(text.strings.size(), 1u);
    EXPECT_EQ(text.strings[0], "(unreadable)");
    const TracePage ev = load_page(src, TraceKind::Event, 0, loc, 1, 2, 1);
    EXPECT_EQ(ev.times, (std::vector<uint64_t>{2}));
    EXPECT_EQ(src.first_error, "x: not a valid waveform database");
}

// Random flips and cuts of a valid file: every result is an error or a readable recording.
void corrupt_and_read(const ByteBuf& base, uint64_t seed, int rounds) {
    std::mt19937_64 rng(seed);
    int readable = 0;
    for (int round = 0; round < rounds; ++round) {
        ByteBuf bytes = base;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            const size_t at = kWaveHeaderSize / 2 + rng() % (bytes.size() - kWaveHeaderSize / 2);
            bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            if (rng() % 4 == 0) bytes[at] = static_cast<uint8_t>(rng());
        }
        if (rng() % 3 == 0) bytes.resize(rng() % (bytes.size() + 1));
        std::expected<WaveDb, WaveError> db = std::unexpected(WaveError{});
        ASSERT_NO_THROW(db = parse(bytes)) << round;
        if (!db) {
            EXPECT_EQ(db.error().kind, WaveErrorKind::InvalidData);
            continue;
        }
        ++readable;
        std::string text;
        ASSERT_NO_THROW(write_vcd_text(db->model, text)) << round;
        for (const Trace& t : db->model.traces)
            for (uint64_t i = 0; i < trace_len(t); ++i) ASSERT_NO_THROW(trace_value_at(t, i));
    }
    EXPECT_GT(readable, rounds / 20);
}

TEST(Reader, CorruptedFilesNeverCrash) {
    corrupt_and_read(full_file(), 20240611, 4000);
}

// ---- Through the writer: a model recorded to a file reads back as the same recording.

void push_real(Trace& t, uint64_t time, double d) {
    push_change(t, time, f64le(d));
}

// Applies the same deterministic recording to a model; `after` runs after every change.
template <typename After>
void record_into(WaveModel& m, After&& after) {
    std::mt19937 rng(7);
    std::vector<uint8_t> scratch;
    for (uint64_t time = 0; time < 12000; time += 1 + rng() % 3) {
        for (uint32_t i = 0; i < m.traces.size(); ++i) {
            if (rng() % 3 != 0) continue;
            Trace& t = m.traces[i];
            begin_delta_cycle(*m.deltas, time, 0);
            bool changed = false;
            switch (t.kind) {
                case TraceKind::Logic: {
                    std::vector<uint8_t> codes(t.width);
                    for (auto& c : codes) c = static_cast<uint8_t>(rng() % 9);
                    changed = push_logic_change(t, time, codes, scratch);
                    break;
                }
                case TraceKind::Real:
                    push_real(t, time, (rng() % 1000) / 8.0);
                    changed = true;
                    break;
                case TraceKind::Text:
                    changed = push_text_change(t, time, "v" + std::to_string(rng() % 5));
                    break;
                case TraceKind::Event:
                    changed = push_change(t, time, {});
                    break;
            }
            if (changed) {
                note_change(*m.deltas, i, false);
                const uint32_t process = i;
                processes_ran(*m.deltas, std::span(&process, 1));
                after(i, time);
            }
        }
    }
    m.end_time = 12345;
}

WaveModel declared_model() {
    WaveModel m = new_wave_model();
    m.time_unit = 1;
    m.version = "Vexara 0.8.0";
    const uint32_t top = add_scope(m, 0, "top", "process");
    const uint32_t sub = add_scope(m, top, "u sub", "record r_t");
    const uint32_t a = add_trace(m, TraceKind::Logic, 1);
    const uint32_t b = add_trace(m, TraceKind::Logic, 13);
    const uint32_t c = add_trace(m, TraceKind::Real, 0);
    const uint32_t d = add_trace(m, TraceKind::Text, 0);
    const uint32_t e = add_trace(m, TraceKind::Event, 0);
    add_var(m, top, "clk", "std_logic", a);
    add_var(m, top, "bus a", "std_logic_vector", b);
    add_var(m, sub, "x", "real", c);
    add_var(m, sub, "st", "state_t", d);
    add_var(m, 0, "ev", "event", e);
    add_var(m, sub, "clk2", "std_logic", a);
    DesignStructure s;
    s.files = {"top.vhd"};
    s.signals = {{"clk", {a}}, {"bus", {b}}};
    s.processes.resize(1);
    s.processes[0].name = "top.p";
    s.processes[0].drives = {{{{0, 7}}, 1}};
    s.processes[0].reads = {{0, true}};
    set_design_structure(m, std::move(s));
    enable_delta_recording(m);
    return m;
}

// Every (time, delta, trace or process) of the delta blocks, in order. The recordings here never
// store overwritten values, so a change is just its trace.
std::vector<std::tuple<uint64_t, uint64_t, char, uint64_t>> flatten_deltas(
    const DeltaIndex& index) {
    std::vector<std::tuple<uint64_t, uint64_t, char, uint64_t>> out;
    for (const DeltaIndexEntry& block : index.blocks) {
        ByteReader in(block.bytes);
        uint64_t time = block.first_time;
        while (!in.at_end()) {
            time += *in.get_varint();
            const uint64_t cycles = *in.get_varint();
            uint64_t delta = 0;
            for (uint64_t c = 0; c < cycles; ++c) {
                delta += *in.get_varint();
                const uint64_t changes = *in.get_varint();
                for (uint64_t k = 0; k < changes; ++k) {
                    const uint64_t v = *in.get_varint();
                    EXPECT_EQ(v % 2, 0u);
                    out.emplace_back(time, delta, 'c', v / 2);
                }
                const uint64_t processes = *in.get_varint();
                for (uint64_t k = 0; k < processes; ++k)
                    out.emplace_back(time, delta, 'p', *in.get_varint());
            }
        }
    }
    return out;
}

TEST_F(ReaderFile, ModelToFileToWaveDb) {
    WaveModel memory = declared_model();
    record_into(memory, [](uint32_t, uint64_t) {});
    flush_delta_block(memory);

    WaveModel recorded = declared_model();
    auto writer = create_wave_writer(path_, recorded);
    ASSERT_TRUE(writer.has_value()) << writer.error().message;
    record_into(recorded, [&](uint32_t trace, uint64_t time) {
        flush_trace_pages(*writer, recorded, trace, time);
        if (time % 1000 == 0) flush_all_pages(*writer, recorded, time);
    });
    ASSERT_TRUE(finish_wave_writer(*writer, recorded, 12345).has_value());

    auto db = open_wave_db(path_);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    expect_same_model(memory, db->model);
    EXPECT_TRUE(memory.structure != nullptr);
    // Pages were cut by size (4096 changes) and by the explicit flushes.
    size_t pages = 0;
    for (size_t i = 0; i < db->pages.size(); ++i) {
        uint64_t count = 0;
        for (const PageInfo& p : db->pages[i]) count += p.count;
        EXPECT_EQ(count, trace_len(db->model.traces[i]));
        pages += db->pages[i].size();
    }
    EXPECT_GT(pages, db->pages.size());
    // The delta cycles survive, however the blocks were cut.
    EXPECT_EQ(flatten_deltas(db->model.delta_index), flatten_deltas(memory.delta_index));
    EXPECT_GT(flatten_deltas(memory.delta_index).size(), 1000u);

    EXPECT_EQ(vcd_of(memory), vcd_of(db->model));

    auto bytes = platform::read_file(path_);
    ASSERT_TRUE(bytes.has_value());
    corrupt_and_read(ByteBuf(bytes->begin(), bytes->end()), 99, 300);
}

TEST_F(ReaderFile, UnfinishedWriterFileEndsAtItsLastSyncPoint) {
    WaveModel memory = declared_model();
    record_into(memory, [](uint32_t, uint64_t) {});
    uint64_t flushed_at = 0;
    {
        WaveModel recorded = declared_model();
        auto writer = create_wave_writer(path_, recorded);
        ASSERT_TRUE(writer.has_value());
        record_into(recorded, [&](uint32_t trace, uint64_t time) {
            flush_trace_pages(*writer, recorded, trace, time);
            if (time >= 6000 && flushed_at == 0) {
                flush_all_pages(*writer, recorded, time);
                flushed_at = time;
            }
        });
        // Released without finishing: no Index and no End record; pages cut by size after the
        // flush reach the file too.
    }
    auto db = open_wave_db(path_);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_FALSE(db->complete);
    EXPECT_EQ(db->synced_until, flushed_at);
    EXPECT_EQ(db->model.end_time, flushed_at);
    // Every trace holds exactly its changes before the sync point.
    for (size_t i = 0; i < memory.traces.size(); ++i) {
        const Trace& full = memory.traces[i];
        const Trace& read = db->model.traces[i];
        uint64_t before = 0;
        while (before < trace_len(full) && trace_time_at(full, before) < flushed_at) ++before;
        ASSERT_EQ(trace_len(read), before) << "trace " << i;
        uint64_t paged = 0;
        for (const PageInfo& p : db->pages[i]) paged += p.count;
        EXPECT_EQ(paged, before);
        for (uint64_t j = 0; j < before; ++j) {
            ASSERT_EQ(trace_time_at(read, j), trace_time_at(full, j));
            ASSERT_TRUE(trace_value_at(read, j) == trace_value_at(full, j));
        }
    }
}

}  // namespace
}  // namespace vexa::wave
