// The editor font baked again once a zoomed size has rested; the UI fonts stay as they are.

#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "gui/look/fonts.h"
#include "gui/toolkit/toolkit.h"

namespace vexa::gui {
namespace {

TEST(EditorFont, BakeSizesAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {{13, 13}, {14.3f, 14.3f}, {8, 8}, {7.9f, 8}, {2, 8}, {32, 32},
                                             {32.5f, 32}, {40, 32}, {nan, 13}, {inf, 13}, {-inf, 13}};
    for (auto [setting, baked] : cases) EXPECT_EQ(editor_bake_points(setting), baked) << setting;
}

// Ctrl+wheel steps of a tenth: no bake while they come, one 0.25 s after the last.
TEST(EditorFont, ABakeWaitsForTheSizeToRest) {
    EditorBake b;
    EXPECT_FALSE(editor_bake_due(b, 13, 13, 0.0));  // the first look, nothing to bake
    float size = 13;
    double t = 10;
    for (int step = 0; step < 5; ++step, t += 0.1) {
        size *= 1.1f;
        EXPECT_FALSE(editor_bake_due(b, size, 13, t)) << step;
    }
    // Resting: 0.2 s after the last step nothing, at 0.25 s the size.
    const double last = t - 0.1;
    EXPECT_FALSE(editor_bake_due(b, size, 13, last + 0.2));
    EXPECT_EQ(editor_bake_due(b, size, 13, last + 0.25), size);
    EXPECT_FALSE(b.wanted);
    EXPECT_FALSE(editor_bake_due(b, size, size, last + 1));
    // Past 32 it waits for 32; back to the baked size, nothing.
    EXPECT_FALSE(editor_bake_due(b, 50, size, 20));
    EXPECT_EQ(editor_bake_due(b, 40, size, 20.3), 32.f);
    EXPECT_FALSE(editor_bake_due(b, 20, 20, 21));
    EXPECT_FALSE(editor_bake_due(b, 21, 20, 22));
    EXPECT_FALSE(editor_bake_due(b, 20, 20, 22.3));
    EXPECT_FALSE(b.wanted);
    // A saved size is baked on the first look.
    EditorBake saved;
    EXPECT_EQ(editor_bake_due(saved, 20, 13, 0.0), 20.f);
}

// The atlas as the toolkit builds it for its texture: sizes are known once it is built.
void build_atlas() {
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
}

TEST(EditorFont, ARebakeKeepsTheUiFonts) {
    ImGui::CreateContext();
    install_fonts(1.5f);
    build_atlas();
    EXPECT_EQ(editor_baked_points(), 13.f);
    EXPECT_EQ(fonts().editor->FontSize, 13 * 1.5f);
    EditorBake b;
    Frame f;
    f.start = Clock::now();
    EXPECT_TRUE(settle_editor_font(b, 20, f));  // a saved size, at once
    EXPECT_TRUE(f.fonts_changed);
    build_atlas();
    EXPECT_EQ(editor_baked_points(), 20.f);
    EXPECT_EQ(fonts().editor->FontSize, 20 * 1.5f);
    EXPECT_EQ(fonts().line_numbers->FontSize, 18 * 1.5f);  // 20 x 0.92, rounded
    EXPECT_EQ(fonts().body->FontSize, 13 * 1.5f);
    EXPECT_EQ(fonts().mono->FontSize, 12.5f * 1.5f);
    EXPECT_EQ(ImGui::GetIO().FontDefault, fonts().body);
    // A zoom: a frame after the rest is asked for, and the bake comes with it.
    Frame g;
    g.start = f.start + std::chrono::milliseconds(100);
    EXPECT_FALSE(settle_editor_font(b, 32, g));
    EXPECT_FALSE(g.fonts_changed);
    ASSERT_TRUE(g.repaint_at);
    EXPECT_LE(*g.repaint_at, Clock::now() + std::chrono::milliseconds(252));
    Frame h;
    h.start = g.start + std::chrono::milliseconds(250);
    EXPECT_TRUE(settle_editor_font(b, 32, h));
    build_atlas();
    EXPECT_EQ(fonts().editor->FontSize, 32 * 1.5f);
    EXPECT_EQ(fonts().line_numbers->FontSize, 29 * 1.5f);
    EXPECT_EQ(fonts().body->FontSize, 13 * 1.5f);
    // Back to the start for the other tests of this program.
    Frame back;
    back.start = h.start + std::chrono::seconds(1);
    EditorBake first;
    EXPECT_TRUE(settle_editor_font(first, 13, back));
    EXPECT_EQ(editor_baked_points(), 13.f);
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vexa::gui
