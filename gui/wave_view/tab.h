#pragma once
// The Waves tab in the window: the toolkit's widgets around the frame of draw.h.

#include <cstdint>

#include <optional>
#include <tuple>
#include <vector>

#include "gui/wave_view/draw.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct WavesTabOut {
    bool more_frames = false;
    WaveArea area;
    float canvas_edge = 0;
};

// What the tab's widgets keep between frames: the last frame's badges, the press in progress and
// the open menus' targets. Each tab owns its own.
struct WavesTabState {
    std::vector<MarkerBadge> badges;
    std::optional<Vec2> press;  // where the canvas press began
    bool press_shift = false;   // modifiers at the press, which a script may let go before the release
    bool row_ctrl = false, row_shift = false;
    uint64_t menu_row = 0;
    uint64_t marker_menu = 0;
    // The window and rows when the pointer last moved: tooltips show only while they stay, so
    // that a zoom or scroll by key leaves none over a row it no longer names.
    std::tuple<double, double, float, uint64_t> tip_view{};
    bool tips = true;
};

// Draws the tab into the current window's remaining region and handles its pointer input.
WavesTabOut draw_waves_tab(WaveView& view, WavesTabState& tab, const wave::WaveModel& model,
                           uint64_t frame_number);

}  // namespace vexa::gui
