// Access values in expressions and assignments.

#include "sim/interp/access_values.h"

#include <fmt/format.h>

#include "sim/interp/assign.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/heap.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "sim/value_parts.h"

namespace vexa::sim {

namespace {

using Status = std::expected<void, std::string>;

// The designated subtype of access type `t` (through its subtypes), or none.
std::optional<TypeId> designated_subtype(const ExecCtx& ctx, TypeId t) {
    const TypeRow& row = type_row(ctx, t);
    if (row.kind == RunKind::Access && row.designated.valid()) return row.designated;
    return std::nullopt;
}

// The key of the live object the access value of `operand` designates.
std::expected<uint64_t, std::string> designated_id(ExecCtx& ctx, const Lx& operand, Frame& frame) {
    EvalResult p = eval_expr(ctx, operand, frame);
    if (!p) return std::unexpected(std::move(p.error()));
    if (!p->is_access() || !p->access_id()) return fail("assignment through a null access value");
    const uint64_t id = *p->access_key();
    if (!access_object_slot(interp_of(ctx), id)) {
        EvalResult why = read_access_object(interp_of(ctx), id);
        return std::unexpected(std::move(why.error()));
    }
    return id;
}

}  // namespace

EvalResult eval_allocator(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const auto& a = *e.get_if<lx::Allocator>();
    EvalResult v = [&]() -> EvalResult {
        if (a.init) return eval_expr(ctx, *a.init, frame);
        if (a.subtype) return default_value(ctx, *a.subtype, frame);
        if (auto d = designated_subtype(ctx, e.ty)) return default_value(ctx, *d, frame);
        return default_value(ctx, e.ty, frame);
    }();
    if (!v) return v;
    return new_access_value(interp_of(ctx), std::move(*v));
}

EvalResult eval_deref(ExecCtx& ctx, const Lx& e, Frame& frame) {
    EvalResult p = eval_expr(ctx, *e.get_if<lx::Deref>()->operand, frame);
    if (!p) return p;
    if (!p->is_access() || !p->access_id()) return fail("dereference of a null access value");
    return read_access_object(interp_of(ctx), *p->access_key());
}

Status assign_designated(ExecCtx& ctx, const Lx& deref, TypeId ty, Value v, Frame& frame) {
    auto id = designated_id(ctx, *deref.get_if<lx::Deref>()->operand, frame);
    if (!id) return std::unexpected(std::move(id.error()));
    // The object keeps the index range it was allocated with.
    std::optional<Value> current;
    if (const Value* slot = access_object_slot(interp_of(ctx), *id)) current = *slot;
    EvalResult fitted = fit_value_to_target(ctx, std::move(current), std::move(v), ty, frame);
    if (!fitted) return std::unexpected(std::move(fitted.error()));
    return update_access_object(interp_of(ctx), *id, std::move(*fitted));
}

Status assign_designated_part(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame) {
    const bool is_slice = target.tag() == LxTag::Slice;
    if (!is_slice) {
        EvalResult fitted = fit_to_subtype(ctx, std::move(v), ty, frame);
        if (!fitted) return std::unexpected(std::move(fitted.error()));
        v = std::move(*fitted);
    }
    const Lx* prefix = nullptr;
    switch (target.tag()) {
        case LxTag::Index: prefix = target.get_if<lx::Index>()->prefix.get(); break;
        case LxTag::Slice: prefix = target.get_if<lx::Slice>()->prefix.get(); break;
        case LxTag::Field: prefix = target.get_if<lx::Field>()->prefix.get(); break;
        default: VEXA_CHECK(false, "internal error: entered unreachable code: a part");
    }
    auto id = designated_id(ctx, *prefix->get_if<lx::Deref>()->operand, frame);
    if (!id) return std::unexpected(std::move(id.error()));

    // The update's indexes and range are evaluated before the object is touched: they may run
    // code that changes or frees it.
    platform::SmallVec<int64_t, 4> indexes;
    RangeValue range{};
    if (const auto* ix = target.get_if<lx::Index>()) {
        for (const Lx& i : ix->indexes) {
            EvalResult n = eval_expr(ctx, i, frame);
            if (!n) return std::unexpected(std::move(n.error()));
            indexes.push_back(as_int(*n));
        }
    } else if (is_slice) {
        RangeResult r = eval_range(ctx, *target.get_if<lx::Slice>()->range, frame);
        if (!r) return std::unexpected(std::move(r.error()));
        range = *r;
    }
    Value* slot = access_object_slot(interp_of(ctx), *id);
    if (!slot) {
        EvalResult why = read_access_object(interp_of(ctx), *id);
        return std::unexpected(std::move(why.error()));
    }

    // One scalar element: checked first, then stored in place (no copy of the object).
    if (target.tag() == LxTag::Index && indexes.size() == 1 && slot->is_array() &&
        (v.is_int() || v.is_real() || v.is_access())) {
        if (auto pos = array_position(slot->array(), indexes[0])) {
            array_set(array_make_mut(*slot), *pos, std::move(v));
            return {};
        }
    }
    // Otherwise the update works on the object's value while the slot keeps the old one, so a
    // failed store leaves the object as it was.
    Value current = *slot;
    EvalResult updated = [&]() -> EvalResult {
        switch (target.tag()) {
            case LxTag::Index:
                return store_array_element(std::move(current), indexes, std::move(v));
            case LxTag::Slice:
                return store_array_slice(std::move(current), range.left, range.dir, range.right,
                                         std::move(v));
            default:
                return set_record_field(std::move(current),
                                              target.get_if<lx::Field>()->field, std::move(v));
        }
    }();
    if (!updated) {
        // A bound outside the object names the designated subtype.
        platform::SmallVec<Place, 4> places;
        if (target.tag() == LxTag::Index)
            for (int64_t i : indexes) places.push_back(Place::index(i));
        else if (is_slice)
            places.push_back(Place::slice(range.left, range.dir, range.right));
        if (!places.empty() && first_place_outside(*slot, places))
            return fail(with_subtype(ctx, std::move(updated.error()), prefix->ty));
        return std::unexpected(std::move(updated.error()));
    }
    Value old = std::exchange(*slot, std::move(*updated));
    return {};
}

Status deallocate_actual(ExecCtx& ctx, const Lx& p, Frame& frame) {
    EvalResult v = eval_expr(ctx, p, frame);
    if (!v) return std::unexpected(std::move(v.error()));
    std::expected<void, std::string> freed = deallocate_access(interp_of(ctx), *v);
    if (Status s = assign_target(ctx, p, std::move(*v), frame); !s) return s;
    return freed;
}

Status check_designated_length(ExecCtx& ctx, const Value& v, TypeId t, Frame& frame) {
    if (!v.is_access() || !v.access_id()) return {};
    const RunTypes& rt = ctx.interp.run_types;
    const RunConstraint* c = rt.constraint_of(rt[t]);
    if (!c || c->kind != RunConstraintKind::Index || !rt.index_range(*c, 0).valid() ||
        !designated_subtype(ctx, t))
        return {};
    auto ranges = eval_index_ranges(ctx, *c, false, frame);
    if (!ranges) return std::unexpected(std::move(ranges.error()));
    const Value* object = access_object_slot(interp_of(ctx), *v.access_key());
    if (ranges->empty() || !object || !object->is_array()) return {};
    const uint64_t n = range_length(ranges->front());
    if (object->array().length() == n) return {};
    return fail(fmt::format("the object an access value designates has {}, its subtype {}",
                            elements_text(object->array().length()), n));
}

}  // namespace vexa::sim
