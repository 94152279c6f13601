#pragma once
// The semantic database's hashing of side tables, over the shared building blocks.

#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "platform/adt.h"

namespace vexa::sema {

using platform::Box;
using platform::FixedHash;
using platform::fixed_hash_u32;
using platform::Id32;
using platform::IdMap;
using platform::IsId32;
using platform::mix64;
using platform::pack_optional;
using platform::SmallVec;
using platform::StableVector;
using platform::unpack_optional;

// A seeded hash of bytes (keyed by the two seed words).
uint64_t seeded_hash_bytes(const void* data, size_t size, uint64_t k0, uint64_t k1);

// The next key pair of this thread: drawn from the system's entropy on first use, then stepped.
struct HashKeys {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};
HashKeys next_hash_keys();

namespace detail {
inline uint64_t seeded_word(uint64_t x, const HashKeys& k) {
    return mix64(x ^ k.k0, k.k1 | 1);
}

template <class T>
uint64_t seeded_value(const T& v, const HashKeys& k);

template <class T>
uint64_t seeded_value(const T& v, const HashKeys& k) {
    if constexpr (IsId32<T>::value) {
        return seeded_word(v.value, k);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return seeded_word(static_cast<uint64_t>(v), k);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        std::string_view s = v;
        return seeded_hash_bytes(s.data(), s.size(), k.k0, k.k1);
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
        return std::apply(
            [&](const auto&... parts) {
                uint64_t h = k.k1;
                ((h = mix64(h ^ seeded_value(parts, k), 0x9E3779B97F4A7C15ull)), ...);
                return h;
            },
            v);
    } else {
        return v.hash_with(k);  // a record key provides its own
    }
}
}  // namespace detail

// A hash with its own random key pair, taken when the map that holds it is created.
template <class K>
struct SeededHash {
    HashKeys keys = next_hash_keys();
    size_t operator()(const K& key) const {
        return static_cast<size_t>(detail::seeded_value(key, keys));
    }
};

// Side-table containers: one random key pair per map.
template <class K, class V>
using SeededMap = std::unordered_map<K, V, SeededHash<K>>;
template <class K>
using SeededSet = std::unordered_set<K, SeededHash<K>>;
// Sets whose hash is the fixed multiplicative one.
template <class K>
using FixedSet = std::unordered_set<K, FixedHash>;

}  // namespace vexa::sema
