#include "wave/wave_file.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/check.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "wave/codec.h"
#include "wave/delta.h"
#include "wave/delta_read.h"
#include "wave/reader.h"
#include "wave/structure.h"
#include "wave/zvw_format.h"

namespace vexa::wave {

namespace {

constexpr size_t kChunk = size_t{1} << 20;
// No page prefix in an Index entry is longer than this (text values may be long).
constexpr uint64_t kMaxPrefix = uint64_t{1} << 24;

std::unexpected<WaveError> bad() {
    return std::unexpected(invalid_database());
}

std::unexpected<WaveError> read_error(const std::string& message) {
    return std::unexpected(WaveError{WaveErrorKind::Io, message});
}

// Sequential reads through a buffer, from a start offset up to a limit.
class ChunkReader {
public:
    ChunkReader(const PageFile& file, uint64_t offset, uint64_t limit)
        : file_(file), offset_(offset), limit_(limit) {}

    uint64_t offset() const { return offset_ - (buf_.size() - pos_); }

    // The next n bytes; they stay valid until the next call.
    std::expected<ByteSpan, WaveError> take(uint64_t n) {
        if (n > limit_ - offset()) return bad();
        if (buf_.size() - pos_ < n) {
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
            pos_ = 0;
            const uint64_t want = std::max<uint64_t>(n - buf_.size(),
                                                     std::min<uint64_t>(kChunk, limit_ - offset_));
            const size_t have = buf_.size();
            buf_.resize(have + want);
            if (auto err = file_.read_at(offset_, std::span(buf_.data() + have, want)))
                return read_error(*err);
            offset_ += want;
        }
        ByteSpan out(buf_.data() + pos_, n);
        pos_ += n;
        return out;
    }

    std::expected<uint64_t, WaveError> varint() {
        // A varint takes at most 10 bytes; fewer when the limit is near.
        const uint64_t n = std::min<uint64_t>(kMaxVarintBytes, limit_ - offset());
        auto bytes = take(n);
        if (!bytes) return std::unexpected(bytes.error());
        auto v = decode_varint(*bytes);
        if (!v) return std::unexpected(v.error());
        pos_ -= n - v->second;
        return v->first;
    }

private:
    const PageFile& file_;
    uint64_t offset_;  // where the buffer's end lies in the file
    uint64_t limit_;
    ByteBuf buf_;
    size_t pos_ = 0;
};

std::expected<ByteBuf, WaveError> read_bytes(const PageFile& file, uint64_t offset, uint64_t n) {
    ByteBuf out;
    uint64_t done = 0;
    while (done < n) {
        const uint64_t piece = std::min<uint64_t>(kChunk, n - done);
        out.resize(done + piece);
        if (auto err = file.read_at(offset + done, std::span(out.data() + done, piece)))
            return read_error(*err);
        done += piece;
    }
    return out;
}

// The payload of the record at `offset`, which must be of `kind` and end within `size`.
std::expected<ByteBuf, WaveError> read_record_at(const PageFile& file, uint64_t size,
                                                 uint64_t offset, WaveRecordKind kind) {
    if (offset > size || size - offset < kRecordFrameSize) return bad();
    uint8_t head[kRecordFrameSize];
    if (auto err = file.read_at(offset, head)) return read_error(*err);
    const uint32_t len = load_u32(head + 1);
    if (head[0] != static_cast<uint8_t>(kind) || len > size - offset - kRecordFrameSize)
        return bad();
    return read_bytes(file, offset + kRecordFrameSize, len);
}

}  // namespace

// A page read while scanning, added once the sync point after it is known.
struct ScannedPage {
    PageHeader header;
    ByteBuf prefix;
    uint64_t block_offset = 0;
    uint64_t block_length = 0;
};

struct WaveScanState {
    WaveReadState st;
    std::vector<uint64_t> last_page_time;  // per trace, while pages are added
    std::vector<bool> has_page;
    std::vector<ScannedPage> pending;               // held back: at or after the sync point
    std::vector<std::optional<ScannedPage>> cut;    // per trace: its last page, shown cut
    uint64_t scanned_size = 0;                      // the file length the budget was given for
};

namespace {

struct Opening {
    WaveFileDb& db;
    WaveScanState& s;
};

std::expected<void, WaveError> start_traces(Opening& o) {
    WaveModel& model = o.db.model;
    o.s.last_page_time.assign(model.traces.size(), 0);
    o.s.has_page.assign(model.traces.size(), false);
    o.s.cut.assign(model.traces.size(), std::nullopt);
    return {};
}

std::expected<void, WaveError> read_design(Opening& o, ByteSpan payload) {
    ByteReader in(payload);
    if (auto r = read_design_record(o.s.st, in); !r) return r;
    o.db.model = std::move(o.s.st.db.model);
    return start_traces(o);
}

// A page that stays in the file: the header parsed from `prefix`, its block at `block_offset`.
std::expected<void, WaveError> add_page(Opening& o, const PageHeader& h, ByteSpan prefix,
                                        uint64_t block_offset, uint64_t block_length) {
    if (block_length > std::numeric_limits<uint32_t>::max() ||
        h.raw_length > std::numeric_limits<uint32_t>::max())
        return bad();
    WaveModel& model = o.db.model;
    if (h.trace >= model.traces.size() || h.trace >= o.s.has_page.size()) return bad();
    if (o.s.has_page[h.trace] && h.first_time <= o.s.last_page_time[h.trace])
        return std::unexpected(trace_order_error(model, h.trace));
    o.s.has_page[h.trace] = true;
    o.s.last_page_time[h.trace] = h.last_time;
    model.end_time = std::max(model.end_time, h.last_time);
    const TraceShape& shape = o.s.st.shapes[h.trace];
    const TraceValue last =
        header_value(shape, prefix.subspan(h.last_value_begin, h.last_value_end - h.last_value_begin));
    PageLocation at{block_offset, static_cast<uint32_t>(block_length),
                    static_cast<uint32_t>(h.raw_length), h.codec};
    // A trace gets its paged part with its first page: many signals never change.
    Trace& trace = model.traces[h.trace];
    if (!trace.paged) trace.paged = make_paged_trace(trace.kind, trace.width, o.db.source);
    PagedTrace& paged = *trace.paged;
    add_paged_page(paged, at, h.first_time, h.last_time, h.count, last);
    for (const PageHeader::Gap& g : h.gaps)
        add_paged_gap(paged, GapEntry{g.time, g.next_time, g.index},
                      header_value(shape, prefix.subspan(g.value_begin, g.value_end - g.value_begin)));
    ValueSummary summary;
    if (o.s.st.version >= 4 && (h.flags & kPageFlagIntSummary) && h.summary_begin + 32 <= prefix.size()) {
        const uint8_t* p = prefix.data() + h.summary_begin;
        summary.kind = ValueSummary::Kind::Integer;
        summary.unsigned_min = load_u64(p);
        summary.unsigned_max = load_u64(p + 8);
        summary.signed_min = static_cast<int64_t>(load_u64(p + 16));
        summary.signed_max = static_cast<int64_t>(load_u64(p + 24));
    } else if (o.s.st.version >= 4 && (h.flags & kPageFlagRealSummary) &&
               h.summary_begin + 16 <= prefix.size()) {
        const uint8_t* p = prefix.data() + h.summary_begin;
        summary.kind = ValueSummary::Kind::Real;
        summary.real_min = std::bit_cast<double>(load_u64(p));
        summary.real_max = std::bit_cast<double>(load_u64(p + 8));
    }
    set_last_page_summary(paged, h.flags & 1, summary, h.gap_floor);
    return {};
}

// A Deltas block stays in the file until it is asked for.
std::expected<void, WaveError> add_deltas(Opening& o, const DeltasHeader& h, uint64_t block_offset,
                                          uint64_t block_length) {
    if (block_length > std::numeric_limits<uint32_t>::max() ||
        h.raw_length > std::numeric_limits<uint32_t>::max())
        return bad();
    WaveModel& model = o.db.model;
    model.end_time = std::max(model.end_time, h.last_time);
    append_delta_block(model.delta_index, {}, h.first_time, h.last_time);
    model.delta_index.blocks.back().place =
        DeltaBlockPlace{block_offset, static_cast<uint32_t>(block_length),
                        static_cast<uint32_t>(h.raw_length), h.codec};
    model.delta_index.source = o.db.source;
    return {};
}

// Through the End record's Index. False when the file has no usable End record.
std::expected<bool, WaveError> open_by_index(Opening& o, uint64_t size) {
    const PageFile& file = *o.db.source->file;
    if (size < kWaveHeaderSize + 2 * kRecordFrameSize + kEndPayloadSize + 1) return false;
    uint8_t end[kRecordFrameSize + kEndPayloadSize];
    const uint64_t end_at = size - sizeof end;
    if (auto err = file.read_at(end_at, end)) return read_error(*err);
    const uint64_t index_at = load_u64(end + kRecordFrameSize + 8);
    if (end[0] != static_cast<uint8_t>(WaveRecordKind::End) ||
        load_u32(end + 1) != kEndPayloadSize || index_at < kWaveHeaderSize || index_at >= end_at)
        return false;

    auto design = read_record_at(file, size, kWaveHeaderSize, WaveRecordKind::Design);
    if (!design) return std::unexpected(design.error());
    if (auto r = read_design(o, *design); !r) return std::unexpected(r.error());
    const uint64_t after_design = kWaveHeaderSize + kRecordFrameSize + design->size();
    if (o.s.st.version >= 5 && after_design + kRecordFrameSize <= size) {
        uint8_t kind = 0;
        if (auto err = file.read_at(after_design, std::span(&kind, 1))) return read_error(*err);
        if (kind == static_cast<uint8_t>(WaveRecordKind::Structure)) {
            auto structure =
                read_record_at(file, size, after_design, WaveRecordKind::Structure);
            if (!structure) return std::unexpected(structure.error());
            (void)read_structure_record(o.db.model, *structure);
        }
    }

    uint8_t head[kRecordFrameSize];
    if (auto err = file.read_at(index_at, head)) return read_error(*err);
    const uint32_t index_len = load_u32(head + 1);
    if (head[0] != static_cast<uint8_t>(WaveRecordKind::Index) ||
        index_len > end_at - index_at - kRecordFrameSize)
        return bad();
    ChunkReader in(file, index_at + kRecordFrameSize, index_at + kRecordFrameSize + index_len);
    for (int part = 0; part < (o.s.st.version >= 5 ? 2 : 1); ++part) {
        auto count = in.varint();
        if (!count) return std::unexpected(count.error());
        for (uint64_t i = 0; i < *count; ++i) {
            auto p = in.varint();
            if (!p) return std::unexpected(p.error());
            if (*p > kMaxPrefix) return bad();
            auto entry = in.take(*p + 12);
            if (!entry) return std::unexpected(entry.error());
            ByteSpan prefix = entry->first(*p);
            const uint64_t at = load_u64(entry->data() + *p);
            const uint32_t n = load_u32(entry->data() + *p + 8);
            if (n < *p || at > size || size - at < uint64_t{n} + kRecordFrameSize) return bad();
            ByteReader pin(prefix);
            if (part == 0) {
                auto h = read_page_header(pin, o.s.st.version, o.s.st.shapes);
                if (!h) return std::unexpected(h.error());
                if (auto r = add_page(o, *h, prefix, at + kRecordFrameSize + *p, n - *p); !r)
                    return std::unexpected(r.error());
            } else {
                auto h = read_deltas_header(pin);
                if (!h) return std::unexpected(h.error());
                if (auto r = add_deltas(o, *h, at + kRecordFrameSize + *p, n - *p); !r)
                    return std::unexpected(r.error());
            }
        }
    }
    o.db.model.end_time =
        std::max(o.db.model.end_time, load_u64(end + kRecordFrameSize));
    o.db.complete = true;
    o.db.next_offset = size;
    return true;
}

// Pages whose trace's last page was shown cut come back whole.
std::expected<void, WaveError> restore_cut_pages(Opening& o) {
    for (uint32_t t = 0; t < o.s.cut.size(); ++t) {
        if (!o.s.cut[t]) continue;
        PagedTrace& paged = *o.db.model.traces[t].paged;
        drop_last_paged_page(paged);
        o.s.has_page[t] = !paged.last_times.empty();
        o.s.last_page_time[t] = paged.last_times.empty() ? 0 : paged.last_times.back();
        ScannedPage p = std::move(*o.s.cut[t]);
        o.s.cut[t].reset();
        if (auto r = add_page(o, p.header, p.prefix, p.block_offset, p.block_length); !r) return r;
    }
    return {};
}

// A sync point at `time` (or the End record, without one): the pages held back before it are
// added, and a page running past it shows its changes before it.
std::expected<void, WaveError> commit_pages(Opening& o, std::optional<uint64_t> time) {
    if (auto r = restore_cut_pages(o); !r) return r;
    std::vector<ScannedPage> kept;
    std::vector<bool> added(o.db.model.traces.size(), false);
    for (ScannedPage& p : o.s.pending) {
        if (time && p.header.first_time >= *time) {
            kept.push_back(std::move(p));
            continue;
        }
        if (auto r = add_page(o, p.header, p.prefix, p.block_offset, p.block_length); !r) return r;
        added[p.header.trace] = true;
        if (time && p.header.last_time >= *time) o.s.cut[p.header.trace] = std::move(p);
    }
    o.s.pending = std::move(kept);
    for (uint32_t t = 0; t < added.size(); ++t) {
        if (!o.s.cut[t]) continue;
        if (!added[t]) {
            o.s.cut[t].reset();
            continue;
        }
        PagedTrace& paged = *o.db.model.traces[t].paged;
        cut_last_paged_page(paged, *time);
        if (!paged.last_page_trim) o.s.cut[t].reset();  // nothing was cut away
    }
    if (time) o.db.model.end_time = std::max(*time, o.db.synced_until.value_or(0));
    return {};
}

// Bounded reads of record headers: page and delta headers come through this window, and only a
// header longer than it is read whole.
constexpr uint64_t kScanWindow = uint64_t{64} << 10;

// Record by record from next_offset, up to the End record or the last whole record.
std::expected<bool, WaveError> scan_records(Opening& o, uint64_t size) {
    const PageFile& file = *o.db.source->file;
    if (size > o.s.scanned_size) {
        o.s.st.decode_budget += kDecodedPerFileByte * (size - o.s.scanned_size);
        o.s.scanned_size = size;
    }
    if (o.db.next_offset < kWaveHeaderSize) o.db.next_offset = kWaveHeaderSize;
    bool read_any = false;
    while (!o.db.complete) {
        const uint64_t at = o.db.next_offset;
        if (size < at || size - at < kRecordFrameSize) break;
        uint8_t head[kRecordFrameSize];
        if (auto err = file.read_at(at, head)) return read_error(*err);
        const uint8_t kind = head[0];
        const uint32_t len = load_u32(head + 1);
        if (len > size - at - kRecordFrameSize) break;  // cut off at the end
        const uint64_t body = at + kRecordFrameSize;
        switch (kind) {
            case static_cast<uint8_t>(WaveRecordKind::Design): {
                if (o.s.st.have_design) return bad();
                auto payload = read_bytes(file, body, len);
                if (!payload) return std::unexpected(payload.error());
                if (auto r = read_design(o, *payload); !r) return std::unexpected(r.error());
                break;
            }
            case static_cast<uint8_t>(WaveRecordKind::Structure): {
                auto payload = read_bytes(file, body, len);
                if (!payload) return std::unexpected(payload.error());
                (void)read_structure_record(o.db.model, *payload);
                break;
            }
            case static_cast<uint8_t>(WaveRecordKind::Page):
            case static_cast<uint8_t>(WaveRecordKind::Deltas): {
                if (!o.s.st.have_design) return bad();
                const bool page = kind == static_cast<uint8_t>(WaveRecordKind::Page);
                auto window = read_bytes(file, body, std::min<uint64_t>(len, kScanWindow));
                if (!window) return std::unexpected(window.error());
                for (int whole = 0; whole < 2; ++whole) {
                    ByteReader pin(*window);
                    if (page) {
                        auto h = read_page_header(pin, o.s.st.version, o.s.st.shapes);
                        if (h) {
                            o.s.pending.push_back({*h, ByteBuf(window->begin(), window->begin() + pin.pos()),
                                                   body + pin.pos(), len - pin.pos()});
                            break;
                        }
                        if (whole || window->size() == len) return std::unexpected(h.error());
                    } else {
                        auto h = read_deltas_header(pin);
                        if (h) {
                            if (auto r = add_deltas(o, *h, body + pin.pos(), len - pin.pos()); !r)
                                return std::unexpected(r.error());
                            break;
                        }
                        if (whole || window->size() == len) return std::unexpected(h.error());
                    }
                    window = read_bytes(file, body, len);
                    if (!window) return std::unexpected(window.error());
                }
                break;
            }
            case static_cast<uint8_t>(WaveRecordKind::Index): {
                if (len != kSyncPayloadSize) break;
                uint8_t sync[kSyncPayloadSize];
                if (auto err = file.read_at(body, sync)) return read_error(*err);
                if (!std::equal(kSyncMagic.begin(), kSyncMagic.end(), sync)) break;
                const uint64_t t = load_u64(sync + kSyncMagic.size());
                if (o.db.synced_until && t < *o.db.synced_until) return bad();
                if (auto r = commit_pages(o, t); !r) return std::unexpected(r.error());
                o.db.synced_until = t;
                break;
            }
            case static_cast<uint8_t>(WaveRecordKind::End): {
                if (len < 8) return bad();
                uint8_t end[8];
                if (auto err = file.read_at(body, end)) return read_error(*err);
                if (auto r = commit_pages(o, std::nullopt); !r) return std::unexpected(r.error());
                o.db.model.end_time = std::max(o.db.model.end_time, load_u64(end));
                o.db.complete = true;
                break;
            }
            default:
                return bad();
        }
        o.db.next_offset = body + len;
        read_any = true;
    }
    // Without any sync point every whole page shows.
    if (!o.db.complete && !o.db.synced_until && !o.s.pending.empty())
        if (auto r = commit_pages(o, std::nullopt); !r) return std::unexpected(r.error());
    if (!o.db.complete && o.db.synced_until) o.db.model.end_time = *o.db.synced_until;
    return read_any;
}

// The summaries stay for the database's life: no spare capacity.
void shrink(WaveModel& model) {
    for (Trace& t : model.traces) {
        if (!t.paged) continue;
        PagedTrace& p = *t.paged;
        p.starts.shrink_to_fit();
        p.first_times.shrink_to_fit();
        p.last_times.shrink_to_fit();
        p.page_infos.shrink_to_fit();
        p.last_values.shrink_to_fit();
        p.gap_offsets.shrink_to_fit();
        p.gaps.shrink_to_fit();
        p.gap_values.shrink_to_fit();
        p.flags.shrink_to_fit();
        p.summaries.shrink_to_fit();
        p.gap_floors.shrink_to_fit();
        p.slots.shrink_to_fit();
    }
}

std::expected<WaveFileDb, WaveError> open_whole(std::shared_ptr<PageSource> source, uint64_t size) {
    auto bytes = read_bytes(*source->file, 0, size);
    if (!bytes) return std::unexpected(bytes.error());
    auto whole = parse_wave_db(*bytes);
    if (!whole) return std::unexpected(whole.error());
    WaveFileDb db;
    db.model = std::move(whole->model);
    db.complete = whole->complete;
    db.synced_until = whole->synced_until;
    return db;
}

// The content of a block left in the file, or the reason it cannot be had.
std::expected<ByteBuf, WaveError> read_delta_block(const PageFile& file,
                                                   const DeltaBlockPlace& at) {
    // A block may not decode to far more than its stored bytes could hold.
    if (at.raw_length > kDecodedFloor + kDecodedPerFileByte * uint64_t{at.stored_length})
        return bad();
    auto coded = read_bytes(file, at.offset, at.stored_length);
    if (!coded) return std::unexpected(coded.error());
    thread_local BlockDecompressor decompressor;
    ByteBuf raw;
    if (auto r = unpack_checked_block(decompressor, at.codec, *coded, at.raw_length, raw); !r)
        return std::unexpected(r.error());
    return raw;
}

}  // namespace

std::expected<ByteBuf, WaveError> read_file_delta_block(const PageFile& file, const DeltaBlockPlace& at) {
    try {
        return read_delta_block(file, at);
    } catch (const std::bad_alloc&) {
        return std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
    }
}

std::shared_ptr<const ByteBuf> delta_block_bytes(const DeltaIndex& index, std::size_t i) {
    VEXA_CHECK(i < index.blocks.size(), "delta block index past the blocks");
    const DeltaIndexEntry& entry = index.blocks[i];
    // Kept in memory: shared without a copy, for as long as the index lives.
    if (!entry.place || !index.source || !index.source->file) return std::shared_ptr<const ByteBuf>(std::shared_ptr<void>(), &entry.bytes);
    DeltaBlockCache& cache = *index.cache;
    {
        std::lock_guard lock(cache.mutex);
        for (std::size_t k = 0; k < cache.raw.size(); ++k)
            if (cache.raw[k].first == i) {
                auto hit = cache.raw[k];
                cache.raw.erase(cache.raw.begin() + static_cast<std::ptrdiff_t>(k));
                cache.raw.insert(cache.raw.begin(), hit);
                return hit.second;
            }
    }
    auto bytes = std::make_shared<ByteBuf>();
    std::string message;
    try {
        auto raw = read_delta_block(*index.source->file, *entry.place);
        if (raw)
            *bytes = std::move(*raw);
        else
            message = raw.error().message;
    } catch (const std::bad_alloc&) {
        message = std::string(kWaveOutOfMemory);
    }
    if (!message.empty()) record_first_error(*index.source, message);
    std::lock_guard lock(cache.mutex);
    cache.raw.insert(cache.raw.begin(), {i, bytes});
    if (cache.raw.size() > kDeltaCacheBlocks) cache.raw.resize(kDeltaCacheBlocks);
    return bytes;
}

std::expected<WaveFileDb, WaveError> open_wave_file(std::shared_ptr<PageSource> source,
                                                    uint64_t size) {
    try {
        uint8_t header_bytes[kWaveHeaderSize];
        if (size < kWaveHeaderSize || source->file->read_at(0, header_bytes)) return bad();
        auto header = parse_wave_header(header_bytes);
        if (!header) return std::unexpected(header.error());
        if (header->version < 4) {
            auto db = open_whole(source, size);
            if (db) {
                db->version = header->version;
                db->source = std::move(source);  // kept for refreshes; its pages are none
                db->next_offset = size;
            }
            return db;
        }
        auto start = [&](WaveFileDb& db) {
            db = WaveFileDb{};
            db.version = header->version;
            db.source = source;
            db.next_offset = kWaveHeaderSize;
            db.scan = std::make_shared<WaveScanState>();
            db.scan->st.version = header->version;
            db.scan->st.db.model = new_wave_model();
            db.scan->st.db.model.time_unit = header->model.time_unit;
            db.scan->st.decode_budget = kDecodedFloor + kDecodedPerFileByte * size;
            db.scan->scanned_size = size;
        };
        WaveFileDb db;
        start(db);
        Opening o{db, *db.scan};
        auto by_index = open_by_index(o, size);
        if (!by_index) return std::unexpected(by_index.error());
        if (*by_index) {
            db.scan.reset();  // complete: nothing is read again
        } else {
            // Start over: nothing of a refused End record's file is kept.
            start(db);
            Opening fresh{db, *db.scan};
            if (auto r = scan_records(fresh, size); !r) return std::unexpected(r.error());
            if (!db.scan->st.have_design) {
                // Nothing but the header yet: an empty model of the file's time unit.
                db.model = new_wave_model();
                db.model.time_unit = db.scan->st.db.model.time_unit;
            }
        }
        shrink(db.model);
        return db;
    } catch (const std::bad_alloc&) {
        return std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
    } catch (const std::length_error&) {
        return std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
    }
}

std::expected<WaveFileDb, WaveError> open_wave_file(const std::string& path, bool delete_on_drop) {
    auto source = open_page_source(path, path);
    if (!source) return std::unexpected(source.error());
    (*source)->path = path;
    if (delete_on_drop) {
        // Reads go through the open descriptor: the name can go now.
        (*source)->delete_on_drop = true;
        (void)platform::remove_file(path);
    }
    auto size = (*source)->file->length();
    if (!size) return std::unexpected(WaveError{WaveErrorKind::Io, "cannot read the length of " + path});
    auto db = open_wave_file(std::move(*source), *size);
    if (db) db->path = path;
    return db;
}

std::expected<bool, WaveError> refresh_wave_file(WaveFileDb& db) {
    if (db.complete || !db.source || !db.source->file) return false;
    auto size = db.source->file->length();
    if (!size) return std::unexpected(WaveError{WaveErrorKind::Io, "cannot read the length of " + db.path});
    try {
        if (!db.scan) {
            // Read whole (older versions): read again when it grew.
            if (*size <= db.next_offset) return false;
            auto whole = open_whole(db.source, *size);
            if (!whole) return std::unexpected(whole.error());
            db.model = std::move(whole->model);
            db.complete = whole->complete;
            db.synced_until = whole->synced_until;
            db.next_offset = *size;
            return true;
        }
        Opening o{db, *db.scan};
        auto read = scan_records(o, *size);
        if (db.complete) db.scan.reset();
        return read;
    } catch (const std::bad_alloc&) {
        return std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
    } catch (const std::length_error&) {
        return std::unexpected(WaveError{WaveErrorKind::Other, std::string(kWaveOutOfMemory)});
    }
}

std::optional<std::string> first_read_error(const WaveModel& model) {
    const PageSource* source = model.delta_index.source.get();
    for (const Trace& t : model.traces)
        if (!source && t.paged && t.paged->source) source = t.paged->source.get();
    if (!source) return std::nullopt;
    std::lock_guard lock(const_cast<PageSource*>(source)->error_mutex);
    return source->first_error;
}

std::optional<std::string> first_read_error(const WaveFileDb& db) {
    if (db.source) {
        std::lock_guard lock(db.source->error_mutex);
        return db.source->first_error;
    }
    return first_read_error(db.model);
}

}  // namespace vexa::wave
