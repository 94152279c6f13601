// Images of the waves: the PNG crop of a screenshot and the SVG written from a recorded frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <fmt/format.h>
#include <unistd.h>

#include "gui/app/wave_image.h"
#include "gui/look/theme.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/export.h"
#include "gui/wave_view/marks.h"
#include "gui/wave_view/setup.h"

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

Screenshot shot_of(uint32_t w, uint32_t h, float scale, std::array<uint8_t, 4> px = {10, 20, 30, 255}) {
    Screenshot s;
    s.width = w;
    s.height = h;
    s.scale_x = s.scale_y = scale;
    for (uint32_t i = 0; i < w * h; ++i) s.rgba.insert(s.rgba.end(), px.begin(), px.end());
    return s;
}

TEST(WaveImage, PngCrops) {
    const Screenshot big = shot_of(1000, 800, 1.5f);
    auto c = waves_pixel_crop(WaveArea{10, 20, 410, 320}, big);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->x1 - c->x0, 600u);
    EXPECT_EQ(c->y1 - c->y0, 450u);
    EXPECT_EQ(*c, (PixelCrop{15, 30, 615, 480}));
    // Past the right edge: cut at the screenshot's width.
    EXPECT_EQ(waves_pixel_crop(WaveArea{600, 0, 900, 10}, big), (PixelCrop{900, 0, 1000, 15}));
    // Nothing left, or never drawn: no image at all.
    EXPECT_FALSE(waves_pixel_crop(WaveArea{700, 0, 900, 10}, big));
    EXPECT_FALSE(waves_pixel_crop(WaveArea{}, big));
    // A torn-off window: its own region's origin.
    Screenshot torn = shot_of(300, 200, 1.0f);
    torn.origin_x = 16384;
    EXPECT_EQ(waves_pixel_crop(WaveArea{16384 + 10, 5, 16384 + 110, 55}, torn), (PixelCrop{10, 5, 110, 55}));
    // Alpha: 255 keeps the channels, premultiplied (64, 32, 0) at 128 becomes (128, 64, 0).
    EXPECT_EQ(cropped_rgb(shot_of(1, 1, 1, {10, 20, 30, 255}), PixelCrop{0, 0, 1, 1}), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_EQ(cropped_rgb(shot_of(1, 1, 1, {64, 32, 0, 128}), PixelCrop{0, 0, 1, 1}), (std::vector<uint8_t>{128, 64, 0}));
    for (std::string_view p : {"/a/w.svg", "w.SVG", "x.Svg"}) EXPECT_TRUE(is_svg_path(p)) << p;
    for (std::string_view p : {"/a/w.png", "w.svgz", "w", "/a/.svg", "/a.svg/w"}) EXPECT_FALSE(is_svg_path(p)) << p;
}

TEST(WaveImage, SvgPieces) {
    EXPECT_EQ(svg_number(12.5f), "12.5");
    EXPECT_EQ(svg_number(3.0f), "3");
    EXPECT_EQ(svg_number(0.333f), "0.33");
    EXPECT_EQ(svg_number(0.004f), "0");
    EXPECT_EQ(svg_number(-0.004f), "-0");
    EXPECT_EQ(svg_opacity("fill", Rgba{64, 0, 0, 128}), " fill=\"#800000\" fill-opacity=\"0.5\"");
    EXPECT_EQ(svg_opacity("stroke", Rgba{1, 2, 3, 255}), " stroke=\"#010203\"");
    EXPECT_EQ(svg_color("fill", pack_rgba(128, 0, 0, 128)), " fill=\"#800000\" fill-opacity=\"0.5\"");
    const PackedColor red = pack_rgba(255, 0, 0, 255);
    EXPECT_EQ(svg_rect({0, 0}, {10, 5}, 0, 0, 2, red, -1),
              "<rect x=\"1\" y=\"1\" width=\"8\" height=\"3\" rx=\"0\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\"/>\n");
    EXPECT_EQ(svg_rect({0, 0}, {10, 5}, 3, 0, 2, red, 1),
              "<rect x=\"-1\" y=\"-1\" width=\"12\" height=\"7\" rx=\"3\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\"/>\n");
    EXPECT_EQ(svg_escape("a&b<\"c\">&amp;"), "a&amp;b&lt;&quot;c&quot;&gt;&amp;amp;");
    EXPECT_EQ(svg_escape("x\x01y\xff"), "x\xEF\xBF\xBDy\xEF\xBF\xBD");

    // Clips: the same rectangle twice around another gives three groups over two clip paths; a
    // shape clipped outside the image is left out with no clip path.
    RecordingPainter rec;
    rec.push_clip({0, 0}, {50, 50});
    rec.rect_filled({1, 1}, {2, 2}, red);
    rec.pop_clip();
    rec.push_clip({10, 10}, {20, 20});
    rec.line({10, 10}, {20, 20}, red, 1);
    rec.pop_clip();
    rec.push_clip({0, 0}, {50, 50});
    rec.text({5, 5}, TextFont{}, red, "a<b");
    rec.pop_clip();
    rec.push_clip({500, 500}, {600, 600});
    rec.rect_filled({1, 1}, {2, 2}, red);
    rec.pop_clip();
    RecordingPainter measure;
    const std::string doc = write_svg_document(rec, measure, [](TextFont f) { return 0.8f * f.size; }, 100, 100,
                                               pack_rgba(0, 0, 0, 255));
    EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 16) << doc;
    EXPECT_NE(doc.find("<clipPath id=\"c1\"><rect x=\"10\" y=\"10\" width=\"10\" height=\"10\"/></clipPath>\n"), std::string::npos);
    EXPECT_EQ(doc.find("id=\"c2\""), std::string::npos);
    size_t groups = 0;
    for (size_t at = doc.find("<g "); at != std::string::npos; at = doc.find("<g ", at + 1)) ++groups;
    EXPECT_EQ(groups, 3u);
    EXPECT_NE(doc.find("<text xml:space=\"preserve\" x=\"5 12.15 19.3\" y=\"15.4\" font-family=\"Inter, 'Segoe UI', Arial, "
                       "sans-serif\" font-size=\"13\" fill=\"#ff0000\">a&lt;b</text>\n"),
              std::string::npos)
        << doc;
    EXPECT_TRUE(doc.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">\n<defs>\n"));
    EXPECT_TRUE(doc.ends_with("</g>\n</svg>\n"));
}

struct Demo {
    wave::WaveModel m = wave::new_wave_model();
    WaveView tab = new_wave_view();
    Demo() {
        const uint32_t top = wave::add_scope(m, 0, "tb", "entity");
        std::vector<uint8_t> scratch;
        const char* names[] = {"a&b<\"c", "ctl\x01x", "bytes\xff", "q", "r"};
        for (const char* n : names) {
            const uint32_t t = wave::add_trace(m, wave::TraceKind::Logic, 4);
            wave::add_var(m, top, n, "", t);
            for (uint64_t k = 0; k < 50; ++k) {
                std::vector<uint8_t> codes(4, (k % 2) ? wave::kLogic1 : wave::kLogic0);
                wave::push_logic_change(m.traces[t], k * 10, codes, scratch);
            }
        }
        m.end_time = 500;
        for (uint32_t v = 0; v < 5; ++v) add_signal_row(tab, m, v);
        tab.cursor = 123;
        tab.markers.push_back({"m<1>", 200});
    }
    std::vector<std::string> frame_texts(WaveView& v, WaveArea area) {
        RecordingPainter p;
        WaveFrameOut out;
        draw_waves_frame(v, m, area, WaveInput{}, p, builtin_palette(PaletteId::Dark), 1, out);
        std::vector<std::string> texts;
        for (const PaintOp& op : p.ops())
            if (op.kind == PaintOp::Kind::Text) texts.push_back(std::string(p.text_of(op)));
        return texts;
    }
};

std::vector<std::string> svg_texts(const std::string& doc) {
    std::vector<std::string> out;
    for (size_t at = doc.find("<text "); at != std::string::npos; at = doc.find("<text ", at + 1)) {
        const size_t b = doc.find('>', at) + 1, e = doc.find("</text>", b);
        std::string t = doc.substr(b, e - b);
        for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
            for (size_t k = t.find(from); k != std::string::npos; k = t.find(from, k + 1)) t.replace(k, std::string_view(from).size(), to);
        }
        out.push_back(t);
    }
    return out;
}

std::string lossless(std::string s) {
    // The SVG writes bytes that are no UTF-8 and control characters as U+FFFD.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0xff) out += "\xEF\xBF\xBD";
        else out += s[i];
    }
    return out;
}

TEST(WaveImage, SvgExportDrawsTheScreensTextsAndPassesXmllint) {
    Demo d;
    const WaveArea area{0, 0, 900, 400};
    d.tab.canvas_known = true;
    std::vector<std::string> screen = d.frame_texts(d.tab, area);  // also sets last_area
    WaveRow g;
    g.is_group = true;
    g.label = "closed";
    // The export copies the view: a closed group shows as its row alone.
    SvgExport job = begin_svg_export(d.tab, d.m, "x.svg");
    EXPECT_EQ(job.width, 900);
    EXPECT_EQ(job.height, 400);
    int percent = 0;
    while (!advance_svg_export(job, d.tab, d.m, percent)) {
    }
    EXPECT_EQ(percent, 100);
    RecordingPainter measure;
    const std::string doc = draw_svg_export(job, d.tab, d.m, builtin_palette(PaletteId::Dark), measure,
                                            [](TextFont f) { return 0.8f * f.size; });
    // The screen frame drew the focus row picked; the export has no picked rows but the same texts.
    std::vector<std::string> want;
    for (const std::string& t : screen) want.push_back(lossless(t));
    EXPECT_EQ(svg_texts(doc), want);
    const fs::path dir = fs::temp_directory_path() / fmt::format("vexa-svg-{}", ::getpid());
    fs::create_directories(dir);
    std::ofstream(dir / "w.svg") << doc;
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(fmt::format("xmllint --noout '{}'", (dir / "w.svg").string()).c_str()), 0);
    }

    // A tab never drawn: 320 x 120; a closed group exports as its row alone.
    Demo e;
    WaveRow member = e.tab.rows[0];
    member.depth = 1;
    g.folded_rows = {member, member};
    e.tab.rows = {g};
    SvgExport small = begin_svg_export(e.tab, e.m, "y.svg");
    EXPECT_EQ(small.width, 320);
    EXPECT_EQ(small.height, 120);
    EXPECT_EQ(small.view.rows.size(), 1u);
    EXPECT_EQ(small.view.rows[0].folded_rows.size(), 2u);
    e.tab.last_area = WaveArea{0, 0, 500, 80};
    EXPECT_EQ(begin_svg_export(e.tab, e.m, "z.svg").height, 120);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// What saved images showed wrong: the Δ label over the first row, the cursor flags over each
// other and over the axis labels, and a fit that a resize left behind.
TEST(WaveMarks, LabelsKeepClearAndAFitFollowsTheCanvas) {
    Demo d;
    d.tab.markers.clear();
    d.tab.cursor = 150;
    d.tab.cursor2 = 152;  // a pixel or two apart
    const WaveArea area{0, 0, 1000, 600};
    RecordingPainter p;
    WaveFrameOut out;
    draw_waves_frame(d.tab, d.m, area, WaveInput{}, p, builtin_palette(PaletteId::Dark), 1, out);
    const WaveGeometry g = out.geometry;
    const CursorBadges b = cursor_badges(d.tab, d.m, g, p);
    ASSERT_TRUE(b.a && b.b);
    EXPECT_TRUE(b.b->first >= b.a->second || b.b->second <= b.a->first) << b.a->first << " " << b.b->first;
    for (const PaintOp& op : p.ops()) {
        if (op.kind != PaintOp::Kind::Text) continue;
        const Vec2 at = p.points(op)[0];
        const std::string_view t = p.text_of(op);
        if (t.starts_with("\u0394")) {
            EXPECT_GT(at.y, g.bottom - 40) << "the ruler's label stays off the first row";
        } else if (at.y == g.top + 4 && at.x > g.canvas_edge) {
            // An axis label: never under a badge.
            const float x1 = at.x + p.text_size(kSmallFont, t).x;
            for (const auto& s : {b.a, b.b}) EXPECT_FALSE(at.x < s->second && x1 > s->first) << t;
        }
    }
    // Fitted at 1000 px, then the window widens: the fit follows; after a zoom it does not.
    const double fitted = d.tab.ticks_per_pixel;
    draw_waves_frame(d.tab, d.m, WaveArea{0, 0, 1400, 600}, WaveInput{}, p, builtin_palette(PaletteId::Dark), 2, out);
    EXPECT_LT(d.tab.ticks_per_pixel, fitted);
    EXPECT_EQ(d.tab.fitted_view, std::pair(d.tab.view_start, d.tab.ticks_per_pixel));
    d.tab.ticks_per_pixel /= 2;
    const double zoomed = d.tab.ticks_per_pixel;
    draw_waves_frame(d.tab, d.m, WaveArea{0, 0, 1000, 600}, WaveInput{}, p, builtin_palette(PaletteId::Dark), 3, out);
    EXPECT_EQ(d.tab.ticks_per_pixel, zoomed);
}

}  // namespace
}  // namespace vexa::gui

namespace vexa::gui {
namespace {

// A derived row over 5,000,000 changes: the SVG waits over frames with its share done, and a
// source that grows meanwhile does not keep it waiting.
TEST(WaveImage, SvgWaitsForItsListsOverFrames) {
    wave::WaveModel m = wave::new_wave_model();
    const uint32_t top = wave::add_scope(m, 0, "tb", "entity");
    const uint32_t t = wave::add_trace(m, wave::TraceKind::Logic, 2);
    wave::add_var(m, top, "v", "", t);
    std::vector<uint8_t> scratch;
    auto push = [&](uint64_t i) {
        const std::vector<uint8_t> codes = {i % 2 ? wave::kLogic1 : wave::kLogic0, wave::kLogic0};
        wave::push_logic_change(m.traces[t], i, codes, scratch);
        m.end_time = i;
    };
    for (uint64_t i = 0; i < 5000000; ++i) push(i);
    WaveView tab = new_wave_view();
    add_signal_row(tab, m, 0);
    tab.rows[0].bit = 0;
    SvgExport job = begin_svg_export(tab, m, "x.svg");
    int percent = 0, calls = 1;
    EXPECT_FALSE(advance_svg_export(job, tab, m, percent));
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    for (uint64_t i = 5000000; i < 5100000; ++i) push(i);  // the file grows meanwhile
    while (++calls, !advance_svg_export(job, tab, m, percent)) {
    }
    EXPECT_EQ(calls, 3);  // 2,097,152 changes a frame; the 100,000 later ones are not waited for
    EXPECT_EQ(percent, 100);
    RecordingPainter measure;
    const std::string doc = draw_svg_export(job, tab, m, builtin_palette(PaletteId::Dark), measure, [](TextFont f) { return f.size; });
    EXPECT_TRUE(doc.ends_with("</svg>\n"));
    // The tab keeps the lists the export made.
    EXPECT_EQ(tab.derived_traces.size(), 1u);
}

}  // namespace
}  // namespace vexa::gui
