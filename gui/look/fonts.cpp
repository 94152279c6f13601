#include "gui/look/fonts.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "gui/assets.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/toolkit/toolkit.h"

namespace vexa::gui {

namespace {

Fonts g_fonts;
float g_scale = 1;
float g_editor_points = 13;

// Latin-1 and the few further characters the GUI writes (… – — ● Δ → − ✕ · and U+FFFD).
const ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x0394, 0x0394, 0x2013, 0x2014, 0x2026, 0x2026, 0x2192, 0x2192, 0x2212, 0x2212,
                               0x25CF, 0x25CF, 0x2715, 0x2715, 0xFFFD, 0xFFFD, 0};

std::vector<ImWchar>& icon_ranges() {
    static std::vector<ImWchar> r = [] {
        std::vector<uint32_t> glyphs;
        for (const IconGlyph& g : icon_map()) glyphs.push_back(g.glyph);
        std::sort(glyphs.begin(), glyphs.end());
        std::vector<ImWchar> out;
        for (uint32_t g : glyphs) {
            if (!out.empty() && static_cast<uint32_t>(out.back()) + 1 == g) {
                out.back() = static_cast<ImWchar>(g);
                continue;
            }
            out.push_back(static_cast<ImWchar>(g));
            out.push_back(static_cast<ImWchar>(g));
        }
        out.push_back(0);
        return out;
    }();
    return r;
}

ImFont* add(std::string_view first, std::string_view second, float size, int oversample = 2) {
    ImGuiIO& io = ImGui::GetIO();
    auto font_data = [](std::string_view name) {
        auto bytes = asset(name);
        return std::pair<void*, int>(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    };
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;
    cfg.OversampleH = oversample;
    cfg.OversampleV = 1;
    auto [d1, n1] = font_data(first);
    ImFont* font = io.Fonts->AddFontFromMemoryTTF(d1, n1, size, &cfg, kTextRanges);
    cfg.MergeMode = true;
    auto [d2, n2] = font_data(second);
    io.Fonts->AddFontFromMemoryTTF(d2, n2, size, &cfg, kTextRanges);
    ImFontConfig icons = cfg;
    icons.GlyphOffset = ImVec2(0, size * 0.07f);
    icons.GlyphMinAdvanceX = size * 1.1f;
    auto [d3, n3] = font_data("lucide");
    io.Fonts->AddFontFromMemoryTTF(d3, n3, size * 1.1f, &icons, icon_ranges().data());
    return font;
}

ImVec4 v4(Rgba c) {
    // Colours are stored premultiplied; ImGui wants them straight.
    float a = c.a / 255.0f;
    if (c.a == 0) return ImVec4(0, 0, 0, 0);
    return ImVec4(c.r / 255.0f / a, c.g / 255.0f / a, c.b / 255.0f / a, a);
}

Rgba scaled(Rgba c, float f) {
    auto s = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * f + 0.5f, 0.0f, 255.0f)); };
    return Rgba{s(c.r), s(c.g), s(c.b), s(c.a)};
}

}  // namespace

const Fonts& fonts() { return g_fonts; }
float ui_scale() { return g_scale; }

void install_fonts(float scale) {
    g_scale = scale > 0 ? scale : 1;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    float s = g_scale;
    g_fonts.body = add("inter", "jetbrains_mono", 13 * s);
    g_fonts.small = add("inter", "jetbrains_mono", 11 * s);
    g_fonts.size14 = add("inter", "jetbrains_mono", 14 * s);
    g_fonts.size15 = add("inter", "jetbrains_mono", 15 * s);
    g_fonts.heading = add("inter", "jetbrains_mono", 18 * s);
    g_fonts.size22 = add("inter", "jetbrains_mono", 22 * s);
    g_fonts.size30 = add("inter", "jetbrains_mono", 30 * s);
    g_fonts.mono = add("jetbrains_mono", "inter", 12.5f * s);
    g_fonts.mono_small = add("jetbrains_mono", "inter", 11.5f * s);
    // Glyphs of 20 pixels and more need no horizontal oversampling (it would double their bake).
    auto oversample = [](float pixels) { return pixels >= 20 ? 1 : 2; };
    const float editor_px = g_editor_points * s, numbers_px = std::round(g_editor_points * 0.92f) * s;
    g_fonts.editor = add("jetbrains_mono", "inter", editor_px, oversample(editor_px));
    g_fonts.line_numbers = add("jetbrains_mono", "inter", numbers_px, oversample(numbers_px));
    io.FontDefault = g_fonts.body;
}

float editor_baked_points() { return g_editor_points; }

float editor_bake_points(float font_size) {
    return std::isfinite(font_size) ? std::clamp(font_size, 8.f, 32.f) : 13.f;
}

std::optional<float> editor_bake_due(EditorBake& b, float font_size, float baked, double now) {
    const float want = editor_bake_points(font_size);
    const bool first = b.first;
    b.first = false;
    if (want == baked) {
        b.wanted.reset();
        return std::nullopt;
    }
    if (first || (b.wanted == want && now - b.since >= kEditorBakeRest)) {
        b.wanted.reset();
        return want;
    }
    if (b.wanted != want) {
        b.wanted = want;
        b.since = now;
    }
    return std::nullopt;
}

bool settle_editor_font(EditorBake& bake, float font_size, Frame& f) {
    const double now = std::chrono::duration<double>(f.start.time_since_epoch()).count();
    if (auto points = editor_bake_due(bake, font_size, g_editor_points, now)) {
        g_editor_points = *points;
        install_fonts(g_scale);
        f.fonts_changed = true;
        return true;
    }
    if (bake.wanted) {
        const double left = bake.since + kEditorBakeRest - now;
        f.repaint_after(std::chrono::milliseconds(static_cast<int64_t>(std::ceil(std::max(left, 0.0) * 1000)) + 1));
    }
    return false;
}

void apply_style(const ThemePalette& p) {
    ImGuiStyle style;
    if (p.is_dark) ImGui::StyleColorsDark(&style);
    else ImGui::StyleColorsLight(&style);
    style.ItemSpacing = ImVec2(8, 4);
    style.FramePadding = ImVec2(8, 4.5f);  // 13-point text in a 22-point row
    style.IndentSpacing = 16;
    style.WindowPadding = ImVec2(14, 14);
    style.WindowRounding = 8;
    style.PopupRounding = 6;
    style.ChildRounding = 0;
    style.FrameRounding = 5;
    style.GrabRounding = 5;
    style.TabRounding = 5;
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    style.FrameBorderSize = 0;
    style.ScrollbarRounding = 5;
    ImVec4* c = style.Colors;
    const float sel = p.is_dark ? 0.35f : 0.25f;
    c[ImGuiCol_Text] = v4(p[Pal::Text]);
    c[ImGuiCol_TextDisabled] = v4(p[Pal::Muted]);
    c[ImGuiCol_WindowBg] = v4(p[Pal::Panel]);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = v4(p[Pal::Panel]);
    c[ImGuiCol_Border] = v4(p[Pal::Border]);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = v4(p[Pal::Field]);
    c[ImGuiCol_FrameBgHovered] = v4(p[Pal::Hover]);
    c[ImGuiCol_FrameBgActive] = v4(scaled(p[Pal::Accent], 0.5f));
    c[ImGuiCol_TitleBg] = v4(p[Pal::Chrome]);
    c[ImGuiCol_TitleBgActive] = v4(p[Pal::Chrome]);
    c[ImGuiCol_TitleBgCollapsed] = v4(p[Pal::Chrome]);
    c[ImGuiCol_MenuBarBg] = v4(p[Pal::Chrome]);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = v4(p[Pal::Code]);
    c[ImGuiCol_ScrollbarGrabHovered] = v4(p[Pal::Hover]);
    c[ImGuiCol_ScrollbarGrabActive] = v4(p[Pal::Accent]);
    c[ImGuiCol_CheckMark] = v4(p[Pal::Accent]);
    c[ImGuiCol_SliderGrab] = v4(p[Pal::Accent]);
    c[ImGuiCol_SliderGrabActive] = v4(p[Pal::Accent]);
    c[ImGuiCol_Button] = v4(p[Pal::Code]);
    c[ImGuiCol_ButtonHovered] = v4(p[Pal::Hover]);
    c[ImGuiCol_ButtonActive] = v4(scaled(p[Pal::Accent], 0.5f));
    c[ImGuiCol_Header] = v4(scaled(p[Pal::Accent], sel));
    c[ImGuiCol_HeaderHovered] = v4(p[Pal::Hover]);
    c[ImGuiCol_HeaderActive] = v4(scaled(p[Pal::Accent], 0.5f));
    c[ImGuiCol_Separator] = v4(p[Pal::Border]);
    c[ImGuiCol_SeparatorHovered] = v4(p[Pal::Accent]);
    c[ImGuiCol_SeparatorActive] = v4(p[Pal::Accent]);
    c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ResizeGripHovered] = v4(p[Pal::Hover]);
    c[ImGuiCol_ResizeGripActive] = v4(p[Pal::Accent]);
    c[ImGuiCol_Tab] = v4(p[Pal::Chrome]);
    c[ImGuiCol_TabHovered] = v4(p[Pal::Hover]);
    c[ImGuiCol_TabActive] = v4(p[Pal::Panel]);
    c[ImGuiCol_TableHeaderBg] = v4(p[Pal::Chrome]);
    c[ImGuiCol_TableBorderStrong] = v4(p[Pal::Border]);
    c[ImGuiCol_TableBorderLight] = v4(p[Pal::Border]);
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = v4(p[Pal::Stripe]);
    c[ImGuiCol_TextSelectedBg] = v4(scaled(p[Pal::Accent], sel));
    c[ImGuiCol_NavHighlight] = v4(p[Pal::Accent]);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, p.is_dark ? 0.47f : 0.16f);
    style.ScaleAllSizes(g_scale);
    ImGui::GetStyle() = style;
}

}  // namespace vexa::gui
