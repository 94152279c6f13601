#include "gui/wave_view/tree.h"

#include <algorithm>
#include <cmath>

#include "gui/wave_view/expr_editor.h"
#include "wave/format.h"
#include "wave/paths.h"

namespace vexa::gui {

bool row_expandable(const WaveRow& row, const wave::WaveModel& model) {
    if (row.is_group || row.scope) return true;
    if (!row.var || row.bit || *row.var >= model.vars.size()) return false;
    const wave::Trace& t = model.traces[model.vars[*row.var].trace];
    return t.kind == wave::TraceKind::Logic && t.width >= 2;
}

void pick_row(WaveView& view, uint64_t i, bool ctrl, bool shift) {
    if (ctrl) {
        if (view.focus_row && *view.focus_row != i) view.picked.insert(*view.focus_row);
        if (!view.picked.erase(i)) view.picked.insert(i);
    } else if (shift && view.focus_row) {
        const uint64_t a = std::min(*view.focus_row, i), b = std::max(*view.focus_row, i);
        view.picked.clear();
        for (uint64_t k = a; k <= b; ++k) view.picked.insert(k);
    } else {
        view.picked.clear();
    }
    view.focus_row = i;
}

void toggle_open_row(WaveView& view, const wave::WaveModel& model, uint64_t r) {
    if (r >= view.rows.size()) return;
    WaveRow& row = view.rows[r];
    if (row.is_group) {
        toggle_row_open(view, r);
        return;
    }
    if (!row_expandable(row, model)) return;
    const uint64_t e = subtree_end(view.rows, r);
    if (row.open) {
        const uint64_t taken = e - r - 1;
        view.rows.erase(view.rows.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                        view.rows.begin() + static_cast<std::ptrdiff_t>(e));
        view.rows[r].open = false;
        if (view.focus_row) {
            if (*view.focus_row > r && *view.focus_row < e) view.focus_row = r;
            else if (*view.focus_row >= e) *view.focus_row -= taken;
        }
        return;
    }
    if (row.depth == 255) return;
    std::vector<WaveRow> made;
    const uint8_t depth = static_cast<uint8_t>(row.depth + 1);
    if (row.scope) {
        for (const ScopeChild& c : scope_children(model, *row.scope)) {
            WaveRow n;
            n.depth = depth;
            if (c.kind == ScopeChild::Kind::Scope) {
                n.label = wave::scope_path(model, c.index);
                n.scope = c.index;
            } else {
                n.label = wave::signal_path(model, c.index);
                n.var = c.index;
                n.radix = wave::radix_for_type(model.vars[c.index].type).value_or(wave::Radix::of(wave::RadixKind::Hex));
            }
            made.push_back(std::move(n));
        }
    } else {
        const uint32_t width = model.traces[model.vars[*row.var].trace].width;
        for (uint32_t k = 0; k < width; ++k) {
            WaveRow n;
            n.label = row.label;
            n.var = row.var;
            n.bit = k;
            n.color = row.color;
            n.radix = wave::Radix::of(wave::RadixKind::Binary);
            n.depth = depth;
            made.push_back(std::move(n));
        }
    }
    const uint64_t count = made.size();
    view.rows[r].open = true;
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::make_move_iterator(made.begin()),
                     std::make_move_iterator(made.end()));
    if (view.focus_row && *view.focus_row > r) *view.focus_row += count;
}

uint64_t drop_slot(const WaveView& view, float y) {
    const auto& tops = view.row_tops;
    if (tops.size() < 2) return 0;
    uint64_t best = 0;
    float best_d = std::fabs(tops[0] - y);
    for (uint64_t k = 1; k < tops.size(); ++k) {
        const float d = std::fabs(tops[k] - y);
        if (d < best_d) best = k, best_d = d;
    }
    return std::min<uint64_t>(best, view.rows.size());
}

void finish_row_drag(WaveView& view, uint64_t slot) {
    if (!view.dragged_row) return;
    const uint64_t d = *view.dragged_row;
    view.dragged_row.reset();
    if (d >= view.rows.size()) return;
    const uint64_t e = subtree_end(view.rows, d);
    if (slot >= d && slot <= e) return;
    std::vector<WaveRow> moved(std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(d)),
                               std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(e)));
    view.rows.erase(view.rows.begin() + static_cast<std::ptrdiff_t>(d), view.rows.begin() + static_cast<std::ptrdiff_t>(e));
    if (slot > d) slot -= e - d;
    view.rows.insert(view.rows.begin() + static_cast<std::ptrdiff_t>(slot), std::make_move_iterator(moved.begin()),
                     std::make_move_iterator(moved.end()));
    view.focus_row = slot;
}

void apply_row_requests(WaveView& view, const wave::WaveModel& model, const RowMenuRequests& q) {
    if (q.remove) {
        view.focus_row = *q.remove;
        remove_picked_rows(view);
    }
    if (q.insert_divider) insert_divider_above(view, *q.insert_divider);
    if (q.toggle_open) toggle_open_row(view, model, *q.toggle_open);
    if (q.group_picked) group_picked_rows(view);
    if (q.ungroup) ungroup_row(view, *q.ungroup);
    if (q.edit_expression) open_expression_editor(view, *q.edit_expression);
}

}  // namespace vexa::gui
