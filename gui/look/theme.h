#pragma once
// The six built-in colour palettes and the theme choice in effect.

#include <array>
#include <cstdint>

#include "gui/look/settings.h"

namespace vexa::gui {

// The palette's entries by role; every palette has the same 25.
enum class Pal : uint8_t {
    Chrome = 0,       // menu bar, toolbar, tab bar
    Panel = 1,        // panel and window fill
    Field = 2,        // text fields, extreme background
    Code = 3,         // code background, inactive widgets
    Hover = 4,        // hovered and open widgets
    Border = 5,
    Stripe = 6,       // striped rows
    SelectedRow = 7,
    Raised = 8,
    Dim = 9,
    Text = 10,
    Muted = 11,       // secondary text
    Accent = 12,
    OnAccent = 13,    // text on the accent
    Success = 14,
    Warning = 15,
    Error = 16,
    Added = 17,
    AddedFill = 18,
    Removed = 19,
    RemovedFill = 20,
    Changed = 21,
    Highlight = 22,
    Canvas = 23,
    CanvasAlt = 24,
};
inline constexpr size_t kPaletteSize = 25;

// A colour as R, G, B, A bytes, premultiplied by alpha.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct ThemePalette {
    std::array<Rgba, kPaletteSize> colors;
    bool is_dark;
    Rgba operator[](Pal p) const { return colors[static_cast<size_t>(p)]; }
};

enum class PaletteId : uint8_t { Dark, Light, OneDark, Dracula, Nord, SolarizedLight };
const ThemePalette& builtin_palette(PaletteId id);

// The palette a choice shows; System follows the system's mode, which here is never known,
// so it takes the fallback mode, dark.
const ThemePalette& palette_for(ThemeChoice choice);

// The theme choice in effect for drawing; set by apply_theme.
ThemeChoice current_theme_choice();
const ThemePalette& current_palette();
void set_current_theme_choice(ThemeChoice choice);

}  // namespace vexa::gui
