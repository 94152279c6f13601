#include "gui/wave_view/export.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "gui/look/theme.h"
#include "gui/unicode.h"
#include "gui/wave_view/derived.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/setup.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

namespace {

struct ClipRect {
    float x0, y0, x1, y1;
    bool operator==(const ClipRect&) const = default;
    bool empty() const { return !(x0 < x1) || !(y0 < y1); }
};

ClipRect cut(ClipRect a, ClipRect b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

std::string paint(PackedColor fill, float stroke_width, PackedColor stroke) {
    std::string out = color_alpha(fill) > 0 ? svg_color("fill", fill) : std::string(" fill=\"none\"");
    if (stroke_width > 0 && color_alpha(stroke) > 0)
        out += svg_color("stroke", stroke) + fmt::format(" stroke-width=\"{}\"", svg_number(stroke_width));
    return out;
}

std::string path_data(std::span<const Vec2> pts, bool closed) {
    std::string d;
    for (size_t i = 0; i < pts.size(); ++i) d += fmt::format("{}{} {} ", i == 0 ? 'M' : 'L', svg_number(pts[i].x), svg_number(pts[i].y));
    if (closed) d += 'Z';
    while (!d.empty() && d.back() == ' ') d.pop_back();
    return d;
}

void text_run(std::string& out, Vec2 at, TextFont font, PackedColor color, std::string_view text, Painter& measure,
              const SvgAscent& ascent) {
    std::string chars, xs;
    for (size_t pos = 0; pos < text.size();) {
        const size_t from = pos;
        uint32_t c = decode_utf8(text, pos);
        const float x = at.x + measure.text_size(font, text.substr(0, from)).x;
        if (!xs.empty()) xs += ' ';
        xs += svg_number(x);
        if (c != 0xFFFFFFFF && is_white_space(c)) c = ' ';
        std::string one;
        append_utf8(one, c == 0xFFFFFFFF ? 0xFFFD : c);
        chars += svg_escape(c == 0xFFFFFFFF ? std::string_view("\xEF\xBF\xBD") : std::string_view(one));
    }
    if (chars.empty()) return;
    const char* family = font.face == FontFace::Monospace ? "'JetBrains Mono', Consolas, monospace"
                                                          : "Inter, 'Segoe UI', Arial, sans-serif";
    out += fmt::format("<text xml:space=\"preserve\" x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\"{}>{}</text>\n", xs,
                       svg_number(at.y + ascent(font)), family, svg_number(font.size), svg_color("fill", color), chars);
}

}  // namespace

std::string svg_number(float v) {
    std::string s = fmt::format("{:.2f}", v);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string svg_opacity(std::string_view name, Rgba c) {
    uint8_t r = c.r, g = c.g, b = c.b;
    if (c.a >= 1 && c.a <= 254) {
        auto un = [&](uint8_t v) {
            const float f = static_cast<float>(v) * (255.0f / static_cast<float>(c.a)) + 0.5f;
            return static_cast<uint8_t>(std::clamp(f, 0.0f, 255.0f));
        };
        r = un(r), g = un(g), b = un(b);
    }
    std::string out = fmt::format(" {}=\"#{:02x}{:02x}{:02x}\"", name, r, g, b);
    if (c.a != 255) out += fmt::format(" {}-opacity=\"{}\"", name, svg_number(static_cast<float>(c.a) / 255.0f));
    return out;
}

std::string svg_color(std::string_view name, PackedColor c) {
    const uint8_t a = color_alpha(c);
    std::string out = fmt::format(" {}=\"#{:02x}{:02x}{:02x}\"", name, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    if (a != 255) out += fmt::format(" {}-opacity=\"{}\"", name, svg_number(static_cast<float>(a) / 255.0f));
    return out;
}

std::string svg_escape(std::string_view text) {
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        const size_t from = pos;
        const uint32_t c = decode_utf8(text, pos);
        if (c == 0xFFFFFFFF || (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c < 0xA0) ||
            c == 0xFFFE || c == 0xFFFF) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.append(text.substr(from, pos - from));
        }
    }
    return out;
}

std::string svg_rect(Vec2 a, Vec2 b, float radius, PackedColor fill, float stroke_width, PackedColor stroke, int placement) {
    const float k = placement < 0 ? -stroke_width / 2 : placement > 0 ? stroke_width / 2 : 0;
    const float x = a.x - k, y = a.y - k;
    const float w = std::max(b.x + k - x, 0.0f), h = std::max(b.y + k - y, 0.0f);
    return fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\"{}/>\n", svg_number(x), svg_number(y),
                       svg_number(w), svg_number(h), svg_number(radius), paint(fill, stroke_width, stroke));
}

std::string write_svg_document(const RecordingPainter& rec, Painter& measure, const SvgAscent& ascent, float width,
                               float height, PackedColor background) {
    const ClipRect image{0, 0, width, height};
    std::vector<ClipRect> stack{image}, clips;
    std::optional<size_t> group;
    std::string body;
    for (const PaintOp& op : rec.ops()) {
        const auto pts = rec.points(op);
        if (op.kind == PaintOp::Kind::PushClip) {
            stack.push_back(cut(stack.back(), {pts[0].x, pts[0].y, pts[1].x, pts[1].y}));
            continue;
        }
        if (op.kind == PaintOp::Kind::PopClip) {
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        const ClipRect clip = cut(stack.back(), image);
        if (clip.empty()) continue;
        std::string element;
        switch (op.kind) {
            case PaintOp::Kind::RectFilled: element = svg_rect(pts[0], pts[1], op.rounding, op.color, 0, 0, 0); break;
            case PaintOp::Kind::RectOutline: element = svg_rect(pts[0], pts[1], op.rounding, 0, op.thickness, op.color, 0); break;
            case PaintOp::Kind::Line:
                if (op.thickness > 0 && color_alpha(op.color) > 0)
                    element = fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"{} stroke-width=\"{}\"/>\n", svg_number(pts[0].x),
                                          svg_number(pts[0].y), svg_number(pts[1].x), svg_number(pts[1].y),
                                          svg_color("stroke", op.color), svg_number(op.thickness));
                break;
            case PaintOp::Kind::Polyline:
                if (pts.size() >= 2)
                    element = fmt::format("<path d=\"{}\"{} stroke-linejoin=\"round\"/>\n", path_data(pts, op.closed),
                                          paint(0, op.thickness, op.color));
                break;
            case PaintOp::Kind::Polygon:
                if (pts.size() >= 2)
                    element = fmt::format("<path d=\"{}\"{} stroke-linejoin=\"round\"/>\n", path_data(pts, true), paint(op.color, 0, 0));
                break;
            case PaintOp::Kind::Text: text_run(element, pts[0], op.font, op.color, rec.text_of(op), measure, ascent); break;
            default: break;
        }
        if (element.empty()) continue;
        size_t number = std::find(clips.begin(), clips.end(), clip) - clips.begin();
        if (number == clips.size()) clips.push_back(clip);
        if (group != number) {
            if (group) body += "</g>\n";
            body += fmt::format("<g clip-path=\"url(#c{})\">\n", number);
            group = number;
        }
        body += element;
    }
    if (group) body += "</g>\n";
    const long w = std::lround(width), h = std::lround(height);
    std::string out = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\">\n<defs>\n",
                                  w, h, w, h);
    for (size_t i = 0; i < clips.size(); ++i) {
        const ClipRect& c = clips[i];
        out += fmt::format("<clipPath id=\"c{}\"><rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/></clipPath>\n", i, svg_number(c.x0),
                           svg_number(c.y0), svg_number(c.x1 - c.x0), svg_number(c.y1 - c.y0));
    }
    out += fmt::format("</defs>\n<rect width=\"100%\" height=\"100%\"{}/>\n", svg_color("fill", background));
    out += body;
    out += "</svg>\n";
    return out;
}

SvgExport begin_svg_export(WaveView& tab, const wave::WaveModel& model, std::string path) {
    SvgExport j;
    j.path = std::move(path);
    j.view = new_wave_view();
    j.view.name_width = tab.name_width;
    j.view.value_width = tab.value_width;
    j.view.canvas_width = tab.canvas_width;
    j.view.canvas_known = true;
    apply_wave_setup(j.view, model, capture_wave_setup(tab, model.time_unit));
    j.view.scroll_y = tab.scroll_y;  // the rows the screen shows
    const WaveArea& a = tab.last_area;
    if (a.x1 > a.x0 && a.y1 > a.y0) {
        j.width = std::max(a.x1 - a.x0, 320.0f);
        j.height = std::max(a.y1 - a.y0, 120.0f);
    }
    // The lists the drawing needs, and what their sources hold now.
    for (const WaveRow& r : j.view.rows) {
        auto key = row_trace_key(r);
        if (!key || j.targets.count(*key)) continue;
        auto it = tab.derived_traces.find(*key);
        if (it == tab.derived_traces.end()) it = tab.derived_traces.emplace(*key, expression_row_trace(model, *key)).first;
        std::vector<uint64_t>& t = j.targets[*key];
        for (uint32_t s : it->second.sources) t.push_back(wave::trace_len(model.traces[s]));
    }
    return j;
}

bool advance_svg_export(SvgExport& j, WaveView& tab, const wave::WaveModel& model, int& percent) {
    uint64_t want = 0, have = 0;
    bool ready = true;
    for (const auto& [key, target] : j.targets) {
        auto it = tab.derived_traces.find(key);
        if (it == tab.derived_traces.end()) it = tab.derived_traces.emplace(key, expression_row_trace(model, key)).first;
        auto counted = [&] {
            bool done = true;
            for (size_t s = 0; s < target.size() && s < it->second.consumed.size(); ++s) {
                const uint64_t goal = std::min(target[s], wave::trace_len(model.traces[it->second.sources[s]]));
                if (it->second.consumed[s] < goal) done = false;
            }
            return done || it->second.error || it->second.sources.size() != target.size();
        };
        if (!counted()) advance_derived_trace(it->second, model, key, tab.expression_slice_ms);
        for (size_t s = 0; s < target.size() && s < it->second.consumed.size(); ++s) {
            want += target[s];
            have += std::min(it->second.consumed[s], target[s]);
        }
        if (!counted()) ready = false;
    }
    percent = want == 0 ? 100 : static_cast<int>(100 * have / want);
    return ready;
}

std::string draw_svg_export(SvgExport& j, WaveView& tab, const wave::WaveModel& model, const ThemePalette& pal,
                            Painter& measure, const SvgAscent& ascent) {
    // The tab's lists are lent for the one drawing.
    j.view.derived_traces.swap(tab.derived_traces);
    RecordingPainter rec;
    rec.measure_with(&measure);
    WaveFrameOut out;
    draw_waves_frame(j.view, model, WaveArea{0, 0, j.width, j.height}, WaveInput{}, rec, pal, 0, out);
    j.view.derived_traces.swap(tab.derived_traces);
    return write_svg_document(rec, measure, ascent, j.width, j.height, packed(pal.colors[2]));
}

}  // namespace vexa::gui
