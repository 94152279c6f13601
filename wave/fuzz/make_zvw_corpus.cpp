// Writes the seed files of the .zvw fuzz corpus into the folder it is given.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "wave/tests/zvw_builder.h"
#include "wave/writer.h"

namespace {

using namespace vexa::wave;
using namespace vexa::wave::testing;


// A recording of every trace kind with delta cycles, flushed now and then.
ByteBuf recording() {
    WaveModel m = new_wave_model();
    const uint32_t top = add_scope(m, 0, "top", "entity");
    const uint32_t bus = add_trace(m, TraceKind::Logic, 3);
    const uint32_t real = add_trace(m, TraceKind::Real, 0);
    const uint32_t text = add_trace(m, TraceKind::Text, 0);
    const uint32_t ev = add_trace(m, TraceKind::Event, 0);
    add_var(m, top, "bus", "std_logic_vector", bus);
    add_var(m, top, "r", "real", real);
    add_var(m, top, "state", "state_t", text);
    add_var(m, top, "tick", "event", ev);
    enable_delta_recording(m);
    ByteBuf bytes;
    auto w = create_wave_writer(std::make_unique<testing::ByteSink>(&bytes), m);
    if (!w) std::abort();
    std::vector<uint8_t> scratch;
    for (uint64_t t = 0; t < 40; ++t) {
        if (t % 10 == 5) flush_all_pages(*w, m, t);
        begin_delta_cycle(*m.deltas, t, 0);
        std::vector<uint8_t> codes = {static_cast<uint8_t>(t % 9), 2, 3};
        push_logic_change(m.traces[bus], t, codes, scratch);
        const double r = static_cast<double>(t) / 4;
        push_change(m.traces[real], t, std::span(reinterpret_cast<const uint8_t*>(&r), 8));
        push_text_change(m.traces[text], t, t % 3 ? "idle" : "busy");
        push_change(m.traces[ev], t, {});
        for (uint32_t i = 0; i < 4; ++i) flush_trace_pages(*w, m, i, t);
    }
    if (!finish_wave_writer(*w, m, 40)) std::abort();
    return bytes;
}

DesignSpec one_logic(uint64_t width) {
    DesignSpec d;
    d.scopes = {{0, "top", "entity"}};
    d.traces = {{0, width}};
    d.vars = {{1, 0, "s", "std_logic"}};
    return d;
}

ByteBuf bomb(uint64_t width, uint32_t count, uint64_t raw) {
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(one_logic(width)));
    ByteBuf p;
    put_u32(p, 0);
    put_u32(p, count);
    put_u64(p, 0);
    put_u64(p, 0);
    put_u8(p, 0);
    put_u8(p, 0x22);
    put_varint(p, 0);
    put_varint(p, 0);
    put_varint(p, raw);
    put_u8(p, 2);
    put_raw(p, zstd_rle_frame(raw));
    f.record(WaveRecordKind::Page, p);
    return std::move(f.bytes);
}

PageSpec page(std::vector<uint64_t> times) {
    PageSpec p;
    p.width = 1;
    p.times = std::move(times);
    for (size_t i = 0; i < p.times.size(); ++i) p.values.push_back(i % 2 ? 0x30 : 0x20);
    return p;
}

ByteBuf pages(const std::vector<PageSpec>& list, uint32_t version = 5) {
    FileBuilder f(version);
    f.record(WaveRecordKind::Design, design_payload(one_logic(1), version));
    for (const PageSpec& p : list) f.record(WaveRecordKind::Page, page_payload(p, version));
    return std::move(f.bytes);
}

// An unfinished file whose page runs past its last sync point.
ByteBuf past_sync() {
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(one_logic(1)));
    f.record(WaveRecordKind::Page, page_payload(page({0, 10, 20, 30})));
    ByteBuf sync(kSyncMagic.begin(), kSyncMagic.end());
    put_u64(sync, 25);
    f.record(WaveRecordKind::Index, sync);
    f.record(WaveRecordKind::Page, page_payload(page({40, 50})));
    f.bytes.resize(f.bytes.size() - 2);
    return std::move(f.bytes);
}

// A delta-recorded file with one delta block and no End record.
ByteBuf deltas() {
    DesignSpec d = one_logic(1);
    d.delta_flags = 1;
    FileBuilder f;
    f.record(WaveRecordKind::Design, design_payload(d));
    f.record(WaveRecordKind::Page, page_payload(page({40, 60})));
    const ByteBuf raw = {0, 1, 0, 1, 0, 0};
    f.record(WaveRecordKind::Deltas, deltas_payload(40, 60, 1, raw));
    return std::move(f.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_zvw_corpus <folder>\n");
        return 2;
    }
    const ByteBuf rec = recording();
    PageSpec wraps = page({10, 5, 20});
    wraps.first = 10;
    wraps.last = 20;
    const std::vector<std::pair<std::string, ByteBuf>> files = {
        {"recording.zvw", rec},
        {"recording-cut.zvw", ByteBuf(rec.begin(), rec.begin() + rec.size() / 2)},
        {"page-bomb.zvw", bomb(1, 100'000'000, 1 << 20)},
        {"wide-bomb.zvw", bomb(uint64_t{1} << 31, 1, 1 << 20)},
        {"duplicated-page.zvw", pages({page({0, 10, 20}), page({0, 10, 20})})},
        {"wrapping-delta.zvw", pages({wraps})},
        {"version2.zvw", pages({page({0, 3, 9}), page({12})}, 2)},
        {"page-past-sync.zvw", past_sync()},
        {"deltas.zvw", deltas()},
    };
    for (const auto& [name, bytes] : files) {
        const std::string path = std::string(argv[1]) + "/" + name;
        auto r = vexa::platform::write_file_atomic(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!r) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
