#include "gui/wave_view/marks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "gui/look/theme.h"
#include "wave/time_text.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

namespace {

using u128 = unsigned __int128;

std::string time_text(uint64_t ticks, uint64_t unit) { return wave::format_time(static_cast<u128>(ticks) * unit); }

constexpr Rgba kMarkerBadge{245, 158, 61, 255};
constexpr Rgba kMarkerText{0, 0, 0, 255};

uint64_t saturating_ticks(double t) {
    if (!(t > 0)) return 0;
    if (t >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(t);
}

}  // namespace

std::optional<uint64_t> nearest_edge(const WaveView& view, const wave::WaveModel& model, uint64_t row, uint64_t t) {
    const wave::Trace* trace = row_trace(view, model, row);
    if (!trace) return std::nullopt;
    const uint64_t len = wave::trace_len(*trace);
    if (len == 0) return std::nullopt;
    auto at = wave::trace_index_at(*trace, t);
    const uint64_t d = at ? *at + 1 : 0;
    std::optional<uint64_t> best;
    uint64_t best_dist = 0;
    auto consider = [&](uint64_t i) {
        const uint64_t ct = wave::trace_time_at(*trace, i);
        const uint64_t dist = ct > t ? ct - t : t - ct;
        if (!best || dist < best_dist) best = ct, best_dist = dist;
    };
    if (d >= 1) consider(d - 1);
    if (d < len) consider(d);
    if (best && static_cast<double>(best_dist) <= kSnapPixels * view.ticks_per_pixel) return best;
    return std::nullopt;
}

std::string signed_time_difference(uint64_t a, uint64_t b, uint64_t unit) {
    if (b >= a) return "+" + wave::format_time(static_cast<u128>(b - a) * unit);
    return "\u2212" + wave::format_time(static_cast<u128>(a - b) * unit);
}

std::string frequency_text(double span_fs) {
    const double f = 1e15 / span_fs;
    double v = f;
    const char* u = "Hz";
    if (f >= 1e9)
        v = f / 1e9, u = "GHz";
    else if (f >= 1e6)
        v = f / 1e6, u = "MHz";
    else if (f >= 1e3)
        v = f / 1e3, u = "kHz";
    const int decimals = v >= 100 ? 0 : v >= 10 ? 1 : 2;
    return fmt::format("{:.{}f} {}", v, decimals, u);
}

std::string ruler_text(u128 span_fs, bool cursors) {
    if (cursors && span_fs > 0)
        return fmt::format("\u0394 {} \u00b7 {}", wave::format_time(span_fs), frequency_text(static_cast<double>(span_fs)));
    return fmt::format("\u0394 {}", wave::format_time(span_fs));
}

std::string marker_badge_text(const WaveView& view, const Marker& m, uint64_t unit) {
    if (!view.cursor) return m.name;
    return fmt::format("{} \u00b7 {}", m.name, signed_time_difference(*view.cursor, m.time, unit));
}

std::string marker_tooltip(const WaveView& view, const Marker& m, uint64_t unit) {
    if (!view.cursor)
        return fmt::format("{} at {}\nDrag to move; right-click to rename", m.name, time_text(m.time, unit));
    return fmt::format("{} at {}, {} from the cursor\nDrag to move; right-click to rename", m.name,
                       time_text(m.time, unit), signed_time_difference(*view.cursor, m.time, unit));
}

uint64_t time_at_x(const WaveView& view, const WaveGeometry& g, float x) {
    return saturating_ticks(std::round((x - g.canvas_edge) * view.ticks_per_pixel + view.view_start));
}

void place_cursor(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Vec2 at, bool shift) {
    uint64_t t = time_at_x(view, g, at.x);
    if (at.y >= g.rows_top) {
        const float y = at.y - g.rows_top + view.scroll_y;
        const auto& tops = view.row_tops;
        const uint64_t n = static_cast<uint64_t>(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin());
        if (n >= 1 && n - 1 < view.rows.size() && n < tops.size()) {
            view.focus_row = n - 1;
            if (auto e = nearest_edge(view, model, n - 1, t)) t = *e;
        }
    }
    (shift ? view.cursor2 : view.cursor) = t;
}

void centre_on(WaveView& view, uint64_t t) {
    const double px = (static_cast<double>(t) - view.view_start) / view.ticks_per_pixel;
    if (px < 0 || px > view.canvas_width)
        view.view_start = static_cast<double>(t) - 0.5 * view.ticks_per_pixel * view.canvas_width;
}

void add_marker(WaveView& view) {
    const uint64_t t = view.cursor ? *view.cursor
                                   : saturating_ticks(view.view_start + 0.5 * view.canvas_width * view.ticks_per_pixel);
    for (uint64_t n = 1;; ++n) {
        std::string name = fmt::format("M{}", n);
        if (std::none_of(view.markers.begin(), view.markers.end(), [&](const Marker& m) { return m.name == name; })) {
            view.markers.push_back({std::move(name), t});
            return;
        }
    }
}

void cursor_to_marker(WaveView& view, bool forward) {
    const uint64_t t = view.cursor.value_or(0);
    std::optional<uint64_t> target;
    auto consider = [&](uint64_t c) {
        if (forward ? c > t : c < t)
            if (!target || (forward ? c < *target : c > *target)) target = c;
    };
    for (const Marker& m : view.markers) consider(m.time);
    if (view.cursor2) consider(*view.cursor2);
    if (!target) return;
    view.cursor = target;
    centre_on(view, *target);
}

void clear_markers(WaveView& view) {
    view.markers.clear();
    view.cursor2.reset();
}

namespace {

void cursor_badge(Painter& p, const WaveGeometry& g, float x0, const std::string& text, PackedColor fill, PackedColor ink) {
    const Vec2 sz = p.text_size(kBadgeFont, text);
    const float w = sz.x + 10;
    p.rect_filled({x0, g.top + 3}, {x0 + w, g.top + 23}, fill, 3);
    p.text({x0 + 5, g.top + 3 + (20 - sz.y) / 2}, kBadgeFont, ink, text);
}

// A badge wider than the canvas starts at the canvas edge.
float badge_x0(const WaveGeometry& g, float x, float w) { return std::max(std::min(x - w / 2, g.right - w), g.canvas_edge); }

}  // namespace

CursorBadges cursor_badges(const WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Painter& p) {
    const uint64_t unit = model.time_unit;
    CursorBadges out;
    auto inside = [&](float x) { return x >= g.canvas_edge && x <= g.right; };
    std::optional<float> xa, xb;
    if (view.cursor) {
        const float x = time_x(view, g, static_cast<double>(*view.cursor));
        if (inside(x)) {
            const float w = p.text_size(kBadgeFont, time_text(*view.cursor, unit)).x + 10;
            xa = x;
            const float x0 = badge_x0(g, x, w);
            out.a = std::pair(x0, x0 + w);
        }
    }
    if (view.cursor2) {
        const float x = time_x(view, g, static_cast<double>(*view.cursor2));
        if (inside(x)) {
            const float w = p.text_size(kBadgeFont, "B " + time_text(*view.cursor2, unit)).x + 10;
            float x0 = badge_x0(g, x, w);
            // Close cursors: B goes beside A, on its own cursor's side, rather than under it.
            if (out.a && x0 < out.a->second + 2 && x0 + w > out.a->first - 2) {
                const bool right = x > *xa || (x == *xa && out.a->second + 2 + w <= g.right);
                x0 = right ? out.a->second + 2 : out.a->first - 2 - w;
                if (x0 + w > g.right || x0 < g.canvas_edge) x0 = right ? out.a->first - 2 - w : out.a->second + 2;
            }
            out.b = std::pair(x0, x0 + w);
        }
    }
    return out;
}

void draw_marks(const WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Painter& p,
                const ThemePalette& pal, WaveFrameOut& out) {
    const uint64_t unit = model.time_unit;
    auto inside = [&](float x) { return x >= g.canvas_edge && x <= g.right; };
    p.push_clip({g.canvas_edge, g.top}, {g.right, g.bottom});
    const PackedColor line_c = packed(scale_color(kMarkerBadge, 0.8f));
    for (uint64_t k = 0; k < view.markers.size(); ++k) {
        const Marker& m = view.markers[k];
        const float x = time_x(view, g, static_cast<double>(m.time));
        if (!inside(x)) continue;
        const float xc = pixel_centre(x);
        p.dashed_line({xc, g.rows_top}, {xc, g.bottom}, line_c, 1.0f, 5, 3);
        const std::string text = marker_badge_text(view, m, unit);
        const Vec2 sz = p.text_size(kSmallFont, text);
        const Vec2 a{x, g.rows_top - 16}, b{x + 10 + sz.x, g.rows_top - 2};
        p.rect_filled(a, b, packed(kMarkerBadge), 2);
        p.text({x + 5, g.rows_top - 16 + (14 - sz.y) / 2}, kSmallFont, packed(kMarkerText), text);
        out.badges.push_back({k, a, b, marker_tooltip(view, m, unit)});
        out.items.push_back({m.name, a, b});
    }
    const CursorBadges badges = cursor_badges(view, model, g, p);
    if (view.cursor2) {
        const float x = time_x(view, g, static_cast<double>(*view.cursor2));
        if (inside(x)) {
            const float xc = pixel_centre(x);
            p.dashed_line({xc, g.rows_top}, {xc, g.bottom}, packed(pal.colors[12]), 1.0f, 6, 4);
            if (badges.b)
                cursor_badge(p, g, badges.b->first, "B " + time_text(*view.cursor2, unit), packed(pal.colors[12]), packed(pal.colors[23]));
        }
    }
    // Rulers between neighbouring time points.
    struct Point {
        uint64_t time;
        uint8_t kind;
    };
    std::vector<Point> pts;
    for (const Marker& m : view.markers) pts.push_back({m.time, 2});
    if (view.cursor) pts.push_back({*view.cursor, 0});
    if (view.cursor2) pts.push_back({*view.cursor2, 1});
    std::sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) {
        return a.time != b.time ? a.time < b.time : a.kind < b.kind;
    });
    pts.erase(std::unique(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.time == b.time; }),
              pts.end());
    const PackedColor ruler_c = packed(scale_color(kMarkerBadge, 0.85f));
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
        const Point a = pts[k], b = pts[k + 1];
        const float xa0 = time_x(view, g, static_cast<double>(a.time)), xb0 = time_x(view, g, static_cast<double>(b.time));
        const float xa = std::max(xa0, g.canvas_edge), xb = std::min(xb0, g.right);
        if (xb <= xa) continue;
        const bool cursors = (a.kind == 0 && b.kind == 1) || (a.kind == 1 && b.kind == 0);
        const PackedColor c = cursors ? packed(pal.colors[10]) : ruler_c;
        // Along the canvas bottom, where it covers no row's values at the top.
        const float y = std::floor(g.bottom - kRulerFromBottom);
        p.line({xa, y + 0.5f}, {xb, y + 0.5f}, c, 1.0f);
        for (float x : {xa0, xb0})
            if (inside(x)) p.line({pixel_centre(x), y - 4}, {pixel_centre(x), y + 4}, c, 1.0f);
        const std::string text = ruler_text(static_cast<u128>(b.time - a.time) * unit, cursors);
        const Vec2 sz = p.text_size(kSmallFont, text);
        if (xb - xa > sz.x + 12) {
            const float cx = (xa + xb - sz.x) / 2;
            p.rect_filled({cx - 4, y - 3 - sz.y}, {cx + sz.x + 4, y - 1}, packed(pal.colors[2]), 3);
            p.text({cx, y - 2 - sz.y}, kSmallFont, c, text);
        }
    }
    if (view.cursor) {
        const float x = time_x(view, g, static_cast<double>(*view.cursor));
        if (inside(x)) {
            const float xc = pixel_centre(x);
            p.line({xc, g.top}, {xc, g.bottom}, packed(pal.colors[22]), 1.0f);
            if (badges.a)
                cursor_badge(p, g, badges.a->first, time_text(*view.cursor, unit), packed(pal.colors[22]), packed(pal.colors[23]));
        }
    }
    p.pop_clip();
}

}  // namespace vexa::gui
