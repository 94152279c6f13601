#pragma once
// The icon set's code points, drawn with the Lucide font's glyphs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexa::gui {

struct IconGlyph {
    uint32_t code;   // as the command table names it
    uint32_t glyph;  // the Lucide font's character
    std::string_view name;
};

std::span<const IconGlyph> icon_map();
// The UTF-8 text that draws icon `code`; "" for 0 or an unmapped code.
std::string icon_text(uint32_t code);

}  // namespace vexa::gui
