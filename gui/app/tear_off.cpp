#include "gui/app/tear_off.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/state_text.h"

namespace vexa::gui {

std::string encode_placement(const TabWindows& windows) {
    StValue map;
    map.kind = StValue::Kind::Map;
    for (const auto& [key, p] : windows) {
        map.items.push_back(st_uint(key));
        map.items.push_back(st_record({
            {"pos", st_tuple({st_float32(p.pos.x), st_float32(p.pos.y)})},
            {"size", st_tuple({st_float32(p.size.x), st_float32(p.size.y)})},
        }));
    }
    auto text = write_state_text(map);
    return text ? std::move(*text) : std::string("{}");
}

namespace {

std::optional<DockPoint> pair_of(const StValue& v) {
    if ((v.kind != StValue::Kind::Record && v.kind != StValue::Kind::List) || !v.text.empty() ||
        v.has_named_fields() || v.items.size() != 2)
        return std::nullopt;
    auto x = st_as_float(v.items[0]), y = st_as_float(v.items[1]);
    if (!x || !y) return std::nullopt;
    return DockPoint{static_cast<float>(*x), static_cast<float>(*y)};
}

}  // namespace

std::optional<TabWindows> decode_placement(std::string_view text) {
    auto doc = read_state_text(text);
    if (!doc) return std::nullopt;
    auto pairs = st_map_pairs(doc->root);
    if (!pairs) return std::nullopt;
    TabWindows out;
    for (auto [k, v] : *pairs) {
        auto key = st_as_uint(*k);
        if (!key || !st_check_record(*v, "Placement", doc->ext)) return std::nullopt;
        std::optional<DockPoint> pos, size;
        for (size_t i = 0; i < v->items.size(); ++i) {
            const std::string& n = v->field_names[i];
            if (n != "pos" && n != "size") continue;
            auto p = pair_of(v->items[i]);
            if (!p) return std::nullopt;
            (n == "pos" ? pos : size) = p;
        }
        if (!pos || !size) return std::nullopt;
        out[*key] = Placement{*pos, *size};
    }
    return out;
}

std::vector<uint64_t> window_surfaces(const DockLayout& dock) {
    std::vector<uint64_t> out;
    for (uint64_t s = 0; s < dock.surfaces.size(); ++s)
        if (dock.surfaces[s].kind == Surface::Kind::Window) out.push_back(s);
    return out;
}

std::string window_title(const DockLayout& dock, uint64_t surface) {
    std::string out;
    if (surface >= dock.surfaces.size() || !dock.surfaces[surface].has_tree()) return out;
    for (const DockNode& n : dock.surfaces[surface].tree.nodes) {
        if (!n.is_leaf()) continue;
        for (const Tab& t : n.group.tabs) {
            if (!out.empty()) out += ", ";
            out += tab_display_name(t.kind);
        }
    }
    return out;
}

std::string window_caption(const DockLayout& dock, uint64_t surface) {
    return window_title(dock, surface) + " \u2014 Vexara";
}

uint64_t add_window_surface(DockLayout& dock, const std::vector<Tab>& tabs) {
    Surface w;
    w.kind = Surface::Kind::Window;
    DockNode leaf;
    leaf.kind = DockNode::Kind::Leaf;
    leaf.group.tabs = tabs;
    w.tree.nodes.push_back(std::move(leaf));
    w.tree.focused_node = 0;
    if (dock.surfaces.empty()) dock.surfaces.emplace_back();
    for (uint64_t s = 1; s < dock.surfaces.size(); ++s)
        if (dock.surfaces[s].kind == Surface::Kind::Empty) {
            dock.surfaces[s] = std::move(w);
            return s;
        }
    dock.surfaces.push_back(std::move(w));
    return dock.surfaces.size() - 1;
}

void bring_window_back(DockLayout& dock, uint64_t surface) {
    if (surface == 0 || surface >= dock.surfaces.size() || dock.surfaces[surface].kind != Surface::Kind::Window)
        return;
    std::vector<Tab> tabs;
    for (const DockNode& n : dock.surfaces[surface].tree.nodes)
        if (n.is_leaf()) tabs.insert(tabs.end(), n.group.tabs.begin(), n.group.tabs.end());
    for (const Tab& t : tabs) {
        // Taken from this window itself: the first match could be a duplicate elsewhere,
        // and removing that one would lose the tab when the window goes.
        if (surface < dock.surfaces.size() && dock.surfaces[surface].kind == Surface::Kind::Window) {
            const auto& nodes = dock.surfaces[surface].tree.nodes;
            for (uint64_t n = 0; n < nodes.size(); ++n) {
                if (!nodes[n].is_leaf()) continue;
                const auto& g = nodes[n].group.tabs;
                auto it = std::find(g.begin(), g.end(), t);
                if (it != g.end()) {
                    remove_tab(dock, {surface, n, static_cast<uint64_t>(it - g.begin())});
                    break;
                }
            }
        }
        if (auto dup = find_tab(dock, t)) {
            dock.surfaces[dup->surface].tree.nodes[dup->node].group.active = dup->index;
            continue;
        }
        show_tab(dock, t);
    }
    if (surface < dock.surfaces.size() && dock.surfaces[surface].kind != Surface::Kind::Empty) drop_surface(dock, surface);
}

void bring_every_window_back(DockLayout& dock) {
    // Waves first, so that the others find their places around it.
    std::vector<uint64_t> order = window_surfaces(dock);
    if (!main_leaf_with(dock, tab(TabKind::Waves)))
        if (auto w = find_tab(dock, tab(TabKind::Waves)); w && w->surface != 0) {
            std::erase(order, w->surface);
            order.insert(order.begin(), w->surface);
        }
    for (uint64_t s : order) bring_window_back(dock, s);
}

void prepare_windows(const DockLayout& dock, TearOffState& state, DockPoint origin, std::vector<ShownWindow>& out) {
    auto is_window = [&](uint64_t s) { return s < dock.surfaces.size() && dock.surfaces[s].kind == Surface::Kind::Window; };
    std::erase_if(state.tab_windows, [&](const auto& e) { return !is_window(e.first); });
    std::erase_if(state.viewports, [&](const auto& e) { return !is_window(e.first); });
    out.clear();
    size_t i = 0;
    for (uint64_t s = 0; s < dock.surfaces.size(); ++s) {
        if (!is_window(s)) continue;
        auto it = state.tab_windows.find(s);
        if (it == state.tab_windows.end()) {
            float step = 40.0f + 30.0f * static_cast<float>(i);
            it = state.tab_windows.emplace(s, Placement{{origin.x + step, origin.y + step}, {640, 420}}).first;
        }
        auto vp = state.viewports.find(s);
        if (vp == state.viewports.end()) vp = state.viewports.emplace(s, TearOffViewport{++state.next_serial}).first;
        out.push_back({s, vp->second.serial, it->second});
        ++i;
    }
}

std::vector<ShownWindow> prepare_windows(const DockLayout& dock, TearOffState& state, DockPoint origin) {
    std::vector<ShownWindow> out;
    prepare_windows(dock, state, origin, out);
    return out;
}

void report_placement(TearOffState& state, uint64_t surface, Placement p) {
    p.size.x = std::max(p.size.x, kMinWindowWidth);
    p.size.y = std::max(p.size.y, kMinWindowHeight);
    state.tab_windows[surface] = p;
}

Placement clamp_placement(Placement p, DockPoint main_size, DockPoint main_pos) {
    auto finite_or = [](float v, float d) { return std::isfinite(v) ? v : d; };
    p.size.x = std::max(finite_or(p.size.x, 640), kMinWindowWidth);
    p.size.y = std::max(finite_or(p.size.y, 420), kMinWindowHeight);
    p.size.x = std::min(p.size.x, std::max(main_size.x, kMinWindowWidth));
    p.size.y = std::min(p.size.y, std::max(main_size.y, kMinWindowHeight));
    // Keep at least 80 points of the title bar on the main window.
    constexpr float keep = 80, bar = 24;
    p.pos.x = std::clamp(finite_or(p.pos.x, main_pos.x + 80), main_pos.x + keep - p.size.x,
                         main_pos.x + std::max(main_size.x - keep, 0.0f));
    p.pos.y = std::clamp(finite_or(p.pos.y, main_pos.y + 80), main_pos.y, main_pos.y + std::max(main_size.y - bar, 0.0f));
    return p;
}

void reset_tab_windows(TearOffState& state, TabWindows windows) {
    state.tab_windows = std::move(windows);
    state.viewports.clear();
}

}  // namespace vexa::gui
