// Parts of composite values: indexing, slicing, conforming and the stores into parts.

#include "sim/value_parts.h"

#include <fmt/format.h>
#include <cstring>

namespace vexa::sim {

namespace {

std::unexpected<std::string> index_error(int64_t index, const Array& a) {
    return std::unexpected(fmt::format("index {} is out of the range {} {} {}", index, a.left,
                                       dir_text(a.dir), a.right()));
}

// The number of indexes from l toward r in direction d (0 for a null range); 2^64 at most.
unsigned __int128 slice_length(int64_t l, Dir d, int64_t r) {
    __int128 n = d == Dir::To ? __int128(r) - l + 1 : __int128(l) - r + 1;
    return n < 0 ? 0 : static_cast<unsigned __int128>(n);
}

std::string count_text(unsigned __int128 n) {
    if (n > UINT64_MAX) return "18446744073709551616";  // the one count past 64 bits
    return fmt::format("{}", static_cast<uint64_t>(n));
}

[[noreturn]] void not_an_array(const Value& v) {
    internal_error(__FILE__, __LINE__,
                   fmt::format("expected an array value, found {}", debug_text(v)));
}

}  // namespace

EvalResult index_array(const Value& v, int64_t index) {
    const Array& a = as_array(v);
    std::optional<uint64_t> pos = array_position(a, index);
    if (!pos) return index_error(index, a);
    return array_get(a, *pos);
}

EvalResult slice_array(const Array& a, int64_t l, Dir d, int64_t r) {
    if (slice_length(l, d, r) == 0) return array_from_bytes({}, l, d);
    if (d != a.dir)
        return std::unexpected(std::string("the direction of a slice must match its prefix"));
    std::optional<uint64_t> first = array_position(a, l);
    std::optional<uint64_t> last = array_position(a, r);
    for (auto [pos, bound] : {std::pair{first, l}, std::pair{last, r}})
        if (!pos)
            return std::unexpected(fmt::format("slice bound {} is out of the range {} {} {}", bound,
                                               a.left, dir_text(a.dir), a.right()));
    return array_slice_copy(a, *first, *last, l, d);
}

EvalResult conform_array(const Value& target, Value value) {
    if (!target.is_array() || !value.is_array()) return value;
    const Array& t = target.array();
    const Array& v = value.array();
    if (v.left == t.left && v.dir == t.dir) return value;
    if (v.length() != t.length())
        return std::unexpected(
            fmt::format("length mismatch: a value of length {} for an element of length {}",
                        v.length(), t.length()));
    if (!value.unique()) return with_array_bounds(value, t.left, t.dir);
    Array& own = array_make_mut(value);  // the only holder: re-bound in place
    own.left = t.left;
    own.dir = t.dir;
    return value;
}

EvalResult store_array_element(Value whole, std::span<const int64_t> indexes, Value element) {
    if (!whole.is_array())
        return std::unexpected(std::string("indexing a value that is not an array"));
    VEXA_CHECK(!indexes.empty(), "an element store with indexes");
    std::optional<uint64_t> pos = array_position(whole.array(), indexes[0]);
    if (!pos) return index_error(indexes[0], whole.array());
    Array& a = array_make_mut(whole);
    // The old element leaves the array while its replacement is built, so that a nested store
    // changes it in place instead of copying it.
    Value old = !a.elems.is_vals() ? array_get(a, *pos) : std::move(a.elems.vals[*pos]);
    EvalResult next = indexes.size() == 1 ? conform_array(old, std::move(element))
                                          : store_array_element(std::move(old), indexes.subspan(1),
                                                                std::move(element));
    if (!next) return next;
    array_set(a, *pos, std::move(*next));
    return whole;
}

bool store_byte_slice(Value& target, int64_t l, Dir d, int64_t r, const Array& value) {
    if (!target.is_array()) return false;
    const Array& t = target.array();
    unsigned __int128 n = slice_length(l, d, r);
    if (d != t.dir || n == 0 || n != value.length()) return false;
    const bool words = t.elems.is_words() && !value.elems.is_vals();
    if (!words && (!t.elems.is_bytes() || !value.elems.is_bytes())) return false;
    std::optional<uint64_t> first = array_position(t, l);
    if (!first || !array_position(t, r)) return false;
    Array& own = array_make_mut(target);
    if (!words) {
        std::memmove(own.elems.bytes.data() + *first, value.elems.bytes.data(), static_cast<size_t>(n));
    } else if (value.elems.is_words()) {
        std::memmove(own.elems.words.data() + *first, value.elems.words.data(),
                     static_cast<size_t>(n) * sizeof(int64_t));
    } else {
        std::copy(value.elems.bytes.begin(), value.elems.bytes.end(), own.elems.words.begin() + *first);
    }
    return true;
}

EvalResult store_array_slice(Value whole, int64_t l, Dir d, int64_t r, Value value) {
    if (!whole.is_array())
        return std::unexpected(std::string("slicing a value that is not an array"));
    if (!value.is_array()) not_an_array(value);
    if (store_byte_slice(whole, l, d, r, value.array())) return whole;
    const unsigned __int128 n = slice_length(l, d, r);
    const Array& v = value.array();
    if (n != v.length())
        return std::unexpected(fmt::format(
            "a value of length {} is assigned to a slice of length {}", v.length(), count_text(n)));
    Array& a = array_make_mut(whole);
    const int64_t step = d == Dir::To ? 1 : -1;
    for (uint64_t k = 0; k < v.length(); ++k) {
        // The k-th index from l toward r; it exists since k < n.
        const int64_t j = static_cast<int64_t>(static_cast<uint64_t>(l) + k * uint64_t(step));
        std::optional<uint64_t> pos = array_position(a, j);
        if (!pos)
            return std::unexpected(fmt::format("slice index {} is outside the range {} {} {}", j,
                                               a.left, dir_text(a.dir), a.right()));
        EvalResult e = conform_array(array_get(a, *pos), array_get(v, k));
        if (!e) return e;
        array_set(a, *pos, std::move(*e));
    }
    return whole;
}

StoreResult store_value_part(Value& target, std::span<const PartStep> steps,
                             std::span<const int64_t> indexes, Value value, bool conform) {
    Value* at = &target;
    for (;;) {
        if (steps.empty()) {
            if (conform) {
                EvalResult c = conform_array(*at, std::move(value));
                if (!c) return std::unexpected(std::move(c.error()));
                value = std::move(*c);
            }
            *at = std::move(value);
            return {};
        }
        const PartStep step = steps[0];
        steps = steps.subspan(1);
        if (step.kind == PartStep::Kind::Field && at->is_record()) {
            std::vector<Value>& fields = record_make_mut(*at);
            if (step.field >= fields.size()) return std::unexpected(std::string("no such field"));
            at = &fields[step.field];
            continue;
        }
        if (step.kind == PartStep::Kind::Index && at->is_array()) {
            if (indexes.empty()) return std::unexpected(std::string("an index missing"));
            const int64_t i = indexes[0];
            indexes = indexes.subspan(1);
            std::optional<uint64_t> pos = array_position(at->array(), i);
            if (!pos) return index_error(i, at->array());
            Array& a = array_make_mut(*at);
            if (steps.empty()) {
                if (conform) {
                    EvalResult c = conform_array(array_get(a, *pos), std::move(value));
                    if (!c) return std::unexpected(std::move(c.error()));
                    value = std::move(*c);
                }
                array_set(a, *pos, std::move(value));
                return {};
            }
            if (!a.elems.is_vals())
                return std::unexpected(std::string("not an array of composites"));
            at = &a.elems.vals[*pos];
            continue;
        }
        return std::unexpected(std::string("not a composite"));
    }
}

std::optional<uint32_t> first_place_outside(const Value& whole, std::span<const Place> places) {
    Value cur = whole;
    for (uint32_t k = 0; k < places.size(); ++k) {
        const Place& p = places[k];
        if (p.kind == Place::Kind::Field) {
            if (!cur.is_record() || p.field >= cur.fields().size()) return std::nullopt;
            cur = Value(cur.fields()[p.field]);
            continue;
        }
        if (!cur.is_array()) return std::nullopt;
        const Array& a = cur.array();
        if (p.kind == Place::Kind::Index) {
            std::optional<uint64_t> pos = array_position(a, p.left);
            if (!pos) return k;
            cur = array_get(a, *pos);
            continue;
        }
        if (slice_length(p.left, p.dir, p.right) == 0 || p.dir != a.dir) return std::nullopt;
        std::optional<uint64_t> first = array_position(a, p.left);
        std::optional<uint64_t> last = array_position(a, p.right);
        if (!first || !last) return k;
        cur = array_slice_copy(a, *first, *last, p.left, p.dir);
    }
    return std::nullopt;
}

EvalResult element_shape(const Value& v) {
    const Array& a = as_array(v);
    if (a.length() == 0)
        return std::unexpected(std::string(
            "the element subtype of a null array object is not supported yet"));
    return array_get(a, 0);
}

bool index_outside(const Value& whole, std::span<const int64_t> indexes) {
    const Value* cur = &whole;
    Value element;
    for (int64_t i : indexes) {
        if (!cur->is_array()) return false;
        std::optional<uint64_t> pos = array_position(cur->array(), i);
        if (!pos) return true;
        element = array_get(cur->array(), *pos);
        cur = &element;
    }
    return false;
}

EvalResult insert_value_part(Value whole, std::span<const Place> places, Value part) {
    if (places.empty()) return part;
    const Place& p = places[0];
    switch (p.kind) {
        case Place::Kind::Slice:
            return store_array_slice(std::move(whole), p.left, p.dir, p.right, std::move(part));
        case Place::Kind::Field: {
            if (!whole.is_record()) return std::unexpected(std::string("not a record"));
            std::vector<Value>& fields = record_make_mut(whole);
            VEXA_CHECK_INDEX(p.field, fields.size(), "record field");
            EvalResult inner =
                insert_value_part(std::move(fields[p.field]), places.subspan(1), std::move(part));
            if (!inner) return inner;
            fields[p.field] = std::move(*inner);
            return whole;
        }
        case Place::Kind::Index: {
            if (!whole.is_array()) not_an_array(whole);
            std::optional<uint64_t> pos = array_position(whole.array(), p.left);
            if (!pos) return index_error(p.left, whole.array());
            EvalResult inner = insert_value_part(array_get(whole.array(), *pos), places.subspan(1),
                                                 std::move(part));
            if (!inner) return inner;
            const int64_t index[] = {p.left};
            return store_array_element(std::move(whole), index, std::move(*inner));
        }
    }
    return whole;
}

EvalResult resolve_elementwise(std::span<const Value> drivers, uint32_t depth, ResolveFn resolve,
                               void* context) {
    if (depth == 0 || drivers.empty() || !drivers[0].is_array()) return resolve(context, drivers);
    const Array& first = drivers[0].array();
    const uint64_t n = first.length();
    for (const Value& d : drivers)
        VEXA_CHECK(d.is_array() && d.array().length() >= n,
                   "driving values of an element-wise resolution are arrays as long as the first");
    std::vector<Value> resolved;
    resolved.reserve(n);
    // One column of values at a time, in storage kept across the positions.
    std::vector<Value> column;
    column.reserve(drivers.size());
    for (uint64_t i = 0; i < n; ++i) {
        column.clear();
        for (const Value& d : drivers) column.push_back(array_get(d.array(), i));
        EvalResult r = resolve_elementwise(column, depth - 1, resolve, context);
        if (!r) return r;
        resolved.push_back(std::move(*r));
    }
    return array_from_values(std::move(resolved), first.left, first.dir);
}

EvalResult conform_rows(Value v, uint64_t length, int64_t left, Dir dir) {
    const Array& a = as_array(v);
    if (!a.elems.is_vals()) return v;        // rows of scalars
    std::optional<std::vector<Value>> rows;  // made at the first row that changes
    for (uint64_t i = 0; i < a.length(); ++i) {
        const Value& row = a.elems.vals[i];
        if (!row.is_array()) continue;
        const Array& r = row.array();
        if (r.length() != length)
            return std::unexpected(
                fmt::format("length mismatch: an element of length {} for elements of length {}",
                            r.length(), length));
        if (r.left == left && r.dir == dir) continue;
        if (!rows) rows.emplace(a.elems.vals.begin(), a.elems.vals.end());
        (*rows)[i] = with_array_bounds(row, left, dir);
    }
    if (!rows) return v;
    Array& own = array_make_mut(v);
    own.elems.vals = std::move(*rows);
    return v;
}

std::expected<std::vector<Value>, std::string> conform_elements(const Array& target,
                                                                const Array& value) {
    VEXA_CHECK(target.length() == value.length(), "element-wise conforming of equal lengths");
    return map_positions<Value>(value.length(), [&](uint64_t i) {
        return conform_array(array_get(target, i), array_get(value, i));
    });
}

}  // namespace vexa::sim
