// The renderer choice, the key-value store file, the start-up trace lines and the palettes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui/app/startup_trace.h"
#include "gui/look/theme.h"
#include "gui/toolkit/store.h"
#include "gui/toolkit/toolkit.h"

namespace vexa::gui {
namespace {

TEST(Renderer, ChooseAdapter) {
    struct Case {
        RendererChoice choice;
        std::string_view gl_renderer;
        int max_texture;
        std::string_view want;  // the text, or the error
        bool ok;
    };
    const Case cases[] = {
        {RendererChoice::Auto, "llvmpipe (LLVM 15.0.6, 256 bits)", 16384, "llvmpipe (LLVM 15.0.6, 256 bits) (software, Gl)", true},
        {RendererChoice::Software, "llvmpipe (LLVM 15.0.6, 256 bits)", 16384, "llvmpipe (LLVM 15.0.6, 256 bits) (software, Gl)", true},
        {RendererChoice::Software, "softpipe", 8192, "softpipe (software, Gl)", true},
        {RendererChoice::Gpu, "llvmpipe (LLVM 15.0.6, 256 bits)", 16384, "no GPU adapter found; try --renderer software", false},
        {RendererChoice::Gpu, "AMD Radeon RX 6600 (radeonsi, navi23)", 16384, "AMD Radeon RX 6600 (radeonsi, navi23) (other, Gl)", true},
        {RendererChoice::Software, "Mesa Intel(R) UHD Graphics 620", 16384, "no software renderer found (WARP, lavapipe or llvmpipe)", false},
        {RendererChoice::Auto, "Mesa Intel(R) UHD Graphics 620", 16384, "Mesa Intel(R) UHD Graphics 620 (other, Gl)", true},
        {RendererChoice::Auto, "", 16384, "no graphics adapter found", false},
        {RendererChoice::Auto, "old", 4096, "the graphics adapter old allows textures of 4096 pixels on a side; 8192 are needed", false},
    };
    for (const Case& c : cases) {
        auto r = choose_adapter(c.choice, c.gl_renderer, c.max_texture);
        ASSERT_EQ(r.has_value(), c.ok) << c.gl_renderer;
        EXPECT_EQ(r ? r->text() : r.error(), c.want);
    }
}

TEST(Store, FileRoundTripAndFaults) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vexaw-store-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string path = (dir / "sub" / "vexaw.state").string();
    KeyValueStore missing = KeyValueStore::load(path);
    EXPECT_FALSE(missing.get("settings").has_value());
    missing.set("settings", "(theme:Dark)");
    missing.set("imgui", "[Window][A]\nPos=1,2\n");
    EXPECT_TRUE(missing.dirty());
    EXPECT_EQ(missing.flush(), std::nullopt);  // the folder is made
    EXPECT_FALSE(missing.dirty());
    KeyValueStore back = KeyValueStore::load(path);
    EXPECT_EQ(back.get("settings"), "(theme:Dark)");
    EXPECT_EQ(back.get("imgui"), "[Window][A]\nPos=1,2\n");
    EXPECT_EQ(back.to_text(), "{\"imgui\":\"[Window][A]\\nPos=1,2\\n\",\"settings\":\"(theme:Dark)\"}");
    back.set("settings", "(theme:Dark)");
    EXPECT_FALSE(back.dirty());  // the same text changes nothing
    for (std::string_view bad : {"", "{1:\"x\"}", "{\"a\":1}", "[\"a\"]", "{\"a\":\"b\""}) {
        EXPECT_FALSE(KeyValueStore::parse(bad).has_value()) << bad;
    }
    { std::ofstream(path) << "{\"a\":\"1\",\"a\":\"2\"}"; }
    EXPECT_EQ(KeyValueStore::load(path).get("a"), "2");
    fs::remove_all(dir);
    EXPECT_EQ(default_store_path(std::string("/x/state")), "/x/state");
}

TEST(StartupTrace, Lines) {
    EXPECT_EQ(startup_trace_line(0.0, "main"), "     0.0 ms  main\n");
    EXPECT_EQ(startup_trace_line(5.0, "app made"), "     5.0 ms  app made\n");
    EXPECT_EQ(startup_trace_line(1234567.89, "x"), "1234567.9 ms  x\n");
}

TEST(Theme, Palettes) {
    const std::pair<ThemeChoice, Rgba> chrome[] = {
        {ThemeChoice::System, {0x17, 0x18, 0x1c, 255}}, {ThemeChoice::Dark, {0x17, 0x18, 0x1c, 255}},
        {ThemeChoice::Light, {0xec, 0xee, 0xf1, 255}},  {ThemeChoice::OneDark, {0x21, 0x25, 0x2b, 255}},
        {ThemeChoice::Dracula, {0x19, 0x1a, 0x21, 255}}, {ThemeChoice::Nord, {0x3b, 0x42, 0x52, 255}},
        {ThemeChoice::SolarizedLight, {0xee, 0xe8, 0xd5, 255}}};
    for (const auto& [choice, want] : chrome) EXPECT_EQ(palette_for(choice)[Pal::Chrome], want) << int(choice);
    EXPECT_EQ(palette_for(ThemeChoice::Dark)[Pal::Accent], (Rgba{0x4d, 0x8d, 0xf7, 255}));
    EXPECT_EQ(palette_for(ThemeChoice::Light)[Pal::AddedFill], (Rgba{0x02, 0x0d, 0x06, 0x1c}));
    EXPECT_EQ(palette_for(ThemeChoice::SolarizedLight)[Pal::CanvasAlt], (Rgba{0xf3, 0xec, 0xd8, 255}));
    EXPECT_TRUE(palette_for(ThemeChoice::Nord).is_dark);
    EXPECT_FALSE(palette_for(ThemeChoice::SolarizedLight).is_dark);
}

}  // namespace
}  // namespace vexa::gui
