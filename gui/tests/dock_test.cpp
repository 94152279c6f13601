/*
 * Tests the dock layout as stored text and as a tree that tabs are moved around in. Text goes
 * through decode_dock_layout, which refuses malformed records, and restore_dock also falls back to
 * the default layout when a readable one is unsound. The placement tests build small layouts, edit
 * them in place and then look tabs up again, because an edit may renumber nodes. A surface's tree
 * is a flat array: the children of node i are at 2i+1 (left or above) and 2i+2 (right or below),
 * and surface 0 is the main area.
 */
#include "gui/app/dock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vexa::gui {
namespace {

using K = DockNode::Kind;

// Finds the golden file beside this source through __FILE__, so the source tree must be reachable
// when the test runs. Binary mode keeps the bytes as stored, and line ends at the end of the file
// are dropped because editors like to add one. A file that can't be opened reads as an empty
// string, which then shows up as a failed comparison.
std::string read_golden(const char* name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "golden" / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// A wrong surface or node index throws from at(), which fails the test. A node that isn't a leaf
// is reported too, but its tabs are still returned, so the caller's comparison may fail as well.
std::vector<Tab> tabs_of(const DockLayout& d, uint64_t surface, uint64_t node) {
    const auto& n = d.surfaces.at(surface).tree.nodes.at(node);
    EXPECT_TRUE(n.is_leaf()) << "node " << node;
    return n.group.tabs;
}
// For kinds that need no numbers. Editor tabs carry two and are made with editor_tab.
std::vector<Tab> tabs(std::initializer_list<TabKind> ks) {
    std::vector<Tab> out;
    for (TabKind k : ks) out.push_back(tab(k));
    return out;
}

TEST(Dock, DefaultLayoutNodeList) {
    DockLayout d = default_dock();
    ASSERT_EQ(d.surfaces.size(), 1u);
    ASSERT_EQ(d.surfaces[0].kind, Surface::Kind::Main);
    const auto& n = d.surfaces[0].tree.nodes;
    // Node 0 splits into the columns 1 and 2. Column 1 holds leaves 3 and 4, column 2 holds leaves
    // 5 and 6. Many tests below use these numbers directly, above all 5 for Waves and 6 for
    // Terminal.
    ASSERT_EQ(n.size(), 7u);
    EXPECT_EQ(n[0].kind, K::Horizontal);
    EXPECT_FLOAT_EQ(n[0].split.fraction, 0.22f);
    EXPECT_EQ(n[1].kind, K::Vertical);
    EXPECT_FLOAT_EQ(n[1].split.fraction, 0.45f);
    EXPECT_EQ(n[2].kind, K::Vertical);
    EXPECT_FLOAT_EQ(n[2].split.fraction, 0.68f);
    EXPECT_EQ(tabs_of(d, 0, 3), tabs({TabKind::Hierarchy}));
    EXPECT_EQ(tabs_of(d, 0, 4), tabs({TabKind::Signals}));
    EXPECT_EQ(tabs_of(d, 0, 5), tabs({TabKind::Waves}));
    EXPECT_EQ(tabs_of(d, 0, 6), tabs({TabKind::Terminal}));
    EXPECT_FALSE(dock_layout_fault(d));
}

TEST(Dock, DefaultLayoutTextIsPinned) {
    auto text = encode_dock_layout(default_dock());
    ASSERT_TRUE(text) << text.error();
    // Compares the whole text, so a change in field order, spacing or number format fails even if
    // the result could still be decoded. Stored layouts depend on this form.
    EXPECT_EQ(*text, read_golden("default_dock.txt"));
    auto back = decode_dock_layout(*text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, default_dock());
    // A leaf that hasn't been laid out has an infinite rectangle, and the text must carry the
    // infinity through. Infinity equals itself, so the comparison of whole layouts above still
    // works; NaN would not.
    EXPECT_TRUE(std::isinf(back->surfaces[0].tree.nodes[3].group.rect.min.x));
}

TEST(Dock, RoundTripOfEveryField) {
    // Sets fields away from their defaults, since a field the encoder forgot would otherwise come
    // back with the right value by chance.
    DockLayout d = default_dock();
    auto& tree = d.surfaces[0].tree;
    tree.nodes[5].group.tabs.push_back(editor_tab(3, 7));
    tree.nodes[5].group.active = 1;
    tree.nodes[5].group.scroll = 12.5f;
    // These fractions are exact in binary, so the round trip can be compared without a tolerance.
    tree.nodes[5].group.rect = {{1, 2}, {300.25f, 400}};
    tree.focused_node = 5;
    tree.collapsed_leaf_count = -4;
    Surface w;
    w.kind = Surface::Kind::Window;
    w.tree.nodes.push_back(DockNode{K::Leaf, TabGroup{.tabs = tabs({TabKind::Why, TabKind::Deltas})}, {}});
    w.window.screen_rect = DockRect{{-1200.5f, 10}, {0, 400}};
    w.window.next_size = DockPoint{640, 420};
    w.window.expanded_height = 99;
    w.window.is_new = false;
    // An Empty surface between the main area and the window. It has to be written out as well, or
    // the window would move from index 2 to 1 and focused_surface would point past the end.
    d.surfaces.push_back(Surface{});
    d.surfaces.push_back(w);
    d.focused_surface = 2;
    auto text = encode_dock_layout(d);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Editor(3,7)"), std::string::npos) << *text;
    auto back = decode_dock_layout(*text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, d);
}

// Only the surfaces, their nodes and a leaf's tabs are given. It has a Waves tab, so it is also
// sound enough for restore_dock to keep.
constexpr std::string_view kMinimalWaves = "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))]))])";

TEST(Dock, MissingFieldsTakeTheirDefaults) {
    auto d = decode_dock_layout(kMinimalWaves);
    ASSERT_TRUE(d) << d.error();
    const DockTree& t = d->surfaces[0].tree;
    EXPECT_FALSE(t.collapsed);
    EXPECT_EQ(t.collapsed_leaf_count, 0);
    EXPECT_EQ(t.nodes[0].group.active, 0u);
    EXPECT_EQ(t.nodes[0].group.scroll, 0.0f);
    EXPECT_EQ(t.nodes[0].group.rect, empty_rect());
    EXPECT_EQ(t.nodes[0].group.viewport, empty_rect());

    // The split has a rect but no fraction, which becomes 0, still inside the allowed range. The
    // window's state names only `dragged`, so is_new falls back to true.
    auto s = decode_dock_layout(
        "(surfaces:[Main((nodes:[Horizontal((rect:(min:(x:0,y:0),max:(x:1,y:1)))),Leaf((tabs:[Waves])),"
        "Leaf((tabs:[Signals]))])),Window((nodes:[Leaf((tabs:[Terminal]))]),(dragged:false))],"
        "focused_surface:Some((1)))");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->surfaces[0].tree.nodes[0].split.fraction, 0.0f);
    EXPECT_TRUE(s->surfaces[1].window.is_new);
    EXPECT_EQ(s->focused_surface, 1u);

    // Another order, record names, an unknown field.
    auto o = decode_dock_layout(
        "DockLayout(focused_surface:None,surfaces:[Main(Tree(collapsed:false,nodes:[Leaf(TabGroup(extra:[1,(a:2)],"
        "active:TabNo(0),tabs:[Waves]))]))])");
    // Record names may be left out, as in the texts above, or written, as here. The unknown field
    // `extra` is skipped together with its nested list and record, so a layout with additional
    // fields can still be read.
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->surfaces[0].tree.nodes[0].group.tabs, tabs({TabKind::Waves}));
}

TEST(Dock, RejectedRecords) {
    // Each of these fails in the decoder itself, before the tree is looked at. Most differ from a
    // readable layout in one detail, so the refusal can be put down to that detail.
    const char* cases[] = {
        "(focused_surface:None)",                                                   // no surfaces
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves,Wave]))]))])",                   // unknown tab
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves,Editor(1)]))]))])",              // Editor, one datum
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves,Editor(1,2,3)]))]))])",          // three data
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves,Editor(-1,2)]))]))])",           // negative number
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))])),Window((nodes:[Leaf((tabs:[Signals]))]))])",
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves],active:(-1)))]))])",            // negative active
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))],collapsed_leaf_count:2147483648))])",
        "(surfaces:[Main((nodes:[Leaf(Tree(tabs:[Waves]))]))])",                    // wrong record name
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))],collapsed:false,collapsed:true))])",  // field twice
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves],rect:(min:(x:0,y:0))))]))])",   // Rect without max
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves],rect:(min:(x:0),max:(x:1,y:1))))]))])",  // Point without y
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves],scroll:1e300))]))])",          // no 32-bit float
        "(surfaces:[Side((nodes:[]))])",                                            // unknown surface
    };
    for (const char* text : cases) {
        EXPECT_FALSE(decode_dock_layout(text)) << text;
        // Starts as true, so the check below proves that restore_dock wrote false and didn't
        // merely leave the flag alone.
        bool kept = true;
        EXPECT_EQ(restore_dock(std::string(text), &kept), default_dock()) << text;
        EXPECT_FALSE(kept);
    }
    // The largest 32-bit signed value is accepted. One more, 2147483648 in the list above, is
    // refused instead of wrapping round to a negative count.
    EXPECT_TRUE(decode_dock_layout("(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))],collapsed_leaf_count:2147483647))])"));
}

TEST(Dock, UnsoundLayoutsGiveTheDefaultAtStart) {
    // Readable texts that break a rule of the tree. A split needs two children that aren't empty,
    // and nothing may lie below a leaf or an empty slot. A fraction must be a number from 0 to 1,
    // and active and focus indices must exist. Only surface 0 is the main area, a window can't be
    // empty, and a Waves tab must be somewhere. For example, active 1 fails with one tab, whose
    // only index is 0.
    const char* cases[] = {
        "(surfaces:[Window((nodes:[Leaf((tabs:[Waves]))]),())])",                              // surface 0 not Main
        "(surfaces:[Main((nodes:[Horizontal((fraction:0.5)),Leaf((tabs:[Waves]))]))])",       // one child
        "(surfaces:[Main((nodes:[Horizontal((fraction:0.5)),Leaf((tabs:[Waves])),Empty]))])",
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves])),Leaf((tabs:[Signals]))]))])",          // below a leaf
        "(surfaces:[Main((nodes:[Empty,Leaf((tabs:[Waves]))]))])",                             // below an empty slot
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves],active:(1)))]))])",                        // active past the tabs
        "(surfaces:[Main((nodes:[Horizontal((fraction:NaN)),Leaf((tabs:[Waves])),Leaf((tabs:[Signals]))]))])",
        "(surfaces:[Main((nodes:[Horizontal((fraction:inf)),Leaf((tabs:[Waves])),Leaf((tabs:[Signals]))]))])",
        "(surfaces:[Main((nodes:[Horizontal((fraction:1.5)),Leaf((tabs:[Waves])),Leaf((tabs:[Signals]))]))])",
        "(surfaces:[Main((nodes:[Horizontal((fraction:-0.1)),Leaf((tabs:[Waves])),Leaf((tabs:[Signals]))]))])",
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))],focused_node:Some((1))))])",            // focused node
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))]))],focused_surface:Some((1)))",         // focused surface
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))])),Main((nodes:[Leaf((tabs:[Signals]))]))])",
        "(surfaces:[Main((nodes:[Leaf((tabs:[Waves]))])),Window((nodes:[]),())])",             // empty window
        "(surfaces:[Main((nodes:[Leaf((tabs:[Signals]))]))])",                                 // no Waves
        "(surfaces:[])",
    };
    for (const char* text : cases) {
        // Makes sure the text decodes, so the fallback that follows comes from the soundness check
        // and not from a parse error.
        ASSERT_TRUE(decode_dock_layout(text)) << text;
        bool kept = true;
        EXPECT_EQ(restore_dock(std::string(text), &kept), default_dock()) << text;
        EXPECT_FALSE(kept) << text;
    }
    bool kept = false;
    DockLayout d = restore_dock(std::string(kMinimalWaves), &kept);
    EXPECT_TRUE(kept);
    EXPECT_EQ(tabs_of(d, 0, 0), tabs({TabKind::Waves}));
    // Waves in a window is enough.
    restore_dock(std::string("(surfaces:[Main((nodes:[])),Window((nodes:[Leaf((tabs:[Waves]))]),())])"), &kept);
    // The main area may have no nodes at all, while a window without nodes is refused above.
    EXPECT_TRUE(kept);
    // With no stored text the caller gets the default layout, and the flag says that nothing was
    // kept.
    restore_dock(std::nullopt, &kept);
    EXPECT_FALSE(kept);
}

// ---- placement

DockLayout dock_of(std::initializer_list<TabKind> leaves_left_to_right) {
    // A main tree holding one leaf per kind, split off to the right of the first.
    DockLayout d;
    d.surfaces.emplace_back();
    d.surfaces[0].kind = Surface::Kind::Main;
    bool first = true;
    for (TabKind k : leaves_left_to_right) {
        if (first) {
            d.surfaces[0].tree.nodes.push_back(DockNode{K::Leaf, TabGroup{.tabs = {tab(k)}}, {}});
            first = false;
        } else {
            // Looks for the leaf with the highest index. Each split puts the new leaf at 2i+2, so
            // that is the rightmost one. Three kinds end up at nodes 1, 5 and 6: the first split
            // turns node 0 into a split over 1 and 2, the second turns node 2 into one over 5 and
            // 6.
            uint64_t last = 0;
            auto& n = d.surfaces[0].tree.nodes;
            for (uint64_t i = 0; i < n.size(); ++i)
                if (n[i].is_leaf()) last = i;
            // The 0.5 differs from the fractions the placement table expects, so a split made here
            // can't be mistaken for one made by show_tab.
            split_node(d.surfaces[0].tree, last, SplitDir::Right, 0.5f, tab(k));
        }
    }
    return d;
}

// The node that holds `k`, and the split above it.
struct Seen {
    uint64_t node;
    K parent_kind;
    float fraction;
    // True when the node is the left or upper child of its split.
    bool first_child;
};
Seen where(const DockLayout& d, TabKind k) {
    auto at = find_tab(d, tab(k));
    EXPECT_TRUE(at) << tab_member(k);
    // The root has no parent. Without this return, node 0 minus 1 would wrap round to a huge
    // unsigned number and index far outside the tree.
    if (!at || at->node == 0) return {at ? at->node : 0, K::Empty, 0, false};
    const auto& p = d.surfaces[at->surface].tree.nodes[(at->node - 1) / 2];
    // Node 3 gives parent 1 and is odd, so it is a first child. Node 6 gives parent 2 and is even,
    // so it is the second.
    return {at->node, p.kind, p.split.fraction, at->node % 2 == 1};
}

TEST(DockPlacement, ShowTabSplitsByTheStandardArrangement) {
    struct Case {
        // Printed with a failure, to tell which row of the table it belongs to.
        const char* what;
        std::initializer_list<TabKind> before;
        TabKind shown;
        K parent;
        float fraction;
        bool first_child;
        std::optional<TabKind> joins;  // appended to the leaf of this kind instead
    };
    using T = TabKind;
    // The rows show an order of preference. Hierarchy goes above Signals if that is docked,
    // otherwise left of Waves, otherwise into the first leaf. Why joins Deltas before Terminal,
    // and only without either does it split off to the right of Waves. In rows with `joins` set,
    // the parent, fraction and child values are fillers that aren't checked.
    const Case cases[] = {
        {"terminal below waves", {T::Waves}, T::Terminal, K::Vertical, 0.68f, false, {}},
        {"project left of waves", {T::Waves}, T::Project, K::Horizontal, 0.22f, true, {}},
        {"project joins hierarchy", {T::Waves, T::Hierarchy}, T::Project, K::Empty, 0, false, T::Hierarchy},
        {"hierarchy above signals", {T::Waves, T::Signals}, T::Hierarchy, K::Vertical, 0.45f, true, {}},
        {"hierarchy left of waves", {T::Waves}, T::Hierarchy, K::Horizontal, 0.22f, true, {}},
        {"signals below hierarchy", {T::Waves, T::Hierarchy}, T::Signals, K::Vertical, 0.45f, false, {}},
        {"signals left of waves", {T::Waves}, T::Signals, K::Horizontal, 0.22f, true, {}},
        {"why right of waves", {T::Waves}, T::Why, K::Horizontal, 0.62f, false, {}},
        {"dataflow joins terminal", {T::Waves, T::Terminal}, T::Dataflow, K::Empty, 0, false, T::Terminal},
        {"why joins deltas over terminal", {T::Waves, T::Terminal, T::Deltas}, T::Why, K::Empty, 0, false, T::Deltas},
        {"why joins terminal without waves", {T::Terminal}, T::Why, K::Empty, 0, false, T::Terminal},
        {"hierarchy above signals without waves", {T::Signals}, T::Hierarchy, K::Vertical, 0.45f, true, {}},
        {"signals below hierarchy without waves", {T::Hierarchy}, T::Signals, K::Vertical, 0.45f, false, {}},
        {"hierarchy into the first leaf", {T::Terminal}, T::Hierarchy, K::Empty, 0, false, T::Terminal},
        {"terminal into the first leaf", {T::Signals}, T::Terminal, K::Empty, 0, false, T::Signals},
        {"problems into the first leaf", {T::Waves, T::Terminal}, T::Problems, K::Empty, 0, false, T::Waves},
        {"deltas without waves or terminal", {T::Signals}, T::Deltas, K::Empty, 0, false, T::Signals},
    };
    for (const Case& c : cases) {
        // A new layout for each row, because show_tab changes it in place.
        DockLayout d = dock_of(c.before);
        show_tab(d, tab(c.shown));
        EXPECT_FALSE(dock_layout_fault(d)) << c.what;
        Seen s = where(d, c.shown);
        if (c.joins) {
            // Both tabs are looked up after the call, so this compares their present nodes and
            // doesn't depend on the numbers from before.
            EXPECT_EQ(s.node, where(d, *c.joins).node) << c.what;
            const auto& g = d.surfaces[0].tree.nodes[s.node].group;
            // Joining a leaf isn't enough: the shown tab must also be the active one, or it would
            // stay hidden behind the leaf's other tabs.
            EXPECT_EQ(g.tabs[g.active], tab(c.shown)) << c.what;
            EXPECT_EQ(d.surfaces[0].tree.focused_node, s.node) << c.what;
        } else {
            EXPECT_EQ(s.parent_kind, c.parent) << c.what;
            EXPECT_FLOAT_EQ(s.fraction, c.fraction) << c.what;
            EXPECT_EQ(s.first_child, c.first_child) << c.what;
            EXPECT_EQ(d.surfaces[0].tree.focused_node, s.node) << c.what;
        }
    }
}

TEST(DockPlacement, ShowTabIntoAnEmptyMainArea) {
    DockLayout d;
    // A new Surface has the kind Empty, and show_tab has to turn it into the main area before it
    // can hold a leaf.
    d.surfaces.emplace_back();  // Empty
    show_tab(d, tab(TabKind::Hierarchy));
    ASSERT_EQ(d.surfaces[0].kind, Surface::Kind::Main);
    EXPECT_EQ(tabs_of(d, 0, 0), tabs({TabKind::Hierarchy}));
    DockLayout e;
    e.surfaces.emplace_back();
    e.surfaces[0].kind = Surface::Kind::Main;  // a tree without nodes
    show_tab(e, tab(TabKind::Terminal));
    EXPECT_EQ(tabs_of(e, 0, 0), tabs({TabKind::Terminal}));
    // The default layout without Terminal: a run shows it below Waves again.
    DockLayout f = default_dock();
    // Taking Terminal out collapses the split at node 2, and Waves moves up into its place.
    // Showing Terminal splits node 2 again, with Waves back at 5 and Terminal at 6.
    remove_tab(f, *find_tab(f, tab(TabKind::Terminal)));
    show_tab(f, tab(TabKind::Terminal));
    // Compares the nodes alone, since show_tab also sets the focused node, which would make whole
    // layouts differ.
    EXPECT_EQ(f.surfaces[0].tree.nodes, default_dock().surfaces[0].tree.nodes);
}

// Works on its own copy of the layout and appends the window at the end, so nested calls number
// the windows 1, 2 and so on. The window's tree is a single leaf at node 0.
DockLayout with_window(DockLayout d, std::vector<Tab> window_tabs) {
    Surface w;
    w.kind = Surface::Kind::Window;
    w.tree.nodes.push_back(DockNode{K::Leaf, TabGroup{.tabs = std::move(window_tabs)}, {}});
    d.surfaces.push_back(std::move(w));
    return d;
}

TEST(DockPlacement, OpenTab) {
    // Found anywhere: focused, nothing else.
    DockLayout d = with_window(default_dock(), tabs({TabKind::Search, TabKind::Why}));
    DockLayout before = d;
    open_tab(d, tab(TabKind::Search), std::nullopt);
    EXPECT_EQ(d.focused_surface, 1u);
    EXPECT_EQ(d.surfaces[1].tree.nodes[0].group.active, 0u);
    // Opening a tab that is already docked must neither add a second copy nor move others about.
    EXPECT_EQ(all_tabs(d), all_tabs(before));
    // Problems joins the window that holds Search (the main area without a Terminal).
    remove_tab(d, *find_tab(d, tab(TabKind::Terminal)));
    // With Terminal gone from the main area, Problems goes to Search in surface 1 and doesn't
    // split Waves.
    open_tab(d, tab(TabKind::Problems), std::nullopt);
    EXPECT_EQ(find_tab(d, tab(TabKind::Problems))->surface, 1u);
    // An editor tab with nothing beside and no editor open joins Waves; the next joins it.
    DockLayout e = default_dock();
    open_tab(e, editor_tab(1, 1), std::nullopt);
    EXPECT_EQ(find_tab(e, editor_tab(1, 1))->node, 5u);
    open_tab(e, editor_tab(2, 1), std::nullopt);
    EXPECT_EQ(tabs_of(e, 0, 5).back(), editor_tab(2, 1));
    // The leaf now holds Waves and two editor tabs, and the newest, at index 2, is active.
    EXPECT_EQ(e.surfaces[0].tree.nodes[5].group.active, 2u);
    // Beside a tab in the Hierarchy leaf.
    open_tab(e, editor_tab(3, 1), tab(TabKind::Hierarchy));
    EXPECT_EQ(find_tab(e, editor_tab(3, 1))->node, 3u);
    // Other tabs: a Terminal leaf first; else below Waves at 0.68; else the first leaf.
    DockLayout f = default_dock();
    // Differs from show_tab, which puts Project with Hierarchy: open_tab prefers the Terminal leaf
    // even though Hierarchy is docked.
    open_tab(f, tab(TabKind::Project), std::nullopt);
    EXPECT_EQ(find_tab(f, tab(TabKind::Project))->node, 6u);
    DockLayout g = dock_of({TabKind::Waves});
    open_tab(g, tab(TabKind::Problems), std::nullopt);
    EXPECT_EQ(where(g, TabKind::Problems).parent_kind, K::Vertical);
    EXPECT_FLOAT_EQ(where(g, TabKind::Problems).fraction, 0.68f);
    DockLayout h = dock_of({TabKind::Signals});
    open_tab(h, editor_tab(1, 1), std::nullopt);
    open_tab(h, tab(TabKind::Search), std::nullopt);
    // Neither Waves nor Terminal is there, so the editor and Search both end up in the only leaf,
    // next to Signals.
    EXPECT_EQ(tabs_of(h, 0, 0).size(), 3u);
}

TEST(DockPlacement, RemovalMovesActiveBackAndCollapsesLeaves) {
    DockLayout d = default_dock();
    auto& g = d.surfaces[0].tree.nodes[5].group;
    g.tabs = tabs({TabKind::Waves, TabKind::Why, TabKind::Deltas});
    g.active = 2;
    // The three numbers are surface, node and tab index. Deltas is active at index 2. When Waves
    // goes from index 0, Deltas slides to 1 and active must follow, or it would point past the
    // end.
    remove_tab(d, {0, 5, 0});
    EXPECT_EQ(d.surfaces[0].tree.nodes[5].group.active, 1u);
    remove_tab(d, {0, 5, 1});  // the active one, last
    EXPECT_EQ(d.surfaces[0].tree.nodes[5].group.active, 0u);
    // Hierarchy's leaf goes: Signals takes the place of their split.
    DockLayout e = default_dock();
    // The leaf at node 3 becomes empty, so the split at node 1 has one child left. Signals moves
    // from 4 to 1 and the split disappears.
    remove_tab(e, *find_tab(e, tab(TabKind::Hierarchy)));
    EXPECT_EQ(tabs_of(e, 0, 1), tabs({TabKind::Signals}));
    EXPECT_FALSE(dock_layout_fault(e));
    // A split subtree moves up with everything below it.
    remove_tab(e, *find_tab(e, tab(TabKind::Signals)));
    const auto& n = e.surfaces[0].tree.nodes;
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].kind, K::Vertical);
    EXPECT_EQ(tabs_of(e, 0, 1), tabs({TabKind::Waves}));
    EXPECT_EQ(tabs_of(e, 0, 2), tabs({TabKind::Terminal}));
    // A window left without tabs goes: Empty in the middle; at the end it is dropped with
    // the Empty slots before it.
    DockLayout w = with_window(with_window(default_dock(), tabs({TabKind::Why})), tabs({TabKind::Deltas}));
    // Focuses the window that is about to go, to see that the focus falls back to the main area
    // and isn't left on an Empty slot.
    w.focused_surface = 1;
    remove_tab(w, *find_tab(w, tab(TabKind::Why)));
    // The slot stays while a window follows it, so the Deltas window keeps its index 2 and
    // anything that refers to it by number still holds.
    EXPECT_EQ(w.surfaces.size(), 3u);
    EXPECT_EQ(w.surfaces[1].kind, Surface::Kind::Empty);
    EXPECT_EQ(w.focused_surface, 0u);
    remove_tab(w, *find_tab(w, tab(TabKind::Deltas)));
    EXPECT_EQ(w.surfaces.size(), 1u);
    // The main area stays even when empty.
    DockLayout m = dock_of({TabKind::Waves});
    remove_tab(m, {0, 0, 0});
    EXPECT_EQ(m.surfaces[0].kind, Surface::Kind::Main);
    EXPECT_TRUE(m.surfaces[0].tree.nodes.empty());
}

TEST(DockPlacement, DroppedTabs) {
    using T = TabKind;
    // Hierarchy onto the Waves tab bar: its column collapses, Waves' node moves up.
    DockLayout d = default_dock();
    move_tab(d, *find_tab(d, tab(T::Hierarchy)), 0, 5, DropZone::Join);
    // Looks Waves up again, since emptying Hierarchy's leaf may have renumbered nodes.
    auto w = find_tab(d, tab(T::Waves));
    ASSERT_TRUE(w);
    EXPECT_EQ(tabs_of(d, 0, w->node), tabs({T::Waves, T::Hierarchy}));
    EXPECT_EQ(d.surfaces[0].tree.nodes[w->node].group.active, 1u);
    EXPECT_FALSE(dock_layout_fault(d));
    // Each edge splits the target at 0.5 with the tab on that side.
    struct Case {
        // The edge the tab is dropped on. The other two fields are the split it must produce and
        // whether the tab becomes its first child.
        DropZone z;
        K kind;
        bool first;
    };
    for (Case c : {Case{DropZone::Left, K::Horizontal, true}, Case{DropZone::Right, K::Horizontal, false},
                   Case{DropZone::Above, K::Vertical, true}, Case{DropZone::Below, K::Vertical, false}}) {
        DockLayout e = default_dock();
        // Drops Terminal on the Hierarchy leaf at node 3. Its old leaf empties in the same call,
        // so the removal and the split must both leave a sound tree.
        move_tab(e, *find_tab(e, tab(T::Terminal)), 0, 3, c.z);
        Seen s = where(e, T::Terminal);
        EXPECT_EQ(s.parent_kind, c.kind);
        EXPECT_FLOAT_EQ(s.fraction, 0.5f);
        EXPECT_EQ(s.first_child, c.first);
        auto h = find_tab(e, tab(T::Hierarchy));
        // Equal parents show that the drop split the Hierarchy leaf itself and not some split
        // above it.
        EXPECT_EQ((h->node - 1) / 2, (s.node - 1) / 2);  // siblings
        EXPECT_FALSE(dock_layout_fault(e));
    }
    // Onto its own leaf: a single tab stays; a second one may split it.
    DockLayout f = default_dock();
    // Splitting off the only tab would leave an empty leaf behind, so the call must do nothing.
    // The comparison covers the whole layout, focus included.
    move_tab(f, {0, 5, 0}, 0, 5, DropZone::Left);
    EXPECT_EQ(f, default_dock());
    append_tab(f, 0, 5, tab(T::Why));
    // Dropping a tab on the bar it came from keeps it there once, in the same order.
    move_tab(f, {0, 5, 1}, 0, 5, DropZone::Join);
    EXPECT_EQ(tabs_of(f, 0, 5), tabs({T::Waves, T::Why}));
    // With Waves left behind in the old leaf, the same kind of drop as above may now split it.
    move_tab(f, {0, 5, 1}, 0, 5, DropZone::Right);
    EXPECT_EQ(where(f, T::Why).parent_kind, K::Horizontal);
    // Out of a window onto the main area: the window goes.
    DockLayout g = with_window(default_dock(), tabs({T::Deltas}));
    // Deltas was the window's only tab, so its surface is dropped in the same step. The target is
    // given by the indices from before the move.
    move_tab(g, {1, 0, 0}, 0, 6, DropZone::Join);
    EXPECT_EQ(g.surfaces.size(), 1u);
    EXPECT_EQ(tabs_of(g, 0, 6), tabs({T::Terminal, T::Deltas}));
}

TEST(DockPlacement, Requests) {
    DockLayout d = default_dock();
    // Order matters: the second request splits the view that the first one docks. The third names
    // a view that isn't docked, so there is nothing to split and its new tab is opened in the
    // usual way.
    std::vector<DockRequest> q = {
        {DockRequest::Kind::ShowView, false, 1, 1, std::nullopt},
        {DockRequest::Kind::SplitView, false, 1, 1, editor_tab(1, 2)},
        {DockRequest::Kind::SplitView, true, 9, 9, editor_tab(2, 1)},  // not docked: opens
        {DockRequest::Kind::ShowProblems, false, 0, 0, std::nullopt},
    };
    auto r = run_dock_requests(d, q);
    // The queue is emptied by the run, so running it again wouldn't repeat the requests.
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(r.message);
    auto a = find_tab(d, editor_tab(1, 1)), b = find_tab(d, editor_tab(1, 2));
    ASSERT_TRUE(a && b);
    const auto& parent = d.surfaces[0].tree.nodes[(b->node - 1) / 2];
    EXPECT_EQ(parent.kind, K::Horizontal);
    EXPECT_FLOAT_EQ(parent.split.fraction, 0.5f);
    // An even index is the second child, which in a horizontal split is the right one.
    EXPECT_EQ(b->node % 2, 0u);  // right of the old content
    EXPECT_TRUE(find_tab(d, editor_tab(2, 1)));
    EXPECT_TRUE(find_tab(d, tab(TabKind::Problems)));
    EXPECT_FALSE(dock_layout_fault(d));

    // Move to the other pane: the view of a file already shown there is closed instead.
    std::vector<DockRequest> move = {{DockRequest::Kind::MoveToOtherPane, false, 1, 2, std::nullopt}};
    r = run_dock_requests(d, move);
    // Tabs (1,1) and (1,2) share their first number, the file. Moving the second next to the first
    // would show the file twice in one pane, so the tab is taken out of the dock.
    EXPECT_FALSE(find_tab(d, editor_tab(1, 2)));
    ASSERT_EQ(r.views_to_close.size(), 1u);
    // The dock removes only the tab. The pair of file and view goes back to the caller, which has
    // to close the view itself.
    EXPECT_EQ(r.views_to_close[0], (std::pair<uint64_t, uint64_t>(1, 2)));

    // Only one pane in the dock: nothing moves, the message comes back.
    DockLayout one = dock_of({TabKind::Waves});
    one.surfaces[0].tree.nodes[0].group.tabs.push_back(editor_tab(4, 1));
    std::vector<DockRequest> m2 = {{DockRequest::Kind::MoveToOtherPane, false, 4, 1, std::nullopt}};
    r = run_dock_requests(one, m2);
    // With no other pane to move to, the request isn't dropped silently: the caller gets a text to
    // show, and the layout keeps both tabs.
    EXPECT_EQ(r.message, std::string(kOnlyPaneMessage));
    EXPECT_EQ(tabs_of(one, 0, 0).size(), 2u);

    // An editor pane apart from Waves: its tabs move into the Waves pane.
    DockLayout two = dock_of({TabKind::Waves});
    // Splitting node 0 to the right puts Waves at node 1 and the new editor leaf at node 2, which
    // is where the next line appends the second editor tab.
    split_node(two.surfaces[0].tree, 0, SplitDir::Right, 0.5f, editor_tab(5, 1));
    append_tab(two, 0, 2, editor_tab(6, 1));
    std::vector<DockRequest> m3 = {{DockRequest::Kind::MoveToOtherPane, false, 6, 1, std::nullopt}};
    r = run_dock_requests(two, m3);
    EXPECT_TRUE(r.views_to_close.empty());
    // Only (6,1) was named, but (5,1) came along, both in their old order. The editor pane is then
    // empty, so its split collapses and Waves' leaf becomes the root again.
    ASSERT_EQ(two.surfaces[0].tree.nodes.size(), 1u);
    EXPECT_EQ(tabs_of(two, 0, 0), (std::vector<Tab>{tab(TabKind::Waves), editor_tab(5, 1), editor_tab(6, 1)}));

    std::vector<DockRequest> close = {{DockRequest::Kind::CloseTab, false, 5, 1, std::nullopt}};
    run_dock_requests(two, close);
    EXPECT_FALSE(find_tab(two, editor_tab(5, 1)));
}

}  // namespace
}  // namespace vexa::gui
