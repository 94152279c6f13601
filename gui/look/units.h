#pragma once
// Drawing units shared by the window's drawing code: points in pixels at the window's scale, and
// colours as ImGui's packed 32-bit colour.

#include <cstdint>

#include "gui/look/theme.h"

namespace vexa::gui::ui {

float pt(float points);
uint32_t col(Rgba c);
uint32_t pal(Pal p);

}  // namespace vexa::gui::ui
