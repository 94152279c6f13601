// Figures of the value search, expression rows and image export, each beside a reference of the
// same run: a search step of 4,194,304 units beside a plain loop over the same changes; the
// stress-sized bus searched in a paged file with page skips and as a pattern; the steps an
// expression row over it takes to complete; a 1920 x 1080 PNG beside zlib at level 1; the SVG of
// 30 stress rows at fit (its size as a counter).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <random>

#ifdef VEXA_BENCH_ZLIB
#include <zlib.h>
#endif

#include "gui/look/theme.h"
#include "gui/png.h"
#include "gui/toolkit/painter.h"
#include "gui/vhdl_demo.h"
#include "gui/wave_view/derived.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/export.h"
#include "gui/wave_view/search.h"
#include "wave/trace_pages.h"
#include "wave/wave_file.h"
#include "wave/paths.h"
#include "wave/writer.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

// One 32-bit bus of 5,000,000 random values (never A5A5A5A5) at 5 ticks apart, in memory.
wave::WaveModel make_bus() {
    return [] {
        wave::WaveModel model = wave::new_wave_model();
        const uint32_t top = wave::add_scope(model, 0, "tb", "entity");
        wave::add_var(model, top, "bus[31:0]", "", wave::add_trace(model, wave::TraceKind::Logic, 32));
        std::vector<uint8_t> scratch, codes(32);
        std::mt19937 rng(5);
        for (uint64_t i = 0; i < 5000000; ++i) {
            uint32_t v = rng() & 0x7FFFFFFF;
            for (int b = 0; b < 32; ++b) codes[b] = (v >> (31 - b)) & 1 ? wave::kLogic1 : wave::kLogic0;
            wave::push_logic_change(model.traces[0], i * 5, codes, scratch);
        }
        model.end_time = 25000000;
        return model;
    }();
}

wave::WaveModel& bus_model() {
    static wave::WaveModel m = make_bus();
    return m;
}

// The same bus in a database file, opened paged.
wave::WaveFileDb& bus_file() {
    static wave::WaveFileDb db = [] {
        const fs::path path = fs::temp_directory_path() / ("vexa-bench-search-" + std::to_string(::getpid()) + ".zvw");
        wave::WaveModel model = make_bus();
        auto w = wave::create_wave_writer(path.string(), model);
        for (uint32_t t = 0; t < model.traces.size(); ++t) wave::send_trace_changes(*w, model, t);
        (void)wave::finish_wave_writer(*w, model, model.end_time);
        return std::move(*wave::open_wave_file(path.string(), true));
    }();
    return db;
}

WaveView searching(const wave::WaveModel& m, std::string text) {
    WaveView v = new_wave_view();
    add_signal_row(v, m, 0);
    v.search_text = std::move(text);
    v.cursor = 0;
    return v;
}

// One step: 4,194,304 changes of the open page, no match.
void BM_SearchStep(benchmark::State& state) {
    const wave::WaveModel& m = bus_model();
    for (auto _ : state) {
        WaveView v = searching(m, "a5a5a5a5");
        search_value(v, m, true);  // its first step
        benchmark::DoNotOptimize(v.search_job);
    }
}
BENCHMARK(BM_SearchStep)->Unit(benchmark::kMillisecond);

// The reference: a plain loop over the same 4,194,304 changes, comparing each value's bytes.
void BM_PlainLoopSameChanges(benchmark::State& state) {
    const wave::Trace& t = bus_model().traces[0];
    for (auto _ : state) {
        uint64_t hits = 0;
        for (uint64_t i = 0; i < kSearchStepWork; ++i) hits += wave::trace_value_at(t, i).bytes[0] == 0xA5;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainLoopSameChanges)->Unit(benchmark::kMillisecond);

// The floor: the first byte of each of the same values read straight from the trace's storage
// (every cache line of the values is read, as the search must).
void BM_BytePassSameChanges(benchmark::State& state) {
    const wave::Trace& t = bus_model().traces[0];
    const size_t s = (t.width + 1) / 2;
    for (auto _ : state) {
        uint64_t hits = 0;
        for (uint64_t i = 0; i < kSearchStepWork; ++i) hits += t.values[i * s] == 0xA5;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_BytePassSameChanges)->Unit(benchmark::kMillisecond);

// The whole paged bus: a number that no page's range holds (skips), and a pattern (every change).
void BM_PagedSearch(benchmark::State& state) {
    const wave::WaveModel& m = bus_file().model;
    uint64_t steps = 0;
    for (auto _ : state) {
        // Neither is ever found: the top bit of every value is 0. The pattern examines every change.
        WaveView v = searching(m, state.range(0) ? "ffffffff" : "f???????");
        search_value(v, m, true);  // the first step
        ++steps;
        for (; v.search_job; ++steps) search_step(v, m);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PagedSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// An expression row over the bus: the steps (frames) until it is whole and the longest of them,
// with the view's time slice (arg 1) and with the step's allowance of changes alone (arg 0).
void BM_ExpressionRow(benchmark::State& state) {
    const wave::WaveModel& m = bus_model();
    uint64_t steps = 0;
    double longest = 0;
    for (auto _ : state) {
        WaveView v = new_wave_view();
        if (!state.range(0)) v.expression_slice_ms = std::numeric_limits<double>::infinity();
        WaveRow r;
        r.is_expression = true;
        r.label = "bus(7 downto 0) = 165";
        v.rows = {r};
        for (bool more = true; more; ++steps) {
            const auto t0 = std::chrono::steady_clock::now();
            more = ensure_row_traces(v, m, 0, 1);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_ExpressionRow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// A screenshot-like 1920 x 1080 image: row bands, grid lines, wave edges and text speckle.
const std::vector<uint8_t>& screen_rgb() {
    static const std::vector<uint8_t> rgb = [] {
        std::vector<uint8_t> px(1920 * 1080 * 3);
        std::mt19937 rng(1);
        for (uint32_t y = 0; y < 1080; ++y)
            for (uint32_t x = 0; x < 1920; ++x) {
                uint8_t c[3] = {0x1b, 0x1d, 0x21};
                if ((y / 24) % 2) c[0] = 0x1f, c[1] = 0x21, c[2] = 0x26;
                if (x % 110 == 0) c[0] = c[1] = c[2] = 0x2a;
                if (y % 24 == 6 && ((x / 7) % 3)) c[0] = 0x40, c[1] = 0x81, c[2] = 0x5c;
                if (x < 300 && y % 24 > 8 && y % 24 < 18 && rng() % 4 == 0) c[0] = c[1] = c[2] = 0xd0;
                std::copy(c, c + 3, px.begin() + (static_cast<size_t>(y) * 1920 + x) * 3);
            }
        return px;
    }();
    return rgb;
}

void BM_Png1920x1080(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = encode_png(1920, 1080, screen_rgb()).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Png1920x1080)->Unit(benchmark::kMillisecond);

#ifdef VEXA_BENCH_ZLIB
// The reference: zlib at level 1 over the same filtered rows.
void BM_ZlibLevel1SameImage(benchmark::State& state) {
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < 1080; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), screen_rgb().begin() + y * 1920 * 3, screen_rgb().begin() + (y + 1) * 1920 * 3);
    }
    std::vector<uint8_t> out(compressBound(rows.size()));
    size_t bytes = 0;
    for (auto _ : state) {
        uLongf n = out.size();
        compress2(out.data(), &n, rows.data(), rows.size(), 1);
        bytes = n;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ZlibLevel1SameImage)->Unit(benchmark::kMillisecond);
#endif

// The SVG of 30 rows of the stress waveform at fit; its size in bytes as a counter.
void BM_SvgThirtyStressRows(benchmark::State& state) {
    static const wave::WaveModel m = std::move(*build_demo_waveform(true));
    size_t bytes = 0;
    for (auto _ : state) {
        WaveView tab = new_wave_view();
        for (uint32_t i = 0; i < 30; ++i) {
            WaveRow r;
            r.var = i % m.vars.size();
            r.label = wave::signal_path(m, *r.var);
            tab.rows.push_back(r);
        }
        RecordingPainter first;
        WaveFrameOut out;
        draw_waves_frame(tab, m, WaveArea{0, 0, 1600, 900}, WaveInput{}, first, builtin_palette(PaletteId::Dark), 1, out);
        SvgExport job = begin_svg_export(tab, m, "bench.svg");
        int percent = 0;
        while (!advance_svg_export(job, tab, m, percent)) {
        }
        RecordingPainter measure;
        bytes = draw_svg_export(job, tab, m, builtin_palette(PaletteId::Dark), measure, [](TextFont f) { return 0.8f * f.size; })
                    .size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SvgThirtyStressRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexa::gui
