#include "gui/app/tear_off.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vexa::gui {
namespace {

DockLayout with_windows(std::initializer_list<std::vector<Tab>> windows) {
    DockLayout d = default_dock();
    for (const auto& tabs : windows) add_window_surface(d, tabs);
    return d;
}

TEST(TabWindows, SavedText) {
    EXPECT_EQ(encode_placement({}), "{}");
    TabWindows w = {{3, {{200, 120}, {480, 300}}}, {1, {{-1200.5f, 40}, {640, 420}}}};
    EXPECT_EQ(encode_placement(w), "{1:(pos:(-1200.5,40.0),size:(640.0,420.0)),3:(pos:(200.0,120.0),size:(480.0,300.0))}");
    EXPECT_EQ(decode_placement(encode_placement(w)), w);
    EXPECT_EQ(decode_placement("{}"), TabWindows{});
    auto twice = decode_placement("{2:(pos:(1,2),size:(3,4)),2:(size:(7,8),pos:(5,6),other:[1])}");
    ASSERT_TRUE(twice);
    EXPECT_EQ(*twice, (TabWindows{{2, {{5, 6}, {7, 8}}}}));
    for (const char* bad : {"{1:(pos:(1,2,3),size:(3,4))}", "{1:(pos:(1,2))}", "{1:(pos:(1,2),pos:(1,2),size:(3,4))}",
                            "{-1:(pos:(1,2),size:(3,4))}", "[1]", "{1:(pos:(1,2),size:(3,4))} x"})
        EXPECT_FALSE(decode_placement(bad)) << bad;
}

TEST(TabWindows, CascadeSerialsAndMinimumSize) {
    DockLayout d = with_windows({{tab(TabKind::Why)}, {tab(TabKind::Deltas)}, {tab(TabKind::Search)}});
    TearOffState st;
    auto shown = prepare_windows(d, st, {100, 50});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].placement, (Placement{{140, 90}, {640, 420}}));
    EXPECT_EQ(shown[1].placement, (Placement{{170, 120}, {640, 420}}));
    EXPECT_EQ(shown[2].placement, (Placement{{200, 150}, {640, 420}}));
    // A stored placement is kept; the cascade still counts the windows before it.
    TearOffState st2;
    st2.tab_windows[2] = {{5, 5}, {300, 200}};
    shown = prepare_windows(d, st2, {100, 50});
    EXPECT_EQ(shown[0].placement.pos, (DockPoint{140, 90}));
    EXPECT_EQ(shown[1].placement.pos, (DockPoint{5, 5}));
    EXPECT_EQ(shown[2].placement.pos, (DockPoint{200, 150}));
    report_placement(st2, 1, {{0, 0}, {150, 90}});
    EXPECT_EQ(st2.tab_windows[1].size, (DockPoint{240, 160}));
    // A reused index gets a new serial; placements of surfaces that are no windows go.
    uint64_t first = shown[0].serial;
    bring_window_back(d, 1);
    EXPECT_EQ(d.surfaces[1].kind, Surface::Kind::Empty);
    prepare_windows(d, st2, {100, 50});
    EXPECT_FALSE(st2.tab_windows.contains(1));
    EXPECT_EQ(add_window_surface(d, {tab(TabKind::Problems)}), 1u);
    shown = prepare_windows(d, st2, {100, 50});
    EXPECT_EQ(shown[0].surface, 1u);
    EXPECT_GT(shown[0].serial, first);
    EXPECT_NE(shown[0].serial, shown[1].serial);
    reset_tab_windows(st2, {});
    EXPECT_TRUE(st2.viewports.empty());
    EXPECT_TRUE(st2.tab_windows.empty());
}

TEST(TabWindows, TitlesAndBringingBack) {
    DockLayout d = with_windows({{tab(TabKind::Why), tab(TabKind::Deltas)}});
    EXPECT_EQ(window_title(d, 1), "Why this value?, Delta cycles");
    EXPECT_EQ(window_caption(d, 1), "Why this value?, Delta cycles \u2014 Vexara");
    EXPECT_EQ(window_title(d, 7), "");
    // Waves and Terminal go back by the placement rules; the window goes.
    DockLayout e = default_dock();
    remove_tab(e, *find_tab(e, tab(TabKind::Terminal)));
    remove_tab(e, *find_tab(e, tab(TabKind::Waves)));
    add_window_surface(e, {tab(TabKind::Waves), tab(TabKind::Terminal)});
    e.focused_surface = 1;
    bring_window_back(e, 1);
    EXPECT_EQ(e.surfaces.size(), 1u);
    EXPECT_EQ(e.focused_surface, 0u);
    auto t = find_tab(e, tab(TabKind::Terminal));
    ASSERT_TRUE(t);
    const auto& parent = e.surfaces[0].tree.nodes[(t->node - 1) / 2];
    EXPECT_EQ(parent.kind, DockNode::Kind::Vertical);
    EXPECT_FLOAT_EQ(parent.split.fraction, 0.68f);
    // A duplicate is only activated.
    DockLayout f = with_windows({{tab(TabKind::Signals)}});
    bring_window_back(f, 1);
    EXPECT_EQ(f.surfaces.size(), 1u);
    EXPECT_EQ(all_tabs(f).size(), 4u);
    EXPECT_EQ(all_tabs(f), all_tabs(default_dock()));
}

TEST(TabWindows, PlacementsReadBackAreMadeSafe) {
    DockPoint main{1360, 820};
    float inf = INFINITY;
    struct Case {
        Placement in;
        Placement out;
    };
    const Case cases[] = {
        {{{200, 120}, {480, 300}}, {{200, 120}, {480, 300}}},
        {{{NAN, inf}, {-inf, NAN}}, {{80, 80}, {640, 420}}},
        {{{-5000, -300}, {150, 90}}, {{-160, 0}, {240, 160}}},
        {{{9000, 9000}, {640, 420}}, {{1280, 796}, {640, 420}}},
        {{{0, 0}, {1e9f, 1e9f}}, {{0, 0}, {1360, 820}}},
    };
    for (const Case& c : cases) EXPECT_EQ(clamp_placement(c.in, main), c.out);
}

}  // namespace
}  // namespace vexa::gui
