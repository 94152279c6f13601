#include "gui/wave_view/derived.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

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

// One change of one source, its packed value in `values` from `offset`.
struct SourceChange {
    uint64_t time;
    double real;
    uint64_t offset;
    uint32_t count;  // elements
    uint32_t slot : 30;
    uint32_t is_real : 1;
    uint32_t is_logic : 1;
};

// Buffers of one expression step, reused by its chunks.
struct ExpressionScratch {
    std::vector<SourceChange> changes;
    std::vector<uint8_t> values, codes, packed;
    ExprScratch eval;
    // Bit planes: of each source, of each node.
    std::vector<ExprWord> words, word_values;
    // Planes of a block of distinct times: of each source, of each node.
    std::vector<ExprColumn> columns, column_values;
    std::vector<uint64_t> times;
};

// Distinct times evaluated at once on bit planes.
constexpr size_t kWordBlock = 4096;

// Whether the expression can be evaluated on bit planes over these sources: logic sources of at
// most 64 elements, no real value, no value wider than 64, a root that computes its elements.
bool words_apply(const CompiledExpression& c, const wave::WaveModel& model, const std::vector<uint32_t>& sources,
                 ExpressionScratch& x) {
    if (c.real_result || c.width > 64 || !expression_root_computes(c.bound)) return false;
    x.words.clear();
    for (uint32_t t : sources) {
        const wave::Trace& tr = model.traces[t];
        if (tr.kind != wave::TraceKind::Logic || tr.width == 0 || tr.width > 64) return false;
        x.words.push_back({tr.width, 0, tr.width >= 64 ? ~uint64_t{0} : (uint64_t{1} << tr.width) - 1});
    }
    return evaluate_expression_words(c.bound, x.words, x.word_values);
}

// The packed codes of a result's rightmost `width` elements (zeros on the left) into `out`
// (32 bytes, zeros after them).
void pack_word(const ExprWord& r, uint32_t width, uint8_t* out) {
    std::memset(out, 0, 32);
    for (uint32_t i = 0; i < width; ++i) {
        const uint64_t bit = uint64_t{1} << (width - 1 - i);
        const uint8_t code = (r.bad & bit) ? wave::kLogicX : (r.one & bit) ? wave::kLogic1 : wave::kLogic0;
        out[i / 2] |= static_cast<uint8_t>(i % 2 ? code : code << 4);
    }
}

// Elements of a packed logic value, two a byte, into `out`.
void unpack_codes(const uint8_t* packed, uint32_t count, std::vector<uint8_t>& out) {
    out.resize(count);
    uint8_t* o = out.data();
    const uint32_t pairs = count / 2;
    for (uint32_t k = 0; k < pairs; ++k) {
        o[2 * k] = packed[k] >> 4;
        o[2 * k + 1] = packed[k] & 15;
    }
    if (count % 2) o[count - 1] = packed[pairs] >> 4;
}

// Takes in each source's changes up to `ends`, evaluating once a distinct time; false when they
// begin before the last evaluation (the entry is then rebuilt).
bool advance_expression(DerivedTrace& entry, const wave::WaveModel& model, const std::vector<uint64_t>& ends,
                        ExpressionScratch& x) {
    const CompiledExpression& c = *entry.expression;
    std::vector<uint8_t>& codes = x.codes;
    // The result at `time` into the entry's list.
    auto evaluate_at = [&](uint64_t time) {
        const ExprValue& r = evaluate_expression(c.bound, entry.source_values, x.eval);
        if (c.real_result) {
            const double d = r.is_real ? r.real : std::numeric_limits<double>::quiet_NaN();
            uint8_t b[8];
            std::memcpy(b, &d, 8);
            wave::push_change(entry.trace, time, b);
        } else {
            // Fitted to the row's width: the rightmost elements, or zeros on the left.
            codes.assign(c.width, wave::kLogicX);
            if (!r.is_real) {
                const size_t n = r.bits.size(), w = c.width;
                for (size_t k = 0; k < w; ++k) codes[w - 1 - k] = k < n ? r.bits[n - 1 - k] : wave::kLogic0;
            }
            wave::push_logic_change(entry.trace, time, codes, x.packed);
        }
        entry.last_time = time;
    };
    // The same on bit planes, a block of times at once; a result equal to the last one written
    // is not offered again.
    size_t filled = 0;
    bool have_written = false;
    uint64_t written_one = 0, written_bad = 0;
    auto flush_words = [&] {
        if (!filled) return;
        evaluate_expression_columns(c.bound, x.columns, x.word_values, filled, x.column_values);
        const ExprColumn& r = x.column_values[c.bound.root()];
        uint8_t result[32];
        for (size_t i = 0; i < filled; ++i) {
            if (have_written && r.one[i] == written_one && r.bad[i] == written_bad) continue;
            pack_word({c.width, r.one[i], r.bad[i]}, c.width, result);
            wave::push_change(entry.trace, x.times[i], std::span<const uint8_t>(result, (c.width + 1) / 2));
            written_one = r.one[i];
            written_bad = r.bad[i];
            have_written = true;
        }
        entry.last_time = x.times[filled - 1];
        filled = 0;
    };
    // The sources' planes in `words` at `time` into the block.
    auto add_words = [&](uint64_t time) {
        for (size_t s = 0; s < x.words.size(); ++s) {
            x.columns[s].one[filled] = x.words[s].one;
            x.columns[s].bad[filled] = x.words[s].bad;
        }
        x.times[filled] = time;
        if (++filled == kWordBlock) flush_words();
    };
    auto start_words = [&] {
        x.columns.resize(entry.sources.size());
        for (ExprColumn& col : x.columns) {
            col.one.resize(kWordBlock);
            col.bad.resize(kWordBlock);
        }
        x.times.resize(kWordBlock);
        for (size_t s = 0; s < entry.sources.size(); ++s) x.words[s] = expr_word_of(entry.source_values[s].bits);
    };
    if (entry.sources.size() == 1) {
        // One source: its changes are the distinct times, taken in place in order.
        const wave::Trace& t = model.traces[entry.sources[0]];
        if (entry.consumed[0] >= ends[0]) return true;
        if (entry.last_time && wave::trace_time_at(t, entry.consumed[0]) < *entry.last_time) return false;
        ExprValue& v = entry.source_values[0];
        if (words_apply(c, model, entry.sources, x)) {
            start_words();
            // Stored pages change by change; the open part read in place.
            const uint64_t stored = stored_len(t), open = std::max(entry.consumed[0], stored);
            visit_changes(t, entry.consumed[0], std::min(ends[0], stored), [&](uint64_t time, const wave::TraceValue& tv) {
                x.words[0] = expr_word_of_packed(tv.bytes.data(), tv.width);
                add_words(time);
            });
            const size_t size = wave::value_size(t);
            flush_words();
            const uint8_t* from = t.values.data();
            uint64_t* one = x.columns[0].one.data();
            uint64_t* bad = x.columns[0].bad.data();
            for (uint64_t j = open - stored, end = ends[0] - std::min(ends[0], stored); j < end;) {
                const uint64_t block = std::min<uint64_t>(kWordBlock, end - j);
                for (uint64_t k = 0; k < block; ++k) {
                    const ExprWord w = expr_word_of_packed(from + (j + k) * size, t.width);
                    one[k] = w.one;
                    bad[k] = w.bad;
                }
                std::copy_n(t.times.begin() + static_cast<std::ptrdiff_t>(j), block, x.times.begin());
                filled = block;
                flush_words();
                j += block;
            }
            visit_changes(t, ends[0] - 1, ends[0],
                          [&](uint64_t, const wave::TraceValue& tv) { unpack_codes(tv.bytes.data(), tv.width, v.bits); });
            return true;
        }
        visit_changes(t, entry.consumed[0], ends[0], [&](uint64_t time, const wave::TraceValue& tv) {
            v.is_real = tv.kind == wave::TraceValueKind::Real;
            v.real = tv.real;
            if (tv.kind == wave::TraceValueKind::Bytes) unpack_codes(tv.bytes.data(), tv.width, v.bits);
            else if (!v.is_real) v.bits.assign(1, wave::kLogicX);
            else v.bits.clear();
            evaluate_at(time);
        });
        return true;
    }
    std::vector<SourceChange>& changes = x.changes;
    std::vector<uint8_t>& values = x.values;
    changes.clear();
    values.clear();
    for (size_t s = 0; s < entry.sources.size(); ++s)
        visit_changes(model.traces[entry.sources[s]], entry.consumed[s], ends[s], [&](uint64_t t, const wave::TraceValue& v) {
            SourceChange c{t, v.real, values.size(), 0, static_cast<uint32_t>(s), v.kind == wave::TraceValueKind::Real, 0};
            if (v.kind == wave::TraceValueKind::Bytes) {
                values.insert(values.end(), v.bytes.begin(), v.bytes.end());
                c.count = v.width;
                c.is_logic = 1;
            } else if (!c.is_real) {
                c.count = 1;  // a text or an event reads as X
            }
            changes.push_back(c);
        });
    if (changes.empty()) return true;
    auto by_time = [](const SourceChange& a, const SourceChange& b) { return a.time < b.time; };
    if (!std::is_sorted(changes.begin(), changes.end(), by_time)) std::stable_sort(changes.begin(), changes.end(), by_time);
    if (entry.last_time && changes.front().time < *entry.last_time) return false;
    if (words_apply(c, model, entry.sources, x)) {
        // The last change of each source, whose codes become its value once the chunk is done.
        std::vector<uint32_t> last(entry.sources.size(), UINT32_MAX);
        start_words();
        for (size_t i = 0; i < changes.size();) {
            const uint64_t time = changes[i].time;
            for (; i < changes.size() && changes[i].time == time; ++i) {
                const SourceChange& ch = changes[i];
                x.words[ch.slot] = expr_word_of_packed(values.data() + ch.offset, ch.count);
                last[ch.slot] = static_cast<uint32_t>(i);
            }
            add_words(time);
        }
        flush_words();
        for (size_t s = 0; s < last.size(); ++s)
            if (last[s] != UINT32_MAX) unpack_codes(values.data() + changes[last[s]].offset, changes[last[s]].count, entry.source_values[s].bits);
        return true;
    }
    for (size_t i = 0; i < changes.size();) {
        const uint64_t time = changes[i].time;
        for (; i < changes.size() && changes[i].time == time; ++i) {
            const SourceChange& ch = changes[i];
            ExprValue& v = entry.source_values[ch.slot];
            v.is_real = ch.is_real != 0;
            v.real = ch.real;
            if (ch.is_logic) unpack_codes(values.data() + ch.offset, ch.count, v.bits);
            else if (!ch.is_real) v.bits.assign(1, wave::kLogicX);
            else v.bits.clear();
        }
        evaluate_at(time);
    }
    return true;
}

using Clock = std::chrono::steady_clock;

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
        case TraceKey::Kind::Expression: {
            auto c = compile_expression_text(key.text, model);
            if (!c) {
                d.error = c.error();
                d.trace = wave::Trace(wave::TraceKind::Logic, 1);
                break;
            }
            d.sources = c->slots;
            for (uint32_t t : d.sources) d.source_values.push_back(source_start_value(model.traces[t]));
            d.trace = c->real_result ? wave::Trace(wave::TraceKind::Real, 1) : wave::Trace(wave::TraceKind::Logic, c->width);
            d.expression = std::make_shared<const CompiledExpression>(std::move(*c));
            break;
        }
    }
    d.consumed.assign(d.sources.size(), 0);
    return d;
}

uint64_t step_budget(const DerivedTrace& entry, const wave::WaveModel& model) {
    if (!entry.expression) return kDerivedStepBudget;
    // An expression step holds a copy of every value it takes in: at most 64 MiB of them.
    uint64_t widest = 1;
    for (uint32_t t : entry.sources) widest = std::max<uint64_t>(widest, model.traces[t].width);
    return std::clamp<uint64_t>(kExpressionStepBytes / widest, 1, kDerivedStepBudget);
}

std::vector<uint64_t> step_ends(const DerivedTrace& entry, const wave::WaveModel& model) {
    return step_ends(entry, model, step_budget(entry, model));
}

std::vector<uint64_t> step_ends(const DerivedTrace& entry, const wave::WaveModel& model, uint64_t changes) {
    const size_t n = entry.sources.size();
    std::vector<uint64_t> ends(n);
    if (n == 0) return ends;
    const uint64_t budget = std::max<uint64_t>(changes / n, 1);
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

bool advance_derived_trace(DerivedTrace& entry, const wave::WaveModel& model, const TraceKey& key, double slice_ms) {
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
        return advance_derived_trace(entry, model, key, slice_ms);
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
    if (key.kind == TraceKey::Kind::Expression) {
        // The step's changes in chunks, until the step's allowance or the time slice is spent
        // (at least one chunk a step).
        const Clock::time_point start = Clock::now();
        const uint64_t budget = step_budget(entry, model);
        uint64_t taken = 0;
        ExpressionScratch scratch;
        while (taken < budget) {
            const std::vector<uint64_t> ends = step_ends(entry, model, std::min(budget - taken, kExpressionChunk));
            if (!advance_expression(entry, model, ends, scratch)) {
                entry = expression_row_trace(model, key);
                return advance_derived_trace(entry, model, key, slice_ms);
            }
            for (size_t s = 0; s < n; ++s) taken += ends[s] - entry.consumed[s];
            entry.consumed = ends;
            if (entry.consumed == counts) return true;
            if (std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= slice_ms) break;
        }
        return false;
    }
    const std::vector<uint64_t> ends = step_ends(entry, model);
    // Scope activity: the change times of every source up to a common horizon.
    std::vector<uint64_t> times;
    for (size_t s = 0; s < n; ++s)
        visit_changes(model.traces[entry.sources[s]], entry.consumed[s], ends[s],
                      [&](uint64_t t, const wave::TraceValue&) { times.push_back(t); });
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const uint64_t have = wave::trace_len(entry.trace);
    if (!times.empty() && have > 0 && times.front() < wave::trace_time_at(entry.trace, have - 1)) {
        entry = expression_row_trace(model, key);
        return advance_derived_trace(entry, model, key, slice_ms);
    }
    for (uint64_t t : times) wave::push_change(entry.trace, t, {});
    entry.consumed = ends;
    return entry.consumed == counts;
}

bool ensure_row_traces(WaveView& view, const wave::WaveModel& model, uint64_t first, uint64_t end) {
    bool pending = false;
    end = std::min<uint64_t>(end, view.rows.size());
    // The rows of one call share the view's slice.
    const Clock::time_point start = Clock::now();
    for (uint64_t i = first; i < end; ++i) {
        auto key = row_trace_key(view.rows[i]);
        if (!key) continue;
        auto it = view.derived_traces.find(*key);
        if (it == view.derived_traces.end()) it = view.derived_traces.emplace(*key, expression_row_trace(model, *key)).first;
        const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!advance_derived_trace(it->second, model, *key, std::max(view.expression_slice_ms - spent, 0.0))) pending = true;
    }
    return pending;
}

}  // namespace vexa::gui
