#pragma once
// The byte-array runtime functions of compiled code: std_ulogic operators on raw bytes (logic
// maps, NOT, reduction), numeric_std relations, additions and conversions through byte sites,
// and the byte utilities (copies, fills, comparison, integer image, views of slot arrays). Each
// decides before it writes: what it cannot decide bails out, and the interpreter repeats the
// operation. They write only where compiled code points them (its scratch area, the byte arena),
// never an interpreter value, so none of them makes an effect.

#include <cstdint>
#include <vector>

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}  // namespace vexa::jit

namespace vexa::sim {

// An operand kind of a byte site: an integer word; any other kind is a vector.
inline constexpr uint8_t kByteOperandInt = 2;

// One translated call of a numeric_std operation on byte vectors: what `vexa_rt_cmp8`,
// `vexa_rt_arith8` and `vexa_rt_to_int8` find by its number in the running unit.
struct ByteSite {
    bool has_range = false;  // the integer subtype of a conversion's result
    int64_t range_lo = 0, range_hi = 0;
    uint32_t left_len = 0;
    uint8_t left_kind = 0;
    uint32_t right_len = 0;
    uint8_t right_kind = 0;
    uint32_t native = 0;  // the NativeKind word of the operation
    uint32_t dest_len = 0;
    // numeric_std "*" of two vectors (1 unsigned, 2 signed), which has no native kind: `Arith8`
    // writes the product of left_len + right_len elements.
    uint8_t product = 0;
    bool operator==(const ByteSite&) const = default;
};

// The std_ulogic codes as compiled code holds them.
inline constexpr uint8_t kLogic0 = 2, kLogic1 = 3;

// Adds the byte functions to the table of operations with their own function.
void add_byte_runtime_rows(jit::RuntimeSymbols& s);

// The forms of `vexa_rt_copy8`: `len` bytes as they are, each byte widened to a little-endian
// word, or each of `len` words narrowed to its low byte.
inline constexpr uint64_t kCopyBytes = 0, kCopyWiden = 1, kCopyNarrow = 2;
// The longest 'IMAGE text of a REAL that `vexa_rt_real_image` writes.
inline constexpr uint64_t kRealImageMax = 32;
// The longest number of a TO_STRING (time, unit) text that `vexa_rt_time_image` writes.
inline constexpr uint64_t kTimeImageMax = 48;

}  // namespace vexa::sim

// Words are as the runtime table gives them; unused words are 0.
extern "C" {
uint64_t vexa_rt_map8(vexa::jit::RtContext* ctx, uint64_t op, uint64_t dst, uint64_t left, uint64_t right,
                      uint64_t len, uint64_t) noexcept;
uint64_t vexa_rt_not8(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t, uint64_t,
                      uint64_t) noexcept;
uint64_t vexa_rt_reduce8(vexa::jit::RtContext* ctx, uint64_t op, uint64_t src, uint64_t len, uint64_t, uint64_t,
                         uint64_t) noexcept;
uint64_t vexa_rt_cmp8(vexa::jit::RtContext* ctx, uint64_t site, uint64_t left, uint64_t right, uint64_t, uint64_t,
                      uint64_t) noexcept;
// numeric_std's to_unsigned (`is_signed` 0) or to_signed of `value` at run-time length `size`
// into `dst`; a size past 1 to 4,096, a value outside the formal's subtype or one that does not
// fit gives up (the interpreter's error or warning).
uint64_t vexa_rt_int_bits(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t value, uint64_t size, uint64_t is_signed,
                          uint64_t, uint64_t) noexcept;
// numeric_std's resize of unsigned (`is_signed` 0) or signed `src` of `len` elements to run-time
// length `size`, into `dst`; a null argument or a size past 1 to 4,096 gives up.
uint64_t vexa_rt_resize_bits(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t size,
                             uint64_t is_signed, uint64_t) noexcept;
uint64_t vexa_rt_arith8(vexa::jit::RtContext* ctx, uint64_t site, uint64_t dst, uint64_t left, uint64_t right,
                        uint64_t, uint64_t) noexcept;
uint64_t vexa_rt_to_int8(vexa::jit::RtContext* ctx, uint64_t site, uint64_t operand, uint64_t, uint64_t, uint64_t,
                         uint64_t) noexcept;
uint64_t vexa_rt_copy8(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t form,
                       uint64_t, uint64_t) noexcept;
uint64_t vexa_rt_slice_copy(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t reverse,
                            uint64_t, uint64_t) noexcept;
// The least (`minimum` set) or greatest of the `count` 64-bit integers at `src` (`bytes`: of its
// bytes, unsigned); `none` for none.
uint64_t vexa_rt_words_extreme(vexa::jit::RtContext* ctx, uint64_t src, uint64_t count, uint64_t minimum, uint64_t none,
                               uint64_t bytes, uint64_t) noexcept;
uint64_t vexa_rt_fill64(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t count, uint64_t value, uint64_t, uint64_t,
                        uint64_t) noexcept;
uint64_t vexa_rt_bytes_cmp(vexa::jit::RtContext* ctx, uint64_t left, uint64_t left_len, uint64_t right,
                           uint64_t right_len, uint64_t, uint64_t) noexcept;
uint64_t vexa_rt_image_int(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t value, uint64_t, uint64_t, uint64_t,
                           uint64_t) noexcept;
// The 'IMAGE text of the REAL whose bits are `bits` at `dst` (at most kRealImageMax bytes); its
// length.
uint64_t vexa_rt_real_image(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t bits, uint64_t, uint64_t, uint64_t,
                            uint64_t) noexcept;
// The number of TO_STRING (value, unit) of a TIME at `dst` (at most kTimeImageMax bytes), the
// unit's name not included; its length.
uint64_t vexa_rt_time_image(vexa::jit::RtContext* ctx, uint64_t dst, uint64_t value, uint64_t unit, uint64_t,
                            uint64_t, uint64_t) noexcept;
// The view of the array in `slot` into four words at `out`: address of its first byte (1 when
// empty), left bound, 1 when ascending, length. With bit 0 of `mutable_` set the array is unshared
// first; with bit 1 the view is a word view (take_word_view), an empty slot giving an empty view.
uint64_t vexa_rt_view(vexa::jit::RtContext* ctx, uint64_t slot, uint64_t out, uint64_t mutable_, uint64_t,
                      uint64_t, uint64_t) noexcept;
}
