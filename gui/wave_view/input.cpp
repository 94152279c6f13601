#include "gui/wave_view/input.h"

#include <algorithm>
#include <cmath>

#include "gui/wave_view/derived.h"
#include "gui/wave_view/draw.h"
#include "gui/wave_view/group.h"
#include "gui/wave_view/expr_editor.h"
#include "gui/wave_view/marks.h"
#include "gui/wave_view/search.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

void apply_wave_input(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, const WaveInput& in,
                      WaveFrameOut& out) {
    if (in.canvas_hovered && in.pointer && std::isfinite(in.pointer->x) && std::isfinite(in.pointer->y)) {
        const double x = in.pointer->x - g.canvas_edge;
        if (in.zoom_factor != 1.0f && in.zoom_factor > 0 && std::isfinite(in.zoom_factor)) {
            const double old = view.ticks_per_pixel;
            const double now = std::clamp(old / in.zoom_factor, kMinTicksPerPixel, kMaxTicksPerPixel);
            view.ticks_per_pixel = now;
            view.view_start += x * (old - now);
        }
        if (in.scroll_x != 0 && std::isfinite(in.scroll_x)) view.view_start -= in.scroll_x * view.ticks_per_pixel;
        if (in.scroll_y != 0 && std::isfinite(in.scroll_y)) view.scroll_y -= in.scroll_y;
    } else if (in.columns_hovered && in.scroll_y != 0 && std::isfinite(in.scroll_y)) {
        view.scroll_y -= in.scroll_y;
    }
    if (in.canvas_dragged && std::isfinite(in.drag_delta.x) && std::isfinite(in.drag_delta.y)) {
        view.view_start -= in.drag_delta.x * view.ticks_per_pixel;
        view.scroll_y -= in.drag_delta.y;
        out.pointer = PointerShape::Hand;
    }
    if (in.canvas_click && std::isfinite(in.canvas_click->x) && std::isfinite(in.canvas_click->y))
        place_cursor(view, model, g, *in.canvas_click, in.shift);
    const float tab_width = g.right - g.left;
    for (int s = 0; s < 2; ++s) {
        if (in.splitter_active[s]) out.pointer = PointerShape::ResizeHorizontal;
        if (in.splitter_drag[s] == 0 || !std::isfinite(in.splitter_drag[s])) continue;
        float& w = s == 0 ? view.name_width : view.value_width;
        // Where 60 % of the tab is under 60 px, 60 px holds.
        w = std::max(std::min(w + in.splitter_drag[s], 0.6f * tab_width), 60.0f);
    }
}

void zoom_about_cursor(WaveView& view, double factor) {
    double x = 0.5 * view.canvas_width;
    if (view.cursor) {
        const double cx = (static_cast<double>(*view.cursor) - view.view_start) / view.ticks_per_pixel;
        if (cx >= 0 && cx <= view.canvas_width) x = cx;
    }
    const double anchor = view.view_start + x * view.ticks_per_pixel;
    view.ticks_per_pixel = std::clamp(view.ticks_per_pixel * factor, kMinTicksPerPixel, kMaxTicksPerPixel);
    view.view_start = anchor - view.ticks_per_pixel * x;
}

namespace {

void cursor_to_change(WaveView& view, const wave::WaveModel& model, bool forward) {
    if (!view.focus_row || *view.focus_row >= view.rows.size()) return;
    ensure_row_traces(view, model, *view.focus_row, *view.focus_row + 1);
    const wave::Trace* t = row_trace(view, model, *view.focus_row);
    if (!t) return;
    const uint64_t c = view.cursor.value_or(0);
    if (forward) {
        auto at = wave::trace_index_at(*t, c);
        const uint64_t i = at ? *at + 1 : 0;
        if (i >= wave::trace_len(*t)) return;
        view.cursor = wave::trace_time_at(*t, i);
    } else {
        if (c == 0) return;
        auto at = wave::trace_index_at(*t, c - 1);
        if (!at) return;
        view.cursor = wave::trace_time_at(*t, *at);
    }
    centre_on(view, *view.cursor);
}

}  // namespace

bool run_wave_command(WaveView& view, const wave::WaveModel* model, CommandId id) {
    const uint64_t n = view.rows.size();
    using C = CommandId;
    switch (id) {
        case C::RemoveSelectedSignal: remove_picked_rows(view); return true;
        case C::RemoveAllSignals:
            view.rows.clear();
            view.focus_row.reset();
            view.picked.clear();
            return true;
        case C::InsertDivider: {
            const uint64_t at = view.focus_row && *view.focus_row < n ? *view.focus_row : n;
            insert_divider_above(view, at);
            return true;
        }
        case C::ZoomToFit:
            view.end_time = 0;
            view.fit_pending = true;
            return true;
        case C::ZoomIn: zoom_about_cursor(view, 0.5); return true;
        case C::ZoomOut: zoom_about_cursor(view, 2.0); return true;
        case C::PanLeft: view.view_start -= 0.1 * view.canvas_width * view.ticks_per_pixel; return true;
        case C::PanRight: view.view_start += 0.1 * view.canvas_width * view.ticks_per_pixel; return true;
        case C::SelectSignalAbove:
            if (n == 0) return true;
            view.focus_row = view.focus_row ? std::min<uint64_t>(*view.focus_row == 0 ? 0 : *view.focus_row - 1, n - 1) : 0;
            return true;
        case C::SelectSignalBelow:
            if (n == 0) return true;
            view.focus_row = view.focus_row ? std::min<uint64_t>(*view.focus_row + 1, n - 1) : 0;
            return true;
        case C::CursorPrevChange:
        case C::CursorNextChange:
            if (model) cursor_to_change(view, *model, id == C::CursorNextChange);
            return true;
        case C::AddMarker: add_marker(view); return true;
        case C::CursorPrevMarker: cursor_to_marker(view, false); return true;
        case C::CursorNextMarker: cursor_to_marker(view, true); return true;
        case C::ClearMarkers: clear_markers(view); return true;
        case C::FindValue:
            view.search_open = true;
            view.search_focus = true;
            return true;
        case C::AddExpression:
            if (model) open_new_expression(view, *model);
            return true;
        case C::FindNextValue:
        case C::FindPrevValue:
            if (model) search_value(view, *model, id == C::FindNextValue);
            return true;
        default: return false;
    }
}

}  // namespace vexa::gui
