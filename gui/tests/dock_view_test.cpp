#include "gui/app/dock_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gui/app/tear_off.h"
#include "gui/look/icons.h"

namespace vexa::gui {
namespace {

TEST(DockTabs, Titles) {
    struct Case {
        Tab tab;
        bool wave;
        std::optional<TabDocument> doc;
        uint32_t icon;
        const char* name;
    };
    const Case cases[] = {
        {tab(TabKind::Waves), false, {}, 0xF055B, "Start"},
        {tab(TabKind::Waves), true, {}, 0xF055B, "Waves"},
        {tab(TabKind::Hierarchy), false, {}, 0xF0408, "Hierarchy"},
        {tab(TabKind::Terminal), false, {}, 0xF020A, "Terminal"},
        {tab(TabKind::Why), false, {}, 0xF0151, "Why this value?"},
        {tab(TabKind::Deltas), false, {}, 0xF0087, "Delta cycles"},
        {editor_tab(1, 1), false, TabDocument{"counter.vhd", false}, 0xF00CC, "counter.vhd"},
        {editor_tab(1, 1), false, TabDocument{"counter.vhd", true}, 0xF00CC, "counter.vhd \u25cf"},
        {editor_tab(9, 1), false, {}, 0xF00CC, "(closed)"},
    };
    for (const Case& c : cases) {
        std::string want = icon_text(c.icon) + "  " + c.name;
        EXPECT_FALSE(icon_text(c.icon).empty());
        EXPECT_EQ(tab_title(c.tab, c.wave, c.doc ? &*c.doc : nullptr), want) << c.name;
    }
    for (int k = 0; k < kTabKindCount; ++k)
        EXPECT_EQ(tab_closeable(tab(static_cast<TabKind>(k))), static_cast<TabKind>(k) != TabKind::Waves);
}

TEST(DockTabs, ContextMenus) {
    DockLayout d = default_dock();
    auto labels = [](const std::vector<TabMenuEntry>& es) {
        std::vector<std::string> out;
        for (const auto& e : es) out.push_back(e.label);
        return out;
    };
    EXPECT_EQ(labels(tab_menu_entries(d, false)), std::vector<std::string>{"Move to a new window"});
    add_window_surface(d, {tab(TabKind::Why), tab(TabKind::Deltas)});
    add_window_surface(d, {tab(TabKind::Search)});
    auto main_entries = tab_menu_entries(d, false);
    EXPECT_EQ(labels(main_entries), (std::vector<std::string>{"Move to the window of Why this value?, Delta cycles",
                                                               "Move to the window of Search", "Move to a new window"}));
    EXPECT_EQ(main_entries[1].window, 2u);
    EXPECT_EQ(labels(tab_menu_entries(d, true)), std::vector<std::string>{"Move back to the main window"});
}

TEST(DockTabs, StatusTextColour) {
    EXPECT_EQ(status_text_rgb(255, 255, 255), 0x1b1d21u);
    EXPECT_EQ(status_text_rgb(0x3b, 0x82, 0xf6), 0xffffffu);  // 0.299*59+0.587*130+0.114*246 = 122.0
    EXPECT_EQ(status_text_rgb(150, 150, 150), 0xffffffu);     // exactly 150 is not above
    EXPECT_EQ(status_text_rgb(151, 151, 151), 0x1b1d21u);
}

TEST(DockTabs, StatusTextsAndDockStyleFollowThePalette) {
    const ThemePalette& p = builtin_palette(PaletteId::Dark);
    EXPECT_EQ(status_text_colour(p, std::nullopt), p[Pal::Muted]);
    const ThemePalette& light = builtin_palette(PaletteId::Light);
    for (const ThemePalette* q : {&p, &light})
        for (Pal fill : {Pal::Accent, Pal::Warning, Pal::Error}) {
            const Rgba f = (*q)[fill], t = status_text_colour(*q, fill);
            const uint32_t want = status_text_rgb(f.r, f.g, f.b);
            EXPECT_EQ((uint32_t(t.r) << 16) | (uint32_t(t.g) << 8) | t.b, want);
            EXPECT_EQ(t.a, 255);
        }
    const DockStyle s = dock_style(p);
    EXPECT_EQ(s.tab_bar, p[Pal::Chrome]);
    EXPECT_EQ(s.tab_bar_line, p[Pal::Border]);
    EXPECT_EQ(s.body, p[Pal::Panel]);
    EXPECT_EQ(s.selected_text, p[Pal::Text]);
    EXPECT_EQ(s.tab_text, p[Pal::Muted]);
    EXPECT_EQ(s.hovered_fill, p[Pal::Hover]);
    EXPECT_EQ(s.separator, p[Pal::Border]);
    EXPECT_EQ(s.separator_active, p[Pal::Accent]);
    const Rgba a = p[Pal::Accent];
    auto scaled = [](uint8_t v) { return static_cast<uint8_t>(std::lround(v * 0.35)); };
    EXPECT_EQ(s.drop_highlight, (Rgba{scaled(a.r), scaled(a.g), scaled(a.b), scaled(a.a)}));
    EXPECT_EQ(s.tab_bar_height, 30);
    EXPECT_EQ(s.tab_min_width, 90);
    EXPECT_EQ(s.tab_rounding, 6);
}

TEST(DockTabs, ViewCommands) {
    // Show or hide the hierarchy with only Signals docked: Signals goes, nothing is shown.
    DockLayout d = default_dock();
    remove_tab(d, *find_tab(d, tab(TabKind::Hierarchy)));
    toggle_hierarchy(d);
    EXPECT_FALSE(dock_has_kind(d, TabKind::Signals));
    EXPECT_FALSE(dock_has_kind(d, TabKind::Hierarchy));
    // Neither docked: Hierarchy left of Waves at 0.22, Signals below it at 0.45.
    toggle_hierarchy(d);
    auto h = find_tab(d, tab(TabKind::Hierarchy)), sg = find_tab(d, tab(TabKind::Signals));
    ASSERT_TRUE(h && sg);
    uint64_t column = (h->node - 1) / 2;
    EXPECT_EQ(sg->node, h->node + 1);
    const auto& nodes = d.surfaces[0].tree.nodes;
    EXPECT_EQ(nodes[column].kind, DockNode::Kind::Vertical);
    EXPECT_FLOAT_EQ(nodes[column].split.fraction, 0.45f);
    EXPECT_EQ(nodes[(column - 1) / 2].kind, DockNode::Kind::Horizontal);
    EXPECT_FLOAT_EQ(nodes[(column - 1) / 2].split.fraction, 0.22f);
    // The terminal toggles, also out of a window.
    DockLayout t = default_dock();
    toggle_tab(t, TabKind::Terminal);
    EXPECT_FALSE(dock_has_kind(t, TabKind::Terminal));
    add_window_surface(t, {tab(TabKind::Terminal)});
    toggle_tab(t, TabKind::Terminal);
    EXPECT_FALSE(dock_has_kind(t, TabKind::Terminal));
    EXPECT_TRUE(window_surfaces(t).empty());
    EXPECT_EQ(t.surfaces.size(), 1u);
    toggle_tab(t, TabKind::Terminal);
    EXPECT_EQ(t.surfaces[0].tree.nodes, default_dock().surfaces[0].tree.nodes);
    // Every tab in a window of its own, then all back: the default arrangement again.
    DockLayout e = default_dock();
    for (Tab t : all_tabs(default_dock())) {
        remove_tab(e, *find_tab(e, t));
        add_window_surface(e, {t});
    }
    EXPECT_TRUE(e.surfaces[0].tree.nodes.empty());
    bring_every_window_back(e);
    EXPECT_EQ(e.surfaces.size(), 1u);
    EXPECT_EQ(e.surfaces[0].tree.nodes, default_dock().surfaces[0].tree.nodes);
}

}  // namespace
}  // namespace vexa::gui
