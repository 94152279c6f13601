/*
 * Carries out calls of native functions for compiled code, with arguments and results passed as
 * 64-bit words. A call first tries a short path for integer-to-vector conversions, which needs no
 * `Value` objects; otherwise the words are turned into values, `call_native` runs, and its result
 * is turned back into words. Byte results are copied into an arena whose cursor only moves forward
 * here, and the caller gets their address and bounds. The status tells the caller whether the
 * result was written, the call was given up, or it was declined.
 */
#include "sim/jit/rt_native.h"

#include <bit>
#include <cstring>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "sim/interp/calls.h"
#include "sim/interp/interp.h"
#include "sim/interp/switches.h"
#include "sim/jit/runtime.h"
#include "sim/jit/units.h"

namespace vexa::sim {

// An empty result means only that this path does not apply, and the caller then goes on to the
// general one. Nothing is written to `out` before the checks have passed.
std::optional<uint32_t> native_call_fast(NativeKind kind, const uint64_t* words, uint64_t count,
                                         uint8_t (&out)[kFastNativeMax]) {
    if ((kind.tag != NativeKind::ToUnsigned && kind.tag != NativeKind::ToSigned) || count != 2) return std::nullopt;
    const auto v = static_cast<int64_t>(words[0]);
    const auto c = static_cast<int64_t>(words[1]);
    // Keeps the loop inside `out` and the shift by `c - 1` from going negative.
    if (c < 1 || c > static_cast<int64_t>(kFastNativeMax)) return std::nullopt;
    if (!native_int_formal(v, kind.tag == NativeKind::ToUnsigned)) return std::nullopt;
    // 128 bits let the limits be formed without overflow: 1 << 63 already does not fit a signed
    // 64-bit integer.
    const __int128 value = v;
    const __int128 one = 1;
    if (kind.tag == NativeKind::ToUnsigned) {
        // For c = 4 the unsigned range is 0 to 15, and the signed one below is -8 to 7.
        if (value < 0 || value >= (one << c)) return std::nullopt;
    } else if (value < -(one << (c - 1)) || value >= (one << (c - 1))) {
        return std::nullopt;
    }
    // The conversion keeps the two's complement pattern, so one loop serves both signs. The
    // highest bit goes first: -3 in 4 bits is 1101 and gives 3, 3, 2, 3.
    const auto bits = static_cast<unsigned __int128>(value);
    for (int64_t i = 0; i < c; ++i) out[i] = ((bits >> (c - 1 - i)) & 1) != 0 ? 3 : 2;
    return static_cast<uint32_t>(c);
}

// Takes the space from the arena, or returns false and leaves the arena unchanged. `c` must be at
// least 1, because the left bound is `c - 1`.
bool place_native_result(jit::ByteArena& arena, const uint8_t* codes, uint32_t c, uint64_t (&result)[4]) {
    // Rounds up to a multiple of 8, so 5 codes take 8 bytes and 9 take 16; the cursor thus keeps
    // its alignment.
    const size_t block = (size_t{c} + 7) & ~size_t{7};
    if (!arena.cur || static_cast<size_t>(arena.end - arena.cur) < block) return false;
    uint8_t* at = arena.cur;
    arena.cur += block;
    std::memcpy(at, codes, c);
    // Address, left bound, length and direction, where 0 means descending: the same order
    // `place_bytes` uses.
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

using vexa::jit::RtContext;
using namespace vexa::sim;

namespace {

// Giving up goes together with `bail_out` being set; declining leaves that flag as it was.
constexpr uint64_t kWritten = 0, kGaveUp = 1, kDeclined = 2;

// The byte array `v` as four result words, its bytes copied into the arena; false when it is not
// one or the arena is full (`full` set then).
bool place_bytes(vexa::jit::ByteArena* arena, const Value& v, uint64_t* out, bool& full) {
    if (!v.is_array() || !v.array().elems.is_bytes()) return false;
    const Array& a = v.array();
    const size_t n = a.elems.bytes.size();
    const size_t block = (n + 7) & ~size_t{7};
    if (!arena || !arena->cur || static_cast<size_t>(arena->end - arena->cur) < block) {
        full = true;
        return false;
    }
    uint8_t* at = arena->cur;
    arena->cur += block;
    // An empty array takes no space and its address is just the current cursor; the copy is
    // skipped because the source pointer may be null.
    if (n) std::memcpy(at, a.elems.bytes.data(), n);
    out[0] = reinterpret_cast<uint64_t>(at);
    out[1] = static_cast<uint64_t>(a.left);
    out[2] = n;
    out[3] = a.dir == Dir::To ? 1 : 0;
    return true;
}

}  // namespace

extern "C" uint64_t vexa_rt_native(RtContext* ctx, uint64_t site, uint64_t words, uint64_t count,
                                   uint64_t results) noexcept {
    auto* st = static_cast<RtState*>(ctx->state);
    try {
        if (!st || !st->exec || !st->exec->interp.jit_units) return kDeclined;
        const JitUnits& units = *st->exec->interp.jit_units;
        if (site >= units.direct_sites.size()) return kDeclined;
        const DirectSiteEntry& e = units.direct_sites[site];
        if (e.native.tag == NativeKind::None) return kDeclined;
        const auto* w = reinterpret_cast<const uint64_t*>(words);
        auto* out = reinterpret_cast<uint64_t*>(results);
        vexa::jit::ByteArena* arena = ctx->arena ? ctx->arena : thread_byte_arena();
        uint8_t codes[kFastNativeMax];
        if (std::optional<uint32_t> c = native_call_fast(e.native, w, count, codes)) {
            // Filled first and copied to `out` only after success, so a full arena leaves the
            // caller's result words untouched.
            uint64_t r[4];
            if (!arena || !place_native_result(*arena, codes, *c, r)) {
                ctx->bail_out = 1;
                return kGaveUp;
            }
            std::memcpy(out, r, sizeof r);
            st->exec->interp.step_work += native_call_work(0);
            return kWritten;
        }
        // The words as values, by the site's kinds.
        uint64_t need = 0;
        // An integer or real takes one word and a byte array four, so the total must equal `count`
        // before the loop may index `w`.
        for (const WordKind k : e.params) need += word_kind_words(k);
        if (need != count || !st->frame) return kDeclined;
        std::vector<Value> args;
        args.reserve(e.params.size());
        for (uint64_t i = 0; const WordKind k : e.params) {
            switch (k) {
                case WordKind::Int: args.push_back(Value::of_int(static_cast<int64_t>(w[i]))); break;
                case WordKind::Real: args.push_back(Value::of_real(std::bit_cast<double>(w[i]))); break;
                case WordKind::Bytes: {
                    const auto* p = reinterpret_cast<const uint8_t*>(w[i]);
                    const auto len = static_cast<int64_t>(w[i + 2]);
                    std::vector<uint8_t> bytes;
                    // With a zero or negative length the address is not read and the array stays
                    // empty.
                    if (len > 0) bytes.assign(p, p + len);
                    args.push_back(array_from_bytes(std::move(bytes), static_cast<int64_t>(w[i + 1]),
                                                    w[i + 3] ? Dir::To : Dir::Downto));
                    break;
                }
                default:
                    return kDeclined;
            }
            i += word_kind_words(k);
        }
        std::optional<Value> v = call_native(*st->exec, e.native, args, e.native_ret, *st->frame);
        if (!v) return kDeclined;
        // Counted only once the native function has delivered a value, so a call it turned down
        // adds no work here.
        st->exec->interp.step_work += native_args_work(args);
        switch (e.result) {
            case WordKind::Int:
                if (!v->is_int()) return kDeclined;
                out[0] = static_cast<uint64_t>(v->int_value());
                return kWritten;
            case WordKind::Real:
                if (!v->is_real()) return kDeclined;
                out[0] = std::bit_cast<uint64_t>(v->real_value());
                return kWritten;
            case WordKind::Bytes: {
                bool full = false;
                if (place_bytes(arena, *v, out, full)) return kWritten;
                // Without `full` the value was no byte array, which is declined; a full arena
                // gives the call up.
                if (!full) return kDeclined;
                ctx->bail_out = 1;
                return kGaveUp;
            }
            default:
                return kDeclined;
        }
    } catch (...) {
        // Keeps the exception in the run's state, since it must not leave a noexcept function.
        if (st) st->fault = std::current_exception();
        ctx->bail_out = 1;
        return kGaveUp;
    }
}

namespace vexa::sim {

void add_native_symbols(jit::RuntimeSymbols& s) {
    s.named.push_back({"vexa_rt_native", reinterpret_cast<uint64_t>(&vexa_rt_native)});
}

}  // namespace vexa::sim
