#include "gui/look/icons.h"

#include "gui/unicode.h"

namespace vexa::gui {

namespace {

constexpr IconGlyph kIcons[] = {
#include "gui/generated/icon_map.inc"
};

}  // namespace

std::span<const IconGlyph> icon_map() { return kIcons; }

std::string icon_text(uint32_t code) {
    std::string out;
    if (code == 0) return out;
    for (const IconGlyph& g : kIcons)
        if (g.code == code) {
            append_utf8(out, g.glyph);
            break;
        }
    return out;
}

}  // namespace vexa::gui
