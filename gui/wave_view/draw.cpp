/*
 * Paints a wave list for one frame: a name column, a value column and a canvas of traces over a
 * shared time axis. draw_waves_frame settles the time window and the visible rows, advances
 * derived traces and a running search, applies the input and then paints backgrounds, axis, rows
 * and marks in that order. WaveView carries the state from frame to frame, while RowsFrame bundles
 * what the row painters share within one. Each row is walked from change to change, and wherever
 * changes stand closer than 2 px the walk goes pixel by pixel and paints one solid block, so its
 * cost follows the canvas width and not the trace length. Work that is not finished asks for
 * another frame through out.more_frames.
 */
#include "gui/wave_view/draw.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/wave_view/analog.h"
#include "gui/wave_view/derived.h"
#include "gui/wave_view/lookups.h"
#include "gui/wave_view/marks.h"
#include "gui/wave_view/search.h"
#include "gui/wave_view/setup.h"
#include "wave/format.h"
#include "wave/time_text.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

// Turns a premultiplied colour into straight alpha: with alpha 128 a channel of 64 becomes 64 *
// 255 / 128 + 0.5 = 128. Alpha 0 returns early because it would be the divisor, and the cap at 255
// covers channels larger than their alpha.
PackedColor packed(Rgba c) {
    if (c.a == 0) return 0;
    auto u = [&](uint8_t v) {
        return static_cast<uint8_t>(std::min(static_cast<float>(v) * 255.0f / c.a + 0.5f, 255.0f));
    };
    return pack_rgba(u(c.r), u(c.g), u(c.b), c.a);
}

// Scales alpha along with the channels, so the colour stays premultiplied and packed() gives back
// the same hue at lower opacity. A factor of 0.16 takes alpha 255 to 41 and a channel of 200 to
// 32, which unpacks to 199.
Rgba scale_color(Rgba c, float f) {
    auto s = [&](uint8_t v) { return static_cast<uint8_t>(std::min(static_cast<float>(v) * f + 0.5f, 255.0f)); };
    return Rgba{s(c.r), s(c.g), s(c.b), s(c.a)};
}

// Cuts to n code points, counting the ellipsis: "abcdef" with n = 4 gives "abc…". For n = 0 any
// non-empty text becomes a lone ellipsis.
std::string elide_text(std::string_view text, uint64_t n) {
    if (count_code_points(text) <= n) return std::string(text);
    std::string out;
    uint64_t kept = 0;
    const uint64_t keep = n > 0 ? n - 1 : 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 character. They are copied without being
        // counted, so the cut falls between characters and not inside one.
        if ((c & 0xC0) != 0x80) {
            if (kept == keep) break;
            ++kept;
        }
        out += text[i];
    }
    return out + "\u2026";
}

// The later of the model's and the view's end, and at least 1, so that scales derived from it are
// not zero for an empty model.
double view_end(const WaveView& view, const wave::WaveModel& model) {
    const uint64_t e = std::max(model.end_time, view.end_time);
    return e == 0 ? 1.0 : static_cast<double>(e);
}

// Columns and header edges only; first_row and end_row are filled in later by draw_waves_frame.
// raw_width can be zero or negative when the area is narrower than the two text columns, so
// callers check or clamp it before dividing.
WaveGeometry wave_geometry(const WaveView& view, WaveArea area) {
    WaveGeometry g;
    g.left = area.x0;
    g.top = area.y0;
    g.right = area.x1;
    g.bottom = area.y1;
    g.names_edge = g.left + view.name_width;
    g.canvas_edge = g.names_edge + view.value_width;
    g.rows_top = g.top + kHeaderHeight;
    g.raw_width = g.right - g.canvas_edge;
    return g;
}

float time_x(const WaveView& view, const WaveGeometry& g, double t) {
    double x = g.canvas_edge + (t - view.view_start) / view.ticks_per_pixel;
    // std::clamp lets NaN through, so it is replaced first. The clamp then keeps far-off times
    // within a million pixels of the canvas, where a float still resolves positions finely.
    if (std::isnan(x)) x = g.canvas_edge;
    x = std::clamp(x, static_cast<double>(g.canvas_edge) - 1e6, static_cast<double>(g.right) + 1e6);
    return static_cast<float>(x);
}

namespace {

// Puts time 0 at the canvas edge and leaves about 2% free on the right: an end of 1000 on 500 px
// gives 2.04 ticks per pixel and ends near pixel 490. raw_width must be positive.
void fit(WaveView& view, const wave::WaveModel& model, float raw_width) {
    view.ticks_per_pixel = view_end(view, model) / raw_width * 1.02;
    view.view_start = 0;
    view.fit_pending = false;
}

}  // namespace

void limit_view(WaveView& view, const wave::WaveModel& model, float raw_width) {
    const double end = view_end(view, model);
    const double width = std::max(raw_width, 1.0f);
    if (!std::isfinite(view.ticks_per_pixel) || !std::isfinite(view.view_start) || view.ticks_per_pixel <= 0) {
        view.ticks_per_pixel = end / width * 1.02;
        view.view_start = 0;
    }
    // Zooming out stops when the window spans 1.5 times the trace. With an end of 1000 and 100 px
    // that is 15 ticks per pixel.
    const double out_limit = std::max(end * 1.5 / width, kMinTicksPerPixel);
    view.ticks_per_pixel = std::clamp(std::min(view.ticks_per_pixel, out_limit), kMinTicksPerPixel, kMaxTicksPerPixel);
    // The centre of the window stays between 0 and the end, so part of the trace remains in reach.
    // At 15 ticks per pixel over 100 px, half is 750 and view_start runs from -750 to 250. half
    // must come after the scale is clamped.
    const double half = width * view.ticks_per_pixel / 2;
    view.view_start = std::max(std::min(view.view_start, end - half), -half);
}

// Counts rows at every folded depth with an explicit stack instead of recursion. The stack holds
// pointers into the lists, which must not change meanwhile.
uint64_t count_folded_rows(const std::vector<WaveRow>& rows) {
    uint64_t n = 0;
    std::vector<const std::vector<WaveRow>*> todo{&rows};
    while (!todo.empty()) {
        const auto* list = todo.back();
        todo.pop_back();
        n += list->size();
        for (const WaveRow& r : *list)
            if (!r.folded_rows.empty()) todo.push_back(&r.folded_rows);
    }
    return n;
}

// Names one bit by its declared index, where bit 0 is the left bound. Bit 2 of "d[7:0]" is "d[5]",
// of "d[0:7]" it is "d[2]". Without a readable range, the left bound is width - 1 for a logic
// trace and 0 otherwise.
std::string bit_row_name(std::string_view name, const wave::Trace* trace, uint32_t bit) {
    std::string_view base = name;
    int64_t left = 0, right = 0;
    bool bounds = false;
    if (const size_t open = name.rfind('['); open != std::string_view::npos && name.ends_with(']')) {
        std::string_view inside = name.substr(open + 1, name.size() - open - 2);
        const size_t colon = inside.find(':');
        auto parse = [](std::string_view s, int64_t& out) {
            if (s.empty()) return false;
            bool neg = false;
            if (s[0] == '+' || s[0] == '-') {
                neg = s[0] == '-';
                s.remove_prefix(1);
            }
            // Rejects a lone sign, and more than 18 digits, since 18 digits are sure to fit in
            // int64_t.
            if (s.empty() || s.size() > 18) return false;
            int64_t v = 0;
            for (char c : s) {
                if (c < '0' || c > '9') return false;
                v = v * 10 + (c - '0');
            }
            out = neg ? -v : v;
            return true;
        };
        // A single index is no range and stays part of the base: bit 0 of an 8-bit "mem[3]"
        // becomes "mem[3][7]". If the second bound fails to parse, left may already be
        // overwritten; the fallback below sets both again.
        if (colon != std::string_view::npos && parse(inside.substr(0, colon), left) &&
            parse(inside.substr(colon + 1), right)) {
            base = name.substr(0, open);
            bounds = true;
        }
    }
    if (!bounds) {
        left = trace && trace->kind == wave::TraceKind::Logic ? static_cast<int64_t>(trace->width) - 1 : 0;
        right = 0;
    }
    const int64_t k = bit;
    return fmt::format("{}[{}]", base, left >= right ? left - k : left + k);
}

// How many characters fit the value column, measured by the width of "0" after 16 px of padding. A
// width of 100 with 7 px digits gives 12. The result is at least 1.
uint64_t value_budget(const WaveView& view, Painter& painter) {
    const float w0 = std::max(painter.text_size(kValueFont, "0").x, 1.0f);
    const double n = std::floor((view.value_width - 16) / w0);
    return n < 1 ? 1 : static_cast<uint64_t>(n);
}

namespace {

struct RowColors {
    PackedColor wave, fill, unknown, unknown_fill, z, dense, weak, text;
};

RowColors row_colors(const ThemePalette& pal, const WaveRow& row) {
    Rgba wave_c = pal.colors[17], fill_c = pal.colors[18];
    // A row's own colour replaces the wave colour and the shades derived from it (fill, dense,
    // weak). Unknown, high-impedance and text colours stay those of the theme.
    if (row.color) {
        wave_c = Rgba{(*row.color)[0], (*row.color)[1], (*row.color)[2], 255};
        fill_c = scale_color(wave_c, 0.16f);
    }
    return {packed(wave_c), packed(fill_c), packed(pal.colors[19]), packed(pal.colors[20]),
            packed(pal.colors[21]), packed(scale_color(wave_c, 0.55f)), packed(scale_color(wave_c, 0.6f)),
            packed(pal.colors[10])};
}

void text_left(Painter& p, TextFont f, float x, float cy, PackedColor c, std::string_view s) {
    const Vec2 sz = p.text_size(f, s);
    p.text({x, cy - sz.y / 2}, f, c, s);
}

void text_centred(Painter& p, TextFont f, float cx, float cy, PackedColor c, std::string_view s) {
    const Vec2 sz = p.text_size(f, s);
    p.text({cx - sz.x / 2, cy - sz.y / 2}, f, c, s);
}

// One frame's shared state for the rows.
struct RowsFrame {
    WaveView& view;
    const wave::WaveModel& model;
    const WaveGeometry& g;
    Painter& p;
    const ThemePalette& pal;
    // The fields below are set after construction by draw_waves_frame. With drawn_end left at 0
    // the row painters would draw no waves.
    WaveFrameOut& out;
    float w0 = 1;
    uint64_t budget = 1;
    float drawn_end = 0;

    float x(double t) const { return time_x(view, g, t); }
    // The inverse of x(), held at 0 or above because its results are cast to unsigned tick counts.
    double t_at(float px) const { return std::max(view.view_start + (px - g.canvas_edge) * view.ticks_per_pixel, 0.0); }
};

// A row's vertical extent; btop and bbot are the inset levels between which waves are drawn.
struct Band {
    float top, bottom, cy, btop, bbot;
};

// Points down when open and right when closed, centred near (c, cy).
void triangle(Painter& p, float c, float cy, bool open, PackedColor color) {
    if (open) {
        const Vec2 pts[3] = {{c - 4, cy - 2}, {c + 4, cy - 2}, {c, cy + 2.4f}};
        p.convex_polygon(pts, color);
    } else {
        const Vec2 pts[3] = {{c - 2, cy - 4}, {c + 2.4f, cy}, {c - 2, cy + 4}};
        p.convex_polygon(pts, color);
    }
}

// The first change of the walk at the window's left edge.
uint64_t walk_start(const wave::Trace& t, double start, double span) {
    const auto ts = static_cast<uint64_t>(std::max(start, 0.0));
    const wave::ChangeLookup c = wave::change_index_at(t, ts, span);
    // At gives the exact change. None means that no change lies at or before the edge, so the walk
    // begins with the first one. In a crowded stretch no index is given, and the first index of
    // the page found there serves as the start.
    if (c.kind == wave::ChangeLookup::Kind::At) return c.index;
    if (c.kind == wave::ChangeLookup::Kind::None) return 0;
    auto pages = wave::page_summaries_in(t, ts, ts);
    return pages.empty() ? 0 : pages.front().first_index;
}

// Sample k holds the time of open change k * 64.
constexpr size_t kSampleStride = 64;

// The samples of a trace's open part, brought up to date: rebuilt when the trace no longer holds
// the times they were taken from (a reload, a restart), extended as it grows.
const std::vector<uint64_t>* samples_for(WaveView& view, uint32_t index, const wave::Trace& t) {
    // Below 1024 open changes no samples are kept, and callers fall back on the ordinary lookup.
    if (t.times.size() < 16 * kSampleStride) return nullptr;
    std::vector<uint64_t>& s = view.time_samples[index];
    if (!s.empty()) {
        const size_t last = (s.size() - 1) * kSampleStride;
        // Comparing the first and last samples with the times at their positions, after checking
        // that the trace is still long enough, detects replaced contents without reading the whole
        // list.
        if (last >= t.times.size() || t.times[last] != s.back() || t.times[0] != s[0]) s.clear();
    }
    // The last change may still be replaced: sample only changes before it.
    for (size_t k = s.size() * kSampleStride; k + 1 < t.times.size(); k += kSampleStride) s.push_back(t.times[k]);
    // Points into the view's own store, so it holds only while that entry is left alone. The list
    // is not empty here, since at least 1024 times exist.
    return &s;
}

// The last open change at or before `time`, through the samples; none before the open part.
std::optional<uint64_t> sampled_index_at(const wave::Trace& t, const std::vector<uint64_t>& s, uint64_t time) {
    // This check also guarantees that the first sample, equal to the first open time, is at or
    // before `time`; the subtraction of 1 below therefore cannot underflow.
    if (t.times.empty() || time < t.times.front()) return std::nullopt;
    // Two binary searches: first the samples, then at most 64 times unless it is the last block. A
    // time between samples 2 and 3 gives k = 2 and searches open changes 128 to 191.
    const size_t k = static_cast<size_t>(std::upper_bound(s.begin(), s.end(), time) - s.begin()) - 1;
    const auto from = t.times.begin() + static_cast<std::ptrdiff_t>(k * kSampleStride);
    const auto to = k + 1 < s.size() ? from + kSampleStride : t.times.end();
    const size_t n = static_cast<size_t>(std::upper_bound(from, to, time) - t.times.begin());
    // Open changes are numbered after the paged ones. With 1000 paged changes and n = 131, the
    // result is 1130.
    return (t.paged ? wave::paged_len(*t.paged) : 0) + n - 1;
}

// Advances a dense run from pixel a; returns the change it ends at and the run's right end
// (none when the run reached the drawn end: the walk is over).
struct DenseEnd {
    uint64_t index;
    float m;
    bool over;
};
DenseEnd dense_run(const RowsFrame& f, const wave::Trace& t, uint64_t i, float a, double span,
                   const std::vector<uint64_t>* samples) {
    const uint64_t len = wave::trace_len(t);
    float m = a;
    while (true) {
        // Each turn moves on by at least one whole pixel, so the loop ends at drawn_end at the
        // latest.
        m = std::floor(m) + 1;
        if (m >= f.drawn_end) return {i, f.drawn_end, true};
        const double td = f.t_at(m);
        const auto tt = static_cast<uint64_t>(td);
        // If the page end found for this time is less than 2 px ahead, the run jumps to just
        // before it without looking up single changes. The max keeps m from moving back.
        if (auto r = wave::page_end_at(t, tt); r && f.x(static_cast<double>(*r)) - m < 2) {
            m = std::max(m, std::ceil(f.x(static_cast<double>(*r))) - 1);
            continue;
        }
        if (samples && !t.times.empty() && tt >= t.times.front()) {
            // The next sample within 2 px: the change after this pixel's is nearer still, and the
            // run goes on without reading the times themselves.
            const auto it = std::upper_bound(samples->begin(), samples->end(), tt);
            if (it != samples->end() && f.x(static_cast<double>(*it)) - m < 2) continue;
        }
        uint64_t j = 0;
        // Samples answer for the open part only; earlier times go to the paged lookup. A Dense
        // answer there means the run simply continues.
        if (auto near = samples ? sampled_index_at(t, *samples, tt) : std::nullopt) {
            j = *near;
        } else {
            const wave::ChangeLookup c = wave::change_index_at(t, tt, span);
            if (c.kind == wave::ChangeLookup::Kind::Dense) continue;
            j = c.kind == wave::ChangeLookup::Kind::At ? c.index : 0;
        }
        // The walk must not return to a change before the one it came from.
        j = std::max(j, i);
        // After the last change nothing can crowd the canvas, so the run ends and the caller draws
        // the final value up to the drawn end.
        if (j + 1 >= len) return {j, m, false};
        const float nx = std::min(f.x(static_cast<double>(wave::trace_time_at(t, j + 1))), f.drawn_end);
        // The run ends at the first pixel with 2 px free before the next change. At m = 105 a
        // change at 106.5 keeps it going, one at 107 ends it.
        if (nx - m >= 2) return {j, m, false};
    }
}

enum class Level : uint8_t { Top, Bottom, Centre };

// Weak levels share the height of their strong ones; every other code sits in the middle.
Level level_of(uint8_t code) {
    switch (code) {
        case wave::kLogic1:
        case wave::kLogicH: return Level::Top;
        case wave::kLogic0:
        case wave::kLogicL: return Level::Bottom;
        default: return Level::Centre;
    }
}

float level_y(const Band& b, Level l) { return l == Level::Top ? b.btop : l == Level::Bottom ? b.bbot : b.cy; }

uint8_t first_code(const wave::TraceValue& v) {
    // A value without bits counts as unknown rather than being read.
    if (v.kind != wave::TraceValueKind::Bytes || v.width == 0) return wave::kLogicX;
    return wave::logic_code_at(v.bytes, 0);
}

// Draws one value from a to bx, then the edge that leads into it at a. High impedance is a middle
// line, other undefined codes a filled box, and only high levels are filled down to the base.
void one_bit_segment(const RowsFrame& f, const RowColors& c, const Band& b, float a, float bx, uint8_t code,
                     std::optional<uint8_t> prev) {
    Painter& p = f.p;
    const bool defined = code == wave::kLogic0 || code == wave::kLogic1 || code == wave::kLogicL || code == wave::kLogicH;
    if (code == wave::kLogicZ) {
        p.line({a, b.cy}, {bx, b.cy}, c.z, 1.5f);
    } else if (!defined) {
        p.rect_filled({a, b.btop}, {bx, b.bbot}, c.unknown_fill);
        p.line({a, b.btop}, {bx, b.btop}, c.unknown, 1.5f);
        p.line({a, b.bbot}, {bx, b.bbot}, c.unknown, 1.5f);
    } else {
        if (code == wave::kLogic1 || code == wave::kLogicH) p.rect_filled({a, b.btop}, {bx, b.bbot}, c.fill);
        const PackedColor lc = (code == wave::kLogicL || code == wave::kLogicH) ? c.weak : c.wave;
        const float y = level_y(b, level_of(code));
        p.line({a, y}, {bx, y}, lc, 1.5f);
    }
    // A segment clamped to the canvas edge began off screen, so it gets no edge.
    if (a > f.g.canvas_edge) {
        // prev is empty for the first segment and after a dense run. The edge then starts at the
        // top, which spans the full height both for a 0 (top to bottom) and for a 1 (equal levels,
        // handled below).
        const float ya = prev ? level_y(b, level_of(*prev)) : b.btop;
        const float yb = level_y(b, level_of(code));
        const float xa = pixel_centre(a);
        // Equal levels would give a line of no length, so a repeated value or a step from Z to X
        // gets a full-height mark instead.
        if (ya == yb)
            p.line({xa, b.btop}, {xa, b.bbot}, defined ? c.wave : c.unknown, 1.5f);
        else
            p.line({xa, ya}, {xa, yb}, defined ? c.wave : c.unknown, 1.5f);
    }
}

// Draws a value as a six-sided box with its text inside. With scope_fill set, v and radix are not
// used and the caller adds its own text.
void value_box(const RowsFrame& f, const RowColors& c, const Band& b, float a, float bx, const wave::TraceValue& v,
               const wave::Radix& radix, bool scope_fill) {
    Painter& p = f.p;
    const uint8_t cls = scope_fill ? 0 : value_class(v);
    if (cls == 2) {
        p.line({a, b.cy}, {bx, b.cy}, c.z, 1.5f);
        return;
    }
    // Slants are 3 px, or half the width for a narrow box, so that they meet without crossing. At
    // the canvas edge and the drawn end the slant is 0, giving a flat side where the value runs
    // on.
    const float d = std::min((bx - a) / 2, 3.0f);
    const float da = a > f.g.canvas_edge ? d : 0;
    const float db = bx < f.drawn_end ? d : 0;
    const Vec2 hex[6] = {{a, b.cy}, {a + da, b.btop}, {bx - db, b.btop}, {bx, b.cy}, {bx - db, b.bbot}, {a + da, b.bbot}};
    p.convex_polygon(hex, cls == 0 ? c.fill : c.unknown_fill);
    const PackedColor outline = cls == 0 ? c.wave : c.unknown;
    if (color_alpha(outline) != 0) p.polyline(hex, outline, 1.25f, true);
    if (scope_fill) return;
    // Text keeps 3 px clear of the slants. A box from 100 to 160 leaves 106 to 154, which is 6
    // characters at 7 px. The value is formatted only once there is room for it.
    const float s0 = std::max(a, f.g.canvas_edge) + da + 3;
    const float s1 = std::min(f.drawn_end, bx) - db - 3;
    const double n = std::floor((s1 - s0) / f.w0);
    if (n < 1) return;
    const std::string text = wave::format_value(v, radix);
    // With room for one character, longer text would shrink to a bare ellipsis, so nothing is
    // written.
    if (n < 2 && count_code_points(text) > 1) return;
    text_centred(p, kValueFont, (s0 + s1) / 2, b.cy, cls == 0 ? c.text : c.unknown,
                 elide_text(text, static_cast<uint64_t>(n)));
}

// One-bit levels and value boxes: the walk with its dense runs.
void digital_walk(const RowsFrame& f, const RowColors& c, const Band& b, const wave::Trace& t, const wave::Radix& radix,
                  const std::vector<uint64_t>* samples) {
    const uint64_t len = wave::trace_len(t);
    // Just under the 2 px that end a dense run: the change such a run stops at has its next one at
    // least 2 px on, so it is not taken as crowded again.
    const double span = f.view.ticks_per_pixel * 1.99;
    uint64_t i = walk_start(t, f.view.view_start, span);
    if (i >= len) return;
    // The first change usually lies left of the window; its value is drawn from the canvas edge
    // on.
    float a = std::max(f.x(static_cast<double>(wave::trace_time_at(t, i))), f.g.canvas_edge);
    std::optional<uint8_t> prev;
    const bool one_bit = t.kind == wave::TraceKind::Logic && t.width == 1;
    while (i < len && a < f.drawn_end) {
        bool dense = wave::change_followed_closely(t, i, span);
        float bx = f.drawn_end;
        // The time test can settle a crowded change without reading the next time. Otherwise the
        // pixel distance decides.
        if (!dense && i + 1 < len) {
            bx = std::min(f.x(static_cast<double>(wave::trace_time_at(t, i + 1))), f.drawn_end);
            dense = bx - a < 2;
        }
        if (dense) {
            const DenseEnd e = dense_run(f, t, i, a, span, samples);
            // At least 1 px wide, so a short burst stays visible.
            f.p.rect_filled({a, b.btop}, {std::max(a + 1, std::min(e.m, f.drawn_end)), b.bbot}, c.dense);
            if (e.over) return;
            // The walk resumes at the run's end with the change in force there. The level before
            // it was not drawn as such, so prev is cleared.
            a = std::min(e.m, f.drawn_end);
            i = e.index;
            prev.reset();
            continue;
        }
        const wave::TraceValue v = wave::trace_value_at(t, i);
        if (one_bit) {
            const uint8_t code = first_code(v);
            one_bit_segment(f, c, b, a, bx, code, prev);
            prev = code;
        } else {
            value_box(f, c, b, a, bx, v, radix, false);
        }
        a = bx;
        ++i;
    }
}

void events(const RowsFrame& f, const RowColors& c, const Band& b, const wave::Trace& t) {
    const uint64_t len = wave::trace_len(t);
    // The index of the first change at or after td. For td = 10.2 it looks up time 10 and adds 1
    // to the index found there; with no change that early it is 0.
    auto before = [&](double td) -> uint64_t {
        const double ct = std::ceil(std::max(td, 0.0));
        if (ct <= 0) return 0;
        auto at = wave::trace_index_at(t, static_cast<uint64_t>(ct) - 1);
        return at ? *at + 1 : 0;
    };
    uint64_t i = before(f.view.view_start);
    while (i < len) {
        const float x = f.x(static_cast<double>(wave::trace_time_at(t, i)));
        if (x > f.drawn_end) break;
        const float xc = pixel_centre(x);
        f.p.line({xc, b.btop + 3}, {xc, b.bbot}, c.wave, 1.5f);
        const Vec2 tri[3] = {{xc, b.btop}, {xc - 3.5f, b.btop + 5}, {xc + 3.5f, b.btop + 5}};
        f.p.convex_polygon(tri, c.wave);
        // Jumps to the first event at or after the next pixel, so a burst costs one mark per
        // pixel. The i + 1 guarantees progress even if rounding leads back to the same event.
        i = std::max(i + 1, before(f.view.view_start + (std::floor(x) + 1 - f.g.canvas_edge) * f.view.ticks_per_pixel));
    }
}

// Scope rows: boxes between the change times of the scope's signals.
void scope_activity(const RowsFrame& f, const RowColors& c, const Band& b, const WaveRow& row, const wave::Trace& t) {
    const uint64_t len = wave::trace_len(t);
    auto last_at_or_before = [&](double td) -> uint64_t {
        auto at = wave::trace_index_at(t, static_cast<uint64_t>(std::max(td, 0.0)));
        return at ? *at : 0;
    };
    uint64_t i = last_at_or_before(f.view.view_start);
    float a = std::max(f.x(static_cast<double>(wave::trace_time_at(t, i))), f.g.canvas_edge);
    while (i < len && a < f.drawn_end) {
        float bx = f.drawn_end;
        if (i + 1 < len) bx = std::min(f.x(static_cast<double>(wave::trace_time_at(t, i + 1))), f.drawn_end);
        // The same 2 px rule as in digital_walk, but each pixel is looked up directly, without
        // pages or samples.
        if (i + 1 < len && bx - a < 2) {
            float m = a;
            uint64_t j = i;
            bool over = false;
            while (true) {
                m = std::floor(m) + 1;
                if (m >= f.drawn_end) {
                    over = true;
                    break;
                }
                j = std::max(last_at_or_before(f.t_at(m)), i);
                if (j + 1 >= len || f.x(static_cast<double>(wave::trace_time_at(t, j + 1))) - m >= 2) break;
            }
            f.p.rect_filled({a, b.btop}, {std::max(a + 1, std::min(m, f.drawn_end)), b.bbot}, c.dense);
            if (over) return;
            a = std::min(m, f.drawn_end);
            i = j;
            continue;
        }
        value_box(f, c, b, a, bx, wave::TraceValue::none(), wave::Radix::of(wave::RadixKind::Hex), true);
        // Repeats value_box's slants and 3 px margins, and must change along with them for the
        // text to stay inside the box.
        const float s0 = std::max(a, f.g.canvas_edge) + std::min((bx - a) / 2, 3.0f) + 3;
        const float s1 = std::min(f.drawn_end, bx) - 3 - (bx < f.drawn_end ? std::min((bx - a) / 2, 3.0f) : 0);
        const double n = std::floor((s1 - s0) / f.w0);
        // Scope text needs room for three characters. It is requested at four more than fit and
        // then cut by elide_text.
        if (n >= 3 && row.scope) {
            const std::string text = row_value_text(f.model, *row.scope, wave::trace_time_at(t, i),
                                                    static_cast<uint64_t>(n) + 4);
            text_centred(f.p, kValueFont, (s0 + s1) / 2, b.cy, c.text, elide_text(text, static_cast<uint64_t>(n)));
        }
        a = bx;
        ++i;
    }
}

enum class Columns : uint8_t { Names, Values, Canvas };

// Pushes one clip that the caller must pop. The two text columns stop 1 px short of the next
// column's edge.
void clip(const RowsFrame& f, Columns col) {
    const WaveGeometry& g = f.g;
    switch (col) {
        case Columns::Names: f.p.push_clip({g.left, g.rows_top}, {g.names_edge - 1, g.bottom}); break;
        case Columns::Values: f.p.push_clip({g.names_edge, g.rows_top}, {g.canvas_edge - 1, g.bottom}); break;
        case Columns::Canvas: f.p.push_clip({g.canvas_edge, g.rows_top}, {g.right, g.bottom}); break;
    }
}

// The box recorded in out.items is that of the whole text, even where the column clips it.
void name_text(RowsFrame& f, float x, float cy, PackedColor color, const std::string& text) {
    clip(f, Columns::Names);
    const Vec2 sz = f.p.text_size(kNameFont, text);
    f.p.text({x, cy - sz.y / 2}, kNameFont, color, text);
    f.p.pop_clip();
    f.out.items.push_back({text, {x, cy - sz.y / 2}, {x + sz.x, cy + sz.y / 2}});
}

// Sets and pops its own clip, and cuts the text to the frame's character budget.
void value_text(RowsFrame& f, std::string_view text, float cy, PackedColor color, TextFont font = kValueFont) {
    clip(f, Columns::Values);
    text_left(f.p, font, f.g.names_edge + 8, cy, color, elide_text(text, f.budget));
    f.p.pop_clip();
}

// Single bits and logic of 128 bits or more are drawn digitally even when the row asks for analog.
bool analog_capable(const wave::Trace& t) {
    return t.kind == wave::TraceKind::Real || (t.kind == wave::TraceKind::Logic && t.width >= 2 && t.width <= 127);
}

// Handles the row kinds in turn: group, divider, scope, missing signal, failed expression, then
// signals and expressions with a trace. Reading row_tops[i + 1] is in range because the list has
// one entry more than there are rows.
void draw_row(RowsFrame& f, uint64_t i) {
    WaveView& view = f.view;
    const WaveRow& row = view.rows[i];
    const WaveGeometry& g = f.g;
    const float top = g.rows_top + view.row_tops[i] - view.scroll_y;
    const float bottom = g.rows_top + view.row_tops[i + 1] - view.scroll_y;
    const Band b{top, bottom, (top + bottom) / 2, top + 5, bottom - 5};
    const float name_x = g.left + 22 + 14.0f * row.depth;
    const ThemePalette& pal = f.pal;
    const PackedColor accent = packed(pal.colors[12]), dim = packed(pal.colors[11]), text = packed(pal.colors[10]);

    if (row.is_group) {
        clip(f, Columns::Names);
        triangle(f.p, name_x - 10, b.cy, row.open, accent);
        f.p.pop_clip();
        name_text(f, name_x, b.cy, accent, row.label);
        uint64_t count = 0;
        // An open group's members follow it in view.rows: for row 4 with a subtree end of 9 that
        // is 9 - 4 - 1 = 4. A folded group keeps them in folded_rows.
        if (row.open)
            count = subtree_end(view.rows, i) - i - 1;
        else
            count = count_folded_rows(row.folded_rows);
        clip(f, Columns::Names);
        text_left(f.p, kSmallFont, name_x + f.p.text_size(kNameFont, row.label).x + 8, b.cy, dim, fmt::format("{}", count));
        f.p.pop_clip();
        f.p.push_clip({g.names_edge, g.rows_top}, {g.right, g.bottom});
        f.p.rect_filled({g.names_edge, top + 2}, {g.right, bottom - 2}, packed(scale_color(pal.colors[12], 0.07f)), 3);
        f.p.pop_clip();
        return;
    }
    if (row.is_divider) {
        const TextFont font{FontFace::Proportional, 13.0f};
        const Vec2 sz = f.p.text_size(font, row.label);
        clip(f, Columns::Names);
        f.p.text({g.left + 10, b.cy - sz.y / 2}, font, accent, row.label);
        const PackedColor lc = packed(scale_color(pal.colors[12], 0.6f));
        const float from = row.label.empty() ? g.left + 6 : g.left + 10 + sz.x + 8;
        f.p.line({from, b.cy}, {g.names_edge - 4, b.cy}, lc, 1.0f);
        f.p.pop_clip();
        clip(f, Columns::Values);
        f.p.line({g.names_edge, b.cy}, {g.canvas_edge, b.cy}, lc, 1.0f);
        f.p.pop_clip();
        clip(f, Columns::Canvas);
        f.p.line({g.canvas_edge, b.cy}, {g.right, b.cy}, lc, 1.0f);
        f.p.pop_clip();
        f.out.items.push_back({row.label, {g.left + 10, b.cy - sz.y / 2}, {g.left + 10 + sz.x, b.cy + sz.y / 2}});
        return;
    }
    const RowColors colors = row_colors(pal, row);
    // The whole variable's trace, also for a bit row, whose name depends on the full width. An
    // index outside the model gives null.
    const wave::Trace* var_trace =
        row.var && *row.var < f.model.vars.size() ? &f.model.traces[f.model.vars[*row.var].trace] : nullptr;
    // Scopes can be opened, and so can logic of 2 bits or more, but not a row that is already a
    // single bit.
    const bool expander = row.scope || (var_trace && !row.bit && var_trace->kind == wave::TraceKind::Logic &&
                                        var_trace->width >= 2);
    if (expander) {
        clip(f, Columns::Names);
        triangle(f.p, name_x - 10, b.cy, row.open, dim);
        f.p.pop_clip();
    }
    const wave::Trace* trace = row_trace(view, f.model, i);
    if (row.scope && !row.is_expression) {
        const uint32_t s = *row.scope;
        name_text(f, name_x, b.cy, text, s < f.model.scopes.size() ? f.model.scopes[s].name : row.label);
        if (view.cursor && s < f.model.scopes.size())
            value_text(f, row_value_text(f.model, s, *view.cursor, f.budget + 8), b.cy, text);
        // scope_activity reads the first change at once, so an empty list must not reach it.
        if (trace && wave::trace_len(*trace) > 0 && f.drawn_end > g.canvas_edge) {
            clip(f, Columns::Canvas);
            scope_activity(f, colors, b, row, *trace);
            f.p.pop_clip();
        }
        return;
    }
    // A row bound to no variable shows the last part of its path, "clk" for "top/cpu/clk".
    if (!row.is_expression && !row.var) {
        const size_t slash = row.label.rfind('/');
        name_text(f, name_x, b.cy, dim, slash == std::string::npos ? row.label : row.label.substr(slash + 1));
        value_text(f, "missing", b.cy, dim, kNameFont);
        return;
    }
    if (row.is_expression) {
        // Expression traces are keyed by the row's label. On an error the message takes the place
        // of the value and no wave is drawn.
        auto it = view.derived_traces.find(TraceKey{TraceKey::Kind::Expression, row.label, 0, 0});
        if (it != view.derived_traces.end() && it->second.error) {
            name_text(f, name_x, b.cy, text, row.label);
            value_text(f, *it->second.error, b.cy, packed(pal.colors[16]), kNameFont);
            return;
        }
    }
    // Until a trace exists the row stays blank, its name included.
    if (!trace) return;
    std::string name = row.label;
    if (!row.is_expression) {
        const std::string& var_name = f.model.vars[*row.var].name;
        name = row.bit ? bit_row_name(var_name, var_trace, *row.bit) : var_name;
    }
    name_text(f, name_x, b.cy, text, name);
    if (view.cursor) {
        // Before the first change there is no value to show. Other kinds hold their last value,
        // but an event counts only when it falls exactly on the cursor.
        if (auto at = wave::trace_index_at(*trace, *view.cursor)) {
            const bool show = trace->kind != wave::TraceKind::Event || wave::trace_time_at(*trace, *at) == *view.cursor;
            if (show) {
                const wave::TraceValue v = wave::trace_value_at(*trace, *at);
                const uint8_t cls = value_class(v);
                value_text(f, wave::format_value(v, row.radix), b.cy,
                           cls == 0 ? text : cls == 1 ? colors.unknown : colors.z);
            }
        }
    }
    if (wave::trace_len(*trace) == 0 || f.drawn_end <= g.canvas_edge) return;
    clip(f, Columns::Canvas);
    if (row.analog && analog_capable(*trace)) {
        AnalogRow ar{row, *trace, top, bottom, colors.wave};
        draw_analog(view, f.model, g, f.p, pal, ar);
    } else if (trace->kind == wave::TraceKind::Event) {
        events(f, colors, b, *trace);
    } else {
        const std::vector<uint64_t>* samples = nullptr;
        // Samples are stored under the model's trace index, so only whole-variable rows use them;
        // bit and expression rows would collide with the variable's entry or have none.
        if (!row.bit && !row.is_expression && !row.scope) samples = samples_for(view, f.model.vars[*row.var].trace, *trace);
        digital_walk(f, colors, b, *trace, row.radix, samples);
    }
    f.p.pop_clip();
}

void draw_axis(const RowsFrame& f, const CursorBadges& badges) {
    const WaveView& view = f.view;
    const WaveGeometry& g = f.g;
    const double unit = static_cast<double>(std::max<uint64_t>(f.model.time_unit, 1));
    // The span of about 110 px in label units. The step is the next of 1, 2, 5 or 10 times a power
    // of ten: 110 gives p = 100 and a step of 200, split in four by minor ticks at 50.
    const double d = unit * view.ticks_per_pixel * 110;
    // Written as a negation so that NaN is rejected too, before log10 sees it.
    if (!(d > 0) || !std::isfinite(d)) return;
    const double p = std::pow(10.0, std::floor(std::log10(d)));
    double step = 10 * p;
    int subdiv = 5;
    if (d <= p)
        step = p;
    else if (d <= 2 * p)
        step = 2 * p, subdiv = 4;
    else if (d <= 5 * p)
        step = 5 * p;
    // Back to ticks. The step is at least one label unit, so neighbouring labels do not round to
    // the same time.
    const double major = std::max(step, 1.0) / unit;
    const double minor = major / subdiv;
    const double stop = std::min(view.view_start + g.raw_width * view.ticks_per_pixel,
                                 static_cast<double>(f.model.end_time) + major);
    const PackedColor c9 = packed(f.pal.colors[9]), c8 = packed(f.pal.colors[8]);
    f.p.push_clip({g.canvas_edge, g.top}, {g.right, g.bottom});
    // A frame draws at most a few hundred ticks; the bound guards against rounding loops.
    double idx = std::ceil(std::max(view.view_start, 0.0) / minor);
    // Each time is computed from the index instead of being summed up, so rounding errors do not
    // grow along the axis.
    for (int n = 0; n < 4096 && idx * minor <= stop; ++n, idx += 1) {
        const double t = idx * minor;
        const float x = pixel_centre(f.x(t));
        const double q = idx / subdiv;
        // A tick is major when its index is a multiple of subdiv: with 4, index 8 gives 2.0 and a
        // label, index 9 gives 2.25 and a short tick. The tolerance works on both sides of a whole
        // number.
        const double frac = q - std::floor(q);
        if (frac < 1e-6 || frac > 0.999999) {
            f.p.line({x, g.rows_top - 8}, {x, g.rows_top}, c9, 1.0f);
            f.p.line({x, g.rows_top}, {x, g.bottom}, c8, 1.0f);
            const auto fs = static_cast<unsigned __int128>(std::llround(t * unit));
            const std::string label = wave::format_time(fs);
            // A label that a cursor's badge would cut is left out rather than shown in part.
            const float x1 = x + 4 + f.p.text_size(kSmallFont, label).x;
            bool hidden = false;
            for (const auto& b : {badges.a, badges.b})
                if (b && x + 4 < b->second && x1 > b->first) hidden = true;
            if (!hidden) f.p.text({x + 4, g.top + 4}, kSmallFont, c9, label);
        } else {
            f.p.line({x, g.rows_top - 4}, {x, g.rows_top}, c8, 1.0f);
        }
    }
    f.p.pop_clip();
}

}  // namespace

// The order matters: the scale must be usable before rows and input read it, row tops must exist
// before the visible rows are found, and painting starts after the input has taken effect.
void draw_waves_frame(WaveView& view, const wave::WaveModel& model, WaveArea area, const WaveInput& input,
                      Painter& painter, const ThemePalette& pal, uint64_t frame_number, WaveFrameOut& out) {
    view.last_area = area;
    view.last_area_frame = frame_number;
    WaveGeometry g = wave_geometry(view, area);
    // A fitted view stays fitted when the canvas changes width (a resized window, a side panel).
    const bool was_fitted = view.fitted_view && *view.fitted_view == std::pair(view.view_start, view.ticks_per_pixel);
    // The exact comparison holds only while the window has not moved since the fit, so a window
    // the user changed is not fitted again.
    if (was_fitted && view.canvas_known && std::max(g.raw_width, 1.0f) != view.canvas_width) view.fit_pending = true;
    view.canvas_width = std::max(g.raw_width, 1.0f);
    if (g.raw_width > 10) {
        view.canvas_known = true;
        apply_pending_setup_window(view);
    }
    bool fitted = false;
    // On a canvas of 10 px or less the request stays pending until there is room.
    if (view.fit_pending && g.raw_width > 10) {
        fit(view, model, g.raw_width);
        fitted = true;
    }
    // A window that is no number cannot be drawn or divided by: fit it before anything reads it.
    if (!std::isfinite(view.ticks_per_pixel) || !std::isfinite(view.view_start) || view.ticks_per_pixel <= 0) {
        // Uses canvas_width, which is at least 1, because raw_width may be zero or negative here.
        fit(view, model, view.canvas_width);
        fitted = true;
    }
    view.ticks_per_pixel = std::clamp(view.ticks_per_pixel, kMinTicksPerPixel, kMaxTicksPerPixel);

    // Running sums with one extra entry for the end of the last row. Heights 1, 2 and 1 give 0, 1,
    // 3 and 4 row units; a height of 0 counts as 1.
    view.row_tops.assign(1, 0.0f);
    for (const WaveRow& r : view.rows) view.row_tops.push_back(view.row_tops.back() + kRowUnit * std::max<uint8_t>(r.height, 1));
    const float visible = std::max(g.bottom - g.rows_top, 0.0f);
    // Scrolling may go one row unit past the last row.
    const float largest = std::max(view.row_tops.back() - visible + kRowUnit, 0.0f);
    if (!std::isfinite(view.scroll_y)) view.scroll_y = 0;
    view.scroll_y = std::min(std::max(view.scroll_y, 0.0f), largest);
    auto visible_rows = [&] {
        const auto& tops = view.row_tops;
        // Finds the row under the scroll position and the first one starting at or below the
        // bottom. With tops 0, 1, 3, 4, a scroll of 1.5 and 2 visible units, rows 1 and 2 are
        // shown. The first top is 0 and scroll_y is not negative, so le is at least 1.
        const uint64_t le = static_cast<uint64_t>(std::upper_bound(tops.begin(), tops.end(), view.scroll_y) - tops.begin());
        const uint64_t lt = static_cast<uint64_t>(std::lower_bound(tops.begin(), tops.end(), view.scroll_y + visible) - tops.begin());
        g.first_row = std::min<uint64_t>(le - 1, view.rows.size());
        g.end_row = std::min<uint64_t>(view.rows.size(), lt);
    };
    visible_rows();
    // Takes one bounded step for the visible rows; while a list is incomplete, another frame is
    // requested.
    if (ensure_row_traces(view, model, g.first_row, g.end_row)) out.more_frames = true;
    if (view.search_job) {
        search_step(view, model);
        out.more_frames = true;
    }

    apply_wave_input(view, model, g, input, out);
    limit_view(view, model, g.raw_width);
    // Stored after limit_view, since the next frame compares these numbers exactly.
    if (fitted) view.fitted_view = std::pair(view.view_start, view.ticks_per_pixel);
    // The input may have scrolled: the visible rows again.
    view.scroll_y = std::min(std::max(view.scroll_y, 0.0f), largest);
    visible_rows();
    out.geometry = g;

    RowsFrame f{view, model, g, painter, pal, out};
    f.w0 = std::max(painter.text_size(kValueFont, "0").x, 1.0f);
    f.budget = value_budget(view, painter);
    const float end_x = f.x(static_cast<double>(model.end_time));
    // Waves stop at the model's end time or at the canvas edge, whichever comes first.
    f.drawn_end = std::min(end_x, g.right);

    painter.push_clip({g.left, g.top}, {g.right, g.bottom});
    painter.rect_filled({g.left, g.top}, {g.right, g.bottom}, packed(pal.colors[2]));
    // The end may be scrolled off to the left, so the area past it begins at the canvas edge at
    // the earliest.
    if (g.right > end_x)
        painter.rect_filled({std::max(end_x, g.canvas_edge), g.rows_top}, {g.right, g.bottom}, packed(pal.colors[24]));
    for (uint64_t i = g.first_row; i < g.end_row; ++i) {
        const float top = g.rows_top + view.row_tops[i] - view.scroll_y;
        const float bottom = g.rows_top + view.row_tops[i + 1] - view.scroll_y;
        // The focused row and the picked ones are highlighted alike. Stripes follow the row index,
        // so they move with the rows when scrolling.
        const bool picked = view.focus_row == i || view.picked.contains(i);
        if (picked)
            painter.rect_filled({g.left, top}, {g.right, bottom}, packed(pal.colors[7]));
        else if (i % 2 == 1)
            painter.rect_filled({g.left, top}, {g.right, bottom}, packed(pal.colors[6]));
    }
    // Painted after the row backgrounds to cover the part of a half-scrolled first row that
    // reaches above rows_top.
    painter.rect_filled({g.left, g.top}, {g.right, g.rows_top}, packed(pal.colors[1]));
    const PackedColor dim = packed(pal.colors[11]);
    text_left(painter, kSmallFont, g.left + 10, g.top + 13, dim, "Name");
    painter.push_clip({g.names_edge, g.top}, {g.canvas_edge - 1, g.bottom});
    text_left(painter, kSmallFont, g.names_edge + 8, g.top + 13, dim, "Value");
    painter.pop_clip();
    // Drawn before the rows, so the grid lines lie beneath the waves.
    draw_axis(f, cursor_badges(view, model, g, painter));

    for (uint64_t i = g.first_row; i < g.end_row; ++i) draw_row(f, i);

    const PackedColor c8 = packed(pal.colors[8]);
    painter.line({pixel_centre(g.names_edge), g.top}, {pixel_centre(g.names_edge), g.bottom}, c8, 1.0f);
    painter.line({pixel_centre(g.canvas_edge), g.top}, {pixel_centre(g.canvas_edge), g.bottom}, c8, 1.0f);
    painter.line({g.left, g.rows_top + 0.5f}, {g.right, g.rows_top + 0.5f}, c8, 1.0f);

    // Marks come after rows and column lines and therefore lie on top of them.
    draw_marks(view, model, g, painter, pal, out);

    if (view.rows.empty()) {
        const float cx = (g.canvas_edge + g.right) / 2, cy = (g.top + g.bottom) / 2;
        text_centred(painter, {FontFace::Proportional, 28.0f}, cx, cy - 14, dim, icon_text(0xF055B));
        text_centred(painter, kNameFont, cx, cy + 16, dim, "Double-click signals in the Signals panel to add them here");
    }
    painter.pop_clip();
}

}  // namespace vexa::gui
