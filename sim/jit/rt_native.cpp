#include "sim/jit/rt_native.h"

#include <cstring>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "sim/jit/runtime.h"

namespace vexa::sim {

std::optional<uint32_t> native_call_fast(NativeKind kind, const uint64_t* words, uint64_t count,
                                         uint8_t (&out)[kFastNativeMax]) {
    if ((kind.tag != NativeKind::ToUnsigned && kind.tag != NativeKind::ToSigned) || count != 2) return std::nullopt;
    const auto v = static_cast<int64_t>(words[0]);
    const auto c = static_cast<int64_t>(words[1]);
    if (c < 1 || c > static_cast<int64_t>(kFastNativeMax)) return std::nullopt;
    const __int128 value = v;
    const __int128 one = 1;
    if (kind.tag == NativeKind::ToUnsigned) {
        if (value < 0 || value >= (one << c)) return std::nullopt;
    } else if (value < -(one << (c - 1)) || value >= (one << (c - 1))) {
        return std::nullopt;
    }
    const auto bits = static_cast<unsigned __int128>(value);
    for (int64_t i = 0; i < c; ++i) out[i] = ((bits >> (c - 1 - i)) & 1) != 0 ? 3 : 2;
    return static_cast<uint32_t>(c);
}

bool place_native_result(jit::ByteArena& arena, const uint8_t* codes, uint32_t c, uint64_t (&result)[4]) {
    const size_t block = (size_t{c} + 7) & ~size_t{7};
    if (!arena.cur || static_cast<size_t>(arena.end - arena.cur) < block) return false;
    uint8_t* at = arena.cur;
    arena.cur += block;
    std::memcpy(at, codes, c);
    result[0] = reinterpret_cast<uint64_t>(at);
    result[1] = c - 1;
    result[2] = c;
    result[3] = 0;
    return true;
}

std::string byte_arena_full_message() {
    return fmt::format("the byte arrays of compiled code take more than {} MB at once (please report)",
                       kByteArenaSize >> 20);
}

}  // namespace vexa::sim
