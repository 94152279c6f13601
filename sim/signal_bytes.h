#pragma once
// Signal value encoding: values to the bytes of kernel signals and back. Logic signals keep one
// byte per scalar, Int and Bytes signals one 8-byte little-endian word per scalar; scalars follow
// position order in arrays and declaration order in records.

#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/lower_types.h"
#include "sim/value.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

// A word of a signal image: 8 bytes, little-endian.
inline uint64_t load_image_word(const uint8_t* at) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, at, 8);
    } else {
        for (int b = 7; b >= 0; --b) w = w << 8 | at[b];
    }
    return w;
}
inline void store_image_word(uint8_t* at, uint64_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &w, 8);
    } else {
        for (int b = 0; b < 8; ++b) at[b] = static_cast<uint8_t>(w >> (8 * b));
    }
}

// The bytes of one signal value as the kernel keeps them (inline up to 32 bytes).
using KernelValue = kernel::ValueBuf;

// The whole value of a signal of representation `repr`, checked against its size.
std::expected<KernelValue, std::string> store_signal_bytes(kernel::SignalRepr repr, const Value& v);
// Appends `v` in the byte form (Logic) or the word form (Int, Bytes), without a size check.
void encode_value(kernel::SignalRepr repr, const Value& v, std::vector<uint8_t>& out);
// Appends `v` in the byte form: one byte per scalar.
void encode_value_bytes(const Value& v, std::vector<uint8_t>& out);
// Appends `v` in the word form: one 8-byte little-endian word per scalar.
void encode_value_words(const Value& v, std::vector<uint8_t>& out);

// A value of the structure of `shape` rebuilt from the byte form at `offset`, which advances;
// bytes past the end read as 0.
Value decode_logic_value(const Value& shape, std::span<const uint8_t> bytes, uint64_t& offset);
// The same for the word form.
Value decode_value_words(const Value& shape, std::span<const uint8_t> bytes, uint64_t& offset);
// The value of a signal (or signal part) without a composite shape, rebuilt from the run-time
// row of its type and the index bounds `left` `dir`.
Value decode_signal_by_type(const TypeRow& type, kernel::SignalRepr repr,
                            std::span<const uint8_t> bytes, int64_t left, Dir dir);

}  // namespace vexa::sim
