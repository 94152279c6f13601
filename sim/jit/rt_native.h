#pragma once
// Native IEEE calls from compiled code: the shortcut that turns TO_UNSIGNED and TO_SIGNED of an
// integer into at most 120 std_ulogic codes straight from the argument words, without an
// interpreter value, and the placing of its result in the byte arena; `vexa_rt_native`, which
// serves a direct call site (`DirectSiteEntry`) whose callee has a native implementation.

#include <cstdint>
#include <optional>

#include "sim/interp/native.h"

namespace vexa::jit {
struct ByteArena;
struct RuntimeSymbols;
}

namespace vexa::sim {

inline constexpr uint32_t kFastNativeMax = 120;

// Word 0 the value (signed), word 1 the size c: for `ToUnsigned` or `ToSigned` with exactly two
// words, 1 <= c <= 120 and a value that fits, the c codes most significant bit first ('1' 3,
// '0' 2) into `out`, and c. Anything else is none: the native implementation takes the call and
// reports what does not fit as it always does.
std::optional<uint32_t> native_call_fast(NativeKind kind, const uint64_t* words, uint64_t count,
                                         uint8_t (&out)[kFastNativeMax]);

// The shortcut's result as compiled code takes a byte array: arena address, left bound c - 1,
// length c, ascending 0 (c - 1 downto 0). The block is c rounded up to 8 bytes. False when the
// arena cannot give it.
bool place_native_result(jit::ByteArena& arena, const uint8_t* codes, uint32_t c, uint64_t (&result)[4]);

// The error when the arena is full.
std::string byte_arena_full_message();

// `vexa_rt_native` (ctx, site, words, count, results): the native implementation of direct site
// `site` on the call's `count` argument words. Status 0: the result words are written (a byte
// array as four words, its bytes in the byte arena); 1: compiled code gives up (the arena is
// full; the interpreter makes the call again); 2: the native implementation does not take the
// call (a site without one, an argument or result it cannot read or write, a value it declines):
// nothing is written, and the call is made through the callee's body, which reports what it
// reports.
void add_native_symbols(jit::RuntimeSymbols& s);

}  // namespace vexa::sim
