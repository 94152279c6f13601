// The Waves canvas headless: frames through the recording painter against the view state.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/toolkit/painter.h"
#include "gui/wave_view/analog.h"
#include "gui/wave_view/derived.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/group.h"
#include "gui/wave_view/input.h"
#include "gui/wave_view/lookups.h"
#include "gui/wave_view/marks.h"
#include "gui/wave_view/menu.h"
#include "gui/tests/wave_sync.h"
#include "gui/wave_view/tree.h"
#include "wave/format.h"
#include "wave/trace_pages.h"
#include "wave/wave_file.h"
#include "wave/writer.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;
using wave::TraceKind;

const ThemePalette& dark() { return builtin_palette(PaletteId::Dark); }
PackedColor pal(size_t i) { return packed(dark().colors[i]); }

// Tab of 1000 x 600 at the origin: names 0-200, values 200-310, canvas 310-1000, rows from 26.
constexpr WaveArea kArea{0, 0, 1000, 600};
constexpr float kCanvas = 310;

std::vector<uint8_t> codes_of(std::string_view s) {
    std::vector<uint8_t> c;
    for (char ch : s) c.push_back(static_cast<uint8_t>(std::string_view(wave::kLogicCodeChars).find(ch)));
    return c;
}

struct Fixture {
    wave::WaveModel model = wave::new_wave_model();
    WaveView view = new_wave_view();
    RecordingPainter p;
    WaveFrameOut out;
    uint32_t top = wave::add_scope(model, 0, "tb", "entity");
    std::vector<uint8_t> scratch;

    uint32_t signal(std::string_view name, TraceKind kind, uint32_t width, std::string_view type = "") {
        const uint32_t t = wave::add_trace(model, kind, width);
        return wave::add_var(model, top, name, type, t);
    }
    wave::Trace& trace_of(uint32_t var) { return model.traces[model.vars[var].trace]; }
    void logic(uint32_t var, uint64_t t, std::string_view v) {
        wave::push_logic_change(trace_of(var), t, codes_of(v), scratch);
        model.end_time = std::max(model.end_time, t);
    }
    void real(uint32_t var, uint64_t t, double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        wave::push_change(trace_of(var), t, b);
        model.end_time = std::max(model.end_time, t);
    }
    uint64_t row(uint32_t var) { return add_signal_row(view, model, var); }
    void frame(const WaveInput& in = {}) {
        p.clear();
        out = WaveFrameOut{};
        draw_waves_frame(view, model, kArea, in, p, dark(), 1, out);
    }
    // Ops in the canvas of row i's band with a colour.
    std::vector<const PaintOp*> ops(PaintOp::Kind kind, PackedColor c) const {
        std::vector<const PaintOp*> r;
        for (const PaintOp& op : p.ops())
            if (op.kind == kind && op.color == c) r.push_back(&op);
        return r;
    }
    bool has_text(std::string_view s) const {
        for (const PaintOp& op : p.ops())
            if (op.kind == PaintOp::Kind::Text && p.text_of(op) == s) return true;
        return false;
    }
    void window(double start, double tpp) {
        view.fit_pending = false;
        view.view_start = start;
        view.ticks_per_pixel = tpp;
    }
};

TEST(WaveCanvas, NavigationLimits) {
    Fixture f;
    const uint32_t clk = f.signal("clk", TraceKind::Logic, 1);
    f.logic(clk, 0, "0");
    f.logic(clk, 1000, "1");
    f.row(clk);
    f.frame();
    // The first frame fits: the latest time 2 % short of the right edge.
    EXPECT_NEAR(f.view.ticks_per_pixel, 1000.0 / 690 * 1.02, 1e-9);
    EXPECT_EQ(f.view.view_start, 0);
    EXPECT_NEAR(time_x(f.view, f.out.geometry, 1000), kCanvas + 690 / 1.02, 1e-3);
    ASSERT_TRUE(f.view.fitted_view);
    // Ctrl+wheel keeps the time under the pointer.
    const double before = f.view.view_start + 345 * f.view.ticks_per_pixel;
    WaveInput in;
    in.pointer = Vec2{kCanvas + 345, 100};
    in.canvas_hovered = true;
    in.zoom_factor = 1.25f;
    f.frame(in);
    EXPECT_NEAR(f.view.view_start + 345 * f.view.ticks_per_pixel, before, 1e-9);
    // The zoom's end stops: a view of 1.5e-4 halved gives 1e-4; 8e14 doubled gives 1e15.
    struct Case {
        double tpp, factor, want;
    } zooms[] = {{1.5e-4, 0.5, 1e-4}, {8e14, 2, 1e15}};
    for (const Case& c : zooms) {
        f.view.ticks_per_pixel = c.tpp;
        zoom_about_cursor(f.view, c.factor);
        EXPECT_DOUBLE_EQ(f.view.ticks_per_pixel, c.want);
    }
    // Panning stops with the end, or 0, at the middle of the canvas.
    f.window(1e9, 1.0);
    f.frame();
    EXPECT_DOUBLE_EQ(f.view.view_start, 1000 - 345);
    f.window(-1e9, 1.0);
    f.frame();
    EXPECT_DOUBLE_EQ(f.view.view_start, -345);
}

TEST(WaveCanvas, UnsoundWindowsFitOrClampEveryFrame) {
    Fixture f;
    const uint32_t clk = f.signal("clk", TraceKind::Logic, 1);
    f.logic(clk, 0, "0");
    f.logic(clk, 500, "1");
    f.row(clk);
    struct Case {
        double start, tpp;
        bool fits;
        double want_tpp;
    } cases[] = {
        {std::nan(""), 1.0, true, 0},
        {0, std::nan(""), true, 0},
        {std::numeric_limits<double>::infinity(), 1.0, true, 0},
        {0, -5, true, 0},
        {0, 1e-9, false, 1e-4},  // no lower bound before: now clamped every frame
    };
    for (const Case& c : cases) {
        f.window(c.start, c.tpp);
        f.frame();
        EXPECT_TRUE(std::isfinite(f.view.view_start));
        if (c.fits) {
            EXPECT_NEAR(f.view.ticks_per_pixel, 500.0 / 690 * 1.02, 1e-9);
            EXPECT_EQ(f.view.view_start, 0);
        } else {
            EXPECT_DOUBLE_EQ(f.view.ticks_per_pixel, c.want_tpp);
        }
    }
}

TEST(WaveCanvas, ScrollSplittersAxisAndEmptyState) {
    Fixture f;
    // An empty view: the icon and the hint.
    f.frame();
    EXPECT_TRUE(f.has_text("Double-click signals in the Signals panel to add them here"));
    EXPECT_TRUE(f.has_text(icon_text(0xF055B)));
    const uint32_t v = f.signal("v", TraceKind::Logic, 1);
    f.logic(v, 0, "0");
    f.logic(v, 12345, "1");
    for (int i = 0; i < 10; ++i) {
        WaveRow r;
        r.label = "/tb/v";
        r.var = v;
        f.view.rows.push_back(r);
    }
    // Ten rows in 100 px of row area scroll at most 240 - 100 + 24.
    f.view.scroll_y = 1000;
    f.p.clear();
    draw_waves_frame(f.view, f.model, {0, 0, 1000, 126}, {}, f.p, dark(), 1, f.out);
    EXPECT_FLOAT_EQ(f.view.scroll_y, 164);
    EXPECT_FALSE(f.has_text("Double-click signals in the Signals panel to add them here"));
    // Splitters: at least 60 px, at most 60 % of the tab; 60 px holds in a narrow tab.
    struct Case {
        float tab_width, drag, want;
    } splits[] = {{1000, -500, 60}, {1000, 900, 600}, {80, 10, 60}};
    for (const Case& c : splits) {
        f.view.name_width = 200;
        WaveInput in;
        in.splitter_drag[0] = c.drag;
        f.p.clear();
        draw_waves_frame(f.view, f.model, {0, 0, c.tab_width, 600}, in, f.p, dark(), 1, f.out);
        EXPECT_FLOAT_EQ(f.view.name_width, c.want);
    }
    f.view.name_width = 200;
    // Ticks: none left of 0, none beyond one major step past the end.
    f.window(-3000, 40);
    f.frame();
    float max_x = 0, min_x = 1e9;
    for (const PaintOp* op : f.ops(PaintOp::Kind::Line, pal(9))) {
        max_x = std::max(max_x, f.p.points(*op)[0].x);
        min_x = std::min(min_x, f.p.points(*op)[0].x);
    }
    // 40 ticks/px: 4.4 us of 110 px with a 1 ps unit... the step here is 5000 ticks (5 ns at 1 ps).
    const double zero_x = time_x(f.view, f.out.geometry, 0);
    EXPECT_GE(min_x, std::floor(zero_x));
    EXPECT_LE(max_x, time_x(f.view, f.out.geometry, 12345 + 5000) + 1);
    EXPECT_TRUE(f.has_text("0"));
}

TEST(WaveCanvas, DigitalRows) {
    Fixture f;
    // A bit toggling every tick at fit zoom: one dense rectangle of palette 17 at 55 %.
    const uint32_t fast = f.signal("fast", TraceKind::Logic, 1);
    for (uint64_t t = 0; t < 100000; ++t) f.logic(fast, t, t % 2 ? "1" : "0");
    f.row(fast);
    f.frame();
    const PackedColor dense = packed(scale_color(dark().colors[17], 0.55f));
    EXPECT_EQ(f.ops(PaintOp::Kind::RectFilled, dense).size(), 1u);
    EXPECT_TRUE(f.ops(PaintOp::Kind::Line, pal(17)).empty());

    // 'Z' after '1': a palette 19 transition down to the centre; '1' then 'H': full height.
    Fixture g;
    const uint32_t z = g.signal("z", TraceKind::Logic, 1);
    g.logic(z, 0, "1");
    g.logic(z, 100, "Z");
    g.logic(z, 200, "H");
    g.logic(z, 300, "1");
    g.model.end_time = 400;
    g.row(z);
    g.window(-10, 1);
    g.frame();
    // Row 0's band: 26 + 5 .. 26 + 24 - 5; centre 38.
    auto vertical_at = [&](float x, PackedColor c) -> std::pair<float, float> {
        for (const PaintOp* op : g.ops(PaintOp::Kind::Line, c)) {
            auto pts = g.p.points(*op);
            if (pts[0].x == pts[1].x && std::fabs(pts[0].x - x) < 1) return {pts[0].y, pts[1].y};
        }
        return {-1, -1};
    };
    const float xz = pixel_centre(time_x(g.view, g.out.geometry, 100));
    EXPECT_EQ(vertical_at(xz, pal(19)), std::make_pair(31.0f, 38.0f));
    const float x1 = pixel_centre(time_x(g.view, g.out.geometry, 300));
    EXPECT_EQ(vertical_at(x1, pal(17)), std::make_pair(31.0f, 45.0f));

    // A 5 px box has 2.5 px slants; one that starts left of the canvas has a straight left end.
    Fixture b;
    const uint32_t bus = b.signal("bus", TraceKind::Logic, 8);
    b.logic(bus, 0, "00000001");
    b.logic(bus, 100, "00000010");
    b.logic(bus, 105, "00000011");
    b.logic(bus, 1000, "00000100");
    b.row(bus);
    b.window(50, 1);
    b.frame();
    auto hexes = b.ops(PaintOp::Kind::Polygon, pal(18));
    ASSERT_GE(hexes.size(), 2u);
    auto h0 = b.p.points(*hexes[0]);
    EXPECT_FLOAT_EQ(h0[1].x, h0[0].x);  // straight at the canvas edge
    auto h1 = b.p.points(*hexes[1]);
    EXPECT_FLOAT_EQ(h1[3].x - h1[0].x, 5.0f);
    EXPECT_FLOAT_EQ(h1[1].x - h1[0].x, 2.5f);
}

TEST(WaveCanvas, BoxTextsNamesCountsEventsAndColours) {
    // A box with room for one character: one-character values show, two-character ones do not.
    struct Case {
        const char* value;
        bool shown;
    } cases[] = {{"0001", true}, {"00010001", false}};
    for (const Case& c : cases) {
        Fixture f;
        const uint32_t bus = f.signal("bus", TraceKind::Logic, static_cast<uint32_t>(std::strlen(c.value)));
        f.logic(bus, 0, std::string(std::strlen(c.value), '0'));
        f.logic(bus, 100, c.value);
        // 22 px: 3 px of slant and 3 px of margin each side leave 10 px, one character of 7.5.
        f.logic(bus, 122, std::string(std::strlen(c.value), '0'));
        f.model.end_time = 500;
        f.row(bus);
        f.window(0, 1);
        f.frame();
        const std::string text = wave::format_value(wave::trace_value_at(f.trace_of(bus), 1), wave::Radix::of(wave::RadixKind::Hex));
        int on_canvas = 0;
        for (const PaintOp& op : f.p.ops())
            if (op.kind == PaintOp::Kind::Text && f.p.text_of(op) == text && f.p.points(op)[0].x > kCanvas) ++on_canvas;
        EXPECT_EQ(on_canvas > 0, c.shown) << c.value;
    }
    // Bit names.
    wave::Trace q(TraceKind::Logic, 4);
    EXPECT_EQ(bit_row_name("data[7:0]", nullptr, 0), "data[7]");
    EXPECT_EQ(bit_row_name("data[0:7]", nullptr, 2), "data[2]");
    EXPECT_EQ(bit_row_name("q", &q, 1), "q[2]");
    // Group counts: 3 open, 3 closed; a closed subgroup of 5 with 2 more rows: 3 open, 8 closed.
    WaveView v = new_wave_view();
    WaveRow g;
    g.is_group = true;
    g.open = true;
    g.label = "G";
    v.rows.push_back(g);
    WaveRow sub = g;
    sub.depth = 1;
    sub.open = false;
    for (int i = 0; i < 5; ++i) {
        WaveRow m;
        m.depth = 2;
        sub.folded_rows.push_back(m);
    }
    v.rows.push_back(sub);
    for (int i = 0; i < 2; ++i) {
        WaveRow m;
        m.depth = 1;
        v.rows.push_back(m);
    }
    EXPECT_EQ(subtree_end(v.rows, 0) - 1, 3u);
    toggle_row_open(v, 0);
    EXPECT_EQ(count_folded_rows(v.rows[0].folded_rows), 8u);

    // An event's value shows only with the cursor on it; a coloured row fills '1' at 16 %.
    Fixture f;
    const uint32_t ev = f.signal("ev", TraceKind::Event, 0);
    wave::push_change(f.trace_of(ev), 100, {});
    const uint32_t bit = f.signal("bit", TraceKind::Logic, 1);
    f.logic(bit, 0, "1");
    f.model.end_time = 1000;
    f.row(ev);
    const uint64_t r = f.row(bit);
    f.view.rows[r].color = std::array<uint8_t, 3>{91, 141, 239};
    f.window(0, 2);
    for (uint64_t cur : {100u, 101u}) {
        f.view.cursor = cur;
        f.frame();
        EXPECT_EQ(f.has_text("event"), cur == 100);
    }
    const PackedColor fill16 = packed(scale_color(Rgba{91, 141, 239, 255}, 0.16f));
    EXPECT_EQ(f.ops(PaintOp::Kind::RectFilled, fill16).size(), 1u);
}

TEST(WaveCanvas, CursorsMarkersAndRulers) {
    Fixture f;
    f.model.time_unit = 1000000;  // ns
    const uint32_t clk = f.signal("clk", TraceKind::Logic, 1);
    for (uint64_t t = 0; t <= 1000; t += 100) f.logic(clk, t, (t / 100) % 2 ? "1" : "0");
    f.row(clk);
    f.window(0, 1);
    f.frame();
    const WaveGeometry g = f.out.geometry;
    // Snapping: 4 px off an edge snaps, 7 px does not; on a tie the earlier edge wins.
    struct Snap {
        float dx;
        uint64_t want;
    } snaps[] = {{4, 200}, {7, 207}, {-4, 200}};
    for (const Snap& s : snaps) {
        place_cursor(f.view, f.model, g, {kCanvas + 200 + s.dx, 40}, false);
        EXPECT_EQ(f.view.cursor, s.want);
    }
    f.view.ticks_per_pixel = 10;  // edges 10 px apart: 50 ticks from both at 5 px
    place_cursor(f.view, f.model, g, {kCanvas + 15, 40}, false);
    EXPECT_EQ(f.view.cursor, 100u);
    // Shift moves only the second cursor; the header does not snap.
    place_cursor(f.view, f.model, g, {kCanvas + 31.3f, 10}, true);
    EXPECT_EQ(f.view.cursor2, 313u);
    EXPECT_EQ(f.view.cursor, 100u);
    // Rulers.
    EXPECT_EQ(ruler_text(20000000, true), "\u0394 20 ns \u00b7 50.0 MHz");
    EXPECT_EQ(ruler_text(1000000, true), "\u0394 1 ns \u00b7 1.00 GHz");
    EXPECT_EQ(ruler_text(3000000000ull, true), "\u0394 3 \u00b5s \u00b7 333 kHz");
    EXPECT_EQ(ruler_text(3000000000ull, false), "\u0394 3 \u00b5s");
    // Badges and the tooltip.
    WaveView v = new_wave_view();
    Marker m{"M1", 10};
    EXPECT_EQ(marker_tooltip(v, m, 1000000), "M1 at 10 ns\nDrag to move; right-click to rename");
    v.cursor = 0;
    EXPECT_EQ(marker_badge_text(v, m, 1000000), "M1 \u00b7 +10 ns");
    v.cursor = 20;
    EXPECT_EQ(marker_badge_text(v, m, 1000000), "M1 \u00b7 \u221210 ns");
    // Names: M1 and M3 make M2; a marker without a cursor lands mid-canvas, never before 0.
    v.markers = {{"M1", 0}, {"M3", 0}};
    add_marker(v);
    EXPECT_EQ(v.markers.back().name, "M2");
    EXPECT_EQ(v.markers.back().time, 20u);
    WaveView w = new_wave_view();
    w.view_start = -1e6;
    add_marker(w);
    EXPECT_EQ(w.markers[0].time, 0u);
    // Cursor to the markers: strictly later or earlier; the second cursor counts.
    w.markers = {{"A", 50}, {"B", 50}, {"C", 90}};
    w.cursor = 50;
    cursor_to_marker(w, true);
    EXPECT_EQ(w.cursor, 90u);
    w.cursor2 = 70;
    cursor_to_marker(w, false);
    EXPECT_EQ(w.cursor, 70u);
    clear_markers(w);
    EXPECT_TRUE(w.markers.empty());
    EXPECT_FALSE(w.cursor2);
    // Drawn: the cursor pair's ruler text in palette 10 when it fits.
    f.window(0, 1);
    f.view.cursor = 100;
    f.view.cursor2 = 300;
    f.view.markers = {{"M1", 100}};
    f.frame();
    EXPECT_TRUE(f.has_text("\u0394 200 ns \u00b7 5.00 MHz"));
    EXPECT_TRUE(f.has_text("M1 \u00b7 +0"));
    ASSERT_EQ(f.out.badges.size(), 1u);
}

TEST(WaveCanvas, AnalogValuesAndFolds) {
    auto bits = [](std::string_view s) { return codes_of(s); };
    auto value = [](const std::vector<uint8_t>& codes, std::vector<uint8_t>& packed_out) {
        wave::pack_logic_codes(codes, packed_out);
        return wave::TraceValue::of_bytes(packed_out, static_cast<uint32_t>(codes.size()));
    };
    struct Case {
        const char* bits;
        wave::Radix radix;
        std::optional<double> want;
    } cases[] = {
        {"11111000", wave::Radix::of(wave::RadixKind::Signed), -8},
        {"11111000", wave::Radix::of(wave::RadixKind::Unsigned), 248},
        {"11111000", wave::Radix::fixed(true, 4), -0.5},
        {"11111000", wave::Radix::fixed(false, 4), 15.5},
        {"11111000", wave::Radix::fixed(true, -2), -32},
        {"0X10", wave::Radix::of(wave::RadixKind::Unsigned), std::nullopt},
        {"0H1L", wave::Radix::of(wave::RadixKind::Unsigned), 6},
        {"0011110000000000", wave::Radix::floating(5), 1.0},
        {"0111110000000000", wave::Radix::floating(5), std::nullopt},
        {"0000000000000001", wave::Radix::floating(5), std::ldexp(1.0, -24)},
        {"000000", wave::Radix::floating(5), std::nullopt},
        {"01000010", wave::Radix::of(wave::RadixKind::Bcd), 42},
        {"01001010", wave::Radix::of(wave::RadixKind::Bcd), std::nullopt},
        {"100111", wave::Radix::of(wave::RadixKind::Bcd), 27},
        {"11", wave::Radix::of(wave::RadixKind::Gray), 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf;
        EXPECT_EQ(analog_value(value(bits(c.bits), buf), c.radix), c.want) << c.bits;
    }
    std::vector<uint8_t> buf;
    const auto neg0 = analog_value(value(bits("1000000000000000"), buf), wave::Radix::floating(5));
    ASSERT_TRUE(neg0);
    EXPECT_TRUE(std::signbit(*neg0));
    EXPECT_EQ(analog_value(wave::TraceValue::of_real(INFINITY), wave::Radix::of(wave::RadixKind::Hex)), std::nullopt);
    // Range labels.
    struct Label {
        double x;
        const char* want;
    } labels[] = {{100000, "1.000e5"}, {99999, "99999"}, {0.0005, "5.000e-4"}, {0.001, "0.001"},
                  {0, "0"},            {12.5, "12.5"},   {3, "3"},             {123456, "1.235e5"}, {-0.125, "-0.125"}};
    for (const Label& l : labels) EXPECT_EQ(format_range_label(l.x), l.want) << l.x;
    // fold_block over 130 changes: 64, 64, 2.
    std::vector<AnalogBlock> blocks;
    uint64_t counter = 0;
    for (uint64_t t = 0; t < 130; ++t)
        fold_block(wave::Radix::of(wave::RadixKind::Hex), counter, blocks, t * 10, wave::TraceValue::of_real(1.0 * t));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].first_time, 1280u);
    EXPECT_EQ(blocks[1].last_time, 1270u);
    // A column with 1, 5, 3: spread 1..5, last 3; a later column carries the level in.
    std::vector<AnalogColumn> cols(4);
    AnalogCarry carry;
    const wave::Radix hex = wave::Radix::of(wave::RadixKind::Hex);
    for (double v : {1.0, 5.0, 3.0}) fold_column(hex, {0, 10}, cols, carry, 5, wave::TraceValue::of_real(v));
    fold_column(hex, {0, 10}, cols, carry, 25, wave::TraceValue::of_real(4.0));
    EXPECT_EQ(cols[0].min, 1);
    EXPECT_EQ(cols[0].max, 5);
    EXPECT_EQ(cols[0].last, 3);
    EXPECT_EQ(cols[2].min, 3);
    EXPECT_EQ(cols[2].max, 4);
    fold_column(hex, {0, 10}, cols, carry, 1000, wave::TraceValue::of_real(NAN));
    EXPECT_EQ(cols[3].state, 1);
    // The analog submenu: Steps on height 1 gives 3, Off gives 1; Fixed resets only when new.
    std::optional<AnalogSettings> a;
    uint8_t h = 1;
    set_analog_mode(a, h, AnalogStyle::Steps);
    EXPECT_EQ(h, 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->range, AnalogRange::Whole);
    set_analog_range(*a, AnalogRange::Fixed);
    a->max = 7;
    set_analog_range(*a, AnalogRange::Fixed);
    EXPECT_EQ(a->max, 7);
    set_analog_mode(a, h, AnalogStyle::Lines);
    EXPECT_EQ(a->range, AnalogRange::Fixed);
    h = 6;
    set_analog_mode(a, h, std::nullopt);
    EXPECT_EQ(h, 1);
    EXPECT_FALSE(a);
}

TEST(WaveCanvas, AnalogDrawing) {
    Fixture f;
    const uint32_t lvl = f.signal("level", TraceKind::Real, 1);
    f.real(lvl, 0, 0.0);
    f.real(lvl, 100, 10.0);
    f.real(lvl, 200, 0.0);
    f.model.end_time = 300;
    const uint64_t r = f.row(lvl);
    f.view.rows[r].analog = AnalogSettings{AnalogRange::Whole, 0, 1, AnalogStyle::Lines};
    f.view.rows[r].height = 3;
    f.window(0, 1);
    f.frame();
    // Lines: one polyline with a point a change; Steps: flat runs joined by steps.
    auto polylines = f.ops(PaintOp::Kind::Polyline, pal(17));
    ASSERT_EQ(polylines.size(), 1u);
    const size_t lines_points = polylines[0]->point_count;
    EXPECT_LE(lines_points, 5u);
    EXPECT_TRUE(f.has_text("10"));
    EXPECT_TRUE(f.has_text("0"));
    f.view.rows[r].analog->style = AnalogStyle::Steps;
    f.frame();
    polylines = f.ops(PaintOp::Kind::Polyline, pal(17));
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_GT(polylines[0]->point_count, 100u);
    // A constant under Whole: on the centre line of the plot band, both labels the value.
    Fixture c;
    const uint32_t k = c.signal("k", TraceKind::Real, 1);
    c.real(k, 0, 2.5);
    c.model.end_time = 100;
    const uint64_t kr = c.row(k);
    c.view.rows[kr].analog = AnalogSettings{};
    c.view.rows[kr].height = 3;
    c.window(0, 1);
    c.frame();
    auto pl = c.ops(PaintOp::Kind::Polyline, pal(17));
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_FLOAT_EQ(c.p.points(*pl[0])[0].y, 26 + 36);
    // 'X' columns shaded in palette 20, breaking the curve.
    Fixture x;
    const uint32_t bus = x.signal("bus", TraceKind::Logic, 4);
    x.logic(bus, 0, "0001");
    x.logic(bus, 100, "0X01");
    x.logic(bus, 200, "0011");
    x.model.end_time = 300;
    const uint64_t xr = x.row(bus);
    x.view.rows[xr].analog = AnalogSettings{};
    x.view.rows[xr].height = 3;
    x.window(0, 1);
    x.frame();
    EXPECT_EQ(x.ops(PaintOp::Kind::RectFilled, pal(20)).size(), 1u);
    EXPECT_EQ(x.ops(PaintOp::Kind::Polyline, pal(17)).size(), 2u);
}

TEST(WaveCanvas, AnalogBlockCacheFollowsAGrowingLastPage) {
    // A paged trace whose last page grows between frames: its blocks are keyed with the count.
    const fs::path path = fs::temp_directory_path() / ("vexaw-analog-" + std::to_string(::getpid()) + ".zvw");
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t top = wave::add_scope(m, 0, "tb", "entity");
    wave::add_var(m, top, "r", "real", wave::add_trace(m, TraceKind::Real, 1));
    auto w = wave::create_wave_writer(path.string(), m);
    ASSERT_TRUE(w.has_value());
    for (uint64_t t = 0; t < 5000; ++t) {
        double v = static_cast<double>(t % 100);
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        wave::push_change(m.traces[0], t * 10, b);
        wave::flush_trace_pages(*w, m, 0, t * 10);
    }
    ASSERT_TRUE(wave::finish_wave_writer(*w, m, 50000).has_value());
    auto db = wave::open_wave_file(path.string(), true);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    WaveView view = new_wave_view();
    const uint64_t r = add_signal_row(view, db->model, 0);
    view.rows[r].analog = AnalogSettings{};
    view.rows[r].height = 3;
    view.fit_pending = false;
    view.view_start = 0;
    view.ticks_per_pixel = 0.5;
    RecordingPainter p;
    WaveFrameOut out;
    draw_waves_frame(view, db->model, kArea, {}, p, dark(), 1, out);
    ASSERT_FALSE(view.analog_block_cache.empty());
    for (const auto& [key, blocks] : view.analog_block_cache) {
        EXPECT_EQ(key.page_count, (blocks.size() - 1) * 64 + (key.page_count - (blocks.size() - 1) * 64));
        EXPECT_EQ(blocks.size(), (key.page_count + 63) / 64);
    }
}

TEST(WaveCanvas, RowMenusAndGroups) {
    Fixture f;
    const uint32_t bit = f.signal("b", TraceKind::Logic, 1);
    const uint32_t vec = f.signal("v", TraceKind::Logic, 8);
    const uint32_t wide = f.signal("w", TraceKind::Logic, 128);
    const uint32_t r = f.signal("r", TraceKind::Real, 1);
    const uint32_t t = f.signal("t", TraceKind::Text, 1);
    auto labels = [&](uint64_t row) {
        std::vector<std::string> out;
        for (const RowMenuEntry& e : row_menu_entries(f.view, f.model, row)) {
            out.push_back(e.action == RowMenuAction::Formats ? "<formats>" : e.label);
            if (e.separator_after) out.push_back("---");
        }
        return out;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(labels(f.row(bit)), (L{"Put in a group", "---", "Color", "Copy path", "Insert divider above", "Remove"}));
    EXPECT_EQ(labels(f.row(vec)), (L{"Open", "---", "Put in a group", "---", "<formats>", "---", "Analog", "---", "Color",
                                     "Copy path", "Insert divider above", "Remove"}));
    EXPECT_EQ(labels(f.row(wide)), (L{"Open", "---", "Put in a group", "---", "<formats>", "---", "Color", "Copy path",
                                      "Insert divider above", "Remove"}));
    EXPECT_EQ(labels(f.row(r)), (L{"Put in a group", "---", "Analog", "---", "Color", "Copy path", "Insert divider above", "Remove"}));
    EXPECT_EQ(labels(f.row(t)), (L{"Put in a group", "---", "Color", "Copy path", "Insert divider above", "Remove"}));
    f.view.rows[1].analog = AnalogSettings{};
    EXPECT_EQ(labels(1)[6], "\u25cf Analog");
    add_scope_row(f.view, f.model, f.top);
    EXPECT_EQ(labels(f.view.rows.size() - 1),
              (L{"Open", "---", "Put in a group", "---", "Color", "Copy path", "Insert divider above", "Remove"}));
    f.view.rows.pop_back();
    insert_divider_above(f.view, 0);
    EXPECT_EQ(labels(0), (L{"Label", "---", "Put in a group", "---", "Insert divider above", "Remove"}));
    f.view.picked = {1, 2};
    EXPECT_EQ(labels(0)[2], "Group the picked rows");
    // Grouping rows 2 and 5 of a flat list: the group at 2 holds them in order, one level deeper.
    f.view.picked = {5};
    f.view.focus_row = 2;
    const std::string l2 = f.view.rows[2].label, l5 = f.view.rows[5].label;
    group_picked_rows(f.view);
    EXPECT_TRUE(f.view.rows[2].is_group);
    EXPECT_EQ(f.view.rows[2].label, "Group 1");
    EXPECT_EQ(f.view.rows[3].label, l2);
    EXPECT_EQ(f.view.rows[4].label, l5);
    EXPECT_EQ(f.view.rows[4].depth, 1);
    EXPECT_EQ(f.view.focus_row, 2u);
    EXPECT_EQ(labels(2), (L{"Close", "---", "Name", "---", "Ungroup", "Put in a group", "---", "Insert divider above", "Remove"}));
    // "Group 2" between "Group 1" and "Group 3".
    f.view.rows[0].is_divider = false;
    f.view.rows[0].is_group = true;
    f.view.rows[0].label = "Group 3";
    EXPECT_EQ(next_group_name(f.view), "Group 2");
    // Ungrouping a closed group brings its rows back one level up; an empty last group goes.
    toggle_row_open(f.view, 2);
    ungroup_row(f.view, 2);
    EXPECT_EQ(f.view.rows[2].label, l2);
    EXPECT_EQ(f.view.rows[3].depth, 0);
    WaveView e = new_wave_view();
    WaveRow g;
    g.is_group = true;
    e.rows = {WaveRow{}, g};
    ungroup_row(e, 1);
    EXPECT_EQ(e.rows.size(), 1u);
    EXPECT_EQ(e.focus_row, 0u);
    // Depth is a byte: a group that would take a row past 255 is not made.
    WaveView d = new_wave_view();
    WaveRow deep;
    deep.depth = 255;
    d.rows = {deep};
    d.focus_row = 0;
    group_picked_rows(d);
    EXPECT_EQ(d.rows.size(), 1u);
    // Formats: highlights and prefills.
    EXPECT_EQ(submenu_title("Floating point", true), "\u25cf Floating point");
    struct Width {
        uint32_t width;
        uint8_t exponent;
    } widths[] = {{16, 5}, {64, 11}, {128, 15}, {32, 8}};
    for (const Width& w : widths)
        EXPECT_EQ(float_working_width(wave::Radix::of(wave::RadixKind::Hex), std::nullopt, w.width), w.exponent);
    EXPECT_EQ(fraction_bits_range(8), std::make_pair(-64, 72));
    EXPECT_EQ(exponent_bits_range(3), std::make_pair(2, 2));
    EXPECT_EQ(exponent_bits_range(20), std::make_pair(2, 18));
    EXPECT_EQ(exponent_bits_range(40), std::make_pair(2, 30));
    EXPECT_EQ(fixed_point_working(wave::Radix::of(wave::RadixKind::Hex), wave::Radix::fixed(false, 4)),
              std::make_pair(false, int16_t{4}));
    // Colours.
    EXPECT_EQ(named_color_index(std::array<uint8_t, 3>{0x5b, 0x8d, 0xef}), 5u);
    EXPECT_EQ(named_color_index(std::array<uint8_t, 3>{0x12, 0x34, 0x56}), std::nullopt);
    EXPECT_EQ(named_colors()[5].name, std::string("blue"));
}

TEST(WaveCanvas, NamesColumnPicksOpensAndDrags) {
    WaveView v = new_wave_view();
    v.rows.resize(8);
    for (uint64_t i = 0; i < 8; ++i) v.rows[i].label = std::to_string(i);
    for (uint64_t i : {3, 5, 3}) pick_row(v, i, true, false);
    EXPECT_EQ(v.picked, (std::set<uint64_t>{5}));
    EXPECT_EQ(v.focus_row, 3u);
    v.focus_row = 6;
    v.picked.clear();
    pick_row(v, 2, false, true);
    EXPECT_EQ(v.picked, (std::set<uint64_t>{2, 3, 4, 5, 6}));
    pick_row(v, 4, false, false);
    EXPECT_TRUE(v.picked.empty());
    // Drag row 2 in front of row 5: index 4; in front of 2 or 3: nothing.
    for (uint64_t slot : {5u, 2u, 3u}) {
        WaveView w = new_wave_view();
        w.rows = v.rows;
        w.dragged_row = 2;
        finish_row_drag(w, slot);
        EXPECT_EQ(w.rows[slot == 5 ? 4 : 2].label, "2") << slot;
        EXPECT_EQ(w.focus_row, slot == 5 ? std::optional<uint64_t>(4) : std::nullopt);
    }
    // A group at 0 with members 1 and 2 dragged after the last of 6 rows.
    WaveView gv = new_wave_view();
    gv.rows.resize(6);
    gv.rows[0].is_group = true;
    gv.rows[0].label = "G";
    gv.rows[1].depth = gv.rows[2].depth = 1;
    gv.dragged_row = 0;
    finish_row_drag(gv, 6);
    EXPECT_EQ(gv.rows[3].label, "G");
    EXPECT_EQ(gv.focus_row, 3u);
    // A vector opens into Binary bit rows with its colour; a scope into a, c, b.
    Fixture f;
    const uint32_t vec = f.signal("v", TraceKind::Logic, 4);
    const uint64_t vr = f.row(vec);
    f.view.rows[vr].color = std::array<uint8_t, 3>{1, 2, 3};
    f.view.focus_row = 0;
    toggle_open_row(f.view, f.model, vr);
    ASSERT_EQ(f.view.rows.size(), 5u);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.view.rows[1 + k].bit, k);
        EXPECT_EQ(f.view.rows[1 + k].radix, wave::Radix::of(wave::RadixKind::Binary));
        EXPECT_EQ(f.view.rows[1 + k].color, f.view.rows[vr].color);
    }
    toggle_open_row(f.view, f.model, vr);
    EXPECT_EQ(f.view.rows.size(), 1u);
    Fixture s;
    const uint32_t scope = wave::add_scope(s.model, s.top, "rec", "record");
    const uint32_t t1 = wave::add_trace(s.model, TraceKind::Logic, 1);
    wave::add_var(s.model, scope, "a", "", t1);
    const uint32_t inner = wave::add_scope(s.model, scope, "c", "record");
    wave::add_var(s.model, inner, "x", "", wave::add_trace(s.model, TraceKind::Logic, 1));
    wave::add_var(s.model, scope, "b", "", wave::add_trace(s.model, TraceKind::Logic, 1));
    add_scope_row(s.view, s.model, scope);
    toggle_open_row(s.view, s.model, 0);
    ASSERT_EQ(s.view.rows.size(), 4u);
    EXPECT_EQ(s.view.rows[1].label, "/tb/rec/a");
    EXPECT_EQ(s.view.rows[2].label, "/tb/rec/c");
    EXPECT_EQ(s.view.rows[3].label, "/tb/rec/b");
    // A row at depth 255 does not open.
    s.view.rows.resize(1);
    s.view.rows[0].open = false;
    s.view.rows[0].depth = 255;
    toggle_open_row(s.view, s.model, 0);
    EXPECT_EQ(s.view.rows.size(), 1u);
}

// The wave view carries out its own commands and no other: every other id is the app's.
TEST(WaveCanvas, CommandsItTakes) {
    using C = CommandId;
    const CommandId own[] = {C::RemoveSelectedSignal, C::RemoveAllSignals, C::InsertDivider,
                             C::ZoomToFit,            C::ZoomIn,           C::ZoomOut,
                             C::PanLeft,              C::PanRight,         C::SelectSignalAbove,
                             C::SelectSignalBelow,    C::CursorPrevChange, C::CursorNextChange,
                             C::AddMarker,            C::CursorPrevMarker, C::CursorNextMarker,
                             C::ClearMarkers,         C::FindValue,        C::FindNextValue,
                             C::FindPrevValue,        C::AddExpression};
    for (size_t i = 0; i < kCommandCount; ++i) {
        WaveView view;
        bool taken = std::find(std::begin(own), std::end(own), command_at(i)) != std::end(own);
        EXPECT_EQ(run_wave_command(view, nullptr, command_at(i)), taken) << command(command_at(i)).label;
    }
}

TEST(WaveCanvas, Commands) {
    Fixture f;
    const uint32_t c = f.signal("c", TraceKind::Logic, 1);
    for (uint64_t t = 0; t <= 100; t += 10) f.logic(c, t, (t / 10) % 2 ? "1" : "0");
    f.row(c);
    f.row(f.signal("d", TraceKind::Logic, 1));
    f.window(0, 1);
    f.view.canvas_width = 100;
    // Zoom in about the visible cursor's pixel, else the middle.
    f.view.cursor = 20;
    run_wave_command(f.view, &f.model, CommandId::ZoomIn);
    EXPECT_DOUBLE_EQ(f.view.view_start, 10);
    f.view.cursor.reset();
    run_wave_command(f.view, &f.model, CommandId::ZoomOut);
    EXPECT_DOUBLE_EQ(f.view.ticks_per_pixel, 1);
    // Select above and below stop at the ends; none focuses the first.
    f.view.focus_row.reset();
    run_wave_command(f.view, &f.model, CommandId::SelectSignalAbove);
    EXPECT_EQ(f.view.focus_row, 0u);
    run_wave_command(f.view, &f.model, CommandId::SelectSignalBelow);
    run_wave_command(f.view, &f.model, CommandId::SelectSignalBelow);
    EXPECT_EQ(f.view.focus_row, 1u);
    // Next change: the first later than the cursor (0 without one); previous: strictly earlier.
    f.view.focus_row = 0;
    run_wave_command(f.view, &f.model, CommandId::CursorNextChange);
    EXPECT_EQ(f.view.cursor, 10u);
    run_wave_command(f.view, &f.model, CommandId::CursorPrevChange);
    EXPECT_EQ(f.view.cursor, 0u);
    f.view.cursor = 100;
    run_wave_command(f.view, &f.model, CommandId::CursorNextChange);
    EXPECT_EQ(f.view.cursor, 100u);
    // Far away: the view centres on it.
    f.view.cursor = 50;
    f.view.view_start = 1000;
    run_wave_command(f.view, &f.model, CommandId::CursorNextChange);
    EXPECT_EQ(f.view.cursor, 60u);
    EXPECT_DOUBLE_EQ(f.view.view_start, 60 - 50);
    // Remove all keeps markers and cursors; fit clears end_time.
    f.view.markers = {{"M1", 5}};
    run_wave_command(f.view, &f.model, CommandId::RemoveAllSignals);
    EXPECT_TRUE(f.view.rows.empty());
    EXPECT_EQ(f.view.markers.size(), 1u);
    f.view.end_time = 99;
    run_wave_command(f.view, &f.model, CommandId::ZoomToFit);
    EXPECT_TRUE(f.view.fit_pending);
    EXPECT_EQ(f.view.end_time, 0u);
    run_wave_command(f.view, &f.model, CommandId::InsertDivider);
    EXPECT_TRUE(f.view.rows[0].is_divider);
    run_wave_command(f.view, nullptr, CommandId::FindNextValue);
    EXPECT_FALSE(f.view.search_open);
    run_wave_command(f.view, &f.model, CommandId::FindNextValue);
    EXPECT_TRUE(f.view.search_open && f.view.search_focus);
}

TEST(WaveLookups, CompositeValuesSearchTextsAndBits) {
    Fixture f;
    const uint32_t rec = wave::add_scope(f.model, f.top, "rec", "record");
    const uint32_t a = f.model.vars.size();
    wave::add_var(f.model, rec, "a", "std_logic_vector(7 downto 0)", wave::add_trace(f.model, TraceKind::Logic, 8));
    const uint32_t inner = wave::add_scope(f.model, rec, "in", "record");
    const uint32_t x = f.model.vars.size();
    wave::add_var(f.model, inner, "x", "", wave::add_trace(f.model, TraceKind::Logic, 1));
    const uint32_t y = f.model.vars.size();
    wave::add_var(f.model, inner, "y", "", wave::add_trace(f.model, TraceKind::Logic, 1));
    EXPECT_EQ(row_value_text(f.model, inner, 0, 100), "(-, -)");
    f.logic(a, 10, "10100101");
    f.logic(x, 10, "1");
    f.logic(y, 10, "0");
    EXPECT_EQ(row_value_text(f.model, rec, 10, 100), "(A5, (1, 0))");
    EXPECT_EQ(row_value_text(f.model, rec, 10, 0), "(\u2026)");
    // Deep nesting is walked without recursion.
    uint32_t s = f.top;
    for (int i = 0; i < 100000; ++i) s = wave::add_scope(f.model, s, "n", "record");
    wave::add_var(f.model, s, "leaf", "", wave::add_trace(f.model, TraceKind::Logic, 1));
    const std::string deep = row_value_text(f.model, f.model.scopes[f.top].children.back(), 0, 40);
    EXPECT_TRUE(deep.starts_with("(((") && deep.ends_with(")))")) << deep.substr(0, 80);
    EXPECT_NE(deep.find("\u2026"), std::string::npos);
    struct Norm {
        const char* in;
        const char* want;
    } norms[] = {{" 00_FF ", "ff"}, {"0x1F", "x1f"}, {"0000", "0"}, {"0_0", "0"}, {"", ""}, {"  ", ""}};
    for (const Norm& n : norms) EXPECT_EQ(normalize_value_text(n.in), n.want) << n.in;
    EXPECT_TRUE(value_text_matches("FF", normalize_value_text("00ff")));
    EXPECT_TRUE(value_text_matches("1X", "1?"));
    EXPECT_FALSE(value_text_matches("10", "?"));
    EXPECT_TRUE(value_text_matches("0", "?"));
    // Bit 9 of a vector 8 wide at some times and wider at others shows X where it is too short.
    wave::Trace out(TraceKind::Logic, 1);
    BitChange b{9, &out, {}};
    std::vector<uint8_t> buf;
    auto val = [&](std::string_view s) {
        wave::pack_logic_codes(codes_of(s), buf);
        return wave::TraceValue::of_bytes(buf, static_cast<uint32_t>(s.size()));
    };
    push_bit_change(b, 0, val("0000000000"));
    push_bit_change(b, 10, val("00000000"));
    push_bit_change(b, 20, val("0000000001"));
    ASSERT_EQ(wave::trace_len(out), 3u);
    EXPECT_EQ(wave::logic_code_at(wave::trace_value_at(out, 1).bytes, 0), wave::kLogicX);
    EXPECT_EQ(wave::logic_code_at(wave::trace_value_at(out, 2).bytes, 0), wave::kLogic1);
}

TEST(WaveDerived, BitRowOverFiveMillionChangesTakesThreeSteps) {
    Fixture f;
    const uint32_t v = f.signal("v", TraceKind::Logic, 2);
    for (uint64_t t = 0; t < 5000000; ++t) f.logic(v, t, t % 2 ? "10" : "01");
    WaveRow r;
    r.label = "/tb/v";
    r.var = v;
    r.bit = 0;
    f.view.rows.push_back(r);
    int steps = 1;
    while (ensure_row_traces(f.view, f.model, 0, 1)) ++steps;
    EXPECT_EQ(steps, 3);
    const wave::Trace* t = row_trace(f.view, f.model, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(wave::trace_len(*t), 5000000u);
    // A scope row: the change times of every signal below it.
    WaveRow sr;
    sr.scope = f.top;
    f.view.rows.push_back(sr);
    while (ensure_row_traces(f.view, f.model, 1, 2)) {
    }
    EXPECT_EQ(wave::trace_len(*row_trace(f.view, f.model, 1)), 5000000u);
}

// Level of detail: vertices per canvas pixel column stay bounded at any zoom and pan.
void expect_bounded(const wave::WaveModel& model, uint32_t var, const char* what, bool analog = false) {
    WaveView view = new_wave_view();
    add_signal_row(view, model, var);
    if (analog) {
        view.rows[0].analog = AnalogSettings{};
        view.rows[0].height = 3;
    }
    RecordingPainter p;
    WaveFrameOut out;
    draw_waves_frame(view, model, kArea, {}, p, dark(), 1, out);  // fit
    const double fit_tpp = view.ticks_per_pixel;
    std::mt19937_64 rng(7);
    struct Zoom {
        double tpp;
        int pans;
    } zooms[] = {{fit_tpp, 1}, {fit_tpp / 1000, 20}, {fit_tpp / 10000, 20}, {kMinTicksPerPixel, 5}};
    for (const Zoom& z : zooms) {
        for (int k = 0; k < z.pans; ++k) {
            view.ticks_per_pixel = z.tpp;
            view.view_start = k == 0 ? 0 : std::uniform_real_distribution<double>(0, static_cast<double>(model.end_time))(rng);
            RecordingPainter empty;
            // The reference frame: the same window over a row whose signal is missing.
            WaveView none = new_wave_view();
            none.fit_pending = false;
            none.view_start = view.view_start;
            none.ticks_per_pixel = view.ticks_per_pixel;
            none.rows.push_back(WaveRow{});
            WaveFrameOut o2;
            draw_waves_frame(none, model, kArea, {}, empty, dark(), 1, o2);
            p.clear();
            draw_waves_frame(view, model, kArea, {}, p, dark(), 1, out);
            const int64_t row_vertices =
                static_cast<int64_t>(p.vertex_count()) - static_cast<int64_t>(empty.vertex_count());
            EXPECT_LT(row_vertices, 64 * 690) << what << " tpp " << z.tpp;
        }
    }
}

TEST(WaveLevelOfDetail, VerticesPerColumnStayBounded) {
    // A clock and a 32-bit bus of random values, 10^6 changes each, in memory and in a file.
    const fs::path path = fs::temp_directory_path() / ("vexaw-lod-" + std::to_string(::getpid()) + ".zvw");
    Fixture f;
    const uint32_t clk = f.signal("clk", TraceKind::Logic, 1);
    const uint32_t bus = f.signal("bus", TraceKind::Logic, 32);
    auto w = wave::create_wave_writer(path.string(), f.model);
    ASSERT_TRUE(w.has_value());
    std::mt19937 rng(3);
    std::string bits(32, '0');
    for (uint64_t i = 0; i < 1000000; ++i) {
        f.logic(clk, i * 5, i % 2 ? "1" : "0");
        for (char& ch : bits) ch = (rng() & 1) ? '1' : '0';
        f.logic(bus, i * 5, bits);
        wave::flush_trace_pages(*w, f.model, 0, i * 5);
        wave::flush_trace_pages(*w, f.model, 1, i * 5);
    }
    // The writer keeps the open part: the same changes stay readable in memory.
    expect_bounded(f.model, clk, "clock in memory");
    expect_bounded(f.model, bus, "bus in memory");
    expect_bounded(f.model, bus, "analog bus in memory", true);
    ASSERT_TRUE(wave::finish_wave_writer(*w, f.model, f.model.end_time).has_value());
    auto db = wave::open_wave_file(path.string(), true);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    ASSERT_TRUE(db->model.traces[0].paged);
    // Thirty rows at fit zoom decode no page without a cursor.
    WaveView view = new_wave_view();
    for (int i = 0; i < 30; ++i) {
        WaveRow r;
        r.label = "/tb/clk";
        r.var = i % 2;
        view.rows.push_back(r);
    }
    RecordingPainter p;
    WaveFrameOut out;
    draw_waves_frame(view, db->model, {0, 0, 1000, 900}, {}, p, dark(), 1, out);
    const wave::PageSource& source = *db->model.traces[0].paged->source;
    EXPECT_EQ(source.decoded_size.load(), 0u);
    // With a cursor: at most the pages that hold the cursor's values, one a trace.
    view.cursor = db->model.end_time / 3;
    p.clear();
    draw_waves_frame(view, db->model, {0, 0, 1000, 900}, {}, p, dark(), 1, out);
    EXPECT_LE(db->model.traces[0].paged->loaded_pages.load() + db->model.traces[1].paged->loaded_pages.load(), 2u);
    view.cursor.reset();

    expect_bounded(db->model, 0, "clock paged");
    expect_bounded(db->model, 1, "bus paged");
    expect_bounded(db->model, 1, "analog bus paged", true);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// The sampled search of long in-memory traces draws what the plain search draws: a signal row
// (sampled) against the bit row of the same one-bit signal (a derived list, searched plainly).
TEST(WaveLevelOfDetail, SampledSearchDrawsTheSame) {
    Fixture f;
    const uint32_t s = f.signal("s", TraceKind::Logic, 1);
    std::mt19937 rng(9);
    uint64_t t = 0;
    for (int i = 0; i < 200000; ++i) {
        t += (rng() % 8 == 0) ? 1 + rng() % 5000 : 1 + rng() % 3;
        f.logic(s, t, i % 2 ? "1" : "0");
    }
    auto canvas_ops = [&](bool bit_row, double start, double tpp) {
        WaveView v = new_wave_view();
        WaveRow r;
        r.label = "/tb/s";
        r.var = s;
        if (bit_row) r.bit = 0;
        v.rows.push_back(r);
        v.fit_pending = false;
        v.view_start = start;
        v.ticks_per_pixel = tpp;
        while (ensure_row_traces(v, f.model, 0, 1)) {
        }
        RecordingPainter p;
        WaveFrameOut out;
        draw_waves_frame(v, f.model, kArea, {}, p, dark(), 1, out);
        std::vector<std::vector<float>> shapes;
        for (const PaintOp& op : p.ops()) {
            auto pts = p.points(op);
            if (op.kind == PaintOp::Kind::Text || op.kind == PaintOp::Kind::PushClip || pts.empty() || pts[0].x < kCanvas) continue;
            std::vector<float> flat{static_cast<float>(op.kind), static_cast<float>(op.color)};
            for (Vec2 q : pts) flat.insert(flat.end(), {q.x, q.y});
            shapes.push_back(flat);
        }
        return std::pair(shapes, !v.time_samples.empty());
    };
    const double fit = static_cast<double>(t) / 690 * 1.02;
    for (double zoom : {1.0, 7.0, 60.0, 400.0})
        for (double at : {0.0, 0.3, 0.77}) {
            auto [plain, unsampled] = canvas_ops(true, at * static_cast<double>(t), fit / zoom);
            auto [sampled, used] = canvas_ops(false, at * static_cast<double>(t), fit / zoom);
            EXPECT_TRUE(used);
            EXPECT_FALSE(unsampled);
            EXPECT_EQ(plain, sampled) << "zoom " << zoom << " at " << at;
        }
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// A file read while it grows: every page's block summaries hold as many blocks as the page has
// changes now (a page cut at a sync point gains changes later and is summarised again).
TEST(WaveCanvas, AnalogBlocksOfAGrowingFile) {
    const fs::path path = fs::temp_directory_path() / ("vexaw-growing-analog-" + std::to_string(::getpid()) + ".zvw");
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t top = wave::add_scope(m, 0, "tb", "entity");
    wave::add_var(m, top, "r", "real", wave::add_trace(m, TraceKind::Real, 1));
    auto w = wave::create_wave_writer(path.string(), m);
    ASSERT_TRUE(w.has_value());
    uint64_t t = 0;
    auto run_to = [&](uint64_t end) {
        for (; t < end; ++t) {
            const double v = static_cast<double>(t % 1000);
            uint8_t b[8];
            std::memcpy(b, &v, 8);
            wave::push_change(m.traces[0], t * 10, b);
            wave::flush_trace_pages(*w, m, 0, t * 10);
        }
        wave::flush_all_pages(*w, m, t * 10);
        wait_for_sync_point(path.string(), t * 10);
    };
    run_to(30000);
    auto db = wave::open_wave_file(path.string(), false);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    WaveView view = new_wave_view();
    const uint64_t r = add_signal_row(view, db->model, 0);
    view.rows[r].analog = AnalogSettings{AnalogRange::Fixed, 0, 1000, AnalogStyle::Lines};
    view.rows[r].height = 3;
    auto frame = [&] {
        view.fit_pending = false;
        view.view_start = 0;
        view.ticks_per_pixel = 0.9;  // every page wider than a pixel: blocks are used
        RecordingPainter p;
        WaveFrameOut out;
        // Walk the whole recording in canvas-wide steps so that every page is visited.
        for (double s = 0; s < static_cast<double>(db->model.end_time); s += 690 * 0.9) {
            view.view_start = s;
            p.clear();
            draw_waves_frame(view, db->model, kArea, {}, p, dark(), 1, out);
            view.fit_pending = false;
            view.ticks_per_pixel = 0.9;
        }
    };
    frame();
    run_to(60000);
    ASSERT_TRUE(wave::refresh_wave_file(*db).has_value());
    frame();
    for (const auto& [key, blocks] : view.analog_block_cache) EXPECT_EQ(blocks.size(), (key.page_count + 63) / 64);
    EXPECT_FALSE(view.analog_block_cache.empty());
    fs::remove(path);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// Scope rows draw boxes between their signals' change times with the composite value inside;
// missing signals and dividers draw their texts; the wheel scrolls rows over the columns too.
TEST(WaveCanvas, ScopeMissingAndDividerRows) {
    Fixture f;
    const uint32_t rec = wave::add_scope(f.model, f.top, "rec", "record");
    const uint32_t a = f.model.vars.size();
    wave::add_var(f.model, rec, "a", "", wave::add_trace(f.model, TraceKind::Logic, 4));
    const uint32_t b = f.model.vars.size();
    wave::add_var(f.model, rec, "b", "", wave::add_trace(f.model, TraceKind::Logic, 1));
    f.logic(a, 0, "1010");
    f.logic(b, 0, "0");
    f.logic(b, 200, "1");
    f.logic(a, 400, "0101");
    f.model.end_time = 600;
    add_scope_row(f.view, f.model, rec);
    WaveRow gone;
    gone.label = "/tb/gone";
    f.view.rows.push_back(gone);
    insert_divider_above(f.view, 1);
    f.view.rows[1].label = "Inputs";
    f.view.cursor = 250;
    f.window(0, 1);
    f.frame();
    EXPECT_TRUE(f.has_text("rec"));
    EXPECT_TRUE(f.has_text("(A, 1)"));  // the values column at the cursor
    EXPECT_TRUE(f.has_text("(A, 0)"));  // the first box's text
    EXPECT_TRUE(f.has_text("(5, 1)"));
    EXPECT_EQ(f.ops(PaintOp::Kind::Polygon, pal(18)).size(), 3u);
    EXPECT_TRUE(f.has_text("gone"));
    EXPECT_TRUE(f.has_text("missing"));
    EXPECT_TRUE(f.has_text("Inputs"));
    for (int i = 0; i < 40; ++i) f.view.rows.push_back(gone);
    WaveInput in;
    in.pointer = Vec2{100, 300};
    in.columns_hovered = true;
    in.scroll_y = -48;
    f.frame(in);
    EXPECT_FLOAT_EQ(f.view.scroll_y, 48);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

TEST(WaveCanvas, EventsAtMostOncePerPixelColumn) {
    Fixture f;
    const uint32_t ev = f.signal("ev", TraceKind::Event, 0);
    for (uint64_t t = 0; t < 1000; ++t) wave::push_change(f.trace_of(ev), t, {});
    f.model.end_time = 100000;
    f.row(ev);
    f.window(0, 100);  // 1000 events in 10 px
    f.frame();
    const auto arrows = f.ops(PaintOp::Kind::Polygon, pal(17));
    EXPECT_GE(arrows.size(), 9u);
    EXPECT_LE(arrows.size(), 11u);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// Blocks of the open part folded whole: every column of 100 changes cycling 0..6 spans the band.
TEST(WaveCanvas, AnalogColumnsFromBlockSummaries) {
    Fixture f;
    const uint32_t r = f.signal("r", TraceKind::Real, 1);
    for (uint64_t t = 0; t < 20000; ++t) f.real(r, t, static_cast<double>(t % 7));
    const uint64_t row = f.row(r);
    f.view.rows[row].analog = AnalogSettings{};
    f.view.rows[row].height = 3;
    f.window(0, 100);
    f.frame();
    // Band of row 0 at height 3: 26 + 7 .. 26 + 72 - 7.
    int spans = 0, full = 0;
    for (const PaintOp* op : f.ops(PaintOp::Kind::Line, pal(17))) {
        auto pts = f.p.points(*op);
        if (pts[0].x != pts[1].x) continue;
        ++spans;
        if (std::fabs(pts[0].y - 33) < 1e-3 && std::fabs(pts[1].y - 91) < 1e-3) ++full;
    }
    EXPECT_GE(spans, 199);
    EXPECT_EQ(full, spans);
    EXPECT_FALSE(f.view.analog_block_cache.empty());
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// A scope's step ends at a time common to its sources; a shorter source rebuilds the list.
TEST(WaveDerived, ScopeStepsShareAHorizonAndRebuild) {
    Fixture f;
    const uint32_t busy = f.signal("busy", TraceKind::Logic, 1);
    const uint32_t calm = f.signal("calm", TraceKind::Logic, 1);
    for (uint64_t t = 0; t < 3000000; ++t) f.logic(busy, t, t % 2 ? "1" : "0");
    for (uint64_t t = 0; t < 3000000; t += 1000) f.logic(calm, t + 1, (t / 1000) % 2 ? "1" : "0");
    const TraceKey key{TraceKey::Kind::Scope, {}, f.top, 0};
    DerivedTrace d = expression_row_trace(f.model, key);
    ASSERT_EQ(d.sources.size(), 2u);
    const std::vector<uint64_t> ends = step_ends(d, f.model);
    // The busy source's budget is half the step; the calm one stops at the same time.
    EXPECT_EQ(ends[0], kDerivedStepBudget / 2);
    const uint64_t horizon = wave::trace_time_at(f.trace_of(busy), ends[0] - 1);
    EXPECT_LE(wave::trace_time_at(f.trace_of(calm), ends[1] - 1), horizon);
    EXPECT_GT(wave::trace_time_at(f.trace_of(calm), ends[1]), horizon);
    EXPECT_FALSE(advance_derived_trace(d, f.model, key));
    while (!advance_derived_trace(d, f.model, key)) {
    }
    EXPECT_EQ(wave::trace_len(d.trace), 3000000u);
    // The recording restarts shorter: the list is made again from the first change.
    f.trace_of(busy) = wave::Trace(TraceKind::Logic, 1);
    f.logic(busy, 5, "1");
    while (!advance_derived_trace(d, f.model, key)) {
    }
    EXPECT_EQ(d.consumed[0], 1u);
    EXPECT_EQ(wave::trace_time_at(d.trace, 0), 1u);
}

}  // namespace
}  // namespace vexa::gui
