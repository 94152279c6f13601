#include "gui/app/dock_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "gui/app/draw.h"
#include "gui/app/gui_app.h"
#include "gui/app/tear_off.h"
#include "gui/look/fonts.h"
#include "gui/look/icons.h"
#include "gui/look/theme.h"
#include "gui/toolkit/toolkit.h"

namespace vexa::gui {

namespace {

constexpr uint32_t kTabIcons[kTabKindCount] = {
    0xF0408, 0xF0038, 0xF055B, 0xF020A, 0xF00CC, 0xF01D0, 0xF0339, 0xF0129, 0xF0151, 0xF0061, 0xF0087,
};

using ui::col;
using ui::pal;
using ui::pt;

// Where a dragged tab may land.
using Zone = DropZone;

struct LeafHit {
    uint64_t surface, node;
    ImVec2 min, max;
    float bar;  // tab bar height
};

struct DockOp {
    enum class Kind : uint8_t { Activate, Close, Home, ToWindow, NewWindow } kind;
    TabPlace at;
    uint64_t window = 0;  // ToWindow
};

struct SplitterDrag {
    uint64_t surface = 0, node = 0;
    bool active = false;
};

}  // namespace

struct DockView {
    struct Drag {
        bool pressed = false, dragging = false;
        TabPlace from;
        Tab tab;
        ImVec2 leaf_size;
    } drag;
    SplitterDrag splitter;
    std::optional<TabPlace> menu_at;
    bool menu_in_window = false;
    bool open_menu = false;
    std::vector<LeafHit> leaves;
    std::vector<DockOp> ops;
    // Made again only when their inputs change, so that a steady frame allocates nothing.
    std::string tab_titles[2][kTabKindCount];  // [wave open][kind]
    struct Caption {
        uint64_t serial = 0;
        std::vector<Tab> tabs;
        std::string text;
    };
    std::vector<Caption> captions;
    std::vector<Tab> scratch_tabs;
    std::vector<ShownWindow> shown;
    std::vector<uint64_t> to_close;
    std::string editor_title;
    const std::string& title(const GuiApp& app, const Tab& t, bool wave_open) {
        if (t.kind == TabKind::Editor) {
            const Editor& e = app.editor;
            auto i = e.index_of(t.document);
            std::optional<TabDocument> doc;
            if (i) doc = TabDocument{file_name_of(e.documents[*i].path), is_modified(e.documents[*i])};
            editor_title = tab_title(t, wave_open, doc ? &*doc : nullptr);
            return editor_title;
        }
        std::string& s = tab_titles[wave_open][static_cast<size_t>(t.kind)];
        if (s.empty()) s = tab_title(t, wave_open);
        return s;
    }
    // The torn-off window's title, by the window's serial.
    const std::string& caption(const DockLayout& d, uint64_t surface, uint64_t serial) {
        scratch_tabs.clear();
        for (const DockNode& n : d.surfaces[surface].tree.nodes)
            if (n.is_leaf()) scratch_tabs.insert(scratch_tabs.end(), n.group.tabs.begin(), n.group.tabs.end());
        for (Caption& c : captions)
            if (c.serial == serial) {
                if (c.tabs != scratch_tabs) {
                    c.tabs = scratch_tabs;
                    c.text = window_caption(d, surface);
                }
                return c.text;
            }
        captions.push_back({serial, scratch_tabs, window_caption(d, surface)});
        return captions.back().text;
    }
    bool clamp_pending = true;
    DockFrameSplit split, building;
    std::chrono::nanoseconds surfaces{0};  // the trees drawn this frame, main and windows
};

const DockFrameSplit& dock_frame_split(const DockView& view) { return view.split; }

namespace {
using SplitClock = std::chrono::steady_clock;
std::chrono::nanoseconds since(SplitClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SplitClock::now() - t);
}
}  // namespace

void DockViewDeleter::operator()(DockView* v) const { delete v; }
DockViewPtr make_dock_view() { return DockViewPtr(new DockView()); }

std::string tab_title(const Tab& t, bool wave_open, const TabDocument* document) {
    std::string icon = icon_text(kTabIcons[static_cast<size_t>(t.kind)]);
    if (t.kind == TabKind::Waves) return fmt::format("{}  {}", icon, wave_open ? "Waves" : "Start");
    if (t.kind == TabKind::Editor) {
        if (!document) return fmt::format("{}  (closed)", icon);
        return fmt::format("{}  {}{}", icon, document->file_name, document->modified ? " \u25cf" : "");
    }
    return fmt::format("{}  {}", icon, tab_display_name(t.kind));
}

bool tab_closeable(const Tab& t) { return t.kind != TabKind::Waves; }

std::vector<TabMenuEntry> tab_menu_entries(const DockLayout& dock, bool in_window) {
    std::vector<TabMenuEntry> out;
    if (in_window) {
        out.push_back({"Move back to the main window", 0});
        return out;
    }
    for (uint64_t s : window_surfaces(dock)) out.push_back({fmt::format("Move to the window of {}", window_title(dock, s)), s});
    out.push_back({"Move to a new window", UINT64_MAX});
    return out;
}

uint32_t status_text_rgb(uint8_t r, uint8_t g, uint8_t b) {
    double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    return luma > 150 ? 0x1b1d21u : 0xffffffu;
}

Rgba status_text_colour(const ThemePalette& palette, std::optional<Pal> fill) {
    if (!fill) return palette[Pal::Muted];
    const Rgba f = palette[*fill];
    const uint32_t rgb = status_text_rgb(f.r, f.g, f.b);
    return Rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
}

DockStyle dock_style(const ThemePalette& p) {
    DockStyle s;
    s.tab_bar = p[Pal::Chrome];
    s.tab_bar_line = p[Pal::Border];
    s.body = p[Pal::Panel];
    s.selected_outline = p[Pal::Border];
    s.selected_fill = p[Pal::Panel];
    s.selected_text = p[Pal::Text];
    s.tab_fill = p[Pal::Chrome];
    s.tab_text = p[Pal::Muted];
    s.hovered_fill = p[Pal::Hover];
    s.hovered_text = p[Pal::Text];
    s.close = p[Pal::Muted];
    s.close_active = p[Pal::Text];
    s.close_background = p[Pal::Hover];
    s.separator = p[Pal::Border];
    s.separator_active = p[Pal::Accent];
    // Entry 12 with each channel times 0.35.
    const Rgba a = p[Pal::Accent];
    auto m = [](uint8_t v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 0.35), 0L, 255L)); };
    s.drop_highlight = Rgba{m(a.r), m(a.g), m(a.b), m(a.a)};
    return s;
}

namespace {

void show_hint(std::string_view text) {
    capture_text(text);
    ImGui::Dummy(ImVec2(0, pt(16)));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + pt(8));
    ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

void draw_tab_body(GuiApp& app, const Tab& t, std::vector<UiAction>& actions) {
    switch (t.kind) {
        case TabKind::Waves:
            if (!app.wave_open()) draw_start_page_body(app, actions);
            else app.draw_wave_panel(t.kind);
            return;
        case TabKind::Hierarchy:
        case TabKind::Signals:
            if (!app.wave_open()) show_hint(kEmptyTabHint);
            else app.draw_wave_panel(t.kind);
            return;
        case TabKind::Why:
        case TabKind::Dataflow:
        case TabKind::Deltas:
            if (!app.wave_open()) show_hint(kEmptyTabHint);
            else app.draw_insight_tab(t.kind, actions);
            return;
        case TabKind::Editor: app.draw_editor_tab(t); return;
        case TabKind::Search: app.draw_search_tab(); return;
        case TabKind::Problems: app.draw_problems_tab(); return;
        case TabKind::Terminal: app.draw_terminal_tab(); return;
        case TabKind::Project: app.draw_project_tab(actions); return;
        default: return;
    }
}

struct Drawer {
    GuiApp& app;
    DockView& view;
    std::vector<UiAction>& actions;
    uint64_t surface;
    bool in_window;
    const DockStyle& style;

    void leaf(DockTree& tree, uint64_t n, ImVec2 a, ImVec2 b) {
        const SplitClock::time_point bar_start = SplitClock::now();
        TabGroup& g = tree.nodes[n].group;
        g.rect = {{a.x, a.y}, {b.x, b.y}};
        float bar = pt(style.tab_bar_height);
        view.leaves.push_back({surface, n, a, b, bar});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(a, ImVec2(b.x, a.y + bar), col(style.tab_bar));
        dl->AddLine(ImVec2(a.x, a.y + bar - 0.5f), ImVec2(b.x, a.y + bar - 0.5f), col(style.tab_bar_line));
        ImGui::PushID(static_cast<int>(n));
        ImFont* f = ImGui::GetFont();
        float x = a.x + pt(4);
        float tab_h = bar - pt(4);
        dl->PushClipRect(a, ImVec2(b.x, a.y + bar), true);
        for (uint64_t i = 0; i < g.tabs.size(); ++i) {
            const Tab& t = g.tabs[i];
            const std::string& title = view.title(app, t, app.wave_open());
            capture_text("tab ", title);
            float tw = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, title.c_str()).x;
            bool closeable = tab_closeable(t);
            float close_w = closeable ? pt(18) : 0;
            float w = std::max(pt(style.tab_min_width), tw + pt(24) + close_w);
            ImVec2 ta(x, a.y + bar - tab_h), tb(x + w, a.y + bar);
            ImGui::PushID(static_cast<int>(i));
            ImGui::SetCursorScreenPos(ta);
            ImGui::InvisibleButton("tab", ImVec2(w - close_w, tab_h));
            bool hovered = ImGui::IsItemHovered();
            if (ImGui::IsItemActivated()) {
                view.drag = {};
                view.drag.pressed = true;
                view.drag.from = {surface, n, i};
                view.drag.tab = t;
                view.drag.leaf_size = ImVec2(b.x - a.x, b.y - a.y);
            }
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && g.active != i)
                view.ops.push_back({DockOp::Kind::Activate, {surface, n, i}});
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
                view.menu_at = TabPlace{surface, n, i};
                view.menu_in_window = in_window;
                view.open_menu = true;
            }
            bool close_hovered = false, close_pressed = false;
            if (closeable) {
                ImGui::SetCursorScreenPos(ImVec2(x + w - close_w, ta.y));
                close_pressed = ImGui::InvisibleButton("close", ImVec2(close_w, tab_h));
                close_hovered = ImGui::IsItemHovered();
                hovered = hovered || close_hovered;
            }
            bool selected = g.active == i;
            ImU32 fill = col(selected ? style.selected_fill : hovered ? style.hovered_fill : style.tab_fill);
            ImU32 text = col(selected ? style.selected_text : hovered ? style.hovered_text : style.tab_text);
            const float rounding = pt(style.tab_rounding);
            dl->AddRectFilled(ta, tb, fill, rounding, ImDrawFlags_RoundCornersTop);
            if (selected) dl->AddRect(ta, ImVec2(tb.x, tb.y + 1), col(style.selected_outline), rounding, ImDrawFlags_RoundCornersTop);
            dl->AddText(ImVec2(x + pt(12), ta.y + (tab_h - f->FontSize) / 2), text, title.c_str());
            if (closeable) {
                ImVec2 cc(x + w - close_w / 2 - pt(3), ta.y + tab_h / 2);
                if (close_hovered) dl->AddRectFilled(ImVec2(cc.x - pt(7), cc.y - pt(7)), ImVec2(cc.x + pt(7), cc.y + pt(7)), col(style.close_background), pt(3));
                ImU32 cross = col(close_hovered ? style.close_active : style.close);
                float r = pt(3.5f);
                dl->AddLine(ImVec2(cc.x - r, cc.y - r), ImVec2(cc.x + r, cc.y + r), cross, pt(1.2f));
                dl->AddLine(ImVec2(cc.x - r, cc.y + r), ImVec2(cc.x + r, cc.y - r), cross, pt(1.2f));
            }
            if (close_pressed) view.ops.push_back({DockOp::Kind::Close, {surface, n, i}});
            ImGui::PopID();
            x += w + pt(2);
        }
        dl->PopClipRect();
        // The active tab's body.
        const SplitClock::time_point body_start = SplitClock::now();
        view.building.tab_bars += body_start - bar_start;
        ImVec2 ca(a.x, a.y + bar), size(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y - bar, 1.0f));
        g.viewport = {{ca.x, ca.y}, {ca.x + size.x, ca.y + size.y}};
        ImGui::SetCursorScreenPos(ca);
        ImGui::PushStyleColor(ImGuiCol_ChildBg, col(style.body));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        if (ImGui::BeginChild("body", size, false) && g.active < g.tabs.size()) draw_tab_body(app, g.tabs[g.active], actions);
        ImGui::EndChild();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        ImGui::PopID();
        view.building.bodies += since(body_start);
    }

    void node(DockTree& tree, uint64_t n, ImVec2 a, ImVec2 b) {
        if (n >= tree.nodes.size()) return;
        DockNode& node_ref = tree.nodes[n];
        if (node_ref.is_leaf()) return leaf(tree, n, a, b);
        if (!node_ref.is_split()) return;
        bool horizontal = node_ref.kind == DockNode::Kind::Horizontal;
        node_ref.split.rect = {{a.x, a.y}, {b.x, b.y}};
        float extent = horizontal ? b.x - a.x : b.y - a.y;
        float at = std::round((horizontal ? a.x : a.y) + extent * node_ref.split.fraction);
        ImVec2 a2 = horizontal ? ImVec2(at + 1, a.y) : ImVec2(a.x, at + 1);
        ImVec2 b1 = horizontal ? ImVec2(at, b.y) : ImVec2(b.x, at);
        float fraction_before = node_ref.split.fraction;
        (void)fraction_before;
        node(tree, 2 * n + 1, a, b1);
        node(tree, 2 * n + 2, a2, b);
        DockNode& s = tree.nodes[n];  // the vector is not resized while drawing
        // The separator, with room to grab on both sides.
        ImGuiIO& io = ImGui::GetIO();
        float grab = pt((style.separator_width + style.separator_grab) / 2);
        bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
                    (horizontal ? std::fabs(io.MousePos.x - (at + 0.5f)) <= grab && io.MousePos.y >= a.y && io.MousePos.y < b.y
                                : std::fabs(io.MousePos.y - (at + 0.5f)) <= grab && io.MousePos.x >= a.x && io.MousePos.x < b.x);
        bool mine = view.splitter.active && view.splitter.surface == surface && view.splitter.node == n;
        if (over && !view.drag.pressed && !view.splitter.active && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            view.splitter = {surface, n, true};
            mine = true;
        }
        if (mine) {
            // The pointer's last position counts even when the release came in the same frame.
            if (extent > 0) {
                float min_pane = std::min(pt(60), extent / 2);
                float p = ((horizontal ? io.MousePos.x - a.x : io.MousePos.y - a.y)) / extent;
                s.split.fraction = std::clamp(p, min_pane / extent, 1 - min_pane / extent);
            }
            if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) view.splitter.active = false;
        }
        if (over || mine) ImGui::SetMouseCursor(horizontal ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
        ImU32 line = col(over || mine ? style.separator_active : style.separator);
        const float sw = 1;  // the panes start one pixel after it
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (horizontal) dl->AddRectFilled(ImVec2(at, a.y), ImVec2(at + sw, b.y), line);
        else dl->AddRectFilled(ImVec2(a.x, at), ImVec2(b.x, at + sw), line);
    }

    void tab_menu() {
        if (view.open_menu && view.menu_at && view.menu_at->surface == surface) {
            ImGui::OpenPopup("##dock-tab-menu");
            view.open_menu = false;
        }
        if (!ImGui::BeginPopup("##dock-tab-menu")) return;
        if (view.menu_at && view.menu_at->surface == surface) {
            TabPlace at = *view.menu_at;
            const DockLayout& d = app.dock;
            bool valid = at.surface < d.surfaces.size() && d.surfaces[at.surface].has_tree() &&
                         at.node < d.surfaces[at.surface].tree.nodes.size() &&
                         d.surfaces[at.surface].tree.nodes[at.node].is_leaf() &&
                         at.index < d.surfaces[at.surface].tree.nodes[at.node].group.tabs.size();
            if (valid) {
                const Tab t = d.surfaces[at.surface].tree.nodes[at.node].group.tabs[at.index];
                auto entries = tab_menu_entries(d, in_window);
                for (size_t e = 0; e < entries.size(); ++e) {
                    ImGui::PushID(static_cast<int>(e));
                    if (ImGui::MenuItem(entries[e].label.c_str())) {
                        uint64_t w = entries[e].window;
                        if (in_window) view.ops.push_back({DockOp::Kind::Home, at});
                        else if (w == UINT64_MAX) view.ops.push_back({DockOp::Kind::NewWindow, at});
                        else view.ops.push_back({DockOp::Kind::ToWindow, at, w});
                    }
                    ImGui::PopID();
                }
                if (tab_closeable(t) && ImGui::MenuItem("Close")) view.ops.push_back({DockOp::Kind::Close, at});
            }
        }
        ImGui::EndPopup();
    }
};

void draw_surface(GuiApp& app, DockView& view, uint64_t surface, bool in_window, ImVec2 a, ImVec2 b,
                  std::vector<UiAction>& actions) {
    const SplitClock::time_point start = SplitClock::now();
    const DockStyle style = dock_style(current_palette());
    Drawer d{app, view, actions, surface, in_window, style};
    ImGui::PushID(static_cast<int>(surface));
    DockTree& tree = app.dock.surfaces[surface].tree;
    if (!tree.nodes.empty()) d.node(tree, 0, a, b);
    d.tab_menu();
    ImGui::PopID();
    view.surfaces += since(start);
}

// The zone of a leaf under the pointer: its tab bar joins, five markers join or split.
Zone zone_at(const LeafHit& l, ImVec2 p, ImVec2* marker_centre = nullptr) {
    if (p.x < l.min.x || p.x >= l.max.x || p.y < l.min.y || p.y >= l.max.y) return Zone::None;
    if (p.y < l.min.y + l.bar) return Zone::Join;
    ImVec2 c((l.min.x + l.max.x) / 2, (l.min.y + l.bar + l.max.y) / 2);
    if (marker_centre) *marker_centre = c;
    float half = pt(16), step = pt(40);
    struct M {
        float dx, dy;
        Zone z;
    };
    const M ms[] = {{0, 0, Zone::Join}, {-step, 0, Zone::Left}, {step, 0, Zone::Right}, {0, -step, Zone::Above}, {0, step, Zone::Below}};
    for (const M& m : ms)
        if (std::fabs(p.x - (c.x + m.dx)) <= half && std::fabs(p.y - (c.y + m.dy)) <= half) return m.z;
    return Zone::None;
}

void draw_drop_targets(const DockView& view, ImVec2 p) {
    const DockStyle style = dock_style(current_palette());
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    // Over every window's region, not only the main window's.
    dl->PushClipRect(ImVec2(-1e7f, -1e7f), ImVec2(1e7f, 1e7f), false);
    float half = pt(16), step = pt(40);
    for (const LeafHit& l : view.leaves) {
        ImVec2 c((l.min.x + l.max.x) / 2, (l.min.y + l.bar + l.max.y) / 2);
        Zone z = zone_at(l, p);
        if (z != Zone::None) {
            ImVec2 ha = l.min, hb = l.max;
            if (z == Zone::Left) hb.x = (l.min.x + l.max.x) / 2;
            if (z == Zone::Right) ha.x = (l.min.x + l.max.x) / 2;
            if (z == Zone::Above) hb.y = (l.min.y + l.max.y) / 2;
            if (z == Zone::Below) ha.y = (l.min.y + l.max.y) / 2;
            dl->AddRectFilled(ha, hb, col(style.drop_highlight));
        }
        const ImVec2 offs[] = {{0, 0}, {-step, 0}, {step, 0}, {0, -step}, {0, step}};
        for (ImVec2 o : offs) {
            ImVec2 mc(c.x + o.x, c.y + o.y);
            dl->AddRectFilled(ImVec2(mc.x - half, mc.y - half), ImVec2(mc.x + half, mc.y + half), pal(Pal::Raised), pt(4));
            dl->AddRect(ImVec2(mc.x - half, mc.y - half), ImVec2(mc.x + half, mc.y + half), pal(Pal::Accent), pt(4));
        }
    }
    dl->PopClipRect();
}

// The tab at a place, when the place still holds one.
std::optional<Tab> tab_at(const DockLayout& d, const TabPlace& at) {
    if (at.surface >= d.surfaces.size() || !d.surfaces[at.surface].has_tree()) return std::nullopt;
    const auto& nodes = d.surfaces[at.surface].tree.nodes;
    if (at.node >= nodes.size() || !nodes[at.node].is_leaf()) return std::nullopt;
    const auto& tabs = nodes[at.node].group.tabs;
    if (at.index >= tabs.size()) return std::nullopt;
    return tabs[at.index];
}

}  // namespace

void draw_main_dock(GuiApp& app, DockView& view, float x, float y, float w, float h, std::vector<UiAction>& actions) {
    view.building = {};
    view.surfaces = {};
    view.leaves.clear();
    ImVec2 a(x, y), b(x + w, y + h);
    DockLayout& d = app.dock;
    bool empty = d.surfaces.empty() || !d.surfaces[0].has_tree() || d.surfaces[0].tree.nodes.empty();
    if (empty) {
        ImGui::GetWindowDrawList()->AddRectFilled(a, b, pal(Pal::Panel));
        ImGui::SetCursorScreenPos(ImVec2(a.x + pt(24), a.y + pt(24)));
        ImGui::PushTextWrapPos(b.x - pt(24));
        ImGui::PushStyleColor(ImGuiCol_Text, pal(Pal::Muted));
        ImGui::TextUnformatted(kEveryTabInAWindow.data(), kEveryTabInAWindow.data() + kEveryTabInAWindow.size());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        return;
    }
    draw_surface(app, view, 0, false, a, b, actions);
}

void finish_dock_frame(GuiApp& app, DockView& view, Frame& frame, std::vector<UiAction>& actions) {
    const SplitClock::time_point start = SplitClock::now();
    const std::chrono::nanoseconds main_surface = view.surfaces;
    DockLayout& d = app.dock;
    TearOffState& st = app.tear_off;
    DockPoint main_size{static_cast<float>(frame.width), static_cast<float>(frame.height)};
    const DockPoint origin = frame.screen_pos ? DockPoint{frame.screen_pos->first, frame.screen_pos->second} : DockPoint{80, 80};
    if (view.clamp_pending) {
        for (auto& [s, p] : st.tab_windows) p = clamp_placement(p, main_size, origin);
        view.clamp_pending = false;
    }
    // The torn-off windows: each a window of its own, its contents drawn in its own region.
    prepare_windows(d, st, origin, view.shown);
    std::erase_if(view.captions, [&](const DockView::Caption& c) {
        return std::none_of(view.shown.begin(), view.shown.end(), [&](const ShownWindow& w) { return w.serial == c.serial; });
    });
    std::vector<uint64_t>& to_close = view.to_close;
    to_close.clear();
    for (const ShownWindow& w : view.shown) {
        WindowRequest request;
        request.id = w.serial;
        request.title = view.caption(d, w.surface, w.serial);
        request.x = w.placement.pos.x, request.y = w.placement.pos.y;
        request.width = w.placement.size.x, request.height = w.placement.size.y;
        request.min_width = kMinWindowWidth, request.min_height = kMinWindowHeight;
        const WindowState& ws = frame.show_window(request);
        char id[40];
        *fmt::format_to_n(id, sizeof id - 1, "##tear-off-{}", w.serial).out = '\0';
        begin_window_area(ws);
        ImGui::SetNextWindowPos(ImVec2(ws.origin_x, ws.origin_y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(ws.width, ws.height), ImGuiCond_Always);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, pal(Pal::Panel));
        if (ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoScrollWithMouse)) {
            ImVec2 a(ws.origin_x, ws.origin_y);
            draw_surface(app, view, w.surface, true, a, ImVec2(a.x + ws.width, a.y + ws.height), actions);
        }
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
        end_window_area();
        report_placement(st, w.surface, Placement{{ws.x, ws.y}, {ws.width, ws.height}});
        if (ws.close_requested) to_close.push_back(w.surface);
    }

    // A dragged tab: the drop targets while it moves, the move when it is let go.
    DockView::Drag& drag = view.drag;
    ImGuiIO& io = ImGui::GetIO();
    // Measured from the press, so that a move and the release in one frame still drag.
    if (drag.pressed && !drag.dragging) {
        ImVec2 d0(io.MousePos.x - io.MouseClickedPos[0].x, io.MousePos.y - io.MouseClickedPos[0].y);
        drag.dragging = d0.x * d0.x + d0.y * d0.y > io.MouseDragThreshold * io.MouseDragThreshold;
    }
    // The pointer over whichever window it is in: the press keeps ImGui's pointer in its own.
    const auto [view_x, view_y] = frame.pointer_in_view();
    const ImVec2 over(view_x, view_y);
    if (drag.dragging) {
        draw_drop_targets(view, over);
        const std::string& title = view.title(app, drag.tab, app.wave_open());
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        fg->PushClipRect(ImVec2(-1e7f, -1e7f), ImVec2(1e7f, 1e7f), false);
        fg->AddText(ImVec2(over.x + pt(12), over.y + pt(4)), pal(Pal::Text), title.c_str());
        fg->PopClipRect();
    }
    if (drag.pressed && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        if (drag.dragging && tab_at(d, drag.from) == drag.tab) {
            const LeafHit* hit = nullptr;
            Zone z = Zone::None;
            // Each window draws in a region of its own: the leaf that holds the point.
            for (const LeafHit& l : view.leaves) {
                Zone lz = zone_at(l, over);
                if (lz != Zone::None || (over.x >= l.min.x && over.x < l.max.x && over.y >= l.min.y && over.y < l.max.y)) {
                    hit = &l;
                    z = lz;
                }
            }
            if (hit && z != Zone::None) {
                move_tab(d, drag.from, hit->surface, hit->node, z);
            } else if (!hit || z == Zone::None) {
                bool from_window = d.surfaces[drag.from.surface].kind == Surface::Kind::Window;
                Placement p;
                if (from_window && st.tab_windows.contains(drag.from.surface)) {
                    Placement src = st.tab_windows[drag.from.surface];
                    p = {{src.pos.x + 40, src.pos.y + 40}, src.size};
                } else {
                    const auto [sx, sy] = frame.pointer_screen();
                    p = {{sx - 24, sy - 14}, {drag.leaf_size.x, drag.leaf_size.y}};
                }
                bool only_tab_of_window = from_window && all_tabs(DockLayout{{d.surfaces[drag.from.surface]}, {}}).size() == 1;
                if (!(hit && only_tab_of_window && hit->surface == drag.from.surface)) {
                    remove_tab(d, drag.from);
                    uint64_t s = add_window_surface(d, {drag.tab});
                    st.tab_windows[s] = p;
                    report_placement(st, s, p);
                    st.viewports.erase(s);
                }
            }
        }
        drag = {};
    }

    // The changes asked for while drawing, each checked against the layout as it is now.
    for (const DockOp& op : view.ops) {
        auto t = tab_at(d, op.at);
        if (!t) continue;
        switch (op.kind) {
            case DockOp::Kind::Activate: d.surfaces[op.at.surface].tree.nodes[op.at.node].group.active = op.at.index; break;
            case DockOp::Kind::Close:
                if (t->kind == TabKind::Editor) {
                    if (!app.can_close_view(t->document, t->view)) break;
                    close_view(app.editor, t->document, t->view);
                }
                remove_tab(d, op.at);
                break;
            case DockOp::Kind::Home:
                remove_tab(d, op.at);
                show_tab(d, *t);
                break;
            case DockOp::Kind::ToWindow: {
                if (op.window >= d.surfaces.size() || d.surfaces[op.window].kind != Surface::Kind::Window) break;
                remove_tab(d, op.at);
                if (op.window < d.surfaces.size() && d.surfaces[op.window].kind == Surface::Kind::Window) {
                    const auto& nodes = d.surfaces[op.window].tree.nodes;
                    for (uint64_t n = 0; n < nodes.size(); ++n)
                        if (nodes[n].is_leaf()) {
                            append_tab(d, op.window, n, *t);
                            break;
                        }
                } else {
                    show_tab(d, *t);
                }
                break;
            }
            case DockOp::Kind::NewWindow: {
                DockPoint size{640, 420};
                const auto& g = d.surfaces[op.at.surface].tree.nodes[op.at.node].group;
                if (std::isfinite(g.rect.min.x) && std::isfinite(g.rect.max.x))
                    size = {g.rect.max.x - g.rect.min.x, g.rect.max.y - g.rect.min.y};
                remove_tab(d, op.at);
                uint64_t s = add_window_surface(d, {*t});
                // At the pointer, as a tab dragged out of its leaf.
                const auto [sx, sy] = frame.pointer_screen();
                report_placement(st, s, Placement{{sx - 24, sy - 14}, size});
                st.viewports.erase(s);
                break;
            }
        }
    }
    view.ops.clear();
    for (uint64_t s : to_close) {
        bring_window_back(d, s);
        st.viewports.erase(s);
    }
    DockFrameSplit& b = view.building;
    b.windows = since(start) - (view.surfaces - main_surface);
    b.layout = view.surfaces - b.tab_bars - b.bodies;
    view.split = b;
}

}  // namespace vexa::gui
