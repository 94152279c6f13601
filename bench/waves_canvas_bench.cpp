// The Waves canvas's frame geometry: one row of 10^6 transitions at fit, 1,000x and maximum zoom
// and at 100 random pans, 30 rows of the stress waveform, each beside an empty Waves frame of the
// same run. Recording painter: no GL (bench/waves_gl.sh measures the GL part under Xvfb).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "gui/look/theme.h"
#include "gui/toolkit/painter.h"
#include "gui/vhdl_demo.h"
#include "gui/wave_view/draw.h"
#include "wave/trace_pages.h"
#include "wave/wave_file.h"

namespace vexa::gui {
namespace {

constexpr WaveArea kArea{0, 0, 1600, 900};

const wave::WaveModel& million() {
    static const wave::WaveModel m = [] {
        wave::WaveModel model = wave::new_wave_model();
        const uint32_t top = wave::add_scope(model, 0, "tb", "entity");
        wave::add_var(model, top, "clk", "std_logic", wave::add_trace(model, wave::TraceKind::Logic, 1));
        wave::add_var(model, top, "bus", "std_logic_vector(31 downto 0)", wave::add_trace(model, wave::TraceKind::Logic, 32));
        std::vector<uint8_t> scratch, codes(32);
        std::mt19937 rng(5);
        for (uint64_t i = 0; i < 1000000; ++i) {
            const uint8_t c = i % 2 ? wave::kLogic1 : wave::kLogic0;
            wave::push_logic_change(model.traces[0], i * 5, std::span(&c, 1), scratch);
            for (uint8_t& b : codes) b = (rng() & 1) ? wave::kLogic1 : wave::kLogic0;
            wave::push_logic_change(model.traces[1], i * 5, codes, scratch);
        }
        model.end_time = 5000000;
        return model;
    }();
    return m;
}

const wave::WaveModel& stress() {
    static const wave::WaveModel m = *build_demo_waveform(true);
    return m;
}

void run_frames(benchmark::State& state, const wave::WaveModel& model, uint32_t rows, double zoom, bool pans,
                bool analog = false) {
    WaveView view = new_wave_view();
    for (uint32_t i = 0; i < rows; ++i) {
        WaveRow r;
        r.var = rows == 1 ? static_cast<uint32_t>(state.range(0)) : i % model.vars.size();
        r.label = model.vars[*r.var].name;
        if (analog) {
            r.analog = AnalogSettings{};
            r.height = 3;
        }
        view.rows.push_back(r);
    }
    RecordingPainter p;
    WaveFrameOut out;
    draw_waves_frame(view, model, kArea, {}, p, builtin_palette(PaletteId::Dark), 0, out);  // fit
    const double fit = view.ticks_per_pixel;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> at(0, static_cast<double>(model.end_time));
    uint64_t vertices = 0, frames = 0;
    for (auto _ : state) {
        view.ticks_per_pixel = zoom == 0 ? kMinTicksPerPixel : fit / zoom;
        view.view_start = pans ? at(rng) : 0;
        p.clear();
        out = WaveFrameOut{};
        draw_waves_frame(view, model, kArea, {}, p, builtin_palette(PaletteId::Dark), 0, out);
        vertices += p.vertex_count();
        ++frames;
        benchmark::DoNotOptimize(p.ops().data());
    }
    state.counters["vertices"] = static_cast<double>(vertices) / static_cast<double>(std::max<uint64_t>(frames, 1));
}

void BM_EmptyFrame(benchmark::State& state) { run_frames(state, million(), 0, 1, false); }
// Arg: 0 the clock, 1 the 32-bit bus.
void BM_RowAtFit(benchmark::State& state) { run_frames(state, million(), 1, 1, false); }
void BM_RowAt1000x(benchmark::State& state) { run_frames(state, million(), 1, 1000, true); }
void BM_RowAtMaxZoom(benchmark::State& state) { run_frames(state, million(), 1, 0, true); }
void BM_RowRandomPans(benchmark::State& state) { run_frames(state, million(), 1, 50, true); }
void BM_AnalogBusAtFit(benchmark::State& state) { run_frames(state, million(), 1, 1, false, true); }
void BM_AnalogBusAt1000x(benchmark::State& state) { run_frames(state, million(), 1, 1000, true, true); }
void BM_StressEmptyFrame(benchmark::State& state) { run_frames(state, stress(), 0, 1, false); }
void BM_Stress30RowsAtFit(benchmark::State& state) { run_frames(state, stress(), 30, 1, false); }
void BM_Stress30RowsRandomPans(benchmark::State& state) { run_frames(state, stress(), 30, 1000, true); }

// A recording on disk (VEXA_BENCH_ZVW names a .zvw): 30 digital rows at fit, the bytes of the
// pages decoded to draw them, without a cursor and with one.
void BM_Zvw30RowsAtFit(benchmark::State& state) {
    const char* path = std::getenv("VEXA_BENCH_ZVW");
    if (!path) {
        state.SkipWithError("VEXA_BENCH_ZVW names no .zvw");
        return;
    }
    auto db = wave::open_wave_file(path, false);
    if (!db) {
        state.SkipWithError(db.error().message.c_str());
        return;
    }
    const wave::WaveModel& model = db->model;
    WaveView view = new_wave_view();
    for (uint32_t v = 0; v < model.vars.size() && view.rows.size() < 30; ++v) {
        const wave::Trace& t = model.traces[model.vars[v].trace];
        if (t.kind != wave::TraceKind::Logic) continue;
        WaveRow r;
        r.var = v;
        r.label = model.vars[v].name;
        view.rows.push_back(r);
    }
    if (state.range(0)) view.cursor = model.end_time / 3;
    auto decoded = [&] {
        uint64_t n = 0;
        for (const wave::Trace& t : model.traces)
            if (t.paged) n = std::max<uint64_t>(n, t.paged->source->decoded_size.load());
        return n;
    };
    RecordingPainter p;
    WaveFrameOut out;
    for (auto _ : state) {
        p.clear();
        draw_waves_frame(view, model, kArea, {}, p, builtin_palette(PaletteId::Dark), 0, out);
    }
    uint64_t pages = 0;
    for (const wave::Trace& t : model.traces)
        if (t.paged) pages += t.paged->loaded_pages.load();
    state.counters["rows"] = static_cast<double>(view.rows.size());
    state.counters["decoded_bytes"] = static_cast<double>(decoded());
    state.counters["loaded_pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_Zvw30RowsAtFit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowAtFit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowAt1000x)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowAtMaxZoom)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowRandomPans)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalogBusAtFit)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalogBusAt1000x)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StressEmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stress30RowsAtFit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stress30RowsRandomPans)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexa::gui
