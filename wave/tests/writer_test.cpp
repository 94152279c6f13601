#include "wave/writer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/check.h"
#include "platform/file.h"
#include "wave/codec.h"
#include "wave/reader.h"
#include "wave/record.h"
#include "wave/structure.h"
#include "wave/tests/byte_list.h"
#include "wave/zvw_format.h"

namespace {

using namespace vexa::wave;
using namespace std::chrono_literals;
using vexa::wave::testing::bytes;

// ---- An in-memory sink that can fail on purpose.

struct SinkState {
    ByteBuf bytes;
    uint64_t fail_at = std::numeric_limits<uint64_t>::max();  // a write past this size fails
    bool heal = false;       // after the first failure, writes work again
    bool dead = false;       // after the first failure, every write fails
    int throw_on_write = 0;  // the n-th write throws an internal error (0: never)
    int writes = 0;
    int failures = 0;
    // The n-th write waits at a gate until the test opens it (0: never); fail_write makes the
    // n-th write fail once with ENOSPC (0: never). Both are read under gate_mutex.
    int hold_write = 0;
    int fail_write = 0;
    std::mutex gate_mutex;
    std::condition_variable gate;
    bool held = false;
    bool open = false;

    void wait_until_held() {
        std::unique_lock lock(gate_mutex);
        gate.wait(lock, [&] { return held; });
    }
    // Opens the gate; the held write then fails when fail_write names it.
    void open_gate(int fail) {
        std::lock_guard lock(gate_mutex);
        fail_write = fail;
        open = true;
        gate.notify_all();
    }
};

class MemorySink final : public WaveSink {
public:
    explicit MemorySink(std::shared_ptr<SinkState> s) : s_(std::move(s)) {}

    std::expected<size_t, WaveError> write_some(ByteSpan data) override {
        ++s_->writes;
        if (s_->writes == s_->throw_on_write) VEXA_CHECK(false, "sink broken on purpose");
        {
            std::unique_lock lock(s_->gate_mutex);
            if (s_->writes == s_->hold_write) {
                s_->held = true;
                s_->gate.notify_all();
                s_->gate.wait(lock, [&] { return s_->open; });
            }
            if (s_->writes == s_->fail_write) {
                ++s_->failures;
                return std::unexpected(io_error_from_errno(ENOSPC));
            }
        }
        if (s_->dead && s_->failures > 0) {
            ++s_->failures;
            return std::unexpected(io_error_from_errno(EIO));
        }
        size_t room = s_->bytes.size() >= s_->fail_at
                          ? 0
                          : static_cast<size_t>(
                                std::min<uint64_t>(data.size(), s_->fail_at - s_->bytes.size()));
        if (room == 0) {
            ++s_->failures;
            if (s_->heal) s_->fail_at = std::numeric_limits<uint64_t>::max();
            return std::unexpected(io_error_from_errno(ENOSPC));
        }
        s_->bytes.insert(s_->bytes.end(), data.begin(), data.begin() + room);
        return room;
    }

    std::expected<void, WaveError> truncate(uint64_t size) override {
        s_->bytes.resize(size);
        return {};
    }

private:
    std::shared_ptr<SinkState> s_;
};

struct MemoryWriter {
    std::shared_ptr<SinkState> state = std::make_shared<SinkState>();
    WaveWriter writer;
};

MemoryWriter memory_writer(const WaveModel& model, std::shared_ptr<SinkState> state = nullptr) {
    MemoryWriter mw;
    if (state) mw.state = std::move(state);
    auto w = create_wave_writer(std::make_unique<MemorySink>(mw.state), model);
    EXPECT_TRUE(w.has_value()) << (w ? "" : w.error().message);
    if (w) mw.writer = std::move(*w);
    return mw;
}

// ---- Reading records back by hand.

struct Record {
    uint8_t kind = 0;
    uint64_t offset = 0;
    ByteBuf payload;
};

bool is_sync(const Record& r) {
    return r.kind == static_cast<uint8_t>(WaveRecordKind::Index) &&
           r.payload.size() == kSyncPayloadSize &&
           std::equal(kSyncMagic.begin(), kSyncMagic.end(), r.payload.begin());
}

// The records without the sync points, whose times go to `syncs` when given.
std::vector<Record> split_records(const ByteBuf& file, bool* cut = nullptr,
                                  std::vector<uint64_t>* syncs = nullptr) {
    std::vector<Record> out;
    size_t pos = kWaveHeaderSize;
    if (cut) *cut = false;
    while (pos + kRecordFrameSize <= file.size()) {
        uint32_t len = load_u32(file.data() + pos + 1);
        if (pos + kRecordFrameSize + len > file.size()) {
            if (cut) *cut = true;
            return out;
        }
        Record r;
        r.kind = file[pos];
        r.offset = pos;
        r.payload.assign(file.begin() + static_cast<std::ptrdiff_t>(pos + kRecordFrameSize),
                         file.begin() + static_cast<std::ptrdiff_t>(pos + kRecordFrameSize + len));
        pos += kRecordFrameSize + len;
        if (is_sync(r)) {
            if (syncs) syncs->push_back(load_u64(r.payload.data() + kSyncMagic.size()));
            continue;
        }
        out.push_back(std::move(r));
    }
    if (cut && pos != file.size()) *cut = true;
    return out;
}

std::vector<uint8_t> kinds_of(const std::vector<Record>& records) {
    std::vector<uint8_t> out;
    for (const auto& r : records) out.push_back(r.kind);
    return out;
}

ByteBuf unpack_rest(ByteReader& in) {
    uint64_t raw = in.get_varint().value();
    uint8_t codec = in.get_u8().value();
    EXPECT_EQ(codec, static_cast<uint8_t>(BlockCodec::Zstd));
    return unpack_block(codec, in.rest(), raw).value();
}

// A model with one trace of every kind.
WaveModel sample_model() {
    WaveModel m = new_wave_model();
    m.date = "d";
    m.version = "v";
    m.time_unit = 1;
    uint32_t top = add_scope(m, 0, "top", "process");
    uint32_t sub = add_scope(m, top, "sub", "record t");
    add_trace(m, TraceKind::Logic, 3);
    add_trace(m, TraceKind::Real, 0);
    add_trace(m, TraceKind::Text, 0);
    add_trace(m, TraceKind::Event, 0);
    add_var(m, top, "a[2:0]", "signal", 0);
    add_var(m, sub, "e", "event", 3);
    return m;
}

TEST(WaveWriter, EmptyRecordingHasHeaderDesignIndexAndEnd) {
    WaveModel m = sample_model();
    auto mw = memory_writer(m);
    ASSERT_TRUE(finish_wave_writer(mw.writer, m, 77).has_value());
    const ByteBuf& f = mw.state->bytes;

    ByteBuf header =
        bytes({'V', 'E', 'X', 'A', 'W', 'A', 'V', 'E', 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_GE(f.size(), header.size());
    EXPECT_EQ(ByteBuf(f.begin(), f.begin() + 20), header);

    auto records = split_records(f);
    ASSERT_EQ(kinds_of(records), (std::vector<uint8_t>{1, 4, 3}));
    // clang-format off
    ByteBuf design = bytes({
        1, 'd', 1, 'v',                                                  // date, version
        3,                                                               // scopes, root included
        0, 3, 't', 'o', 'p', 7, 'p', 'r', 'o', 'c', 'e', 's', 's',
        1, 3, 's', 'u', 'b', 8, 'r', 'e', 'c', 'o', 'r', 'd', ' ', 't',
        4, 0, 3, 1, 0, 2, 0, 3, 0,                                       // traces: kind, width
        2,                                                               // variables
        1, 0, 6, 'a', '[', '2', ':', '0', ']', 6, 's', 'i', 'g', 'n', 'a', 'l',
        2, 3, 1, 'e', 5, 'e', 'v', 'e', 'n', 't',
        0,                                                               // no delta cycles
    });
    // clang-format on
    EXPECT_EQ(records[0].payload, design);
    EXPECT_EQ(records[1].payload, bytes({0, 0}));
    EXPECT_EQ(records[1].offset, 20 + 5 + design.size() + 5 + kSyncPayloadSize);
    // The End record is the last 21 bytes: end time, then the Index record's offset.
    ASSERT_EQ(records[2].offset, f.size() - 21);
    ByteBuf end(16);
    store_u64(end.data(), 77);
    store_u64(end.data() + 8, records[1].offset);
    EXPECT_EQ(records[2].payload, end);

    // Finishing again sends nothing and succeeds; flushing after the finish is harmless.
    size_t size = f.size();
    EXPECT_TRUE(finish_wave_writer(mw.writer, m, 99).has_value());
    push_change(m.traces[3], 5, {});
    flush_all_pages(mw.writer, m, 10);
    flush_trace_pages(mw.writer, m, 3, 10);
    EXPECT_EQ(mw.state->bytes.size(), size);
    EXPECT_FALSE(wave_writer_open(mw.writer));
}

TEST(WaveWriter, DeltaRecordingWithoutStepsSetsTheFlagAndWritesNoDeltas) {
    WaveModel m = sample_model();
    enable_delta_recording(m);
    auto mw = memory_writer(m);
    ASSERT_TRUE(finish_wave_writer(mw.writer, m, 0).has_value());
    auto records = split_records(mw.state->bytes);
    ASSERT_EQ(kinds_of(records), (std::vector<uint8_t>{1, 4, 3}));
    EXPECT_EQ(records[0].payload.back(), 1);
}

// A page sent straight to the thread, and its Page record.
ByteBuf page_record_of(WriterPageMsg msg) {
    WaveModel m = sample_model();
    auto mw = memory_writer(m);
    EXPECT_TRUE(mw.writer.sender->send(std::move(msg)).has_value());
    EXPECT_TRUE(finish_wave_writer(mw.writer, m, 0).has_value());
    auto records = split_records(mw.state->bytes);
    EXPECT_EQ(kinds_of(records), (std::vector<uint8_t>{1, 2, 4, 3}));
    return records.size() == 4 ? records[1].payload : ByteBuf{};
}

WriterPageMsg logic_page(uint32_t width, std::vector<uint64_t> times,
                         std::vector<std::vector<uint8_t>> codes) {
    WriterPageMsg msg;
    msg.kind = TraceKind::Logic;
    msg.width = width;
    msg.trace = 0;
    msg.page.times = std::move(times);
    ByteBuf packed;
    for (const auto& c : codes) {
        pack_logic_codes(c, packed);
        msg.page.values.insert(msg.page.values.end(), packed.begin(), packed.end());
    }
    return msg;
}

TEST(WaveWriter, PageRecordBytes) {
    // Width 4: 0101, 1000, 0111 at 5, 7 and 20.
    auto msg = logic_page(4, {5, 7, 20}, {{2, 3, 2, 3}, {3, 2, 2, 2}, {2, 3, 3, 3}});
    msg.trace = 1;
    ByteBuf p = page_record_of(std::move(msg));

    ByteBuf expected;
    put_u32(expected, 1);
    put_u32(expected, 3);
    put_u64(expected, 5);
    put_u64(expected, 20);
    put_u8(expected, kPageFlagIntSummary);
    put_raw(expected, bytes({0x23, 0x33}));  // last value
    put_u64(expected, 5);                    // unsigned minimum and maximum
    put_u64(expected, 8);
    put_u64(expected, static_cast<uint64_t>(int64_t{-8}));  // signed minimum and maximum
    put_u64(expected, 7);
    put_raw(expected, bytes({2, 0, 0, 2, 0x23, 0x23, 1, 2, 13, 0x32, 0x22, 0}));  // gaps
    put_raw(expected, bytes({9, 2}));  // raw length, codec
    ASSERT_GT(p.size(), expected.size());
    EXPECT_EQ(ByteBuf(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    ByteReader in(ByteSpan(p).subspan(expected.size() - 2));
    // Time deltas, then each value XORed with the one before.
    EXPECT_EQ(unpack_rest(in), bytes({0, 2, 13, 0x23, 0x23, 0x11, 0x01, 0x11, 0x11}));
}

// Flags and the fields after them up to the gap count, for pages of every kind.
struct Summary {
    uint8_t flags = 0;
    ByteBuf last;
    std::vector<uint64_t> numbers;  // four integers or two f64 bit patterns
};

Summary summary_of(ByteBuf p, TraceKind kind, size_t value_bytes) {
    Summary s;
    ByteReader in(p);
    (void)in.skip(24);
    s.flags = in.get_u8().value();
    if (kind == TraceKind::Text) {
        auto b = in.get_byte_string().value();
        s.last.assign(b.begin(), b.end());
    } else {
        auto b = in.get_bytes(value_bytes).value();
        s.last.assign(b.begin(), b.end());
    }
    int count = (s.flags & kPageFlagIntSummary) ? 4 : (s.flags & kPageFlagRealSummary) ? 2 : 0;
    for (int i = 0; i < count; ++i) s.numbers.push_back(in.get_u64().value());
    return s;
}

TEST(WaveWriter, PageFlagsAndSummaries) {
    // All 'X': non-binary, no summary.
    auto x =
        summary_of(page_record_of(logic_page(2, {1, 2}, {{1, 1}, {1, 2}})), TraceKind::Logic, 1);
    EXPECT_EQ(x.flags, kPageFlagNonBinary);
    EXPECT_TRUE(x.numbers.empty());

    // L and H count as 0 and 1; a value with Z is skipped but sets bit 0.
    auto lh = summary_of(page_record_of(logic_page(2, {1, 2, 3}, {{6, 7}, {4, 2}, {7, 7}})),
                         TraceKind::Logic, 1);
    EXPECT_EQ(lh.flags, kPageFlagNonBinary | kPageFlagIntSummary);
    EXPECT_EQ(lh.numbers, (std::vector<uint64_t>{1, 3, static_cast<uint64_t>(int64_t{-1}), 1}));

    // Width 64: the signed pair is the value itself.
    std::vector<uint8_t> ones(64, 3), low(64, 2);
    low[63] = 3;
    auto w64 =
        summary_of(page_record_of(logic_page(64, {1, 2}, {ones, low})), TraceKind::Logic, 32);
    EXPECT_EQ(w64.flags, kPageFlagIntSummary);
    EXPECT_EQ(w64.numbers, (std::vector<uint64_t>{1, UINT64_MAX, UINT64_MAX, 1}));

    // Width 65: no integer summary; bit 0 still computed.
    std::vector<uint8_t> w65a(65, 2), w65b(65, 3);
    w65b[64] = 0;
    auto wide =
        summary_of(page_record_of(logic_page(65, {1, 2}, {w65a, w65b})), TraceKind::Logic, 33);
    EXPECT_EQ(wide.flags, kPageFlagNonBinary);
    auto wide_binary =
        summary_of(page_record_of(logic_page(65, {1}, {w65a})), TraceKind::Logic, 33);
    EXPECT_EQ(wide_binary.flags, 0);

    // Width 0: empty values, flags 0.
    auto w0 = summary_of(page_record_of(logic_page(0, {1, 2}, {{}, {}})), TraceKind::Logic, 0);
    EXPECT_EQ(w0.flags, 0);
    EXPECT_TRUE(w0.last.empty());

    auto real_page = [](std::vector<double> vals) {
        WriterPageMsg msg;
        msg.kind = TraceKind::Real;
        msg.trace = 1;
        for (size_t i = 0; i < vals.size(); ++i) {
            msg.page.times.push_back(i);
            put_f64(msg.page.values, vals[i]);
        }
        return summary_of(page_record_of(std::move(msg)), TraceKind::Real, 8);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto only_nan = real_page({nan, nan});
    EXPECT_EQ(only_nan.flags, 0);
    auto mixed = real_page({nan, 2.5, -1.0, nan, 7.0, 0.5});
    EXPECT_EQ(mixed.flags, kPageFlagRealSummary);
    EXPECT_EQ(mixed.numbers,
              (std::vector<uint64_t>{std::bit_cast<uint64_t>(-1.0), std::bit_cast<uint64_t>(7.0)}));
    EXPECT_EQ(mixed.last, ([] {
                  ByteBuf b;
                  put_f64(b, 0.5);
                  return b;
              })());

    // Text: the last value is its string, or empty when its index is beyond the table.
    auto text_page = [](uint32_t last_index) {
        WriterPageMsg msg;
        msg.kind = TraceKind::Text;
        msg.trace = 2;
        msg.page.times = {1, 2};
        put_u32(msg.page.values, 0);
        put_u32(msg.page.values, last_index);
        msg.page.strings.push_back("lo");
        msg.page.strings.push_back("hi");
        return page_record_of(std::move(msg));
    };
    auto in_table = summary_of(text_page(1), TraceKind::Text, 0);
    EXPECT_EQ(in_table.flags, 0);
    EXPECT_EQ(in_table.last, bytes({'h', 'i'}));
    EXPECT_TRUE(summary_of(text_page(9), TraceKind::Text, 0).last.empty());
    // The Text block ends with the page's string list.
    ByteBuf tp = text_page(1);
    ByteReader in(tp);
    (void)in.skip(25);
    (void)in.get_byte_string();                         // last value
    ASSERT_EQ(in.get_varint().value(), 1u);             // one gap listed
    for (int i = 0; i < 3; ++i) (void)in.get_varint();  // index, offset, gap
    (void)in.get_byte_string();                         // its value
    EXPECT_EQ(in.get_varint().value(), 0u);             // largest unlisted gap
    EXPECT_EQ(unpack_rest(in), bytes({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 2, 'l', 'o', 2, 'h', 'i'}));

    // Event: no values, the block is only the time deltas.
    WriterPageMsg ev;
    ev.kind = TraceKind::Event;
    ev.trace = 3;
    ev.page.times = {4};
    ByteBuf ep = page_record_of(std::move(ev));
    ByteReader ein(ep);
    (void)ein.skip(24);
    EXPECT_EQ(ein.get_u8().value(), 0);       // flags
    EXPECT_EQ(ein.get_varint().value(), 0u);  // a page of 1 change has no gaps
    EXPECT_EQ(ein.get_varint().value(), 0u);  // and no unlisted gap
    EXPECT_EQ(unpack_rest(ein), bytes({0}));
}

struct GapList {
    std::vector<std::vector<uint64_t>> entries;  // index, offset, gap
    uint64_t unlisted = 0;
};

GapList gaps_of(std::vector<uint64_t> times) {
    WriterPageMsg msg;
    msg.kind = TraceKind::Event;
    msg.trace = 3;
    msg.page.times = std::move(times);
    ByteBuf p = page_record_of(std::move(msg));
    ByteReader in(p);
    (void)in.skip(25);
    GapList g;
    uint64_t n = in.get_varint().value();
    for (uint64_t i = 0; i < n; ++i)
        g.entries.push_back(
            {in.get_varint().value(), in.get_varint().value(), in.get_varint().value()});
    g.unlisted = in.get_varint().value();
    return g;
}

TEST(WaveWriter, LargestGapsAreListed) {
    // 8 changes: all 7 gaps listed.
    auto eight = gaps_of({0, 1, 3, 6, 10, 15, 21, 28});
    EXPECT_EQ(eight.entries.size(), 7u);
    EXPECT_EQ(eight.unlisted, 0u);
    EXPECT_EQ(eight.entries[6], (std::vector<uint64_t>{6, 21, 7}));

    // 9 changes with equal gaps: the larger indexes win; the unlisted gap is the same size.
    auto equal = gaps_of({0, 5, 10, 15, 20, 25, 30, 35, 40});
    ASSERT_EQ(equal.entries.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(equal.entries[k], (std::vector<uint64_t>{k + 1, 5 * (k + 1), 5}));
    EXPECT_EQ(equal.unlisted, 5u);

    // Mixed gaps: the 7 largest are listed by ascending index; the 8th largest is unlisted.
    std::vector<uint64_t> times{0};
    const uint64_t gaps[] = {3, 90, 1, 50, 2, 70, 4, 60, 80, 5, 40, 6, 1};
    for (uint64_t gap : gaps) times.push_back(times.back() + gap);
    auto mixed = gaps_of(times);
    std::vector<uint64_t> indexes;
    for (const auto& e : mixed.entries) {
        indexes.push_back(e[0]);
        EXPECT_EQ(e[1], times[e[0]]);
        EXPECT_EQ(e[2], times[e[0] + 1] - times[e[0]]);
    }
    EXPECT_EQ(indexes, (std::vector<uint64_t>{1, 3, 5, 7, 8, 10, 11}));
    EXPECT_EQ(mixed.unlisted, 5u);
}

TEST(WaveWriter, DeltasAndStructureRecords) {
    auto fill = [](WaveModel& m) {
        enable_delta_recording(m);
        DeltaRecorder& r = *m.deltas;
        begin_delta_cycle(r, 0, 0);
        note_change(r, 0, false);
        const uint32_t procs[] = {3, 4};
        processes_ran(r, procs);
        begin_delta_cycle(r, 0, 1);
        note_change(r, 1, false);
        begin_delta_cycle(r, 10, 0);
        note_change(r, 2, false);
    };
    WaveModel m = sample_model();
    fill(m);
    StructureProcess proc;
    proc.name = "p";
    proc.kind = ProcessKind::ConcurrentAssignment;
    proc.position = SourcePos{0, 12};
    proc.drives.push_back(DriveEntry{{SourcePos{0, 12}}, 0});
    proc.reads.push_back(ReadEntry{0, true});
    set_design_structure(m, new_design_structure({"a.vhd"}, {proc}, {StructureSignal{"s", {0}}}));
    ByteBuf content;
    encode_structure_content(*m.structure, content);

    auto mw = memory_writer(m);
    ASSERT_TRUE(finish_wave_writer(mw.writer, m, 10).has_value());
    auto records = split_records(mw.state->bytes);
    ASSERT_EQ(kinds_of(records), (std::vector<uint8_t>{1, 5, 6, 4, 3}));

    ByteReader s(records[1].payload);
    EXPECT_EQ(unpack_rest(s), content);

    WaveModel twin = sample_model();
    fill(twin);
    auto block = cut_delta_block(*twin.deltas, std::numeric_limits<uint64_t>::max());
    ASSERT_TRUE(block.has_value());
    EncodedDeltaBlock enc = encode_delta_block(*block);
    ByteReader d(records[2].payload);
    EXPECT_EQ(d.get_u64().value(), 0u);
    EXPECT_EQ(d.get_u64().value(), 10u);
    EXPECT_EQ(d.get_u32().value(), 2u);
    EXPECT_EQ(unpack_rest(d), enc.bytes);

    // The Index lists the Deltas record with its prefix, offset and length.
    ByteBuf index;
    put_varint(index, 0);
    put_varint(index, 1);
    size_t prefix = 20 + varint_size(enc.bytes.size()) + 1;
    put_varint(index, prefix);
    put_raw(index, ByteSpan(records[2].payload).first(prefix));
    put_u64(index, records[2].offset);
    put_u32(index, static_cast<uint32_t>(records[2].payload.size()));
    EXPECT_EQ(records[3].payload, index);
}

// Pushes changes like the recorder does, on a model with a writer and on an in-memory twin.
struct Recording {
    WaveModel model = sample_model();
    WaveModel twin = sample_model();
    ByteBuf scratch;

    void logic(WaveWriter& w, uint64_t t, std::vector<uint8_t> codes) {
        if (push_logic_change(model.traces[0], t, codes, scratch))
            flush_trace_pages(w, model, 0, t);
        push_logic_change(twin.traces[0], t, codes, scratch);
    }
    void real(WaveWriter& w, uint64_t t, double v) {
        ByteBuf b;
        put_f64(b, v);
        if (push_change(model.traces[1], t, b)) flush_trace_pages(w, model, 1, t);
        push_change(twin.traces[1], t, b);
    }
    void text(WaveWriter& w, uint64_t t, std::string s) {
        if (push_text_change(model.traces[2], t, s)) flush_trace_pages(w, model, 2, t);
        push_text_change(twin.traces[2], t, s);
    }
};

void expect_same_traces(const WaveModel& got, const WaveModel& want) {
    ASSERT_EQ(got.traces.size(), want.traces.size());
    for (size_t i = 0; i < want.traces.size(); ++i) {
        const Trace& g = got.traces[i];
        const Trace& w = want.traces[i];
        ASSERT_EQ(trace_len(g), trace_len(w)) << "trace " << i;
        for (uint64_t k = 0; k < trace_len(w); ++k) {
            ASSERT_EQ(trace_time_at(g, k), trace_time_at(w, k)) << "trace " << i << " change " << k;
            ASSERT_TRUE(trace_value_at(g, k) == trace_value_at(w, k))
                << "trace " << i << " change " << k;
        }
    }
}

TEST(WaveWriter, PagesAreCutAt4096ChangesAndReadBack) {
    Recording rec;
    auto mw = memory_writer(rec.model);
    mw.writer.last_flush = std::chrono::steady_clock::now() + 1h;  // no periodic flush
    for (uint64_t t = 0; t < 5000; ++t) {
        rec.logic(mw.writer, t * 10, {static_cast<uint8_t>(2 + t % 2), 3, 2});
        // The 4096th change sends 4095; the newest change stays open, so that a replacement at
        // its time never reaches a page.
        if (t == 4095) {
            EXPECT_EQ(rec.model.traces[0].times.size(), 1u);
            rec.logic(mw.writer, t * 10, {4, 4, 4});
        }
    }
    rec.real(mw.writer, 3, 1.5);
    rec.text(mw.writer, 4, "x");
    ASSERT_TRUE(finish_wave_writer(mw.writer, rec.model, 50000).has_value());

    auto records = split_records(mw.state->bytes);
    std::vector<uint32_t> counts;
    for (const auto& r : records)
        if (r.kind == 2) counts.push_back(load_u32(r.payload.data() + 4));
    EXPECT_EQ(counts, (std::vector<uint32_t>{4095, 905, 1, 1}));

    auto db = parse_wave_db(mw.state->bytes);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    EXPECT_EQ(db->model.end_time, 50000u);
    expect_same_traces(db->model, rec.twin);
}

// `lanes` one-bit signals, a 20-element vector and an integer, each with a trace of its own.
struct StreamedDesign {
    WaveModel model = new_wave_model();
    RecordTables tables;
};

StreamedDesign streamed_design(uint32_t lanes) {
    StreamedDesign d;
    const uint32_t top = add_scope(d.model, 0, "top", "entity");
    auto whole = [&](TraceKind kind, uint32_t width, WholeEncoding encoding) {
        const uint32_t trace = add_trace(d.model, kind, width);
        add_var(d.model, top, "s" + std::to_string(trace), "t", trace);
        RecordedSignal e;
        e.kind = SignalRecordKind::Whole;
        e.trace = trace;
        e.encoding = encoding;
        d.tables.signals.push_back(std::move(e));
    };
    for (uint32_t i = 0; i < lanes; ++i) whole(TraceKind::Logic, 1, WholeEncoding::Logic);
    whole(TraceKind::Logic, 20, WholeEncoding::Logic);
    whole(TraceKind::Text, 0, WholeEncoding::Integer);
    return d;
}

struct StreamCase {
    const char* name;
    uint32_t lanes;
};

class StreamedChanges : public ::testing::TestWithParam<StreamCase> {};

// Changes streamed in batches (grouped by trace on the writer thread, pages of many traces coded
// on two threads) read back as the same traces as changes recorded in place.
TEST_P(StreamedChanges, ReadBackAsRecordedInPlace) {
    const uint32_t lanes = GetParam().lanes;
    StreamedDesign twin = streamed_design(lanes);
    StreamedDesign streamed = streamed_design(lanes);
    RecordScratch scratch;
    auto mw = memory_writer(streamed.model);
    mw.writer.last_flush = std::chrono::steady_clock::now() + 1h;  // flushes only when asked
    start_change_stream(mw.writer, streamed.model, streamed.tables);

    ByteBuf changes, values;
    auto add = [&](uint32_t signal, ByteBuf value) {
        for (uint32_t field :
             {signal, static_cast<uint32_t>(values.size()), static_cast<uint32_t>(value.size())}) {
            uint8_t raw[4];
            std::memcpy(raw, &field, 4);
            changes.insert(changes.end(), raw, raw + 4);
        }
        values.insert(values.end(), value.begin(), value.end());
    };
    for (uint64_t step = 0; step < 4600; ++step) {
        const uint64_t time = step * 10;
        changes.clear();
        values.clear();
        for (uint32_t i = 0; i < lanes; ++i)
            if (i == 0 || (step + i) % 7 == 0) add(i, {static_cast<uint8_t>(2 + (step + i) % 2)});
        if (step % 5 == 0) {
            ByteBuf vector(20);
            for (size_t k = 0; k < vector.size(); ++k) vector[k] = (step >> (k % 8)) & 1 ? 3 : 2;
            add(lanes, vector);
            ByteBuf number(8);
            store_u64(number.data(), step / 5);
            add(lanes + 1, number);
        }
        // Signal 0 comes again in the same batch and goes back: no change at this time.
        if (step == 100) add(0, {static_cast<uint8_t>(2 + (step + 1) % 2)});
        if (step == 2000) flush_all_pages(mw.writer, streamed.model, time);
        for (size_t k = 0; k < changes.size(); k += kStreamedChangeSize) {
            const uint32_t signal = load_u32(changes.data() + k);
            const uint32_t at = load_u32(changes.data() + k + 4);
            const uint32_t len = load_u32(changes.data() + k + 8);
            record_signal_change(twin.model, twin.tables, scratch, time, signal,
                                 ByteSpan(values.data() + at, len), nullptr);
        }
        stream_batch(mw.writer, time, changes, values);
    }
    ASSERT_TRUE(finish_wave_writer(mw.writer, streamed.model, 46000).has_value());

    auto db = parse_wave_db(mw.state->bytes);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    EXPECT_GT(trace_len(twin.model.traces[0]), 4096u);
    expect_same_traces(db->model, twin.model);
    // The last pages come by trace, however they were coded.
    std::vector<uint32_t> last_pages;
    for (const auto& r : split_records(mw.state->bytes))
        if (r.kind == 2) last_pages.push_back(load_u32(r.payload.data()));
    last_pages.erase(last_pages.begin(), last_pages.end() - (lanes + 2));
    EXPECT_TRUE(std::is_sorted(last_pages.begin(), last_pages.end()));
}

INSTANTIATE_TEST_SUITE_P(Lanes, StreamedChanges,
                         ::testing::Values(StreamCase{"few", 3}, StreamCase{"many", 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveWriter, PeriodicFlushesSendOnlyNewChanges) {
    Recording rec;
    auto mw = memory_writer(rec.model);
    rec.logic(mw.writer, 0, {2, 2, 2});
    rec.logic(mw.writer, 5, {3, 2, 2});
    rec.text(mw.writer, 5, "a");
    rec.text(mw.writer, 6, "b");
    flush_all_pages(mw.writer, rec.model, 10);
    flush_all_pages(mw.writer, rec.model, 10);  // nothing new: nothing sent
    rec.logic(mw.writer, 12, {3, 3, 2});
    rec.text(mw.writer, 12, "b2");
    rec.text(mw.writer, 12, "c");               // replaces b2 at the same time
    flush_all_pages(mw.writer, rec.model, 12);  // the changes at 12 may still be replaced
    ASSERT_TRUE(finish_wave_writer(mw.writer, rec.model, 20).has_value());

    std::vector<uint64_t> syncs;
    auto records = split_records(mw.state->bytes, nullptr, &syncs);
    std::vector<std::pair<uint32_t, uint32_t>> pages;  // trace, count
    for (const auto& r : records)
        if (r.kind == 2)
            pages.push_back({load_u32(r.payload.data()), load_u32(r.payload.data() + 4)});
    EXPECT_EQ(pages, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {2, 2}, {0, 1}, {2, 1}}));
    // A sync point at the start, then one after each flush's pages.
    EXPECT_EQ(syncs, (std::vector<uint64_t>{0, 10, 10, 12}));
    auto db = parse_wave_db(mw.state->bytes);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    expect_same_traces(db->model, rec.twin);
}

TEST(WaveWriter, TheClockIsReadOnTheFirstCallThenEvery4097Calls) {
    Recording rec;
    auto mw = memory_writer(rec.model);
    auto past = std::chrono::steady_clock::now() - 1s;
    mw.writer.last_flush = past;
    push_change(rec.model.traces[3], 1, {});
    rec.real(mw.writer, 2, 0.25);  // the first call sees 1 s passed: everything before 2 leaves
    EXPECT_GT(mw.writer.last_flush, past);
    EXPECT_EQ(mw.writer.countdown, 4096u);
    EXPECT_EQ(rec.model.traces[3].times.size(), 1u);
    EXPECT_TRUE(rec.model.traces[3].carried_first);
    EXPECT_EQ(rec.model.traces[1].times.size(), 1u);  // its change at 2 may still be replaced
    EXPECT_FALSE(rec.model.traces[1].carried_first);

    mw.writer.last_flush = past;
    for (int i = 0; i < 4096; ++i) flush_trace_pages(mw.writer, rec.model, 1, 3);
    EXPECT_EQ(mw.writer.countdown, 0u);
    EXPECT_EQ(mw.writer.last_flush, past);  // not read during the countdown
    flush_trace_pages(mw.writer, rec.model, 1, 3);
    EXPECT_GT(mw.writer.last_flush, past);
    EXPECT_TRUE(rec.model.traces[1].carried_first);
    ASSERT_TRUE(finish_wave_writer(mw.writer, rec.model, 3).has_value());
    auto records = split_records(mw.state->bytes);
    EXPECT_EQ(kinds_of(records), (std::vector<uint8_t>{1, 2, 2, 4, 3}));
}

TEST(WaveWriter, RecordsToARealFileAndNamesItsThread) {
    auto dir =
        std::filesystem::temp_directory_path() / ("vexa-writer-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "run.zvw").string();
    Recording rec;
    enable_delta_recording(rec.model);
    enable_delta_recording(rec.twin);
    auto w = create_wave_writer(path, rec.model);
    ASSERT_TRUE(w.has_value()) << w.error().message;

    // The thread waits for messages under its (cut) name.
    bool named = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "vexa-wave-write") named = true;
    }
    EXPECT_TRUE(named);

    for (uint64_t t = 0; t < 3000; ++t) {
        begin_delta_cycle(*rec.model.deltas, t, 0);
        begin_delta_cycle(*rec.twin.deltas, t, 0);
        note_change(*rec.model.deltas, 1, false);
        note_change(*rec.twin.deltas, 1, false);
        rec.real(*w, t, static_cast<double>(t) / 3);
    }
    ASSERT_TRUE(finish_wave_writer(*w, rec.model, 3000).has_value());
    flush_delta_block(rec.twin);

    auto db = open_wave_db(path);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    EXPECT_TRUE(db->model.delta_index.recorded);
    expect_same_traces(db->model, rec.twin);
    ASSERT_EQ(db->model.delta_index.blocks.size(), 1u);
    EXPECT_EQ(db->model.delta_index.blocks[0].bytes, rec.twin.delta_index.blocks[0].bytes);
    std::filesystem::remove_all(dir);
}

TEST(WaveWriter, CreationErrorsComeBackUnchanged) {
    WaveModel m = sample_model();
    auto missing = create_wave_writer("/nonexistent-vexa-folder/x.zvw", m);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, WaveErrorKind::Io);
    EXPECT_EQ(missing.error().message, "No such file or directory");
    if (::access("/dev/full", W_OK) == 0) {
        auto full = create_wave_writer("/dev/full", m);
        ASSERT_FALSE(full.has_value());
        EXPECT_EQ(full.error().kind, WaveErrorKind::Io);
        EXPECT_EQ(full.error().message, "No space left on device");
    }
}

// A recording with many pages, so that the file passes its buffer several times.
void record_many(Recording& rec, WaveWriter& w) {
    for (uint64_t t = 0; t < 60000; ++t) {
        rec.real(w, t, static_cast<double>(t * 7919 % 10007));
        if (t % 5000 == 4999) flush_all_pages(w, rec.model, t + 1);
    }
}

// The size of that recording when nothing fails.
uint64_t full_size() {
    Recording rec;
    auto mw = memory_writer(rec.model);
    record_many(rec, mw.writer);
    EXPECT_TRUE(finish_wave_writer(mw.writer, rec.model, 60000).has_value());
    return mw.state->bytes.size();
}

TEST(WaveWriter, AWriteErrorIsReportedAndTheFileStillEndsWithWholeRecords) {
    const uint64_t size = full_size();
    struct Case {
        const char* what;
        bool heal, dead;
        bool complete;  // the file is still closed with Index and End
    };
    const Case cases[] = {
        {"space comes back", true, false, true},
        {"device gone", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recording rec;
        auto state = std::make_shared<SinkState>();
        state->fail_at = size / 2;
        state->heal = c.heal;
        state->dead = c.dead;
        auto mw = memory_writer(rec.model, state);
        record_many(rec, mw.writer);
        rec.real(mw.writer, 60000, -1.0);
        auto r = finish_wave_writer(mw.writer, rec.model, 60000);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, WaveErrorKind::Io);
        EXPECT_EQ(r.error().message, "No space left on device");  // the first error

        bool cut = true;
        auto records = split_records(state->bytes, &cut);
        EXPECT_FALSE(cut);
        ASSERT_GE(records.size(), 2u);
        auto db = parse_wave_db(state->bytes);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_EQ(db->complete, c.complete);
        EXPECT_GT(trace_len(db->model.traces[1]), 0u);
        if (!c.complete) {
            EXPECT_NE(records.back().kind, 3);
            continue;
        }
        // The Index describes every page the file holds; End points at it.
        ASSERT_GE(records.size(), 3u);
        EXPECT_EQ(records.back().kind, 3);
        EXPECT_EQ(db->model.end_time, 60000u);
        const Record& index = records[records.size() - 2];
        EXPECT_EQ(load_u64(records.back().payload.data() + 8), index.offset);
        uint64_t pages = 0;
        for (const auto& rr : records) pages += rr.kind == 2;
        EXPECT_EQ(ByteReader(index.payload).get_varint().value(), pages);
        // Every change is in the file, the last page (cut by the finish) too.
        EXPECT_EQ(state->failures, 1);
        EXPECT_EQ(trace_len(db->model.traces[1]), 60001u);
        EXPECT_EQ(trace_time_at(db->model.traces[1], trace_len(db->model.traces[1]) - 1), 60000u);
    }
}

// One write of the writer thread fails and the later ones work: every change still reaches the
// file, whether recorded in place or streamed, and whatever the thread was doing. The thread's
// first write-out is held at a gate while the test arranges the moment of the failure.
TEST(WaveWriter, AFailedWriteLosesNothingOnceWritesWorkAgain) {
    enum class When {
        BeforeMoreIsSent,    // the thread met the failure before the rest was sent
        WithTheRestQueued,   // the held write fails with the rest waiting in the queue
        InsideAMessage,      // a later write fails while a message's records fill the buffer
    };
    struct Case {
        const char* name;
        bool streamed;
        When when;
    };
    const Case cases[] = {
        {"in place, before more is sent", false, When::BeforeMoreIsSent},
        {"in place, rest queued", false, When::WithTheRestQueued},
        {"in place, inside a message", false, When::InsideAMessage},
        {"streamed, before more is sent", true, When::BeforeMoreIsSent},
        {"streamed, rest queued", true, When::WithTheRestQueued},
        {"streamed, inside a message", true, When::InsideAMessage},
    };
    // Enough changes for records of more than the file buffer.
    constexpr uint64_t kSteps = 160'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = std::make_shared<SinkState>();
        state->hold_write = 2;  // the creation's write-out is the first
        Recording rec;
        StreamedDesign twin = streamed_design(1);
        StreamedDesign streamed = streamed_design(1);
        RecordScratch scratch;
        auto mw = memory_writer(c.streamed ? streamed.model : rec.model, state);
        mw.writer.last_flush = std::chrono::steady_clock::now() + 1h;  // flushes only when asked
        if (c.streamed) start_change_stream(mw.writer, streamed.model, streamed.tables);

        // Changes from `from` to `to` (exclusive): random 20-element vectors (streamed) or
        // random reals, which compress badly, so that the records pass the file buffer often.
        uint64_t seed = 12345;
        auto record = [&](uint64_t from, uint64_t to) {
            ByteBuf changes(kStreamedChangeSize), values(20);
            for (uint64_t step = from; step < to; ++step) {
                seed = seed * 6364136223846793005u + 1442695040888963407u;
                if (!c.streamed) {
                    rec.real(mw.writer, step, static_cast<double>(seed >> 11));
                    continue;
                }
                for (size_t k = 0; k < values.size(); ++k) values[k] = (seed >> (3 * k)) % 9;
                const uint32_t change[3] = {1, 0, 20};
                std::memcpy(changes.data(), change, sizeof change);
                record_signal_change(twin.model, twin.tables, scratch, step, 1, ByteSpan(values),
                                     nullptr);
                stream_batch(mw.writer, step, changes, values);
            }
        };
        WaveModel& model = c.streamed ? streamed.model : rec.model;
        record(0, 10);
        flush_all_pages(mw.writer, model, 10);  // the idle thread writes out and is held
        state->wait_until_held();
        if (c.when == When::BeforeMoreIsSent) {
            state->open_gate(2);
            while (!wave_writer_failure(mw.writer)) std::this_thread::sleep_for(1ms);
            record(10, kSteps);
        } else {
            record(10, kSteps);  // queued behind the held write
            state->open_gate(c.when == When::WithTheRestQueued ? 2 : 3);
        }
        auto r = finish_wave_writer(mw.writer, model, kSteps);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, "No space left on device");
        EXPECT_EQ(state->failures, 1);

        EXPECT_GT(state->bytes.size(), kWriterBufferSize);
        auto db = parse_wave_db(state->bytes);
        ASSERT_TRUE(db.has_value()) << db.error().message;
        EXPECT_TRUE(db->complete);
        EXPECT_EQ(db->model.end_time, kSteps);
        expect_same_traces(db->model, c.streamed ? twin.model : rec.twin);
    }
}

TEST(WaveWriter, AWriteFailureIsKnownBeforeTheFinish) {
    Recording rec;
    auto state = std::make_shared<SinkState>();
    state->dead = true;
    auto mw = memory_writer(rec.model, state);
    EXPECT_FALSE(wave_writer_failure(mw.writer).has_value());
    state->fail_at = state->bytes.size();  // the disk is full from now on
    rec.real(mw.writer, 1, 1.0);
    rec.real(mw.writer, 2, 2.0);
    flush_all_pages(mw.writer, rec.model, 5);  // the idle writer writes the page out and fails
    std::optional<WaveError> failure;
    for (int i = 0; i < 10000 && !failure; ++i) {
        failure = wave_writer_failure(mw.writer);
        if (!failure) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "No space left on device");
    auto r = finish_wave_writer(mw.writer, rec.model, 10);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), *failure);
}

TEST(WaveWriter, AThreadFaultIsReportedAndTheFileIsFinishedWithWhatWasRecorded) {
    Recording rec;
    auto state = std::make_shared<SinkState>();
    state->throw_on_write = 2;  // the writer thread's first write-out
    auto mw = memory_writer(rec.model, state);
    record_many(rec, mw.writer);
    auto r = finish_wave_writer(mw.writer, rec.model, 60000);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, WaveErrorKind::Other);
    // The fault's own message comes with it.
    EXPECT_TRUE(r.error().message.starts_with("the waveform writer failed: ")) << r.error().message;
    EXPECT_NE(r.error().message.find("sink broken on purpose"), std::string::npos);

    auto db = parse_wave_db(state->bytes);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    EXPECT_GT(trace_len(db->model.traces[1]), 0u);
    EXPECT_LE(trace_len(db->model.traces[1]), 60000u);
}

TEST(WaveWriter, ReleaseWithoutFinishingWritesWhatIsQueued) {
    Recording rec;
    auto state = std::make_shared<SinkState>();
    {
        auto mw = memory_writer(rec.model, state);
        rec.real(mw.writer, 1, 1.0);
        rec.real(mw.writer, 2, 2.0);
        flush_all_pages(mw.writer, rec.model, 5);
    }
    auto records = split_records(state->bytes);
    EXPECT_EQ(kinds_of(records), (std::vector<uint8_t>{1, 2}));
    auto db = parse_wave_db(state->bytes);
    ASSERT_TRUE(db.has_value());
    EXPECT_FALSE(db->complete);
    EXPECT_EQ(trace_len(db->model.traces[1]), 2u);
}

}  // namespace
