#include "gui/toolkit/painter.h"

#include <cmath>

namespace vexa::gui {

uint64_t count_code_points(std::string_view text) {
    uint64_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void Painter::dashed_line(Vec2 a, Vec2 b, PackedColor color, float thickness, float dash, float gap) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0) || !(dash > 0) || gap < 0) return;
    const float ux = dx / len, uy = dy / len;
    for (float s = 0; s < len; s += dash + gap) {
        const float e = std::min(s + dash, len);
        line({a.x + ux * s, a.y + uy * s}, {a.x + ux * e, a.y + uy * e}, color, thickness);
    }
}

namespace {

// What ImGui's anti-aliased paths emit: a textured line of whole-pixel width takes 2 vertices a
// point, any other width 4; a filled convex shape 2 a point.
uint64_t line_vertices(uint64_t points, float thickness) {
    const bool whole = std::abs(thickness - std::round(thickness)) < 1e-5f && thickness < 63;
    return points * (whole ? 2 : 4);
}

}  // namespace

void RecordingPainter::add(PaintOp op, std::initializer_list<Vec2> pts) {
    op.first_point = static_cast<uint32_t>(points_.size());
    op.point_count = static_cast<uint32_t>(pts.size());
    points_.insert(points_.end(), pts.begin(), pts.end());
    ops_.push_back(op);
}

void RecordingPainter::rect_filled(Vec2 a, Vec2 b, PackedColor color, float rounding) {
    PaintOp op;
    op.kind = PaintOp::Kind::RectFilled;
    op.color = color;
    op.rounding = rounding;
    add(op, {a, b});
    vertices_ += rounding > 0 ? 48 : 4;
}

void RecordingPainter::rect_outline(Vec2 a, Vec2 b, PackedColor color, float rounding, float thickness) {
    PaintOp op;
    op.kind = PaintOp::Kind::RectOutline;
    op.color = color;
    op.rounding = rounding;
    op.thickness = thickness;
    add(op, {a, b});
    vertices_ += line_vertices(rounding > 0 ? 24 : 4, thickness);
}

void RecordingPainter::line(Vec2 a, Vec2 b, PackedColor color, float thickness) {
    PaintOp op;
    op.kind = PaintOp::Kind::Line;
    op.color = color;
    op.thickness = thickness;
    add(op, {a, b});
    vertices_ += line_vertices(2, thickness);
}

void RecordingPainter::polyline(std::span<const Vec2> pts, PackedColor color, float thickness, bool closed) {
    PaintOp op;
    op.kind = PaintOp::Kind::Polyline;
    op.color = color;
    op.thickness = thickness;
    op.closed = closed;
    op.first_point = static_cast<uint32_t>(points_.size());
    op.point_count = static_cast<uint32_t>(pts.size());
    points_.insert(points_.end(), pts.begin(), pts.end());
    ops_.push_back(op);
    vertices_ += line_vertices(pts.size(), thickness);
}

void RecordingPainter::convex_polygon(std::span<const Vec2> pts, PackedColor color) {
    PaintOp op;
    op.kind = PaintOp::Kind::Polygon;
    op.color = color;
    op.first_point = static_cast<uint32_t>(points_.size());
    op.point_count = static_cast<uint32_t>(pts.size());
    points_.insert(points_.end(), pts.begin(), pts.end());
    ops_.push_back(op);
    vertices_ += pts.size() * 2;
}

void RecordingPainter::text(Vec2 at, TextFont font, PackedColor color, std::string_view text) {
    PaintOp op;
    op.kind = PaintOp::Kind::Text;
    op.color = color;
    op.font = font;
    op.text_index = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    add(op, {at});
    vertices_ += 4 * count_code_points(text);
}

Vec2 RecordingPainter::text_size(TextFont font, std::string_view text) {
    if (measure_) return measure_->text_size(font, text);
    const float advance = font.face == FontFace::Monospace ? 0.6f : 0.55f;
    return {static_cast<float>(count_code_points(text)) * advance * font.size, font.size};
}

void RecordingPainter::push_clip(Vec2 a, Vec2 b) {
    PaintOp op;
    op.kind = PaintOp::Kind::PushClip;
    add(op, {a, b});
}

void RecordingPainter::pop_clip() {
    PaintOp op;
    op.kind = PaintOp::Kind::PopClip;
    add(op, {});
}

void RecordingPainter::clear() {
    ops_.clear();
    points_.clear();
    texts_.clear();
    vertices_ = 0;
}

}  // namespace vexa::gui
