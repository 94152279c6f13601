#pragma once
// Values across the border of compiled code: flat record images (records.h) written from and read
// into interpreter values, and allocations from the byte arena of an entry.

#include <cstdint>

namespace vexa::jit {
struct ByteArena;
}

namespace vexa::sim {

class Value;
struct FlatLayout;

// `n` bytes from the arena, the size raised to a multiple of 8; null when they do not fit (the
// cursor is left alone then).
uint8_t* arena_alloc(jit::ByteArena& arena, uint64_t n);

// Record `v` into the `size` bytes at `at` by `layout`; false when it does not fit (wrong element
// kinds or lengths, a byte element outside 0 to 255, a size other than the layout's). A false
// answer may leave the fields before the failing one written.
bool write_flat_record(const FlatLayout& layout, const Value& v, uint8_t* at, uint64_t size);

// The record value of the flat image at `at`.
Value read_flat_record(const FlatLayout& layout, const uint8_t* at, uint64_t size);

// Whether record `v` has the shape of the images of `layout` (fields of its kinds, arrays of its
// bounds), so that `read_flat_record_into` can rewrite it.
bool flat_record_shaped(const FlatLayout& layout, const Value& v);
// The image at `at` written into record `v` (shaped as `flat_record_shaped` checks) in place: the
// value read_flat_record gives, in the storage `v` already holds where no other value shares it.
void read_flat_record_into(const FlatLayout& layout, const uint8_t* at, Value& v);

}  // namespace vexa::sim
