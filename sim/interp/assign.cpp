// Variable assignment.

#include "sim/interp/assign.h"

#include <fmt/format.h>

#include "sim/interp/access_values.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/step_inline.h"
#include "sim/interp/calls.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "sim/predefined.h"
#include "sim/value_parts.h"
#include "sim/interp/var_ref.h"

namespace vexa::sim {

// ---------------------------------------------------------------------------------------------
// Element and field stores

std::expected<void, std::string> store_local_array_element(std::optional<Value>& entry,
                                                           int64_t index, Value v) {
    // The caller must hand in a slot that already holds an array. Bounds, length and direction are
    // read from that stored value, so an empty slot has nothing to check the index against.
    VEXA_CHECK(entry && entry->is_array(), "a local array element store needs an array");
    const Array& a = entry->array();
    const uint64_t len = a.length();
    int64_t pos = 0;
    // The position is the distance from the left bound along the direction: in 7 downto 0, index 5
    // gives 7 - 5 = 2, and in 3 to 10 it gives 5 - 3 = 2. The subtraction is checked because an
    // index near the ends of int64_t could wrap round into a valid-looking position.
    const bool overflow = a.dir == Dir::To ? __builtin_sub_overflow(index, a.left, &pos)
                                           : __builtin_sub_overflow(a.left, index, &pos);
    // The sign is tested before the cast, since a negative position turned unsigned would be a
    // huge number rather than a recognisable miss.
    if (overflow || pos < 0 || static_cast<uint64_t>(pos) >= len) {
        // For an empty array this is -1, so the message shows a null range, such as 0 to -1 for a
        // left bound of 0.
        const int64_t last = static_cast<int64_t>(len) - 1;
        const int64_t right = a.dir == Dir::To ? a.left + last : a.left - last;
        return fail(fmt::format("index {} is out of the range {} {} {}", index, a.left,
                                dir_text(a.dir), right));
    }
    const uint64_t at = static_cast<uint64_t>(pos);
    // An array element is passed through conform_array together with the element it replaces. This
    // happens before the array is touched, so a misfit returns with the entry unchanged.
    if (v.is_array()) {
        EvalResult fitted = conform_array(array_get(a, at), std::move(v));
        if (!fitted) return error_of(fitted);
        v = std::move(*fitted);
    }
    // The array may be shared with other values, so it is made unshared before the write. The
    // reference `a` was taken before that step and must not be relied on after it.
    array_set(array_make_mut(*entry), at, std::move(v));
    return {};
}

// Works on its own record value and returns the updated one; the caller has to store the result
// back. Moving the record in, as assign_field does, avoids holding an extra share that would force
// a copy.
EvalResult set_record_field(Value record, uint32_t field, Value v) {
    if (!record.is_record()) return fail("not a record");
    VEXA_CHECK_INDEX(field, record.fields().size(), "record field");
    // The present field value serves as the model for an array's shape, and the fit comes before
    // the write so that a failure changes nothing.
    EvalResult fitted = conform_array(record.fields()[field], std::move(v));
    if (!fitted) return fitted;
    record_make_mut(record)[field] = std::move(*fitted);
    return record;
}

namespace {

using Status = AssignResult;

Status done() {
    return {};
}

// Carries an error message over to a result with another value type. The message is moved out, so
// `r` must hold an error and should not be read again.
template <class T>
std::unexpected<std::string> error_in(std::expected<T, std::string>& r) {
    return std::unexpected(std::move(r.error()));
}

bool is_one_dim_array(const ExecCtx& ctx, TypeId t) {
    const TypeRow& row = type_row(ctx, t);
    return row.is_array() && row.dims == 1;
}

}  // namespace

// Searches from the innermost place outward: the frame's own scope, the linked outer scopes, the
// chain of declarative scopes, then the global values. The first place with a value wins. The
// result points into the storage itself, so writing through it changes the variable, and null
// means no place holds a value.
Value* find_variable(ExecCtx& ctx, Frame& frame, DeclId decl) {
    auto in_scope = [decl](Scope& s) -> Value* {
        if (s.layout) {
            if (auto slot = s.layout->find(decl)) {
                std::optional<Value>& e = s.slots[*slot];
                // A slot without a value gives null, and the search then goes on to the outer
                // scopes. The `extra` values of this scope are not consulted once the layout knows
                // the declaration.
                return e ? &*e : nullptr;
            }
        }
        return s.extra.find(decl);
    };
    if (frame.scope)
        if (Value* v = in_scope(*frame.scope)) return v;
    for (FrameLink* l = frame.link.get(); l; l = l->outer.get())
        if (Value* v = in_scope(*l->scope)) return v;
    for (DeclScope* s = frame.decl_scope.get(); s; s = s->parent.get())
        if (Value* v = s->values.find(decl)) return v;
    return caches_of(ctx).global_values.find(decl);
}

namespace {

// Marks an error that is not about a bound, so that the caller knows there is no place whose
// subtype should be named in the message.
constexpr uint32_t kNoPlace = UINT32_MAX;

// Stores `v` at `places` inside `whole`, level by level in place (copy on write). An error
// leaves `whole` with the value it had; when it is on a bound, `bound_at` gets the number of the
// place (counted from `depth`).
Status store_at(Value& whole, std::span<const Place> places, Value v, uint32_t depth,
                uint32_t& bound_at) {
    if (places.empty()) {
        whole = std::move(v);
        return done();
    }
    const Place& p = places.front();
    switch (p.kind) {
        case Place::Kind::Index: {
            if (!whole.is_array()) return fail("indexing a value that is not an array");
            const Array& a = whole.array();
            std::optional<uint64_t> pos = array_position(a, p.left);
            if (!pos) {
                // Only the number of the failing place is recorded here. The caller knows the
                // target expression and adds the subtype text from it.
                bound_at = depth;
                return fail(fmt::format("index {} is out of the range {} {} {}", p.left, a.left,
                                        dir_text(a.dir), a.right()));
            }
            // At the last place the new value replaces an element. The fit is finished before
            // array_make_mut, so a value that does not fit leaves the array alone.
            if (places.size() == 1) {
                EvalResult fitted = conform_array(array_get(a, *pos), std::move(v));
                if (!fitted) return error_in(fitted);
                array_set(array_make_mut(whole), *pos, std::move(*fitted));
                return done();
            }
            // Going one level deeper needs elements stored as separate values; an array with
            // another element storage has no inner Value to descend into.
            if (!a.elems.is_vals()) return fail("indexing a value that is not an array");
            // Each level is unshared on the way down. Without this, the write at the bottom would
            // show through in every other value that shares this array.
            Array& m = array_make_mut(whole);
            return store_at(m.elems.vals[*pos], places.subspan(1), std::move(v), depth + 1,
                            bound_at);
        }
        case Place::Kind::Field: {
            if (!whole.is_record()) return fail("not a record");
            VEXA_CHECK_INDEX(p.field, whole.fields().size(), "record field");
            if (places.size() == 1) {
                EvalResult fitted = conform_array(whole.fields()[p.field], std::move(v));
                if (!fitted) return error_in(fitted);
                record_make_mut(whole)[p.field] = std::move(*fitted);
                return done();
            }
            // The same descent for a record: it is unshared first, then the rest of the path is
            // applied to the field where it lies.
            return store_at(record_make_mut(whole)[p.field], places.subspan(1), std::move(v),
                            depth + 1, bound_at);
        }
        // A slice has no Value of its own inside the array, so it cannot be descended into like an
        // element or field.
        case Place::Kind::Slice: {
            if (!whole.is_array()) return fail("slicing a value that is not an array");
            if (places.size() > 1) {
                // A part of a slice: the slice is taken, updated and stored back whole.
                EvalResult part = slice_array(whole.array(), p.left, p.dir, p.right);
                // For a path such as (7 downto 4)(5), the part 7 downto 4 is taken here, index 5
                // is changed within it, and the part then becomes the value stored over 7 downto 4
                // below.
                if (!part) {
                    // A slice whose direction differs from the array's fails for that reason and
                    // not for a bound, so no place is reported for it.
                    if (p.dir == whole.array().dir) bound_at = depth;
                    return error_in(part);
                }
                Status r = store_at(*part, places.subspan(1), std::move(v), depth + 1, bound_at);
                if (!r) return r;
                v = std::move(*part);
            }
            // Tries the byte store directly in `whole` first. When it reports false, `v` has not
            // been moved from and the general slice store below can still take it.
            if (v.is_array() && store_byte_slice(whole, p.left, p.dir, p.right, v.array()))
                return done();
            // A share is kept, so that a failed store leaves the variable as it was.
            EvalResult r = store_array_slice(whole, p.left, p.dir, p.right, std::move(v));
            if (!r) {
                // A bound outside the array, or a value of another length than the slice.
                bound_at = depth;
                return error_in(r);
            }
            // The variable is replaced only now that the store has succeeded.
            whole = std::move(*r);
            return done();
        }
    }
    return done();
}

// The base variable of a part target and the places from it to the part, outermost first;
// none when the target does not lead through indexes, slices and fields to a variable's name.
struct PartPath {
    // Points into the expression tree and does not own the node, so the path must not outlive the
    // target expression.
    const Lx* base = nullptr;
    platform::SmallVec<Place, 4> places;
};

// Whether `target` is a chain of Index, Slice and Field nodes over a variable's name.
const Lx* part_base(const Lx& target) {
    // Follows prefixes down to the innermost node without evaluating anything. A prefix of another
    // kind, such as a dereference or an alias, gives null, and the assignment then takes the
    // general path.
    const Lx* t = &target;
    for (;;) {
        switch (t->tag()) {
            case LxTag::Index:
                t = t->get_if<lx::Index>()->prefix.get();
                break;
            case LxTag::Slice:
                t = t->get_if<lx::Slice>()->prefix.get();
                break;
            case LxTag::Field:
                t = t->get_if<lx::Field>()->prefix.get();
                break;
            case LxTag::Local:
            case LxTag::Name:
            case LxTag::Global:
                return t;
            default:
                return nullptr;
        }
    }
}

// Handles the prefix first, which puts the outermost place first and evaluates the indexes from
// left to right. For r.a(3)(7 downto 4) the places are field a, index 3, slice 7 downto 4. The
// callers have already checked with part_base that the chain ends in a variable's name.
Status part_places(ExecCtx& ctx, const Lx& target, Frame& frame, PartPath& out) {
    switch (target.tag()) {
        case LxTag::Index: {
            const auto& ix = *target.get_if<lx::Index>();
            Status r = part_places(ctx, *ix.prefix, frame, out);
            if (!r) return r;
            // One index node yields one place per index, so m(1, 2) adds two places just as
            // m(1)(2) does. Place numbers therefore count indexes, not nodes.
            for (const Lx& i : ix.indexes) {
                EvalResult v = eval_expr(ctx, i, frame);
                if (!v) return error_in(v);
                out.places.push_back(Place::index(as_int(*v)));
            }
            return done();
        }
        case LxTag::Slice: {
            const auto& sl = *target.get_if<lx::Slice>();
            Status r = part_places(ctx, *sl.prefix, frame, out);
            if (!r) return r;
            RangeResult range = eval_range(ctx, *sl.range, frame);
            if (!range) return error_in(range);
            out.places.push_back(Place::slice(range->left, range->dir, range->right));
            return done();
        }
        case LxTag::Field: {
            const auto& f = *target.get_if<lx::Field>();
            Status r = part_places(ctx, *f.prefix, frame, out);
            if (!r) return r;
            out.places.push_back(Place::field_of(f.field));
            return done();
        }
        default:
            // The end of the recursion: what is left after the indexes, slices and fields is the
            // name itself, and it adds no place.
            out.base = &target;
            return done();
    }
}

DeclId name_decl(const Lx& name) {
    switch (name.tag()) {
        case LxTag::Local:
            return name.get_if<lx::Local>()->decl;
        case LxTag::Name:
            return name.get_if<lx::Name>()->decl;
        case LxTag::Global:
            return name.get_if<lx::Global>()->decl;
        case LxTag::Signal:
            return name.get_if<lx::Signal>()->decl;
        default:
            // A default DeclId stands for a node that is not one of these names.
            return DeclId{};
    }
}

// Whether a variable's value can be updated where it is stored: a plain value, not a
// reference, signal or protected object.
bool updatable_in_place(const Value& v) {
    return v.is_array() || v.is_record();
}

// Where the variable a name node denotes is stored, seen from `frame`; none when no place holds
// a value for it.
Value* stored_variable(ExecCtx& ctx, const Lx& base, Frame& frame) {
    if (const auto* l = base.get_if<lx::Local>()) {
        // A local is read straight from its slot, so the frame must have a scope. An empty slot
        // gives null at once, with no search in outer scopes.
        std::optional<Value>& e = frame.scope->slots[l->slot];
        return e ? &*e : nullptr;
    }
    return find_variable(ctx, frame, name_decl(base));
}

// A part of a variable updated where the variable is stored (no copy of an unshared composite,
// no evaluation of the prefix); a variable passed by reference is followed to the variable it
// designates. Gives false (nothing done) when the variable is not found or does not hold a
// plain composite.
std::expected<bool, std::string> store_part_in_place(ExecCtx& ctx, const Lx& target, TypeId ty,
                                                     Value& v, Frame& frame) {
    // `v` comes by reference because the caller needs it again when the answer is false: it is
    // moved from only after the checks below have accepted the target.
    const Lx* base = part_base(target);
    if (!base) return false;
    {
        // Decided before anything is evaluated, so that the general path never evaluates twice.
        const Value* found = stored_variable(ctx, *base, frame);
        // This first pass only finds out whether the references end in a plain composite. Names in
        // a reference are looked up in the frame that belongs to it, not in the caller's. After 16
        // references the chain is given up, which also ends a cycle.
        for (int depth = 0; found && found->is_by_ref(); ++depth) {
            const FrozenVarRef& ref = frozen_ref(found->var_ref());
            const Lx* ref_base = part_base(*ref.name);
            if (depth == 16 || !ref_base) return false;
            Frame ref_frame = reference_frame(ctx, ref);
            found = stored_variable(ctx, *ref_base, ref_frame);
        }
        if (!found || !updatable_in_place(*found)) return false;
    }
    PartPath path;
    Status r = part_places(ctx, target, frame, path);
    if (!r) return std::unexpected(std::move(r.error()));
    // A slice is exempt from the fit: its value is held against the slice's own length when it is
    // stored. An element or field must satisfy its subtype before the variable is touched.
    if (target.tag() != LxTag::Slice) {
        EvalResult fitted = fit_to_subtype(ctx, std::move(v), ty, frame);
        if (!fitted) return std::unexpected(std::move(fitted.error()));
        v = std::move(*fitted);
    }
    // Counted now, because the places of any references are put in front below and the two groups
    // must be told apart when an error is reported.
    const uint32_t own_places = path.places.size();
    // The variable is looked up again: the evaluations above may have run code.
    Value* whole = stored_variable(ctx, *base, frame);
    // References are followed through their frozen names (whose indexes are constants).
    std::optional<Frame> ref_frame;
    // Each reference followed puts its own places in front of those gathered so far. If p is a
    // reference to mem(3) and the target is p(5), the path grows from [5] to [3, 5] and the base
    // changes from p to mem.
    for (int depth = 0; whole && whole->is_by_ref(); ++depth) {
        if (depth == 16) return false;
        const FrozenVarRef& ref = frozen_ref(whole->var_ref());
        const Lx* ref_base = part_base(*ref.name);
        if (!ref_base) return false;
        // The frame is kept outside the loop body so that it still exists while the variable found
        // through it is being updated.
        ref_frame.emplace(reference_frame(ctx, ref));
        PartPath outer;
        Status rr = part_places(ctx, *ref.name, *ref_frame, outer);
        if (!rr) return std::unexpected(std::move(rr.error()));
        for (const Place& p : path.places) outer.places.push_back(p);
        path.places = std::move(outer.places);
        whole = stored_variable(ctx, *ref_base, *ref_frame);
    }
    if (!whole || !updatable_in_place(*whole)) return false;
    uint32_t bound_at = kNoPlace;
    Status s = store_at(*whole, path.places, std::move(v), 0, bound_at);
    // With the path [3, 5] from above, one place is the target's own, so `outer` is 1. A failure
    // at place 1 is on p(5) and is reported as place 0 of the target. A failure at place 0 belongs
    // to the reference, which the target's text does not contain, so its message stays plain.
    if (!s) {
        // The target's own places come last, after those of the references followed.
        const uint32_t outer = path.places.size() - own_places;
        if (bound_at == kNoPlace || bound_at < outer) return std::unexpected(std::move(s.error()));
        return std::unexpected(
            with_subtype(ctx, std::move(s.error()), place_prefix_subtype(target, bound_at - outer)));
    }
    // The value has been stored and `v` is used up, so the caller must stop here.
    return true;
}

// Evaluates the index expressions in order.
std::expected<platform::SmallVec<int64_t, 4>, std::string> eval_indexes(
    ExecCtx& ctx, const std::vector<Lx>& indexes, Frame& frame) {
    platform::SmallVec<int64_t, 4> out;
    // Evaluation stops at the first index that fails, so later indexes are not evaluated.
    for (const Lx& i : indexes) {
        EvalResult v = eval_expr(ctx, i, frame);
        if (!v) return std::unexpected(std::move(v.error()));
        out.push_back(as_int(*v));
    }
    return out;
}

// Stores a value to a complete variable. The variable is resolved first, for two reasons: a
// reference sends the assignment on to what it designates, and an existing array value supplies
// the bounds the new value must take.
Status assign_whole(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame) {
    EvalResult object = resolve_name_expr(ctx, target, frame);
    // Another failure to resolve is not an error for ordinary names: the variable is then treated
    // as having no current value. A target that is no name at all breaks the caller's contract.
    if (!object && object.error() == kNotAName) VEXA_CHECK(false, "a name");
    // An external name has no slot or declaration here to store into, so it has to resolve to a
    // reference.
    if (target.tag() == LxTag::External) {
        if (!object) return error_in(object);
        VEXA_CHECK(object->is_by_ref(), "a name");
    }
    // The fit below is skipped, and the value is handed over as it came.
    if (object && object->is_by_ref())
        return assign_through_ref(ctx, frozen_ref(object->var_ref()), std::move(v));
    std::optional<Value> current;
    if (object) current = std::move(*object);
    EvalResult fitted = fit_value_to_target(ctx, std::move(current), std::move(v), ty, frame);
    if (!fitted) return error_in(fitted);
    // The slot number is known, so no search is needed.
    if (const auto* l = target.get_if<lx::Local>()) {
        scope_set_slot(*frame.scope, l->slot, std::move(*fitted));
        return done();
    }
    const DeclId decl = name_decl(target);
    // The scopes are tried from the inside out, in the same order as in find_variable, so that a
    // later read finds the value just written.
    if (frame.scope && scope_has_decl(*frame.scope, decl)) {
        scope_set_decl(*frame.scope, decl, std::move(*fitted));
        return done();
    }
    for (FrameLink* l = frame.link.get(); l; l = l->outer.get()) {
        if (scope_has_decl(*l->scope, decl)) {
            scope_set_decl(*l->scope, decl, std::move(*fitted));
            return done();
        }
    }
    // The value is passed without a move, because it is still needed for the global store when no
    // declarative scope takes it.
    if (frame.decl_scope && decl_scope_assign(*frame.decl_scope, decl, *fitted)) return done();
    caches_of(ctx).global_values[decl] = std::move(*fitted);
    return done();
}

// Fits the value to the alias's own subtype first, then gives it the bounds of the aliased object
// and assigns it there. With an alias declared 7 downto 0 over an object that runs 0 to 7, the
// value checked as 7 downto 0 is relabelled 0 to 7, so alias element 7 ends up in object element
// 0.
Status assign_alias(ExecCtx& ctx, const lx::Alias& alias, TypeId ty, Value v, Frame& frame) {
    EvalResult fitted = fit_to_subtype(ctx, std::move(v), ty, frame);
    if (!fitted) return error_in(fitted);
    const Lx& aliased = *alias.target;
    // The aliased object is evaluated to learn its present left bound and direction.
    EvalResult current = eval_expr(ctx, aliased, frame);
    if (!current) return error_in(current);
    Value value = std::move(*fitted);
    if (value.is_array() && current->is_array())
        value = with_array_bounds(value, current->array().left, current->array().dir);
    // The aliased expression may itself be a name, a part or another alias, so the assignment goes
    // back through the dispatcher.
    return assign_variable(ctx, aliased, alias.object_type, std::move(value), frame);
}

// Tries the in-place store first. Otherwise it reads the whole prefix, changes one element in that
// value and assigns the result to the prefix. For a(2)(5) over an alias a, this updates a(2), then
// assigns a(2), which in turn updates and assigns a.
Status assign_index(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame) {
    const auto& ix = *target.get_if<lx::Index>();
    // A part of a designated object has no variable name at its base, so it is handled separately.
    if (ix.prefix->tag() == LxTag::Deref)
        return assign_designated_part(ctx, target, ty, std::move(v), frame);
    auto in_place = store_part_in_place(ctx, target, ty, v, frame);
    if (!in_place) return std::unexpected(std::move(in_place.error()));
    // A false answer leaves the work still to be done, and `v` is used again below.
    if (*in_place) return done();
    EvalResult fitted = fit_to_subtype(ctx, std::move(v), ty, frame);
    if (!fitted) return error_in(fitted);
    EvalResult prefix = eval_expr(ctx, *ix.prefix, frame);
    if (!prefix) return error_in(prefix);
    auto indexes = eval_indexes(ctx, ix.indexes, frame);
    if (!indexes) return error_in(indexes);
    // Must be worked out before the store, which moves the prefix away. It decides whether the
    // error message names the prefix's subtype.
    const bool outside = index_outside(*prefix, *indexes);
    EvalResult updated = store_array_element(std::move(*prefix), *indexes, std::move(*fitted));
    if (!updated)
        return fail(outside ? with_subtype(ctx, std::move(updated.error()), ix.prefix->ty)
                            : std::move(updated.error()));
    return assign_target(ctx, *ix.prefix, std::move(*updated), frame);
}

// Follows the same pattern as assign_index, except that the value is not fitted to a subtype:
// store_array_slice compares it with the slice.
Status assign_slice(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame) {
    const auto& sl = *target.get_if<lx::Slice>();
    if (sl.prefix->tag() == LxTag::Deref)
        return assign_designated_part(ctx, target, ty, std::move(v), frame);
    auto in_place = store_part_in_place(ctx, target, ty, v, frame);
    if (!in_place) return std::unexpected(std::move(in_place.error()));
    if (*in_place) return done();
    EvalResult prefix = eval_expr(ctx, *sl.prefix, frame);
    if (!prefix) return error_in(prefix);
    RangeResult range = eval_range(ctx, *sl.range, frame);
    if (!range) return error_in(range);
    EvalResult updated =
        store_array_slice(std::move(*prefix), range->left, range->dir, range->right, std::move(v));
    // A bound outside the prefix, or a value of another length than the slice.
    if (!updated) return fail(with_subtype(ctx, std::move(updated.error()), sl.prefix->ty));
    // The updated composite goes through assign_target, so the prefix gets its own checks and may
    // repeat the process one level further out.
    return assign_target(ctx, *sl.prefix, std::move(*updated), frame);
}

// The record counterpart of assign_index: when the in-place store declines, the enclosing record
// is read, given the new field and assigned back.
Status assign_field(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame) {
    const auto& f = *target.get_if<lx::Field>();
    if (f.prefix->tag() == LxTag::Deref)
        return assign_designated_part(ctx, target, ty, std::move(v), frame);
    auto in_place = store_part_in_place(ctx, target, ty, v, frame);
    if (!in_place) return std::unexpected(std::move(in_place.error()));
    if (*in_place) return done();
    EvalResult fitted = fit_to_subtype(ctx, std::move(v), ty, frame);
    if (!fitted) return error_in(fitted);
    EvalResult prefix = eval_expr(ctx, *f.prefix, frame);
    if (!prefix) return error_in(prefix);
    EvalResult updated = set_record_field(std::move(*prefix), f.field, std::move(*fitted));
    if (!updated) return error_in(updated);
    return assign_target(ctx, *f.prefix, std::move(*updated), frame);
}

// Whether two arrays differ in left bound, direction or length.
bool bounds_differ(const Array& a, const Array& b) {
    // Comparing lengths instead of right bounds makes two null ranges equal when they share left
    // bound and direction, even if they were written with different right bounds.
    return a.left != b.left || a.dir != b.dir || a.length() != b.length();
}

// The position within `a` of a VHDL index; none outside it.
std::optional<uint64_t> aggregate_position(const Array& a, int64_t index) {
    return array_position(a, index);
}

}  // namespace

// Makes a value ready for storing. If the variable already holds an array, the new value keeps its
// element order but takes that array's bounds: a value 1 to 8 stored over 7 downto 0 has its first
// element at index 7. This also covers a variable whose type does not fix its bounds.
EvalResult fit_value_to_target(ExecCtx& ctx, std::optional<Value> current, Value v, TypeId ty,
                               Frame& frame) {
    // Without a current array to copy bounds from, the declared subtype alone decides.
    if (!(current && current->is_array() && v.is_array() && type_row(ctx, ty).is_array()))
        return fit_to_subtype(ctx, std::move(v), ty, frame);
    const Array& target = current->array();
    // Only lengths have to agree here; differing bounds or directions are settled by relabelling
    // below.
    if (v.array().length() != target.length()) {
        return fail(fmt::format("length mismatch: a value of length {} for {} of length {}",
                                v.array().length(), subtype_display_name(ctx, ty),
                                target.length()));
    }
    if (auto c = check_element_subtype(ctx, v, ty, frame); !c) return fail(std::move(c.error()));
    if (v.array().left != target.left || v.array().dir != target.dir)
        v = with_array_bounds(v, target.left, target.dir);
    const Array& value = v.array();
    // Inner bounds matter only where both arrays keep their elements as separate values; otherwise
    // the outer relabelling is enough.
    if (!value.elems.is_vals() || !target.elems.is_vals()) return v;
    // The lengths were found equal above, so `i` is valid in both arrays. The loop looks for the
    // first nested array with other bounds; one is enough to have all elements conformed at once,
    // and if there is none the value is returned without rebuilding it.
    for (uint64_t i = 0; i < value.length(); ++i) {
        const Value& t = target.elems.vals[i];
        const Value& e = value.elems.vals[i];
        if (!t.is_array() || !e.is_array()) continue;
        if (!bounds_differ(t.array(), e.array())) continue;
        auto elems = conform_elements(target, value);
        if (!elems) return fail(with_subtype(ctx, std::move(elems.error()), ty));
        return array_from_values(std::move(*elems), value.left, value.dir);
    }
    return v;
}

// Shortcut for statements of the form x := x sll n, where the local is both target and left
// operand. An empty optional means nothing was done and the caller must run the ordinary
// assignment; a filled one is the final outcome, error included.
std::optional<AssignResult> assign_shift_in_place(ExecCtx& ctx, const Lx& target, const Lx& value,
                                                  Frame& frame) {
    const auto* var = target.get_if<lx::Local>();
    const auto* b = value.get_if<lx::Binary>();
    if (!var || !b) return std::nullopt;
    switch (b->op) {
        case sema::PredefOp::Sll:
        case sema::PredefOp::Srl:
        case sema::PredefOp::Sla:
        case sema::PredefOp::Sra:
        case sema::PredefOp::Rol:
        case sema::PredefOp::Ror:
            break;
        default:
            return std::nullopt;
    }
    // Both sides must name the same slot, since the shift overwrites its operand.
    const auto* operand = b->a->get_if<lx::Local>();
    const LxTag count_tag = b->b->tag();
    if (!operand || operand->slot != var->slot ||
        !(count_tag == LxTag::Const || count_tag == LxTag::Local || count_tag == LxTag::Prog))
        return std::nullopt;
    std::optional<Value>& entry = frame.scope->slots[var->slot];
    // The shortcut needs the array's elements in byte storage; other values are left to the
    // ordinary assignment.
    if (!entry || !entry->is_array() || !entry->array().elems.is_bytes()) return std::nullopt;
    // The count reads constants and variables only: the array stays as it is while it is read.
    if (const auto* k = b->b->get_if<lx::Const>(); k && k->value.is_int()) {
        // A constant count needs no evaluation. array_make_mut gives this variable its own bytes
        // first, so other holders of the array keep the unshifted contents.
        shift_bytes(b->op, array_make_mut(*entry).elems.bytes, k->value.int_value());
        return done();
    }
    EvalResult count = eval_expr(ctx, *b->b, frame);
    // A failing count returns before the array is unshared or changed.
    if (!count) return error_in(count);
    shift_bytes(b->op, array_make_mut(*entry).elems.bytes, as_int(*count));
    return done();
}

// Entry point for a target that carries its own type. For a converted parameter, the value is
// first converted back to the type of the actual target and then assigned there.
AssignResult assign_target(ExecCtx& ctx, const Lx& target, Value v, Frame& frame) {
    if (const auto* pc = target.get_if<lx::ParamConversion>()) {
        // The conversion reads the value through the frame. The earlier pointer is kept and
        // restored right after the evaluation, before the error check, because `v` dies with this
        // call and an outer conversion may still need its own value.
        const Value* kept = std::exchange(frame.formal_value, &v);
        EvalResult converted = eval_with_subtype(ctx, *pc->back, pc->target->ty, frame);
        frame.formal_value = kept;
        if (!converted) return error_in(converted);
        return assign_variable(ctx, *pc->target, pc->target->ty, std::move(*converted), frame);
    }
    return assign_variable(ctx, target, target.ty, std::move(v), frame);
}

// Picks the store by the kind of target. Aliases and parts come back here with a simpler target
// until a whole variable, a reference or a designated object takes the value.
AssignResult assign_variable(ExecCtx& ctx, const Lx& target, TypeId ty, Value v, Frame& frame) {
    switch (target.tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Signal:
        case LxTag::Name:
        case LxTag::External:
            return assign_whole(ctx, target, ty, std::move(v), frame);
        case LxTag::Alias:
            return assign_alias(ctx, *target.get_if<lx::Alias>(), ty, std::move(v), frame);
        case LxTag::Index:
            return assign_index(ctx, target, ty, std::move(v), frame);
        case LxTag::Slice:
            return assign_slice(ctx, target, ty, std::move(v), frame);
        case LxTag::Field:
            return assign_field(ctx, target, ty, std::move(v), frame);
        case LxTag::Deref:
            return assign_designated(ctx, target, ty, std::move(v), frame);
        case LxTag::Aggregate: {
            const auto& elements = target.get_if<lx::Aggregate>()->elements;
            // The value is split completely before anything is stored, so choices and bounds in
            // the target are evaluated with the old variable values.
            auto parts = assign_aggregate_target(ctx, elements, ty, v, frame);
            if (!parts) return error_in(parts);
            // Part i belongs to element i, whatever choices were used. If one store fails, the
            // elements before it have already been assigned.
            for (size_t i = 0; i < elements.size(); ++i) {
                Status r = assign_target(ctx, elements[i].value, std::move((*parts)[i]), frame);
                if (!r) return r;
            }
            return done();
        }
        default:
            return fail("this is not something that can be assigned");
    }
}

namespace {

// A choice of an aggregate target outside the value's index range.
std::string aggregate_target_range(const ExecCtx& ctx, const Array& a, int64_t index, TypeId ty) {
    return fmt::format("index {} of an aggregate target is out of the range {} {} {} of {}", index,
                       a.left, a.dir == Dir::To ? "to" : "downto", a.right(),
                       subtype_display_name(ctx, ty));
}

}  // namespace

std::expected<std::vector<Value>, std::string> assign_aggregate_target(
    ExecCtx& ctx, std::span<const LElement> elements, TypeId ty, const Value& v, Frame& frame) {
    constexpr std::string_view kShort = "the value is shorter than the aggregate target";
    std::vector<Value> parts;
    parts.reserve(elements.size());
    // For elements without choices, this is the position in the value where the next one starts.
    uint64_t p = 0;
    bool named = false;
    const TypeId base = type_row(ctx, ty).base;
    for (const LElement& el : elements) {
        if (el.choices.empty() && v.is_array()) {
            const Array& a = v.array();
            const TypeId et = el.value.ty;
            // An element of the same one-dimensional array type takes a run of elements instead of
            // one. In (carry, sum) with an 8-element sum and a value of length 9, carry takes
            // position 0 and sum takes positions 1 to 8.
            if (type_row(ctx, et).base == base && is_one_dim_array(ctx, base)) {
                OptRangeResult tr = type_range(ctx, et, frame);
                if (!tr) return fail(std::move(tr.error()));
                RangeValue r;
                if (*tr) {
                    r = **tr;
                } else {
                    // The type gives no range, so the length has to come from the object being
                    // assigned.
                    EvalResult cur = eval_attribute_prefix(ctx, el.value, frame);
                    if (!cur) return fail(std::move(cur.error()));
                    if (!cur->is_array())
                        VEXA_CHECK(false, fmt::format("expected an array value, found {}",
                                                      debug_text(*cur)));
                    r = array_bounds(cur->array());
                }
                const uint64_t len = range_length(r);
                if (p + len > a.length()) return fail(std::string(kShort));
                // An empty part is built separately, because p + len - 1 would wrap below zero
                // when p is 0.
                parts.push_back(len == 0 ? array_from_values({}, r.left, r.dir)
                                         : array_slice_copy(a, p, p + len - 1, r.left, r.dir));
                p += len;
                continue;
            }
            if (p >= a.length()) return fail(std::string(kShort));
            parts.push_back(array_get(a, p));
            p += 1;
            continue;
        }
        if (el.choices.empty() && v.is_record()) {
            VEXA_CHECK_INDEX(p, v.fields().size(), "record field of an aggregate target");
            // Without choices, record fields are handed out in declaration order of their numbers.
            parts.push_back(v.fields()[p]);
            p += 1;
            continue;
        }
        if (!el.choices.empty()) {
            // Once a choice has been seen, `p` no longer tells how many elements are covered,
            // because a range choice raises it by one too. The final length test is therefore
            // switched off.
            named = true;
            const LChoice& c = el.choices.front();
            if (v.is_array()) {
                const Array& a = v.array();
                if (const Lx* e = std::get_if<Lx>(&c.kind)) {
                    EvalResult i = eval_expr(ctx, *e, frame);
                    if (!i) return fail(std::move(i.error()));
                    // A choice names an index of the value, not a position: in a value 7 downto 0,
                    // choice 6 selects position 1.
                    std::optional<uint64_t> pos = aggregate_position(a, as_int(*i));
                    if (!pos) return fail(aggregate_target_range(ctx, a, as_int(*i), ty));
                    parts.push_back(array_get(a, *pos));
                } else if (const LRange* lr = std::get_if<LRange>(&c.kind)) {
                    RangeResult r = eval_range(ctx, *lr, frame);
                    if (!r) return fail(std::move(r.error()));
                    std::optional<uint64_t> pos = aggregate_position(a, r->left);
                    if (!pos) return fail(aggregate_target_range(ctx, a, r->left, ty));
                    const uint64_t len = range_length(*r);
                    if (*pos + len > a.length()) return fail(std::string(kShort));
                    // The part takes the bounds of the choice. For the choice 5 downto 3 on a
                    // value 7 downto 0, the start position is 2 and the length 3, so positions 2
                    // to 4 are copied and labelled 5 downto 3.
                    parts.push_back(len == 0 ? array_from_values({}, r->left, r->dir)
                                             : array_slice_copy(a, *pos, *pos + len - 1, r->left,
                                                                r->dir));
                } else {
                    if (p >= a.length()) return fail(std::string(kShort));
                    parts.push_back(array_get(a, p));
                }
                p += 1;
                continue;
            }
            if (v.is_record()) {
                if (const auto* f = std::get_if<lx::FieldChoice>(&c.kind)) {
                    VEXA_CHECK_INDEX(f->field, v.fields().size(),
                                     "record field of an aggregate target");
                    // The field number comes from the choice, so named fields may appear in
                    // another order than in the record.
                    parts.push_back(v.fields()[f->field]);
                    p += 1;
                    continue;
                }
            }
        }
        // Reached when the value is neither an array nor a record, or when a record is matched
        // with a choice that is not a field.
        return fail("this aggregate target is not supported yet");
    }
    // A value that is too short has already failed in the loop, so this catches one that is too
    // long: elements covering 8 positions against a value of length 9.
    if (v.is_array() && !named && p != v.array().length()) {
        return fail(fmt::format("value length {} does not match target length {}",
                                v.array().length(), p));
    }
    return parts;
}

// Assigns by declaration, with no target expression. If the declaration cannot be resolved there
// is no current value, and the subtype alone shapes the new one. Storage goes to the declarative
// scopes or the global values; the frame's own scope and its links are not written.
AssignResult assign_value_to_object(ExecCtx& ctx, DeclId decl, TypeId ty, Value v, Frame& frame) {
    EvalResult current = resolve_decl(ctx, decl, frame);
    std::optional<Value> cur;
    if (current) cur = std::move(*current);
    EvalResult fitted = fit_value_to_target(ctx, std::move(cur), std::move(v), ty, frame);
    if (!fitted) return error_in(fitted);
    if (frame.decl_scope && decl_scope_assign(*frame.decl_scope, decl, *fitted)) return done();
    caches_of(ctx).global_values[decl] = std::move(*fitted);
    return done();
}

}  // namespace vexa::sim
