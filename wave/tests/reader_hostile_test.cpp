// Damaged and crafted databases: bounded memory, times that go back, sync points, prefixes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wave/codec.h"
#include "wave/reader.h"
#include "wave/tests/zvw_builder.h"
#include "wave/writer.h"

namespace vexa::wave {
namespace {

using namespace vexa::wave::testing;

DesignSpec two_traces(uint64_t width0 = 1) {
    DesignSpec d;
    d.scopes = {{0, "top", "entity"}, {1, "u1", "block"}};
    d.traces = {{0, width0}, {3, 0}};
    d.vars = {{2, 0, "clk", "std_logic"}, {1, 1, "tick", "event"}};
    return d;
}

// A Page record whose block is a zstd frame of `raw` zero bytes, claiming `count` changes.
ByteBuf bomb_page(uint32_t count, uint64_t raw) {
    ByteBuf p;
    put_u32(p, 0);
    put_u32(p, count);
    put_u64(p, 0);
    put_u64(p, 0);
    put_u8(p, 0);
    put_u8(p, 0x22);  // last value
    put_varint(p, 0);
    put_varint(p, 0);
    put_varint(p, raw);
    put_u8(p, static_cast<uint8_t>(BlockCodec::Zstd));
    put_raw(p, zstd_rle_frame(raw));
    return p;
}

TEST(HostileFile, CraftedPagesFailWithoutDecodingTheirClaims) {
    struct Case {
        const char* what;
        uint64_t width;
        uint32_t count;
        uint64_t raw;
    };
    const Case cases[] = {
        {"10^8 changes in 1 GiB", 1, 100'000'000, uint64_t{1} << 30},
        {"more changes than a page holds", 1, kMaxPageChanges + 1, 64 * 1024},
        {"one huge value", uint64_t{1} << 31, 1, uint64_t{1} << 30},
    };
    for (const Case& c : cases) {
        FileBuilder f;
        f.record(WaveRecordKind::Design, design_payload(two_traces(c.width)));
        for (int i = 0; i < 4; ++i) f.record(WaveRecordKind::Page, bomb_page(c.count, c.raw));
        EXPECT_LT(f.bytes.size(), 150'000u) << c.what;
        auto db = parse_wave_db(f.bytes);
        ASSERT_FALSE(db.has_value()) << c.what;
        EXPECT_EQ(db.error().kind, WaveErrorKind::InvalidData) << c.what;
    }
}

TEST(HostileFile, ATraceWhosePagesGoBackIsNamed) {
    auto page = [](std::vector<uint64_t> times) {
        PageSpec p;
        p.trace = 0;
        p.width = 1;
        p.times = std::move(times);
        for (size_t i = 0; i < p.times.size(); ++i) p.values.push_back(i % 2 ? 0x30 : 0x20);
        return p;
    };
    struct Case {
        const char* what;
        std::vector<PageSpec> pages;
    };
    PageSpec wraps = page({10, 5, 20});  // a delta that wraps round to an earlier time
    wraps.first = 10;
    wraps.last = 20;
    const Case cases[] = {
        {"duplicated page", {page({0, 10, 20}), page({0, 10, 20})}},
        {"overlapping page", {page({0, 10, 20}), page({15, 30})}},
        {"page at the previous page's last time", {page({0, 10, 20}), page({20, 30})}},
        {"wrapping delta", {wraps}},
    };
    for (const Case& c : cases) {
        FileBuilder f;
        f.record(WaveRecordKind::Design, design_payload(two_traces()));
        for (const PageSpec& p : c.pages) f.record(WaveRecordKind::Page, page_payload(p));
        auto db = parse_wave_db(f.bytes);
        ASSERT_FALSE(db.has_value()) << c.what;
        EXPECT_EQ(db.error().kind, WaveErrorKind::InvalidData) << c.what;
        EXPECT_EQ(db.error().message,
                  "not a valid waveform database: the changes of top.u1.clk go back in time")
            << c.what;
    }
    // Pages that follow each other are read.
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(two_traces()));
    f.record(WaveRecordKind::Page, page_payload(page({0, 10, 20})));
    f.record(WaveRecordKind::Page, page_payload(page({21, 30})));
    auto db = parse_wave_db(f.bytes);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(trace_len(db->model.traces[0]), 5u);
}

TEST(HostileFile, SyncPointsOnlyMoveForward) {
    auto sync = [](uint64_t t) {
        ByteBuf p(kSyncMagic.begin(), kSyncMagic.end());
        put_u64(p, t);
        return p;
    };
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(two_traces()));
    f.record(WaveRecordKind::Index, sync(50));
    f.record(WaveRecordKind::Index, sync(40));
    EXPECT_FALSE(parse_wave_db(f.bytes).has_value());
}

// A recording with a sync point every 100 time units and pages cut by size in between.
ByteBuf small_recording(WaveModel& twin) {
    auto build = [] {
        WaveModel m = new_wave_model();
        const uint32_t top = add_scope(m, 0, "top", "entity");
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t t = add_trace(m, TraceKind::Logic, 1);
            add_var(m, top, "s" + std::to_string(i), "std_logic", t);
        }
        return m;
    };
    twin = build();
    WaveModel m = build();
    ByteBuf bytes;
    auto w = create_wave_writer(std::make_unique<testing::ByteSink>(&bytes), m, false);
    EXPECT_TRUE(w.has_value());
    for (uint64_t t = 0; t < 600; ++t) {
        if (t % 100 == 0 && t > 0) flush_all_pages(*w, m, t);
        for (uint32_t i = 0; i < 3; ++i) {
            if (t % (i + 1) != 0) continue;  // s0 every step, s1 every 2nd, s2 every 3rd
            const uint8_t v = static_cast<uint8_t>(((t / (i + 1)) % 2) ? 0x30 : 0x20);
            push_change(m.traces[i], t, {&v, 1});
            push_change(twin.traces[i], t, {&v, 1});
            flush_trace_pages(*w, m, i, t);
        }
    }
    EXPECT_TRUE(finish_wave_writer(*w, m, 600).has_value());
    return bytes;
}

TEST(HostileFile, EveryPrefixOfARecordingOpensAsItsStart) {
    WaveModel full;
    const ByteBuf bytes = small_recording(full);
    size_t incomplete = 0;
    for (size_t n = kWaveHeaderSize; n <= bytes.size(); ++n) {
        auto db = parse_wave_db(ByteSpan(bytes).first(n));
        ASSERT_TRUE(db.has_value()) << n << ": " << db.error().message;
        if (db->complete) {
            EXPECT_EQ(db->model.end_time, 600u);
            continue;
        }
        ++incomplete;
        if (db->model.traces.empty()) continue;  // cut inside the Design record
        ASSERT_EQ(db->model.traces.size(), 3u);
        const uint64_t end = db->synced_until.value_or(UINT64_MAX);
        if (db->synced_until) {
            EXPECT_EQ(db->model.end_time, end) << n;
        }
        for (uint32_t i = 0; i < 3; ++i) {
            const Trace& got = db->model.traces[i];
            const Trace& want = full.traces[i];
            uint64_t before = 0;
            while (before < trace_len(want) && trace_time_at(want, before) < end) ++before;
            // Up to the sync point a trace is whole.
            ASSERT_EQ(trace_len(got), db->synced_until ? before : 0) << n << " trace " << i;
            for (uint64_t j = 0; j < trace_len(got); ++j) {
                ASSERT_EQ(trace_time_at(got, j), trace_time_at(want, j));
                ASSERT_TRUE(trace_value_at(got, j) == trace_value_at(want, j));
            }
        }
    }
    EXPECT_GT(incomplete, 100u);
}

}  // namespace
}  // namespace vexa::wave
