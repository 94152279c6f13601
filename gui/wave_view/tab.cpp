// The toolkit side of the Waves tab: the canvas, splitters, names column, badges and menus as
// ImGui widgets; everything they decide goes through the view's own operations.
#include "gui/wave_view/tab.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/look/theme.h"
#include "gui/toolkit/hooks.h"
#include "gui/toolkit/painter.h"
#include "gui/wave_view/analog.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/marks.h"
#include "gui/wave_view/expr_editor.h"
#include "gui/wave_view/menu.h"
#include "gui/wave_view/search_bar.h"
#include "gui/wave_view/tree.h"
#include "wave/format.h"

namespace vexa::gui {

namespace {

void note_item(const char* label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    note_labelled_item(label, a.x, a.y, b.x, b.y);
    capture_text(label);
}

bool entry(const char* label, bool selected, bool keep_open) {
    const bool clicked =
        ImGui::Selectable(label, selected, keep_open ? ImGuiSelectableFlags_DontClosePopups : ImGuiSelectableFlags_None);
    note_item(label);
    return clicked;
}

bool submenu(const std::string& title) {
    const bool open = ImGui::BeginMenu(title.c_str());
    note_item(title.c_str());
    return open;
}

void format_menu(WaveRow& row, uint32_t width, std::string_view type) {
    for (wave::RadixKind k : plain_radixes()) {
        const wave::Radix r = wave::Radix::of(k);
        if (entry(wave::radix_label(r).c_str(), row.radix.kind == k, false)) row.radix = r;
    }
    const std::optional<wave::Radix> implied = wave::radix_for_type(type);
    const bool was_fixed = row.radix.kind == wave::RadixKind::Fixed;
    if (submenu(submenu_title("Fixed point", was_fixed))) {
        auto [sig, frac] = fixed_point_working(row.radix, implied);
        bool apply = false;
        if (!was_fixed) {
            apply |= ImGui::Button("Use fixed point");
            note_item("Use fixed point");
        }
        if (ImGui::RadioButton("Signed", sig) && !sig) sig = true, apply = true;
        note_item("Signed");
        if (ImGui::RadioButton("Unsigned", !sig) && sig) sig = false, apply = true;
        note_item("Unsigned");
        ImGui::TextUnformatted("Fraction bits");
        ImGui::SameLine();
        auto [lo, hi] = fraction_bits_range(width);
        int f = frac;
        if (ImGui::DragInt("##fraction", &f, 0.25f, lo, hi)) apply = true;
        if (apply) row.radix = wave::Radix::fixed(sig, static_cast<int16_t>(std::clamp(f, lo, hi)));
        ImGui::EndMenu();
    }
    const bool was_float = row.radix.kind == wave::RadixKind::Float;
    if (submenu(submenu_title("Floating point", was_float))) {
        int e = float_working_width(row.radix, implied, width);
        bool apply = false;
        if (!was_float) {
            apply |= ImGui::Button("Use floating point");
            note_item("Use floating point");
        }
        const std::pair<const char*, int> sizes[3] = {{"Half (16 bits)", 5}, {"Single (32 bits)", 8}, {"Double (64 bits)", 11}};
        for (auto [label, v] : sizes)
            if (entry(label, e == v, true) && e != v) e = v, apply = true;
        ImGui::TextUnformatted("Exponent bits");
        ImGui::SameLine();
        auto [lo, hi] = exponent_bits_range(width);
        if (ImGui::DragInt("##exponent", &e, 0.25f, lo, hi)) apply = true;
        if (apply) row.radix = wave::Radix::floating(static_cast<uint8_t>(std::clamp(e, lo, hi)));
        ImGui::EndMenu();
    }
}

void analog_menu(WaveRow& row) {
    const int mode = row.analog ? 1 + static_cast<int>(row.analog->style) : 0;
    const char* labels[3] = {"Off (digital)", "Steps", "Lines between changes"};
    for (int m = 0; m < 3; ++m) {
        if (ImGui::RadioButton(labels[m], mode == m) && mode != m)
            set_analog_mode(row.analog, row.height,
                            m == 0 ? std::nullopt : std::optional(static_cast<AnalogStyle>(m - 1)));
        note_item(labels[m]);
    }
    if (!row.analog) return;
    ImGui::Separator();
    ImGui::TextUnformatted("Height (rows)");
    ImGui::SameLine();
    int h = std::max<int>(row.height, 1);
    if (ImGui::DragInt("##height", &h, 0.25f, 1, 12)) row.height = static_cast<uint8_t>(std::clamp(h, 1, 12));
    ImGui::Separator();
    ImGui::TextUnformatted("Range");
    const std::pair<const char*, AnalogRange> ranges[3] = {
        {"The whole signal's", AnalogRange::Whole}, {"What is shown", AnalogRange::Shown}, {"Fixed", AnalogRange::Fixed}};
    for (auto [label, r] : ranges)
        if (entry(label, row.analog->range == r, true)) set_analog_range(*row.analog, r);
    if (row.analog->range == AnalogRange::Fixed) {
        ImGui::TextUnformatted("from");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(90);
        ImGui::DragScalar("##min", ImGuiDataType_Double, &row.analog->min, 0.1f);
        ImGui::SameLine();
        ImGui::TextUnformatted("to");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(90);
        ImGui::DragScalar("##max", ImGuiDataType_Double, &row.analog->max, 0.1f);
    }
}

void color_menu(WaveRow& row) {
    if (entry("Default", !row.color, false)) row.color.reset();
    const auto& named = named_colors();
    for (size_t i = 0; i < named.size(); ++i) {
        const auto& c = named[i];
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(c.rgb[0], c.rgb[1], c.rgb[2], 255));
        const bool hit = entry(c.name, named_color_index(row.color) == i, false);
        ImGui::PopStyleColor();
        if (hit) row.color = c.rgb;
    }
}

void row_menu(WaveView& view, const wave::WaveModel& model, uint64_t r, RowMenuRequests& q) {
    view.focus_row = r;
    for (const RowMenuEntry& e : row_menu_entries(view, model, r)) {
        WaveRow& row = view.rows[r];
        switch (e.action) {
            case RowMenuAction::NameField: {
                ImGui::TextUnformatted(e.label.c_str());
                char buf[256];
                const size_t n = std::min(row.label.size(), sizeof buf - 1);
                std::copy_n(row.label.data(), n, buf);
                buf[n] = 0;
                if (ImGui::InputText("##label", buf, sizeof buf)) row.label = buf;
                break;
            }
            case RowMenuAction::Formats: {
                const wave::Trace* t = row_menu_trace(view, model, r);
                const std::string type = row.var && !row.is_expression ? model.vars[*row.var].type : std::string();
                format_menu(row, t ? t->width : 0, type);
                break;
            }
            case RowMenuAction::Analog:
                if (submenu(e.label)) {
                    analog_menu(row);
                    ImGui::EndMenu();
                }
                break;
            case RowMenuAction::Color:
                if (submenu(e.label)) {
                    color_menu(row);
                    ImGui::EndMenu();
                }
                break;
            default:
                if (entry(e.label.c_str(), false, false)) {
                    switch (e.action) {
                        case RowMenuAction::ToggleOpen: q.toggle_open = r; break;
                        case RowMenuAction::ChangeExpression: q.edit_expression = r; break;
                        case RowMenuAction::Ungroup: q.ungroup = r; break;
                        case RowMenuAction::Group: q.group_picked = true; break;
                        case RowMenuAction::CopyPath: ImGui::SetClipboardText(row.label.c_str()); break;
                        case RowMenuAction::InsertDivider: q.insert_divider = r; break;
                        case RowMenuAction::Remove: q.remove = r; break;
                        default: break;
                    }
                }
        }
        if (e.separator_after) ImGui::Separator();
    }
}

WaveInput canvas_input(const WaveView& view, WavesTabState& tab, const WaveGeometry& g) {
    ImGuiIO& io = ImGui::GetIO();
    WaveInput in;
    if (ImGui::IsMousePosValid()) in.pointer = Vec2{io.MousePos.x, io.MousePos.y};
    in.shift = io.KeyShift, in.ctrl = io.KeyCtrl, in.alt = io.KeyAlt;
    // Splitters first: where they overlap a column they take the pointer.
    const float edges[2] = {g.names_edge, g.canvas_edge};
    for (int s = 0; s < 2; ++s) {
        ImGui::SetCursorScreenPos(ImVec2(edges[s] - 3, g.top));
        ImGui::PushID(s);
        ImGui::InvisibleButton("splitter", ImVec2(6, std::max(g.bottom - g.top, 1.0f)));
        ImGui::PopID();
        in.splitter_active[s] = ImGui::IsItemHovered() || ImGui::IsItemActive();
        if (ImGui::IsItemActive()) in.splitter_drag[s] = io.MouseDelta.x;
    }
    ImGui::SetCursorScreenPos(ImVec2(g.canvas_edge, g.top));
    ImGui::InvisibleButton("canvas", ImVec2(std::max(g.raw_width, 1.0f), std::max(g.bottom - g.top, 1.0f)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    in.canvas_hovered = ImGui::IsItemHovered();
    if (!in.canvas_hovered && in.pointer && ImGui::IsWindowHovered() && in.pointer->x >= g.left &&
        in.pointer->x < g.canvas_edge && in.pointer->y >= g.rows_top && in.pointer->y < g.bottom) {
        in.columns_hovered = true;
        in.scroll_y = io.MouseWheel * 48;
    }
    if (in.canvas_hovered) {
        if (io.KeyCtrl && io.MouseWheel != 0)
            in.zoom_factor = std::pow(1.25f, io.MouseWheel);
        else if (io.KeyShift && io.MouseWheel != 0)
            in.scroll_x = io.MouseWheel * 48;
        else
            in.scroll_y = io.MouseWheel * 48;
        if (io.MouseWheelH != 0) in.scroll_x += io.MouseWheelH * 48;
    }
    if (ImGui::IsItemActivated() && in.pointer) {
        tab.press = in.pointer;
        tab.press_shift = io.KeyShift;
    }
    // The press's own frame carries the move to the press: no pan from it.
    if (ImGui::IsItemActive() && !ImGui::IsItemActivated() && (io.MouseDown[0] || io.MouseDown[2])) {
        in.canvas_dragged = io.MouseDelta.x != 0 || io.MouseDelta.y != 0;
        in.drag_delta = {io.MouseDelta.x, io.MouseDelta.y};
    }
    if (ImGui::IsItemDeactivated() && tab.press && io.MouseReleased[0]) {
        if (in.pointer && std::hypot(in.pointer->x - tab.press->x, in.pointer->y - tab.press->y) < 4)
            in.canvas_click = *tab.press;
        in.shift = in.shift || tab.press_shift;
        tab.press.reset();
    }
    (void)view;
    return in;
}

void names_column(WaveView& view, WavesTabState& tab, const wave::WaveModel& model, const WaveGeometry& g,
                  const ThemePalette& pal) {
    ImGuiIO& io = ImGui::GetIO();
    RowMenuRequests q;
    for (uint64_t i = g.first_row; i < g.end_row && i < view.rows.size(); ++i) {
        const float top = std::max(g.rows_top + view.row_tops[i] - view.scroll_y, g.rows_top);
        const float bottom = std::min(g.rows_top + view.row_tops[i + 1] - view.scroll_y, g.bottom);
        if (bottom <= top) continue;
        ImGui::SetCursorScreenPos(ImVec2(g.left, top));
        ImGui::PushID("row-name");
        ImGui::PushID(static_cast<int>(i));
        ImGui::InvisibleButton("row", ImVec2(std::max(std::min(g.names_edge, g.right) - g.left, 1.0f), bottom - top));
        if (ImGui::IsItemHovered() && !view.dragged_row && tab.tips) ImGui::SetTooltip("%s", view.rows[i].label.c_str());
        const bool clicked = ImGui::IsItemClicked(ImGuiMouseButton_Left) || ImGui::IsItemDeactivated();
        if (ImGui::IsItemActivated()) tab.row_ctrl = io.KeyCtrl, tab.row_shift = io.KeyShift;
        if (ImGui::IsItemDeactivated() && !view.dragged_row) {
            pick_row(view, i, io.KeyCtrl || tab.row_ctrl, io.KeyShift || tab.row_shift);
            const bool in_triangle = io.MousePos.x < g.left + 6 + 16 + 14.0f * view.rows[i].depth;
            if (row_expandable(view.rows[i], model) && in_triangle) q.toggle_open = i;
        }
        if (clicked && ImGui::IsMouseDoubleClicked(0) && row_expandable(view.rows[i], model)) q.toggle_open = i;
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(0) && !view.dragged_row) {
            view.focus_row = i;
            view.dragged_row = i;
        }
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
            tab.menu_row = i;
            ImGui::OpenPopup("row-menu");
        }
        if (tab.menu_row == i && ImGui::BeginPopup("row-menu")) {
            row_menu(view, model, i, q);
            ImGui::EndPopup();
        }
        ImGui::PopID();
        ImGui::PopID();
    }
    apply_row_requests(view, model, q);
    if (view.dragged_row && ImGui::IsMousePosValid()) {
        const uint64_t slot = drop_slot(view, io.MousePos.y - g.rows_top + view.scroll_y);
        if (io.MouseDown[0]) {
            const float y = g.rows_top + view.row_tops[std::min<size_t>(slot, view.row_tops.size() - 1)] - view.scroll_y;
            ImGui::GetWindowDrawList()->AddLine(ImVec2(g.left, y), ImVec2(g.names_edge, y), packed(pal.colors[12]), 2.0f);
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        } else {
            finish_row_drag(view, slot);
        }
    }
}

void marker_badges(WaveView& view, WavesTabState& tab, const wave::WaveModel& model, const WaveGeometry& g) {
    ImGuiIO& io = ImGui::GetIO();
    std::optional<uint64_t> remove;
    for (const MarkerBadge& b : tab.badges) {
        if (b.marker >= view.markers.size()) continue;
        ImGui::SetCursorScreenPos(ImVec2(b.min.x, b.min.y));
        ImGui::PushID("marker");
        ImGui::PushID(static_cast<int>(b.marker));
        ImGui::InvisibleButton("badge", ImVec2(std::max(b.max.x - b.min.x, 1.0f), std::max(b.max.y - b.min.y, 1.0f)));
        Marker& m = view.markers[b.marker];
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(0)) {
            uint64_t t = time_at_x(view, g, io.MousePos.x);
            if (view.focus_row && *view.focus_row < view.rows.size())
                if (auto e = nearest_edge(view, model, *view.focus_row, t)) t = *e;
            m.time = t;
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        } else if (ImGui::IsItemHovered()) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (tab.tips) ImGui::SetTooltip("%s", b.tooltip.c_str());
        }
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) view.cursor = m.time;
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
            tab.marker_menu = b.marker;
            ImGui::OpenPopup("marker-menu");
        }
        if (tab.marker_menu == b.marker && ImGui::BeginPopup("marker-menu")) {
            ImGui::TextUnformatted("Name");
            char buf[256];
            const size_t n = std::min(m.name.size(), sizeof buf - 1);
            std::copy_n(m.name.data(), n, buf);
            buf[n] = 0;
            if (ImGui::InputText("##name", buf, sizeof buf)) m.name = buf;
            ImGui::Separator();
            if (ImGui::Button("Cursor here")) {
                view.cursor = m.time;
                ImGui::CloseCurrentPopup();
            }
            note_item("Cursor here");
            if (ImGui::Button("Remove marker")) {
                remove = b.marker;
                ImGui::CloseCurrentPopup();
            }
            note_item("Remove marker");
            ImGui::EndPopup();
        }
        ImGui::PopID();
        ImGui::PopID();
    }
    if (remove && *remove < view.markers.size())
        view.markers.erase(view.markers.begin() + static_cast<std::ptrdiff_t>(*remove));
}

}  // namespace

WavesTabOut draw_waves_tab(WaveView& view, WavesTabState& tab, const wave::WaveModel& model,
                           uint64_t frame_number) {
    const ImVec2 at = ImGui::GetCursorScreenPos(), avail = ImGui::GetContentRegionAvail();
    const WaveArea area{at.x, at.y, at.x + std::max(avail.x, 1.0f), at.y + std::max(avail.y, 1.0f)};
    const ThemePalette& pal = current_palette();
    // The area moved (a panel opened or closed): one more frame draws it settled.
    const bool moved = area.x0 != view.last_area.x0 || area.y0 != view.last_area.y0 || area.x1 != view.last_area.x1 ||
                       area.y1 != view.last_area.y1;
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    const auto now_view = std::tuple(view.view_start, view.ticks_per_pixel, view.scroll_y, static_cast<uint64_t>(view.rows.size()));
    if (delta.x != 0 || delta.y != 0) tab.tip_view = now_view;
    tab.tips = tab.tip_view == now_view;
    ImGui::PushID("waves");
    const WaveInput in = canvas_input(view, tab, wave_geometry(view, area));
    WaveFrameOut out;
    auto painter = make_draw_list_painter(ImGui::GetWindowDrawList());
    draw_waves_frame(view, model, area, in, *painter, pal, frame_number, out);
    for (const LabelledItem& it : out.items) note_labelled_item(it.label, it.min.x, it.min.y, it.max.x, it.max.y);
    names_column(view, tab, model, out.geometry, pal);
    tab.badges = out.badges;
    marker_badges(view, tab, model, out.geometry);
    draw_search_bar(view, model, out.geometry, pal);
    draw_expr_editor(view, model, out.geometry, pal);
    if (out.pointer == PointerShape::Hand) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (out.pointer == PointerShape::ResizeHorizontal) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    ImGui::PopID();
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(area.x1 - area.x0, area.y1 - area.y0));
    return {out.more_frames || moved, area, out.geometry.canvas_edge};
}

}  // namespace vexa::gui
