#include "gui/look/units.h"

#include <imgui.h>

#include <algorithm>

#include "gui/look/fonts.h"

namespace vexa::gui::ui {

float pt(float points) { return points * ui_scale(); }

uint32_t col(Rgba c) {
    if (c.a == 0) return 0;
    float a = c.a / 255.0f;
    auto u = [&](uint8_t v) { return static_cast<ImU32>(std::clamp(v / a + 0.5f, 0.0f, 255.0f)); };
    return IM_COL32(u(c.r), u(c.g), u(c.b), c.a);
}
uint32_t pal(Pal p) { return col(current_palette()[p]); }

}  // namespace vexa::gui::ui
