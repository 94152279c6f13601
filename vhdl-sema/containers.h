#pragma once
// The semantic database's containers, over the shared building blocks. Every hashed table uses
// the one fixed hash, so layouts and iteration orders are the same run after run.

#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/adt.h"

namespace vexa::sema {

using platform::Box;
using platform::hash_bytes;
using platform::hash_value;
using platform::HashMap;
using platform::HashSet;
using platform::Id32;
using platform::IdListMap;
using platform::IdMap;
using platform::IdVec;
using platform::IsId32;
using platform::OptionalId;
using platform::PackedBox;
using platform::pack_optional;
using platform::SmallVec;
using platform::StableVector;
using platform::ThinVec;
using platform::unpack_optional;

// The alternative T of a variant that holds some kinds in a box: `Stored` is T itself or its box
// (anything with `get()`).
template <class T, class Stored, class Variant>
const T* boxed_get_if(const Variant& v) {
    if constexpr (std::is_same_v<Stored, T>) {
        return std::get_if<T>(&v);
    } else {
        const Stored* b = std::get_if<Stored>(&v);
        return b ? b->get() : nullptr;
    }
}

}  // namespace vexa::sema
