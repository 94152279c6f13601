// PSL directive checking: activations and ticks, obligations and cover attempts, status objects,
// reports, the built-in calls' histories and values, and the end-of-run finalisation.

#include "sim/interp/psl.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "kernel/kernel.h"
#include "kernel/kernel_error.h"
#include "kernel/kernel_state.h"
#include "sim/interp/eval.h"
#include "sim/interp/interp.h"
#include "sim/interp/psl_state.h"
#include "sim/interp/statements.h"
#include "sim/psl.h"
#include "sim/psl_index.h"
#include "sim/text.h"

namespace vexa::sim {

namespace {

using Status = std::expected<void, std::string>;

bool truth(const Value& v, bool nine) {
    if (!v.is_int()) return false;
    const int64_t i = v.int_value();
    return nine ? i == 3 || i == 7 : i == 1;
}

int64_t to_int64(const Value& v) {
    if (v.is_int()) return v.int_value();
    if (!v.is_real()) return 0;
    const double d = std::trunc(v.real_value());
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

kernel::Severity clamp_severity(int64_t s) {
    if (s < 0 || s >= 3) return kernel::Severity::Failure;
    return static_cast<kernel::Severity>(s);
}

std::string_view noun(PslVerb v) {
    switch (v) {
        case PslVerb::Assert:
            return "assertion";
        case PslVerb::Assume:
            return "assumption";
        case PslVerb::Restrict:
            return "restriction";
        case PslVerb::Cover:
            return "cover";
    }
    return "assertion";
}

std::string default_message(const LPsl& d) {
    if (d.label) return fmt::format("PSL {} failed: {}", noun(d.verb), *d.label);
    return fmt::format("PSL {} failed", noun(d.verb));
}

// The atom values of one tick, each evaluated at most once and only when asked.
class TickAtoms final : public PslAtomSource {
public:
    TickAtoms(ExecCtx& ctx, Frame& frame, const LPsl& d, std::vector<uint32_t> async_seen)
        : ctx_(ctx), frame_(frame), d_(d), cache_(d.atoms.size(), kUnknown),
          async_seen_(std::move(async_seen)) {}

    std::expected<bool, std::string> value(uint32_t n) override {
        if (cache_[n] != kUnknown) return cache_[n] == kTrue;
        const LAtom& a = d_.atoms[n];
        bool result = false;
        if (a.kind == LAtom::Kind::And) {
            auto first = value(a.a);
            if (!first) return first;
            if (*first) {
                auto second = value(a.b);
                if (!second) return second;
                result = *second;
            }
        } else {
            EvalResult v = eval_expr(ctx_, *a.expr, frame_);
            if (!v) return std::unexpected(std::move(v.error()));
            result = truth(*v, a.nine_valued);
        }
        cache_[n] = result ? kTrue : kFalse;
        return result;
    }
    bool async_seen(uint32_t atom) const override {
        for (uint32_t a : async_seen_)
            if (a == atom) return true;
        return false;
    }

private:
    static constexpr uint8_t kUnknown = 2, kTrue = 1, kFalse = 0;
    ExecCtx& ctx_;
    Frame& frame_;
    const LPsl& d_;
    std::vector<uint8_t> cache_;
    std::vector<uint32_t> async_seen_;
};

// ---------------------------------------------------------------------------------------------
// Built-in calls

uint32_t history_depth(const LCall& c) {
    switch (c.function) {
        case sema::PslBuiltin::Prev:
            return c.depth;
        case sema::PslBuiltin::Rose:
        case sema::PslBuiltin::Fell:
        case sema::PslBuiltin::Stable:
            return 1;
        default:
            return 0;
    }
}

std::expected<Value, std::string> nondet_choice(ExecCtx& ctx, Frame& frame, const LCall& c,
                                                uint64_t& random) {
    std::vector<std::pair<int64_t, uint64_t>> counts;  // (low, count) per choice
    uint64_t total = 0;
    for (const auto& [value, high] : c.choices) {
        if (!high) {
            counts.emplace_back(0, 1);
        } else {
            EvalResult lo = eval_expr(ctx, value, frame);
            if (!lo) return std::unexpected(std::move(lo.error()));
            EvalResult hi = eval_expr(ctx, *high, frame);
            if (!hi) return std::unexpected(std::move(hi.error()));
            const int64_t l = to_int64(*lo), h = to_int64(*hi);
            uint64_t n = 0;
            if (h >= l) {
                const uint64_t span = uint64_t(h) - uint64_t(l);
                n = span == UINT64_MAX ? UINT64_MAX : span + 1;
            }
            counts.emplace_back(l, n);
        }
        const uint64_t n = counts.back().second;
        total = total > UINT64_MAX - n ? UINT64_MAX : total + n;
    }
    if (total == 0) return std::unexpected(std::string("the value set of `nondet` is empty: each of its ranges is null"));
    uint64_t v = psl_draw(random, total);
    for (size_t i = 0; i < c.choices.size(); ++i) {
        const auto& [low, n] = counts[i];
        if (v >= n) {
            v -= n;
            continue;
        }
        if (c.choices[i].second) return Value::of_int(int64_t(uint64_t(low) + v));
        return eval_expr(ctx, c.choices[i].first, frame);
    }
    return Value::of_int(0);
}

std::expected<std::vector<Value>, std::string> sample_calls(ExecCtx& ctx, Frame& frame,
                                                            const LPsl& d, uint64_t& random) {
    std::vector<Value> out;
    out.reserve(d.functions.size());
    for (const LCall& c : d.functions) {
        EvalResult v = c.function == sema::PslBuiltin::Nondet ? nondet_choice(ctx, frame, c, random)
                       : c.arg                                ? eval_expr(ctx, *c.arg, frame)
                                                              : EvalResult(Value());
        if (!v) return std::unexpected(std::move(v.error()));
        out.push_back(std::move(*v));
    }
    return out;
}

void build_histories(PslState& st, const LPsl& d, const std::vector<Value>& sample) {
    st.histories.clear();
    const size_t n = std::min(sample.size(), d.functions.size());
    for (size_t i = 0; i < n; ++i) {
        PslCallHistory h;
        h.values.assign(history_depth(d.functions[i]), sample[i]);
        st.histories.push_back(std::move(h));
    }
}

std::vector<Value> value_elements(const Value& v) {
    if (!v.is_array()) return {v};
    const Array& a = v.array();
    std::vector<Value> out;
    out.reserve(a.length());
    for (uint64_t i = 0; i < a.length(); ++i) out.push_back(array_get(a, i));
    return out;
}

Value call_result(const LCall& c, const PslCallHistory* h, const Value& cur) {
    const Value* prev = h && !h->values.empty() ? &h->front() : nullptr;
    const bool f = c.nine_valued;
    auto flag = [](bool b) { return Value::of_int(b ? 1 : 0); };
    switch (c.function) {
        case sema::PslBuiltin::Prev:
            return prev ? *prev : cur;
        case sema::PslBuiltin::Rose:
            return flag(truth(cur, f) && !(prev && truth(*prev, f)));
        case sema::PslBuiltin::Fell:
            return flag(!truth(cur, f) && prev && truth(*prev, f));
        case sema::PslBuiltin::Stable:
            return flag(prev && psl_value_same(*prev, cur));
        case sema::PslBuiltin::Onehot:
        case sema::PslBuiltin::Onehot0:
        case sema::PslBuiltin::Countones: {
            int64_t ones = 0;
            for (const Value& e : value_elements(cur)) ones += truth(e, f);
            if (c.function == sema::PslBuiltin::Countones) return Value::of_int(ones);
            return flag(c.function == sema::PslBuiltin::Onehot ? ones == 1 : ones <= 1);
        }
        case sema::PslBuiltin::Isunknown: {
            if (!f) return flag(false);
            for (const Value& e : value_elements(cur)) {
                if (!e.is_int()) return flag(true);
                const int64_t i = e.int_value();
                if (i != 2 && i != 3 && i != 6 && i != 7) return flag(true);
            }
            return flag(false);
        }
        case sema::PslBuiltin::Nondet:
            return cur;
    }
    return cur;
}

void store_results(PslState& st, const LPsl& d, Frame& frame, const std::vector<Value>& sample) {
    const size_t n = std::min({st.histories.size(), sample.size(), d.functions.size()});
    for (size_t i = 0; i < n; ++i) {
        const LCall& c = d.functions[i];
        const PslCallHistory* h = history_depth(c) != 0 ? &st.histories[i] : nullptr;
        scope_set_decl(*frame.scope, c.var, call_result(c, h, sample[i]));
    }
}

Status advance_histories(ExecCtx& ctx, Frame& frame, PslState& st, const LPsl& d,
                         std::vector<Value>& sample) {
    std::vector<bool> gates(d.functions.size(), true);
    for (size_t i = 0; i < d.functions.size(); ++i) {
        const LCall& c = d.functions[i];
        if (!c.clock) continue;
        EvalResult v = eval_expr(ctx, c.clock->first, frame);
        if (!v) return std::unexpected(std::move(v.error()));
        gates[i] = truth(*v, c.clock->second);
    }
    const size_t n = std::min({sample.size(), d.functions.size(), st.histories.size()});
    for (size_t i = 0; i < n; ++i) {
        PslCallHistory& h = st.histories[i];
        if (!gates[i] || h.values.empty()) continue;
        h.push(std::move(sample[i]));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Activations

Status prepare(ExecCtx& ctx, const LPsl& d, Frame& frame, PslState& st) {
    st.random = psl_seed(ctx.process.name(), d.pos);
    auto sample = sample_calls(ctx, frame, d, st.random);
    if (!sample) return std::unexpected(std::move(sample.error()));
    st.prepared = true;
    st.is_cover = d.verb == PslVerb::Cover;
    st.is_assert = d.verb == PslVerb::Assert;
    st.quiet = d.quiet;
    build_histories(st, d, *sample);
    // The report expression is evaluated when a report is made; until then the default text.
    st.message = default_message(d);
    if (d.severity) {
        EvalResult s = eval_expr(ctx, *d.severity, frame);
        if (!s) return std::unexpected(std::move(s.error()));
        st.severity = to_int64(*s);
    } else {
        st.severity = st.is_cover ? 0 : 2;
    }
    st.location = location_text(ctx.interp, *frame.code, d.pos);
    st.process = ctx.process.name();
    return {};
}

// The report text and severity at a report: the expressions are evaluated now.
Status refresh_report(ExecCtx& ctx, const LPsl& d, Frame& frame, PslState& st) {
    if (d.report) {
        EvalResult text = eval_expr(ctx, *d.report, frame);
        if (!text) return std::unexpected(std::move(text.error()));
        st.message = value_bytes(*text);
    }
    if (d.severity) {
        EvalResult s = eval_expr(ctx, *d.severity, frame);
        if (!s) return std::unexpected(std::move(s.error()));
        st.severity = to_int64(*s);
    }
    return {};
}

Status tick(ExecCtx& ctx, const LPsl& d, Frame& frame, PslState& st) {
    auto sample = sample_calls(ctx, frame, d, st.random);
    if (!sample) return std::unexpected(std::move(sample.error()));
    store_results(st, d, frame, *sample);

    TickAtoms atoms(ctx, frame, d, std::move(st.async_seen));
    st.async_seen.clear();

    uint64_t failed_now = 0;
    bool hit = false;
    if (d.cover) {
        st.cover_attempts.push_back(d.cover);
        auto next = psl_seq_set_derive(st.cover_attempts, atoms);
        if (!next) return std::unexpected(std::move(next.error()));
        std::vector<SeqRef> kept;
        for (SeqRef& s : *next) {
            hit = hit || psl_seq_nullable(*s);
            if (s->kind != LSeqKind::Empty) kept.push_back(std::move(s));
        }
        st.cover_attempts = std::move(kept);
        st.failures += hit;
        st.finished_now = hit;
    } else {
        if (d.each_tick || !st.started) {
            st.started = true;
            st.obligations.push_back(PslObligation{d.prop, 1});
        }
        std::vector<PslObligation> pending = std::move(st.obligations);
        st.obligations.clear();
        std::vector<PslObligation> next;
        next.reserve(pending.size());
        // Stepping uses the scratch index; merging keeps its own.
        static thread_local PslIndex merged;
        merged.reset(pending.size());
        uint64_t passed_now = 0;
        for (PslObligation& o : pending) {
            auto r = st.steps.step(o.prop, atoms);
            if (!r) return std::unexpected(std::move(r.error()));
            PropRef& p = *r;
            if (p->kind == LPropKind::True) {
                passed_now += o.count;
                continue;
            }
            if (p->kind == LPropKind::False) {
                failed_now += o.count;
                continue;
            }
            const uint32_t at =
                merged.find(p->hash, [&](uint32_t j) { return psl_prop_eq(*next[j].prop, *p); });
            if (at != PslIndex::kNone) {
                next[at].count += o.count;
                continue;
            }
            merged.add(p->hash, uint32_t(next.size()));
            next.push_back(PslObligation{std::move(p), o.count});
        }
        st.obligations = std::move(next);
        st.passes += passed_now;
        st.failures += failed_now;
        st.finished_now = failed_now + passed_now;
    }

    if (auto r = advance_histories(ctx, frame, st, d, *sample); !r) return r;

    if (d.status) {
        std::optional<Value> old = scope_lookup_decl(*frame.scope, *d.status);
        const bool was_set = old ? to_int64(*old) != 0 : !st.is_cover;
        const bool now_set = st.is_cover ? was_set || hit : was_set && failed_now == 0;
        scope_set_decl(*frame.scope, *d.status, Value::of_int(now_set));
        if (d.status_now)
            decl_scope_assign(*frame.decl_scope, *d.status_now,
                              Value::of_int(int64_t(now_set) + 2 * int64_t(ctx.kernel.cycle)));
    }
    if (d.event && st.finished_now != 0)
        decl_scope_assign(*frame.decl_scope, *d.event, Value::of_int(int64_t(ctx.kernel.cycle)));

    if (st.quiet) return {};
    const uint64_t reports = st.is_cover ? (d.report && hit ? 1 : 0) : failed_now;
    if (reports == 0) return {};
    if (auto r = refresh_report(ctx, d, frame, st); !r) return r;
    for (uint64_t i = 0; i < reports; ++i)
        emit_report(ctx, clamp_severity(st.severity), st.message, st.location);
    return {};
}

Status activate(ExecCtx& ctx, const LPsl& d, Frame& frame, PslState& st) {
    if (!st.prepared)
        if (auto r = prepare(ctx, d, frame, st); !r) return r;
    if (!d.async_atoms.empty()) {
        std::vector<uint32_t> seen;
        for (uint32_t n : d.async_atoms) {
            const LAtom& a = d.atoms[n];
            if (a.kind != LAtom::Kind::Expr) continue;
            EvalResult v = eval_expr(ctx, *a.expr, frame);
            if (!v) return std::unexpected(std::move(v.error()));
            if (truth(*v, a.nine_valued)) seen.push_back(n);
        }
        for (uint32_t n : seen)
            if (std::find(st.async_seen.begin(), st.async_seen.end(), n) == st.async_seen.end())
                st.async_seen.push_back(n);
    }
    if (d.clock) {
        EvalResult v = eval_expr(ctx, d.clock->first, frame);
        if (!v) return std::unexpected(std::move(v.error()));
        if (!truth(*v, d.clock->second)) return {};
    }
    return tick(ctx, d, frame, st);
}

PslTable& table_of(Interp& interp) {
    if (!interp.psl_table) interp.psl_table = std::make_unique<PslTable>();
    return *interp.psl_table;
}

}  // namespace

PslTable::~PslTable() = default;

uint32_t psl_directive_pos(const LPsl& directive) { return directive.pos; }

std::expected<Value, std::string> psl_attribute_value(ExecCtx& ctx, bool signal,
                                                      const std::optional<Value>& object,
                                                      const std::optional<Value>& now) {
    const int64_t cycle = int64_t(ctx.kernel.cycle);
    if (!signal) return Value::of_int(object && object->is_int() && object->int_value() == cycle);
    if (now && now->is_int() && now->int_value() >= 0 && (now->int_value() >> 1) == cycle)
        return Value::of_int(now->int_value() & 1);
    if (object && object->is_int()) return Value::of_int(object->int_value() != 0);
    return std::unexpected(std::string("the status of a PSL directive has no value"));
}

std::expected<void, std::string> exec_psl_op(ExecCtx& ctx, const LPsl& directive, Frame& frame) {
    PslTable& table = table_of(ctx.interp);
    const PslKey key{reinterpret_cast<uintptr_t>(&directive),
                     reinterpret_cast<uintptr_t>(frame.decl_scope.get())};
    uint32_t index = 0;
    if (const uint32_t* at = table.index.get(key)) {
        index = *at;
    } else {
        index = uint32_t(table.states.size());
        table.states.emplace_back();
        table.index.try_emplace(key, index);
    }
    // The state is out of the table while the directive runs.
    PslState st = std::move(table.states[index]);
    Status r = activate(ctx, directive, frame, st);
    ctx.interp.psl_table->states[index] = std::move(st);
    return r;
}

void finish_psl_run(kernel::KernelState& kernel, Interp& interp, uint64_t time, uint32_t delta) {
    if (!interp.psl_table) return;
    for (PslState& st : interp.psl_table->states) {
        if (st.is_cover || st.quiet || st.finalised || !st.prepared) continue;
        st.finalised = true;
        uint64_t failed = 0;
        for (const PslObligation& o : st.obligations)
            if (!psl_prop_acceptable_at_end(*o.prop)) failed += o.count;
        st.failures += failed;
        for (uint64_t i = 0; i < failed; ++i) {
            kernel::ReportEntry e;
            e.process = st.process;
            e.location = st.location;
            e.message = st.message;
            e.time = time;
            e.delta = delta;
            e.severity = clamp_severity(st.severity);
            kernel::push_report_entry(kernel, std::move(e));
        }
    }
}

void for_each_psl_value(const Interp& interp, const std::function<void(const Value&)>& visit) {
    if (!interp.psl_table) return;
    for (const PslState& st : interp.psl_table->states)
        for (const PslCallHistory& h : st.histories)
            for (const Value& v : h.values) visit(v);
}

bool psl_assert_failed(const Interp& interp) {
    if (!interp.psl_table) return false;
    for (const PslState& st : interp.psl_table->states)
        if (!st.quiet && st.is_assert && st.failures != 0) return true;
    return false;
}

bool psl_is_covered(const Interp& interp) {
    if (!interp.psl_table) return false;
    bool any = false;
    for (const PslState& st : interp.psl_table->states) {
        if (st.quiet || !st.prepared) continue;
        any = true;
        if (st.is_cover && st.failures == 0) return false;
        if (st.is_assert && interp.asserts.cover_assert && st.passes == 0) return false;
    }
    return any;
}

bool psl_is_assert_covered(const Interp& interp) {
    if (!interp.asserts.cover_assert_ever) return false;
    if (!interp.psl_table) return true;
    for (const PslState& st : interp.psl_table->states)
        if (!st.quiet && st.is_assert && st.passes == 0) return false;
    return true;
}

void clear_psl_counts(Interp& interp) {
    if (!interp.psl_table) return;
    for (PslState& st : interp.psl_table->states) {
        st.failures = 0;
        st.passes = 0;
    }
}

uint64_t psl_seed(std::string_view process_name, uint32_t pos) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto byte = [&](uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (char c : process_name) byte(static_cast<uint8_t>(c));
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(pos >> (8 * i)));
    return h;
}

uint64_t psl_draw(uint64_t& state, uint64_t total) {
    state += 0x9e3779b97f4a7c15ull;
    uint64_t z = state;
    z ^= z >> 30;
    z *= 0xbf58476d1ce4e5b9ull;
    z ^= z >> 27;
    z *= 0x94d049bb133111ebull;
    z ^= z >> 31;
    return z % total;
}

bool psl_value_same(const Value& a, const Value& b) {
    if (a.tag() != b.tag()) return false;
    switch (a.tag()) {
        case ValueTag::Int:
            return a.int_value() == b.int_value();
        case ValueTag::Real:
            return a.real_value() == b.real_value();
        case ValueTag::Array: {
            const Array& x = a.array();
            const Array& y = b.array();
            if (x.left != y.left || x.dir != y.dir || x.length() != y.length()) return false;
            for (uint64_t i = 0; i < x.length(); ++i)
                if (!psl_value_same(array_get(x, i), array_get(y, i))) return false;
            return true;
        }
        case ValueTag::Record: {
            const std::vector<Value>& x = a.fields();
            const std::vector<Value>& y = b.fields();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (!psl_value_same(x[i], y[i])) return false;
            return true;
        }
        case ValueTag::Access:
            return a.access_key() == b.access_key();
        case ValueTag::Uninit:
            return true;
        default:
            return a.same_payload(b);
    }
}

}  // namespace vexa::sim
