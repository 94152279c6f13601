#include "gui/wave_view/derived.h"

#include <algorithm>

#include "gui/wave_view/lookups.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

namespace {

uint64_t stored_len(const wave::Trace& t) { return t.paged ? wave::paged_len(*t.paged) : 0; }

// Calls f(time, value) for the changes first..end-1 of a trace, stored pages page by page.
template <class F>
void visit_changes(const wave::Trace& t, uint64_t first, uint64_t end, F&& f) {
    const uint64_t stored = stored_len(t);
    if (first < std::min(end, stored)) wave::for_each_change(*t.paged, first, std::min(end, stored),
                              [&](uint64_t time, const wave::TraceValue& v) { f(time, v); });
    for (uint64_t i = std::max(first, stored); i < end; ++i) f(wave::trace_time_at(t, i), wave::trace_value_at(t, i));
}

}  // namespace

DerivedTrace expression_row_trace(const wave::WaveModel& model, const TraceKey& key) {
    DerivedTrace d;
    switch (key.kind) {
        case TraceKey::Kind::Bit:
            d.sources.push_back(model.vars[key.index].trace);
            d.trace = wave::Trace(wave::TraceKind::Logic, 1);
            break;
        case TraceKey::Kind::Scope:
            collect_subtree_traces(model, key.index, d.sources);
            std::sort(d.sources.begin(), d.sources.end());
            d.sources.erase(std::unique(d.sources.begin(), d.sources.end()), d.sources.end());
            d.trace = wave::Trace(wave::TraceKind::Event, 0);
            break;
        case TraceKey::Kind::Expression:
            d.error = "expression rows are not available yet";
            d.trace = wave::Trace(wave::TraceKind::Logic, 1);
            break;
    }
    d.consumed.assign(d.sources.size(), 0);
    return d;
}

std::vector<uint64_t> step_ends(const DerivedTrace& entry, const wave::WaveModel& model) {
    const size_t n = entry.sources.size();
    std::vector<uint64_t> ends(n);
    if (n == 0) return ends;
    const uint64_t budget = std::max<uint64_t>(kDerivedStepBudget / n, 1);
    std::optional<uint64_t> horizon;
    for (size_t s = 0; s < n; ++s) {
        const wave::Trace& t = model.traces[entry.sources[s]];
        const uint64_t len = wave::trace_len(t);
        if (len - std::min(len, entry.consumed[s]) > budget) {
            const uint64_t time = wave::trace_time_at(t, entry.consumed[s] + budget - 1);
            horizon = horizon ? std::min(*horizon, time) : time;
        }
    }
    for (size_t s = 0; s < n; ++s) {
        const wave::Trace& t = model.traces[entry.sources[s]];
        const uint64_t len = wave::trace_len(t);
        uint64_t e = len;
        if (horizon) {
            auto at = wave::trace_index_at(t, *horizon);
            e = at ? *at + 1 : 0;
        }
        ends[s] = std::clamp(e, entry.consumed[s], len);
    }
    return ends;
}

bool advance_derived_trace(DerivedTrace& entry, const wave::WaveModel& model, const TraceKey& key) {
    if (entry.error) return true;
    const size_t n = entry.sources.size();
    std::vector<uint64_t> counts(n);
    bool done = true, shrunk = false;
    for (size_t s = 0; s < n; ++s) {
        counts[s] = wave::trace_len(model.traces[entry.sources[s]]);
        if (counts[s] != entry.consumed[s]) done = false;
        if (counts[s] < entry.consumed[s]) shrunk = true;
    }
    if (done) return true;
    if (shrunk) {
        entry = expression_row_trace(model, key);
        return advance_derived_trace(entry, model, key);
    }
    if (key.kind == TraceKey::Kind::Bit) {
        const wave::Trace& src = model.traces[entry.sources[0]];
        const uint64_t end = std::min(counts[0], entry.consumed[0] + kDerivedStepBudget);
        BitChange b{key.bit, &entry.trace, {}};
        visit_changes(src, entry.consumed[0], end,
                      [&](uint64_t t, const wave::TraceValue& v) { push_bit_change(b, t, v); });
        entry.consumed[0] = end;
        return end == counts[0];
    }
    // Scope activity: the change times of every source up to a common horizon.
    const std::vector<uint64_t> ends = step_ends(entry, model);
    std::vector<uint64_t> times;
    for (size_t s = 0; s < n; ++s)
        visit_changes(model.traces[entry.sources[s]], entry.consumed[s], ends[s],
                      [&](uint64_t t, const wave::TraceValue&) { times.push_back(t); });
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const uint64_t have = wave::trace_len(entry.trace);
    if (!times.empty() && have > 0 && times.front() < wave::trace_time_at(entry.trace, have - 1)) {
        entry = expression_row_trace(model, key);
        return advance_derived_trace(entry, model, key);
    }
    for (uint64_t t : times) wave::push_change(entry.trace, t, {});
    entry.consumed = ends;
    return entry.consumed == counts;
}

bool ensure_row_traces(WaveView& view, const wave::WaveModel& model, uint64_t first, uint64_t end) {
    bool pending = false;
    end = std::min<uint64_t>(end, view.rows.size());
    for (uint64_t i = first; i < end; ++i) {
        auto key = row_trace_key(view.rows[i]);
        if (!key) continue;
        auto it = view.derived_traces.find(*key);
        if (it == view.derived_traces.end()) it = view.derived_traces.emplace(*key, expression_row_trace(model, *key)).first;
        if (!advance_derived_trace(it->second, model, *key)) pending = true;
    }
    return pending;
}

}  // namespace vexa::gui
