#include "wave/writer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <bit>
#include <thread>
#include <cerrno>
#include <exception>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/check.h"
#include "platform/open_file.h"
#include "wave/codec.h"
#include "wave/structure.h"
#include "wave/zvw_format.h"

namespace vexa::wave {

namespace {

constexpr size_t kWriterStackSize = size_t{2} << 20;
constexpr const char* kWriterThreadName = "vexa-wave-writer";
constexpr const char* kCoderThreadName = "vexa-wave-coder";
// Pages cut at once from this many on are coded on several threads, in runs of kCodingRun.
constexpr size_t kParallelCodingPages = 256;
constexpr size_t kCodingRun = 64;
// Coder threads beside the writer: while the simulation runs, and at the finish, when the
// simulation thread only waits.
constexpr size_t kRunningCoders = 1;
constexpr size_t kFinishCoders = 5;
// Change buffers kept for the simulation thread to fill again.
constexpr size_t kSpareStreamBufs = 8;
// After write failures the writer keeps up to this many unwritten bytes, then gives up.
constexpr size_t kMaxUnwritten = size_t{64} << 20;

class FileSink final : public WaveSink {
public:
    explicit FileSink(platform::WriteFile file) : file_(std::move(file)) {}

    std::expected<size_t, WaveError> write_some(ByteSpan data) override {
        auto n = file_.write_some(data);
        if (!n) return std::unexpected(io_error_from_errno(n.error().sys_errno));
        return *n;
    }

    std::expected<void, WaveError> truncate(uint64_t size) override {
        auto done = file_.truncate(size);
        if (!done) return std::unexpected(io_error_from_errno(done.error().sys_errno));
        return {};
    }

private:
    platform::WriteFile file_;
};

// The database file behind a 1 MiB buffer. A record handed to it is never lost to a failed
// write: the bytes the sink refuses stay in the buffer, in order, until a later write-out takes
// them, so the file and the buffer together always hold whole records.
class BufferedFile {
public:
    std::unique_ptr<WaveSink> sink;
    ByteBuf buf;
    uint64_t written = 0;  // bytes the sink took
    // The buffer is written out before it grows past this; after a failed write-out, one more
    // buffer's size is gathered before the next attempt.
    size_t limit = kWriterBufferSize;

    uint64_t pos() const { return written + buf.size(); }

    std::expected<void, WaveError> flush() {
        size_t done = 0;
        std::expected<void, WaveError> result;
        try {
            while (done < buf.size()) {
                auto n = sink->write_some(ByteSpan(buf).subspan(done));
                if (!n) {
                    result = std::unexpected(std::move(n.error()));
                    break;
                }
                done += *n;
                written += *n;
            }
        } catch (...) {
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(done));
            throw;
        }
        buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(done));
        limit = result ? kWriterBufferSize : buf.size() + kWriterBufferSize;
        return result;
    }

    // Appends one record frame: kind, u32 payload length (low 32 bits), then the parts. The
    // record is kept whatever the sink does; the error is a write failure met on the way.
    std::expected<void, WaveError> write_record(WaveRecordKind kind,
                                                std::initializer_list<ByteSpan> parts) {
        uint64_t total = 0;
        for (ByteSpan p : parts) total += p.size();
        uint8_t header[kRecordFrameSize];
        header[0] = static_cast<uint8_t>(kind);
        store_u32(header + 1, static_cast<uint32_t>(total));
        const uint64_t size = kRecordFrameSize + total;
        std::expected<void, WaveError> result;
        if (buf.size() + size > limit) result = flush();
        if (result && buf.empty() && size >= kWriterBufferSize) {
            // A large record goes to the file directly; what the sink refuses is buffered.
            result = write_direct(ByteSpan(header, kRecordFrameSize));
            for (ByteSpan p : parts) {
                if (result)
                    result = write_direct(p);
                else
                    put_raw(buf, p);
            }
            if (!result) limit = buf.size() + kWriterBufferSize;
            return result;
        }
        buf.insert(buf.end(), header, header + kRecordFrameSize);
        for (ByteSpan p : parts) put_raw(buf, p);
        return result;
    }

private:
    // Writes `data` straight to the sink; on a failure the rest of it goes to the buffer.
    std::expected<void, WaveError> write_direct(ByteSpan data) {
        while (!data.empty()) {
            auto n = sink->write_some(data);
            if (!n) {
                put_raw(buf, data);
                return std::unexpected(std::move(n.error()));
            }
            data = data.subspan(*n);
            written += *n;
        }
        return {};
    }
};

// The Index state after one whole record: what a rollback to that record keeps.
struct RecordMark {
    uint64_t end = 0;
    size_t page_bytes = 0;
    uint64_t page_count = 0;
    size_t delta_bytes = 0;
    uint64_t delta_count = 0;
};

// One gap between consecutive changes of a page; ranked by size, then by index (the later
// of two equal gaps ranks first).
struct Gap {
    uint64_t size = 0;
    uint32_t index = 0;
};

// A direct-lane change waiting to be pushed: its trace, its batch and its packed value.
struct LaneChange {
    uint32_t trace = 0;
    uint32_t batch = 0;
    uint64_t value = 0;
};

// 0 for '0' and 'L', 1 for '1' and 'H', 2 for every other code.
constexpr uint8_t kBinaryBit[16] = {2, 2, 0, 1, 2, 2, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2};

}  // namespace

// What coding a page needs of its own: a compressor and scratch room.
struct PageEncoder {
    BlockCompressor compressor;
    bool compress = true;
    ByteBuf block;

    // Appends codec byte and coded bytes; the payload length just after the codec byte.
    size_t put_block(ByteSpan raw, ByteBuf& out) {
        if (compress) return compressor.put_block(raw, out);
        out.push_back(static_cast<uint8_t>(BlockCodec::Stored));
        put_raw(out, raw);
        return out.size() - raw.size();
    }
};

struct WriterCore {
    platform::Receiver<WriterMsg> receiver;
    // Pages sent and not handled yet, so that a producer faster than the thread can wait.
    std::atomic<int64_t> queued_pages{0};
    // The thread's first failure, published the moment it meets it.
    std::atomic<bool> failed{false};
    std::mutex failure_mutex;
    std::optional<WaveError> failure;  // guarded by failure_mutex

    void publish_failure(WaveError error) {
        std::lock_guard lock(failure_mutex);
        if (failure) return;
        failure = std::move(error);
        failed.store(true, std::memory_order_release);
    }

    BufferedFile file;
    uint64_t offset = 0;                    // where the next record starts

    // Appends a record. A write failure is published and the thread goes on: the record stays
    // buffered until a later write-out takes it.
    void append(WaveRecordKind kind, std::initializer_list<ByteSpan> parts) {
        if (auto r = file.write_record(kind, parts); !r) publish_failure(std::move(r.error()));
    }
    // Writes the buffer out; a failure is published and the bytes stay buffered.
    void write_out() {
        if (auto r = file.flush(); !r) publish_failure(std::move(r.error()));
    }

    std::expected<void, WaveError> result;  // the thread's result

    std::unique_ptr<StreamState> stream;  // present once the changes are streamed here
    // Direct-lane changes of the change buffer at hand, grouped by trace before they are pushed.
    std::vector<LaneChange> waiting;
    std::vector<LaneChange> sorted;
    std::vector<uint64_t> batch_times;  // time of each batch of the buffer
    std::vector<uint32_t> lane_fill;    // per trace: count, then place while grouping
    std::vector<uint32_t> touched;      // traces with waiting changes, in order of first one

    // Change buffers the thread is done with, for the simulation thread to fill again.
    std::mutex spare_mutex;
    std::vector<StreamBuf> spare;  // guarded by spare_mutex

    void give_back(StreamBuf bytes) {
        std::lock_guard lock(spare_mutex);
        if (spare.size() < kSpareStreamBufs) spare.push_back(std::move(bytes));
    }

    PageEncoder encoder;
    ByteBuf payload;
    ByteBuf block;
    ByteBuf page_entries;
    uint64_t page_count = 0;
    ByteBuf delta_entries;
    uint64_t delta_count = 0;
    std::vector<RecordMark> marks;  // one per whole record from the first page on

    size_t put_block(ByteSpan raw, ByteBuf& out) { return encoder.put_block(raw, out); }

    ~WriterCore() {
        // One last attempt to write out the buffer; the outcome does not matter.
        try {
            if (file.sink) (void)file.flush();
        } catch (const std::exception&) {
        }
    }

    void mark_record() {
        marks.push_back(
            {offset, page_entries.size(), page_count, delta_entries.size(), delta_count});
    }

    // Notes the record just appended, of `record` (its payload), in the Index entries.
    void note_record(ByteBuf& entries, uint64_t& count, ByteSpan record, size_t prefix) {
        put_varint(entries, prefix);
        put_raw(entries, record.first(prefix));
        put_u64(entries, offset);
        put_u32(entries, static_cast<uint32_t>(record.size()));
        offset += record.size() + kRecordFrameSize;
        ++count;
        mark_record();
    }
};

namespace {

enum class Handled { More, Done };

// The changes a Page record is made of: at least one.
struct PageView {
    std::span<const uint64_t> times;
    ByteSpan values;                       // value_size bytes each
    const StringTable* strings = nullptr;  // Text: the table the values index
    TraceKind kind = TraceKind::Logic;
    uint32_t width = 0;
    uint32_t trace = 0;
};

PageView view_of(const WriterPageMsg& m) {
    return PageView{m.page.times, m.page.values, &m.page.strings, m.kind, m.width, m.trace};
}

void put_value_of(ByteBuf& out, const PageView& page, const uint8_t* value, uint32_t size) {
    if (page.kind == TraceKind::Text) {
        uint32_t index = load_u32(value);
        put_bytes(out, index < page.strings->size() ? (*page.strings)[index] : std::string_view());
        return;
    }
    out.insert(out.end(), value, value + size);
}

// Flags, and the integer or real summary of a page.
struct PageSummary {
    uint8_t flags = 0;
    uint64_t umin = 0, umax = 0;
    int64_t smin = 0, smax = 0;
    double rmin = 0, rmax = 0;
};

PageSummary summarize(const PageView& m, uint32_t s) {
    PageSummary out;
    size_t n = m.times.size();
    const uint8_t* values = m.values.data();
    if (m.kind == TraceKind::Real) {
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            double v = std::bit_cast<double>(load_u64(values + i * 8));
            if (v != v) continue;
            if (!any) {
                out.rmin = out.rmax = v;
                any = true;
            } else {
                out.rmin = std::min(out.rmin, v);
                out.rmax = std::max(out.rmax, v);
            }
        }
        if (any) out.flags |= kPageFlagRealSummary;
        return out;
    }
    if (m.kind != TraceKind::Logic || m.width == 0) return out;
    const uint32_t width = m.width;
    const bool numeric = width <= 64;
    bool any = false;
    // The summary depends only on which values occur: one-byte values are looked at once each.
    uint8_t distinct[256];
    if (s == 1 && n > 16) {
        uint64_t seen[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < n; ++i) seen[values[i] >> 6] |= uint64_t{1} << (values[i] & 63);
        size_t count = 0;
        for (uint32_t word = 0; word < 4; ++word)
            for (uint64_t bits = seen[word]; bits != 0; bits &= bits - 1)
                distinct[count++] = static_cast<uint8_t>(word * 64 + std::countr_zero(bits));
        values = distinct;
        n = count;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* v = values + i * s;
        uint64_t u = 0;
        bool binary = true;
        for (uint32_t e = 0; e < width; ++e) {
            uint8_t code = (e & 1) ? (v[e >> 1] & 0x0F) : (v[e >> 1] >> 4);
            uint8_t bit = kBinaryBit[code];
            if (bit > 1) {
                binary = false;
                break;
            }
            u = (u << 1) | bit;
        }
        if (!binary) {
            out.flags |= kPageFlagNonBinary;
            if (!numeric) break;
            continue;
        }
        if (!numeric) continue;
        int64_t sv = width == 64 ? static_cast<int64_t>(u)
                                 : static_cast<int64_t>(u << (64 - width)) >> (64 - width);
        if (!any) {
            out.umin = out.umax = u;
            out.smin = out.smax = sv;
            any = true;
        } else {
            out.umin = std::min(out.umin, u);
            out.umax = std::max(out.umax, u);
            out.smin = std::min(out.smin, sv);
            out.smax = std::max(out.smax, sv);
        }
    }
    if (any) out.flags |= kPageFlagIntSummary;
    return out;
}

// Appends the payload of a Page record to `p`; the end (in `p`) of the part an Index entry
// repeats.
size_t encode_page(PageEncoder& e, const PageView& page, ByteBuf& p) {
    const size_t n = page.times.size();
    const uint32_t s = value_size(page.kind, page.width);
    VEXA_CHECK(n >= 1, "the writer got an empty page");
    VEXA_CHECK(page.values.size() == n * s, "page values do not match its change count");
    const uint64_t* t = page.times.data();
    const uint8_t* values = page.values.data();

    put_u32(p, page.trace);
    put_u32(p, static_cast<uint32_t>(n));
    put_u64(p, t[0]);
    put_u64(p, t[n - 1]);
    PageSummary sum = summarize(page, s);
    put_u8(p, sum.flags);
    put_value_of(p, page, values + (n - 1) * s, s);
    if (sum.flags & kPageFlagIntSummary) {
        put_u64(p, sum.umin);
        put_u64(p, sum.umax);
        put_u64(p, static_cast<uint64_t>(sum.smin));
        put_u64(p, static_cast<uint64_t>(sum.smax));
    } else if (sum.flags & kPageFlagRealSummary) {
        put_f64(p, sum.rmin);
        put_f64(p, sum.rmax);
    }

    // The largest gaps: keep the best eight; the eighth is the largest unlisted one. Scanned
    // from the last gap down, a gap outranks a kept one only by being larger, so that a run of
    // equal gaps costs one comparison each.
    Gap best[kMaxListedGaps + 1];
    size_t kept = 0;
    for (size_t i = n - 1; i-- > 0;) {
        const Gap g{t[i + 1] - t[i], static_cast<uint32_t>(i)};
        if (kept == kMaxListedGaps + 1) {
            if (g.size <= best[kept - 1].size) continue;
            --kept;
        }
        size_t at = kept++;
        while (at > 0 && g.size > best[at - 1].size) {
            best[at] = best[at - 1];
            --at;
        }
        best[at] = g;
    }
    const size_t listed = std::min(kept, kMaxListedGaps);
    const uint64_t unlisted = kept > kMaxListedGaps ? best[kMaxListedGaps].size : 0;
    std::sort(best, best + listed, [](const Gap& a, const Gap& b) { return a.index < b.index; });
    put_varint(p, listed);
    for (size_t k = 0; k < listed; ++k) {
        const uint32_t i = best[k].index;
        put_varint(p, i);
        put_varint(p, t[i] - t[0]);
        put_varint(p, best[k].size);
        put_value_of(p, page, values + size_t{i} * s, s);
    }
    put_varint(p, unlisted);

    // Block content: time deltas, then the values each XORed with the one before.
    ByteBuf& b = e.block;
    // Sized for the longest coding; kept at its largest size between pages.
    if (b.size() < n * kMaxVarintBytes + page.values.size())
        b.resize(n * kMaxVarintBytes + page.values.size());
    uint8_t* out = b.data();
    uint64_t prev = t[0];
    for (size_t i = 0; i < n; ++i) {
        uint64_t d = t[i] - prev;
        prev = t[i];
        while (d >= 0x80) {
            *out++ = static_cast<uint8_t>(d | 0x80);
            d >>= 7;
        }
        *out++ = static_cast<uint8_t>(d);
    }
    if (s != 0) {
        std::memcpy(out, values, s);
        for (size_t j = s; j < page.values.size(); ++j)
            out[j] = static_cast<uint8_t>(values[j] ^ values[j - s]);
        out += page.values.size();
    }
    size_t len = static_cast<size_t>(out - b.data());
    if (page.kind == TraceKind::Text) {
        b.resize(len);
        put_varint(b, page.strings->size());
        for (size_t i = 0; i < page.strings->size(); ++i) put_bytes(b, (*page.strings)[i]);
        len = b.size();
    }
    put_varint(p, len);
    return e.put_block(ByteSpan(b.data(), len), p);
}

void append_page(WriterCore& c, ByteSpan payload, size_t prefix) {
    c.append(WaveRecordKind::Page, {payload});
    c.note_record(c.page_entries, c.page_count, payload, prefix);
}

void handle_page(WriterCore& c, WriterPageMsg& m) {
    c.payload.clear();
    const size_t prefix = encode_page(c.encoder, view_of(m), c.payload);
    append_page(c, c.payload, prefix);
}

void handle_deltas(WriterCore& c, const WriterDeltasMsg& m) {
    ByteBuf& b = c.block;
    b.clear();
    DeltaBlockTimes times = encode_delta_block_into(m.block, b);
    ByteBuf& p = c.payload;
    p.clear();
    put_u64(p, times.first_time);
    put_u64(p, times.last_time);
    put_u32(p, times.step_count);
    put_varint(p, b.size());
    const size_t prefix = c.put_block(b, p);
    c.append(WaveRecordKind::Deltas, {ByteSpan(p)});
    c.note_record(c.delta_entries, c.delta_count, p, prefix);
}

ByteBuf sync_payload(uint64_t time) {
    ByteBuf p;
    put_raw(p, ByteSpan(reinterpret_cast<const uint8_t*>(kSyncMagic.data()), kSyncMagic.size()));
    put_u64(p, time);
    return p;
}

void handle_sync(WriterCore& c, const WriterSyncMsg& m) {
    ByteBuf p = sync_payload(m.time);
    c.append(WaveRecordKind::Index, {ByteSpan(p)});
    c.offset += kRecordFrameSize + p.size();
    c.mark_record();
    // A sync point is what a reader of a cut-off file trusts: it reaches the file at once, so a
    // process killed later keeps everything before it.
    c.write_out();
}

// Index (when it fits in 32 bits) and End records, then the buffer goes out.
std::expected<void, WaveError> write_end(WriterCore& c, uint64_t time) {
    ByteBuf counts_pages, counts_deltas;
    put_varint(counts_pages, c.page_count);
    put_varint(counts_deltas, c.delta_count);
    const uint64_t index_size =
        counts_pages.size() + c.page_entries.size() + counts_deltas.size() + c.delta_entries.size();
    uint64_t index_offset = 0;
    if (index_size <= std::numeric_limits<uint32_t>::max()) {
        c.append(WaveRecordKind::Index, {ByteSpan(counts_pages), ByteSpan(c.page_entries),
                                         ByteSpan(counts_deltas), ByteSpan(c.delta_entries)});
        index_offset = c.offset;
    }
    uint8_t end[kEndPayloadSize];
    store_u64(end, time);
    store_u64(end + 8, index_offset);
    c.append(WaveRecordKind::End, {ByteSpan(end, kEndPayloadSize)});
    return c.file.flush();
}

// Cuts full pages while streamed changes are recorded.
class StreamFlush final : public TraceFlush {
public:
    explicit StreamFlush(WriterCore& c) : c_(c) {}

    void trace_recorded(uint32_t trace, uint64_t) override {
        Trace& t = c_.stream->model.traces[trace];
        if (t.times.size() < kPageCutChanges) [[likely]]
            return;
        cut(trace);
    }

    void cut(uint32_t trace) {
        Trace& t = c_.stream->model.traces[trace];
        if (auto page = take_page(t, t.times.size() - 1)) {
            WriterPageMsg m{std::move(*page), t.kind, t.width, trace};
            handle_page(c_, m);
        }
    }

private:
    WriterCore& c_;
};

// Which signals take the direct lane: a whole value recorded as logic codes into a trace of the
// value's width, at most 16 elements, feeding no composite, into a trace of its own.
void build_lanes(WriterCore& c) {
    StreamState& st = *c.stream;
    const RecordTables& tables = st.tables;
    std::vector<uint32_t> users(st.model.traces.size(), 0);
    auto use = [&](uint32_t trace) {
        if (trace < users.size()) ++users[trace];
    };
    for (const RecordedSignal& e : tables.signals) {
        if (e.kind == SignalRecordKind::Whole) use(e.trace);
        if (e.kind == SignalRecordKind::Parts)
            for (const RecordedElement& el : e.elements) use(el.trace);
    }
    for (const CompositeView& view : tables.composites)
        for (const RecordedElement& el : view.elements) use(el.trace);
    st.lanes.assign(tables.signals.size(), kSlowLane);
    st.lane_widths.assign(tables.signals.size(), 0);
    for (uint32_t i = 0; i < tables.signals.size(); ++i) {
        const RecordedSignal& e = tables.signals[i];
        if (e.kind != SignalRecordKind::Whole || e.encoding != WholeEncoding::Logic) continue;
        if (e.trace >= st.model.traces.size() || users[e.trace] != 1) continue;
        const Trace& t = st.model.traces[e.trace];
        if (t.kind != TraceKind::Logic || t.width == 0 || t.width > 16) continue;
        if (tables.composite_index.contains(i)) continue;
        st.lanes[i] = e.trace;
        st.lane_widths[i] = t.width;
    }
    c.lane_fill.assign(st.model.traces.size(), 0);
}

// Packs `len` std_logic bytes, 4 bits each, the first of a pair in the high nibble, as the
// little-endian number of the packed bytes; false for a byte that is no std_logic position.
inline bool pack_logic(const uint8_t* bytes, uint32_t len, uint64_t& v) {
    if (len == 1) {
        v = uint64_t{bytes[0]} << 4;
        return bytes[0] <= 8;
    }
    v = 0;
    uint8_t any_high = 0;
    for (uint32_t i = 0; i < len; ++i) {
        const uint8_t code = bytes[i];
        any_high |= static_cast<uint8_t>(code > 8);
        v |= uint64_t{code} << (8 * (i / 2) + ((i & 1) ? 0 : 4));
    }
    return any_high == 0;
}

// Pushes a packed logic value into a trace of at most 16 elements.
inline void push_packed(Trace& t, uint64_t time, uint64_t v) {
    const size_t n = t.times.size();
    const uint32_t s = (t.width + 1) / 2;
    if (n == 0 || n != t.tail_count || t.tail_time == time) [[unlikely]] {
        uint8_t packed[8];
        store_u64(packed, v);
        (void)push_change(t, time, ByteSpan(packed, s));
        return;
    }
    if (v == t.tail_value) return;
    if (n == t.times.capacity()) [[unlikely]] {
        // Grown to 32 changes at once: fewer moves for the many short traces of a wide design.
        const size_t room = std::max<size_t>(32, 2 * n);
        t.times.reserve(room);
        t.values.reserve(room * s);
    }
    t.times.push_back(time);
    if (s == 1) {
        t.values.push_back(static_cast<uint8_t>(v));
    } else {
        uint8_t packed[8];
        store_u64(packed, v);
        t.values.insert(t.values.end(), packed, packed + s);
    }
    t.tail_time = time;
    t.tail_value = v;
    t.tail_count = n + 1;
}

// Pushes `count` waiting changes of one direct-lane trace, as push_packed does one by one, and
// cuts a page each time the trace reaches kPageCutChanges. Runs of plain appends are written
// straight into the lists.
void push_lane_run(Trace& t, uint32_t index, const LaneChange* run, size_t count,
                   const uint64_t* batch_times, StreamFlush& flush) {
    const uint32_t s = (t.width + 1) / 2;
    size_t k = 0;
    while (k < count) {
        const size_t n = t.times.size();
        const uint64_t first_time = batch_times[run[k].batch];
        if (n == 0 || n != t.tail_count || t.tail_time == first_time ||
            n >= kPageCutChanges) [[unlikely]] {
            push_packed(t, first_time, run[k].value);
            ++k;
            if (t.times.size() >= kPageCutChanges) flush.cut(index);
            continue;
        }
        // Up to the rest of the run, or to the next page cut.
        const size_t limit = std::min(count - k, static_cast<size_t>(kPageCutChanges) - n);
        if (n + limit > t.times.capacity()) {
            // Grown to 32 changes at once: fewer moves for the many short traces of a wide design.
            const size_t room = std::max({size_t{32}, 2 * n, n + limit});
            t.times.reserve(room);
            t.values.reserve(room * s + 8);
        }
        t.times.resize(n + limit);
        t.values.resize((n + limit) * s + 8);  // room to store 8 bytes at the last value
        uint64_t* tp = t.times.data();
        uint8_t* vp = t.values.data();
        uint64_t tail_time = t.tail_time;
        uint64_t tail_value = t.tail_value;
        size_t m = n;
        size_t j = k;
        for (; j < k + limit; ++j) {
            const uint64_t time = batch_times[run[j].batch];
            const uint64_t v = run[j].value;
            if (time == tail_time) break;  // replaces the last change: push_packed does it
            if (v == tail_value) continue;
            tp[m] = time;
            if (s == 1)
                vp[m] = static_cast<uint8_t>(v);
            else
                store_u64(vp + m * s, v);
            ++m;
            tail_time = time;
            tail_value = v;
        }
        t.times.resize(m);
        t.values.resize(m * s);
        t.tail_time = tail_time;
        t.tail_value = tail_value;
        t.tail_count = m;
        k = j;
        if (m >= kPageCutChanges) flush.cut(index);
    }
}

// Pushes the waiting direct-lane changes trace by trace, so that each trace's storage is
// visited once per run of its changes rather than once per change.
void push_waiting(WriterCore& c, StreamFlush& flush) {
    std::vector<LaneChange>& waiting = c.waiting;
    if (waiting.empty()) return;
    std::vector<uint32_t>& fill = c.lane_fill;
    std::vector<uint32_t>& touched = c.touched;
    for (const LaneChange& e : waiting)
        if (fill[e.trace]++ == 0) touched.push_back(e.trace);
    uint32_t at = 0;
    for (uint32_t t : touched) {
        const uint32_t n = fill[t];
        fill[t] = at;
        at += n;
    }
    c.sorted.resize(waiting.size());
    for (const LaneChange& e : waiting) c.sorted[fill[e.trace]++] = e;
    Trace* traces = c.stream->model.traces.data();
    const uint64_t* times = c.batch_times.data();
    size_t i = 0;
    for (size_t j = 0; j < touched.size(); ++j) {
        // The storage of the traces a few steps ahead is fetched while this one is pushed.
        if (j + 8 < touched.size()) __builtin_prefetch(&traces[touched[j + 8]], 1);
        if (j + 4 < touched.size()) {
            const Trace& ahead = traces[touched[j + 4]];
            __builtin_prefetch(ahead.times.data() + ahead.times.size(), 1);
            __builtin_prefetch(ahead.values.data() + ahead.values.size(), 1);
        }
        const uint32_t t = touched[j];
        const size_t end = fill[t];
        fill[t] = 0;
        push_lane_run(traces[t], t, c.sorted.data() + i, end - i, times, flush);
        i = end;
    }
    touched.clear();
    waiting.clear();
}

void handle_changes(WriterCore& c, WriterChangesMsg& m) {
    VEXA_CHECK(c.stream != nullptr, "streamed changes before the stream started");
    StreamState& st = *c.stream;
    StreamFlush flush(c);
    const uint8_t* p = m.bytes.data.get();
    const uint8_t* end = p + m.size;
    const uint32_t* lanes = st.lanes.data();
    const uint32_t* lane_widths = st.lane_widths.data();
    const size_t lane_count = st.lanes.size();
    c.batch_times.clear();
    while (p < end) {
        VEXA_CHECK(static_cast<size_t>(end - p) >= kStreamBatchHeader, "a streamed batch cut short");
        const uint64_t time = load_u64(p);
        const size_t count = load_u32(p + 8);
        const size_t value_bytes = load_u32(p + 12);
        p += kStreamBatchHeader;
        VEXA_CHECK(static_cast<size_t>(end - p) >= count * kStreamedChangeSize + value_bytes,
                   "a streamed batch cut short");
        const auto batch = static_cast<uint32_t>(c.batch_times.size());
        c.batch_times.push_back(time);
        const uint8_t* values = p + count * kStreamedChangeSize;
        for (size_t k = 0; k < count; ++k, p += kStreamedChangeSize) {
            uint32_t change[3];
            std::memcpy(change, p, sizeof change);
            const uint32_t signal = change[0];
            const uint32_t len = change[2];
            VEXA_CHECK(change[1] <= value_bytes && value_bytes - change[1] >= len,
                       "a streamed value past its batch");
            const uint8_t* value = values + change[1];
            const uint32_t lane = signal < lane_count ? lanes[signal] : kSlowLane;
            uint64_t v = 0;
            if (lane != kSlowLane && len == lane_widths[signal] && pack_logic(value, len, v))
                [[likely]] {
                c.waiting.push_back(LaneChange{lane, batch, v});
                continue;
            }
            // A lane's own trace takes its waiting changes first.
            if (lane != kSlowLane) push_waiting(c, flush);
            record_signal_change(st.model, st.tables, st.scratch, time, signal,
                                 ByteSpan(value, len), &flush);
        }
        p = values + value_bytes;
    }
    push_waiting(c, flush);
    c.give_back(std::move(m.bytes));
}

// Coder threads the machine has room for beside the writer.
size_t finish_helpers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? cores - 1 : 0;
}

// Coded pages of one run: their payloads one after another, each page's end and prefix length.
struct CodedRun {
    ByteBuf bytes;
    std::vector<size_t> ends;
    std::vector<size_t> prefixes;
    std::atomic<bool> done{false};
};

// Writes pages cut at one time, in order. From kParallelCodingPages on, the pages are coded in
// runs that the writer and `helpers` coder threads take in turn; the writer appends the coded
// runs in order as they are done.
void write_cut_pages(WriterCore& c, std::vector<WriterPageMsg>& pages, size_t helpers) {
    if (pages.size() < kParallelCodingPages || helpers == 0) {
        for (WriterPageMsg& page : pages) {
            c.payload.clear();
            const size_t prefix = encode_page(c.encoder, view_of(page), c.payload);
            append_page(c, c.payload, prefix);
            page.page = TracePage{};  // coded: its changes are freed at once
        }
        return;
    }
    const size_t run_count = (pages.size() + kCodingRun - 1) / kCodingRun;
    std::vector<CodedRun> runs(run_count);
    std::atomic<size_t> next{0};
    auto code_runs = [&](PageEncoder& e, bool writer) {
        for (size_t r = next.fetch_add(1); r < run_count; r = next.fetch_add(1)) {
            CodedRun& run = runs[r];
            const size_t end = std::min(pages.size(), (r + 1) * kCodingRun);
            for (size_t i = r * kCodingRun; i < end; ++i) {
                const size_t at = run.bytes.size();
                run.prefixes.push_back(encode_page(e, view_of(pages[i]), run.bytes) - at);
                run.ends.push_back(run.bytes.size());
                pages[i].page = TracePage{};
            }
            run.done.store(true, std::memory_order_release);
            if (writer) return;  // the writer appends what is done before it takes the next run
        }
    };
    std::vector<std::exception_ptr> faults(helpers);
    std::vector<platform::Thread> threads;
    for (size_t h = 0; h < helpers && h + 1 < run_count; ++h) {
        auto spawned = platform::spawn_thread(kCoderThreadName, kWriterStackSize, [&, h] {
            try {
                PageEncoder e;
                e.compress = c.encoder.compress;
                code_runs(e, false);
            } catch (...) {
                faults[h] = std::current_exception();
            }
        });
        if (!spawned) break;  // fewer helpers: the writer codes more itself
        threads.push_back(std::move(*spawned));
    }
    size_t written = 0;
    auto append_done = [&](bool wait) {
        for (; written < run_count; ++written) {
            CodedRun& run = runs[written];
            if (!run.done.load(std::memory_order_acquire)) {
                if (!wait) return;
                while (!run.done.load(std::memory_order_acquire)) std::this_thread::yield();
            }
            size_t from = 0;
            for (size_t k = 0; k < run.ends.size(); ++k) {
                append_page(c, ByteSpan(run.bytes).subspan(from, run.ends[k] - from),
                            run.prefixes[k]);
                from = run.ends[k];
            }
            run.bytes = ByteBuf();
        }
    };
    while (next.load(std::memory_order_relaxed) < run_count) {
        code_runs(c.encoder, true);
        append_done(false);
    }
    for (platform::Thread& t : threads) {
        auto joined = t.join();
        VEXA_CHECK(joined.has_value(), "a page coder thread failed");
    }
    for (std::exception_ptr& fault : faults)
        if (fault) std::rethrow_exception(fault);
    append_done(true);
}

void handle_flush(WriterCore& c, uint64_t now) {
    if (c.stream) {
        std::vector<Trace>& traces = c.stream->model.traces;
        std::vector<WriterPageMsg> pages;
        pages.reserve(traces.size());
        for (uint32_t i = 0; i < traces.size(); ++i)
            if (auto page = cut_page_before(traces[i], now))
                pages.push_back({std::move(*page), traces[i].kind, traces[i].width, i});
        write_cut_pages(c, pages, kRunningCoders);
    }
    handle_sync(c, WriterSyncMsg{now});
}

// The last changes of every streamed trace.
void write_last_pages(WriterCore& c) {
    if (!c.stream) return;
    std::vector<Trace>& traces = c.stream->model.traces;
    std::vector<WriterPageMsg> pages;
    pages.reserve(traces.size());
    for (uint32_t i = 0; i < traces.size(); ++i) {
        if (traces[i].times.empty()) continue;
        if (auto page = take_page(traces[i], traces[i].times.size()))
            pages.push_back({std::move(*page), traces[i].kind, traces[i].width, i});
    }
    write_cut_pages(c, pages, std::min<size_t>(kFinishCoders, finish_helpers()));
}

// Handles one message; only End's last write-out can fail it (every earlier record is kept
// buffered through a failed write).
std::expected<Handled, WaveError> handle(WriterCore& c, WriterMsg& msg) {
    if (auto* page = std::get_if<WriterPageMsg>(&msg)) {
        handle_page(c, *page);
        c.queued_pages.fetch_sub(1, std::memory_order_relaxed);
    } else if (auto* batch = std::get_if<WriterPagesMsg>(&msg)) {
        write_cut_pages(c, batch->pages, std::min<size_t>(kFinishCoders, finish_helpers()));
        c.queued_pages.fetch_sub(static_cast<int64_t>(batch->pages.size()), std::memory_order_relaxed);
        batch->pages = {};
    } else if (auto* changes = std::get_if<WriterChangesMsg>(&msg)) {
        handle_changes(c, *changes);
    } else if (auto* deltas = std::get_if<WriterDeltasMsg>(&msg)) {
        handle_deltas(c, *deltas);
    } else if (auto* sync = std::get_if<WriterSyncMsg>(&msg)) {
        handle_sync(c, *sync);
    } else if (auto* flush = std::get_if<WriterFlushMsg>(&msg)) {
        handle_flush(c, flush->time);
    } else if (auto* stream = std::get_if<WriterStreamMsg>(&msg)) {
        c.stream = std::move(stream->state);
        build_lanes(c);
    } else {
        write_last_pages(c);
        auto r = write_end(c, std::get<WriterEndMsg>(msg).time);
        if (!r) return std::unexpected(std::move(r.error()));
        return Handled::Done;
    }
    return Handled::More;
}

// The first failure, once one was published.
WaveError first_failure(WriterCore& c) {
    std::lock_guard lock(c.failure_mutex);
    VEXA_CHECK(c.failure.has_value(), "no writer failure to report");
    return *c.failure;
}

// The writer thread's body: records in message order until End, a closed channel, a fault, or
// more unwritten bytes than kMaxUnwritten after write failures. A failed write is published at
// once and retried at the next write-out, so that nothing is lost when the file can be written
// again later.
std::expected<void, WaveError> run_wave_writer(WriterCore& c) {
    for (;;) {
        auto msg = c.receiver.try_recv();
        if (!msg && msg.error() == platform::RecvError::Empty) {
            // Idle: what was written so far goes to the file before waiting.
            c.write_out();
            msg = c.receiver.recv();
        }
        if (!msg) {  // closed without End
            if (auto r = c.file.flush(); !r) {
                c.publish_failure(r.error());
                return std::unexpected(std::move(r.error()));
            }
            return {};
        }
        auto r = handle(c, *msg);
        if (!r) {
            c.publish_failure(r.error());
            return std::unexpected(std::move(r.error()));
        }
        if (*r == Handled::Done) return {};
        // The file stays unwritable: stop holding the recording in memory.
        if (c.file.buf.size() > kMaxUnwritten) return std::unexpected(first_failure(c));
    }
}

// The error of a writer thread that faulted.
WaveError fault_error(const std::string& fault) {
    if (fault.empty()) return WaveError{WaveErrorKind::Other, std::string(kWaveWriterFailed)};
    return WaveError{WaveErrorKind::Other, fmt::format("{}: {}", kWaveWriterFailed, fault)};
}

// Cuts the file back to the last whole record it holds and forgets the records after it.
std::expected<void, WaveError> roll_back(WriterCore& c) {
    while (c.marks.size() > 1 && c.marks.back().end > c.file.written) c.marks.pop_back();
    const RecordMark& m = c.marks.back();
    VEXA_CHECK(m.end <= c.file.written, "the writer lost the file's fixed part");
    c.file.buf.clear();
    if (auto r = c.file.sink->truncate(m.end); !r) return r;
    c.file.written = m.end;
    c.offset = m.end;
    c.page_entries.resize(m.page_bytes);
    c.page_count = m.page_count;
    c.delta_entries.resize(m.delta_bytes);
    c.delta_count = m.delta_count;
    return {};
}

// After the thread stopped on an error or a fault: writes what is still queued and what finishing
// could not send, then the Index and End records; when the file refuses, it is cut back to its
// last whole record and closed over what it holds. Best effort: the outcome is not reported.
void salvage_records(WriterCore& c, std::vector<WriterMsg>& leftovers, uint64_t end_time) {
    // Bytes after the last counted record (an Index or End record, or one whose write failed)
    // are dropped while they are still in the buffer; if part of them reached the file, the file
    // is cut back below.
    if (c.file.pos() > c.offset) {
        const uint64_t extra = c.file.pos() - c.offset;
        if (extra <= c.file.buf.size()) c.file.buf.resize(c.file.buf.size() - extra);
    }
    bool ok = c.file.pos() == c.offset && c.file.flush().has_value();
    auto write_one = [&](WriterMsg& msg) {
        if (!ok || std::holds_alternative<WriterEndMsg>(msg)) return;
        try {
            if (!handle(c, msg)) ok = false;
        } catch (const std::exception&) {
            // The message that faulted is lost; the records before it stay.
            if (c.file.pos() != c.offset) ok = false;
        }
    };
    for (;;) {
        auto msg = c.receiver.try_recv();
        if (!msg) break;
        write_one(*msg);
    }
    for (WriterMsg& msg : leftovers) write_one(msg);
    if (ok) {
        try {
            write_last_pages(c);
        } catch (const std::exception&) {
            if (c.file.pos() != c.offset) ok = false;
        }
    }
    if (ok && write_end(c, end_time)) return;
    if (!roll_back(c)) return;
    if (write_end(c, end_time)) return;
    (void)roll_back(c);
}

void salvage(WriterCore& c, std::vector<WriterMsg>& leftovers, uint64_t end_time) {
    try {
        salvage_records(c, leftovers, end_time);
    } catch (const std::exception&) {
        // The file stays as the failure left it; the caller reports the first failure.
    }
}

void send(WaveWriter& w, WriterMsg msg) {
    if (!w.sender) return;
    if (w.core && std::holds_alternative<WriterPageMsg>(msg))
        w.core->queued_pages.fetch_add(1, std::memory_order_relaxed);
    else if (const auto* batch = std::get_if<WriterPagesMsg>(&msg); w.core && batch)
        w.core->queued_pages.fetch_add(static_cast<int64_t>(batch->pages.size()), std::memory_order_relaxed);
    (void)w.sender->send(std::move(msg));  // a stopped thread: dropped, reported at the finish
}

ByteBuf design_payload(const WaveModel& model) {
    ByteBuf p;
    put_bytes(p, model.date);
    put_bytes(p, model.version);
    put_varint(p, model.scopes.size());
    for (size_t row = 1; row < model.scopes.size(); ++row) {
        const WaveScope& scope = model.scopes[row];
        put_varint(p, scope.parent.value_or(0));
        put_bytes(p, scope.name);
        put_bytes(p, scope.kind);
    }
    put_varint(p, model.traces.size());
    for (const Trace& trace : model.traces) {
        put_u8(p, static_cast<uint8_t>(trace.kind));
        put_varint(p, trace.kind == TraceKind::Logic ? trace.width : 0);
    }
    put_varint(p, model.vars.size());
    for (const WaveVar& var : model.vars) {
        put_varint(p, var.scope);
        put_varint(p, var.trace);
        put_bytes(p, var.name);
        put_bytes(p, var.type);
    }
    put_u8(p, model.delta_index.recorded ? 1 : 0);
    return p;
}

}  // namespace

std::expected<std::unique_ptr<WaveSink>, WaveError> open_file_sink(const std::string& path) {
    auto file = platform::WriteFile::create(path);
    if (!file) return std::unexpected(io_error_from_errno(file.error().sys_errno));
    return std::make_unique<FileSink>(std::move(*file));
}

WaveWriter::WaveWriter() = default;
WaveWriter::WaveWriter(WaveWriter&&) noexcept = default;

WaveWriter& WaveWriter::operator=(WaveWriter&& other) noexcept {
    if (this != &other) {
        sender.reset();
        if (thread.joinable()) thread.join();
        sender = std::move(other.sender);
        last_flush = other.last_flush;
        thread = std::move(other.thread);
        countdown = other.countdown;
        step_flushed = other.step_flushed;
        streaming = other.streaming;
        stream = std::move(other.stream);
        stream_len = other.stream_len;
        core = std::move(other.core);
    }
    return *this;
}

WaveWriter::~WaveWriter() {
    sender.reset();
    if (thread.joinable()) thread.join();
}

std::expected<WaveWriter, WaveError> create_wave_writer(const std::string& path,
                                                        const WaveModel& model) {
    auto sink = open_file_sink(path);
    if (!sink) return std::unexpected(std::move(sink.error()));
    return create_wave_writer(std::move(*sink), model);
}

std::expected<WaveWriter, WaveError> create_wave_writer(std::unique_ptr<WaveSink> sink,
                                                        const WaveModel& model, bool compress) {
    auto core = std::make_unique<WriterCore>();
    core->encoder.compress = compress;
    BufferedFile& file = core->file;
    file.sink = std::move(sink);
    file.buf.reserve(kWriterBufferSize);
    // Room for a page entry and a record mark per trace, as a file of many short traces needs at
    // least: reserved and touched only as used, so the lists do not grow by copying.
    core->page_entries.reserve(model.traces.size() * 96);
    core->marks.reserve(model.traces.size() + 64);

    put_raw(file.buf,
            ByteSpan(reinterpret_cast<const uint8_t*>(kWaveMagic.data()), kWaveMagic.size()));
    put_u32(file.buf, kWaveFormatVersion);
    put_u64(file.buf, model.time_unit);

    ByteBuf design = design_payload(model);
    if (auto r = file.write_record(WaveRecordKind::Design, {ByteSpan(design)}); !r)
        return std::unexpected(std::move(r.error()));
    uint64_t offset = kWaveHeaderSize + kRecordFrameSize + design.size();
    if (model.structure) {
        ByteBuf content;
        encode_structure_content(*model.structure, content);
        ByteBuf payload;
        put_varint(payload, content.size());
        core->put_block(content, payload);
        if (auto r = file.write_record(WaveRecordKind::Structure, {ByteSpan(payload)}); !r)
            return std::unexpected(std::move(r.error()));
        offset += kRecordFrameSize + payload.size();
    }
    // Nothing is whole yet: a file cut off before the first flush shows no changes at all.
    ByteBuf sync = sync_payload(0);
    if (auto r = file.write_record(WaveRecordKind::Index, {ByteSpan(sync)}); !r)
        return std::unexpected(std::move(r.error()));
    offset += kRecordFrameSize + sync.size();
    if (auto r = file.flush(); !r) return std::unexpected(std::move(r.error()));
    core->offset = offset;
    core->marks.push_back({offset, 0, 0, 0, 0});

    auto [tx, rx] = platform::make_channel<WriterMsg>();
    core->receiver = std::move(rx);
    WriterCore* c = core.get();
    auto thread = platform::spawn_thread(kWriterThreadName, kWriterStackSize, [c] {
        try {
            c->result = run_wave_writer(*c);
        } catch (const std::exception& e) {
            c->publish_failure(fault_error(e.what()));
            c->receiver.close();  // later sends fail instead of piling up
            throw;
        } catch (...) {
            c->publish_failure(fault_error(""));
            c->receiver.close();
            throw;
        }
        if (!c->result) {
            c->publish_failure(c->result.error());
            c->receiver.close();
        }
    });
    if (!thread) return std::unexpected(WaveError{WaveErrorKind::Other, thread.error().message});

    WaveWriter w;
    w.sender = std::move(tx);
    w.last_flush = std::chrono::steady_clock::now();
    w.thread = std::move(*thread);
    w.countdown = 0;
    w.core = std::move(core);
    return w;
}

void cut_full_page(WaveWriter& w, WaveModel& model, uint32_t trace) {
    VEXA_CHECK(trace < model.traces.size(), "flush of a trace the model does not have");
    Trace& t = model.traces[trace];
    const size_t open = t.times.size();
    const uint64_t len = open + (t.paged ? paged_len(*t.paged) : 0);
    if (len >= kPageCutChanges && open >= 2) [[unlikely]] {
        if (auto page = take_page(t, open - 1))
            send(w, WriterPageMsg{std::move(*page), t.kind, t.width, trace});
    }
}

void send_trace_changes(WaveWriter& w, WaveModel& model, uint32_t trace) {
    VEXA_CHECK(trace < model.traces.size(), "send of a trace the model does not have");
    if (!w.sender) return;
    Trace& t = model.traces[trace];
    if (t.times.empty()) return;
    while (auto page = take_overflow_page(t)) send(w, WriterPageMsg{std::move(*page), t.kind, t.width, trace});
    if (auto page = take_page(t, t.times.size())) send(w, WriterPageMsg{std::move(*page), t.kind, t.width, trace});
}

void send_all_trace_changes(WaveWriter& w, WaveModel& model) {
    if (!w.sender) return;
    // Batches of kBatchPages, at most two queued: a million traces' page headers are not held
    // all at once.
    constexpr size_t kBatchPages = 8192;
    WriterPagesMsg batch;
    auto send_batch = [&] {
        if (batch.pages.empty()) return;
        wait_for_wave_writer(w, static_cast<int64_t>(kBatchPages));
        send(w, std::move(batch));
        batch = WriterPagesMsg{};
    };
    for (uint32_t i = 0; i < model.traces.size(); ++i) {
        Trace& t = model.traces[i];
        if (t.times.empty()) continue;
        if (batch.pages.empty()) batch.pages.reserve(kBatchPages + 8);
        while (auto page = take_overflow_page(t)) batch.pages.push_back({std::move(*page), t.kind, t.width, i});
        if (auto page = take_page(t, t.times.size())) batch.pages.push_back({std::move(*page), t.kind, t.width, i});
        if (batch.pages.size() >= kBatchPages) send_batch();
    }
    send_batch();
}

void flush_trace_pages(WaveWriter& w, WaveModel& model, uint32_t trace, uint64_t now) {
    cut_full_page(w, model, trace);
    if (model.deltas && delta_size_estimate(*model.deltas) >= kDeltaBlockCutSize) [[unlikely]] {
        if (auto block = cut_delta_block(*model.deltas, 0))
            send(w, WriterDeltasMsg{std::move(*block)});
    }
    if (w.countdown != 0) {
        --w.countdown;
        return;
    }
    w.countdown = kFlushCheckSpacing;
    auto elapsed = std::chrono::steady_clock::now() - w.last_flush;
    if (elapsed >= std::chrono::nanoseconds(kFlushIntervalNs)) flush_all_pages(w, model, now);
}

void start_change_stream(WaveWriter& w, WaveModel& model, RecordTables& tables) {
    VEXA_CHECK(!model.deltas, "a model that records delta cycles is recorded in place");
    if (w.streaming || !w.sender) return;
    auto state = std::make_unique<StreamState>();
    state->model = std::move(model);
    state->tables = std::move(tables);
    model = WaveModel{};
    w.streaming = true;
    send(w, WriterStreamMsg{std::move(state)});
}

void send_stream(WaveWriter& w) {
    if (w.stream_len == 0) return;
    WriterChangesMsg msg{std::move(w.stream), w.stream_len};
    w.stream = StreamBuf();
    w.stream_len = 0;
    send(w, std::move(msg));
}

void grow_stream(WaveWriter& w, size_t need) {
    if (w.stream_len == 0 && w.core) {
        std::lock_guard lock(w.core->spare_mutex);
        if (!w.core->spare.empty()) {
            w.stream = std::move(w.core->spare.back());
            w.core->spare.pop_back();
        }
    }
    // Room for a whole chunk and the batch that completes it, so that a buffer is filled without
    // being moved, unless one batch is larger than a chunk.
    if (need <= w.stream.capacity) return;
    const size_t capacity = std::max(need, 2 * kStreamChunk);
    StreamBuf bigger{std::make_unique_for_overwrite<uint8_t[]>(capacity), capacity};
    if (w.stream_len != 0) std::memcpy(bigger.data.get(), w.stream.data.get(), w.stream_len);
    w.stream = std::move(bigger);
}

void flush_all_pages(WaveWriter& w, WaveModel& model, uint64_t now) {
    w.last_flush = std::chrono::steady_clock::now();
    if (w.streaming) {
        send_stream(w);
        send(w, WriterFlushMsg{now});
        return;
    }
    for (uint32_t i = 0; i < model.traces.size(); ++i) {
        Trace& t = model.traces[i];
        while (auto page = take_overflow_page(t)) send(w, WriterPageMsg{std::move(*page), t.kind, t.width, i});
        if (auto page = cut_page_before(t, now))
            send(w, WriterPageMsg{std::move(*page), t.kind, t.width, i});
    }
    if (model.deltas) {
        if (auto block = cut_delta_block(*model.deltas, now))
            send(w, WriterDeltasMsg{std::move(*block)});
    }
    send(w, WriterSyncMsg{now});
}

void wait_for_wave_writer(const WaveWriter& w, int64_t allowed) {
    while (wave_writer_queued_pages(w) > allowed && !wave_writer_failure(w))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

int64_t wave_writer_queued_pages(const WaveWriter& w) {
    return w.core ? w.core->queued_pages.load(std::memory_order_relaxed) : 0;
}

std::optional<WaveError> wave_writer_failure(const WaveWriter& w) {
    if (!w.core || !w.core->failed.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard lock(w.core->failure_mutex);
    return w.core->failure;
}

void flush_at_time_step(WaveWriter& w, WaveModel& model, uint64_t now) {
    if (!w.sender) return;
    if (w.step_flushed) {
        auto elapsed = std::chrono::steady_clock::now() - w.last_flush;
        if (elapsed < std::chrono::nanoseconds(kFlushIntervalNs)) return;
    }
    w.step_flushed = true;
    w.countdown = kFlushCheckSpacing;
    flush_all_pages(w, model, now);
}

std::expected<void, WaveError> finish_wave_writer(WaveWriter& w, WaveModel& model,
                                                  uint64_t end_time) {
    // What the thread no longer takes, kept for the salvage.
    std::vector<WriterMsg> leftovers;
    if (w.sender && w.streaming) send_stream(w);
    if (w.sender) {
        auto post = [&](WriterMsg msg) {
            auto r = w.sender->send(std::move(msg));
            if (!r) leftovers.push_back(std::move(r.error()));
        };
        for (uint32_t i = 0; i < model.traces.size(); ++i) {
            Trace& t = model.traces[i];
            if (t.times.empty()) continue;
            while (auto page = take_overflow_page(t)) post(WriterPageMsg{std::move(*page), t.kind, t.width, i});
            if (auto page = take_page(t, t.times.size()))
                post(WriterPageMsg{std::move(*page), t.kind, t.width, i});
        }
        if (model.deltas) {
            if (auto block = cut_delta_block(*model.deltas, std::numeric_limits<uint64_t>::max()))
                post(WriterDeltasMsg{std::move(*block)});
        }
        post(WriterEndMsg{end_time});
        w.sender.reset();
    }
    if (!w.thread.joinable()) {
        w.core.reset();
        return {};
    }
    auto end = w.thread.join();
    std::expected<void, WaveError> result;
    if (!end) {
        result = std::unexpected(fault_error(end.error().message));
    } else {
        result = std::move(w.core->result);
    }
    if (!result) salvage(*w.core, leftovers, end_time);
    // A write that failed is reported even when a later write-out took its records.
    if (end && w.core->failed.load(std::memory_order_acquire))
        result = std::unexpected(first_failure(*w.core));
    w.core.reset();
    return result;
}

}  // namespace vexa::wave
