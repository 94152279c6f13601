#pragma once
// The Waves tab as an SVG drawing: a private copy of the view, its derived lists made whole over
// frames, one frame drawn into a recording painter, and the recorded shapes written as SVG.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/painter.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct Rgba;
struct ThemePalette;

// Two decimals, trailing zeros and point removed: 12.5, 3, 0.33, 0, -0.
std::string svg_number(float v);
// ` fill="#rrggbb"` and, unless opaque, ` fill-opacity="…"`, from a premultiplied colour.
std::string svg_opacity(std::string_view name, Rgba premultiplied);
// The same from a straight-alpha colour, as the painter records them.
std::string svg_color(std::string_view name, PackedColor straight);
// XML text: & < > " escaped, control characters and bytes that are no UTF-8 as U+FFFD.
std::string svg_escape(std::string_view text);
// A rectangle with its stroke inside (-1), centred on the edge (0) or outside (1).
std::string svg_rect(Vec2 a, Vec2 b, float radius, PackedColor fill, float stroke_width, PackedColor stroke, int placement);

// The baseline of a text below its top, by font.
using SvgAscent = std::function<float(TextFont)>;
// The document of a recording over an image of width × height, background in palette 2.
std::string write_svg_document(const RecordingPainter& rec, Painter& measure, const SvgAscent& ascent, float width,
                               float height, PackedColor background);

// An export in progress: the view as it was, and the source changes each derived list must have
// taken in before the drawing.
struct SvgExport {
    std::string path;
    WaveView view;
    float width = 320, height = 120;
    std::map<TraceKey, std::vector<uint64_t>> targets;
};
SvgExport begin_svg_export(WaveView& tab, const wave::WaveModel& model, std::string path);
// One frame's steps over the tab's derived lists (which the export shares); the share done, and
// true once every list holds what its sources held at the start.
bool advance_svg_export(SvgExport& job, WaveView& tab, const wave::WaveModel& model, int& percent);
// Draws the export view once and gives the document.
std::string draw_svg_export(SvgExport& job, WaveView& tab, const wave::WaveModel& model, const ThemePalette& pal,
                            Painter& measure, const SvgAscent& ascent);

}  // namespace vexa::gui
