#pragma once
// Small values for the tests of the value layer: integer arrays in each storage form, strings,
// and the elements of an array read back as integers.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "sim/value.h"

namespace vexa::sim::test {

// Integers in the storage form the builders choose (Bytes when every one is 0 to 255).
inline Value ints(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    std::vector<Value> v;
    for (int64_t x : xs) v.push_back(Value::of_int(x));
    return array_from_values(std::move(v), left, dir);
}

// The same integers in Vals storage.
inline Value int_vals(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    Value v = ints({}, left, dir);
    Array& a = array_make_mut(v);
    a.elems.kind = ArrayElems::Kind::Vals;
    for (int64_t x : xs) a.elems.vals.push_back(Value::of_int(x));
    return v;
}

// The same integers in Words storage.
inline Value int_words(std::initializer_list<int64_t> xs, int64_t left = 0, Dir dir = Dir::To) {
    Value v = ints({}, left, dir);
    Array& a = array_make_mut(v);
    a.elems.kind = ArrayElems::Kind::Words;
    a.elems.words.assign(xs.begin(), xs.end());
    return v;
}

// The bytes of a text as a Bytes array.
inline Value str(std::string_view s, int64_t left = 1, Dir dir = Dir::To) {
    return array_from_bytes(std::vector<uint8_t>(s.begin(), s.end()), left, dir);
}

inline std::vector<int64_t> elements(const Value& v) {
    std::vector<int64_t> out;
    const Array& a = as_array(v);
    for (uint64_t i = 0; i < a.length(); ++i) out.push_back(as_int(array_get(a, i)));
    return out;
}

}  // namespace vexa::sim::test
