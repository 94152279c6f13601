// Lazy opening of a database: summaries at open, pages on demand, a capped page cache.
#include "wave/wave_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "wave/delta.h"
#include "wave/delta_read.h"
#include "wave/reader.h"
#include "wave/tests/model_compare.h"
#include "wave/tests/zvw_builder.h"
#include "wave/writer.h"
#include "wave/zvw_format.h"

namespace vexa::wave {
namespace {

using testing::expect_same_model;


WaveModel declared() {
    WaveModel m = new_wave_model();
    const uint32_t top = add_scope(m, 0, "top", "entity");
    add_var(m, top, "fast", "std_logic", add_trace(m, TraceKind::Logic, 1));
    add_var(m, top, "bus", "std_logic_vector", add_trace(m, TraceKind::Logic, 12));
    add_var(m, top, "r", "real", add_trace(m, TraceKind::Real, 0));
    add_var(m, top, "state", "state_t", add_trace(m, TraceKind::Text, 0));
    enable_delta_recording(m);
    return m;
}

// Many pages per trace, sync points, delta blocks.
ByteBuf recording(uint64_t steps) {
    WaveModel m = declared();
    ByteBuf bytes;
    auto w = create_wave_writer(std::make_unique<testing::ByteSink>(&bytes), m);
    EXPECT_TRUE(w.has_value());
    std::vector<uint8_t> scratch;
    for (uint64_t t = 0; t < steps; ++t) {
        if (t % 3000 == 1) flush_all_pages(*w, m, t);
        begin_delta_cycle(*m.deltas, t, 0);
        const uint8_t v = t % 2 ? 0x30 : 0x20;
        if (push_change(m.traces[0], t, {&v, 1})) note_change(*m.deltas, 0, false);
        if (t % 3 == 0) {
            std::vector<uint8_t> codes(12);
            for (size_t i = 0; i < codes.size(); ++i) codes[i] = ((t >> i) & 1) ? 3 : 2;
            push_logic_change(m.traces[1], t, codes, scratch);
        }
        if (t % 7 == 0) {
            const double r = static_cast<double>(t) / 8;
            push_change(m.traces[2], t, std::span(reinterpret_cast<const uint8_t*>(&r), 8));
        }
        if (t % 11 == 0) push_text_change(m.traces[3], t, "s" + std::to_string(t % 5));
        for (uint32_t i = 0; i < 4; ++i) flush_trace_pages(*w, m, i, t);
    }
    EXPECT_TRUE(finish_wave_writer(*w, m, steps).has_value());
    return bytes;
}

std::shared_ptr<PageSource> memory_source(const ByteBuf& bytes) {
    auto source = std::make_shared<PageSource>();
    source->label = "mem.zvw";
    source->file = memory_page_file(bytes);
    source->load = &load_page;
    return source;
}

TEST(WaveFile, OpensWithSummariesOnlyAndReadsPagesOnDemand) {
    const ByteBuf bytes = recording(20000);
    auto whole = parse_wave_db(bytes);
    ASSERT_TRUE(whole.has_value()) << whole.error().message;
    auto source = memory_source(bytes);
    auto db = open_wave_file(source, bytes.size());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_TRUE(db->complete);
    EXPECT_EQ(db->model.end_time, whole->model.end_time);
    EXPECT_EQ(source->decoded_size.load(), 0u);  // nothing decoded by the open
    ASSERT_GT(db->model.traces[0].paged->slots.size(), 3u);

    expect_same_model(whole->model, db->model);
    // Delta blocks too stay in the file until they are asked for.
    const DeltaIndex& deltas = db->model.delta_index;
    ASSERT_EQ(deltas.blocks.size(), whole->model.delta_index.blocks.size());
    ASSERT_GT(deltas.blocks.size(), 1u);
    for (size_t i = 0; i < deltas.blocks.size(); ++i) {
        EXPECT_TRUE(deltas.blocks[i].bytes.empty());
        EXPECT_EQ(deltas.blocks[i].first_time, whole->model.delta_index.blocks[i].first_time);
        EXPECT_EQ(deltas.blocks[i].last_time, whole->model.delta_index.blocks[i].last_time);
    }
    for (size_t i = deltas.blocks.size(); i-- > 0;) EXPECT_EQ(*delta_block_bytes(deltas, i), whole->model.delta_index.blocks[i].bytes);
    // Read through the cache: the index keeps none of them, the cache the last four.
    for (const DeltaIndexEntry& e : deltas.blocks) EXPECT_TRUE(e.bytes.empty());
    EXPECT_LE(deltas.cache->raw.size(), kDeltaCacheBlocks);
    EXPECT_EQ(*delta_block_bytes(deltas, 0), whole->model.delta_index.blocks[0].bytes);
    EXPECT_FALSE(source->first_error.has_value());
    EXPECT_GT(source->decoded_size.load(), 0u);

    // Everything can be dropped and read again.
    trim_page_cache(db->model, 0);
    EXPECT_EQ(source->decoded_size.load(), 0u);
    for (const Trace& t : db->model.traces)
        if (t.paged) EXPECT_EQ(t.paged->loaded_pages.load(), 0u);
    expect_same_model(whole->model, db->model);
}

TEST(WaveFile, TrimmingUnloadsTheLeastRecentlyUsedPagesFirst) {
    const ByteBuf bytes = recording(20000);
    auto source = memory_source(bytes);
    auto db = open_wave_file(source, bytes.size());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    const PagedTrace& fast = *db->model.traces[0].paged;
    ASSERT_GE(fast.slots.size(), 4u);
    // Pages 1, 3 and 2 are used at clocks 1, 2 and 3.
    const size_t order[] = {1, 3, 2};
    uint64_t sizes[3];
    for (size_t k = 0; k < 3; ++k) {
        trim_page_cache(db->model, UINT64_MAX);
        sizes[k] = decoded_page_size(touch_page(fast, order[k]));
    }
    const uint64_t total = sizes[0] + sizes[1] + sizes[2];
    ASSERT_EQ(source->decoded_size.load(), total);
    // Over the budget by one byte: oldest first until three quarters of it remain.
    const uint64_t budget = total - 1;
    trim_page_cache(db->model, budget);
    uint64_t left = total;
    for (size_t k = 0; k < 3; ++k) {
        const bool unloaded = left > budget / 4 * 3;
        if (unloaded) left -= sizes[k];
        EXPECT_EQ(fast.slots[order[k]] == nullptr, unloaded) << "page " << order[k];
    }
    EXPECT_TRUE(fast.slots[order[2]]);  // the newest stays
    EXPECT_EQ(source->decoded_size.load(), left);
    // An unloaded page is read again on its next use.
    EXPECT_EQ(trace_time_at(db->model.traces[0], fast.starts[order[0]] + 5),
              fast.first_times[order[0]] + 5);
}

TEST(WaveFile, AnUnfinishedFileIsScannedAndEndsAtItsLastSyncPoint) {
    const ByteBuf bytes = recording(20000);
    for (size_t n : {bytes.size() - 21, bytes.size() * 3 / 4, bytes.size() / 2, size_t{200}}) {
        ByteBuf prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        auto whole = parse_wave_db(prefix);
        ASSERT_TRUE(whole.has_value()) << n;
        auto db = open_wave_file(memory_source(prefix), prefix.size());
        ASSERT_TRUE(db.has_value()) << n << ": " << db.error().message;
        EXPECT_FALSE(db->complete);
        EXPECT_EQ(db->synced_until, whole->synced_until);
        EXPECT_EQ(db->model.end_time, whole->model.end_time);
        // Before the sync point the two readers agree change by change.
        for (size_t i = 0; i < whole->model.traces.size(); ++i) {
            const Trace& want = whole->model.traces[i];
            const Trace& got = db->model.traces[i];
            ASSERT_EQ(trace_len(got), trace_len(want));
            for (uint64_t j = 0; j < trace_len(want); ++j) {
                ASSERT_EQ(trace_time_at(got, j), trace_time_at(want, j));
                ASSERT_TRUE(trace_value_at(got, j) == trace_value_at(want, j));
            }
        }
    }
}

ByteBuf sync_record(uint64_t time) {
    ByteBuf p(kSyncMagic.begin(), kSyncMagic.end());
    put_u64(p, time);
    return p;
}

// A killed recording: the last pages of two traces run past the last sync point, one page
// starts after it, and the file ends inside a record.
TEST(WaveFile, APageRunningPastTheLastSyncPointIsCutThere) {
    using namespace testing;
    DesignSpec d;
    d.scopes = {{0, "top", "entity"}};
    d.traces = {{static_cast<uint8_t>(TraceKind::Logic), 2},
                {static_cast<uint8_t>(TraceKind::Text), 0}};
    d.vars = {{1, 0, "bus", "std_logic_vector"}, {1, 1, "state", "state_t"}};
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(d));
    f.record(WaveRecordKind::Index, sync_record(0));
    PageSpec bus;
    bus.width = 2;
    bus.times = {0, 10, 20, 30, 40};
    bus.values = {0x22, 0x23, 0x32, 0x33, 0x22};
    f.record(WaveRecordKind::Page, page_payload(bus));
    PageSpec state;
    state.trace = 1;
    state.kind = TraceKind::Text;
    state.times = {5, 28};
    state.values = {0, 0, 0, 0, 1, 0, 0, 0};
    state.strings = {"idle", "busy"};
    f.record(WaveRecordKind::Page, page_payload(state));
    f.record(WaveRecordKind::Index, sync_record(25));
    PageSpec later;
    later.width = 2;
    later.times = {50, 60};
    later.values = {0x33, 0x22};
    f.record(WaveRecordKind::Page, page_payload(later));
    f.bytes.resize(f.bytes.size() - 3);

    auto whole = parse_wave_db(f.bytes);
    ASSERT_TRUE(whole.has_value()) << whole.error().message;
    auto source = memory_source(f.bytes);
    auto db = open_wave_file(source, f.bytes.size());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_FALSE(db->complete);
    EXPECT_EQ(db->synced_until, std::optional<uint64_t>(25));
    EXPECT_EQ(db->model.end_time, 25u);
    const PagedTrace& paged = *db->model.traces[0].paged;
    ASSERT_EQ(paged.first_times.size(), 1u);
    EXPECT_EQ(paged.last_times[0], 20u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const Trace& b = db->model.traces[0];
        ASSERT_EQ(trace_len(b), 3u);
        EXPECT_EQ(trace_time_at(b, 2), 20u);
        const uint8_t last[] = {0x32};
        EXPECT_TRUE(trace_value_at(b, 2) == TraceValue::of_bytes(last, 2));
        const Trace& t = db->model.traces[1];
        ASSERT_EQ(trace_len(t), 1u);
        EXPECT_EQ(trace_value_at(t, 0).text, "idle");
        expect_same_model(whole->model, db->model);
        trim_page_cache(db->model, 0);  // the cut holds when the pages are read again
    }
    EXPECT_FALSE(source->first_error.has_value());
}

TEST(WaveFile, ADamagedDeltaBlockIsReportedWhenItIsRead) {
    const ByteBuf bytes = recording(9000);
    auto whole = parse_wave_db(bytes);
    ASSERT_TRUE(whole.has_value());
    auto probe = open_wave_file(memory_source(bytes), bytes.size());
    ASSERT_TRUE(probe.has_value());
    ASSERT_GE(probe->model.delta_index.blocks.size(), 2u);
    // The first block's coded bytes are overwritten; the open does not read them.
    ByteBuf damaged = bytes;
    const DeltaBlockPlace at = *probe->model.delta_index.blocks[0].place;
    std::fill_n(damaged.begin() + static_cast<std::ptrdiff_t>(at.offset), at.stored_length, 0xEE);
    auto source = memory_source(damaged);
    auto db = open_wave_file(source, damaged.size());
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_FALSE(source->first_error.has_value());
    const DeltaIndex& deltas = db->model.delta_index;
    EXPECT_TRUE(delta_block_bytes(deltas, 0)->empty());
    ASSERT_TRUE(source->first_error.has_value());
    EXPECT_EQ(*source->first_error, "mem.zvw: not a valid waveform database");
    EXPECT_EQ(*delta_block_bytes(deltas, 1), whole->model.delta_index.blocks[1].bytes);
    // Through the cached reader: the block reads as no steps, named as the delta cycles' block.
    auto fresh_source = memory_source(damaged);
    auto fresh = open_wave_file(fresh_source, damaged.size());
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(delta_block(fresh->model.delta_index, 0, fresh->model)->steps.empty());
    EXPECT_FALSE(delta_block(fresh->model.delta_index, 1, fresh->model)->steps.empty());
    EXPECT_EQ(first_read_error(fresh->model), "mem.zvw: the delta cycles of a time step: not a valid waveform database");
}

// A block that does not hold what its summary says reads as a page of unknown values, and the
// database's first read error says why.
TEST(WaveFile, ABlockOfAnotherChangeCountIsASubstitutePage) {
    const ByteBuf bytes = recording(9000);
    for (uint32_t trace : {1u, 2u, 3u}) {
        auto source = memory_source(bytes);
        auto db = open_wave_file(source, bytes.size());
        ASSERT_TRUE(db.has_value());
        const PagedTrace& p = *db->model.traces[trace].paged;
        const uint32_t count = static_cast<uint32_t>(p.starts[1] - p.starts[0]);
        TracePage page = source->load(*source, p.kind, p.width, p.page_infos[0], p.first_times[0], p.last_times[0],
                                      count + 1);
        ASSERT_EQ(page.size(), count + 1);
        EXPECT_EQ(page.times.front(), p.first_times[0]);
        EXPECT_EQ(page.times.back(), p.last_times[0]);
        const TraceValue v = page_value(p.kind, p.width, p.value_size, page, 0);
        if (p.kind == TraceKind::Logic) {
            EXPECT_EQ(v.bytes[0], 0x11);
        } else if (p.kind == TraceKind::Real) {
            EXPECT_TRUE(std::isnan(v.real));
        } else if (p.kind == TraceKind::Text) {
            EXPECT_EQ(page.strings[0], "(unreadable)");
        }
        EXPECT_EQ(first_read_error(*db), "mem.zvw: a block holds another number of changes than its summary says");
    }
}

TEST(WaveFile, DamagedIndexEntriesFailTheOpen) {
    const ByteBuf bytes = recording(9000);
    const uint64_t index_at = load_u64(bytes.data() + bytes.size() - 8);
    // The first page entry's offset field points past the file.
    ByteBuf damaged = bytes;
    const size_t entry = index_at + 5 + 1;  // after the page count varint
    const size_t prefix = damaged[entry];
    store_u64(damaged.data() + entry + 1 + prefix, bytes.size());
    auto db = open_wave_file(memory_source(damaged), damaged.size());
    ASSERT_FALSE(db.has_value());
    EXPECT_EQ(db.error().kind, WaveErrorKind::InvalidData);
}

}  // namespace
}  // namespace vexa::wave

namespace vexa::wave {
namespace {

namespace growing {

// A file a writer is still appending to: reads see the first `visible` bytes.
class GrowingFile final : public PageFile {
public:
    GrowingFile(const ByteBuf* bytes, const size_t* visible) : bytes_(bytes), visible_(visible) {}
    std::optional<std::string> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (offset > *visible_ || *visible_ - offset < out.size()) return std::string("unexpected end of file");
        std::copy_n(bytes_->begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return std::nullopt;
    }
    std::optional<std::uint64_t> length() const override { return *visible_; }

private:
    const ByteBuf* bytes_;
    const size_t* visible_;
};

void expect_same_traces(const WaveFileDb& got, const WaveFileDb& want, size_t cut) {
    ASSERT_EQ(got.model.traces.size(), want.model.traces.size()) << cut;
    EXPECT_EQ(got.model.end_time, want.model.end_time) << cut;
    for (size_t i = 0; i < want.model.traces.size(); ++i) {
        const Trace& w = want.model.traces[i];
        const Trace& g = got.model.traces[i];
        ASSERT_EQ(trace_len(g), trace_len(w)) << cut << " trace " << i;
        for (uint64_t j = 0; j < trace_len(w); ++j) {
            ASSERT_EQ(trace_time_at(g, j), trace_time_at(w, j)) << cut << " " << i << "/" << j;
            ASSERT_TRUE(trace_value_at(g, j) == trace_value_at(w, j)) << cut << " " << i << "/" << j;
        }
    }
    const DeltaIndex& gd = got.model.delta_index;
    const DeltaIndex& wd = want.model.delta_index;
    ASSERT_EQ(gd.blocks.size(), wd.blocks.size()) << cut;
    for (size_t b = 0; b < wd.blocks.size(); ++b) {
        ASSERT_EQ(*delta_block_bytes(gd, b), *delta_block_bytes(wd, b)) << cut << " block " << b;
    }
    // The steps' delta cycles read the same, at sampled steps of every block.
    for (size_t b = 0; b < wd.blocks.size(); ++b) {
        auto steps = delta_block(wd, b, want.model);
        for (size_t k = 0; k < steps->steps.size(); k += 97) {
            const uint64_t t = steps->steps[k].time;
            ASSERT_EQ(read_step_deltas(got.model, t), read_step_deltas(want.model, t)) << cut << " at " << t;
            ASSERT_EQ(next_delta_time(got.model, t), next_delta_time(want.model, t));
            ASSERT_EQ(previous_delta_time(got.model, t), previous_delta_time(want.model, t));
        }
    }
}

}  // namespace growing

// A recording cut anywhere, opened, then grown to its full length and refreshed until complete,
// reads the same as the whole file opened at once.
TEST(WaveFile, AGrowingFileRefreshedToTheEndEqualsAWholeOpen) {
    const ByteBuf bytes = recording(9000);
    auto whole = open_wave_file(memory_source(bytes), bytes.size());
    ASSERT_TRUE(whole.has_value());
    ASSERT_TRUE(whole->complete);
    std::vector<size_t> cuts;
    for (size_t at = kWaveHeaderSize; at + kRecordFrameSize <= bytes.size();
         at += kRecordFrameSize + load_u32(bytes.data() + at + 1))
        cuts.push_back(at);
    ASSERT_GT(cuts.size(), 20u);
    std::mt19937_64 rng(76);
    for (int i = 0; i < 200; ++i) cuts.push_back(kWaveHeaderSize + rng() % (bytes.size() - kWaveHeaderSize));
    for (size_t cut : cuts) {
        size_t visible = cut;
        auto source = std::make_shared<PageSource>();
        source->label = "grow.zvw";
        source->file = std::make_unique<growing::GrowingFile>(&bytes, &visible);
        source->load = &load_page;
        auto db = open_wave_file(source, visible);
        ASSERT_TRUE(db.has_value()) << cut << ": " << db.error().message;
        // Read some pages while the file is short, so that cut pages are decoded and dropped.
        for (const Trace& t : db->model.traces)
            if (trace_len(t) > 1) (void)trace_value_at(t, trace_len(t) - 2);
        visible = cut + (bytes.size() - cut) / 2;
        auto mid = refresh_wave_file(*db);
        ASSERT_TRUE(mid.has_value()) << cut << ": " << mid.error().message;
        for (const Trace& t : db->model.traces)
            if (trace_len(t) > 0) (void)trace_value_at(t, trace_len(t) - 1);
        visible = bytes.size();
        for (int k = 0; k < 3 && !db->complete; ++k) ASSERT_TRUE(refresh_wave_file(*db).has_value());
        ASSERT_TRUE(db->complete) << cut;
        EXPECT_EQ(db->next_offset, bytes.size()) << cut;
        EXPECT_FALSE(*refresh_wave_file(*db));
        growing::expect_same_traces(*db, *whole, cut);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(WaveFile, DeleteOnDropRemovesTheNameAtOnce) {
    const ByteBuf bytes = recording(2000);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vexa-drop-" + std::to_string(::getpid()) + ".zvw")).string();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    auto db = open_wave_file(path, true);
    ASSERT_TRUE(db.has_value());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(db->path, path);
    // Pages still read through the open descriptor.
    const Trace& fast = db->model.traces[0];
    EXPECT_EQ(trace_time_at(fast, trace_len(fast) / 2), trace_len(fast) / 2);
    EXPECT_EQ(first_read_error(*db), std::nullopt);
    auto kept = open_wave_file("/nonexistent/vexa.zvw");
    ASSERT_FALSE(kept.has_value());
}

// The reads over pages equal brute force over the same changes read whole.
TEST(WaveFile, TraceReadsEqualBruteForce) {
    const ByteBuf bytes = recording(9000);
    auto whole = parse_wave_db(bytes);
    ASSERT_TRUE(whole.has_value());
    auto source = memory_source(bytes);
    auto db = open_wave_file(source, bytes.size());
    ASSERT_TRUE(db.has_value());
    std::mt19937_64 rng(7);
    uint64_t total = 0;
    for (size_t i = 0; i < whole->model.traces.size(); ++i) {
        const Trace& want = whole->model.traces[i];
        const Trace& got = db->model.traces[i];
        ASSERT_TRUE(got.paged);
        const PagedTrace& paged = *got.paged;
        total += trace_len(want);
        std::vector<uint64_t> times(trace_len(want));
        for (uint64_t j = 0; j < times.size(); ++j) times[j] = trace_time_at(want, j);
        auto brute = [&](uint64_t t) -> std::optional<uint64_t> {
            auto it = std::upper_bound(times.begin(), times.end(), t);
            if (it == times.begin()) return std::nullopt;
            return static_cast<uint64_t>(it - times.begin()) - 1;
        };
        // for_each_change over the whole trace, and over a range ending inside a page, reads
        // no page into the cache.
        const uint64_t before = source->decoded_size.load();
        uint64_t visited = 0;
        bool same = true;
        for_each_change(paged, 0, times.size(), [&](uint64_t t, const TraceValue& v) {
            same = same && t == times[visited] && v == trace_value_at(want, visited);
            ++visited;
        });
        EXPECT_TRUE(same) << i;
        EXPECT_EQ(visited, times.size());
        uint64_t partial = 0;
        const uint64_t from = times.size() / 3, to = from + 5;
        for_each_change(paged, from, to, [&](uint64_t, const TraceValue&) { ++partial; });
        EXPECT_EQ(partial, 5u);
        for_each_change(paged, to, to, [&](uint64_t, const TraceValue&) { ++partial; });
        EXPECT_EQ(partial, 5u);
        EXPECT_EQ(source->decoded_size.load(), before);
        for (int k = 0; k < 300; ++k) {
            const uint64_t t = k < 4 ? std::vector<uint64_t>{0, paged.first_times[0], paged.first_times.back() - 1,
                                                             times.back() + 3}[k]
                                     : rng() % (times.back() + 10);
            EXPECT_EQ(trace_index_at(got, t), brute(t)) << i << " at " << t;
            const double resolution = static_cast<double>(rng() % 64);
            ChangeLookup c = change_index_at(got, t, resolution);
            if (c.kind == ChangeLookup::Kind::Dense) {
                auto p = page_summaries_in(got, t, t);
                ASSERT_FALSE(p.empty());
                EXPECT_GT(resolution, static_cast<double>(paged.gap_floors[std::upper_bound(
                                          paged.first_times.begin(), paged.first_times.end(), t) -
                                      paged.first_times.begin() - 1]));
            } else if (auto b = brute(t)) {
                EXPECT_EQ(c, (ChangeLookup{ChangeLookup::Kind::At, *b})) << i << " at " << t;
            } else {
                EXPECT_EQ(c.kind, ChangeLookup::Kind::None);
            }
            const uint64_t t1 = t + rng() % 500;
            std::vector<PageSummary> want_pages;
            for (size_t p = 0; p < paged.first_times.size(); ++p) {
                const bool holds_start = paged.first_times[p] <= t &&
                                         (p + 1 == paged.first_times.size() || paged.first_times[p + 1] > t);
                const bool starts_inside = paged.first_times[p] > t && paged.first_times[p] <= t1;
                const bool first_before_all = t < paged.first_times[0] && p == 0 && paged.first_times[0] <= t1;
                if (holds_start || starts_inside || first_before_all)
                    want_pages.push_back(*page_summary_at(got, paged.starts[p]));
            }
            EXPECT_EQ(page_summaries_in(got, t, t1), want_pages) << i << " at " << t;
        }
    }
    EXPECT_EQ(total_change_count(db->model), total);
    EXPECT_EQ(total_change_count(whole->model), total);
}

}  // namespace
}  // namespace vexa::wave
