#pragma once
// Parts of composite values: reads and stores by VHDL index, slice and field, conforming an
// array to the index range of its place, element-wise resolution and element-wise mapping.

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "sim/value.h"

namespace vexa::sim {

// One step of a store path whose index values are evaluated apart from the path: Index takes
// the next of the accompanying index values.
struct PartStep {
    enum class Kind : uint8_t { Index = 0, Field = 1 };
    Kind kind = Kind::Index;
    uint32_t field = 0;  // Field: the field number

    static PartStep index() { return {Kind::Index, 0}; }
    static PartStep field_of(uint32_t n) { return {Kind::Field, n}; }
};

// Nothing, or the message of the first error.
using StoreResult = std::expected<void, std::string>;

// A copy of the element at VHDL index `index`; "index {} is out of the range {} {} {}".
EvalResult index_array(const Value& v, int64_t index);
// A new array of the slice left `l`, `d`, right `r`; a null slice is an empty array at once.
EvalResult slice_array(const Array& a, int64_t l, Dir d, int64_t r);
// `value` with the index range of `target` when both are arrays (nothing copied when the ranges
// agree); "length mismatch: a value of length {} for an element of length {}".
EvalResult conform_array(const Value& target, Value value);

// `whole` with the element at `indexes` (one per nesting level) replaced, conformed to the old
// element.
EvalResult store_array_element(Value whole, std::span<const int64_t> indexes, Value element);
// `whole` with the slice `l` `d` `r` replaced by the elements of `value`, first to last.
EvalResult store_array_slice(Value whole, int64_t l, Dir d, int64_t r, Value value);
// Copies the bytes of `value` over the slice as one block when both are byte arrays, the
// directions agree, the lengths match and both bounds lie in the target; false otherwise
// (nothing changed).
bool store_byte_slice(Value& target, int64_t l, Dir d, int64_t r, const Array& value);

// Walks `steps` down `target` (copy-on-write level by level) and stores `value` there,
// conformed to the old value first when `conform` is set.
StoreResult store_value_part(Value& target, std::span<const PartStep> steps,
                             std::span<const int64_t> indexes, Value value, bool conform);
// An element of the array `v`, whose shape stands for its element subtype; an error for a null
// array, whose value keeps no element.
EvalResult element_shape(const Value& v);
// `whole` with the part at `places` replaced by `part`.
EvalResult insert_value_part(Value whole, std::span<const Place> places, Value part);
// The number of the first of `places`, walked down `whole`, whose index or a bound of whose
// non-null slice lies outside the array it selects from; none when each lies inside (or the
// walk meets a value the place does not fit).
std::optional<uint32_t> first_place_outside(const Value& whole, std::span<const Place> places);
// Whether one of `indexes` (one per nesting level, as `store_array_element` takes them) lies
// outside the array it selects from.
bool index_outside(const Value& whole, std::span<const int64_t> indexes);

// The resolution function applied to one list of driving values (valid during the call).
using ResolveFn = EvalResult (*)(void* context, std::span<const Value> values);
// Resolves `drivers` element by element through `depth` array levels (the resolution function
// sees the values of one element position at a time); with depth 0 it resolves them whole.
EvalResult resolve_elementwise(std::span<const Value> drivers, uint32_t depth, ResolveFn resolve,
                               void* context);
template <class F>
EvalResult resolve_elementwise(std::span<const Value> drivers, uint32_t depth, F& resolve) {
    return resolve_elementwise(
        drivers, depth,
        [](void* c, std::span<const Value> v) -> EvalResult { return (*static_cast<F*>(c))(v); },
        &resolve);
}

// ---------------------------------------------------------------------------------------------
// Element-wise adapters: an operation applied to each element in position order; the first
// error ends the walk.

template <class T, class F>
std::expected<std::vector<T>, std::string> map_elements(const Array& a, F&& f) {
    std::vector<T> out;
    out.reserve(a.length());
    for (uint64_t i = 0; i < a.length(); ++i) {
        auto r = f(array_get(a, i));
        if (!r) return std::unexpected(std::move(r.error()));
        out.push_back(std::move(*r));
    }
    return out;
}

// The same over `count` positions: f(position).
template <class T, class F>
std::expected<std::vector<T>, std::string> map_positions(uint64_t count, F&& f) {
    std::vector<T> out;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        auto r = f(i);
        if (!r) return std::unexpected(std::move(r.error()));
        out.push_back(std::move(*r));
    }
    return out;
}

// An array of arrays with every row given `length` elements and the range `left` `dir`: a row
// that is not an array passes, one of another length is the error "length mismatch: an element
// of length {} for elements of length {}", one with another range is re-bounded. Gives `v`
// itself (its payload shared) when no row changed.
EvalResult conform_rows(Value v, uint64_t length, int64_t left, Dir dir);
// The elements of `value` each conformed to the element of `target` at the same position (the
// arrays have the same length).
std::expected<std::vector<Value>, std::string> conform_elements(const Array& target,
                                                                const Array& value);

}  // namespace vexa::sim
