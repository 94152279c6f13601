#pragma once
// One frame of the Waves tab without the toolkit's widgets: layout, navigation limits, the axis,
// every visible row, the marks and the empty state, painted through a Painter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/painter.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct ThemePalette;
struct Rgba;

inline constexpr double kMinTicksPerPixel = 1e-4;
inline constexpr double kMaxTicksPerPixel = 1e15;
inline constexpr float kHeaderHeight = 26.0f;
inline constexpr float kRowUnit = 24.0f;

// Fonts of the tab.
inline constexpr TextFont kNameFont{FontFace::Proportional, 13.5f};
inline constexpr TextFont kValueFont{FontFace::Monospace, 12.5f};
inline constexpr TextFont kSmallFont{FontFace::Proportional, 11.5f};
inline constexpr TextFont kBadgeFont{FontFace::Proportional, 12.0f};
inline constexpr TextFont kRangeFont{FontFace::Monospace, 10.0f};

// The tab's regions in one frame.
struct WaveGeometry {
    float left = 0, top = 0, right = 0, bottom = 0;
    float names_edge = 0, canvas_edge = 0, rows_top = 0;
    float raw_width = 0;  // right - canvas edge, may be below 1
    uint64_t first_row = 0, end_row = 0;  // the visible rows
};
WaveGeometry wave_geometry(const WaveView& view, WaveArea area);

// The screen x of a time, kept within 1,000,000 px of the canvas.
float time_x(const WaveView& view, const WaveGeometry& g, double t);
// floor(x) + 0.5: thin vertical lines on pixel centres.
inline float pixel_centre(float x) { return static_cast<float>(static_cast<int64_t>(x >= 0 ? x : x - 1)) + 0.5f; }
// The view's end: the later of the model's latest time and end_time, 1 when both are 0.
double view_end(const WaveView& view, const wave::WaveModel& model);

// The pointer and buttons as the canvas, the splitters and the header saw them this frame.
struct WaveInput {
    std::optional<Vec2> pointer;
    bool canvas_hovered = false;
    bool columns_hovered = false;  // the names or values column: the wheel scrolls the rows there too
    float zoom_factor = 1.0f;    // Ctrl+wheel: 1.25 a notch
    float scroll_x = 0.0f;       // px: Shift+wheel and the horizontal wheel
    float scroll_y = 0.0f;       // px: the wheel
    bool canvas_dragged = false;  // primary or middle button held on the canvas
    Vec2 drag_delta;              // the pointer's movement this frame while dragged
    std::optional<Vec2> canvas_click;
    bool shift = false, ctrl = false, alt = false;
    float splitter_drag[2] = {0, 0};
    bool splitter_active[2] = {false, false};
};

// An item the frame drew with a label (row names, badges), for scripts that click by label.
struct LabelledItem {
    std::string label;
    Vec2 min, max;
};

enum class PointerShape : uint8_t { Arrow, Hand, ResizeHorizontal };

struct MarkerBadge {
    uint64_t marker = 0;
    Vec2 min, max;
    std::string tooltip;
};

struct WaveFrameOut {
    bool more_frames = false;  // derived lists still growing
    WaveGeometry geometry;
    std::vector<LabelledItem> items;
    std::vector<MarkerBadge> badges;
    PointerShape pointer = PointerShape::Arrow;
};

// The whole frame: fit, row layout, derived lists of the visible rows, the input, the limits, then
// the drawing. `frame_number` goes into last_area_frame.
void draw_waves_frame(WaveView& view, const wave::WaveModel& model, WaveArea area, const WaveInput& input,
                      Painter& painter, const ThemePalette& palette, uint64_t frame_number, WaveFrameOut& out);

// Zoom, pan, scroll, drags and the canvas click (before the limits are applied).
void apply_wave_input(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, const WaveInput& input,
                      WaveFrameOut& out);

// Keeps ticks_per_pixel and view_start sound: a NaN or infinite window fits instead, the zoom stays
// within 1e-4 .. 1e15 and the zoom-out limit, the window's centre within 0 .. end.
void limit_view(WaveView& view, const wave::WaveModel& model, float raw_width);

// Colours: palette entries are premultiplied; the painter takes straight alpha.
PackedColor packed(Rgba c);
// Each premultiplied channel × f, rounded half up and capped at 255.
Rgba scale_color(Rgba c, float f);

// At most n characters, the last one "…" when the text was cut.
std::string elide_text(std::string_view text, uint64_t n);
// The values column's character budget.
uint64_t value_budget(const WaveView& view, Painter& painter);
// Rows held by a list, each with its folded rows at every depth.
uint64_t count_folded_rows(const std::vector<WaveRow>& rows);
// The name of a bit row: data[7:0] bit 0 -> data[7], q (4 wide) bit 1 -> q[2].
std::string bit_row_name(std::string_view var_name, const wave::Trace* trace, uint32_t bit);

}  // namespace vexa::gui
