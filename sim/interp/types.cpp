// Run-time subtypes: ranges, per-type range summaries and default values; fitting values to
// subtypes and type conversions.

#include "sim/interp/types.h"

#include <fmt/format.h>

#include <cmath>

#include "sim/image.h"
#include "sim/interp/access_values.h"
#include "sim/interp/eval_caches.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/protected.h"
#include "sim/lower.h"
#include "sim/scalar.h"
#include "sim/text_forms.h"
#include "sim/value_parts.h"

namespace vexa::sim {

namespace {

using CK = RunConstraintKind;

const RunTypes& run_types_of(const ExecCtx& ctx) {
    return ctx.interp.run_types;
}

// The constraint of subtype `t`; none for base types and subtypes without one.
const RunConstraint* constraint_of(const ExecCtx& ctx, TypeId t) {
    const RunTypes& rt = run_types_of(ctx);
    return rt.constraint_of(rt[t]);
}

// The element constraint nearest to t on its subtype chain, if any.
uint32_t nearest_element_constraint(const ExecCtx& ctx, TypeId t) {
    const RunTypes& rt = run_types_of(ctx);
    for (TypeId u = t;;) {
        const TypeRow& row = rt[u];
        if (!row.has(TypeRow::kSubtype)) return RunConstraint::kNone;
        if (const RunConstraint* c = rt.constraint_of(row);
            c && c->kind == CK::Index && c->element != RunConstraint::kNone)
            return c->element;
        u = row.parent;
    }
}


bool is_null_range(const RangeValue& r) {
    return r.dir == Dir::To ? r.left > r.right : r.left < r.right;
}


// The array value `v` with every element given the element default `elem`, or n copies.
Value filled_array(const RangeValue& r, Value elem) {
    return array_filled(r.left, r.dir, std::move(elem), range_length(r));
}

// The empty array of an unconstrained one-dimensional array type (its row).
EvalResult empty_array_of(ExecCtx& ctx, const TypeRow& a, Frame& frame) {
    auto ir = type_range(ctx, a.index, frame);
    if (!ir) return fail(std::move(ir.error()));
    int64_t left = *ir ? (*ir)->left : 0;
    Dir dir = *ir ? (*ir)->dir : Dir::To;
    return array_from_bytes({}, left, dir);
}

// A new array of `elements` copies per level, built from the last range to the first; an empty
// outer level keeps the level below as its row prototype.
Value nested_array(std::span<const RangeValue> ranges, Value elem) {
    Value level = std::move(elem);
    for (size_t i = ranges.size(); i-- > 0;) {
        const RangeValue& r = ranges[i];
        uint64_t n = range_length(r);
        bool inner = i + 1 == ranges.size();
        Value next = array_filled(r.left, r.dir, level, n);
        if (n == 0 && !inner) array_make_mut(next).row = level;
        level = std::move(next);
    }
    return level;
}

// Every element made anew (each gets its own protected objects).
EvalResult separate_elements(ExecCtx& ctx, TypeId elem_type, std::span<const RangeValue> ranges,
                             Frame& frame) {
    const RangeValue& r = ranges[0];
    uint64_t n = range_length(r);
    std::vector<Value> vals;
    vals.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
        EvalResult v = ranges.size() > 1 ? separate_elements(ctx, elem_type, ranges.subspan(1), frame)
                                         : default_value(ctx, elem_type, frame);
        if (!v) return v;
        vals.push_back(std::move(*v));
    }
    return array_from_values(std::move(vals), r.left, r.dir);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ranges

namespace {
// Whether `t` is the subtype of a VHDL-2019 return identifier: its range and default are the
// ones the caller handed to the function's frame.
bool is_return_subtype(const ExecCtx& ctx, TypeId t) {
    return ctx.interp.has_return_identifiers && type_row(ctx, t).has(TypeRow::kReturnSubtype);
}
}  // namespace

OptRangeResult type_range(ExecCtx& ctx, TypeId t, Frame& frame) {
    if (is_return_subtype(ctx, t)) [[unlikely]]
        return frame.return_range;
    auto info = cached_scalar_range(ctx, t, frame);
    if (!info) return fail(std::move(info.error()));
    if (info->dir == ScalarRangeInfo::kDynamic) return eval_subtype_constraint(ctx, t, frame);
    if (info->dir == ScalarRangeInfo::kNoRange) return std::nullopt;
    return RangeValue{info->left, static_cast<Dir>(info->dir), info->right};
}

std::expected<ScalarRangeInfo, std::string> cached_scalar_range(ExecCtx& ctx, TypeId t,
                                                                Frame& frame) {
    EvalCaches& caches = caches_of(ctx);
    const uint32_t index = t.value;
    if (index < caches.scalar_ranges.size() && caches.scalar_ranges[index])
        return *caches.scalar_ranges[index];

    ScalarRangeInfo info;
    if (static_subtype(ctx, t)) {
        auto r = eval_subtype_constraint(ctx, t, frame);
        if (!r) return fail(std::move(r.error()));
        if (*r) {
            info.left = (*r)->left;
            info.dir = static_cast<uint8_t>((*r)->dir);
            info.right = (*r)->right;
        } else {
            info.dir = ScalarRangeInfo::kNoRange;
        }
    } else {
        info.dir = ScalarRangeInfo::kDynamic;
    }
    info.fast_dir = info.dir;
    const TypeRow& row = type_row(ctx, t);
    info.checkable = row.has(TypeRow::kCheckable);
    info.is_array = row.is_array();
    if (info.dir == ScalarRangeInfo::kDynamic) {
        info.fast_kind = 0;
    } else if (row.is_array()) {
        const TypeRow& er = type_row(ctx, row.element);
        if (row.dims == 1 && er.has(TypeRow::kCheckable) && er.has(TypeRow::kSubtype)) {
            auto ei = cached_scalar_range(ctx, row.element, frame);
            if (!ei) return fail(std::move(ei.error()));
            if (ei->dir == ScalarRangeInfo::kDynamic) {
                info.elem_check = 2;
            } else if (ei->fast_kind == 3) {
                auto bi = cached_scalar_range(ctx, er.base, frame);
                if (!bi) return fail(std::move(bi.error()));
                if (bi->fast_kind != 3 || ei->fast_a > bi->fast_a || ei->fast_b < bi->fast_b) {
                    info.elem_check = 1;
                    info.elem_low = ei->fast_a;
                    info.elem_high = ei->fast_b;
                }
            }
        }
        if (row.dims == 1 && !er.is_array() && !er.is_record()) {
            if (info.dir == ScalarRangeInfo::kNoRange) {
                info.fast_kind = 1;
            } else {
                RangeValue r{info.left, static_cast<Dir>(info.dir), info.right};
                info.fast_kind = 2;
                info.fast_a = info.left;
                info.fast_b = static_cast<int64_t>(range_length(r));
            }
        }
    } else if (info.checkable && info.dir != ScalarRangeInfo::kNoRange) {
        RangeValue r{info.left, static_cast<Dir>(info.dir), info.right};
        info.fast_kind = 3;
        info.fast_a = range_low(r);
        info.fast_b = range_high(r);
    }

    if (index >= caches.scalar_ranges.size())
        caches.scalar_ranges.resize(std::max<size_t>(run_types_of(ctx).rows.size(), index + 1));
    caches.scalar_ranges[index] = info;
    return info;
}

OptRangeResult eval_subtype_constraint(ExecCtx& ctx, TypeId t, Frame& frame) {
    const RunTypes& rt = run_types_of(ctx);
    const TypeRow& row = rt[t];
    if (row.has(TypeRow::kIntRange)) return RangeValue{row.low, Dir::To, row.high};
    if (!row.has(TypeRow::kSubtype)) return std::nullopt;
    const RunConstraint* c = rt.constraint_of(row);
    if (!c) return type_range(ctx, row.parent, frame);
    switch (c->kind) {
        case CK::None:
            return type_range(ctx, row.parent, frame);
        case CK::Range: {
            RangeResult r = scoped_constraint_range(ctx, c->range, frame);
            if (!r) return fail(std::move(r.error()));
            if (auto k = check_range_in_type(ctx, *r, row.parent, "range constraint", frame); !k)
                return fail(std::move(k.error()));
            return *r;
        }
        case CK::Index: {
            if (c->index_count == 0) return std::nullopt;
            const sema::RangeId first = rt.index_range(*c, 0);
            if (!first.valid()) return type_range(ctx, row.parent, frame);
            RangeResult r = scoped_constraint_range(ctx, first, frame);
            if (!r) return fail(std::move(r.error()));
            if (row.is_array()) {
                if (auto k = check_range_in_type(ctx, *r, row.index, "index constraint", frame); !k)
                    return fail(std::move(k.error()));
            }
            return *r;
        }
        case CK::Record:
            return std::nullopt;
    }
    return std::nullopt;
}

OptRealRangeResult real_type_range(ExecCtx& ctx, TypeId t, Frame& frame) {
    const RunTypes& rt = run_types_of(ctx);
    const TypeRow& row = rt[t];
    if (row.has(TypeRow::kFloatingDef)) return RealRangeValue{row.real_low, Dir::To, row.real_high};
    if (!row.has(TypeRow::kSubtype)) return std::nullopt;
    if (row.real_bounds == RunConstraint::kNone) return real_type_range(ctx, row.parent, frame);
    const RealBounds& b = rt.real_bounds[row.real_bounds];
    switch (b.kind) {
        case RealBounds::kExplicit: {
            double bounds[2];
            const sema::ExprId exprs[2] = {b.left, b.right};
            for (int i = 0; i < 2; ++i) {
                std::shared_ptr<const Lx> lx = lowered_expr(interp_of(ctx), exprs[i]);
                EvalResult v = eval_expr(ctx, *lx, frame);
                if (!v) return fail(std::move(v.error()));
                bounds[i] = as_real(*v);
            }
            return RealRangeValue{bounds[0], b.flip ? Dir::Downto : Dir::To, bounds[1]};
        }
        case RealBounds::kTypeRange: {
            auto inner = real_type_range(ctx, b.mark, frame);
            if (!inner || !*inner || !b.flip) return inner;
            const RealRangeValue& v = **inner;
            return RealRangeValue{v.right, v.dir == Dir::To ? Dir::Downto : Dir::To, v.left};
        }
        default:
            return std::nullopt;
    }
}

namespace {
// Whether `t` is a plain or array-constrained subtype: not a base type nor a range- or
// record-constrained subtype, which have no index ranges of their own.
bool index_subtype(const ExecCtx& ctx, TypeId t) {
    if (!type_row(ctx, t).has(TypeRow::kSubtype)) return false;
    const RunConstraint* c = constraint_of(ctx, t);
    return !c || (c->kind != CK::Range && c->kind != CK::Record);
}
}  // namespace

RangesResult array_index_ranges(ExecCtx& ctx, TypeId t, Frame& frame) {
    if (!index_subtype(ctx, t)) return std::vector<RangeValue>{};
    const RunConstraint* c = constraint_of(ctx, t);
    if (!c || c->kind == CK::None) return array_index_ranges(ctx, type_row(ctx, t).parent, frame);
    return eval_index_ranges(ctx, *c, false, frame);
}

RangesResult element_index_ranges(ExecCtx& ctx, TypeId t, Frame& frame) {
    if (!index_subtype(ctx, t)) return std::vector<RangeValue>{};
    const RunConstraint* c = constraint_of(ctx, t);
    if (!c || c->kind == CK::None || c->element == RunConstraint::kNone)
        return element_index_ranges(ctx, type_row(ctx, t).parent, frame);
    return eval_index_ranges(ctx, *run_types_of(ctx).constraint_at(c->element), true, frame);
}

RangesResult eval_index_ranges(ExecCtx& ctx, const RunConstraint& c, bool skip_open,
                               Frame& frame) {
    std::vector<RangeValue> out;
    if (c.kind != CK::Index) return out;
    const RunTypes& rt = run_types_of(ctx);
    for (uint32_t i = 0; i < c.index_count; ++i) {
        const sema::RangeId entry = rt.index_range(c, i);
        if (!entry.valid()) {
            if (skip_open) continue;
            break;
        }
        RangeResult r = scoped_constraint_range(ctx, entry, frame);
        if (!r) return fail(std::move(r.error()));
        out.push_back(*r);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Default values

namespace {
EvalResult default_under(ExecCtx& ctx, TypeId t, uint32_t constraint, Frame& frame);
}

EvalResult default_value(ExecCtx& ctx, TypeId t, Frame& frame) {
    if (frame.return_value && is_return_subtype(ctx, t)) return *frame.return_value;
    EvalCaches& caches = caches_of(ctx);
    if (const Value* v = caches.default_values.find(t)) return *v;
    const RunTypes& rt = run_types_of(ctx);
    const TypeRow& row = rt[t];

    EvalResult result = [&]() -> EvalResult {
        if (row.has(TypeRow::kSubtype)) {
            if (const RunConstraint* c = rt.constraint_of(row);
                c && (c->kind == CK::Record ||
                      (c->kind == CK::Index && c->element != RunConstraint::kNone)))
                return default_under(ctx, row.parent, row.constraint, frame);
        }
        switch (row.kind) {
            case RunKind::Floating:
            case RunKind::UniversalReal: {
                auto r = real_type_range(ctx, t, frame);
                if (!r) return fail(std::move(r.error()));
                return Value::of_real(*r ? (*r)->left : 0.0);
            }
            case RunKind::Array: {
                if (row.dims == 1) {
                    auto tr = type_range(ctx, t, frame);
                    if (!tr) return fail(std::move(tr.error()));
                    if (!*tr) return empty_array_of(ctx, row, frame);
                    const RangeValue ranges[1] = {**tr};
                    if (holds_protected_type(ctx, row.element))
                        return separate_elements(ctx, row.element, ranges, frame);
                    const uint32_t ec = nearest_element_constraint(ctx, t);
                    EvalResult elem = ec != RunConstraint::kNone
                                          ? default_under(ctx, row.element, ec, frame)
                                          : default_value(ctx, row.element, frame);
                    if (!elem) return elem;
                    return filled_array(**tr, std::move(*elem));
                }
                auto rs = array_index_ranges(ctx, t, frame);
                if (!rs) return fail(std::move(rs.error()));
                if (rs->size() < row.dims) return empty_array_of(ctx, row, frame);
                if (holds_protected_type(ctx, row.element))
                    return separate_elements(ctx, row.element, *rs, frame);
                EvalResult elem = default_value(ctx, row.element, frame);
                if (!elem) return elem;
                return nested_array(*rs, std::move(*elem));
            }
            case RunKind::Record: {
                std::vector<Value> fields;
                fields.reserve(row.field_count);
                for (uint32_t i = 0; i < row.field_count; ++i) {
                    EvalResult v = default_value(ctx, rt.field_type(row, i), frame);
                    if (!v) return v;
                    fields.push_back(std::move(*v));
                }
                return Value::record(std::move(fields));
            }
            case RunKind::Access:
                return Value::access(std::nullopt);
            case RunKind::Protected:
                return new_protected_object(ctx, t, std::nullopt, frame);
            default: {
                auto r = type_range(ctx, t, frame);
                if (!r) return fail(std::move(r.error()));
                return Value::of_int(*r ? (*r)->left : 0);
            }
        }
    }();
    // Each object of a protected type is a new object, and a return identifier's subtype is
    // each call's own: such defaults are never kept.
    if (result && static_subtype(ctx, t) && !holds_protected_type(ctx, t) &&
        !is_return_subtype(ctx, t))
        caches.default_values[t] = *result;
    return result;
}

namespace {

// The default of `t` under the constraint `constraint` (an array constraint with its element
// constraint, or a record constraint).
EvalResult default_under(ExecCtx& ctx, TypeId t, uint32_t constraint, Frame& frame) {
    const RunTypes& rt = run_types_of(ctx);
    const RunConstraint* c = rt.constraint_at(constraint);
    const TypeRow& row = rt[t];
    if (c && c->kind == CK::Record) {
        EvalResult v = default_value(ctx, t, frame);
        if (!v) return v;
        if (!v->is_record()) return fail("a record constraint on a type that is not a record");
        if (!row.is_record()) return v;
        Value out = std::move(*v);
        for (uint32_t k = 0; k < c->field_count; ++k) {
            const FieldConstraint& e = rt.field_constraints[c->first_field + k];
            if (e.position >= row.field_count) continue;
            EvalResult ev = default_under(ctx, rt.field_type(row, e.position), e.constraint, frame);
            if (!ev) return ev;
            record_make_mut(out)[e.position] = std::move(*ev);
        }
        return out;
    }
    if (!c || c->kind != CK::Index || !row.is_array()) return default_value(ctx, t, frame);
    std::vector<RangeValue> ranges;
    if (c->index_count == 0 || (c->index_count == 1 && !rt.index_range(*c, 0).valid())) {
        auto tr = type_range(ctx, t, frame);
        if (!tr) return fail(std::move(tr.error()));
        if (!*tr) return empty_array_of(ctx, row, frame);
        ranges.push_back(**tr);
    } else {
        std::optional<std::vector<RangeValue>> own;
        for (uint32_t i = 0; i < c->index_count; ++i) {
            if (const sema::RangeId r_id = rt.index_range(*c, i); r_id.valid()) {
                RangeResult r = scoped_constraint_range(ctx, r_id, frame);
                if (!r) return fail(std::move(r.error()));
                ranges.push_back(*r);
                continue;
            }
            if (!own) {
                auto rs = array_index_ranges(ctx, t, frame);
                if (!rs) return fail(std::move(rs.error()));
                own = std::move(*rs);
            }
            if (i >= own->size()) return default_value(ctx, t, frame);
            ranges.push_back((*own)[i]);
        }
    }
    // The element constraint of the constraint, else the one nearest to t on its chain.
    const uint32_t ec =
        c->element != RunConstraint::kNone ? c->element : nearest_element_constraint(ctx, t);
    if (ranges.size() == 1 && holds_protected_type(ctx, row.element))
        return separate_elements(ctx, row.element, ranges, frame);
    EvalResult elem = ec != RunConstraint::kNone ? default_under(ctx, row.element, ec, frame)
                                                 : default_value(ctx, row.element, frame);
    if (!elem) return elem;
    return nested_array(ranges, std::move(*elem));
}

}  // namespace

EvalResult build_default_value(ExecCtx& ctx, TypeId t, std::span<const TypeId> cs, Frame& frame) {
    if (cs.empty()) return default_value(ctx, t, frame);
    const TypeRow& last = type_row(ctx, cs.back());
    if (!last.has(TypeRow::kSubtype)) return default_value(ctx, t, frame);
    return default_under(ctx, t, last.constraint, frame);
}

bool holds_protected_type(ExecCtx& ctx, TypeId t) {
    return type_row(ctx, t).has(TypeRow::kHoldsProtected);
}

// ---------------------------------------------------------------------------------------------
// Fitting

namespace {

// Whether every element of `a` (of array subtype `t`) belongs to the element subtype.
[[gnu::noinline]] CheckResult check_element_ranges(ExecCtx& ctx, const Array& a, TypeId t,
                                                   const ScalarRangeInfo& info, Frame& frame) {
    const TypeId elem = type_row(ctx, t).element;
    for (uint64_t k = 0; k < a.length(); ++k) {
        const Value e = array_get(a, k);
        if (!e.is_int()) return {};
        if (info.elem_check == 2) {
            EvalResult fit = fit_to_subtype(ctx, e, elem, frame);
            if (!fit) return fail(std::move(fit.error()));
        } else if (e.int_value() < info.elem_low || e.int_value() > info.elem_high) {
            return fail(out_of_range_message(ctx, elem, e.int_value(), info.elem_low,
                                             info.elem_high));
        }
    }
    return {};
}

}  // namespace

CheckResult check_element_subtype(ExecCtx& ctx, const Value& v, TypeId t, Frame& frame) {
    if (!v.is_array()) return {};
    auto info = cached_scalar_range(ctx, t, frame);
    if (!info) return fail(std::move(info.error()));
    if (info->elem_check == 0) return {};
    return check_element_ranges(ctx, v.array(), t, *info, frame);
}

namespace {

EvalResult fit_array(ExecCtx& ctx, Value v, TypeId t, const ScalarRangeInfo& info,
                     Frame& frame) {
    if (info.elem_check != 0) {
        if (auto c = check_element_ranges(ctx, as_array(v), t, info, frame); !c)
            return fail(std::move(c.error()));
    }
    if (info.fast_kind == 1) return v;
    if (info.fast_kind == 2 && static_cast<int64_t>(as_array(v).length()) == info.fast_b)
        return with_array_bounds(v, info.fast_a, static_cast<Dir>(info.fast_dir));
    std::optional<RangeValue> r;
    if (info.is_array) {
        if (info.dir == ScalarRangeInfo::kDynamic) {
            auto tr = type_range(ctx, t, frame);
            if (!tr) return fail(std::move(tr.error()));
            r = *tr;
        } else if (info.dir != ScalarRangeInfo::kNoRange) {
            r = RangeValue{info.left, static_cast<Dir>(info.dir), info.right};
        }
        if (r) {
            uint64_t n = range_length(*r);
            if (n != as_array(v).length())
                return fail(fmt::format("length mismatch: a value of length {} for subtype {} of "
                                        "length {}",
                                        as_array(v).length(), subtype_display_name(ctx, t), n));
            if (const TypeRow& row = type_row(ctx, t); row.is_array() && row.dims >= 2) {
                if (auto c = check_array_lengths(ctx, v, t, frame); !c)
                    return fail(std::move(c.error()));
            }
        }
    }
    if (const TypeRow& row = type_row(ctx, t); row.is_array() && row.dims == 1) {
        const Array& arr = as_array(v);
        if (arr.elems.is_vals() && arr.length() > 0 && arr.elems.vals[0].is_array()) {
            auto er = element_index_ranges(ctx, t, frame);
            if (!er) return fail(std::move(er.error()));
            // No element constraint on the array's subtype: the element subtype's own range.
            if (er->empty()) er = array_index_ranges(ctx, row.element, frame);
            if (!er) return fail(std::move(er.error()));
            if (er->size() == 1) {
                const RangeValue& e = (*er)[0];
                EvalResult rows = conform_rows(std::move(v), range_length(e), e.left, e.dir);
                if (!rows)
                    return fail(fmt::format("{} of subtype {}", rows.error(),
                                            subtype_display_name(ctx, t)));
                v = std::move(*rows);
            }
        }
    }
    if (r) return with_array_bounds(v, r->left, r->dir);
    return v;
}

}  // namespace

std::string with_subtype(const ExecCtx& ctx, std::string message, TypeId t) {
    message += " of ";
    message += subtype_display_name(ctx, t);
    return message;
}

namespace {

// The chain of Index, Slice and Field names from `target` down to the name they select from,
// innermost last, and the number of places they select.
uint32_t place_chain(const Lx& target, platform::SmallVec<const Lx*, 8>& chain) {
    uint32_t count = 0;
    for (const Lx* t = &target;;) {
        if (const auto* ix = t->get_if<lx::Index>()) {
            count += static_cast<uint32_t>(ix->indexes.size());
            chain.push_back(t);
            t = &*ix->prefix;
        } else if (const auto* sl = t->get_if<lx::Slice>()) {
            ++count;
            chain.push_back(t);
            t = &*sl->prefix;
        } else if (const auto* f = t->get_if<lx::Field>()) {
            ++count;
            chain.push_back(t);
            t = &*f->prefix;
        } else {
            return count;
        }
    }
}

}  // namespace

TypeId place_prefix_subtype(const Lx& target, uint32_t n) {
    platform::SmallVec<const Lx*, 8> chain;
    place_chain(target, chain);
    for (uint32_t k = chain.size(); k > 0; --k) {
        const Lx& step = *chain[k - 1];
        if (const auto* ix = step.get_if<lx::Index>()) {
            if (n < ix->indexes.size()) return ix->prefix->ty;
            n -= static_cast<uint32_t>(ix->indexes.size());
        } else if (n-- == 0) {
            if (const auto* sl = step.get_if<lx::Slice>()) return sl->prefix->ty;
            return step.get_if<lx::Field>()->prefix->ty;
        }
    }
    internal_error(__FILE__, __LINE__, "a place beyond its target");
}

std::string with_place_subtype(ExecCtx& ctx, std::string message, const Lx& target,
                               std::span<const Place> places, Frame& frame, const Value* whole) {
    platform::SmallVec<const Lx*, 8> chain;  // innermost name last
    const uint32_t count = place_chain(target, chain);
    if (count > places.size()) return message;
    const uint32_t outer = static_cast<uint32_t>(places.size()) - count;
    if (whole) {
        // The value shows which place left it; places before the target's own name none.
        std::optional<uint32_t> k = first_place_outside(*whole, places);
        if (!k || *k < outer) return message;
        return with_subtype(ctx, std::move(message), place_prefix_subtype(target, *k - outer));
    }
    uint32_t at = outer;
    for (uint32_t k = chain.size(); k > 0; --k) {
        const Lx& step = *chain[k - 1];
        const Place& p = places[at];
        TypeId ty;
        bool outside = false;
        auto check = [&](TypeId prefix, int64_t x) {
            ty = prefix;
            OptRangeResult r = type_range(ctx, prefix, frame);
            if (!r || !*r) return;
            const RangeValue& rv = **r;
            if (range_length(rv) == 0) return;
            outside = outside || (rv.dir == Dir::To ? x < rv.left || x > rv.right
                                                    : x > rv.left || x < rv.right);
        };
        if (const auto* ix = step.get_if<lx::Index>()) {
            if (p.kind == Place::Kind::Index) check(ix->prefix->ty, p.left);
            at += static_cast<uint32_t>(ix->indexes.size());
        } else {
            if (const auto* sl = step.get_if<lx::Slice>();
                sl && p.kind == Place::Kind::Slice && range_length({p.left, p.dir, p.right}) != 0) {
                check(sl->prefix->ty, p.left);
                check(sl->prefix->ty, p.right);
            }
            ++at;
        }
        if (outside) return with_subtype(ctx, std::move(message), ty);
    }
    return message;
}

EvalResult index_of_subtype(const ExecCtx& ctx, TypeId t, const Value& v, int64_t index) {
    EvalResult r = index_array(v, index);
    if (!r) return fail(with_subtype(ctx, std::move(r.error()), t));
    return r;
}

EvalResult slice_of_subtype(const ExecCtx& ctx, TypeId t, const Array& a, int64_t l, Dir d,
                            int64_t r) {
    EvalResult s = slice_array(a, l, d, r);
    if (!s && d == a.dir)  // a bound outside the prefix, not a direction mismatch
        return fail(with_subtype(ctx, std::move(s.error()), t));
    return s;
}

bool fits_floating_type(const ExecCtx& ctx, TypeId t, double x) {
    const TypeRow& row = type_row(ctx, t);
    return row.has(TypeRow::kFloatingDef) && row.real_low <= x && x <= row.real_high;
}

EvalResult fit_to_subtype(ExecCtx& ctx, Value v, TypeId t, Frame& frame) {
    // An integer inside a static scalar range: two comparisons.
    if (v.is_int()) {
        const auto& ranges = caches_of(ctx).scalar_ranges;
        if (t.value < ranges.size() && ranges[t.value]) {
            const ScalarRangeInfo& known = *ranges[t.value];
            if (known.fast_kind == 3 && v.int_value() >= known.fast_a &&
                v.int_value() <= known.fast_b)
                return v;
        }
    }
    // A real inside the bounds of a floating-point base type: two comparisons.
    if (v.is_real() && fits_floating_type(ctx, t, v.real_value())) return v;
    auto info = cached_scalar_range(ctx, t, frame);
    if (!info) return fail(std::move(info.error()));
    switch (v.tag()) {
        case ValueTag::Int: {
            const int64_t x = v.int_value();
            if (info->fast_kind == 3 && x >= info->fast_a && x <= info->fast_b) return v;
            if (!info->checkable) return v;
            std::optional<RangeValue> r;
            if (info->dir == ScalarRangeInfo::kDynamic) {
                auto e = eval_subtype_constraint(ctx, t, frame);
                if (!e) return fail(std::move(e.error()));
                r = *e;
            } else if (info->dir != ScalarRangeInfo::kNoRange) {
                r = RangeValue{info->left, static_cast<Dir>(info->dir), info->right};
            }
            if (!r) return v;
            const int64_t low = range_low(*r), high = range_high(*r);
            if (x >= low && x <= high) return v;
            return fail(out_of_range_message(ctx, t, x, low, high));
        }
        case ValueTag::Real: {
            auto rr = real_type_range(ctx, t, frame);
            if (!rr) return fail(std::move(rr.error()));
            if (!*rr) return v;
            const double x = v.real_value();
            const RealRangeValue& r = **rr;
            const double low = r.dir == Dir::To ? r.left : r.right;
            const double high = r.dir == Dir::To ? r.right : r.left;
            if (low > x || high < x)
                return fail(fmt::format("value {} is out of the range of subtype {} ({} to {})",
                                        format_real_digits(x, 6), subtype_display_name(ctx, t),
                                        format_real_digits(low, 6), format_real_digits(high, 6)));
            return v;
        }
        case ValueTag::Array:
            return fit_array(ctx, std::move(v), t, *info, frame);
        case ValueTag::Record: {
            const RunTypes& rt = run_types_of(ctx);
            // Record constraints from the one nearest the base to t itself.
            platform::SmallVec<const RunConstraint*, 8> chain;
            for (TypeId u = t;;) {
                const TypeRow& row = rt[u];
                if (!row.has(TypeRow::kSubtype)) break;
                if (const RunConstraint* c = rt.constraint_of(row); c && c->kind == CK::Record)
                    chain.push_back(c);
                u = row.parent;
            }
            for (size_t i = chain.size(); i-- > 0;) {
                EvalResult r = apply_constraint(ctx, std::move(v), t, *chain[i], frame);
                if (!r) return r;
                v = std::move(*r);
            }
            return v;
        }
        case ValueTag::Access: {
            CheckResult c = check_designated_length(ctx, v, t, frame);
            if (!c) return fail(std::move(c.error()));
            return v;
        }
        default:
            return v;
    }
}

CheckResult check_array_lengths(ExecCtx& ctx, const Value& v, TypeId t, Frame& frame) {
    auto rs = array_index_ranges(ctx, t, frame);
    if (!rs) return fail(std::move(rs.error()));
    Value c = v;
    uint32_t d = 1;
    for (const RangeValue& r : *rs) {
        if (!c.is_array()) return {};
        uint64_t n = range_length(r);
        if (n != as_array(c).length())
            return fail(fmt::format("length mismatch: a value of length {} in dimension {} for "
                                    "subtype {} of length {}",
                                    as_array(c).length(), d, subtype_display_name(ctx, t), n));
        if (is_null_range(r)) return {};
        Value next = array_get(c, 0);
        c = std::move(next);
        ++d;
    }
    return {};
}

EvalResult apply_constraint(ExecCtx& ctx, Value v, TypeId t, const RunConstraint& c,
                            Frame& frame) {
    const RunTypes& rt = run_types_of(ctx);
    const TypeRow& row = rt[t];
    if (c.kind == CK::Index && v.is_array()) {
        if (const sema::RangeId first = rt.index_range(c, 0); first.valid()) {
            RangeResult r = scoped_constraint_range(ctx, first, frame);
            if (!r) return fail(std::move(r.error()));
            uint64_t n = range_length(*r);
            if (n != as_array(v).length())
                return fail(fmt::format("length mismatch: a value of length {} for an element of "
                                        "length {}",
                                        as_array(v).length(), n));
            v = with_array_bounds(v, r->left, r->dir);
        }
        if (c.element != RunConstraint::kNone && row.is_array() && !as_array(v).elems.is_bytes()) {
            const RunConstraint& ec = *rt.constraint_at(c.element);
            const Array& arr = as_array(v);
            std::vector<Value> elems;
            elems.reserve(arr.length());
            for (uint64_t i = 0; i < arr.length(); ++i) {
                EvalResult e = apply_constraint(ctx, array_get(arr, i), row.element, ec, frame);
                if (!e) return e;
                elems.push_back(std::move(*e));
            }
            return array_from_values(std::move(elems), arr.left, arr.dir);
        }
        return v;
    }
    if (c.kind == CK::Record && v.is_record()) {
        if (!row.is_record()) return v;
        for (uint32_t k = 0; k < c.field_count; ++k) {
            const FieldConstraint& e = rt.field_constraints[c.first_field + k];
            if (e.position >= row.field_count) continue;
            Value elem = v.fields()[e.position];
            EvalResult r = apply_constraint(ctx, std::move(elem), rt.field_type(row, e.position),
                                            *rt.constraint_at(e.constraint), frame);
            if (!r) return r;
            record_make_mut(v)[e.position] = std::move(*r);
        }
        return v;
    }
    return v;
}

CheckResult check_range_in_type(ExecCtx& ctx, const RangeValue& r, TypeId t,
                                std::string_view what, Frame& frame) {
    if (is_null_range(r)) return {};
    if (!type_row(ctx, t).has(TypeRow::kCheckable)) return {};
    auto tr = type_range(ctx, t, frame);
    if (!tr) return fail(std::move(tr.error()));
    if (!*tr) return {};
    const int64_t low = range_low(**tr), high = range_high(**tr);
    for (int64_t b : {r.left, r.right})
        if (b < low || b > high)
            return fail(fmt::format("value {} of the {} is outside {}'s range {} to {}",
                                    b, what, subtype_display_name(ctx, t), low, high));
    return {};
}

EvalResult conform_to_type(ExecCtx& ctx, TypeId t, const Value& v, Frame& frame) {
    const RunTypes& rt = run_types_of(ctx);
    const TypeRow& row = rt[t];
    if (row.is_array() && v.is_array()) {
        struct Shape {
            ExecCtx& ctx;
            Frame& frame;
            EvalResult operator()(TypeId elem, size_t k, const Value& x) {
                const Array& arr = as_array(x);
                std::vector<Value> out;
                out.reserve(arr.length());
                for (uint64_t i = 0; i < arr.length(); ++i) {
                    Value e = array_get(arr, i);
                    EvalResult r = k >= 2 && e.is_array() ? (*this)(elem, k - 1, e)
                                                          : conform_to_type(ctx, elem, e, frame);
                    if (!r) return r;
                    out.push_back(std::move(*r));
                }
                return array_from_values(std::move(out), arr.left, arr.dir);
            }
        };
        return Shape{ctx, frame}(row.element, row.dims, v);
    }
    if (row.is_record() && v.is_record()) {
        const auto& fields = v.fields();
        size_t n = std::min<size_t>(fields.size(), row.field_count);
        std::vector<Value> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            EvalResult e = conform_to_type(ctx, rt.field_type(row, static_cast<uint32_t>(i)),
                                           fields[i], frame);
            if (!e) return e;
            out.push_back(std::move(*e));
        }
        return Value::record(std::move(out));
    }
    return default_value(ctx, t, frame);
}

EvalResult convert_value(ExecCtx& ctx, Value v, TypeId from, TypeId to, Frame& frame) {
    const RunTypes& rt = run_types_of(ctx);
    const TypeRow& tr_row = rt[to];
    const TypeRow& fr_row = rt[from];
    if (tr_row.has(TypeRow::kIntegerClass) && fr_row.has(TypeRow::kFloatingClass)) {
        const double x = as_real(v);
        const int64_t n = real_to_int_round(x);
        EvalResult fit = fit_to_subtype(ctx, Value::of_int(n), to, frame);
        if (!std::isnan(x) && std::fabs(std::round(x)) < 0x1p63) return fit;
        // Past every integer (or NaN): the message names the real, not the saturated integer.
        const std::string real = std::isnan(x) ? std::string("NaN") : format_real_digits(x, 6);
        if (fit) return fail(fmt::format("value {} is out of the range of subtype {}", real,
                                         subtype_display_name(ctx, to)));
        std::string message = std::move(fit.error());
        const std::string saturated = fmt::format("value {} ", n);
        if (message.starts_with(saturated)) message.replace(6, saturated.size() - 7, real);
        return fail(std::move(message));
    }
    if (tr_row.has(TypeRow::kFloatingClass)) return Value::of_real(as_real(v));
    if (tr_row.is_record() && fr_row.is_record() && v.is_record()) {
        std::vector<Value> out;
        out.reserve(tr_row.field_count);
        for (uint32_t i = 0; i < tr_row.field_count; ++i) {
            const sema::Symbol name = rt.field_names[tr_row.first_field + i];
            uint32_t pos = 0;
            while (pos < fr_row.field_count && rt.field_names[fr_row.first_field + pos] != name)
                ++pos;
            if (pos == fr_row.field_count)
                return fail("a record conversion needs elements of the same names");
            EvalResult c = convert_value(ctx, v.fields()[pos], rt.field_type(fr_row, pos),
                                         rt.field_type(tr_row, i), frame);
            if (!c) return c;
            out.push_back(std::move(*c));
        }
        return Value::record(std::move(out));
    }
    if (tr_row.is_array() && v.is_array()) {
        if (fr_row.is_array() && rt[fr_row.element].base != rt[tr_row.element].base) {
            const Array& arr = as_array(v);
            std::vector<Value> out;
            out.reserve(arr.length());
            for (uint64_t i = 0; i < arr.length(); ++i) {
                EvalResult c =
                    convert_value(ctx, array_get(arr, i), fr_row.element, tr_row.element, frame);
                if (!c) return c;
                out.push_back(std::move(*c));
            }
            return fit_to_subtype(ctx, array_from_values(std::move(out), arr.left, arr.dir), to,
                                  frame);
        }
        const Array& arr = as_array(v);
        if (arr.length() > 0) {
            auto tr = type_range(ctx, to, frame);
            if (!tr) return fail(std::move(tr.error()));
            if (!*tr) {
                auto ir = type_range(ctx, tr_row.index, frame);
                if (!ir) return fail(std::move(ir.error()));
                if (*ir) {
                    const int64_t low = range_low(**ir), high = range_high(**ir);
                    for (int64_t b : {arr.left, arr.right()})
                        if (b < low || b > high)
                            return fail(fmt::format("index {} of the value converted to {} is "
                                                    "outside its index range {} to {}",
                                                    b, subtype_display_name(ctx, to), low, high));
                }
            }
        }
        return fit_to_subtype(ctx, std::move(v), to, frame);
    }
    return fit_to_subtype(ctx, std::move(v), to, frame);
}

}  // namespace vexa::sim
