// Aggregates.

#include "sim/interp/aggregate.h"

#include <fmt/format.h>

#include <algorithm>

#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/calls.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "sim/value_parts.h"

namespace vexa::sim {

namespace {

constexpr uint32_t kNoConstraint = RunConstraint::kNone;

// The constraint a record constraint places on field `position`; none without one.
uint32_t record_element(const RunTypes& rt, uint32_t c, uint32_t position) {
    const RunConstraint* rc = rt.constraint_at(c);
    if (!rc || rc->kind != RunConstraintKind::Record) return kNoConstraint;
    for (uint32_t k = 0; k < rc->field_count; ++k) {
        const FieldConstraint& f = rt.field_constraints[rc->first_field + k];
        if (f.position == position) return f.constraint;
    }
    return kNoConstraint;
}

// An element's value; an aggregate takes the constraint `nested` of the enclosing subtype.
EvalResult eval_element_value(ExecCtx& ctx, const Lx& x, Frame& frame, uint32_t nested) {
    if (const auto* agg = x.get_if<lx::Aggregate>())
        return eval_aggregate(ctx, agg->elements, x.ty, {}, false, frame, nested);
    return eval_expr(ctx, x, frame);
}

EvalResult eval_row(ExecCtx& ctx, const Lx& x, Frame& frame, std::span<const RangeValue> rest,
                    uint32_t nested) {
    if (!rest.empty() && (x.tag() == LxTag::Str || x.tag() == LxTag::StrWide)) {
        EvalResult v = eval_expr(ctx, x, frame);
        if (!v || !v->is_array()) return v;
        const uint64_t n = range_length(rest[0]);
        if (v->array().length() != n)
            return fail(fmt::format("a row of {} where the aggregate's dimension has {}",
                                    elements_text(v->array().length()), n));
        return with_array_bounds(*v, rest[0].left, rest[0].dir);
    }
    if (!rest.empty() && x.tag() == LxTag::Aggregate)
        return eval_aggregate(ctx, x.get_if<lx::Aggregate>()->elements, x.ty, rest, false, frame,
                              nested);
    return eval_element_value(ctx, x, frame, nested);
}

EvalResult eval_record_aggregate(ExecCtx& ctx, std::span<const LElement> elements,
                                 const TypeRow& rec, uint32_t c_in, Frame& frame) {
    const RunTypes& rt = ctx.interp.run_types;
    std::vector<Value> fields(rec.field_count);
    // Record constraints of the aggregate's subtype are applied when the record is fitted.
    auto field_type = [&](uint32_t n) { return rt.field_type(rec, n); };
    for (const LElement& el : elements) {
        uint32_t nested = kNoConstraint;
        if (el.choices.size() == 1 && el.value.tag() == LxTag::Aggregate)
            if (const auto* f = std::get_if<lx::FieldChoice>(&el.choices[0].kind))
                nested = record_element(rt, c_in, f->field);
        const bool per_field = el.value.tag() == LxTag::Aggregate &&
                               el.choices.size() == 1 &&
                               std::holds_alternative<lx::OthersChoice>(el.choices[0].kind);
        auto evaluate = [&]() -> EvalResult {
            return eval_element_value(ctx, el.value, frame, nested);
        };
        EvalResult v = per_field || el.each ? EvalResult(Value()) : evaluate();
        if (!v) return v;
        for (const LChoice& ch : el.choices) {
            if (const auto* f = std::get_if<lx::FieldChoice>(&ch.kind)) {
                if (f->field >= fields.size()) continue;
                if (el.each) v = evaluate();
                if (!v) return v;
                EvalResult fit = fit_to_subtype(ctx, *v, field_type(f->field), frame);
                if (!fit) return fit;
                fields[f->field] = std::move(*fit);
            } else if (std::holds_alternative<lx::OthersChoice>(ch.kind)) {
                // An aggregate value takes each field's subtype in turn: `others => (others =>
                // '0')` over fields of different lengths.
                const auto* inner = el.value.get_if<lx::Aggregate>();
                for (uint32_t n = 0; n < fields.size(); ++n) {
                    if (!fields[n].is_uninit()) continue;
                    EvalResult own = inner ? eval_aggregate(ctx, inner->elements, field_type(n), {},
                                                            false, frame)
                                     : el.each ? evaluate()
                                               : *v;
                    if (!own) return own;
                    EvalResult fit = fit_to_subtype(ctx, std::move(*own), field_type(n), frame);
                    if (!fit) return fit;
                    fields[n] = std::move(*fit);
                }
            }
        }
    }
    return Value::record(std::move(fields));
}

// The values of one element appended to a positional list: an array of the aggregate's own
// type contributes its elements.
void append_positional(std::vector<Value>& out, Value v, bool spliced) {
    if (!spliced) {
        out.push_back(std::move(v));
        return;
    }
    const Array& a = as_array(v);
    for (uint64_t i = 0; i < a.length(); ++i) out.push_back(array_get(a, i));
}

// A choice's index lies in the index subtype; an error naming both when it does not.
std::expected<void, std::string> check_choice_index(const ExecCtx& ctx, TypeId index_type,
                                                    const std::optional<RangeValue>& sub,
                                                    int64_t index) {
    if (!sub) return {};
    const int64_t lo = sub->dir == Dir::To ? sub->left : sub->right;
    const int64_t hi = sub->dir == Dir::To ? sub->right : sub->left;
    if (index >= lo && index <= hi) return {};
    auto image = [&](int64_t v) {
        std::string text = scalar_value_text(ctx, index_type, v);
        return text.empty() || text == "?" ? fmt::format("{}", v) : text;
    };
    return std::unexpected(fmt::format("a choice is outside the index subtype {}: {} is not in {} to {}",
                                       subtype_display_name(ctx, index_type), image(index),
                                       image(lo), image(hi)));
}

}  // namespace

std::expected<std::vector<Value>, std::string> conform_aggregate_elements(std::vector<Value> vals) {
    if (vals.empty() || !vals[0].is_array()) return vals;
    const uint64_t n = vals[0].array().length();
    for (size_t i = 1; i < vals.size(); ++i) {
        if (!vals[i].is_array()) continue;
        if (vals[i].array().length() != n)
            return fail(fmt::format(
                "an aggregate element of length {} does not match the length {} of its first "
                "element",
                vals[i].array().length(), n));
        EvalResult c = conform_array(vals[0], std::move(vals[i]));
        if (!c) return fail(std::move(c.error()));
        vals[i] = std::move(*c);
    }
    return vals;
}

EvalResult eval_aggregate(ExecCtx& ctx, std::span<const LElement> elements, TypeId ty,
                          std::span<const RangeValue> passed, bool from_target, Frame& frame,
                          uint32_t nested) {
    const RunTypes& rt = ctx.interp.run_types;
    const TypeRow& row = rt[ty];
    const TypeId base = row.base;
    if (row.is_record()) return eval_record_aggregate(ctx, elements, row, nested, frame);
    VEXA_CHECK(row.is_array(), "an aggregate of a type that is neither an array nor a record");
    const TypeId et = row.element;
    const TypeId index_type = row.index;
    uint32_t ac_at = nested;
    if (row.has(TypeRow::kSubtype) && row.constraint != kNoConstraint) ac_at = row.constraint;
    const RunConstraint* ac = rt.constraint_at(ac_at);

    // The index ranges of the dimensions.
    auto tr = array_index_ranges(ctx, ty, frame);
    if (!tr) return fail(std::move(tr.error()));
    std::vector<RangeValue> ranges;
    if (from_target && !passed.empty()) {
        ranges.assign(passed.begin(), passed.end());
        if (tr->size() > passed.size()) ranges.insert(ranges.end(), tr->begin() + passed.size(), tr->end());
    } else if (!tr->empty()) {
        ranges = std::move(*tr);
    } else if (!passed.empty()) {
        ranges.assign(passed.begin(), passed.end());
    } else if (ac) {
        auto cr = eval_index_ranges(ctx, *ac, false, frame);
        if (!cr) return fail(std::move(cr.error()));
        ranges = std::move(*cr);
    }
    if (!(from_target && !passed.empty())) {
        // The subtype of a return identifier has the range its caller handed over.
        auto own = type_range(ctx, ty, frame);
        if (!own) return fail(std::move(own.error()));
        if (*own) {
            if (ranges.empty()) ranges.push_back(**own);
            else ranges[0] = **own;
        }
    }
    std::optional<RangeValue> known;
    if (!ranges.empty()) known = ranges[0];
    std::vector<RangeValue> rest(ranges.begin() + (ranges.empty() ? 0 : 1), ranges.end());
    if (rest.empty()) {
        auto er = element_index_ranges(ctx, ty, frame);
        if (!er) return fail(std::move(er.error()));
        rest = std::move(*er);
        if (rest.empty() && ac && ac->kind == RunConstraintKind::Index &&
            ac->element != kNoConstraint) {
            auto cr = eval_index_ranges(ctx, *rt.constraint_at(ac->element), false, frame);
            if (!cr) return fail(std::move(cr.error()));
            rest = std::move(*cr);
        }
    }
    const uint32_t ec =
        ac && ac->kind == RunConstraintKind::Index ? ac->element : kNoConstraint;

    auto first_index_range = [&]() -> std::expected<std::pair<int64_t, Dir>, std::string> {
        auto r = type_range(ctx, index_type, frame);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return std::pair<int64_t, Dir>{0, Dir::To};
        return std::pair<int64_t, Dir>{(*r)->left, (*r)->dir};
    };
    auto eval_element = [&](const LElement& el) -> EvalResult {
        return eval_row(ctx, el.value, frame, rest,
                        el.value.tag() == LxTag::Aggregate ? ec : kNoConstraint);
    };
    // An element whose value is an array of the aggregate's own type (not of its element type).
    auto spliced = [&](const LElement& el) {
        return rt[el.value.ty].base == base && rt[et].base != base;
    };

    const bool named = std::any_of(elements.begin(), elements.end(),
                                   [](const LElement& el) { return !el.choices.empty(); });
    if (!named) {
        std::vector<Value> vals;
        vals.reserve(elements.size());
        for (const LElement& el : elements) {
            EvalResult v = eval_element(el);
            if (!v) return v;
            append_positional(vals, std::move(*v), spliced(el));
        }
        int64_t left = 0;
        Dir dir = Dir::To;
        if (known) {
            left = known->left;
            dir = known->dir;
        } else {
            auto f = first_index_range();
            if (!f) return fail(std::move(f.error()));
            std::tie(left, dir) = *f;
        }
        auto conformed = conform_aggregate_elements(std::move(vals));
        if (!conformed) return fail(std::move(conformed.error()));
        return array_from_values(std::move(*conformed), left, dir);
    }

    auto index_subtype = type_range(ctx, index_type, frame);
    if (!index_subtype) return fail(std::move(index_subtype.error()));
    std::vector<Value> positional;
    std::vector<std::pair<int64_t, Value>> pairs;
    std::optional<Value> others;
    // An `others` whose value is evaluated once for each element it covers.
    const LElement* others_each = nullptr;
    std::optional<std::pair<int64_t, Dir>> last_null;
    std::optional<Dir> slice_dir;
    for (const LElement& el : elements) {
        const bool each = el.each && !el.choices.empty();
        EvalResult v = each ? EvalResult(Value()) : eval_element(el);
        if (!v) return v;
        if (el.choices.empty()) {
            append_positional(positional, std::move(*v), spliced(el));
            continue;
        }
        for (const LChoice& ch : el.choices) {
            if (std::holds_alternative<lx::OthersChoice>(ch.kind)) {
                if (each)
                    others_each = &el;
                else
                    others = *v;
            } else if (const auto* x = std::get_if<Lx>(&ch.kind)) {
                EvalResult i = eval_expr(ctx, *x, frame);
                if (!i) return i;
                auto in = check_choice_index(ctx, index_type, *index_subtype, as_int(*i));
                if (!in) return fail(std::move(in.error()));
                if (each) v = eval_element(el);
                if (!v) return v;
                pairs.emplace_back(as_int(*i), *v);
            } else if (const auto* r = std::get_if<LRange>(&ch.kind)) {
                RangeResult rv = eval_range(ctx, *r, frame);
                if (!rv) return fail(std::move(rv.error()));
                const uint64_t n = range_length(*rv);
                if (n == 0) last_null = std::pair<int64_t, Dir>{rv->left, rv->dir};
                for (int64_t end : {rv->left, rv->right}) {
                    if (n == 0) break;
                    auto in = check_choice_index(ctx, index_type, *index_subtype, end);
                    if (!in) return fail(std::move(in.error()));
                }
                const int64_t step = rv->dir == Dir::To ? 1 : -1;
                if (each && spliced(el)) {
                    v = eval_element(el);
                    if (!v) return v;
                }
                if (each && !spliced(el)) {
                    for (uint64_t k = 0; k < n; ++k) {
                        EvalResult one = eval_element(el);
                        if (!one) return one;
                        pairs.emplace_back(rv->left + step * int64_t(k), std::move(*one));
                    }
                } else if (v->is_array() && spliced(el)) {
                    if (!slice_dir) slice_dir = rv->dir;
                    const Array& a = v->array();
                    if (a.length() != n)
                        return fail(fmt::format(
                            "an element of length {} does not match its range choice of length {}",
                            a.length(), n));
                    for (uint64_t k = 0; k < n; ++k)
                        pairs.emplace_back(rv->left + step * int64_t(k), array_get(a, k));
                } else {
                    for (uint64_t k = 0; k < n; ++k)
                        pairs.emplace_back(rv->left + step * int64_t(k), *v);
                }
            }
        }
    }

    // The bounds.
    int64_t a_bound = 0, b_bound = 0;
    Dir dir = Dir::To;
    auto from_pairs = [&](Dir d) {
        auto [lo, hi] = std::minmax_element(pairs.begin(), pairs.end(),
                                            [](const auto& x, const auto& y) { return x.first < y.first; });
        dir = d;
        a_bound = d == Dir::To ? lo->first : hi->first;
        b_bound = d == Dir::To ? hi->first : lo->first;
    };
    const bool has_others = others || others_each;
    if (known && (has_others || !positional.empty() || pairs.empty())) {
        a_bound = known->left;
        dir = known->dir;
        b_bound = known->right;
    } else if (known) {
        from_pairs(known->dir);
    } else if (pairs.empty()) {
        if (last_null) return array_from_values({}, last_null->first, last_null->second);
        return fail("an aggregate with only `others` needs a constrained type");
    } else {
        Dir d = Dir::To;
        if (slice_dir) {
            d = *slice_dir;
        } else {
            auto f = first_index_range();
            if (!f) return fail(std::move(f.error()));
            d = f->second;
        }
        from_pairs(d);
    }
    const uint64_t n = range_length(RangeValue{a_bound, dir, b_bound});

    if (pairs.empty() && positional.empty() && others) {
        if (others->is_int() && uint64_t(others->int_value()) < 256)
            return array_from_bytes(std::vector<uint8_t>(n, uint8_t(others->int_value())), a_bound,
                                    dir);
        if (others->is_int() || others->is_real()) return array_filled(a_bound, dir, *others, n);
    }
    if (positional.size() > n)
        return fail(fmt::format("an aggregate has {} for {} positions", elements_text(positional.size()), n));
    std::vector<std::optional<Value>> slots;
    if (n > slots.max_size())
        return fail(fmt::format("an aggregate of {} elements is more than memory can hold", n));
    slots.resize(n);
    for (size_t i = 0; i < positional.size(); ++i) slots[i] = std::move(positional[i]);
    for (auto& [index, value] : pairs) {
        const uint64_t p = dir == Dir::To ? uint64_t(index) - uint64_t(a_bound)
                                          : uint64_t(a_bound) - uint64_t(index);
        if (p >= n)
            return fail(fmt::format("aggregate index {} is outside {} {} {}", index, a_bound,
                                    dir_text(dir), b_bound));
        slots[p] = std::move(value);
    }
    std::vector<Value> vals;
    vals.reserve(n);
    for (auto& s : slots) {
        if (s) {
            vals.push_back(std::move(*s));
        } else if (others) {
            vals.push_back(*others);
        } else if (others_each) {
            EvalResult one = eval_element(*others_each);
            if (!one) return one;
            vals.push_back(std::move(*one));
        } else {
            return fail("an aggregate leaves elements without a value");
        }
    }
    auto conformed = conform_aggregate_elements(std::move(vals));
    if (!conformed) return fail(std::move(conformed.error()));
    return array_from_values(std::move(*conformed), a_bound, dir);
}

EvalResult eval_with_target(ExecCtx& ctx, const Lx& value, const Lx& target, Frame& frame) {
    if (ctx.interp.has_return_identifiers) [[unlikely]] {
        const auto* call = value.get_if<lx::Call>();
        if (call && has_return_identifier(ctx, call->func)) {
            // The target's current value tells a function with a return identifier the
            // subtype of its result.
            ReturnHint hint;
            EvalResult t = eval_expr(ctx, target, frame);
            if (t && t->is_record()) hint.value = *t;
            if (t && t->is_array()) {
                hint.range = array_bounds(t->array());
            } else {
                OptRangeResult r = type_range(ctx, target.ty, frame);
                if (!r) return fail(std::move(r.error()));
                hint.range = *r;
            }
            return eval_call(ctx, value, *call, frame, &hint);
        }
    }
    if (const auto* agg = value.get_if<lx::Aggregate>()) {
        if (type_row(ctx, value.ty).is_array()) {
            EvalResult t = eval_expr(ctx, target, frame);
            if (t && t->is_array()) {
                const RangeValue r = array_bounds(t->array());
                return eval_aggregate(ctx, agg->elements, value.ty, std::span(&r, 1), true, frame);
            }
        }
    }
    return eval_expr(ctx, value, frame);
}

}  // namespace vexa::sim
