#pragma once
// The Waves tab in the window: the toolkit's widgets around the frame of draw.h.

#include <cstdint>

#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct WavesTabOut {
    bool more_frames = false;
    WaveArea area;
    float canvas_edge = 0;
};

// Draws the tab into the current window's remaining region and handles its pointer input.
WavesTabOut draw_waves_tab(WaveView& view, const wave::WaveModel& model, uint64_t frame_number);

}  // namespace vexa::gui
