#pragma once
// Colours of the editor's painting, in ImGui's packed form (red in the low byte, alpha in the
// high one), for the files that draw with ImGui.

#include <cmath>
#include <cstdint>

#include "gui/look/theme.h"

namespace vexa::gui::paint {

// The colour at a fraction of its strength over what lies below: ImGui blends straight alpha,
// so the alpha alone carries the factor.
inline uint32_t translucent(uint32_t c, float k) {
    const auto a = static_cast<uint32_t>(std::lround(static_cast<float>(c >> 24 & 0xFF) * k));
    return (c & 0x00FFFFFFu) | (a << 24);
}

// 0xRRGGBB, opaque.
inline uint32_t rgb(uint32_t v) { return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16) | 0xFF000000u; }

// The syntax colour table of the current theme.
inline uint32_t syntax_table() {
    ThemeChoice c = current_theme_choice();
    if (c == ThemeChoice::System) return palette_for(c).is_dark ? 0 : 1;
    return uint32_t(c) - 1;
}

}  // namespace vexa::gui::paint
