#pragma once
// Colours of the editor's painting, for the files that draw with ImGui.

#include <imgui.h>

#include <cmath>
#include <cstdint>

#include "gui/look/theme.h"

namespace vexa::gui::paint {

// The colour at a fraction of its strength over what lies below: ImGui blends straight alpha,
// so the alpha alone carries the factor.
inline ImU32 translucent(ImU32 c, float k) {
    ImU32 a = ImU32(std::lround(float(c >> IM_COL32_A_SHIFT & 0xFF) * k));
    return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

inline ImU32 rgb(uint32_t v) { return IM_COL32((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, 255); }

// The syntax colour table of the current theme.
inline uint32_t syntax_table() {
    ThemeChoice c = current_theme_choice();
    if (c == ThemeChoice::System) return palette_for(c).is_dark ? 0 : 1;
    return uint32_t(c) - 1;
}

}  // namespace vexa::gui::paint
