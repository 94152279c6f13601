#pragma once
// The search bar floating over the top right of the Waves canvas.

#include "gui/wave_view/draw.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct ThemePalette;

// The bar's hint: "value of {}" with the focused row's label after its last "/".
std::string search_hint(const WaveView& view);
// The frame of the floating bars (the search bar, the expression editor): palette 1, a border in
// palette 8, radius 4.
void push_floating_bar_style(const ThemePalette& pal);
void pop_floating_bar_style();

// Shows the bar while search_open is set; a direction starts a search, a close drops it.
void draw_search_bar(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, const ThemePalette& pal);

}  // namespace vexa::gui
