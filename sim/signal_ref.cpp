// Signal references: narrowing and the walks over their leaves.

#include "sim/signal_ref.h"

#include <fmt/format.h>

#include "sim/value_parts.h"

namespace vexa::sim {

namespace {

// The position of `i` in a range starting at `left` in direction `dir`; none when negative or
// when the subtraction overflows.
std::optional<uint64_t> offset_in(int64_t left, Dir dir, int64_t i) {
    int64_t k = 0;
    const bool overflow = dir == Dir::To ? __builtin_sub_overflow(i, left, &k)
                                         : __builtin_sub_overflow(left, i, &k);
    if (overflow || k < 0) return std::nullopt;
    return static_cast<uint64_t>(k);
}

// left ± k in direction `dir` (wrapping like the bounds of a value).
int64_t step_from(int64_t left, Dir dir, uint64_t k) {
    const auto l = static_cast<uint64_t>(left);
    return static_cast<int64_t>(dir == Dir::To ? l + k : l - k);
}

// The number of elements of a slice; 0 for a null one.
uint64_t slice_count(int64_t l, Dir d, int64_t r) {
    if (d == Dir::To ? r < l : l < r) return 0;
    return (d == Dir::To ? static_cast<uint64_t>(r) - static_cast<uint64_t>(l)
                         : static_cast<uint64_t>(l) - static_cast<uint64_t>(r)) +
           1;
}

std::unexpected<std::string> out_of_range(std::string_view what, int64_t i, const Array& a) {
    return std::unexpected(fmt::format("{} {} is out of the range {} {} {}", what, i, a.left,
                                       dir_text(a.dir), a.right()));
}

// The scalars of the first `k` elements of an array (its elements share one subtype).
uint64_t scalars_before(const Array& a, uint64_t k) {
    if (k == 0 || !a.elems.is_vals()) return k;
    return k * scalar_count(a.elems.vals[0]);
}

SignalSelection whole_selection(const Rc<SignalRef>& r, std::span<const Place> places) {
    return SignalSelection{r, PlaceList(places)};
}

// The places `first` followed by `rest`.
PlaceList prepend(const Place& first, std::span<const Place> rest) {
    PlaceList out;
    out.reserve(static_cast<uint32_t>(rest.size() + 1));
    out.push_back(first);
    for (const Place& p : rest) out.push_back(p);
    return out;
}

uint32_t byte_offset(uint32_t b, uint64_t scalars) {
    return static_cast<uint32_t>(b * scalars);
}

uint32_t word_bytes(const SignalWordMap& words, SignalId s) {
    const bool* w = words.get(s);
    return !w || *w ? 8 : 1;
}

}  // namespace

std::optional<Rc<SignalRef>> new_signal_ref_node(TypeId ty, int64_t left, Dir dir,
                                                 std::optional<Value> shape,
                                                 std::vector<SignalPart> parts) {
    if (parts.empty()) return std::nullopt;
    Rc<SignalRef> r = Rc<SignalRef>::make();
    r->id = parts.front().ref->id;
    r->ty = ty;
    r->left = left;
    r->dir = dir;
    r->shape = std::move(shape);
    Rc<SignalPartList> list = Rc<SignalPartList>::make();
    list->parts = std::move(parts);
    r->parts = std::move(list);
    return r;
}

Rc<SignalRef> whole_signal_ref(SignalId id, TypeId ty, std::optional<Value> shape) {
    Rc<SignalRef> r = Rc<SignalRef>::make();
    r->id = id;
    r->ty = ty;
    if (shape && shape->is_array()) {
        r->left = shape->array().left;
        r->dir = shape->array().dir;
    }
    r->shape = std::move(shape);
    return r;
}

const SignalPart* find_part(const SignalRef& r, const Place& p) {
    if (!r.parts) return nullptr;
    const std::vector<SignalPart>& parts = r.parts->parts;
    std::optional<uint64_t> pos;
    if (p.kind == Place::Kind::Index)
        pos = offset_in(r.left, r.dir, p.left);
    else if (p.kind == Place::Kind::Field)
        pos = p.field;
    if (pos && *pos < parts.size() && parts[*pos].key == p) return &parts[*pos];
    for (const SignalPart& part : parts)
        if (part.key == p) return &part;
    return nullptr;
}

std::optional<std::pair<const SignalPart*, Place>> map_into_slice_part(
    std::span<const SignalPart> parts, const Place& p) {
    for (const SignalPart& part : parts) {
        const Place& key = part.key;
        if (key.kind != Place::Kind::Slice) continue;
        const uint64_t n = slice_count(key.left, key.dir, key.right);
        int64_t base_left = part.ref->left;
        Dir base_dir = part.ref->dir;
        if (part.ref->view && part.ref->view->shape.is_array()) {
            base_left = part.ref->view->shape.array().left;
            base_dir = part.ref->view->shape.array().dir;
        }
        if (p.kind == Place::Kind::Index) {
            const auto k = offset_in(key.left, key.dir, p.left);
            if (k && *k < n) return std::pair{&part, Place::index(step_from(base_left, base_dir, *k))};
        } else if (p.kind == Place::Kind::Slice && p.dir == key.dir) {
            const auto h = offset_in(key.left, key.dir, p.left);
            const auto m = offset_in(key.left, key.dir, p.right);
            if (h && m && *h < n && *m < n && *h <= *m)
                return std::pair{&part, Place::slice(step_from(base_left, base_dir, *h), base_dir,
                                                     step_from(base_left, base_dir, *m))};
        }
    }
    return std::nullopt;
}

SignalSelectResult select_signal_part(const Rc<SignalRef>& r, std::span<const Place> places) {
    if (places.empty() || !r->parts) return whole_selection(r, places);
    const Place& first = places.front();
    const std::span<const Place> rest = places.subspan(1);
    if (const SignalPart* part = find_part(*r, first)) return select_signal_part(part->ref, rest);
    const std::vector<SignalPart>& parts = r->parts->parts;
    if (auto m = map_into_slice_part(parts, first)) {
        const PlaceList translated = prepend(m->second, rest);
        return select_signal_part(m->first->ref, translated);
    }
    if (first.kind == Place::Kind::Index && r->shape && r->shape->is_array()) {
        const Array& a = r->shape->array();
        const auto k = offset_in(a.left, a.dir, first.left);
        if (!k || *k >= a.length()) return out_of_range("index", first.left, a);
    }
    if (first.kind == Place::Kind::Slice && r->shape && r->shape->is_array() &&
        slice_count(first.left, first.dir, first.right) > 0) {
        const Array& a = r->shape->array();
        if (first.dir != a.dir) return std::unexpected(std::string("the direction of a slice must match its prefix"));
        for (int64_t bound : {first.left, first.right}) {
            const auto k = offset_in(a.left, a.dir, bound);
            if (!k || *k >= a.length()) return out_of_range("slice bound", bound, a);
        }
    }
    if (first.kind != Place::Kind::Slice) return whole_selection(r, places);

    // A slice across parts: a new composite of its elements, one part per index.
    const int64_t L = first.left;
    const Dir D = first.dir;
    const uint64_t n = slice_count(L, D, first.right);
    std::vector<SignalPart> elems;
    for (uint64_t k = 0; k < n; ++k) {
        const Place at = Place::index(step_from(L, D, k));
        if (const SignalPart* part = find_part(*r, at)) {
            elems.push_back(SignalPart{at, part->ref});
            continue;
        }
        auto covering = map_into_slice_part(parts, at);
        if (!covering) return whole_selection(r, places);
        SignalSelectResult inner =
            select_signal_part(covering->first->ref, std::span<const Place>(&covering->second, 1));
        if (!inner) return inner;
        Rc<SignalRef> reached = std::move(inner->ref);
        if (!inner->rest.empty()) {
            if (reached->parts || !reached->shape) return whole_selection(r, places);
            auto view = select_signal_view_part(*reached, inner->rest);
            if (!view) return std::unexpected(std::move(view.error()));
            reached = std::move(*view);
        }
        elems.push_back(SignalPart{at, std::move(reached)});
    }
    std::optional<Value> shape;
    if (r->shape && r->shape->is_array()) {
        EvalResult s = slice_array(r->shape->array(), L, D, first.right);
        if (!s) return std::unexpected(std::move(s.error()));
        shape = std::move(*s);
    }
    auto node = new_signal_ref_node(r->ty, L, D, std::move(shape), std::move(elems));
    if (!node) return std::unexpected(std::string("a null slice of a signal made of several signals"));
    return select_signal_part(*node, rest);
}

std::expected<Rc<SignalRef>, std::string> select_signal_view_part(const SignalRef& r,
                                                                  std::span<const Place> places) {
    if (!r.shape) return std::unexpected(std::string("a part of a signal without a shape"));
    const Value& base = r.view ? r.view->shape : *r.shape;
    const uint64_t base_offset = r.view ? r.view->offset : 0;
    ValuePartResult sel = select_value_part(base, places);
    if (!sel) return std::unexpected(std::move(sel.error()));
    Rc<SignalRef> out = Rc<SignalRef>::make();
    out->id = r.id;
    out->ty = r.ty;
    if (sel->part.is_array()) {
        out->left = sel->part.array().left;
        out->dir = sel->part.array().dir;
    }
    out->shape = r.shape;
    Rc<View> view = Rc<View>::make();
    view->offset = base_offset + sel->offset;
    view->shape = std::move(sel->part);
    out->view = std::move(view);
    return out;
}

std::expected<Rc<SignalRef>, std::string> select_signal(const Rc<SignalRef>& r,
                                                        std::span<const Place> places) {
    SignalSelectResult sel = select_signal_part(r, places);
    if (!sel) return std::unexpected(std::move(sel.error()));
    if (sel->rest.empty()) return std::move(sel->ref);
    return select_signal_view_part(*sel->ref, sel->rest);
}

ValuePartResult select_value_part(const Value& v, std::span<const Place> places) {
    uint64_t offset = 0;
    Value cur = v;
    for (const Place& p : places) {
        switch (p.kind) {
            case Place::Kind::Index: {
                const Array& a = as_array(cur);
                const auto k = array_position(a, p.left);
                if (!k) return out_of_range("index", p.left, a);
                offset += scalars_before(a, *k);
                cur = array_get(a, *k);
                break;
            }
            case Place::Kind::Slice: {
                const Array& a = as_array(cur);
                if (slice_count(p.left, p.dir, p.right) == 0)
                    return ValuePart{offset, array_from_bytes({}, p.left, p.dir)};
                const auto l = array_position(a, p.left);
                if (!l) return out_of_range("slice bound", p.left, a);
                const auto r = array_position(a, p.right);
                if (!r) return out_of_range("slice bound", p.right, a);
                const uint64_t lo = std::min(*l, *r);
                const uint64_t hi = std::max(*l, *r);
                offset += scalars_before(a, lo);
                cur = array_slice_copy(a, lo, hi, p.left, p.dir);
                break;
            }
            case Place::Kind::Field: {
                if (!cur.is_record())
                    return std::unexpected(std::string("a field of a value that is not a record"));
                const std::vector<Value>& fields = cur.fields();
                VEXA_CHECK(p.field < fields.size(), "a field number within its record");
                for (uint32_t i = 0; i < p.field; ++i) offset += scalar_count(fields[i]);
                cur = fields[p.field];
                break;
            }
        }
    }
    return ValuePart{offset, std::move(cur)};
}

EvalResult select_value_place(const Value& v, const Place& p) {
    if (p.kind == Place::Kind::Index && v.is_array()) return index_array(v, p.left);
    if (p.kind == Place::Kind::Slice && v.is_array())
        return slice_array(v.array(), p.left, p.dir, p.right);
    if (p.kind == Place::Kind::Field && v.is_record() && p.field < v.fields().size())
        return v.fields()[p.field];
    return std::unexpected(std::string("a value does not have the shape of its port"));
}

std::optional<std::pair<uint32_t, uint32_t>> signal_part_byte_range(const std::optional<Value>& shape,
                                                                    const View* view,
                                                                    std::span<const Place> path,
                                                                    bool word) {
    if (!view && path.empty()) return std::nullopt;
    if (!view && !shape) return std::nullopt;
    const Value& base = view ? view->shape : *shape;
    const uint64_t base_offset = view ? view->offset : 0;
    ValuePartResult sel = select_value_part(base, path);
    if (!sel) return std::nullopt;
    const uint32_t b = word ? 8 : 1;
    const uint64_t start = base_offset + sel->offset;
    return std::pair{byte_offset(b, start), byte_offset(b, start + scalar_count(sel->part))};
}

void collect_signal_ids(const SignalRef& r, std::vector<SignalId>& out) {
    if (!r.parts) {
        out.push_back(r.id);
        return;
    }
    for (const SignalPart& p : r.parts->parts) collect_signal_ids(*p.ref, out);
}

void signal_byte_ranges(const SignalRef& r, const SignalShapeMap& shapes, const SignalWordMap& words,
                        std::vector<SignalRange>& out) {
    if (r.parts) {
        for (const SignalPart& p : r.parts->parts) signal_byte_ranges(*p.ref, shapes, words, out);
        return;
    }
    const uint32_t b = word_bytes(words, r.id);
    if (r.view) {
        const uint64_t off = r.view->offset;
        out.push_back({r.id, byte_offset(b, off),
                       byte_offset(b, off + scalar_count(r.view->shape))});
        return;
    }
    const Value* shape = shapes.get(r.id);
    out.push_back({r.id, 0, shape ? byte_offset(b, scalar_count(*shape)) : 0});
}

void signal_part_byte_ranges(const Rc<SignalRef>& r, std::span<const Place> places,
                             const SignalShapeMap& shapes, const SignalWordMap& words,
                             std::vector<SignalRange>& out) {
    if (r->parts) {
        if (places.empty() || places.front().kind != Place::Kind::Slice) {
            signal_byte_ranges(*r, shapes, words, out);
            return;
        }
        const Place& first = places.front();
        const uint64_t n = slice_count(first.left, first.dir, first.right);
        for (uint64_t k = 0; k < n; ++k) {
            const PlaceList at =
                prepend(Place::index(step_from(first.left, first.dir, k)), places.subspan(1));
            SignalSelectResult sel = select_signal_part(r, at);
            if (!sel || (sel->ref->parts && sel->rest == at)) {
                signal_byte_ranges(*r, shapes, words, out);
                return;
            }
            signal_part_byte_ranges(sel->ref, sel->rest, shapes, words, out);
        }
        return;
    }
    const Value* whole = shapes.get(r->id);
    if (!whole) return;
    const uint32_t b = word_bytes(words, r->id);
    const uint64_t base = r->view ? r->view->offset : 0;
    const Value shape = with_array_bounds(r->view ? r->view->shape : *whole, r->left, r->dir);
    ValuePartResult sel = select_value_part(shape, places);
    if (!sel) {
        signal_byte_ranges(*r, shapes, words, out);
        return;
    }
    out.push_back({r->id, byte_offset(b, base + sel->offset),
                   byte_offset(b, base + sel->offset + scalar_count(sel->part))});
}

void collect_signal_parts(const SignalRef& r, BytesPerElement bytes_per_element,
                          std::vector<kernel::SignalPart>& out) {
    if (r.parts) {
        for (const SignalPart& p : r.parts->parts) collect_signal_parts(*p.ref, bytes_per_element, out);
        return;
    }
    if (!r.view) {
        out.push_back(kernel::SignalPart::whole(r.id));
        return;
    }
    const uint32_t b = bytes_per_element(r.id);
    const uint64_t off = r.view->offset;
    out.push_back(kernel::SignalPart::range(r.id, byte_offset(b, off),
                                            byte_offset(b, off + scalar_count(r.view->shape))));
}

std::optional<Rc<SignalRef>> build_signal_ref_parts(kernel::ImplicitKind kind, int64_t parameter,
                                                    const SignalRef& r, TypeId ty,
                                                    BytesPerElement bytes_per_element,
                                                    ImplicitCreator creator) {
    if (kind != kernel::ImplicitKind::Delayed) {
        std::vector<kernel::SignalPart> leaves;
        collect_signal_parts(r, bytes_per_element, leaves);
        if (leaves.empty()) return std::nullopt;
        Rc<SignalRef> out = Rc<SignalRef>::make();
        out->id = creator(kind, parameter, std::move(leaves));
        out->ty = ty;
        return out;
    }
    if (!r.parts) {
        std::vector<kernel::SignalPart> leaf;
        collect_signal_parts(r, bytes_per_element, leaf);
        Rc<SignalRef> out = Rc<SignalRef>::make();
        out->id = creator(kind, parameter, std::move(leaf));
        out->ty = ty;
        out->left = r.left;
        out->dir = r.dir;
        if (r.view)
            out->shape = r.view->shape;
        else
            out->shape = r.shape;
        return out;
    }
    std::vector<SignalPart> parts;
    parts.reserve(r.parts->parts.size());
    for (const SignalPart& p : r.parts->parts) {
        auto delayed =
            build_signal_ref_parts(kind, parameter, *p.ref, p.ref->ty, bytes_per_element, creator);
        if (!delayed) return std::nullopt;
        parts.push_back(SignalPart{p.key, std::move(*delayed)});
    }
    return new_signal_ref_node(ty, r.left, r.dir, r.shape, std::move(parts));
}

}  // namespace vexa::sim
