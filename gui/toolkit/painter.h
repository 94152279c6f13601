#pragma once
// A painter: the few shapes the canvases draw, with a back end over ImGui's draw list and one
// that records the shapes for tests and for replay into other formats.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace vexa::gui {

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// A straight-alpha colour packed as ImGui packs it: R in the low byte, A in the high one.
using PackedColor = uint32_t;
constexpr PackedColor pack_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}
constexpr uint8_t color_alpha(PackedColor c) { return static_cast<uint8_t>(c >> 24); }

enum class FontFace : uint8_t { Proportional, Monospace };
struct TextFont {
    FontFace face = FontFace::Proportional;
    float size = 13.0f;
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    virtual void rect_filled(Vec2 a, Vec2 b, PackedColor color, float rounding = 0) = 0;
    virtual void rect_outline(Vec2 a, Vec2 b, PackedColor color, float rounding, float thickness) = 0;
    virtual void line(Vec2 a, Vec2 b, PackedColor color, float thickness) = 0;
    virtual void polyline(std::span<const Vec2> points, PackedColor color, float thickness, bool closed) = 0;
    virtual void convex_polygon(std::span<const Vec2> points, PackedColor color) = 0;
    // The text with its top left at `at`.
    virtual void text(Vec2 at, TextFont font, PackedColor color, std::string_view text) = 0;
    virtual Vec2 text_size(TextFont font, std::string_view text) = 0;
    // Clip rectangles nest; each is cut to the one around it.
    virtual void push_clip(Vec2 a, Vec2 b) = 0;
    virtual void pop_clip() = 0;
    // Vertices emitted so far (the draw list's count, or the recording's estimate of it).
    virtual uint64_t vertex_count() const = 0;

    // Dashes of `dash` px and gaps of `gap` px from a to b, drawn as line segments.
    void dashed_line(Vec2 a, Vec2 b, PackedColor color, float thickness, float dash, float gap);
};

// Draws into an ImGui draw list with the GUI's fonts.
std::unique_ptr<Painter> make_draw_list_painter(ImDrawList* list);

// One recorded shape. Points of every shape live in the recording's point list.
struct PaintOp {
    enum class Kind : uint8_t { RectFilled, RectOutline, Line, Polyline, Polygon, Text, PushClip, PopClip };
    Kind kind = Kind::RectFilled;
    PackedColor color = 0;
    float thickness = 0;
    float rounding = 0;
    bool closed = false;
    TextFont font;
    uint32_t first_point = 0;
    uint32_t point_count = 0;
    uint32_t text_index = 0;  // Text: into the recording's texts
};

// Keeps every shape; measures text with fixed advances (0.6 × size for monospace characters,
// 0.55 × size for proportional ones, the size as the height), so that layouts are exact in tests.
class RecordingPainter final : public Painter {
public:
    void rect_filled(Vec2 a, Vec2 b, PackedColor color, float rounding = 0) override;
    void rect_outline(Vec2 a, Vec2 b, PackedColor color, float rounding, float thickness) override;
    void line(Vec2 a, Vec2 b, PackedColor color, float thickness) override;
    void polyline(std::span<const Vec2> points, PackedColor color, float thickness, bool closed) override;
    void convex_polygon(std::span<const Vec2> points, PackedColor color) override;
    void text(Vec2 at, TextFont font, PackedColor color, std::string_view text) override;
    Vec2 text_size(TextFont font, std::string_view text) override;
    void push_clip(Vec2 a, Vec2 b) override;
    void pop_clip() override;
    uint64_t vertex_count() const override { return vertices_; }

    void clear();
    // Texts measured by another painter (the window's fonts) instead of the fixed advances.
    void measure_with(Painter* painter) { measure_ = painter; }
    const std::vector<PaintOp>& ops() const { return ops_; }
    std::span<const Vec2> points(const PaintOp& op) const {
        return std::span<const Vec2>(points_).subspan(op.first_point, op.point_count);
    }
    std::string_view text_of(const PaintOp& op) const { return texts_[op.text_index]; }

private:
    void add(PaintOp op, std::initializer_list<Vec2> pts);
    std::vector<PaintOp> ops_;
    std::vector<Vec2> points_;
    std::vector<std::string> texts_;
    uint64_t vertices_ = 0;
    Painter* measure_ = nullptr;
};

// Code points of a UTF-8 text (a stray byte counts as one).
uint64_t count_code_points(std::string_view text);

}  // namespace vexa::gui
