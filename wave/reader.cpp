#include "wave/reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include "platform/file.h"
#include "platform/open_file.h"
#include "wave/delta.h"
#include "wave/structure.h"
#include "wave/zvw_format.h"

namespace vexa::wave {

namespace {

// No block may claim more raw bytes than this, whatever its codec: a damaged length must not
// make the reader reserve more than a real recording's block ever holds.
constexpr uint64_t kMaxBlockRawLength = uint64_t{1} << 30;
// The LZ form has no structural limit on a match's length; this bounds its expansion.
constexpr uint64_t kMaxLzExpansion = 65536;
// Page bytes are read from the file in pieces of at most this size, so a damaged stored length
// fails at the end of the file instead of reserving its full claim first.
constexpr size_t kPageReadChunk = size_t{1} << 20;

constexpr std::string_view kUnreadable = "(unreadable)";
constexpr std::string_view kTimesOutOfOrder = "change times out of order";

std::unexpected<WaveError> bad() {
    return std::unexpected(invalid_database());
}

std::unexpected<WaveError> times_out_of_order() {
    return std::unexpected(invalid_data(fmt::format("{}: {}", kNotValidDatabase, kTimesOutOfOrder)));
}

std::unexpected<WaveError> out_of_memory() {
    return std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
}

std::unexpected<WaveError> trace_out_of_order(const WaveModel& model, uint32_t trace) {
    return std::unexpected(trace_order_error(model, trace));
}

bool is_time_order_error(const WaveError& e) {
    return e.message.ends_with(kTimesOutOfOrder);
}

bool spend(uint64_t& budget, uint64_t cost) {
    return spend_decode_budget(budget, cost);
}

uint64_t decode_budget_for(size_t file_size) {
    return kDecodedFloor + kDecodedPerFileByte * static_cast<uint64_t>(file_size);
}

// A count of items that take at least `min_bytes` each in what is left of the reader.
std::expected<uint64_t, WaveError> get_item_count(ByteReader& in, uint64_t min_bytes) {
    auto n = in.get_varint();
    if (!n) return std::unexpected(n.error());
    if (*n > in.remaining() / min_bytes) return bad();
    return *n;
}

std::expected<void, WaveError> skip_value(ByteReader& in, const TraceShape& shape) {
    switch (shape.kind) {
        case TraceKind::Logic:
            return in.skip(value_size(shape.kind, shape.width));
        case TraceKind::Real:
            return in.skip(8);
        case TraceKind::Text: {
            auto s = in.get_byte_string();
            if (!s) return std::unexpected(s.error());
            return {};
        }
        case TraceKind::Event:
            return {};
    }
    return {};
}

TraceKind trace_kind_from_byte(uint8_t b) {
    switch (b) {
        case 0:
            return TraceKind::Logic;
        case 1:
            return TraceKind::Real;
        case 2:
            return TraceKind::Text;
        default:
            return TraceKind::Event;
    }
}

// Text values must index the page's own strings; a damaged index would otherwise reach a
// lookup that treats it as a broken invariant.
bool text_indexes_valid(const TracePage& page) {
    const size_t n = page.strings.size();
    for (size_t at = 0; at + 4 <= page.values.size(); at += 4)
        if (load_u32(page.values.data() + at) >= n) return false;
    return true;
}

std::expected<void, WaveError> read_page_record(WaveReadState& st, ByteReader& in) {
    auto h = read_page_header(in, st.version, st.shapes);
    if (!h) return std::unexpected(h.error());
    WaveModel& model = st.db.model;
    // A trace's pages follow each other in time: a repeated or misplaced page is damage.
    const std::vector<PageInfo>& earlier = st.db.pages[h->trace];
    if (!earlier.empty() && h->first_time <= earlier.back().last_time)
        return trace_out_of_order(model, h->trace);
    const TraceShape shape = st.shapes[h->trace];
    const uint64_t decoded =
        uint64_t{h->count} * (8 + value_size(shape.kind, shape.width)) + h->raw_length;
    if (!spend(st.decode_budget, decoded)) return bad();
    auto unpacked =
        unpack_checked_block(st.decompressor, h->codec, in.rest(), h->raw_length, st.block);
    if (!unpacked) return std::unexpected(unpacked.error());
    auto page =
        decode_page(shape.kind, shape.width, h->count, h->first_time, h->last_time, st.block);
    if (!page) {
        if (is_time_order_error(page.error())) return trace_out_of_order(model, h->trace);
        return std::unexpected(page.error());
    }
    if (shape.kind == TraceKind::Text && !text_indexes_valid(*page)) return bad();

    model.end_time = std::max(model.end_time, h->last_time);
    append_page(model.traces[h->trace], std::move(*page));
    st.db.pages[h->trace].push_back(
        PageInfo{h->first_time, h->last_time, h->count, (h->flags & kPageFlagNonBinary) != 0});
    return {};
}

std::expected<void, WaveError> read_deltas_record(WaveReadState& st, ByteReader& in) {
    auto h = read_deltas_header(in);
    if (!h) return std::unexpected(h.error());
    if (!spend(st.decode_budget, h->raw_length)) return bad();
    auto unpacked =
        unpack_checked_block(st.decompressor, h->codec, in.rest(), h->raw_length, st.block);
    if (!unpacked) return std::unexpected(unpacked.error());
    WaveModel& model = st.db.model;
    model.end_time = std::max(model.end_time, h->last_time);
    append_delta_block(model.delta_index, st.block, h->first_time, h->last_time);
    return {};
}

}  // namespace

std::expected<void, WaveError> unpack_checked_block(BlockDecompressor& decompressor, uint8_t codec,
                                                    ByteSpan coded, uint64_t raw_length,
                                                    ByteBuf& out) {
    uint64_t bound = 0;
    switch (codec) {
        case static_cast<uint8_t>(BlockCodec::Stored):
            bound = coded.size();
            break;
        case static_cast<uint8_t>(BlockCodec::Zstd): {
            // The most the frame's blocks can produce, from their headers, not its own claim.
            const unsigned long long b = ZSTD_decompressBound(coded.data(), coded.size());
            if (b == ZSTD_CONTENTSIZE_ERROR) return bad();
            bound = b;
            break;
        }
        case static_cast<uint8_t>(BlockCodec::Lz):
            bound = coded.size() > kMaxBlockRawLength / kMaxLzExpansion
                        ? kMaxBlockRawLength
                        : coded.size() * kMaxLzExpansion;
            break;
        default:
            return bad();
    }
    if (raw_length > bound || raw_length > kMaxBlockRawLength) return bad();
    return decompressor.unpack_block(codec, coded, raw_length, out);
}

std::expected<WaveHeader, WaveError> parse_wave_header(ByteSpan bytes) {
    if (bytes.size() < kWaveMagic.size() ||
        !std::equal(kWaveMagic.begin(), kWaveMagic.end(), bytes.begin()) ||
        bytes.size() < kWaveHeaderSize)
        return bad();
    WaveHeader h;
    h.version = load_u32(bytes.data() + 8);
    if (h.version < kWaveMinVersion || h.version > kWaveMaxVersion)
        return std::unexpected(invalid_data(fmt::format(
            fmt::runtime(kWaveVersionMessage), h.version, kWaveMinVersion, kWaveMaxVersion)));
    h.model = new_wave_model();
    h.model.time_unit = load_u64(bytes.data() + 12);
    return h;
}

std::expected<WaveDb, WaveError> parse_wave_db(ByteSpan bytes) {
    try {
        auto header = parse_wave_header(bytes);
        if (!header) return std::unexpected(header.error());
        WaveReadState st;
        st.version = header->version;
        st.db.model = std::move(header->model);
        st.decode_budget = decode_budget_for(bytes.size());
        auto r = read_wave_records(st, bytes.subspan(kWaveHeaderSize));
        if (!r) return std::unexpected(r.error());
        if (!st.db.complete && st.db.synced_until) cut_wave_db(st.db, *st.db.synced_until);
        return std::move(st.db);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    } catch (const std::length_error&) {
        return out_of_memory();
    }
}

std::expected<WaveDb, WaveError> open_wave_db(const std::string& path) {
    try {
        auto bytes = platform::read_file(path);
        if (!bytes) return std::unexpected(WaveError{WaveErrorKind::Io, bytes.error().message});
        return parse_wave_db(
            ByteSpan(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}

WaveError trace_order_error(const WaveModel& model, uint32_t trace) {
    return invalid_data(fmt::format("{}: the changes of {} go back in time", kNotValidDatabase,
                                    trace_label(model, trace)));
}

bool spend_decode_budget(uint64_t& budget, uint64_t cost) {
    if (cost > budget) return false;
    budget -= cost;
    return true;
}

std::string trace_label(const WaveModel& model, uint32_t trace) {
    for (const WaveVar& var : model.vars) {
        if (var.trace != trace) continue;
        std::vector<std::string_view> parts{var.name};
        for (std::optional<uint32_t> row = var.scope; row && *row != 0 && *row < model.scopes.size();
             row = model.scopes[*row].parent)
            parts.push_back(model.scopes[*row].name);
        std::string path;
        for (size_t i = parts.size(); i-- > 0;) {
            path += parts[i];
            if (i > 0) path += '.';
        }
        return path;
    }
    return fmt::format("trace {}", trace);
}

void cut_wave_db(WaveDb& db, uint64_t time) {
    WaveModel& model = db.model;
    for (uint32_t i = 0; i < model.traces.size(); ++i) {
        Trace& t = model.traces[i];
        const auto keep = static_cast<size_t>(
            std::lower_bound(t.times.begin(), t.times.end(), time) - t.times.begin());
        size_t drop = t.times.size() - keep;
        if (drop == 0) continue;
        t.times.resize(keep);
        t.values.resize(keep * value_size(t));
        t.tail_count = 0;
        if (i >= db.pages.size()) continue;
        std::vector<PageInfo>& pages = db.pages[i];
        while (drop > 0 && !pages.empty()) {
            PageInfo& last = pages.back();
            if (last.count <= drop) {
                drop -= last.count;
                pages.pop_back();
            } else {
                last.count -= static_cast<uint32_t>(drop);
                last.last_time = t.times.back();
                drop = 0;
            }
        }
    }
    model.end_time = time;
}

std::expected<size_t, WaveError> read_wave_records(WaveReadState& st, ByteSpan bytes) {
    size_t off = 0;
    for (;;) {
        if (bytes.size() - off < kRecordFrameSize) return off;
        const uint8_t kind = bytes[off];
        const uint32_t len = load_u32(bytes.data() + off + 1);
        if (len > bytes.size() - off - kRecordFrameSize) return off;  // cut off at the end
        ByteReader in(bytes.subspan(off + kRecordFrameSize, len));
        const size_t next = off + kRecordFrameSize + len;

        switch (kind) {
            case static_cast<uint8_t>(WaveRecordKind::Design): {
                auto r = read_design_record(st, in);
                if (!r) return std::unexpected(r.error());
                break;
            }
            case static_cast<uint8_t>(WaveRecordKind::Page): {
                auto r = read_page_record(st, in);
                if (!r) return std::unexpected(r.error());
                break;
            }
            case static_cast<uint8_t>(WaveRecordKind::End): {
                auto t = in.get_u64();
                if (!t) return std::unexpected(t.error());
                st.db.model.end_time = std::max(st.db.model.end_time, *t);
                st.db.complete = true;
                return next;
            }
            case static_cast<uint8_t>(WaveRecordKind::Index):
                if (len == kSyncPayloadSize &&
                    std::equal(kSyncMagic.begin(), kSyncMagic.end(), in.rest().begin())) {
                    const uint64_t t = load_u64(in.rest().data() + kSyncMagic.size());
                    // Sync points only move forward; an older one is damage.
                    if (st.db.synced_until && t < *st.db.synced_until) return bad();
                    st.db.synced_until = t;
                }
                break;
            case static_cast<uint8_t>(WaveRecordKind::Structure):
                // A damaged structure is dropped; the recording itself stays readable.
                (void)read_structure_record(st.db.model, in.rest());
                break;
            case static_cast<uint8_t>(WaveRecordKind::Deltas): {
                auto r = read_deltas_record(st, in);
                if (!r) return std::unexpected(r.error());
                break;
            }
            default:
                return bad();
        }
        off = next;
    }
}

std::expected<void, WaveError> read_design_record(WaveReadState& st, ByteReader& in) {
    // A second Design record would declare traces that the pages read so far do not know.
    if (st.have_design) return bad();
    WaveModel& model = st.db.model;

    auto date = in.get_string();
    if (!date) return std::unexpected(date.error());
    auto version = in.get_string();
    if (!version) return std::unexpected(version.error());
    model.date = std::move(*date);
    model.version = std::move(*version);

    // Rows after the root: parent, name and kind take at least 3 bytes.
    auto scope_count = in.get_varint();
    if (!scope_count) return std::unexpected(scope_count.error());
    const uint64_t rows = *scope_count == 0 ? 0 : *scope_count - 1;
    if (rows > in.remaining() / 3) return bad();
    model.scopes.reserve(model.scopes.size() + rows);
    for (uint64_t r = 0; r < rows; ++r) {
        auto parent = in.get_varint();
        if (!parent) return std::unexpected(parent.error());
        if (*parent >= model.scopes.size()) return bad();
        auto name = in.get_string();
        if (!name) return std::unexpected(name.error());
        auto kind = in.get_string();
        if (!kind) return std::unexpected(kind.error());
        add_scope(model, static_cast<uint32_t>(*parent), *name, *kind);
    }

    // Traces: kind byte and width take at least 2 bytes.
    auto trace_count = get_item_count(in, 2);
    if (!trace_count) return std::unexpected(trace_count.error());
    if (*trace_count > std::numeric_limits<uint32_t>::max()) return bad();
    model.traces.reserve(*trace_count);
    st.shapes.reserve(*trace_count);
    for (uint64_t t = 0; t < *trace_count; ++t) {
        auto kind = in.get_u8();
        if (!kind) return std::unexpected(kind.error());
        auto width = in.get_varint();
        if (!width) return std::unexpected(width.error());
        if (*width > std::numeric_limits<uint32_t>::max()) return bad();
        const TraceShape shape{trace_kind_from_byte(*kind), static_cast<uint32_t>(*width)};
        st.shapes.push_back(shape);
        add_trace(model, shape.kind, shape.width);
    }
    st.db.pages.assign(*trace_count, {});

    // Variables: scope, trace, name and type take at least 4 bytes.
    auto var_count = get_item_count(in, 4);
    if (!var_count) return std::unexpected(var_count.error());
    model.vars.reserve(*var_count);
    for (uint64_t v = 0; v < *var_count; ++v) {
        auto scope = in.get_varint();
        if (!scope) return std::unexpected(scope.error());
        auto trace = in.get_varint();
        if (!trace) return std::unexpected(trace.error());
        if (*scope >= model.scopes.size() || *trace >= *trace_count) return bad();
        auto name = in.get_string();
        if (!name) return std::unexpected(name.error());
        auto type = in.get_string();
        if (!type) return std::unexpected(type.error());
        add_var(model, static_cast<uint32_t>(*scope), *name, *type, static_cast<uint32_t>(*trace));
    }

    if (st.version >= 5) {
        auto flags = in.get_varint();
        if (!flags) return std::unexpected(flags.error());
        if (*flags & 1) model.delta_index.recorded = true;
    }
    st.have_design = true;
    return {};
}

std::expected<PageHeader, WaveError> read_page_header(ByteReader& in, uint32_t version,
                                                      std::span<const TraceShape> shapes) {
    PageHeader h;
    auto trace = in.get_u32();
    if (!trace) return std::unexpected(trace.error());
    if (*trace >= shapes.size()) return bad();
    h.trace = *trace;
    auto count = in.get_u32();
    if (!count) return std::unexpected(count.error());
    h.count = *count;
    auto first = in.get_u64();
    if (!first) return std::unexpected(first.error());
    h.first_time = *first;
    auto last = in.get_u64();
    if (!last) return std::unexpected(last.error());
    h.last_time = *last;
    auto flags = in.get_u8();
    if (!flags) return std::unexpected(flags.error());
    h.flags = *flags;
    const TraceShape& shape = shapes[h.trace];

    if (version >= 4) {
        h.last_value_begin = in.pos();
        if (auto r = skip_value(in, shape); !r) return std::unexpected(r.error());
        h.last_value_end = in.pos();
        const size_t summary = (h.flags & kPageFlagIntSummary)    ? 32
                               : (h.flags & kPageFlagRealSummary) ? 16
                                                                  : 0;
        h.summary_begin = in.pos();
        if (auto r = in.skip(summary); !r) return std::unexpected(r.error());
        auto gaps = in.get_varint();
        if (!gaps) return std::unexpected(gaps.error());
        if (*gaps > (h.count == 0 ? 0 : h.count - 1)) return bad();
        uint64_t previous = 0;
        for (uint64_t g = 0; g < *gaps; ++g) {
            auto index = in.get_varint();
            if (!index) return std::unexpected(index.error());
            auto offset = in.get_varint();
            if (!offset) return std::unexpected(offset.error());
            auto gap = in.get_varint();
            if (!gap) return std::unexpected(gap.error());
            const std::size_t value_begin = in.pos();
            if (auto r = skip_value(in, shape); !r) return std::unexpected(r.error());
            uint64_t time = 0;
            uint64_t end = 0;
            if (*index > std::numeric_limits<uint32_t>::max() || *index + 1 >= h.count ||
                (g > 0 && *index <= previous) ||
                __builtin_add_overflow(h.first_time, *offset, &time) ||
                __builtin_add_overflow(time, *gap, &end) || end > h.last_time)
                return bad();
            previous = *index;
            h.gaps.push_back(PageHeader::Gap{static_cast<uint32_t>(*index), time, end, value_begin,
                                             in.pos()});
        }
        auto largest = in.get_varint();
        if (!largest) return std::unexpected(largest.error());
        h.gap_floor = *largest;
    }

    auto raw = in.get_varint();
    if (!raw) return std::unexpected(raw.error());
    h.raw_length = *raw;
    if (version >= 3) {
        auto codec = in.get_u8();
        if (!codec) return std::unexpected(codec.error());
        h.codec = *codec;
    } else {
        h.codec = static_cast<uint8_t>(BlockCodec::Lz);
    }
    if (h.count == 0 || h.last_time < h.first_time) return bad();
    if (h.count > kMaxPageChanges) return bad();
    // Every change takes at least one byte of time delta in the block, and no more than a
    // varint and its value; text pages also hold their strings.
    if (h.count > h.raw_length) return bad();
    if (shape.kind != TraceKind::Text &&
        h.raw_length > uint64_t{h.count} * (kMaxVarintBytes + value_size(shape.kind, shape.width)))
        return bad();
    return h;
}

std::expected<TracePage, WaveError> decode_page(TraceKind kind, uint32_t width, uint32_t count,
                                                uint64_t first_time, uint64_t last_time,
                                                ByteSpan block) {
    ByteReader in(block);
    if (count > in.remaining()) return bad();
    TracePage page;
    page.times.resize(count);
    uint64_t time = first_time;
    for (uint32_t i = 0; i < count; ++i) {
        auto delta = in.get_varint();
        if (!delta) return std::unexpected(delta.error());
        if (__builtin_add_overflow(time, *delta, &time) || time > last_time)
            return times_out_of_order();
        page.times[i] = time;
    }
    if (count > 0 && time != last_time) return times_out_of_order();

    const uint64_t size = value_size(kind, width);
    const uint64_t total = size * count;
    if (total > in.remaining()) return bad();
    auto values = in.get_bytes(static_cast<size_t>(total));
    if (!values) return std::unexpected(values.error());
    page.values.assign(values->begin(), values->end());
    uint8_t* v = page.values.data();
    for (size_t j = size; j < total; ++j) v[j] ^= v[j - size];

    if (kind == TraceKind::Text) {
        auto m = in.get_count();
        if (!m) return std::unexpected(m.error());
        page.strings.reserve(*m, 0);
        for (uint64_t s = 0; s < *m; ++s) {
            auto text = in.get_string();
            if (!text) return std::unexpected(text.error());
            page.strings.push_back(*text);
        }
    }
    return page;
}

std::expected<DeltasHeader, WaveError> read_deltas_header(ByteReader& in) {
    DeltasHeader h;
    auto first = in.get_u64();
    if (!first) return std::unexpected(first.error());
    auto last = in.get_u64();
    if (!last) return std::unexpected(last.error());
    auto steps = in.get_u32();
    if (!steps) return std::unexpected(steps.error());
    auto raw = in.get_varint();
    if (!raw) return std::unexpected(raw.error());
    auto codec = in.get_u8();
    if (!codec) return std::unexpected(codec.error());
    h.first_time = *first;
    h.last_time = *last;
    h.step_count = *steps;
    h.raw_length = *raw;
    h.codec = *codec;
    if (h.last_time < h.first_time || h.step_count == 0) return bad();
    return h;
}

void record_first_error(PageSource& source, const std::string& message) {
    std::lock_guard lock(source.error_mutex);
    if (!source.first_error) source.first_error = fmt::format("{}: {}", source.label, message);
}

namespace {

TracePage placeholder_page(TraceKind kind, uint32_t width, uint64_t first_time, uint64_t last_time,
                           uint32_t count) {
    TracePage page;
    page.times.assign(count, first_time);
    if (count > 0) page.times.back() = last_time;
    const size_t size = value_size(kind, width);
    switch (kind) {
        case TraceKind::Logic:
            page.values.assign(size * count, 0x11);
            break;
        case TraceKind::Real:
            page.values.resize(size * count);
            for (uint32_t i = 0; i < count; ++i)
                store_u64(page.values.data() + size_t{i} * 8, 0x7ff8000000000000ull);
            break;
        case TraceKind::Text:
            page.values.assign(size * count, 0);
            page.strings.push_back(kUnreadable);
            break;
        case TraceKind::Event:
            break;
    }
    return page;
}

BlockDecompressor& page_decompressor() {
    thread_local BlockDecompressor d;
    return d;
}

class PlatformPageFile final : public PageFile {
public:
    explicit PlatformPageFile(platform::ReadFile file) : file_(std::move(file)) {}

    std::optional<std::string> read_at(uint64_t offset, std::span<uint8_t> out) const override {
        auto done = file_.read_at(offset, out);
        if (done) return std::nullopt;
        return std::move(done.error().message);
    }
    std::optional<uint64_t> length() const override {
        auto n = file_.size();
        if (!n) return std::nullopt;
        return *n;
    }

private:
    platform::ReadFile file_;
};

}  // namespace

namespace {

// The page, or the text of why it cannot be read.
std::expected<TracePage, std::string> read_one_page(PageSource& source, TraceKind kind,
                                                    uint32_t width, const PageLocation& location,
                                                    uint64_t first_time, uint64_t last_time,
                                                    uint32_t count) {
    if (!source.file) return std::unexpected(std::string(kNotValidDatabase));
    // A block may not decode to far more than its stored bytes could hold.
    if (location.raw_length >
        kDecodedFloor + kDecodedPerFileByte * uint64_t{location.stored_length})
        return std::unexpected(std::string(kNotValidDatabase));
    ByteBuf stored;
    size_t done = 0;
    while (done < location.stored_length) {
        const size_t piece = std::min<size_t>(kPageReadChunk, location.stored_length - done);
        stored.resize(done + piece);
        if (auto err =
                source.file->read_at(location.offset + done, std::span(stored.data() + done, piece)))
            return std::unexpected(std::move(*err));
        done += piece;
    }
    ByteBuf raw;
    auto unpacked = unpack_checked_block(page_decompressor(), location.codec, stored,
                                         location.raw_length, raw);
    if (!unpacked) return std::unexpected(std::move(unpacked.error().message));
    // The summary (count, first and last time) is what the block must hold: any block that does
    // not decode to exactly that is one of another number of changes.
    auto page = decode_page(kind, width, count, first_time, last_time, raw);
    if (!page) return std::unexpected(std::string(kBlockCountMismatch));
    if (kind == TraceKind::Text && !text_indexes_valid(*page))
        return std::unexpected(std::string(kNotValidDatabase));
    return std::move(*page);
}

}  // namespace

TracePage load_page(PageSource& source, TraceKind kind, uint32_t width,
                    const PageLocation& location, uint64_t first_time, uint64_t last_time,
                    uint32_t count) {
    std::string message;
    try {
        auto page = read_one_page(source, kind, width, location, first_time, last_time, count);
        if (page) return std::move(*page);
        message = std::move(page.error());
    } catch (const std::bad_alloc&) {
        message = std::string(kWaveOutOfMemory);
    } catch (const std::length_error&) {
        message = std::string(kWaveOutOfMemory);
    }
    record_first_error(source, message);
    return placeholder_page(kind, width, first_time, last_time, count);
}

namespace {

class MemoryPageFile final : public PageFile {
public:
    explicit MemoryPageFile(ByteBuf bytes) : bytes_(std::move(bytes)) {}

    std::optional<std::string> read_at(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset > bytes_.size() || bytes_.size() - offset < out.size())
            return std::string("unexpected end of file");
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return std::nullopt;
    }
    std::optional<uint64_t> length() const override { return bytes_.size(); }

private:
    ByteBuf bytes_;
};

}  // namespace

std::unique_ptr<PageFile> memory_page_file(ByteBuf bytes) {
    return std::make_unique<MemoryPageFile>(std::move(bytes));
}

TraceValue header_value(const TraceShape& shape, ByteSpan stored) {
    switch (shape.kind) {
        case TraceKind::Logic:
            return TraceValue::of_bytes(stored, shape.width);
        case TraceKind::Real:
            return TraceValue::of_real(stored.size() == 8 ? std::bit_cast<double>(load_u64(stored.data()))
                                                          : 0.0);
        case TraceKind::Text: {
            auto v = decode_varint(stored);
            if (!v || v->second > stored.size()) return TraceValue::of_text({});
            ByteSpan text = stored.subspan(v->second);
            return TraceValue::of_text(
                std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        }
        case TraceKind::Event:
            return TraceValue::none();
    }
    return TraceValue::none();
}

std::expected<std::unique_ptr<PageFile>, WaveError> open_page_file(const std::string& path) {
    auto file = platform::ReadFile::open(path);
    if (!file) return std::unexpected(io_error_from_errno(file.error().sys_errno));
    return std::unique_ptr<PageFile>(std::make_unique<PlatformPageFile>(std::move(*file)));
}

std::expected<std::shared_ptr<PageSource>, WaveError> open_page_source(const std::string& path,
                                                                       std::string label) {
    auto file = open_page_file(path);
    if (!file) return std::unexpected(file.error());
    auto source = std::make_shared<PageSource>();
    source->label = std::move(label);
    source->file = std::move(*file);
    source->load = &load_page;
    return source;
}

}  // namespace vexa::wave
