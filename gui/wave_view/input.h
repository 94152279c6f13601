#pragma once
// The wave-view commands as they act on the view.

#include <cstdint>

#include "gui/app/commands.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

// Zoom in (factor 0.5) or out (2) about the cursor's pixel when it is on the canvas, else about
// the middle.
void zoom_about_cursor(WaveView& view, double factor);

// Runs wave-view command `id` (removing, dividers, zoom and pan, row and cursor moves, markers,
// the value search); `model` is null without a waveform. False for ids it does not handle.
bool run_wave_command(WaveView& view, const wave::WaveModel* model, CommandId id);

}  // namespace vexa::gui
