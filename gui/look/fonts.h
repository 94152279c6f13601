#pragma once
// The GUI's fonts: Inter, JetBrains Mono and the Lucide icons, baked once per size.

struct ImFont;

namespace vexa::gui {

struct Fonts {
    ImFont* body = nullptr;      // 13, the default
    ImFont* small = nullptr;     // 11
    ImFont* size14 = nullptr;
    ImFont* size15 = nullptr;
    ImFont* heading = nullptr;   // 18
    ImFont* size22 = nullptr;
    ImFont* size30 = nullptr;
    ImFont* mono = nullptr;      // 12.5
    ImFont* mono_small = nullptr;  // 11.5
    ImFont* editor = nullptr;      // JetBrains Mono at the editor's font size, 13
    ImFont* line_numbers = nullptr;  // 13 x 0.92, rounded
};

// Builds the font atlas at `scale` pixels per point; call between frames only.
void install_fonts(float scale);
const Fonts& fonts();
float ui_scale();

// The toolkit style from the base sizes and a palette's colours.
void apply_style(const struct ThemePalette& palette);

}  // namespace vexa::gui
