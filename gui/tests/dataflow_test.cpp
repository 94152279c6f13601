// The Dataflow tab's graph, layout and canvas, read back from the recording painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gui/insight/dataflow.h"
#include "gui/look/theme.h"
#include "gui/tools/insight_models.h"
#include "gui/toolkit/painter.h"
#include "platform/check.h"

namespace vexa::gui {
namespace {

using testing::Model;

std::vector<int32_t> columns_of(const DataflowBuild& b, uint64_t node) {
    std::vector<int32_t> out;
    for (const auto& [c, list] : b.columns)
        if (std::find(list.begin(), list.end(), node) != list.end()) out.push_back(c);
    return out;
}
// Kind 0 is a signal and kind 1 a process, as in NodeKey, and an id is meaningful together with
// its kind. A count above 1 is possible because the same process may stand on both sides of the
// subject.
size_t count_nodes(const DataflowGraph& g, uint32_t kind, uint32_t id) {
    return std::count_if(g.nodes.begin(), g.nodes.end(), [&](const DataflowNode& n) { return n.kind == kind && n.id == id; });
}

TEST(DataflowGraph, SignalSubjects) {
    Model m;
    const uint32_t t = m.logic("s", 1), u = m.logic("u", 1), w = m.logic("w", 1);
    const uint32_t s = m.signal("/top/s", {t}), in = m.signal("/top/in", {u}), out = m.signal("/top/out", {w});
    const uint32_t lone = m.signal("/top/lone", {});
    // p drives s and reads s and in; q reads s and drives out.
    const uint32_t p = m.process("/top/p", 0, {{s, {}}}, {{s, true}, {in, true}});
    const uint32_t q = m.process("/top/q", 1, {{out, {}}, {s, {}}}, {{s, true}});
    m.finish();
    // The last two arguments choose the schematic view and the time for values; here neither is
    // wanted. A signal with no drivers and no readers yields just its own node.
    DataflowBuild b = build_dataflow_graph(m.m, m.st(), NodeKey{0, lone}, false, std::nullopt);
    EXPECT_EQ(b.graph.nodes.size(), 1u);
    EXPECT_TRUE(b.graph.edges.empty());
    b = build_dataflow_graph(m.m, m.st(), NodeKey{0, s}, false, std::nullopt);
    EXPECT_EQ(count_nodes(b.graph, 0, s), 1u) << "no second node of the subject";
    // p and q both drive and read s, so each stands once among the drivers on the left and once
    // among the readers on the right.
    EXPECT_EQ(count_nodes(b.graph, 1, p), 2u);
    EXPECT_EQ(count_nodes(b.graph, 1, q), 2u);
    for (const DataflowNode& n : b.graph.nodes) {
        // The position is worked out from the address, which is why the loop takes nodes by
        // reference; a copy would give a meaningless number.
        const uint64_t i = static_cast<uint64_t>(&n - b.graph.nodes.data());
        // Signals two steps away land in column -2 or 2: in feeds p, which drives s, and s feeds
        // q, which drives out.
        if (n.kind == 0 && n.id == in) EXPECT_EQ(columns_of(b, i), (std::vector<int32_t>{-2}));
        if (n.kind == 0 && n.id == out) EXPECT_EQ(columns_of(b, i), (std::vector<int32_t>{2}));
    }
    EXPECT_TRUE(b.graph.instance_path.empty());
    EXPECT_EQ(b.not_drawn, 0u);
    // Process nodes: label, detail, size.
    const DataflowNode& pn = b.graph.nodes[1];
    EXPECT_EQ(pn.label, "p");
    EXPECT_EQ(pn.detail, "process");
    EXPECT_EQ(pn.tooltip, "/top/p\nprocess\nClick: make it the subject \u00b7 double-click: open its source");
    EXPECT_FLOAT_EQ(pn.rect[2], 90.0f);
    EXPECT_FLOAT_EQ(pn.rect[3], 40.0f);
}

TEST(DataflowGraph, FullColumnsCountWhatTheyLeaveOut) {
    Model m;
    const uint32_t t = m.logic("s", 1);
    const uint32_t s = m.signal("/top/s", {t});
    for (int i = 0; i < 41; ++i) m.process("/top/d" + std::to_string(i), 1, {{s, {}}}, {});
    m.finish();
    DataflowBuild b = build_dataflow_graph(m.m, m.st(), NodeKey{0, s}, false, std::nullopt);
    // A column lists 40 nodes at most. The 41st driver is counted as not drawn, but its node and
    // edge are still in the graph: 1 + 41 = 42 nodes and 41 edges.
    EXPECT_EQ(b.columns[-1].size(), 40u);
    EXPECT_EQ(b.not_drawn, 1u);
    EXPECT_EQ(b.graph.nodes.size(), 42u);
    EXPECT_EQ(b.graph.edges.size(), 41u);
    // The layout drops the node that no column lists, with its edge, leaving 41 nodes and 40
    // edges. Edge ends are indices into the shortened list afterwards, so the loop checks that
    // they are in range. The columns are moved in and must not be read again.
    layout_dataflow(b.graph, std::move(b.columns), b.not_drawn);
    EXPECT_EQ(b.graph.nodes.size(), 41u);
    EXPECT_EQ(b.graph.edges.size(), 40u);
    EXPECT_EQ(b.graph.not_drawn, 1u);
    for (const DataflowEdge& e : b.graph.edges) EXPECT_LT(std::max(e.from, e.to), 41u);
}

// With the schematic flag set, the graph shows the instance that holds the subject: inputs in
// column 0, processes in layers from 1 on, outputs after the last layer.
TEST(DataflowGraph, SchematicMembersLayersAndLabels) {
    Model m;
    const uint32_t ta = m.logic("a", 1), tb = m.logic("b", 1), tc = m.logic("c", 4), tx = m.logic("x", 1);
    const uint32_t a = m.signal("/top/u1/a", {ta}), b = m.signal("/top/u1/b", {tb}), c = m.signal("/top/u1/c", {tc});
    const uint32_t x = m.signal("/top/u1/x", {tx});
    m.set(tc, 0, "0101");
    // p1 reads the input x and drives a; p2 reads a and drives b; p3 reads b and drives a (a
    // cycle with p2) and c, which nothing in the instance reads.
    const uint32_t p1 = m.process("/top/u1/p1", 0, {{a, {}}}, {{x, true}});
    const uint32_t p2 = m.process("/top/u1/p2", 0, {{b, {}}}, {{a, true}});
    const uint32_t p3 = m.process("/top/u1/p3", 0, {{a, {}}, {c, {}}}, {{b, true}});
    m.process("", 0, {}, {});               // protected: never a member
    m.process("/top/other/p", 0, {}, {});   // another instance
    m.finish();
    DataflowBuild g = build_dataflow_graph(m.m, m.st(), NodeKey{1, p1}, true, uint64_t{5});
    EXPECT_EQ(g.graph.instance_path, "/top/u1");
    // Searches the columns rather than the nodes, since a node can exist without being listed. -99
    // lies outside the columns used here and means not found.
    auto column_of = [&](uint32_t kind, uint32_t id) {
        for (const auto& [col, list] : g.columns)
            for (uint64_t i : list)
                if (g.graph.nodes[i].kind == kind && g.graph.nodes[i].id == id) return col;
        return -99;
    };
    EXPECT_EQ(column_of(0, x), 0);
    EXPECT_EQ(column_of(1, p1), 1);
    EXPECT_EQ(column_of(1, p2), 2);
    EXPECT_EQ(column_of(1, p3), 3);  // the arc p3 -> p2 closes the cycle and is dropped for the layers
    EXPECT_EQ(column_of(0, c), 4);
    EXPECT_EQ(column_of(0, a), -99);  // passes between members as edges
    // The cycle affects the layers alone: both edges between p2 and p3 must still be in the graph,
    // one carrying a and one carrying b.
    size_t via_p3_p2 = 0, via_p2_p3 = 0;
    std::string c_label;
    for (const DataflowEdge& e : g.graph.edges) {
        if (!e.via) continue;
        const uint32_t from = g.graph.nodes[e.from].id, to = g.graph.nodes[e.to].id;
        if (from == p3 && to == p2) ++via_p3_p2;
        if (from == p2 && to == p3) ++via_p2_p3;
    }
    EXPECT_EQ(via_p3_p2, 1u);
    EXPECT_EQ(via_p2_p3, 1u);
    // a is carried to p2 from p1 and from p3. Its edge text is the name, an equals sign and the
    // value at time 5, which is empty because a was given no value.
    for (const DataflowEdge& e : g.graph.edges)
        if (e.via && e.via->first.id == a) c_label = e.via->second;
    EXPECT_EQ(c_label, "a = ");  // no value yet at 5
    // "(top)" for a name with no parent.
    Model t;
    const uint32_t tt = t.logic("s", 1);
    const uint32_t ts = t.signal("s", {tt});
    t.process("p", 0, {{ts, {}}}, {});
    t.finish();
    DataflowBuild top = build_dataflow_graph(t.m, t.st(), NodeKey{0, ts}, true, std::nullopt);
    EXPECT_EQ(top.graph.instance_path, "(top)");
    EXPECT_EQ(top.columns[1].size(), 1u);
}

TEST(DataflowGraph, ThreeHundredMembers) {
    Model m;
    for (int i = 0; i < 301; ++i) m.process("/top/p" + std::to_string(i), 0, {}, {});
    m.finish();
    // Nothing connects these processes, so they share layer 1. The graph stops at 300 of 301
    // members, column 1 lists 40 of those 300, and both shortfalls add up to 261.
    DataflowBuild b = build_dataflow_graph(m.m, m.st(), NodeKey{1, 0}, true, std::nullopt);
    EXPECT_EQ(b.columns[1].size(), 40u);
    EXPECT_EQ(b.graph.nodes.size(), 300u);
    EXPECT_EQ(b.not_drawn, 1u + 260u);  // one beyond 300, and 260 that column 1 could not list
}

TEST(DataflowLayout, ColumnsAndRows) {
    DataflowGraph g;
    auto node = [&](float w, float h) {
        DataflowNode n;
        n.rect[2] = w;
        n.rect[3] = h;
        g.nodes.push_back(n);
        return g.nodes.size() - 1;
    };
    const uint64_t a = node(100, 24), b = node(300, 24), c = node(70, 24), d = node(80, 40);
    ColumnMap cols;
    // Column numbers give the order and not the distance: -2, 0 and 5 become direct neighbours
    // with a gap of 90 between them.
    cols[-2] = {a};
    cols[0] = {b, c};
    cols[5] = {d};
    layout_dataflow(g, cols, 7);
    // The widest node of a column sets its edges. Column 0 spans -150 to 150 because of b, so a
    // ends at -240 and d starts at 240.
    EXPECT_FLOAT_EQ(g.nodes[b].rect[0], -150);
    EXPECT_FLOAT_EQ(g.nodes[c].rect[0], -35);  // centred on column 0's line
    EXPECT_FLOAT_EQ(g.nodes[a].rect[2], -150 - 90);
    EXPECT_FLOAT_EQ(g.nodes[d].rect[0], 150 + 90);
    // Rows are 14 apart and the stack is centred on 0: 24 + 14 + 24 = 62, so it runs from -31 to
    // 31.
    EXPECT_FLOAT_EQ(g.nodes[b].rect[1], -31);
    EXPECT_FLOAT_EQ(g.nodes[b].rect[3], -7);
    EXPECT_FLOAT_EQ(g.nodes[c].rect[1], 7);
    EXPECT_FLOAT_EQ(g.nodes[c].rect[3], 31);
    EXPECT_FLOAT_EQ(g.nodes[a].rect[1], -12);
    EXPECT_FLOAT_EQ(g.nodes[a].rect[3], 12);
    EXPECT_EQ(g.not_drawn, 7u);
    // Without column 0 the leftmost is the anchor.
    DataflowGraph h;
    DataflowNode n;
    n.rect[2] = 100;
    n.rect[3] = 24;
    h.nodes = {n, n};
    // Column 3 takes the place of column 0: its node of width 100 runs from -50 to 50, and column
    // 4 starts 90 further right, at 140.
    layout_dataflow(h, ColumnMap{{3, {0}}, {4, {1}}}, 0);
    EXPECT_FLOAT_EQ(h.nodes[0].rect[0], -50);
    EXPECT_FLOAT_EQ(h.nodes[1].rect[0], 50 + 90);
    // A column that names a node the graph lacks is a broken invariant.
    DataflowGraph bad;
    EXPECT_THROW(layout_dataflow(bad, ColumnMap{{0, {3}}}, 0), InternalError);
}

TEST(DataflowNodes, TextsAndSizes) {
    Model m;
    const uint32_t t = m.logic("count", 4), l = m.logic("long", 1);
    m.set(t, 20, "0101");
    const uint32_t s = m.signal("/top/count", {t});
    const uint32_t long_name = m.signal("/top/" + std::string(41, 'n'), {l});
    const uint32_t p = m.process("/top/u_ctrl/p_next", 0, {}, {});
    const uint32_t hidden = m.process("", 2, {}, {});
    const uint32_t wide = m.process("/top/" + std::string(40, 'p'), 0, {}, {});
    m.finish();
    DataflowGraph g;
    NodeMap map;
    const uint64_t sn = make_dataflow_node(g, map, 0, 0, s, m.m, m.st(), true, 30);
    EXPECT_EQ(g.nodes[sn].label, "count");
    EXPECT_EQ(g.nodes[sn].detail, "0101");
    EXPECT_NEAR(g.nodes[sn].rect[2], 90.48f, 1e-3);
    EXPECT_EQ(g.nodes[sn].tooltip,
              "/top/count = 0101 since 20 ns\nClick: make it the subject \u00b7 double-click: show it in the waves");
    // Column, kind and id together form the identity: the same three return the existing node,
    // while another column gets a new one.
    EXPECT_EQ(make_dataflow_node(g, map, 0, 0, s, m.m, m.st(), true, 30), sn);
    EXPECT_NE(make_dataflow_node(g, map, -1, 0, s, m.m, m.st(), true, 30), sn);
    // Column 2 is used because column 0 already has this signal and would hand back the node made
    // with its value.
    const uint64_t bare = make_dataflow_node(g, map, 2, 0, s, m.m, m.st(), false, 0);
    EXPECT_EQ(g.nodes[bare].detail, "");
    EXPECT_EQ(g.nodes[bare].level, 0);
    EXPECT_FLOAT_EQ(g.nodes[bare].rect[2], 70.0f);
    // Signal boxes are held between 70 and 300 wide and process boxes between 90 and 260, however
    // short or long the name.
    EXPECT_FLOAT_EQ(g.nodes[make_dataflow_node(g, map, 0, 0, long_name, m.m, m.st(), false, 0)].rect[2], 300.0f);
    // pn refers into g.nodes, and the next make_dataflow_node may grow that vector, so pn is read
    // before another node is made.
    const DataflowNode& pn = g.nodes[make_dataflow_node(g, map, 0, 1, p, m.m, m.st(), false, 0)];
    EXPECT_EQ(pn.label, "p_next");
    EXPECT_FLOAT_EQ(pn.rect[2], 90.0f);
    EXPECT_FLOAT_EQ(g.nodes[make_dataflow_node(g, map, 0, 1, wide, m.m, m.st(), false, 0)].rect[2], 260.0f);
    const DataflowNode& hn = g.nodes[make_dataflow_node(g, map, 0, 1, hidden, m.m, m.st(), false, 0)];
    EXPECT_EQ(hn.label, "(protected)");
    EXPECT_TRUE(hn.tooltip.starts_with("a protected process\nconcurrent assertion\n"));
    // 24 characters shown whole, 25 cut to 23 and an ellipsis.
    Model v;
    // Four bits make one hexadecimal digit: 96 ones are 24 digits F, 100 ones are 25. The cut text
    // also has 24 characters, 23 digits and the ellipsis.
    const uint32_t a = v.logic("a", 24 * 4), b = v.logic("b", 25 * 4);
    v.set(a, 0, std::string(96, '1'));
    v.set(b, 0, std::string(100, '1'));
    const uint32_t sa = v.signal("/a", {a}), sb = v.signal("/b", {b});
    v.finish();
    DataflowGraph vg;
    NodeMap vm;
    EXPECT_EQ(vg.nodes[make_dataflow_node(vg, vm, 0, 0, sa, v.m, v.st(), true, 1)].detail, std::string(24, 'F'));
    EXPECT_EQ(vg.nodes[make_dataflow_node(vg, vm, 0, 0, sb, v.m, v.st(), true, 1)].detail, std::string(23, 'F') + "\u2026");
}

// Collects what draw_schematic writes. The painter keeps its operations until cleared, so a test
// that draws again clears it before reading texts.
struct Canvas {
    RecordingPainter painter;
    std::vector<DataflowAction> actions;
    std::vector<OpenSourceRequest> requests;
    SchematicOut out;
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const PaintOp& op : painter.ops())
            if (op.kind == PaintOp::Kind::Text) t.emplace_back(painter.text_of(op));
        return t;
    }
};

SchematicInput canvas(float w = 800, float h = 600) {
    SchematicInput in;
    in.min = {0, 0};
    in.max = {w, h};
    return in;
}

DataflowGraph one_node(float w, float h) {
    DataflowGraph g;
    DataflowNode n;
    n.label = "s";
    n.rect[0] = -w / 2;
    n.rect[1] = -h / 2;
    n.rect[2] = w / 2;
    n.rect[3] = h / 2;
    g.nodes.push_back(n);
    return g;
}

TEST(Schematic, FitZoomAndPan) {
    Model m;
    m.finish();
    const ThemePalette& pal = builtin_palette(PaletteId::Dark);
    DataflowState s;
    Canvas c;
    draw_schematic(s, c.painter, pal, m.st(), one_node(70, 24), NodeKey{0, 9}, canvas(), c.actions, c.requests, c.out);
    EXPECT_FLOAT_EQ(s.zoom, 1.5f);
    EXPECT_FALSE(s.fit_pending);
    EXPECT_FLOAT_EQ(s.pan[0], 0);
    s.fit_pending = true;
    draw_schematic(s, c.painter, pal, m.st(), one_node(3000, 400), NodeKey{0, 9}, canvas(), c.actions, c.requests, c.out);
    // The fit keeps 30 units free on each side, 3000 + 60 = 3060, and the width decides because
    // the height would allow a larger zoom.
    EXPECT_NEAR(s.zoom, 800.0f / 3060.0f, 1e-6);
    s.fit_pending = true;
    draw_schematic(s, c.painter, pal, m.st(), one_node(70, 24), NodeKey{0, 9}, canvas(10, 600), c.actions, c.requests, c.out);
    EXPECT_TRUE(s.fit_pending) << "a canvas 10 wide never fits";
    // The zoom gesture about the pointer: the graph point under it stays.
    struct Case {
        float zoom, factor, want;
    };
    // The zoom is held between 0.1 and 4: 3 times 2 would be 6 and becomes 4, 0.12 times 0.5 would
    // be 0.06 and becomes 0.1.
    for (const Case& k : {Case{3.0f, 2.0f, 4.0f}, Case{0.12f, 0.5f, 0.1f}}) {
        s.fit_pending = false;
        s.zoom = k.zoom;
        s.pan[0] = 10;
        s.pan[1] = -4;
        SchematicInput in = canvas();
        in.hovered = true;
        in.pointer = Vec2{600, 100};
        in.zoom_factor = k.factor;
        // Screen to graph: distance from the canvas middle divided by zoom, plus pan. At zoom 3
        // this gives x = 200 / 3 + 10, about 76.7; at zoom 4 the pan must become about 26.7 to
        // keep that point under the pointer.
        const float gx = (600 - 400) / s.zoom + s.pan[0], gy = (100 - 300) / s.zoom + s.pan[1];
        draw_schematic(s, c.painter, pal, m.st(), one_node(70, 24), NodeKey{0, 9}, in, c.actions, c.requests, c.out);
        EXPECT_FLOAT_EQ(s.zoom, k.want);
        EXPECT_NEAR((600 - 400) / s.zoom + s.pan[0], gx, 1e-3);
        EXPECT_NEAR((100 - 300) / s.zoom + s.pan[1], gy, 1e-3);
    }
}

TEST(Schematic, TextsLinesAndMessages) {
    Model m;
    m.finish();
    const ThemePalette& pal = builtin_palette(PaletteId::Light);
    DataflowState s;
    s.fit_pending = false;
    Canvas c;
    DataflowGraph g = one_node(70, 24);
    g.instance_path = "top/u1";
    g.not_drawn = 3;
    draw_schematic(s, c.painter, pal, m.st(), g, NodeKey{0, 9}, canvas(), c.actions, c.requests, c.out);
    // The last text appears because the box has no edges and the schematic view is off; the same
    // graph with schematic set does not show it below.
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"s", "Instance top/u1 \u00b7 3 more not drawn", std::string(kNoNeighboursText)}));
    s.schematic = true;
    g.instance_path.clear();
    g.not_drawn = 5;
    c.painter.clear();
    draw_schematic(s, c.painter, pal, m.st(), g, NodeKey{0, 9}, canvas(), c.actions, c.requests, c.out);
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"s", "5 more not drawn"}));
    g.not_drawn = 0;
    EXPECT_EQ(instance_line(g), "");
    // Below zoom 0.35 no texts are laid out, and boxes still answer.
    s.zoom = 0.34f;
    c.painter.clear();
    draw_schematic(s, c.painter, pal, m.st(), g, NodeKey{0, 9}, canvas(), c.actions, c.requests, c.out);
    EXPECT_TRUE(c.texts().empty());
}

TEST(Schematic, ClicksAndDoubleClicks) {
    Model m;
    const uint32_t t = m.logic("s", 1);
    const uint32_t s0 = m.signal("/top/s", {t});
    const uint32_t with_pos = m.process("/top/p", 0, {{s0, {}}}, {}, wave::SourcePos{0, 42});
    const uint32_t no_pos = m.process("/top/q", 0, {{s0, {}}}, {});
    const uint32_t far_file = m.process("/top/r", 0, {{s0, {}}}, {}, wave::SourcePos{9, 7});
    m.finish();
    const ThemePalette& pal = builtin_palette(PaletteId::Dark);
    auto at = [&](const DataflowGraph& g, uint64_t n) {
        return Vec2{(g.nodes[n].rect[0] + g.nodes[n].rect[2]) / 2 + 400, (g.nodes[n].rect[1] + g.nodes[n].rect[3]) / 2 + 300};
    };
    DataflowBuild b = build_dataflow_graph(m.m, m.st(), NodeKey{0, s0}, false, std::nullopt);
    // Clicks are tested against the boxes, so the layout has to turn sizes into positions before
    // `at` can aim at the middle of a node.
    layout_dataflow(b.graph, std::move(b.columns), b.not_drawn);
    struct Case {
        std::optional<uint64_t> node;  // none: empty canvas
        bool twice;
        std::vector<uint32_t> tags;
        std::optional<uint32_t> line;
    };
    // Node 0 is the signal, 1-3 the processes p, q, r.
    const Case cases[] = {
        {std::nullopt, true, {DataflowAction::Fit}, std::nullopt},
        {0, true, {DataflowAction::ShowInWaves}, std::nullopt},
        {1, true, {}, 42},
        {2, true, {}, std::nullopt},
        {3, true, {}, 7},
        {1, false, {DataflowAction::SelectProcess}, std::nullopt},
        {std::nullopt, false, {}, std::nullopt},
    };
    for (const Case& k : cases) {
        DataflowState s;
        s.fit_pending = false;  // zoom 1, pan 0: graph point p sits at p + (400, 300)
        Canvas c;
        SchematicInput in = canvas();
        in.hovered = true;
        in.pointer = k.node ? at(b.graph, *k.node) : Vec2{5, 5};
        in.clicked = true;
        // A double click arrives with clicked set as well. Its own action replaces the single one,
        // so node 0 yields ShowInWaves without a SelectSignal before it.
        in.double_clicked = k.twice;
        draw_schematic(s, c.painter, pal, m.st(), b.graph, NodeKey{0, s0}, in, c.actions, c.requests, c.out);
        std::vector<uint32_t> tags;
        for (const DataflowAction& a : c.actions) tags.push_back(a.tag);
        EXPECT_EQ(tags, k.tags) << (k.node ? *k.node : 99);
        EXPECT_EQ(c.requests.empty(), !k.line);
        if (k.line && !c.requests.empty()) {
            EXPECT_EQ(c.requests[0].line, *k.line);
            EXPECT_EQ(c.requests[0].path, *k.node == 3 ? "" : "demo.vhd");
        }
        if (k.node) EXPECT_TRUE(c.out.tooltip.has_value());
    }
    (void)with_pos, (void)no_pos, (void)far_file;
    // Select of the subject does nothing, not even a fit; Back with one entry does nothing.
    DataflowState s;
    // The last history entry is the subject. Selecting another node appends to the list and asks
    // for a fit; Back takes the last entry off but leaves the first in place.
    s.history = {NodeKey{0, s0}};
    s.fit_pending = false;
    WaveView v = new_wave_view();
    TraceVarIndex idx;
    apply_dataflow_actions(s, {{DataflowAction::SelectSignal, s0}, {DataflowAction::Back, 0}}, v, m.m, idx);
    EXPECT_EQ(s.history.size(), 1u);
    EXPECT_FALSE(s.fit_pending);
    apply_dataflow_actions(s, {{DataflowAction::SelectProcess, with_pos}}, v, m.m, idx);
    EXPECT_EQ(s.history.size(), 2u);
    EXPECT_TRUE(s.fit_pending);
    // Actions run in order: Back removes the process just pushed, so the signal is the subject
    // again, and the schematic setting outlives the step back.
    apply_dataflow_actions(s, {{DataflowAction::SetSchematic, 1}, {DataflowAction::Back, 0}}, v, m.m, idx);
    EXPECT_TRUE(s.schematic);
    EXPECT_EQ(s.history.size(), 1u);
    apply_dataflow_actions(s, {{DataflowAction::ShowInWaves, s0}}, v, m.m, idx);
    EXPECT_EQ(v.rows.size(), 0u) << "the table is empty: nothing to show";
    // Rows are found through the index, which stays empty until it is synced with the model.
    sync_trace_vars(idx, m.m, 1);
    apply_dataflow_actions(s, {{DataflowAction::ShowInWaves, s0}}, v, m.m, idx);
    EXPECT_EQ(v.rows.size(), 1u);
}

TEST(Schematic, ABrokenEdgeStopsBeforeDrawing) {
    Model m;
    m.finish();
    DataflowGraph g = one_node(70, 24);
    // The edge ends at node 5 of a graph with one node. The check has to run before the first
    // paint operation, or a half-drawn canvas would be left behind.
    g.edges.push_back(DataflowEdge{std::nullopt, 0, 5, 0});
    DataflowState s;
    Canvas c;
    EXPECT_THROW(draw_schematic(s, c.painter, builtin_palette(PaletteId::Dark), m.st(), g, NodeKey{0, 0}, canvas(),
                                c.actions, c.requests, c.out),
                 InternalError);
    EXPECT_TRUE(c.painter.ops().empty());
}

}  // namespace
}  // namespace vexa::gui
