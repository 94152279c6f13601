#include "gui/app/dock.h"

#include <array>
#include <cmath>
#include <limits>

#include "gui/state_text.h"
#include <fmt/format.h>

#include "platform/check.h"

namespace vexa::gui {
namespace {

constexpr std::array<const char*, kTabKindCount> kTabMembers = {
    "Hierarchy", "Signals", "Waves", "Terminal", "Editor", "Problems",
    "Search",    "Project", "Why",   "Dataflow", "Deltas",
};
constexpr std::array<const char*, kTabKindCount> kTabNames = {
    "Hierarchy", "Signals", "Waves", "Terminal", "Editor", "Problems",
    "Search",    "Project", "Why this value?", "Dataflow", "Delta cycles",
};

using Nodes = std::vector<DockNode>;

// Grows the list in whole levels until it holds index i.
void ensure_index(Nodes& nodes, uint64_t i) {
    while (nodes.size() <= i) nodes.resize(nodes.size() * 2 + 1);
}

void clear_subtree(Nodes& nodes, uint64_t i) {
    if (i >= nodes.size()) return;
    nodes[i] = DockNode{};
    clear_subtree(nodes, 2 * i + 1);
    clear_subtree(nodes, 2 * i + 2);
}

// Copies the subtree of `old` at `src` into `nodes` at `dst`.
void place_subtree(const Nodes& old, uint64_t src, Nodes& nodes, uint64_t dst) {
    if (src >= old.size() || old[src].kind == DockNode::Kind::Empty) return;
    ensure_index(nodes, dst);
    nodes[dst] = old[src];
    place_subtree(old, 2 * src + 1, nodes, 2 * dst + 1);
    place_subtree(old, 2 * src + 2, nodes, 2 * dst + 2);
}

// Drops trailing levels that hold nothing.
void trim_levels(Nodes& nodes) {
    while (nodes.size() > 1) {
        size_t level_start = (nodes.size() - 1) / 2;
        bool empty = true;
        for (size_t i = level_start; i < nodes.size() && empty; ++i)
            empty = nodes[i].kind == DockNode::Kind::Empty;
        if (!empty) break;
        nodes.resize(level_start);
    }
    if (nodes.size() == 1 && nodes[0].kind == DockNode::Kind::Empty) nodes.clear();
}

DockNode leaf_of(const Tab& t) {
    DockNode n;
    n.kind = DockNode::Kind::Leaf;
    n.group.tabs.push_back(t);
    return n;
}

DockTree& tree_at(DockLayout& dock, uint64_t surface) {
    VEXA_CHECK(surface < dock.surfaces.size() && dock.surfaces[surface].has_tree(), fmt::format("There did not exist a tree at surface index {}", surface));
    return dock.surfaces[surface].tree;
}

TabGroup& group_at(DockLayout& dock, uint64_t surface, uint64_t node) {
    DockTree& tree = tree_at(dock, surface);
    VEXA_CHECK(node < tree.nodes.size(), fmt::format("node index {} past the end of {}", node, tree.nodes.size()));
    VEXA_CHECK(tree.nodes[node].is_leaf(), fmt::format("node was not a leaf"));
    return tree.nodes[node].group;
}

// The first leaf over all surfaces for which `pred(tab)` holds of some tab.
template <class Pred>
std::optional<std::pair<uint64_t, uint64_t>> first_leaf(const DockLayout& dock, Pred pred) {
    for (uint64_t s = 0; s < dock.surfaces.size(); ++s) {
        if (!dock.surfaces[s].has_tree()) continue;
        const Nodes& nodes = dock.surfaces[s].tree.nodes;
        for (uint64_t n = 0; n < nodes.size(); ++n) {
            if (!nodes[n].is_leaf()) continue;
            for (const Tab& t : nodes[n].group.tabs)
                if (pred(t)) return std::pair{s, n};
        }
    }
    return std::nullopt;
}

}  // namespace

const char* tab_member(TabKind k) { return kTabMembers[static_cast<size_t>(k)]; }
const char* tab_display_name(TabKind k) { return kTabNames[static_cast<size_t>(k)]; }

DockRect empty_rect() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return DockRect{{inf, inf}, {-inf, -inf}};
}

uint64_t split_node(DockTree& tree, uint64_t node, SplitDir dir, float fraction, Tab t) {
    VEXA_CHECK(node < tree.nodes.size(), fmt::format("node index {} past the end of {}", node, tree.nodes.size()));
    VEXA_CHECK(fraction >= 0.0f && fraction <= 1.0f, fmt::format("split fraction {} outside 0..1", fraction));
    Nodes old = tree.nodes;
    clear_subtree(tree.nodes, node);
    bool new_first = dir == SplitDir::Left || dir == SplitDir::Above;
    uint64_t first = 2 * node + 1, second = 2 * node + 2;
    ensure_index(tree.nodes, second);
    DockNode split;
    split.kind = (dir == SplitDir::Left || dir == SplitDir::Right) ? DockNode::Kind::Horizontal
                                                                   : DockNode::Kind::Vertical;
    split.split.fraction = fraction;
    tree.nodes[node] = split;
    place_subtree(old, node, tree.nodes, new_first ? second : first);
    uint64_t fresh = new_first ? first : second;
    tree.nodes[fresh] = leaf_of(t);
    tree.focused_node = fresh;
    return fresh;
}

void remove_tab(DockLayout& dock, const TabPlace& at) {
    TabGroup& g = group_at(dock, at.surface, at.node);
    VEXA_CHECK(at.index < g.tabs.size(), fmt::format("tab index {} past the end of {}", at.index, g.tabs.size()));
    g.tabs.erase(g.tabs.begin() + static_cast<ptrdiff_t>(at.index));
    if (g.active >= at.index && g.active > 0) --g.active;
    if (!g.tabs.empty()) return;
    DockTree& tree = tree_at(dock, at.surface);
    if (at.node == 0) {
        tree.nodes.clear();
    } else {
        uint64_t parent = (at.node - 1) / 2;
        uint64_t sibling = at.node % 2 == 1 ? at.node + 1 : at.node - 1;
        Nodes old = tree.nodes;
        clear_subtree(tree.nodes, parent);
        place_subtree(old, sibling, tree.nodes, parent);
        trim_levels(tree.nodes);
    }
    if (tree.focused_node && (*tree.focused_node >= tree.nodes.size() || !tree.nodes[*tree.focused_node].is_leaf()))
        tree.focused_node.reset();
    Surface& s = dock.surfaces[at.surface];
    if (s.kind == Surface::Kind::Window && tree.nodes.empty()) drop_surface(dock, at.surface);
}

void drop_surface(DockLayout& dock, uint64_t surface) {
    VEXA_CHECK(surface != 0, std::string("the main surface cannot be removed"));
    if (surface >= dock.surfaces.size()) return;
    dock.focused_surface = 0;
    dock.surfaces[surface] = Surface{};
    while (dock.surfaces.size() > 1 && dock.surfaces.back().kind == Surface::Kind::Empty) dock.surfaces.pop_back();
}

std::optional<TabPlace> find_tab(const DockLayout& dock, const Tab& t) {
    for (uint64_t s = 0; s < dock.surfaces.size(); ++s) {
        if (!dock.surfaces[s].has_tree()) continue;
        const Nodes& nodes = dock.surfaces[s].tree.nodes;
        for (uint64_t n = 0; n < nodes.size(); ++n) {
            if (!nodes[n].is_leaf()) continue;
            const auto& tabs = nodes[n].group.tabs;
            for (uint64_t i = 0; i < tabs.size(); ++i)
                if (tabs[i] == t) return TabPlace{s, n, i};
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> main_leaf_with(const DockLayout& dock, const Tab& t) {
    if (dock.surfaces.empty() || !dock.surfaces[0].has_tree()) return std::nullopt;
    const Nodes& nodes = dock.surfaces[0].tree.nodes;
    for (uint64_t n = 0; n < nodes.size(); ++n) {
        if (!nodes[n].is_leaf()) continue;
        for (const Tab& x : nodes[n].group.tabs)
            if (t.kind == TabKind::Editor ? x == t : x.kind == t.kind) return n;
    }
    return std::nullopt;
}

void append_tab(DockLayout& dock, uint64_t surface, uint64_t node, const Tab& t) {
    TabGroup& g = group_at(dock, surface, node);
    g.tabs.push_back(t);
    g.active = g.tabs.size() - 1;
}

void put_in_first_leaf(DockLayout& dock, const Tab& t) {
    if (dock.surfaces.empty()) dock.surfaces.emplace_back();
    Surface& main = dock.surfaces[0];
    if (main.kind == Surface::Kind::Empty) {
        main = Surface{};
        main.kind = Surface::Kind::Main;
        main.tree.nodes.push_back(DockNode{DockNode::Kind::Leaf, {}, {}});
    }
    DockTree& tree = main.tree;
    for (uint64_t n = 0; n < tree.nodes.size(); ++n) {
        DockNode& node = tree.nodes[n];
        if (node.kind == DockNode::Kind::Empty) {
            node = leaf_of(t);
            tree.focused_node = n;
            return;
        }
        if (node.is_leaf()) {
            node.group.tabs.push_back(t);
            node.group.active = node.group.tabs.size() - 1;
            tree.focused_node = n;
            return;
        }
    }
    tree.nodes.assign(1, leaf_of(t));
    tree.focused_node = 0;
}

void show_tab(DockLayout& dock, const Tab& t) {
    auto W = main_leaf_with(dock, tab(TabKind::Waves));
    auto H = main_leaf_with(dock, tab(TabKind::Hierarchy));
    auto S = main_leaf_with(dock, tab(TabKind::Signals));
    auto T = main_leaf_with(dock, tab(TabKind::Terminal));
    auto I = main_leaf_with(dock, tab(TabKind::Why));
    if (!I) I = main_leaf_with(dock, tab(TabKind::Dataflow));
    if (!I) I = main_leaf_with(dock, tab(TabKind::Deltas));
    auto G = I ? I : T;
    auto split = [&](uint64_t node, SplitDir d, float f) { split_node(dock.surfaces[0].tree, node, d, f, t); };
    bool insight = t.kind == TabKind::Why || t.kind == TabKind::Dataflow || t.kind == TabKind::Deltas;
    if (insight && G) {
        append_tab(dock, 0, *G, t);
        dock.surfaces[0].tree.focused_node = *G;
        return;
    }
    if (t.kind == TabKind::Terminal) {
        if (W) split(*W, SplitDir::Below, 0.68f);
        else put_in_first_leaf(dock, t);
        return;
    }
    if (t.kind == TabKind::Project) {
        if (H) append_tab(dock, 0, *H, t);
        else if (W) split(*W, SplitDir::Left, 0.22f);
        else put_in_first_leaf(dock, t);
        return;
    }
    if (t.kind == TabKind::Hierarchy) {
        if (S) split(*S, SplitDir::Above, 0.45f);
        else if (W) split(*W, SplitDir::Left, 0.22f);
        else put_in_first_leaf(dock, t);
        return;
    }
    if (t.kind == TabKind::Signals) {
        if (H) split(*H, SplitDir::Below, 0.45f);
        else if (W) split(*W, SplitDir::Left, 0.22f);
        else put_in_first_leaf(dock, t);
        return;
    }
    if (insight && W) {
        split(*W, SplitDir::Right, 0.62f);
        return;
    }
    put_in_first_leaf(dock, t);
}

void open_tab(DockLayout& dock, const Tab& t, const std::optional<Tab>& beside) {
    if (auto at = find_tab(dock, t)) {
        DockTree& tree = tree_at(dock, at->surface);
        tree.nodes[at->node].group.active = at->index;
        tree.focused_node = at->node;
        dock.focused_surface = at->surface;
        return;
    }
    std::optional<std::pair<uint64_t, uint64_t>> leaf;
    if (t.kind == TabKind::Editor) {
        if (beside)
            if (auto at = find_tab(dock, *beside)) leaf = std::pair{at->surface, at->node};
        if (!leaf) leaf = first_leaf(dock, [](const Tab& x) { return x.kind == TabKind::Editor; });
        if (!leaf) leaf = first_leaf(dock, [](const Tab& x) { return x.kind == TabKind::Waves; });
        if (leaf) append_tab(dock, leaf->first, leaf->second, t);
        else put_in_first_leaf(dock, t);
        return;
    }
    leaf = first_leaf(dock, [](const Tab& x) {
        return x.kind == TabKind::Terminal || x.kind == TabKind::Problems || x.kind == TabKind::Search;
    });
    if (leaf) {
        append_tab(dock, leaf->first, leaf->second, t);
    } else if (auto W = main_leaf_with(dock, tab(TabKind::Waves))) {
        split_node(dock.surfaces[0].tree, *W, SplitDir::Below, 0.68f, t);
    } else {
        put_in_first_leaf(dock, t);
    }
}

bool dock_has_kind(const DockLayout& dock, TabKind k) {
    return first_leaf(dock, [k](const Tab& x) { return x.kind == k; }).has_value();
}

void toggle_tab(DockLayout& dock, TabKind k) {
    bool found = false;
    while (auto at = find_tab(dock, tab(k))) {
        remove_tab(dock, *at);
        found = true;
    }
    if (!found) show_tab(dock, tab(k));
}

void toggle_hierarchy(DockLayout& dock) {
    bool h = dock_has_kind(dock, TabKind::Hierarchy), s = dock_has_kind(dock, TabKind::Signals);
    if (!h && !s) {
        show_tab(dock, tab(TabKind::Hierarchy));
        show_tab(dock, tab(TabKind::Signals));
        return;
    }
    if (h) toggle_tab(dock, TabKind::Hierarchy);
    if (s) toggle_tab(dock, TabKind::Signals);
}

void move_tab(DockLayout& d, const TabPlace& from, uint64_t surface, uint64_t node, DropZone z) {
    if (z == DropZone::None) return;
    const Tab moving = group_at(d, from.surface, from.node).tabs.at(from.index);
    const auto& target = group_at(d, surface, node).tabs;
    bool same = from.surface == surface && from.node == node;
    if (same && (z == DropZone::Join || target.size() == 1)) return;
    // The target leaf is known by one of its other tabs, since the removal may move nodes.
    std::optional<Tab> anchor;
    for (const Tab& t : target)
        if (!(t == moving)) {
            anchor = t;
            break;
        }
    if (!anchor) return;
    remove_tab(d, from);
    auto at = find_tab(d, *anchor);
    if (!at) return;
    if (z == DropZone::Join) {
        append_tab(d, at->surface, at->node, moving);
    } else {
        SplitDir dir = z == DropZone::Left    ? SplitDir::Left
                       : z == DropZone::Right ? SplitDir::Right
                       : z == DropZone::Above ? SplitDir::Above
                                              : SplitDir::Below;
        split_node(d.surfaces[at->surface].tree, at->node, dir, 0.5f, moving);
    }
    d.focused_surface = at->surface;
}

std::vector<Tab> all_tabs(const DockLayout& dock) {
    std::vector<Tab> out;
    for (const Surface& s : dock.surfaces)
        if (s.has_tree())
            for (const DockNode& n : s.tree.nodes)
                if (n.is_leaf()) out.insert(out.end(), n.group.tabs.begin(), n.group.tabs.end());
    return out;
}

DockRequestResult run_dock_requests(DockLayout& dock, std::vector<DockRequest>& requests) {
    DockRequestResult result;
    std::vector<DockRequest> batch;
    batch.swap(requests);
    for (const DockRequest& r : batch) {
        Tab me = editor_tab(r.document, r.view);
        switch (r.kind) {
        case DockRequest::Kind::ShowView: open_tab(dock, me, r.second); break;
        case DockRequest::Kind::CloseTab:
            if (auto at = find_tab(dock, me)) remove_tab(dock, *at);
            break;
        case DockRequest::Kind::SplitView: {
            Tab fresh = r.second.value_or(me);
            auto at = find_tab(dock, me);
            if (!at) {
                open_tab(dock, fresh, std::nullopt);
                break;
            }
            DockTree& tree = dock.surfaces[at->surface].tree;
            split_node(tree, at->node, r.below ? SplitDir::Below : SplitDir::Right, 0.5f, fresh);
            dock.focused_surface = at->surface;
            break;
        }
        case DockRequest::Kind::MoveToOtherPane: {
            auto at = find_tab(dock, me);
            if (!at) break;
            uint64_t ps = at->surface, pn = at->node;
            auto other = [&](TabKind k) {
                for (uint64_t s = 0; s < dock.surfaces.size(); ++s) {
                    if (!dock.surfaces[s].has_tree()) continue;
                    const Nodes& nodes = dock.surfaces[s].tree.nodes;
                    for (uint64_t n = 0; n < nodes.size(); ++n) {
                        if (!nodes[n].is_leaf() || (s == ps && n == pn)) continue;
                        for (const Tab& x : nodes[n].group.tabs)
                            if (x.kind == k) return std::optional<Tab>(x);
                    }
                }
                return std::optional<Tab>();
            };
            std::optional<Tab> target = other(TabKind::Editor);
            if (!target) target = other(TabKind::Waves);
            if (!target) {
                if (!result.message) result.message = std::string(kOnlyPaneMessage);
                break;
            }
            std::vector<Tab> moving;
            for (const Tab& x : dock.surfaces[ps].tree.nodes[pn].group.tabs)
                if (x.kind == TabKind::Editor) moving.push_back(x);
            for (const Tab& t : moving) {
                if (auto place = find_tab(dock, t)) remove_tab(dock, *place);
                if (first_leaf(dock, [&](const Tab& x) { return x.kind == TabKind::Editor && x.document == t.document; })) {
                    result.views_to_close.emplace_back(t.document, t.view);
                    continue;
                }
                auto leaf = target->kind == TabKind::Editor
                                ? first_leaf(dock, [&](const Tab& x) { return x == *target; })
                                : first_leaf(dock, [](const Tab& x) { return x.kind == TabKind::Waves; });
                if (leaf) append_tab(dock, leaf->first, leaf->second, t);
            }
            break;
        }
        case DockRequest::Kind::ShowProblems: open_tab(dock, tab(TabKind::Problems), std::nullopt); break;
        case DockRequest::Kind::ShowSearch: open_tab(dock, tab(TabKind::Search), std::nullopt); break;
        }
    }
    return result;
}

DockLayout default_dock() {
    DockLayout dock;
    Surface main;
    main.kind = Surface::Kind::Main;
    main.tree.nodes.push_back(leaf_of(tab(TabKind::Waves)));
    dock.surfaces.push_back(std::move(main));
    DockTree& tree = dock.surfaces[0].tree;
    uint64_t hierarchy = split_node(tree, 0, SplitDir::Left, 0.22f, tab(TabKind::Hierarchy));
    split_node(tree, hierarchy, SplitDir::Below, 0.45f, tab(TabKind::Signals));
    uint64_t waves = *main_leaf_with(dock, tab(TabKind::Waves));
    split_node(tree, waves, SplitDir::Below, 0.68f, tab(TabKind::Terminal));
    tree.focused_node.reset();
    return dock;
}

std::optional<std::string> dock_layout_fault(const DockLayout& dock) {
    if (dock.surfaces.empty() || dock.surfaces[0].kind != Surface::Kind::Main) return "surface 0 is not the main area";
    if (dock.focused_surface && *dock.focused_surface >= dock.surfaces.size()) return "focused surface out of range";
    for (size_t s = 0; s < dock.surfaces.size(); ++s) {
        const Surface& surface = dock.surfaces[s];
        if (s > 0 && surface.kind == Surface::Kind::Main) return "a second main area";
        if (!surface.has_tree()) continue;
        const Nodes& nodes = surface.tree.nodes;
        if (surface.kind == Surface::Kind::Window && (nodes.empty() || nodes[0].kind == DockNode::Kind::Empty))
            return "a window without tabs";
        if (surface.tree.focused_node && *surface.tree.focused_node >= nodes.size()) return "focused node out of range";
        for (size_t n = 0; n < nodes.size(); ++n) {
            const DockNode& node = nodes[n];
            bool parent_split = n == 0 || nodes[(n - 1) / 2].is_split();
            if (node.kind != DockNode::Kind::Empty && !parent_split) return "a node below a leaf or an empty slot";
            if (node.is_split()) {
                for (size_t c : {2 * n + 1, 2 * n + 2})
                    if (c >= nodes.size() || nodes[c].kind == DockNode::Kind::Empty) return "a split without two children";
                float f = node.split.fraction;
                if (!std::isfinite(f) || f < 0.0f || f > 1.0f) return "a fraction outside 0..1";
            } else if (node.is_leaf()) {
                if (node.group.tabs.empty() ? node.group.active != 0 : node.group.active >= node.group.tabs.size())
                    return "an active tab past the tab list";
            }
        }
    }
    return std::nullopt;
}

DockLayout restore_dock(std::optional<std::string_view> text, bool* kept) {
    if (kept) *kept = false;
    if (!text) return default_dock();
    auto dock = decode_dock_layout(*text);
    if (!dock || dock_layout_fault(*dock) || !dock_has_kind(*dock, TabKind::Waves)) return default_dock();
    if (kept) *kept = true;
    return std::move(*dock);
}

}  // namespace vexa::gui
