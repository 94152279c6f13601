#pragma once
// Cursors, markers and the rulers between them: placing, snapping, drawing and the texts.

#include <cstdint>
#include <optional>
#include <string>

#include "gui/wave_view/draw.h"

namespace vexa::gui {

// Pixels within which a click snaps to a change of the clicked row.
inline constexpr double kSnapPixels = 6.0;

// The time of the row's change nearest to t when it lies within 6 px; the earlier on a tie.
std::optional<uint64_t> nearest_edge(const WaveView& view, const wave::WaveModel& model, uint64_t row, uint64_t t);
// "+10 ns" when b >= a, else "−10 ns" (U+2212).
std::string signed_time_difference(uint64_t a, uint64_t b, uint64_t unit);
// "50.0 MHz", "1.00 GHz", "333 kHz" for a span in femtoseconds (above 0).
std::string frequency_text(double span_fs);
// The ruler's text between two points; `cursors` when they are the two cursors.
std::string ruler_text(unsigned __int128 span_fs, bool cursors);
std::string marker_badge_text(const WaveView& view, const Marker& m, uint64_t unit);
std::string marker_tooltip(const WaveView& view, const Marker& m, uint64_t unit);

// A pointer x on the canvas as a time: rounded, at least 0, saturating.
uint64_t time_at_x(const WaveView& view, const WaveGeometry& g, float x);
// The canvas click: picks and snaps to the row under the pointer; Shift places the second cursor.
void place_cursor(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Vec2 at, bool shift);

// The marker commands.
void add_marker(WaveView& view);
void cursor_to_marker(WaveView& view, bool forward);
void clear_markers(WaveView& view);
// Moves the view so that t is in it when it lies outside the canvas; the zoom stays.
void centre_on(WaveView& view, uint64_t t);

// Where the cursor's badge (A) and the second cursor's (B) lie in the header, [x0, x1], for the
// cursors inside the canvas. B moves aside when the two would overlap.
struct CursorBadges {
    std::optional<std::pair<float, float>> a, b;
};
CursorBadges cursor_badges(const WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Painter& painter);
// The rulers' band: its line lies this far above the canvas bottom, clear of the first row.
inline constexpr float kRulerFromBottom = 12.0f;

// Marker lines and badges, the second cursor, the rulers and the cursor, in that order.
void draw_marks(const WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Painter& painter,
                const ThemePalette& palette, WaveFrameOut& out);

}  // namespace vexa::gui
