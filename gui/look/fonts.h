#pragma once
// The GUI's fonts: Inter, JetBrains Mono and the Lucide icons, baked once per size.

#include <optional>

struct ImFont;

namespace vexa::gui {

struct Frame;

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
    ImFont* editor = nullptr;        // JetBrains Mono at the editor's baked size (13 at first)
    ImFont* line_numbers = nullptr;  // the baked size x 0.92, rounded
};

// Builds the font atlas at `scale` pixels per point, the editor's fonts at their baked size;
// call between frames only.
void install_fonts(float scale);
const Fonts& fonts();
float ui_scale();

// The editor font: drawn scaled from its baked size while the zoom changes, baked again at the
// new size once the size has rested.
inline constexpr double kEditorBakeRest = 0.25;  // seconds
float editor_baked_points();
// The size a font size setting is baked at: [8, 32], 13 when it is not finite.
float editor_bake_points(float font_size);
struct EditorBake {
    std::optional<float> wanted;  // a size waiting to rest
    double since = 0;             // seconds, when it was first wanted
    bool first = true;            // the first look bakes at once (a saved size)
};
// The size to bake at `now` (seconds), or none: a size unlike `baked` that has rested.
std::optional<float> editor_bake_due(EditorBake& bake, float font_size, float baked, double now);
// Before a frame: bakes the editor font again when due (the frame's `fonts_changed` then asks
// the toolkit for the new texture) or asks for a frame when the wait ends; true when it baked.
bool settle_editor_font(EditorBake& bake, float font_size, Frame& frame);

// The toolkit style from the base sizes and a palette's colours.
void apply_style(const struct ThemePalette& palette);

}  // namespace vexa::gui
