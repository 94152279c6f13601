// Signal reads, assignments, forces and signal-valued expressions of the interpreter.

#include "sim/interp/signals.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "kernel/kernel.h"
#include "sim/fast_loop.h"
#include "sim/interp/aggregate.h"
#include "sim/interp/assign.h"
#include "sim/interp/implicit_signals.h"
#include "sim/interp/eval.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/names.h"
#include "sim/interp/native.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/signal_bytes.h"
#include "sim/signal_ref.h"
#include "sim/value_parts.h"

namespace vexa::sim {

namespace {

using kernel::ReprKind;
using kernel::SignalRepr;
using kernel::ValueBuf;

using Status = std::expected<void, std::string>;

// Another holder of a reference held elsewhere (payloads are immutable once built).
Rc<SignalRef> share_ref(const SignalRef& r) {
    auto* p = const_cast<SignalRef*>(&r);
    ++p->refs;
    return Rc<SignalRef>::adopt(p);
}

// The reference a Signal value holds, moved out when the value is its only holder.
Rc<SignalRef> take_ref(Value v) {
    return share_ref(v.signal());
}

// The representations of the running process's signals; null in the scratch contexts of
// elaboration.
const platform::HashMap<SignalId, SignalRepr>* layouts_of(const ExecCtx& ctx) {
    const auto& l = ctx.process.signal_layouts;
    return l && !l->empty() ? l.get() : nullptr;
}

uint32_t element_width(SignalRepr r) {
    return r.kind == ReprKind::Logic ? 1u : 8u;
}

const kernel::KernelSignal& kernel_signal(const ExecCtx& ctx, SignalId id) {
    VEXA_CHECK_INDEX(kernel::idx(id), ctx.kernel.signals.size(), "signal");
    return ctx.kernel.signals[kernel::idx(id)];
}

// Whether the base type of `t` is a floating-point or an array type, cached per type.
uint8_t type_flags(Interp& interp, TypeId t) {
    std::vector<uint8_t>& flags = interp.signal_caches.type_flags;
    if (t.value < flags.size() && flags[t.value] != 0) [[likely]]
        return flags[t.value];
    const TypeRow& row = type_row(interp, t);
    uint8_t f = SignalCaches::kTypeKnown;
    if (row.has(TypeRow::kFloatingClass)) f |= SignalCaches::kTypeReal;
    if (row.is_array()) f |= SignalCaches::kTypeArray;
    if (row.is_record()) f |= SignalCaches::kTypeRecord;
    if (t.value >= flags.size()) flags.resize(t.value + 1, 0);
    flags[t.value] = f;
    return f;
}

// Whether a whole Logic value of this shape decodes by its shape: a record, or an array of
// composites.
bool composite_shape(const Value& s) {
    if (s.is_record()) return true;
    if (!s.is_array()) return false;
    const Array& a = s.array();
    if (a.length() == 0) return false;
    const Value first = array_get(a, 0);
    return first.is_array() || first.is_record();
}

// A discrete value of an index or a delay: an integer as it is, a real truncated and saturated.
int64_t discrete_of(const Value& v) {
    if (v.is_int()) return v.int_value();
    if (v.is_real()) return as_int(v);
    VEXA_CHECK(false, fmt::format("expected a discrete value, found {}", debug_text(v)));
    return 0;
}

// The implicit signal an attribute name 'STABLE, 'QUIET, 'TRANSACTION or 'DELAYED denotes.
std::expected<Rc<SignalRef>, std::string> implicit_attribute(ExecCtx& ctx, const Lx& e,
                                                             const lx::Attr& a, Frame& frame) {
    const auto* prefix = std::get_if<platform::Box<Lx>>(&a.prefix);
    if (!prefix) return fail("this attribute needs a signal");
    return implicit_signal(ctx, a.attr, **prefix, a.arg.get(), e.ty, frame);
}

[[gnu::cold]] std::string no_value_in_elaboration() {
    return "a signal has no value during elaboration";
}

// `message`, an error on selecting `places` from the signal `r` through the name `target`, with
// the subtype of the place outside its prefix when one lies outside (found from the signal's
// shape; a signal made of several goes by the prefixes' subtypes).
[[gnu::cold]] std::string with_signal_place_subtype(ExecCtx& ctx, std::string message,
                                                    const Lx& target, const SignalRef& r,
                                                    std::span<const Place> places, Frame& frame) {
    const Value* shape = r.view ? &r.view->shape : r.shape ? &*r.shape : nullptr;
    if (r.parts || !shape) return with_place_subtype(ctx, std::move(message), target, places, frame);
    if (!shape->is_array())
        return with_place_subtype(ctx, std::move(message), target, places, frame, shape);
    const Value whole = with_array_bounds(*shape, r.left, r.dir);
    return with_place_subtype(ctx, std::move(message), target, places, frame, &whole);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reads

Value decode_signal_value(const Interp& interp, const SignalRef& r, SignalRepr repr,
                          std::span<const uint8_t> image) {
    const bool words = repr.kind != ReprKind::Logic;
    if (r.view) {
        const uint64_t w = words ? 8 : 1;
        uint64_t offset = std::min<uint64_t>(r.view->offset * w, image.size());
        Value v = words ? decode_value_words(r.view->shape, image, offset)
                        : decode_logic_value(r.view->shape, image, offset);
        if (v.is_array() && (v.array().left != r.left || v.array().dir != r.dir))
            v = with_array_bounds(v, r.left, r.dir);
        return v;
    }
    if (r.shape && (repr.kind == ReprKind::Bytes ||
                    (repr.kind == ReprKind::Logic && composite_shape(*r.shape)))) {
        uint64_t offset = 0;
        return words ? decode_value_words(*r.shape, image, offset)
                     : decode_logic_value(*r.shape, image, offset);
    }
    return decode_signal_by_type(interp.run_types[r.ty], repr, image, r.left, r.dir);
}

namespace {

// A reference made of parts read part by part with `read` and placed into its shape.
EvalResult read_parts(ExecCtx& ctx, const SignalRef& r,
                      EvalResult (*read)(ExecCtx&, const SignalRef&)) {
    Value acc = r.shape ? *r.shape : Value();
    for (const SignalPart& part : r.parts->parts) {
        EvalResult v = read(ctx, *part.ref);
        if (!v) return v;
        EvalResult placed =
            insert_value_part(std::move(acc), std::span(&part.key, 1), std::move(*v));
        if (!placed) return placed;
        acc = std::move(*placed);
    }
    return acc;
}

}  // namespace

EvalResult read_signal(ExecCtx& ctx, const SignalRef& r) {
    if (r.parts) return read_parts(ctx, r, read_signal);
    // Without layouts (elaboration) no signal has a value yet. The representation is the kernel
    // record's, which implicit signals made during the run have as well.
    if (!layouts_of(ctx) || kernel::idx(r.id) >= ctx.kernel.signal_ids) [[unlikely]] {
        if (!r.view && r.shape) return *r.shape;
        return fail(no_value_in_elaboration());
    }
    const kernel::KernelSignal& s = ctx.kernel.signals[kernel::idx(r.id)];
    const SignalRepr* repr = &s.repr;
    const std::span<const uint8_t> image = kernel::signal_value(ctx.kernel, s).bytes();
    // Scalars decode straight from the image; a record of one scalar field decodes by its shape.
    if (!r.view && !(type_flags(ctx.interp, r.ty) & SignalCaches::kTypeRecord)) {
        if (repr->kind == ReprKind::Int) {
            int64_t word = 0;
            if (image.size() == 8) std::memcpy(&word, image.data(), 8);
            if (type_flags(ctx.interp, r.ty) & SignalCaches::kTypeReal) {
                double d;
                std::memcpy(&d, &word, 8);
                return Value::of_real(d);
            }
            return Value::of_int(word);
        }
        if (repr->kind == ReprKind::Logic && repr->count == 1 &&
            !(type_flags(ctx.interp, r.ty) & SignalCaches::kTypeArray))
            return Value::of_int(image.empty() ? 0 : image[0]);
    }
    const uint64_t count = kernel::signal_change_count(ctx.kernel, r.id);
    SignalCaches& caches = ctx.interp.signal_caches;
    const uint32_t id = kernel::idx(r.id);
    uint32_t slot = id < caches.value_slots.size() ? caches.value_slots[id] : 0;
    if (slot != 0) {
        const SignalValueEntry& e = caches.values[slot - 1];
        if (e.change_count == count && e.left == r.left && e.ty == r.ty && e.dir == r.dir &&
            e.view.get() == r.view.get())
            return e.value;
    }
    Value v = decode_signal_value(ctx.interp, r, *repr, image);
    if (slot == 0) {
        if (id >= caches.value_slots.size()) caches.value_slots.resize(id + 1, 0);
        caches.values.emplace_back();
        slot = static_cast<uint32_t>(caches.values.size());
        caches.value_slots[id] = slot;
    }
    caches.values[slot - 1] = SignalValueEntry{count, r.left, r.ty, r.dir, r.view, v};
    return v;
}

std::optional<Value> read_signal_part(ExecCtx& ctx, const SignalRef& r,
                                      std::span<const Place> places) {
    if (r.parts || !r.shape || !layouts_of(ctx) || kernel::idx(r.id) >= ctx.kernel.signal_ids)
        return std::nullopt;
    const Value& base = r.view ? r.view->shape : *r.shape;
    // One index or slice of an array of scalars: positions straight from the bounds, the value
    // straight from the image.
    if (places.size() == 1 && base.is_array() && !base.array().elems.is_vals() &&
        places[0].kind != Place::Kind::Field) {
        const Array& a = base.array();
        const Place& p = places[0];
        const kernel::KernelSignal& s = ctx.kernel.signals[kernel::idx(r.id)];
        const std::span<const uint8_t> image = kernel::signal_value(ctx.kernel, s).bytes();
        const bool words = s.repr.kind != ReprKind::Logic;
        const uint64_t first = r.view ? r.view->offset : 0;
        if (p.kind == Place::Kind::Index) {
            const auto k = array_position(a, p.left);
            if (!k) return std::nullopt;
            uint64_t offset = std::min<uint64_t>((first + *k) * (words ? 8 : 1), image.size());
            if (words) {
                // The element's word, little-endian; none beyond the image reads as 0.
                const uint64_t word =
                    image.size() - offset >= 8 ? load_image_word(image.data() + offset) : 0;
                return Value::of_int(static_cast<int64_t>(word));
            }
            return decode_logic_value(array_get(a, *k), image, offset);
        }
        const bool null_slice = p.dir == Dir::To ? p.left > p.right : p.left < p.right;
        if (!words && !null_slice) {
            const auto lp = array_position(a, p.left);
            const auto rp = array_position(a, p.right);
            if (!lp || !rp) return std::nullopt;
            const uint64_t lo = first + std::min(*lp, *rp);
            const uint64_t n = std::max(*lp, *rp) - std::min(*lp, *rp) + 1;
            if (lo <= image.size() && image.size() - lo >= n) {
                uint8_t* out;
                Value v = new_byte_array(n, p.left, p.dir, out);
                std::memcpy(out, image.data() + lo, n);
                return v;
            }
        }
    }
    ValuePartResult sel = select_value_part(base, places);
    // A selection that does not fit, and a null slice, take the general path with its messages.
    if (!sel || (sel->part.is_array() && sel->part.array().length() == 0)) return std::nullopt;
    const kernel::KernelSignal& s = ctx.kernel.signals[kernel::idx(r.id)];
    const std::span<const uint8_t> image = kernel::signal_value(ctx.kernel, s).bytes();
    const bool words = s.repr.kind != ReprKind::Logic;
    const uint64_t scalars = (r.view ? r.view->offset : 0) + sel->offset;
    uint64_t offset = std::min<uint64_t>(scalars * (words ? 8 : 1), image.size());
    return words ? decode_value_words(sel->part, image, offset)
                 : decode_logic_value(sel->part, image, offset);
}

namespace {

// Whether evaluating `x` reads without effects, so that a fast path that gives up may leave it
// to the ordinary one to evaluate again.
bool effect_free(const Lx& x) {
    switch (x.tag()) {
        case LxTag::Const:
        case LxTag::Prog:
        case LxTag::Local:
            return true;
        default:
            return false;
    }
}

// The image bytes of one part of a concatenation when it is an element (`Index`) or non-null
// slice of a one-dimensional logic array signal within its bounds: none otherwise.
std::optional<std::span<const uint8_t>> logic_part_bytes(ExecCtx& ctx, const Lx& x, bool array,
                                                         Frame& frame) {
    const Lx* prefix = nullptr;
    const lx::Index* ix = x.get_if<lx::Index>();
    const lx::Slice* sl = x.get_if<lx::Slice>();
    const lx::Explicit* range = nullptr;
    if (ix && !array && ix->indexes.size() == 1 && effect_free(ix->indexes[0])) {
        prefix = &*ix->prefix;
    } else if (sl && array && (range = std::get_if<lx::Explicit>(&sl->range->kind)) &&
               effect_free(range->left) && effect_free(range->right)) {
        prefix = &*sl->prefix;
    } else {
        return std::nullopt;
    }
    const auto* sig = prefix->get_if<lx::Signal>();
    if (!sig) return std::nullopt;
    const Value& named = signal_node_value(ctx, *sig);
    if (!named.is_signal()) return std::nullopt;
    const SignalRef& r = named.signal();
    if (r.parts || !r.shape || !layouts_of(ctx) || kernel::idx(r.id) >= ctx.kernel.signal_ids)
        return std::nullopt;
    const Value& base = r.view ? r.view->shape : *r.shape;
    if (!base.is_array() || !base.array().elems.is_bytes()) return std::nullopt;
    const kernel::KernelSignal& s = ctx.kernel.signals[kernel::idx(r.id)];
    if (s.repr.kind != ReprKind::Logic) return std::nullopt;
    const std::span<const uint8_t> image = kernel::signal_value(ctx.kernel, s).bytes();
    const Array& a = base.array();
    const uint64_t first = r.view ? r.view->offset : 0;
    auto bound = [&](const Lx& e) -> std::optional<int64_t> {
        if (const auto* c = e.get_if<lx::Const>(); c && c->value.is_int()) return c->value.int_value();
        EvalResult v = eval_expr(ctx, e, frame);
        if (!v || !v->is_int()) return std::nullopt;
        return v->int_value();
    };
    uint64_t lo = 0, n = 1;
    if (ix) {
        const std::optional<int64_t> i = bound(ix->indexes[0]);
        if (!i) return std::nullopt;
        const auto k = array_position(a, *i);
        if (!k) return std::nullopt;
        lo = first + *k;
    } else {
        const std::optional<int64_t> left = bound(range->left), right = bound(range->right);
        if (!left || !right) return std::nullopt;
        if (range->dir == Dir::To ? *left > *right : *left < *right) return std::nullopt;
        const auto lp = array_position(a, *left);
        const auto rp = array_position(a, *right);
        if (!lp || !rp) return std::nullopt;
        lo = first + std::min(*lp, *rp);
        n = std::max(*lp, *rp) - std::min(*lp, *rp) + 1;
    }
    if (lo > image.size() || image.size() - lo < n) return std::nullopt;
    return image.subspan(lo, n);
}

}  // namespace

std::optional<EvalResult> concat_signal_parts(ExecCtx& ctx,
                                              std::span<const std::pair<Lx, bool>> parts,
                                              TypeId ty, Frame& frame) {
    constexpr size_t kMaxParts = 8;
    if (parts.size() < 2 || parts.size() > kMaxParts) return std::nullopt;
    const TypeRow& row = type_row(ctx, ty);
    if (!row.is_array() || row.dims != 1) return std::nullopt;
    struct Piece {
        const uint8_t* data;
        size_t size;
    };
    Piece bytes[kMaxParts];  // the first parts.size() are set
    uint64_t total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::optional<std::span<const uint8_t>> b =
            logic_part_bytes(ctx, parts[i].first, parts[i].second, frame);
        if (!b) return std::nullopt;
        bytes[i] = {b->data(), b->size()};
        total += b->size();
    }
    int64_t left = 0;
    Dir dir = Dir::To;
    auto info = cached_scalar_range(ctx, row.index, frame);
    if (!info) return fail(std::move(info.error()));
    if (info->dir == ScalarRangeInfo::kDynamic || ctx.interp.has_return_identifiers) {
        auto r = type_range(ctx, row.index, frame);
        if (!r) return fail(std::move(r.error()));
        if (*r) {
            left = (*r)->left;
            dir = (*r)->dir;
        }
    } else if (info->dir != ScalarRangeInfo::kNoRange) {
        left = info->left;
        dir = static_cast<Dir>(info->dir);
    }
    uint8_t* out;
    Value v = new_byte_array(total, left, dir, out);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::memcpy(out, bytes[i].data, bytes[i].size);
        out += bytes[i].size;
    }
    return v;
}

EvalResult read_signal_alt_buffer(ExecCtx& ctx, const SignalRef& r) {
    if (r.parts) return read_parts(ctx, r, read_signal_alt_buffer);
    const kernel::KernelSignal& s = kernel_signal(ctx, r.id);
    std::span<const uint8_t> image = kernel::signal_previous(ctx.kernel, s).bytes();
    // Each element's value before its own last change, where the signal keeps them.
    if (const kernel::ElementHistory* h = kernel::signal_history(ctx.kernel, s)) image = h->previous;
    return decode_signal_value(ctx.interp, r, s.repr, image);
}

bool signal_event(ExecCtx& ctx, const SignalRef& r) {
    if (r.parts) {
        for (const SignalPart& part : r.parts->parts)
            if (signal_event(ctx, *part.ref)) return true;
        return false;
    }
    const kernel::KernelSignal& s = kernel_signal(ctx, r.id);
    if (s.last_event_cycle != ctx.kernel.cycle) return false;
    if (!r.view) return true;
    const uint64_t w = element_width(s.repr);
    const uint64_t lo = r.view->offset * w;
    const uint64_t hi = (r.view->offset + scalar_count(r.view->shape)) * w;
    const auto now = kernel::signal_value(ctx.kernel, s).bytes();
    const auto before = kernel::signal_previous(ctx.kernel, s).bytes();
    if (now.size() < hi || before.size() < hi) return true;
    return !std::equal(now.begin() + lo, now.begin() + hi, before.begin() + lo);
}

std::expected<std::optional<Value>, std::string> signal_prefix_shape(ExecCtx& ctx,
                                                                     const Lx& prefix,
                                                                     Frame& frame) {
    Rc<SignalRef> ref;
    switch (prefix.tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
        case LxTag::External: {
            EvalResult named = resolve_name_expr(ctx, prefix, frame);
            if (!named) return std::nullopt;
            EvalResult v = read_through_ref(ctx, std::move(*named));
            if (!v || !v->is_signal()) return std::nullopt;
            ref = take_ref(std::move(*v));
            break;
        }
        case LxTag::Signal: {
            const Value& v = signal_node_value(ctx, *prefix.get_if<lx::Signal>());
            if (!v.is_signal()) return std::nullopt;
            ref = share_ref(v.signal());
            break;
        }
        case LxTag::Index:
        case LxTag::Slice:
        case LxTag::Field: {
            const Lx* root = &prefix;
            for (;;) {
                if (const auto* i = root->get_if<lx::Index>()) root = i->prefix.get();
                else if (const auto* s = root->get_if<lx::Slice>()) root = s->prefix.get();
                else if (const auto* f = root->get_if<lx::Field>()) root = f->prefix.get();
                else break;
            }
            switch (root->tag()) {
                case LxTag::Local:
                case LxTag::Global:
                case LxTag::Signal:
                case LxTag::Alias:
                case LxTag::Name:
                    break;
                default:
                    return std::nullopt;
            }
            auto t = eval_assignment_target(ctx, prefix, frame);
            if (!t) return std::nullopt;
            SignalSelectResult sel = select_signal_part(t->ref, t->places);
            if (!sel) return std::nullopt;
            const SignalRef& reached = *sel->ref;
            const std::optional<Value> base =
                reached.view ? std::optional<Value>(reached.view->shape) : reached.shape;
            if (!base) return std::nullopt;
            if (sel->rest.size() == 0)
                return base->is_array() ? std::optional<Value>(with_array_bounds(
                                              *base, reached.left, reached.dir))
                                        : std::nullopt;
            ValuePartResult part = select_value_part(with_array_bounds(*base, reached.left,
                                                                       reached.dir),
                                                     sel->rest);
            if (!part || !part->part.is_array()) return std::nullopt;
            return std::optional<Value>(std::move(part->part));
        }
        default:
            return std::nullopt;
    }
    const std::optional<Value>& shape = ref->view ? std::optional<Value>(ref->view->shape)
                                                  : ref->shape;
    if (shape && shape->is_array()) return std::optional<Value>(with_array_bounds(*shape, ref->left, ref->dir));
    return std::optional<Value>(array_from_values({Value::of_int(0)}, ref->left, ref->dir));
}

std::expected<Rc<SignalRef>, std::string> eval_signal_attr_prefix(ExecCtx& ctx, const Lx& prefix,
                                                                 Frame& frame) {
    if (const auto* a = prefix.get_if<lx::Attr>()) {
        switch (a->attr) {
            case AttrKind::Stable:
            case AttrKind::Quiet:
            case AttrKind::Transaction:
            case AttrKind::Delayed: {
                auto r = implicit_attribute(ctx, prefix, *a, frame);
                if (!r) return fail(std::move(r.error()));
                return std::move(*r);
            }
            default:
                break;
        }
    }
    EvalResult v = eval_signal_expr(ctx, prefix, frame);
    if (!v) return fail(std::move(v.error()));
    if (!v->is_signal()) return fail("this attribute needs a signal");
    return take_ref(std::move(*v));
}

std::expected<std::optional<SignalBounds>, std::string> signal_array_bounds(ExecCtx& ctx,
                                                                           const SignalRef& r,
                                                                           TypeId ty,
                                                                           Frame& frame) {
    if (ty != r.ty || r.view || r.parts) return std::nullopt;
    const uint64_t key = uint64_t{kernel::idx(r.id)} << 32 | ty.value;
    auto& cache = ctx.interp.signal_caches.bounds;
    if (const SignalBounds* b = cache.get(key)) return *b;
    SignalBounds b;
    if (const TypeRow& row = type_row(ctx, ty); row.is_array() && row.dims == 1) {
        OptRangeResult range = type_range(ctx, ty, frame);
        if (!range) return fail(std::move(range.error()));
        if (!*range) {
            b.kind = SignalBounds::Kind::Unconstrained;
        } else {
            b.kind = SignalBounds::Kind::Known;
            b.left = (*range)->left;
            b.dir = (*range)->dir;
            b.length = range_length(**range);
        }
    }
    cache[key] = b;
    return b;
}

// ---------------------------------------------------------------------------------------------
// Resolution callback

Value decode_driving_value(const ResolutionCallback& cb, std::span<const uint8_t> image) {
    uint64_t offset = 0;
    if (cb.repr.kind != ReprKind::Logic) return decode_value_words(cb.shape, image, offset);
    if (composite_shape(cb.shape)) return decode_logic_value(cb.shape, image, offset);
    return decode_signal_by_type(cb.interp->run_types[cb.ty], cb.repr, image, cb.left, cb.dir);
}

std::expected<ValueBuf, std::string> kernel_value_to_value(const ResolutionCallback& cb,
                                                            std::span<const ValueBuf> drivers) {
    // Taken out while the function runs, so that a resolution reached from it decodes into
    // storage of its own.
    std::vector<Value> values = std::move(cb.decoded);
    values.clear();
    for (const ValueBuf& d : drivers) values.push_back(decode_driving_value(cb, d.bytes()));
    VEXA_CHECK(static_cast<bool>(cb.resolve), "a resolved signal has a resolution function");
    EvalResult resolved = cb.resolve(values);
    values.clear();
    cb.decoded = std::move(values);
    if (!resolved) return fail(std::move(resolved.error()));
    Value v = std::move(*resolved);
    if (cb.elementwise && v.is_array()) v = with_array_bounds(v, cb.left, cb.dir);
    return store_signal_bytes(cb.repr, v);
}

EvalResult signal_in_subtype(ExecCtx& ctx, Value v, TypeId ty, Frame& frame) {
    if (!v.is_signal()) return v;
    const SignalRef& r = v.signal();
    if (r.parts || !type_row(ctx, ty).is_array()) return v;
    const Value* shape = r.view ? &r.view->shape : r.shape ? &*r.shape : nullptr;
    if (!shape || !shape->is_array()) return v;
    EvalResult fitted = fit_to_subtype(ctx, with_array_bounds(*shape, r.left, r.dir), ty, frame);
    if (!fitted) return fitted;
    const Array& a = fitted->array();
    if (a.left == r.left && a.dir == r.dir) return v;
    Rc<SignalRef> out = Rc<SignalRef>::make();
    out->id = r.id;
    out->ty = r.ty;
    out->left = a.left;
    out->dir = a.dir;
    if (r.view) {
        out->shape = r.shape;
        Rc<View> view = Rc<View>::make();
        view->offset = r.view->offset;
        view->shape = with_array_bounds(r.view->shape, a.left, a.dir);
        out->view = std::move(view);
    } else {
        out->shape = with_array_bounds(*r.shape, a.left, a.dir);
    }
    return Value::of_signal(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// Assignment targets

std::expected<SignalTarget, std::string> eval_assignment_target(ExecCtx& ctx, const Lx& target,
                                                               Frame& frame) {
    switch (target.tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
        case LxTag::External: {
            EvalResult named = resolve_name_expr(ctx, target, frame);
            if (!named) return fail(std::move(named.error()));
            EvalResult v = read_through_ref(ctx, std::move(*named));
            if (!v) return fail(std::move(v.error()));
            if (!v->is_signal()) return fail("the target of a signal assignment must be a signal");
            return SignalTarget{take_ref(std::move(*v)), {}};
        }
        case LxTag::Signal: {
            const Value& v = signal_node_value(ctx, *target.get_if<lx::Signal>());
            if (!v.is_signal()) return fail("the target of a signal assignment must be a signal");
            return SignalTarget{share_ref(v.signal()), {}};
        }
        case LxTag::Alias: {
            auto t = eval_assignment_target(ctx, *target.get_if<lx::Alias>()->target, frame);
            if (!t || !t->places.empty()) return t;
            EvalResult seen = signal_in_subtype(ctx, Value::of_signal(t->ref), target.ty, frame);
            if (!seen) return fail(std::move(seen.error()));
            return SignalTarget{take_ref(std::move(*seen)), {}};
        }
        case LxTag::Index: {
            const auto& ix = *target.get_if<lx::Index>();
            auto t = eval_assignment_target(ctx, *ix.prefix, frame);
            if (!t) return t;
            for (const Lx& e : ix.indexes) {
                EvalResult i = eval_expr(ctx, e, frame);
                if (!i) return fail(std::move(i.error()));
                t->places.push_back(Place::index(discrete_of(*i)));
            }
            return t;
        }
        case LxTag::Slice: {
            const auto& sl = *target.get_if<lx::Slice>();
            auto t = eval_assignment_target(ctx, *sl.prefix, frame);
            if (!t) return t;
            RangeResult r = eval_range(ctx, *sl.range, frame);
            if (!r) return fail(std::move(r.error()));
            t->places.push_back(Place::slice(r->left, r->dir, r->right));
            return t;
        }
        case LxTag::Field: {
            const auto& f = *target.get_if<lx::Field>();
            auto t = eval_assignment_target(ctx, *f.prefix, frame);
            if (!t) return t;
            t->places.push_back(Place::field_of(f.field));
            return t;
        }
        default:
            return fail("this is not a signal that can be assigned");
    }
}

// ---------------------------------------------------------------------------------------------
// Waveforms and drives

std::string format_delay(int64_t fs) {
    if (fs == 0 || fs == INT64_MIN) return fmt::format("{} fs", fs);
    static constexpr std::pair<int64_t, std::string_view> kUnits[] = {
        {1'000'000'000'000, "ms"}, {1'000'000'000, "us"}, {1'000'000, "ns"}, {1'000, "ps"}};
    for (const auto& [scale, unit] : kUnits)
        if (fs % scale == 0) return fmt::format("{} {}", fs / scale, unit);
    return fmt::format("{} fs", fs);
}

namespace {

// A waveform of one element stays inline; longer ones use the vector.
struct Waveform {
    std::array<WaveValue, 1> one;
    std::vector<WaveValue> many;
    size_t count = 0;

    void push(WaveValue w) {
        if (count == 0) {
            one[0] = std::move(w);
        } else {
            if (count == 1) many.push_back(std::move(one[0]));
            many.push_back(std::move(w));
        }
        ++count;
    }
    std::span<const WaveValue> span() const {
        return count <= 1 ? std::span<const WaveValue>(one.data(), count)
                          : std::span<const WaveValue>(many);
    }
};

// The kernel's delay mechanism of a statement, with its checks.
std::expected<kernel::DelayMechanism, std::string> delay_mechanism(
    ExecCtx& ctx, DelayKind kind, const std::optional<Lx>& reject, int64_t first_delay,
    Frame& frame) {
    switch (kind) {
        case DelayKind::Transport:
            return kernel::DelayMechanism::transport();
        case DelayKind::Inertial:
            return kernel::DelayMechanism::inertial();
        case DelayKind::Reject:
            break;
    }
    int64_t limit = 0;
    if (reject) {
        EvalResult r = eval_expr(ctx, *reject, frame);
        if (!r) return fail(std::move(r.error()));
        limit = discrete_of(*r);
    }
    if (limit < 0 || limit > first_delay)
        return fail(fmt::format("the pulse rejection limit {} is {} the delay {} of the first "
                                "waveform element",
                                format_delay(limit),
                                limit < 0 ? "negative, not within" : "greater than",
                                format_delay(first_delay)));
    return kernel::DelayMechanism::reject_limit(static_cast<uint64_t>(limit));
}

// The driver index of the running process for the signal, through `driving_substitutes`.
std::optional<std::pair<SignalId, uint32_t>> find_driver(ExecCtx& ctx, SignalId id) {
    const auto& drivers = ctx.process.process_drivers;
    if (const uint32_t* d = drivers.get(id)) return std::pair{id, *d};
    if (const SignalId* sub = ctx.interp.driving_substitutes.get(id))
        if (const uint32_t* d = drivers.get(*sub)) return std::pair{*sub, *d};
    return std::nullopt;
}

// Whether values of the subtype are scalars (a formal generic type of a scalar class too).
bool scalar_base(const ExecCtx& ctx, TypeId ty) {
    return type_row(ctx, ty).has(TypeRow::kScalarLike);
}

// The bytes [lo, hi) of the signal that a leaf reference and the places left cover; none for
// the whole signal.
std::expected<std::optional<kernel::ByteRange>, std::string> target_byte_range(
    const SignalRef& r, std::span<const Place> path, SignalRepr repr) {
    if (path.empty() && !r.view) return std::nullopt;
    if (path.empty()) {
        // The view's own window.
        const uint64_t b = repr.kind != ReprKind::Logic ? 8 : 1;
        const uint64_t start = r.view->offset;
        return kernel::ByteRange{static_cast<uint32_t>(b * start),
                                 static_cast<uint32_t>(b * (start + scalar_count(r.view->shape)))};
    }
    if (!r.view && !r.shape) return fail("a part of a signal without a shape");
    auto range = signal_part_byte_range(r.shape, r.view.get(), path, repr.kind != ReprKind::Logic);
    if (!range) {
        // The selection's own message.
        ValuePartResult part = select_value_part(r.view ? r.view->shape : *r.shape, path);
        if (!part) return fail(std::move(part.error()));
        return std::nullopt;
    }
    return kernel::ByteRange{range->first, range->second};
}

// The bytes of `value` for the part `range` of the signal that the reference and the places
// left name, when they are had without the rest of the signal (an element or slice of a
// signal, or a whole port over part of its actual); none otherwise. The value is checked as
// new_signal_image checks it.
std::expected<std::optional<std::vector<uint8_t>>, std::string> part_bytes(
    ExecCtx& ctx, const SignalRef& r, std::span<const Place> path, SignalRepr repr, TypeId ty,
    Value value, kernel::ByteRange range, Frame& frame) {
    const bool view_whole = path.empty() && r.view;
    if (!view_whole && (path.empty() || r.view)) return std::nullopt;
    // A vector of logic elements as long as the window it fills fits its subtype: only its
    // bounds would change, and the bytes do not hold them.
    const bool fitting_bytes = view_whole && repr.kind == ReprKind::Logic && value.is_array() &&
                               value.array().elems.is_bytes() &&
                               value.array().length() == range.hi - range.lo &&
                               type_row(ctx, ty).dims == 1;
    if (!fitting_bytes && (view_whole || scalar_base(ctx, ty))) {
        EvalResult f = fit_to_subtype(ctx, std::move(value), ty, frame);
        if (!f) return fail(std::move(f.error()));
        value = std::move(*f);
    }
    std::vector<uint8_t> enc = std::move(ctx.interp.drive_bytes);
    enc.clear();
    encode_value(repr, value, enc);
    if (enc.size() != range.hi - range.lo ||
        (view_whole && r.view->offset * element_width(repr) != range.lo)) {
        ctx.interp.drive_bytes = std::move(enc);
        return std::nullopt;
    }
    return enc;
}

// The message of a whole value the signal `r` cannot hold: an array of another length than the
// signal's (through a formal of an unconstrained subtype `ty`) names both lengths and `ty`.
[[gnu::cold]] std::string whole_store_error(ExecCtx& ctx, const SignalRef& r, TypeId ty,
                                            const Value& v, std::string message) {
    if (r.shape && r.shape->is_array() && v.is_array() &&
        r.shape->array().length() != v.array().length())
        message = fmt::format("length mismatch: a value of length {} for subtype {} of length {}",
                              v.array().length(), subtype_display_name(ctx, ty),
                              r.shape->array().length());
    return fmt::format("{} (signal {})", message, kernel::signal_name(ctx.kernel, r.id));
}

// A leaf drive: one driver, full images of the signal.
Status drive_leaf(ExecCtx& ctx, const SignalRef& r, std::span<const Place> path, TypeId ty,
                  std::span<const WaveValue> waveform, kernel::DelayMechanism mechanism,
                  Frame& frame, DriverHint hint) {
    auto found = hint.signal == r.id ? std::optional(std::pair{r.id, hint.driver})
                                     : find_driver(ctx, r.id);
    if (!found)
        return fail(fmt::format("this process has no driver for signal {} (assignments through "
                                "procedures are not supported yet)",
                                kernel::signal_name(ctx.kernel, r.id)));
    const auto [signal, driver_index] = *found;
    const kernel::DriverId driver{driver_index};
    const SignalRepr repr = kernel_signal(ctx, signal).repr;
    const bool whole = path.empty() && !r.view;

    auto image_of = [&](const WaveValue& w, bool& null) -> std::expected<ValueBuf, std::string> {
        if (w.value.is_uninit()) {
            null = true;
            return kernel::driver_projected_value(ctx.kernel, driver);
        }
        if (whole) {
            Value v = w.value;
            bool fitted = false;
            if (v.is_array()) {
                auto b = signal_array_bounds(ctx, r, ty, frame);
                if (!b) return fail(std::move(b.error()));
                if (*b && (*b)->kind == SignalBounds::Kind::Known &&
                    v.array().length() == (*b)->length) {
                    v = with_array_bounds(v, (*b)->left, (*b)->dir);
                    fitted = true;
                } else if (*b && (*b)->kind == SignalBounds::Kind::Unconstrained) {
                    fitted = true;
                }
            }
            if (!fitted) {
                EvalResult f = fit_to_subtype(ctx, std::move(v), ty, frame);
                if (!f) return fail(std::move(f.error()));
                v = std::move(*f);
            } else if (auto c = check_element_subtype(ctx, v, ty, frame); !c) {
                return fail(std::move(c.error()));
            }
            auto bytes = store_signal_bytes(repr, v);
            if (!bytes) return fail(whole_store_error(ctx, r, ty, v, std::move(bytes.error())));
            return std::move(*bytes);
        }
        Value v = w.value;
        if (scalar_base(ctx, ty)) {
            EvalResult f = fit_to_subtype(ctx, std::move(v), ty, frame);
            if (!f) return fail(std::move(f.error()));
            v = std::move(*f);
        }
        const ValueBuf base = kernel::driver_projected_value(ctx.kernel, driver);
        return new_signal_image(ctx, r, path, repr, ty, std::move(v), base.bytes(), frame);
    };

    auto range = target_byte_range(r, path, repr);
    if (!range) return fail(std::move(range.error()));

    // One value for a part: its bytes only, not an image of the whole signal.
    const bool zero_delay_part = waveform.size() == 1 && waveform[0].delay == 0 &&
                                 mechanism.kind != kernel::DelayKind::Transport;
    if (waveform.size() == 1 && *range && !waveform[0].value.is_uninit() &&
        (zero_delay_part || waveform[0].delay > 0)) {
        auto bytes = part_bytes(ctx, r, path, repr, ty, waveform[0].value, **range, frame);
        if (!bytes) return fail(std::move(bytes.error()));
        if (*bytes) {
            if (zero_delay_part)
                kernel::drive_slice(ctx.kernel, driver, (*range)->lo, **bytes);
            else
                kernel::schedule_part(ctx.kernel, driver, (*range)->lo, **bytes,
                                      static_cast<uint64_t>(waveform[0].delay), mechanism);
            ctx.interp.drive_bytes = std::move(**bytes);  // its storage, for the next drive
            return {};
        }
    }

    if (waveform.size() == 1 && waveform[0].value.is_uninit()) {
        kernel::schedule_null(ctx.kernel, driver, static_cast<uint64_t>(waveform[0].delay), mechanism, *range);
        return {};
    }
    if (waveform.size() == 1) {
        bool null = false;
        auto image = image_of(waveform[0], null);
        if (!image) return fail(std::move(image.error()));
        const uint64_t delay = static_cast<uint64_t>(waveform[0].delay);
        if (!null && !*range) {
            if (delay == 0 && mechanism.kind != kernel::DelayKind::Transport) {
                kernel::drive_zero_delay(ctx.kernel, driver, image->bytes());
                return {};
            }
            if (delay != 0) {
                kernel::schedule_value(ctx.kernel, driver, image->bytes(), delay, mechanism);
                return {};
            }
        }
        kernel::WaveformElement element{std::move(*image), delay};
        kernel::schedule_waveform(ctx.kernel, driver, std::span(&element, 1), mechanism, *range);
        return {};
    }
    std::vector<kernel::WaveformElement> elements;
    std::vector<uint8_t> nulls;
    elements.reserve(waveform.size());
    for (size_t k = 0; k < waveform.size(); ++k) {
        bool null = false;
        auto image = image_of(waveform[k], null);
        if (!image) return fail(std::move(image.error()));
        if (null) {
            nulls.resize(k + 1, 0);
            nulls[k] = 1;
        }
        elements.push_back({std::move(*image), static_cast<uint64_t>(waveform[k].delay)});
    }
    if (nulls.empty()) {
        kernel::schedule_waveform(ctx.kernel, driver, elements, mechanism, *range);
    } else {
        std::unique_ptr<bool[]> flags(new bool[nulls.size()]);
        for (size_t k = 0; k < nulls.size(); ++k) flags[k] = nulls[k] != 0;
        kernel::schedule_waveform_with_nulls(ctx.kernel, driver, elements,
                                             std::span<const bool>(flags.get(), nulls.size()),
                                             mechanism, *range);
    }
    return {};
}

// The waveform of the i-th share of every value (a part of a composite target).
std::expected<std::vector<WaveValue>, std::string> share_of(std::span<const WaveValue> waveform,
                                                            const Place& place) {
    std::vector<WaveValue> out;
    out.reserve(waveform.size());
    for (const WaveValue& w : waveform) {
        EvalResult part = select_value_place(w.value, place);
        if (!part) return fail(std::move(part.error()));
        out.push_back({std::move(*part), w.delay});
    }
    return out;
}

// The subtype a value for the part `key` of a composite of type `whole` is fitted to. A part
// that is a window into a larger signal keeps that signal's type in its reference: the element
// or field subtype stands for it, and for a slice the base type (the window has the length).
TypeId part_drive_type(const RunTypes& types, TypeId whole, const Place& key,
                       const SignalRef& part) {
    if (!part.view) return part.ty;
    const TypeRow& row = types[whole];
    switch (key.kind) {
        case Place::Kind::Index:
            if (row.is_array()) return row.element;
            break;
        case Place::Kind::Field:
            if (row.is_record() && key.field < row.field_count)
                return types.field_type(row, key.field);
            break;
        case Place::Kind::Slice:
            if (row.is_array()) return row.base;
            break;
    }
    return part.ty;
}

}  // namespace

std::expected<void, std::string> drive_signal(ExecCtx& ctx, const SignalRef& r,
                                              std::span<const Place> path, TypeId ty,
                                              std::span<const WaveValue> waveform,
                                              kernel::DelayMechanism mechanism, Frame& frame,
                                              DriverHint hint) {
    if (!r.parts) return drive_leaf(ctx, r, path, ty, waveform, mechanism, frame, hint);
    if (!path.empty()) {
        SignalSelectResult sel = select_signal_part(share_ref(r), path);
        if (!sel) return fail(std::move(sel.error()));
        const SignalRef& reached = *sel->ref;
        if (sel->rest.size() == 0 || !reached.parts)
            return drive_signal(ctx, reached, sel->rest, sel->rest.size() == 0 ? reached.ty : ty,
                                waveform, mechanism, frame);
        const Place& first = sel->rest[0];
        if (!type_row(ctx, ty).is_array() || first.kind != Place::Kind::Slice)
            return fail("this part of a signal made of several is not supported yet");
        const int64_t span_len = first.dir == Dir::To ? first.right - first.left
                                                      : first.left - first.right;
        const uint64_t n = span_len < 0 ? 0 : static_cast<uint64_t>(span_len) + 1;
        for (const WaveValue& w : waveform) {
            if (!w.value.is_array()) return fail("an array value for a slice was expected");
            if (w.value.array().length() != n)
                return fail(fmt::format("a value of {} for a slice of {}",
                                        elements_text(w.value.array().length()), n));
        }
        for (uint64_t i = 0; i < n; ++i) {
            const int64_t index = first.dir == Dir::To ? first.left + static_cast<int64_t>(i)
                                                       : first.left - static_cast<int64_t>(i);
            PlaceList sub;
            sub.push_back(Place::index(index));
            for (uint32_t k = 1; k < sel->rest.size(); ++k) sub.push_back(sel->rest[k]);
            std::vector<WaveValue> share;
            share.reserve(waveform.size());
            for (const WaveValue& w : waveform) share.push_back({array_get(w.value.array(), i), w.delay});
            auto d = drive_signal(ctx, reached, sub, ty, share, mechanism, frame);
            if (!d) return d;
        }
        return {};
    }
    std::vector<WaveValue> values(waveform.begin(), waveform.end());
    for (WaveValue& w : values)
        if (w.value.is_array()) w.value = with_array_bounds(w.value, r.left, r.dir);
    for (const SignalPart& part : r.parts->parts) {
        auto share = share_of(values, part.key);
        if (!share) return fail(std::move(share.error()));
        const TypeId part_ty = part_drive_type(ctx.interp.run_types, r.ty, part.key, *part.ref);
        auto d = drive_signal(ctx, *part.ref, {}, part_ty, *share, mechanism, frame);
        if (!d) return d;
    }
    return {};
}

std::expected<void, std::string> drive_signal_after(ExecCtx& ctx, const SignalRef& r,
                                                    std::span<const Place> path, TypeId ty,
                                                    Value value, int64_t delay,
                                                    kernel::DelayMechanism mechanism,
                                                    Frame& frame) {
    if (delay < 0)
        return fail(fmt::format("negative delay {} in a signal assignment",
                                format_delay(delay)));
    const WaveValue w{std::move(value), delay};
    return drive_signal(ctx, r, path, ty, std::span(&w, 1), mechanism, frame);
}

std::expected<ValueBuf, std::string> new_signal_image(ExecCtx& ctx, const SignalRef& r,
                                                       std::span<const Place> path,
                                                       SignalRepr repr, TypeId ty, Value value,
                                                       std::span<const uint8_t> base,
                                                       Frame& frame) {
    auto encode_whole = [&](const Value& v) -> std::expected<ValueBuf, std::string> {
        auto bytes = store_signal_bytes(repr, v);
        if (!bytes)
            return fail(fmt::format("{} (signal {})", bytes.error(),
                                    kernel::signal_name(ctx.kernel, r.id)));
        return std::move(*bytes);
    };
    auto place_at_view = [&](const Value& v) -> std::expected<ValueBuf, std::string> {
        std::vector<uint8_t> enc;
        encode_value(repr, v, enc);
        const uint64_t at = r.view->offset * element_width(repr);
        if (base.size() < at + enc.size()) return fail("an assignment to a port does not fit its actual");
        ValueBuf out{base};
        out.write(at, enc);
        return out;
    };
    if (!path.empty()) {
        const Place& first = path.front();
        if (first.kind == Place::Kind::Slice && first.dir != r.dir && r.shape && r.shape->is_array() &&
            (first.dir == Dir::To ? first.left <= first.right : first.left >= first.right))
            return fail("the direction of a slice must match its prefix");
        if (!r.view) {
            // The fast way: splice the encoded part into the base.
            auto range = target_byte_range(r, path, repr);
            if (range && *range) {
                std::vector<uint8_t> enc;
                encode_value(repr, value, enc);
                const kernel::ByteRange b = **range;
                if (enc.size() == b.hi - b.lo && base.size() >= b.hi) {
                    ValueBuf out{base};
                    out.write(b.lo, enc);
                    return out;
                }
            }
        }
        Value current = decode_signal_value(ctx.interp, r, repr, base);
        EvalResult placed = insert_value_part(std::move(current), path, std::move(value));
        if (!placed) return fail(std::move(placed.error()));
        if (!r.view) return encode_whole(*placed);
        return place_at_view(*placed);
    }
    EvalResult fitted = fit_to_subtype(ctx, std::move(value), ty, frame);
    if (!fitted) return fail(std::move(fitted.error()));
    if (!r.view) return encode_whole(*fitted);
    return place_at_view(*fitted);
}

namespace {

// A waveform's values and delays, evaluated and checked.
std::expected<void, std::string> eval_waveform_values(
    ExecCtx& ctx, const Lx& target,
    std::span<const std::pair<std::optional<Lx>, std::optional<Lx>>> elements, Frame& frame,
    Waveform& out) {
    int64_t previous = 0;
    for (size_t k = 0; k < elements.size(); ++k) {
        const auto& [value_lx, after] = elements[k];
        Value value;
        if (value_lx) {
            EvalResult v = eval_with_target(ctx, *value_lx, target, frame);
            if (!v) return fail(std::move(v.error()));
            value = std::move(*v);
        }
        int64_t delay = 0;
        if (after) {
            const auto* c = after->get_if<lx::Const>();
            if (c && c->value.is_int()) {
                delay = c->value.int_value();
            } else {
                EvalResult d = eval_expr(ctx, *after, frame);
                if (!d) return fail(std::move(d.error()));
                delay = discrete_of(*d);
            }
        }
        if (delay < 0)
            return fail(fmt::format("negative delay {} in a signal assignment",
                                    format_delay(delay)));
        if (k > 0 && delay <= previous)
            return fail(fmt::format(
                "the delays of a waveform's elements must ascend: {} after {}",
                format_delay(delay), format_delay(previous)));
        previous = delay;
        out.push({std::move(value), delay});
    }
    return {};
}

// The driver elaboration resolved for the signal row a target names, if it names one.
DriverHint row_driver(const ExecCtx& ctx, const Lx& target) {
    const Lx* at = &target;
    for (;;) {
        if (const auto* ix = at->get_if<lx::Index>()) {
            at = &*ix->prefix;
        } else if (const auto* sl = at->get_if<lx::Slice>()) {
            at = &*sl->prefix;
        } else if (const auto* f = at->get_if<lx::Field>()) {
            at = &*f->prefix;
        } else {
            break;
        }
    }
    const auto* s = at->get_if<lx::Signal>();
    if (!s || s->row >= ctx.process.row_drivers.size()) return {};
    return ctx.process.row_drivers[s->row];
}

// The signal of scalar elements in one kernel signal (no view, not made of several) that the
// prefix of an index name denotes; null for any other.
const SignalRef* element_array_signal(const ExecCtx& ctx, const lx::Index& ix) {
    const auto* sig = ix.prefix->get_if<lx::Signal>();
    if (!sig) return nullptr;
    const Value& named = signal_node_value(ctx, *sig);
    if (!named.is_signal()) return nullptr;
    const SignalRef& r = named.signal();
    if (r.parts || r.view || !r.shape || !r.shape->is_array() ||
        !r.shape->array().elems.is_bytes())
        return nullptr;
    return &r;
}

// One element of a signal of scalar elements (no view, not made of several) driven with one
// value by the process's own driver of the row: the element's bytes go straight to the kernel.
// None when the statement is not of that form; then `pre` holds the target when its index was
// evaluated already (so that the general path does not evaluate it again).
std::optional<Status> drive_element(ExecCtx& ctx, const Lx& target,
                                    std::span<const WaveValue> waveform,
                                    kernel::DelayMechanism mechanism, Frame& frame,
                                    std::optional<SignalTarget>& pre) {
    const auto* ix = target.get_if<lx::Index>();
    if (!ix || ix->indexes.size() != 1 || waveform.size() != 1) return std::nullopt;
    const WaveValue& w = waveform[0];
    if (w.value.is_uninit() || (w.delay == 0 && mechanism.kind == kernel::DelayKind::Transport))
        return std::nullopt;
    const SignalRef* element_of = element_array_signal(ctx, *ix);
    if (!element_of) return std::nullopt;
    const SignalRef& r = *element_of;
    const DriverHint hint = row_driver(ctx, target);
    if (hint.signal != r.id || !scalar_base(ctx, target.ty)) return std::nullopt;
    EvalResult i = eval_expr(ctx, ix->indexes[0], frame);
    if (!i) return fail(std::move(i.error()));
    const int64_t index = discrete_of(*i);
    // The general path takes the target with its index evaluated.
    auto general = [&]() -> std::optional<Status> {
        pre.emplace(SignalTarget{share_ref(r), {}});
        pre->places.push_back(Place::index(index));
        return std::nullopt;
    };
    const std::optional<uint64_t> k = array_position(r.shape->array(), index);
    const kernel::KernelSignal& s = kernel_signal(ctx, r.id);
    const uint32_t width = element_width(s.repr);
    if (!k || *k >= s.size() / width) return general();
    // A value outside the element subtype takes the general path, with its message.
    EvalResult fitted = fit_to_subtype(ctx, w.value, target.ty, frame);
    if (!fitted) return general();
    const kernel::DriverId driver{hint.driver};
    const auto lo = static_cast<uint32_t>(*k * width);
    auto drive = [&](std::span<const uint8_t> bytes) {
        if (w.delay == 0)
            kernel::drive_slice(ctx.kernel, driver, lo, bytes);
        else
            kernel::schedule_part(ctx.kernel, driver, lo, bytes, static_cast<uint64_t>(w.delay),
                                  mechanism);
    };
    // An integer or a real element is its word (a logic element its byte), little-endian.
    if (fitted->is_int() || (fitted->is_real() && width == 8)) {
        const uint64_t x = fitted->is_int() ? static_cast<uint64_t>(fitted->int_value())
                                            : std::bit_cast<uint64_t>(fitted->real_value());
        uint8_t word[8];
        store_image_word(word, x);
        drive(std::span<const uint8_t>(word, width));
        return Status{};
    }
    std::vector<uint8_t> enc = std::move(ctx.interp.drive_bytes);
    enc.clear();
    encode_value(s.repr, *fitted, enc);
    if (enc.size() != width) {
        ctx.interp.drive_bytes = std::move(enc);
        return general();
    }
    drive(enc);
    ctx.interp.drive_bytes = std::move(enc);
    return Status{};
}

// An integer read without effects: an integer constant, a generate parameter's row or an
// integer program that runs.
std::optional<int64_t> plain_int(const ExecCtx& ctx, const Lx& e, const Frame& frame) {
    const Value* v = nullptr;
    if (const auto* c = e.get_if<lx::Const>())
        v = &c->value;
    else if (const auto* n = e.get_if<lx::Name>())
        v = name_row_value(ctx, *n);
    else if (const auto* p = e.get_if<lx::ProgNode>())
        return run_int_prog(p->prog, frame, ctx.process.signal_rows);
    if (!v || !v->is_int()) return std::nullopt;
    return v->int_value();
}

// An element `s(i)` of a signal of word or logic-byte elements (no view, not made of several),
// its index read without effects and inside the signal.
struct WordElement {
    const SignalRef* ref = nullptr;
    const kernel::KernelSignal* signal = nullptr;
    uint32_t offset = 0;  // of its word (or byte) in the image
    uint32_t width = 8;   // 8, or 1 for a logic element
};
std::optional<WordElement> word_element(const ExecCtx& ctx, const Lx& e, const Frame& frame) {
    const auto* ix = e.get_if<lx::Index>();
    if (!ix || ix->indexes.size() != 1) return std::nullopt;
    const SignalRef* element_of = element_array_signal(ctx, *ix);
    if (!element_of || kernel::idx(element_of->id) >= ctx.kernel.signal_ids) return std::nullopt;
    const SignalRef& r = *element_of;
    const kernel::KernelSignal& s = ctx.kernel.signals[kernel::idx(r.id)];
    const std::optional<int64_t> i = plain_int(ctx, ix->indexes[0], frame);
    if (!i) return std::nullopt;
    const std::optional<uint64_t> k = array_position(r.shape->array(), *i);
    const uint32_t width = element_width(s.repr);
    if (!k || *k >= s.size() / width) return std::nullopt;
    return WordElement{&r, &s, static_cast<uint32_t>(*k * width), width};
}

// The element at `offset` of an image: a little-endian word, or a logic byte.
int64_t load_element(std::span<const uint8_t> image, uint32_t offset, uint32_t width) {
    return width == 1 ? image[offset] : static_cast<int64_t>(load_image_word(image.data() + offset));
}

// The drive of a target whose signal and places are evaluated.
Status drive_evaluated_target(ExecCtx& ctx, const Lx& target, const SignalTarget& t,
                              std::span<const WaveValue> waveform,
                              kernel::DelayMechanism mechanism, Frame& frame) {
    const DriverHint hint = row_driver(ctx, target);
    if (t.places.size() == 0)
        return drive_signal(ctx, *t.ref, {}, target.ty, waveform, mechanism, frame, hint);
    SignalSelectResult sel = select_signal_part(t.ref, t.places);
    if (!sel)
        return fail(with_signal_place_subtype(ctx, std::move(sel.error()), target, *t.ref,
                                              t.places, frame));
    auto driven = drive_signal(ctx, *sel->ref, sel->rest, target.ty, waveform, mechanism, frame, hint);
    // The places left to the driving are checked there; their bound errors name the subtype.
    if (!driven && !sel->rest.empty())
        return fail(with_signal_place_subtype(ctx, std::move(driven.error()), target, *t.ref,
                                              t.places, frame));
    return driven;
}

Status drive_target(ExecCtx& ctx, const Lx& target, std::span<const WaveValue> waveform,
                    kernel::DelayMechanism mechanism, Frame& frame) {
    if (const auto* agg = target.get_if<lx::Aggregate>()) {
        // Each element target gets its share of every value, with the same delays.
        std::vector<std::vector<WaveValue>> shares(agg->elements.size());
        for (const WaveValue& w : waveform) {
            if (w.value.is_uninit()) {
                for (auto& s : shares) s.push_back({Value(), w.delay});
                continue;
            }
            auto parts = assign_aggregate_target(ctx, agg->elements, target.ty, w.value, frame);
            if (!parts) return fail(std::move(parts.error()));
            for (size_t i = 0; i < shares.size() && i < parts->size(); ++i)
                shares[i].push_back({std::move((*parts)[i]), w.delay});
        }
        for (size_t i = 0; i < agg->elements.size(); ++i) {
            auto r = drive_target(ctx, agg->elements[i].value, shares[i], mechanism, frame);
            if (!r) return r;
        }
        return {};
    }
    if (target.tag() == LxTag::Index) {
        std::optional<SignalTarget> pre;
        if (std::optional<Status> done = drive_element(ctx, target, waveform, mechanism, frame, pre))
            return std::move(*done);
        if (pre) return drive_evaluated_target(ctx, target, *pre, waveform, mechanism, frame);
    }
    auto t = eval_assignment_target(ctx, target, frame);
    if (!t) return fail(std::move(t.error()));
    return drive_evaluated_target(ctx, target, *t, waveform, mechanism, frame);
}

}  // namespace

std::expected<void, std::string> eval_waveform(
    ExecCtx& ctx, const Lx& target, DelayKind delay, const std::optional<Lx>& reject,
    std::span<const std::pair<std::optional<Lx>, std::optional<Lx>>> waveform, Frame& frame) {
    if (waveform.empty()) return {};
    Waveform values;
    auto r = eval_waveform_values(ctx, target, waveform, frame, values);
    if (!r) return r;
    auto mechanism = delay_mechanism(ctx, delay, reject, values.span()[0].delay, frame);
    if (!mechanism) return fail(std::move(mechanism.error()));
    return drive_target(ctx, target, values.span(), *mechanism, frame);
}

std::expected<void, std::string> drive_resolved_target(ExecCtx& ctx, const Lx& target, const SignalTarget& t,
                                                      std::span<const WaveValue> waveform,
                                                      kernel::DelayMechanism mechanism, Frame& frame) {
    return drive_evaluated_target(ctx, target, t, waveform, mechanism, frame);
}

std::expected<void, std::string> drive_one_value(ExecCtx& ctx, const op::SigAssign& a, Value value,
                                                 Frame& frame) {
    if (a.waveform.size() != 1 || !a.waveform[0].first) return fail("not a one-value waveform");
    int64_t delay = 0;
    if (const std::optional<Lx>& after = a.waveform[0].second) {
        const auto* c = after->get_if<lx::Const>();
        if (!c || !c->value.is_int()) return fail("a delay that is not a constant");
        delay = c->value.int_value();
    }
    if (delay < 0)
        return fail(fmt::format("negative delay {} in a signal assignment", format_delay(delay)));
    Waveform values;
    values.push({std::move(value), delay});
    auto mechanism = delay_mechanism(ctx, a.delay, a.reject, delay, frame);
    if (!mechanism) return fail(std::move(mechanism.error()));
    return drive_target(ctx, a.target, values.span(), *mechanism, frame);
}

namespace {

// Whether `e` reads rows and constants alone: it has the same value at every run of the process.
bool row_constant(const Lx& e) {
    if (e.tag() == LxTag::Const) return true;
    if (const auto* n = e.get_if<lx::Name>()) return n->row != lx::kNoRow;
    const auto* p = e.get_if<lx::ProgNode>();
    if (!p) return false;
    for (const ProgOp& o : p->prog.code)
        if (!std::holds_alternative<prog::Const>(o) && !std::holds_alternative<prog::Bin>(o) &&
            !std::holds_alternative<prog::Row>(o))
            return false;
    return true;
}

bool row_constant_element(const Lx& e) {
    const auto* ix = e.get_if<lx::Index>();
    return ix && ix->indexes.size() == 1 && row_constant(ix->indexes[0]);
}

// The word (or, of `width` 1, the byte) `x` driven at `offset` by `driver`, after `delay` (0: in
// this delta).
void drive_word(ExecCtx& ctx, uint32_t driver, uint32_t offset, uint32_t width, int64_t x,
                int64_t delay, DelayKind kind) {
    uint8_t word[8];
    store_image_word(word, static_cast<uint64_t>(x));
    const std::span<const uint8_t> bytes(word, width);
    if (delay == 0)
        kernel::drive_slice(ctx.kernel, kernel::DriverId{driver}, offset, bytes);
    else
        kernel::schedule_part(ctx.kernel, kernel::DriverId{driver}, offset, bytes,
                              static_cast<uint64_t>(delay),
                              kind == DelayKind::Transport ? kernel::DelayMechanism::transport()
                                                           : kernel::DelayMechanism::inertial());
}

constexpr size_t kMaxSettledDrives = 8;

}  // namespace

bool drive_word_element(ExecCtx& ctx, const op::SigAssign& a, Frame& frame) {
    for (const SettledDrive& d : ctx.process.settled_drives) {
        if (d.op != &a) continue;
        int64_t x = d.value;
        if (d.source != SettledDrive::kNoSource) {
            const kernel::KernelSignal& s = ctx.kernel.signals[d.source];
            x = load_element(kernel::signal_value(ctx.kernel, s).bytes(), d.source_offset,
                             d.source_width);
        }
        if (!ctx.interp.eval_caches.holds_int(a.target.ty, x)) return false;
        drive_word(ctx, d.driver, d.offset, d.width, x, d.delay, a.delay);
        return true;
    }
    if (a.delay == DelayKind::Reject || a.waveform.size() != 1 || !layouts_of(ctx)) return false;
    const auto& [value, after] = a.waveform[0];
    if (!value) return false;
    int64_t delay = 0;
    if (after) {
        const auto* c = after->get_if<lx::Const>();
        if (!c || !c->value.is_int()) return false;
        delay = c->value.int_value();
    }
    if (delay < 0 || (delay == 0 && a.delay == DelayKind::Transport)) return false;
    const std::optional<WordElement> t = word_element(ctx, a.target, frame);
    if (!t) return false;
    const DriverHint hint = row_driver(ctx, a.target);
    if (hint.signal != t->ref->id) return false;
    SettledDrive settled;
    settled.op = &a;
    settled.delay = delay;
    settled.driver = hint.driver;
    settled.offset = t->offset;
    settled.width = static_cast<uint8_t>(t->width);
    bool fixed = row_constant_element(a.target);
    if (const std::optional<int64_t> v = plain_int(ctx, *value, frame)) {
        settled.value = *v;
        fixed = fixed && row_constant(*value);
    } else if (const std::optional<WordElement> from = word_element(ctx, *value, frame)) {
        const std::span<const uint8_t> image =
            kernel::signal_value(ctx.kernel, *from->signal).bytes();
        settled.value = load_element(image, from->offset, from->width);
        settled.source = kernel::idx(from->ref->id);
        settled.source_offset = from->offset;
        settled.source_width = static_cast<uint8_t>(from->width);
        fixed = fixed && row_constant_element(*value);
    } else {
        return false;
    }
    if (!ctx.interp.eval_caches.holds_int(a.target.ty, settled.value)) return false;
    drive_word(ctx, settled.driver, settled.offset, settled.width, settled.value, delay, a.delay);
    if (fixed && ctx.process.settled_drives.size() < kMaxSettledDrives)
        ctx.process.settled_drives.push_back(settled);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Force and release

std::expected<void, std::string> exec_force(ExecCtx& ctx, const SignalRef& r,
                                            std::span<const Place> path, TypeId ty,
                                            std::optional<Value> value, Frame& frame) {
    if (r.parts) {
        if (!path.empty()) return fail("this part of a signal made of several is not supported yet");
        for (const SignalPart& part : r.parts->parts) {
            std::optional<Value> share;
            if (value) {
                EvalResult s = select_value_place(*value, part.key);
                if (!s) return fail(std::move(s.error()));
                share = std::move(*s);
            }
            auto f = exec_force(ctx, *part.ref, {}, part.ref->ty, std::move(share), frame);
            if (!f) return f;
        }
        return {};
    }
    const kernel::KernelSignal& s = kernel_signal(ctx, r.id);
    const SignalRepr repr = s.repr;
    auto range = target_byte_range(r, path, repr);
    if (!range) return fail(std::move(range.error()));
    if (!value) {
        kernel::release_signal(ctx.kernel, r.id, *range);
        return {};
    }
    const ValueBuf base{kernel::signal_value(ctx.kernel, s).bytes()};
    auto image = new_signal_image(ctx, r, path, repr, ty, std::move(*value), base.bytes(), frame);
    if (!image) return fail(std::move(image.error()));
    kernel::force_signal(ctx.kernel, r.id, std::move(*image), *range);
    return {};
}

std::expected<void, std::string> exec_force_op(ExecCtx& ctx, const op::Force& f, Frame& frame) {
    auto t = eval_assignment_target(ctx, f.target, frame);
    if (!t) return fail(std::move(t.error()));
    std::optional<Value> value;
    if (f.value) {
        EvalResult v = eval_with_target(ctx, *f.value, f.target, frame);
        if (!v) return fail(std::move(v.error()));
        value = std::move(*v);
    }
    SignalSelectResult sel = select_signal_part(t->ref, t->places);
    if (!sel)
        return fail(with_signal_place_subtype(ctx, std::move(sel.error()), f.target, *t->ref,
                                              t->places, frame));
    auto forced = exec_force(ctx, *sel->ref, sel->rest, f.target.ty, std::move(value), frame);
    if (!forced && !sel->rest.empty())
        return fail(with_signal_place_subtype(ctx, std::move(forced.error()), f.target, *t->ref,
                                              t->places, frame));
    return forced;
}

// ---------------------------------------------------------------------------------------------
// Signal-valued expressions

namespace {

// A choice of an aggregate of signals as a place; none for a choice that is not supported.
std::expected<std::optional<Place>, std::string> choice_place(ExecCtx& ctx, const LChoice& c,
                                                              Frame& frame) {
    if (const auto* e = std::get_if<Lx>(&c.kind)) {
        EvalResult v = eval_expr(ctx, *e, frame);
        if (!v) return fail(std::move(v.error()));
        return Place::index(discrete_of(*v));
    }
    if (const auto* r = std::get_if<LRange>(&c.kind)) {
        RangeResult range = eval_range(ctx, *r, frame);
        if (!range) return fail(std::move(range.error()));
        return Place::slice(range->left, range->dir, range->right);
    }
    if (const auto* f = std::get_if<lx::FieldChoice>(&c.kind)) return Place::field_of(f->field);
    return std::nullopt;
}

EvalResult signal_aggregate(ExecCtx& ctx, const Lx& e, const lx::Aggregate& agg, Frame& frame) {
    const TypeRow& row = type_row(ctx, e.ty);
    if (agg.elements.size() == 1 && agg.elements[0].choices.size() == 1 &&
        std::holds_alternative<LRange>(agg.elements[0].choices[0].kind))
        return eval_signal_expr(ctx, agg.elements[0].value, frame);
    std::vector<SignalPart> parts;
    parts.reserve(agg.elements.size());
    bool all_fields = true;
    for (const LElement& el : agg.elements) {
        if (el.choices.size() != 1)
            return fail("this association of a signal parameter is not supported yet");
        auto place = choice_place(ctx, el.choices[0], frame);
        if (!place) return fail(std::move(place.error()));
        if (!*place) return fail("this association of a signal parameter is not supported yet");
        if ((*place)->kind != Place::Kind::Field) all_fields = false;
        EvalResult v = eval_signal_expr(ctx, el.value, frame);
        if (!v) return v;
        if (!v->is_signal()) return fail("the actual of a signal parameter must be a signal");
        parts.push_back(SignalPart{**place, take_ref(std::move(*v))});
    }
    int64_t left = 0;
    Dir dir = Dir::To;
    OptRangeResult range = row.is_array() ? type_range(ctx, e.ty, frame)
                               : OptRangeResult(std::nullopt);
    if (!range) return fail(std::move(range.error()));
    if (*range) {
        left = (*range)->left;
        dir = (*range)->dir;
    } else {
        if (row.is_array()) {
            OptRangeResult index = type_range(ctx, row.index, frame);
            if (!index) return fail(std::move(index.error()));
            if (*index) dir = (*index)->dir;
        }
        bool first = true;
        auto consider = [&](int64_t b) {
            if (first || (dir == Dir::To ? b < left : b > left)) left = b;
            first = false;
        };
        for (const SignalPart& p : parts) {
            switch (p.key.kind) {
                case Place::Kind::Index:
                    consider(p.key.left);
                    break;
                case Place::Kind::Slice:
                    consider(p.key.left);
                    consider(p.key.right);
                    break;
                case Place::Kind::Field:
                    consider(0);
                    break;
            }
        }
    }
    const bool record = all_fields && !parts.empty();
    if (!record) {
        auto low = [](const SignalPart& p) {
            return p.key.kind == Place::Kind::Slice ? std::min(p.key.left, p.key.right)
                                                    : p.key.left;
        };
        if (dir == Dir::To)
            std::stable_sort(parts.begin(), parts.end(),
                             [&](const SignalPart& a, const SignalPart& b) { return low(a) < low(b); });
        else
            std::stable_sort(parts.begin(), parts.end(),
                             [&](const SignalPart& a, const SignalPart& b) { return low(a) > low(b); });
    }
    // The shape from the element signals' current values.
    std::vector<Value> values;
    values.reserve(parts.size());
    for (const SignalPart& p : parts) {
        EvalResult v = read_signal(ctx, *p.ref);
        if (!v) return v;
        if (!record && p.key.kind == Place::Kind::Slice && v->is_array()) {
            const Array& a = v->array();
            for (uint64_t i = 0; i < a.length(); ++i) values.push_back(array_get(a, i));
        } else {
            values.push_back(std::move(*v));
        }
    }
    Value shape = record ? Value::record(std::move(values))
                         : array_from_values(std::move(values), left, dir);
    std::optional<Rc<SignalRef>> node =
        new_signal_ref_node(e.ty, left, dir, std::move(shape), std::move(parts));
    if (!node) return fail("an empty association of a signal parameter");
    return Value::of_signal(std::move(*node));
}

}  // namespace

EvalResult eval_signal_expr(ExecCtx& ctx, const Lx& e, Frame& frame) {
    switch (e.tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
        case LxTag::External: {
            EvalResult named = resolve_name_expr(ctx, e, frame);
            if (!named) {
                if (named.error() == kNotAName) VEXA_CHECK(false, "a name");
                return named;
            }
            return read_through_ref(ctx, std::move(*named));
        }
        case LxTag::Signal:
            return signal_node_value(ctx, *e.get_if<lx::Signal>());
        case LxTag::Alias: {
            EvalResult v = eval_signal_expr(ctx, *e.get_if<lx::Alias>()->target, frame);
            if (!v) return v;
            return signal_in_subtype(ctx, std::move(*v), e.ty, frame);
        }
        case LxTag::Index:
        case LxTag::Slice:
        case LxTag::Field: {
            auto t = eval_assignment_target(ctx, e, frame);
            if (!t) return eval_expr(ctx, e, frame);
            SignalSelectResult sel = select_signal_part(t->ref, t->places);
            if (!sel)
                return fail(with_signal_place_subtype(ctx, std::move(sel.error()), e, *t->ref,
                                                      t->places, frame));
            if (sel->ref->parts) {
                if (sel->rest.size() == 0) return Value::of_signal(std::move(sel->ref));
                return fail("this part of a signal made of several is not supported yet");
            }
            if (!sel->ref->shape) return eval_expr(ctx, e, frame);
            if (sel->rest.size() == 0) return Value::of_signal(std::move(sel->ref));
            auto view = select_signal_view_part(*sel->ref, sel->rest);
            if (!view)
                return fail(with_signal_place_subtype(ctx, std::move(view.error()), e, *t->ref,
                                                      t->places, frame));
            return Value::of_signal(std::move(*view));
        }
        case LxTag::Aggregate:
            return signal_aggregate(ctx, e, *e.get_if<lx::Aggregate>(), frame);
        default:
            return eval_expr(ctx, e, frame);
    }
}

std::optional<SignalId> expr_names_signal(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const Lx* root = &e;
    for (;;) {
        if (const auto* i = root->get_if<lx::Index>()) root = i->prefix.get();
        else if (const auto* s = root->get_if<lx::Slice>()) root = s->prefix.get();
        else if (const auto* f = root->get_if<lx::Field>()) root = f->prefix.get();
        else if (const auto* a = root->get_if<lx::Alias>()) root = a->target.get();
        else break;
    }
    switch (root->tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
        case LxTag::External: {
            EvalResult named = resolve_name_expr(ctx, *root, frame);
            if (!named) return std::nullopt;
            EvalResult v = read_through_ref(ctx, std::move(*named));
            if (!v || !v->is_signal()) return std::nullopt;
            return v->signal().id;
        }
        case LxTag::Signal: {
            const Value& v = signal_node_value(ctx, *root->get_if<lx::Signal>());
            if (!v.is_signal()) return std::nullopt;
            return v.signal().id;
        }
        default:
            return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------
// Waits

namespace {

// The whole one-element logic signal that a bare name (no selection) designates now.
std::optional<SignalId> whole_logic_signal(ExecCtx& ctx, const Lx& e, Frame& frame) {
    const Value* v = nullptr;
    EvalResult named;
    switch (e.tag()) {
        case LxTag::Local:
        case LxTag::Global:
        case LxTag::Name:
            named = resolve_name_expr(ctx, e, frame);
            if (!named) return std::nullopt;
            named = read_through_ref(ctx, std::move(*named));
            if (!named) return std::nullopt;
            v = &*named;
            break;
        case LxTag::Signal:
            v = &signal_node_value(ctx, *e.get_if<lx::Signal>());
            break;
        default:
            return std::nullopt;
    }
    if (!v->is_signal()) return std::nullopt;
    const SignalRef& r = v->signal();
    const SignalRepr repr = kernel_signal(ctx, r.id).repr;
    if (r.view || r.parts) return std::nullopt;
    if (repr.kind != kernel::ReprKind::Logic || repr.count != 1) return std::nullopt;
    return r.id;
}

// The value a wait compares a signal with, when it cannot change while the process waits: a
// literal, or a constant of the frame (such as a procedure's constant parameter).
std::optional<uint8_t> fixed_logic_operand(ExecCtx& ctx, const Lx& e, Frame& frame) {
    int64_t v = -1;
    if (const auto* lit = e.get_if<lx::Const>()) {
        if (!lit->value.is_int()) return std::nullopt;
        v = lit->value.int_value();
    } else if (const auto* l = e.get_if<lx::Local>()) {
        if (!is_constant_object(ctx.interp, l->decl)) return std::nullopt;
        EvalResult named = resolve_name_expr(ctx, e, frame);
        if (!named) return std::nullopt;
        named = read_through_ref(ctx, std::move(*named));
        if (!named || !named->is_int()) return std::nullopt;
        v = named->int_value();
    } else {
        return std::nullopt;
    }
    if (v < 0 || v > 255) return std::nullopt;
    return static_cast<uint8_t>(v);
}

// A leaf of `kind` for a comparison of a whole one-element logic signal with a fixed value, in
// either order.
bool level_leaf(ExecCtx& ctx, const lx::Binary& b, Frame& frame, uint8_t kind, kernel::TriggerLeaf& leaf) {
    const bool swapped = !fixed_logic_operand(ctx, *b.b, frame).has_value();
    const std::optional<uint8_t> value = fixed_logic_operand(ctx, swapped ? *b.a : *b.b, frame);
    if (!value) return false;
    const std::optional<SignalId> s = whole_logic_signal(ctx, swapped ? *b.b : *b.a, frame);
    if (!s) return false;
    leaf.signal = idx(*s);
    leaf.kind = kind;
    leaf.value = *value;
    return true;
}

// The argument expression of a one-argument call, when it is given as a value.
const Lx* single_argument(const lx::Call& c) {
    if (c.args.size() != 1) return nullptr;
    if (const auto* a = std::get_if<lx::ValueArg>(&c.args[0].kind)) return &a->value;
    if (const auto* a = std::get_if<lx::ActualArg>(&c.args[0].kind))
        return a->actual ? &*a->actual : nullptr;
    return nullptr;
}

}  // namespace

namespace {
std::optional<uint32_t> condition_trigger(ExecCtx& ctx, const op::Wait& w, Frame& frame);
}  // namespace

std::optional<uint32_t> frame_wait_trigger(ExecCtx& ctx, const op::Wait& w, Frame& frame) {
    // The condition names the same signals through the frame's actuals at every wait of it.
    // None is looked for again: the edge function's plan may be made later.
    if (frame.wait_trigger_of == &w) return frame.wait_trigger;
    std::optional<uint32_t> t = condition_trigger(ctx, w, frame);
    if (t) {
        frame.wait_trigger_of = &w;
        frame.wait_trigger = t;
    }
    return t;
}

namespace {

std::optional<uint32_t> condition_trigger(ExecCtx& ctx, const op::Wait& w, Frame& frame) {
    if (!w.until) return std::nullopt;
    const Lx* until = &*w.until;
    if (const auto* p = until->get_if<lx::ProgNode>()) {
        if (!p->replaced) return std::nullopt;
        until = p->replaced.get();
    }
    const Lx& cond = *until;
    kernel::TriggerLeaf leaf;
    // `wait until s ?= v`: the condition operator applied to a matching equality.
    if (const auto* c = cond.get_if<lx::Call>();
        c && !c->object && c->args.size() == 1 && is_logic_condition(ctx.interp, c->func)) {
        const Lx* arg = single_argument(*c);
        const auto* b = arg ? arg->get_if<lx::Binary>() : nullptr;
        if (!b || b->op != PredefOp::MatchEq || b->real || !level_leaf(ctx, *b, frame, 3, leaf))
            return std::nullopt;
        return kernel::intern_leaf_trigger(ctx.kernel, leaf);
    }
    if (const auto* c = cond.get_if<lx::Call>()) {
        if (c->object || c->args.size() != 1 || !c->plan || !c->plan->cell.filled())
            return std::nullopt;
        const std::optional<Rc<CallPlan>>& plan = *c->plan->cell.value;
        if (!plan || !(*plan)->native_word) return std::nullopt;
        const NativeKind k = NativeKind::from_word(*(*plan)->native_word);
        if (k.tag != NativeKind::RisingEdge && k.tag != NativeKind::FallingEdge)
            return std::nullopt;
        std::optional<SignalId> s;
        if (const auto* f = std::get_if<lx::FixedArg>(&c->args[0].kind)) {
            const Value& v = fixed_arg_value(ctx, *f);
            if (v.is_signal() && !v.signal().view && !v.signal().parts) {
                const SignalRepr repr = kernel_signal(ctx, v.signal().id).repr;
                if (repr.kind == kernel::ReprKind::Logic && repr.count == 1) s = v.signal().id;
            }
        } else if (const auto* a = std::get_if<lx::ValueArg>(&c->args[0].kind)) {
            s = whole_logic_signal(ctx, a->value, frame);
        } else if (const auto& actual = std::get<lx::ActualArg>(c->args[0].kind).actual) {
            s = whole_logic_signal(ctx, *actual, frame);
        }
        if (!s) return std::nullopt;
        leaf.signal = idx(*s);
        leaf.kind = k.tag == NativeKind::RisingEdge ? 1 : 0;
    } else if (const auto* b = cond.get_if<lx::Binary>()) {
        if (b->op != PredefOp::Eq || b->real || !level_leaf(ctx, *b, frame, 2, leaf)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return kernel::intern_leaf_trigger(ctx.kernel, leaf);
}

}  // namespace

namespace {

// Whether every index of the name's selections is a constant and every slice range is explicit
// with constant bounds or the range of a type.
bool static_selection(const Lx& name) {
    const Lx* e = &name;
    for (;;) {
        if (const auto* i = e->get_if<lx::Index>()) {
            for (const Lx& x : i->indexes)
                if (x.tag() != LxTag::Const) return false;
            e = i->prefix.get();
        } else if (const auto* sl = e->get_if<lx::Slice>()) {
            const auto& k = sl->range->kind;
            if (const auto* ex = std::get_if<lx::Explicit>(&k)) {
                if (ex->left.tag() != LxTag::Const || ex->right.tag() != LxTag::Const)
                    return false;
            } else if (!std::holds_alternative<lx::OfType>(k)) {
                return false;
            }
            e = sl->prefix.get();
        } else if (const auto* f = e->get_if<lx::Field>()) {
            e = f->prefix.get();
        } else {
            return true;
        }
    }
}

}  // namespace

std::expected<std::optional<uint32_t>, std::string> wait_sensitivity_set(ExecCtx& ctx,
                                                                        const op::Wait& w,
                                                                        Frame& frame) {
    // A procedure's wait on names without variable selections waits on the same set at each
    // time in one activation.
    const bool procedure = !frame.code->process;
    if (procedure && frame.wait_set_of == &w) return frame.wait_set;
    bool keep = procedure;
    SignalCaches& caches = ctx.interp.signal_caches;
    std::vector<kernel::SignalPart>& parts = caches.parts_scratch;
    std::vector<SignalId>& ids = caches.ids_scratch;
    parts.clear();
    for (const Lx& name : w.on) {
        if (keep && (name.tag() == LxTag::Attr || !static_selection(name))) keep = false;
        if (const auto* a = name.get_if<lx::Attr>()) {
            if (a->attr == AttrKind::Stable || a->attr == AttrKind::Quiet ||
                a->attr == AttrKind::Transaction || a->attr == AttrKind::Delayed) {
                auto r = implicit_attribute(ctx, name, *a, frame);
                if (!r) return fail(std::move(r.error()));
                ids.clear();
                collect_signal_ids(**r, ids);
                for (SignalId id : ids) parts.push_back(kernel::SignalPart::whole(id));
                continue;
            }
        }
        auto t = eval_assignment_target(ctx, name, frame);
        if (!t) return fail(std::move(t.error()));
        SignalSelectResult sel = select_signal_part(t->ref, t->places);
        if (!sel) return fail(std::move(sel.error()));
        const SignalRef& reached = *sel->ref;
        if (reached.parts) {
            ids.clear();
            collect_signal_ids(reached, ids);
            for (SignalId id : ids) parts.push_back(kernel::SignalPart::whole(id));
            continue;
        }
        const SignalRepr repr = kernel_signal(ctx, reached.id).repr;
        auto range = static_selection(name) ? target_byte_range(reached, sel->rest, repr)
                                            : std::expected<std::optional<kernel::ByteRange>, std::string>();
        if (range && *range)
            parts.push_back(kernel::SignalPart::range(reached.id, (*range)->lo, (*range)->hi));
        else
            parts.push_back(kernel::SignalPart::whole(reached.id));
    }
    if (parts.empty()) {
        if (keep) {
            frame.wait_set_of = &w;
            frame.wait_set = std::nullopt;
        }
        return std::nullopt;
    }
    // Processes share the code of their statement: the entry is the process's own (a collision
    // costs a new set only).
    const uint64_t key = reinterpret_cast<uintptr_t>(&w) ^
                         reinterpret_cast<uintptr_t>(&ctx.process) * 0x9E3779B97F4A7C15u;
    SignalCaches::WaitSet& entry = caches.wait_sets[key];
    const bool same = entry.parts.size() == parts.size() &&
                      std::equal(parts.begin(), parts.end(), entry.parts.begin(),
                                 [](const kernel::SignalPart& a, const kernel::SignalPart& b) {
                                     return kernel::same_part(a, b);
                                 });
    if (!same) {
        entry.set = kernel::intern_sensitivity(ctx.kernel, parts);
        entry.parts.assign(parts.begin(), parts.end());
    }
    if (keep) {
        frame.wait_set_of = &w;
        frame.wait_set = entry.set;
    }
    return entry.set;
}

}  // namespace vexa::sim
