#include "gui/wave_view/wave_view.h"

#include <algorithm>

#include "platform/check.h"
#include "wave/paths.h"

namespace vexa::gui {

WaveView new_wave_view() { return WaveView{}; }

void forget_model_caches(WaveView& view) {
    view.derived_traces.clear();
    view.analog_range_cache.clear();
    view.analog_block_cache.clear();
    view.time_samples.clear();
    view.search_job.reset();
}

void reset_wave_view(WaveView& view) {
    WaveView fresh = new_wave_view();
    fresh.name_width = view.name_width;
    fresh.value_width = view.value_width;
    view = std::move(fresh);
}

uint64_t add_signal_row(WaveView& view, const wave::WaveModel& model, uint32_t var) {
    VEXA_CHECK(var < model.vars.size(), "a signal row of a variable the model lacks");
    for (uint64_t i = 0; i < view.rows.size(); ++i)
        if (view.rows[i].var == var && !view.rows[i].bit) return i;
    WaveRow row;
    row.label = wave::signal_path(model, var);
    row.var = var;
    row.radix = wave::radix_for_type(model.vars[var].type).value_or(wave::Radix::of(wave::RadixKind::Hex));
    view.rows.push_back(std::move(row));
    view.focus_row = view.rows.size() - 1;
    return view.rows.size() - 1;
}

void add_scope_row(WaveView& view, const wave::WaveModel& model, uint32_t scope) {
    for (const WaveRow& r : view.rows)
        if (r.scope == scope) return;
    WaveRow row;
    row.label = wave::scope_path(model, scope);
    row.scope = scope;
    view.rows.push_back(std::move(row));
    view.focus_row = view.rows.size() - 1;
}

std::vector<uint64_t> picked_rows(const WaveView& view) {
    std::vector<uint64_t> out;
    for (uint64_t i : view.picked)
        if (i < view.rows.size()) out.push_back(i);
    if (view.focus_row && *view.focus_row < view.rows.size()) out.push_back(*view.focus_row);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

uint64_t subtree_end(const std::vector<WaveRow>& rows, uint64_t i) {
    uint64_t e = i + 1;
    while (e < rows.size() && rows[e].depth > rows[i].depth) ++e;
    return e;
}

void remove_picked_rows(WaveView& view) {
    const std::vector<uint64_t> p = picked_rows(view);
    if (p.empty()) return;
    for (auto it = p.rbegin(); it != p.rend(); ++it) {
        if (*it >= view.rows.size()) continue;
        const uint64_t e = subtree_end(view.rows, *it);
        view.rows.erase(view.rows.begin() + static_cast<std::ptrdiff_t>(*it),
                        view.rows.begin() + static_cast<std::ptrdiff_t>(e));
    }
    view.picked.clear();
    if (view.rows.empty())
        view.focus_row.reset();
    else
        view.focus_row = std::min<uint64_t>(p.front(), view.rows.size() - 1);
}

void toggle_row_open(WaveView& view, uint64_t row) {
    VEXA_CHECK(row < view.rows.size(), "toggle of a row past the end");
    auto begin = view.rows.begin() + static_cast<std::ptrdiff_t>(row) + 1;
    if (view.rows[row].open) {
        const uint64_t e = subtree_end(view.rows, row);
        const uint64_t taken = e - row - 1;
        std::vector<WaveRow> members(std::make_move_iterator(begin),
                                     std::make_move_iterator(view.rows.begin() + static_cast<std::ptrdiff_t>(e)));
        view.rows.erase(begin, view.rows.begin() + static_cast<std::ptrdiff_t>(e));
        view.rows[row].folded_rows = std::move(members);
        view.rows[row].open = false;
        if (view.focus_row) {
            if (*view.focus_row > row && *view.focus_row < e) view.focus_row = row;
            else if (*view.focus_row >= e) *view.focus_row -= taken;
        }
    } else {
        std::vector<WaveRow> members = std::move(view.rows[row].folded_rows);
        view.rows[row].folded_rows.clear();
        const uint64_t n = members.size();
        view.rows.insert(begin, std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
        view.rows[row].open = true;
        if (view.focus_row && *view.focus_row > row) *view.focus_row += n;
    }
    view.picked.clear();
}

std::vector<ScopeChild> scope_children(const wave::WaveModel& model, uint32_t scope) {
    std::vector<std::pair<uint32_t, ScopeChild>> keyed;
    for (uint32_t v : model.scopes[scope].vars) keyed.push_back({v, ScopeChild{ScopeChild::Kind::Signal, v}});
    for (uint32_t c : model.scopes[scope].children)
        if (auto k = wave::first_signal_in_subtree(model, c)) keyed.push_back({*k, ScopeChild{ScopeChild::Kind::Scope, c}});
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ScopeChild> out;
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

void rebind_rows(std::vector<WaveRow>& rows, const wave::WaveModel& model) {
    // Depth first without recursion: closed groups nest their members.
    std::vector<std::vector<WaveRow>*> todo{&rows};
    while (!todo.empty()) {
        std::vector<WaveRow>* list = todo.back();
        todo.pop_back();
        for (WaveRow& r : *list) {
            if (!r.folded_rows.empty()) todo.push_back(&r.folded_rows);
            if (r.is_group || r.is_divider || r.is_expression) continue;
            r.var = wave::find_signal_by_path(model, r.label);
            r.scope.reset();
            if (!r.var)
                if (auto s = wave::find_scope_by_path(model, r.label); s && wave::scope_is_composite(model, *s))
                    r.scope = s;
        }
    }
}

bool is_package_scope(const wave::WaveModel& model, uint32_t scope) {
    const wave::WaveScope& s = model.scopes[scope];
    if (s.kind == "package") return true;
    if (s.parent != 0u) return false;
    std::string lower = s.name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower.ends_with("pkg") || lower.ends_with("_pack") || lower.ends_with("_package");
}

std::vector<uint32_t> plain_child_scopes(const wave::WaveModel& model, uint32_t scope) {
    std::vector<uint32_t> out;
    for (uint32_t c : model.scopes[scope].children)
        if (!wave::scope_is_composite(model, c)) out.push_back(c);
    return out;
}

}  // namespace vexa::gui

namespace vexa::gui {

std::optional<TraceKey> row_trace_key(const WaveRow& row) {
    if (row.is_expression) return TraceKey{TraceKey::Kind::Expression, row.label, 0, 0};
    if (row.is_group || row.is_divider) return std::nullopt;
    if (row.scope) return TraceKey{TraceKey::Kind::Scope, {}, *row.scope, 0};
    if (row.var && row.bit) return TraceKey{TraceKey::Kind::Bit, {}, *row.var, *row.bit};
    return std::nullopt;
}

const wave::Trace* row_trace(const WaveView& view, const wave::WaveModel& model, uint64_t row) {
    if (row >= view.rows.size()) return nullptr;
    const WaveRow& r = view.rows[row];
    if (auto key = row_trace_key(r)) {
        auto it = view.derived_traces.find(*key);
        if (it == view.derived_traces.end() || it->second.error) return nullptr;
        return &it->second.trace;
    }
    if (r.is_group || r.is_divider || !r.var || *r.var >= model.vars.size()) return nullptr;
    return &model.traces[model.vars[*r.var].trace];
}

}  // namespace vexa::gui
