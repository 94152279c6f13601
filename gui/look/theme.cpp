#include "gui/look/theme.h"

namespace vexa::gui {

namespace {

constexpr Rgba c(uint32_t rgb, uint8_t a = 255) {
    return Rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), a};
}

// Columns: Dark, Light, OneDark, Dracula, Nord, SolarizedLight.
constexpr Rgba kTable[kPaletteSize][6] = {
    {c(0x17181c), c(0xeceef1), c(0x21252b), c(0x191a21), c(0x3b4252), c(0xeee8d5)},
    {c(0x1e2025), c(0xf6f7f9), c(0x21252b), c(0x21222c), c(0x333a47), c(0xf5efdc)},
    {c(0x1b1d21), c(0xffffff), c(0x282c34), c(0x282a36), c(0x2e3440), c(0xfdf6e3)},
    {c(0x2a2d34), c(0xe3e6ea), c(0x2f343d), c(0x343746), c(0x434c5e), c(0xe6dfc9)},
    {c(0x343842), c(0xd8dce2), c(0x3a3f4b), c(0x44475a), c(0x4c566a), c(0xddd6bf)},
    {c(0x2c2f36), c(0xd9dde3), c(0x181a1f), c(0x191a21), c(0x3b4252), c(0xddd6c1)},
    {c(0x1f2126), c(0xf6f7f9), c(0x2b2f37), c(0x2c2e3b), c(0x323845), c(0xf7f0dc)},
    {c(0x243450), c(0xdce8fc), c(0x3e4451), c(0x44475a), c(0x434c5e), c(0xdde6e0)},
    {c(0x2a2d33), c(0xe6e8eb), c(0x333842), c(0x343746), c(0x3b4252), c(0xebe4ce)},
    {c(0x8d939c), c(0x5f656d), c(0x7f848e), c(0x8a93c0), c(0x8f9bb3), c(0x839496)},
    {c(0xdfe2e7), c(0x1f2328), c(0xabb2bf), c(0xf8f8f2), c(0xd8dee9), c(0x536870)},
    {c(0x8a9099), c(0x6a717b), c(0x7f848e), c(0x9aa2c8), c(0x9aa5b8), c(0x6f8285)},
    {c(0x4d8df7), c(0x1f6feb), c(0x61afef), c(0xbd93f9), c(0x88c0d0), c(0x268bd2)},
    {c(0xffffff), c(0xffffff), c(0x1e2227), c(0x21222c), c(0x2e3440), c(0xfdf6e3)},
    {c(0x5fd38d), c(0x1a7f37), c(0x98c379), c(0x50fa7b), c(0xa3be8c), c(0x859900)},
    {c(0xe8b04a), c(0x9a6700), c(0xe5c07b), c(0xf1fa8c), c(0xebcb8b), c(0xb58900)},
    {c(0xf26a66), c(0xcf222e), c(0xe06c75), c(0xff5555), c(0xbf616a), c(0xdc322f)},
    {c(0x5fd38d), c(0x1a7f37), c(0x98c379), c(0x50fa7b), c(0xa3be8c), c(0x859900)},
    {c(0x0e2116, 0x28), c(0x020d06, 0x1c), c(0x151b11, 0x24), c(0x0a1f0f, 0x20), c(0x181c14, 0x26), c(0x111400, 0x22)},
    {c(0xf25f5c), c(0xcf222e), c(0xe06c75), c(0xff5555), c(0xbf616a), c(0xdc322f)},
    {c(0x3c1717, 0x40), c(0x260608, 0x30), c(0x311719, 0x38), c(0x381212, 0x38), c(0x2f181a, 0x40), c(0x290908, 0x30)},
    {c(0xe8c15a), c(0xb07d00), c(0xe5c07b), c(0xf1fa8c), c(0xebcb8b), c(0xb58900)},
    {c(0xffb83d), c(0xd96c00), c(0xd19a66), c(0xffb86c), c(0xd08770), c(0xcb4b16)},
    {c(0x1b1d21), c(0xffffff), c(0x282c34), c(0x282a36), c(0x2e3440), c(0xfdf6e3)},
    {c(0x16171a), c(0xf0f1f3), c(0x23272e), c(0x23242f), c(0x2a2f3a), c(0xf3ecd8)},
};

constexpr bool kDark[6] = {true, false, true, true, true, false};

const std::array<ThemePalette, 6>& palettes() {
    static const auto kPalettes = [] {
        std::array<ThemePalette, 6> p{};
        for (size_t t = 0; t < 6; ++t) {
            for (size_t e = 0; e < kPaletteSize; ++e) p[t].colors[e] = kTable[e][t];
            p[t].is_dark = kDark[t];
        }
        return p;
    }();
    return kPalettes;
}

ThemeChoice g_choice = ThemeChoice::System;

}  // namespace

const ThemePalette& builtin_palette(PaletteId id) { return palettes()[static_cast<size_t>(id)]; }

const ThemePalette& palette_for(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::System:
        case ThemeChoice::Dark: return builtin_palette(PaletteId::Dark);
        case ThemeChoice::Light: return builtin_palette(PaletteId::Light);
        case ThemeChoice::OneDark: return builtin_palette(PaletteId::OneDark);
        case ThemeChoice::Dracula: return builtin_palette(PaletteId::Dracula);
        case ThemeChoice::Nord: return builtin_palette(PaletteId::Nord);
        case ThemeChoice::SolarizedLight: return builtin_palette(PaletteId::SolarizedLight);
    }
    return builtin_palette(PaletteId::Dark);
}

ThemeChoice current_theme_choice() { return g_choice; }
const ThemePalette& current_palette() { return palette_for(g_choice); }
void set_current_theme_choice(ThemeChoice choice) { g_choice = choice; }

}  // namespace vexa::gui
