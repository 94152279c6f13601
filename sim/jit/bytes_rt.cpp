/*
 * Runs the byte-array operations that compiled code calls out to: logic maps, numeric_std
 * arithmetic and relations, copies, value images and views of interpreter variables. Arguments and
 * results travel as 64-bit words, with addresses cast to integers. Where an operand pair needs
 * more than the two words, a site number leads to a `ByteSite` with its lengths, kinds and
 * operation. Arithmetic and relations try the fastest form first, then limb arrays for long
 * vectors, then the fixed answers for metavalues. Whatever none of these takes sets `bail_out` in
 * the shared context, so compiled code must look at that flag before it uses a result.
 */
#include "sim/jit/bytes_rt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include <fmt/format.h>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "jit/stats.h"
#include "jit/switches.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/native.h"
#include "sim/jit/runtime.h"
#include "sim/jit/shared_sites.h"
#include "sim/jit/translate.h"
#include "sim/text_forms.h"

namespace vexa::sim {

namespace {

// The context carries the simulator's state as an untyped pointer, so each entry point here relies
// on `ctx->state` pointing at a live `RtState`.
RtState& state_of(jit::RtContext* ctx) { return *static_cast<RtState*>(ctx->state); }

// The returned 0 is also an ordinary result (FALSE, integer 0, element code 0), so only the flag
// tells a declined call from a finished one.
uint64_t bail(jit::RtContext* ctx) {
    ctx->bail_out = 1;
    return 0;
}

const uint8_t* bytes_at(uint64_t w) { return reinterpret_cast<const uint8_t*>(w); }
uint8_t* bytes_out(uint64_t w) { return reinterpret_cast<uint8_t*>(w); }

// Indexed by element code, so a byte above 8 would read past the table; `vexa_rt_not8` checks its
// whole operand with `all_logic` before the first lookup.
constexpr uint8_t kNotTable[9] = {0, 1, 3, 2, 1, 1, 3, 2, 1};

// Whether all of `n` bytes are '0', '1', 'L' or 'H': exactly the bytes b with
// (b & 0xFA) ^ 2 == 0.
bool two_valued(const uint8_t* p, uint64_t n) {
    // The mask drops bits 0 and 2, so codes 2, 3, 6 and 7 all become 2 and the xor gives 0. Code 5
    // becomes 0, the xor gives 2, and the vector is refused.
    constexpr uint64_t kMask = 0xFAFAFAFAFAFAFAFAull, kTwo = 0x0202020202020202ull;
    uint64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, 32);
        if ((((w[0] & kMask) ^ kTwo) | ((w[1] & kMask) ^ kTwo) | ((w[2] & kMask) ^ kTwo) |
             ((w[3] & kMask) ^ kTwo)) != 0)
            return false;
    }
    // The last 0 to 31 bytes, one at a time, so nothing past the vector's end is read. An empty
    // vector passes as two-valued; callers for whom that matters test the length themselves.
    for (; i < n; ++i)
        if (((p[i] & 0xFA) ^ 2) != 0) return false;
    return true;
}

// The range check that must come before any table lookup: the logic tables have nine entries a
// side, for codes 0 to 8.
bool all_logic(const uint8_t* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        if (p[i] > 8) return false;
    return true;
}

// Two-valued operands, 32 bytes at a time: the logical value is bit 0 of each code.
void map_two_valued(uint8_t op, uint8_t* dst, const uint8_t* a, const uint8_t* b, uint64_t n) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kTwo = 0x0202020202020202ull;
    // The operator number splits in two: `op % 3` picks and, or, xor, and 3 or more negates the
    // result. So 4 is 4 % 3 = 1, an or, then negated: nor.
    const bool negate = op >= 3;
    auto word = [&](uint64_t x, uint64_t y) {
        x &= kOnes;
        y &= kOnes;
        uint64_t r = op % 3 == 0 ? (x & y) : op % 3 == 1 ? (x | y) : (x ^ y);
        if (negate) r ^= kOnes;
        // Bit 0 holds the logical result and the 2 turns it into a code, so the output is 2 or 3
        // and a weak 6 or 7 never comes out, even from weak operands.
        return r | kTwo;
    };
    uint64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // Both groups are loaded before the store at the same offset, so `dst` may be exactly `a`
        // or `b`. A destination that starts a few bytes into an operand would overwrite elements
        // not yet read.
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        const uint64_t r = word(x, y);
        std::memcpy(dst + i, &r, 8);
    }
    // The tail goes through the same word function; the cast keeps the low byte and drops the
    // seven others, which the constants have filled.
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(word(a[i], b[i]));
}

// Vectors longer than the packed kernels take, as limbs: bit i is the element i places from the
// right. Up to 4,096 elements, the scratch limit.
constexpr uint32_t kPackedMax = 120;
// 64 limbs of 64 bits make 4,096 bits, or 512 bytes per value, held on the stack without
// allocation. The functions that fill a `WideBits` refuse a larger `n`, which keeps the later
// indexing in bounds.
constexpr uint32_t kWideLimbs = 64;
using WideBits = std::array<uint64_t, kWideLimbs>;

// A two-valued vector as `n` bits (zero- or sign-extended, or wrapped); false past the limbs.
bool wide_of_vector(std::span<const uint8_t> v, uint32_t n, bool is_signed, WideBits& w) {
    if (n == 0 || n > kWideLimbs * 64) return false;
    w.fill(0);
    const size_t len = v.size();
    // The rightmost element is bit 0. In a vector of 130 elements, `v[0]` is bit 129, which lands
    // in limb 2 at bit 1. Stopping at `n` drops the leading elements of a longer vector, which is
    // the wrap.
    for (size_t i = 0; i < len && i < n; ++i)
        if (v[len - 1 - i] & 1) w[i / 64] |= uint64_t{1} << (i % 64);
    // The upper bits were cleared above, so only a set sign element needs extending.
    if (is_signed && len > 0 && (v[0] & 1))
        for (size_t i = len; i < n; ++i) w[i / 64] |= uint64_t{1} << (i % 64);
    return true;
}

// An integer's two's complement as `n` bits.
bool wide_of_int(int64_t x, uint32_t n, WideBits& w) {
    if (n == 0 || n > kWideLimbs * 64) return false;
    // The sign goes into all limbs, not only the first `n` bits. Readers must therefore ignore
    // what lies above bit n - 1, as `write_wide` and `wide_order` do.
    w.fill(x < 0 ? ~uint64_t{0} : 0);
    w[0] = static_cast<uint64_t>(x);
    return true;
}

bool wide_bit(const WideBits& w, uint32_t i) { return (w[i / 64] >> (i % 64)) & 1; }

void write_wide(const WideBits& w, uint32_t n, uint8_t* out) {
    // Bit n - 1 becomes the leftmost element. The output is always strong '0' or '1', whatever
    // strength the operands had.
    for (uint32_t i = 0; i < n; ++i) out[n - 1 - i] = wide_bit(w, i) ? kLogic1 : kLogic0;
}

// -1, 0 or 1 for two `n`-bit values, as numeric_std's relations order them.
int wide_order(const WideBits& a, const WideBits& b, uint32_t n, bool is_signed) {
    // With different signs the one whose top bit is set is the smaller. With equal signs two's
    // complement orders like unsigned numbers, so the limb loop below serves both cases. `n` must
    // be at least 1.
    if (is_signed && wide_bit(a, n - 1) != wide_bit(b, n - 1)) return wide_bit(a, n - 1) ? -1 : 1;
    const uint32_t words = (n + 63) / 64;
    // For n = 130 there are 3 limbs and `top` is 3, the two bits in use. Without the mask an
    // integer -1, whose last limb is all ones, would differ from a signed vector of 130 '1'
    // elements, whose last limb is 3.
    const uint64_t top = n % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (n % 64)) - 1;
    // From the most significant limb down, since the first difference decides. The decrement sits
    // in the condition so that the unsigned index can end at 0.
    for (uint32_t i = words; i-- > 0;) {
        const uint64_t x = i + 1 == words ? a[i] & top : a[i], y = i + 1 == words ? b[i] & top : b[i];
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// A site operand as `n` bits: a two-valued vector, or an integer (the caller checks its fit).
bool wide_operand(uint8_t kind, uint32_t len, uint64_t w, uint32_t n, bool is_signed, WideBits& out) {
    if (kind == kByteOperandInt) return wide_of_int(static_cast<int64_t>(w), n, out);
    // An empty vector or one with a metavalue is refused here, which sends the caller on to its
    // other paths.
    if (len == 0 || !two_valued(bytes_at(w), len)) return false;
    return wide_of_vector(std::span<const uint8_t>(bytes_at(w), len), n, is_signed, out);
}

// numeric_std "+" and "-" of site `s` past the packed width: the sum of two-valued operands
// wrapped to the result's length, an integer operand a NATURAL or INTEGER (every one fits such a
// length). False for any other operand (the caller's general path).
bool wide_sum(const NativeKind& k, const ByteSite& s, uint64_t left, uint64_t right, uint8_t* dst) {
    const bool is_signed = k.b1 != 0, sub = k.b2 != 0;
    const uint32_t n = s.dest_len;
    if (n <= kPackedMax || (k.tag != NativeKind::AddV && k.tag != NativeKind::AddI)) return false;
    const bool lint = s.left_kind == kByteOperandInt, rint = s.right_kind == kByteOperandInt;
    // Two vectors must give the longer one's length. A vector and an integer must give the
    // vector's length, with exactly one side an integer.
    if (k.tag == NativeKind::AddV ? (lint || rint || n != std::max(s.left_len, s.right_len))
                                  : (lint == rint || n != (lint ? s.right_len : s.left_len)))
        return false;
    if ((lint && !native_int_formal(static_cast<int64_t>(left), !is_signed)) ||
        (rint && !native_int_formal(static_cast<int64_t>(right), !is_signed)))
        return false;
    WideBits a, b;
    // Both operands are read into limbs before `dst` is written, so `dst` may overlap them, and a
    // refusal leaves `dst` untouched.
    if (!wide_operand(s.left_kind, s.left_len, left, n, is_signed, a) ||
        !wide_operand(s.right_kind, s.right_len, right, n, is_signed, b))
        return false;
    // Subtraction adds the complement of `b` plus one, and the starting carry supplies that one.
    // The operands keep their sides, so an integer on the left works for "-" as well.
    uint64_t carry = sub ? 1 : 0;
    const uint32_t words = (n + 63) / 64;
    for (uint32_t i = 0; i < words; ++i) {
        const uint64_t y = sub ? ~b[i] : b[i];
        // The 128-bit sum keeps the carry out of each limb. The carry out of the last limb is
        // dropped, and `write_wide` ignores the bits above `n`, which together wrap the result to
        // `n` bits.
        const unsigned __int128 t = static_cast<unsigned __int128>(a[i]) + y + carry;
        a[i] = static_cast<uint64_t>(t);
        carry = static_cast<uint64_t>(t >> 64);
    }
    write_wide(a, n, dst);
    return true;
}

// numeric_std's relation of site `s` past the packed width (operands of two values, an integer
// beside a vector of at least 64 elements, which it always fits); none for any other operand.
std::optional<int> wide_relation(const ByteSite& s, uint64_t left, uint64_t right, bool is_signed) {
    // The integer's range is not tested here: `vexa_rt_cmp8` has already refused one outside
    // NATURAL or INTEGER.
    const bool lint = s.left_kind == kByteOperandInt, rint = s.right_kind == kByteOperandInt;
    if (lint && rint) return std::nullopt;
    const uint32_t n = lint ? s.right_len : rint ? s.left_len : std::max(s.left_len, s.right_len);
    if (n <= kPackedMax) return std::nullopt;
    WideBits a, b;
    if ((!lint && s.left_len == 0) || (!rint && s.right_len == 0) ||
        !wide_operand(s.left_kind, s.left_len, left, n, is_signed, a) ||
        !wide_operand(s.right_kind, s.right_len, right, n, is_signed, b))
        return std::nullopt;
    return wide_order(a, b, n, is_signed);
}

// A site operand: the packed vector (none when it does not pack) or the integer word. A vector
// past the packed width packs when its leading elements only extend the rest.
std::optional<__int128> site_operand(uint8_t kind, uint32_t len, uint64_t w, bool is_signed) {
    if (kind == kByteOperandInt) return static_cast<__int128>(static_cast<int64_t>(w));
    // A null vector has no value to pack, so it gives none, just as a metavalue does.
    if (len == 0) return std::nullopt;
    if (len > kPackedMax) {
        const uint8_t* v = bytes_at(w);
        const uint32_t extra = len - kPackedMax;
        if (!two_valued(v, extra)) return std::nullopt;
        // For a signed vector of 130 elements, `extra` is 10 and `v[10]` is the sign of the 120
        // that are kept. Elements 0 to 9 must repeat it, or dropping them would change the value.
        // Unsigned elements must all be zeros there.
        const uint8_t fill = is_signed ? v[extra] & 1 : 0;
        for (uint32_t i = 0; i < extra; ++i)
            if ((v[i] & 1) != fill) return std::nullopt;
        w += extra;
        len = kPackedMax;
    }
    std::optional<PackedBits> p = pack_logic_bits(std::span<const uint8_t>(bytes_at(w), len), is_signed);
    if (!p || p->len == 0) return std::nullopt;
    return p->value;
}

// numeric_std "*" of two vectors into `n` = a.size() + b.size() elements: all 'X' when an
// operand holds an element other than '0', '1', 'L' or 'H', else the product wrapped to n bits
// (signed operands sign-extended to n bits first, which gives the package body's sign rule).
void multiply_logic_vectors(bool is_signed, std::span<const uint8_t> a, std::span<const uint8_t> b, uint8_t* out) {
    // Both operands must have at least one element, because the signed case reads `v[0]`;
    // `vexa_rt_arith8` refuses zero lengths first.
    const size_t n = a.size() + b.size();
    if (!two_valued(a.data(), a.size()) || !two_valued(b.data(), b.size())) {
        std::memset(out, 1, n);
        return;
    }
    const size_t words = (n + 63) / 64;
    // Bit i of a limb vector is the element i places from the right.
    auto limbs = [&](std::span<const uint8_t> v) {
        std::vector<uint64_t> w(words, 0);
        const size_t len = v.size();
        for (size_t i = 0; i < len; ++i)
            if (v[len - 1 - i] & 1) w[i / 64] |= uint64_t{1} << (i % 64);
        // Both operands are extended to the full product width, so an unsigned multiply modulo 2^n
        // gives the signed product. With two elements each, -1 times 1 is 1111 times 0001, which
        // is 1111, or -1 in four bits.
        if (is_signed && (v[0] & 1))
            for (size_t i = len; i < n; ++i) w[i / 64] |= uint64_t{1} << (i % 64);
        return w;
    };
    const std::vector<uint64_t> x = limbs(a), y = limbs(b);
    std::vector<uint64_t> p(words, 0);
    for (size_t i = 0; i < words; ++i) {
        if (x[i] == 0) continue;
        unsigned __int128 carry = 0;
        // Partial products at or past limb `words` cannot affect the n bits kept, so the loop
        // stops there and the last carry is dropped.
        for (size_t j = 0; i + j < words; ++j) {
            // This cannot overflow: the largest product of two limbs plus two more full limbs is
            // exactly 2^128 - 1.
            const unsigned __int128 t = static_cast<unsigned __int128>(x[i]) * y[j] + p[i + j] + carry;
            p[i + j] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
    }
    for (size_t i = 0; i < n; ++i) out[n - 1 - i] = (p[i / 64] >> (i % 64)) & 1 ? kLogic1 : kLogic0;
}

// Whether numeric_std "+" or "-" of site `s` gives all 'X' silently, as the package body does
// for a metavalue in a non-null vector operand (an integer operand must fit the vector's length:
// one that does not is the conversion's warning first).
bool metavalue_sum(const NativeKind& k, const ByteSite& s, uint64_t left, uint64_t right) {
    const bool is_signed = k.b1 != 0;
    // The two tests differ in what they let through: `vector_ok` takes any non-empty vector of
    // valid codes, while `vector_bad` also needs a metavalue among them.
    auto vector_bad = [](uint32_t len, uint64_t w) {
        return len > 0 && all_logic(bytes_at(w), len) && !two_valued(bytes_at(w), len);
    };
    auto vector_ok = [](uint32_t len, uint64_t w) { return len > 0 && all_logic(bytes_at(w), len); };
    if (k.tag == NativeKind::AddV) {
        if (s.left_kind == kByteOperandInt || s.right_kind == kByteOperandInt ||
            s.dest_len != std::max(s.left_len, s.right_len) || !vector_ok(s.left_len, left) ||
            !vector_ok(s.right_len, right))
            return false;
        // Both vectors have passed the code check by now, so one metavalue on either side is
        // enough to make the sum all 'X'.
        return vector_bad(s.left_len, left) || vector_bad(s.right_len, right);
    }
    if (k.tag != NativeKind::AddI) return false;
    // `b3` says which side the integer is on, and the site's kinds must agree with it. A mismatch
    // returns false and the caller bails.
    const bool int_left = k.b3 != 0;
    const uint8_t vkind = int_left ? s.right_kind : s.left_kind;
    const uint8_t ikind = int_left ? s.left_kind : s.right_kind;
    const uint32_t vlen = int_left ? s.right_len : s.left_len;
    const uint64_t vw = int_left ? right : left;
    const auto i = static_cast<int64_t>(int_left ? left : right);
    if (vkind == kByteOperandInt || ikind != kByteOperandInt || s.dest_len != vlen || !vector_bad(vlen, vw) ||
        !native_int_formal(i, !is_signed))
        return false;
    if (vlen >= 64) return true;
    const int64_t span = int64_t{1} << vlen;
    return is_signed ? i >= -span / 2 && i < span / 2 : i < span;
}

// Whether a vector operand of site `s` holds a metavalue (every operand a non-null vector of
// std_ulogic codes or an integer) while the run has IEEE warnings off: numeric_std's relations
// and to_integer then give their default answer and report nothing.
bool ieee_quiet_metavalue(jit::RtContext* ctx, const ByteSite& s, uint64_t left, uint64_t right) {
    const RtState& st = state_of(ctx);
    // With no execution state the setting cannot be read, so the answer is false and the call goes
    // back to the interpreter.
    if (!st.exec || st.exec->interp.ieee_warnings) return false;
    bool bad = false;
    auto operand = [&](uint8_t kind, uint32_t len, uint64_t w) {
        if (kind == kByteOperandInt) return true;
        if (len == 0 || !all_logic(bytes_at(w), len)) return false;
        // `bad` collects over the operands while the lambda's own result says whether the operand
        // is valid at all. A null vector or a code above 8 therefore refuses the whole site, even
        // if the other side holds a metavalue.
        bad = bad || !two_valued(bytes_at(w), len);
        return true;
    };
    // Only relations have a right operand to look at. `vexa_rt_to_int8` passes 0 for it, which
    // must not be read as an address.
    const bool both = NativeKind::from_word(s.native).is_compare();
    if (!operand(s.left_kind, s.left_len, left)) return false;
    if (both && !operand(s.right_kind, s.right_len, right)) return false;
    return bad;
}

const ByteSite* site_of(jit::RtContext* ctx, uint64_t site) {
    // The flag bit separates two numberings: with it set, the rest of the number indexes the
    // shared sites, otherwise it indexes the running unit's own. Null means the site was not
    // found, and callers bail on it.
    if (site & kSharedSiteBit) return shared_byte_site_at(site & ~uint64_t{kSharedSiteBit});
    const ProcessUnit* u = state_of(ctx).unit;
    if (!u || site >= u->byte_sites.size()) return nullptr;
    return &u->byte_sites[site];
}

}  // namespace

// Gives the compiler the address of each entry point under its operation number, together with the
// tables for not and the six logic operators.
void add_byte_runtime_rows(jit::RuntimeSymbols& s) {
    auto row = [&](OpKind op, const char* name, auto* fn) {
        s.table.push_back({static_cast<uint8_t>(op), name, reinterpret_cast<uint64_t>(fn)});
    };
    row(OpKind::Map8, "vexa_rt_map8", &vexa_rt_map8);
    row(OpKind::Not8, "vexa_rt_not8", &vexa_rt_not8);
    // The simulator and the compiler each have their own constant for this operation. The build
    // stops if they drift apart, before a call could reach the wrong function.
    static_assert(static_cast<uint8_t>(OpKind::Not8) == jit::rt_op::kNot8);
    s.logic_not.assign(std::begin(kNotTable), std::end(kNotTable));
    static_assert(static_cast<uint8_t>(OpKind::Map8) == jit::rt_op::kMap8);
    // Six operators of 9 by 9 entries, 486 in all, at 81 * op + 9 * a + b. Operator 1 on codes 3
    // and 2 is entry 81 + 27 + 2 = 110. Code that reads the table must use the same layout.
    s.logic_map.resize(6 * 81);
    for (uint8_t op = 0; op < 6; ++op)
        for (uint8_t a = 0; a < 9; ++a)
            for (uint8_t b = 0; b < 9; ++b)
                s.logic_map[81 * op + 9 * a + b] = logic_table_op(static_cast<LogicOp>(op), a, b);
    row(OpKind::Copy8, "vexa_rt_copy8", &vexa_rt_copy8);
    row(OpKind::Arith8, "vexa_rt_arith8", &vexa_rt_arith8);
    row(OpKind::IntBits, "vexa_rt_int_bits", &vexa_rt_int_bits);
    row(OpKind::ResizeBits, "vexa_rt_resize_bits", &vexa_rt_resize_bits);
    row(OpKind::Cmp8, "vexa_rt_cmp8", &vexa_rt_cmp8);
    row(OpKind::Reduce8, "vexa_rt_reduce8", &vexa_rt_reduce8);
    row(OpKind::BytesCmp, "vexa_rt_bytes_cmp", &vexa_rt_bytes_cmp);
    row(OpKind::ImageInt, "vexa_rt_image_int", &vexa_rt_image_int);
    row(OpKind::RealImage, "vexa_rt_real_image", &vexa_rt_real_image);
    row(OpKind::TimeImage, "vexa_rt_time_image", &vexa_rt_time_image);
    row(OpKind::SliceCopy, "vexa_rt_slice_copy", &vexa_rt_slice_copy);
    row(OpKind::ToInt8, "vexa_rt_to_int8", &vexa_rt_to_int8);
    row(OpKind::Fill64, "vexa_rt_fill64", &vexa_rt_fill64);
    row(OpKind::WordsExtreme, "vexa_rt_words_extreme", &vexa_rt_words_extreme);
    // The view function has no operation number in this table, so it is registered by name alone.
    s.named.push_back({"vexa_rt_view", reinterpret_cast<uint64_t>(&vexa_rt_view)});
}

}  // namespace vexa::sim

using vexa::jit::RtContext;
using namespace vexa::sim;

// Applies a logic operator element by element to two vectors of `len` codes. Two-valued operands
// take the word kernel and the rest take the table.
extern "C" uint64_t vexa_rt_map8(RtContext* ctx, uint64_t op, uint64_t dst, uint64_t left, uint64_t right,
                                 uint64_t len, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    if (static_cast<int64_t>(len) < 0) return bail(ctx);
    if (len == 0) return 0;
    // Any number past the last operator is treated as 5, which keeps the table lookup within its
    // six operators.
    const uint8_t code = op > 5 ? 5 : static_cast<uint8_t>(op);
    const uint8_t* a = bytes_at(left);
    const uint8_t* b = bytes_at(right);
    if (two_valued(a, len) && two_valued(b, len)) {
        map_two_valued(code, bytes_out(dst), a, b, len);
        return 0;
    }
    // Checked over both operands before anything is written, so a call that bails leaves the
    // destination as it was.
    if (!all_logic(a, len) || !all_logic(b, len)) return bail(ctx);
    // Into a copy first: the destination may be an operand.
    std::vector<uint8_t> out(len);
    for (uint64_t i = 0; i < len; ++i) out[i] = logic_table_op(static_cast<LogicOp>(code), a[i], b[i]);
    std::memcpy(bytes_out(dst), out.data(), len);
    return 0;
}

extern "C" uint64_t vexa_rt_not8(RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t, uint64_t,
                                 uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    if (static_cast<int64_t>(len) < 0) return bail(ctx);
    if (len == 0) return 0;
    const uint8_t* s = bytes_at(src);
    if (!all_logic(s, len)) return bail(ctx);
    uint8_t* d = bytes_out(dst);
    // Each byte is read before its own place is written, so inverting a vector in place works.
    for (uint64_t i = 0; i < len; ++i) d[i] = kNotTable[s[i]];
    return 0;
}

// Returns the element code of the reduced value, not a 0 or 1 truth value.
extern "C" uint64_t vexa_rt_reduce8(RtContext* ctx, uint64_t op, uint64_t src, uint64_t len, uint64_t, uint64_t,
                                    uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    const uint8_t code = op > 5 ? 5 : static_cast<uint8_t>(op);
    const uint64_t n = static_cast<int64_t>(len) <= 0 ? 0 : len;
    // And and nand (0 and 3) start from '1', the others from '0'. An empty nand is therefore '0',
    // and an empty nor or xnor is '1'.
    if (n == 0) {
        // The identity of the operator, negated for nand, nor and xnor.
        const bool one = code % 3 == 0;
        return (one != (code >= 3)) ? kLogic1 : kLogic0;
    }
    std::optional<uint8_t> r =
        reduce_logic_vector(static_cast<LogicOp>(code), std::span<const uint8_t>(bytes_at(src), n));
    if (!r) return bail(ctx);
    return *r;
}

// Answers a numeric_std relation as 1 or 0. The operands are compared as 128-bit integers when
// both pack, and as limbs when one does not and the longer vector is past 120 elements.
extern "C" uint64_t vexa_rt_cmp8(RtContext* ctx, uint64_t site, uint64_t left, uint64_t right, uint64_t, uint64_t,
                                 uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    const ByteSite* s = site_of(ctx, site);
    if (!s) return bail(ctx);
    const NativeKind k = NativeKind::from_word(s->native);
    if (!k.is_compare()) return bail(ctx);
    const bool is_signed = k.tag == NativeKind::CompareS;
    std::optional<__int128> l = site_operand(s->left_kind, s->left_len, left, is_signed);
    std::optional<__int128> r = site_operand(s->right_kind, s->right_len, right, is_signed);
    // The interpreter's kernel declines an integer outside the formal's subtype (NATURAL against
    // an unsigned vector, else INTEGER: the package body's range error); so does this one.
    auto outside_formal = [&](uint8_t kind, const std::optional<__int128>& v) {
        return kind == kByteOperandInt && v && !native_int_formal(static_cast<int64_t>(*v), !is_signed);
    };
    // This has to come before the two fallbacks below, because neither of them checks an integer
    // against the formal's subtype.
    if (outside_formal(s->left_kind, l) || outside_formal(s->right_kind, r)) return bail(ctx);
    // A metavalue with IEEE warnings off: the package body's answer, FALSE except for "/=".
    if ((!l || !r) && ieee_quiet_metavalue(ctx, *s, left, right)) return static_cast<Rel>(k.b3) == Rel::Ne;
    if (!l || !r) {
        std::optional<int> o = wide_relation(*s, left, right, is_signed);
        if (!o) return bail(ctx);
        // The wide order stands in for the operands: -1, 0 or 1 compared with 0 gives the same
        // truth value for each relation. For a smaller left side "<" becomes -1 < 0, which is
        // true.
        l = *o;
        r = 0;
    }
    switch (static_cast<Rel>(k.b3)) {
        case Rel::Eq: return *l == *r;
        case Rel::Ne: return *l != *r;
        case Rel::Lt: return *l < *r;
        case Rel::Le: return *l <= *r;
        case Rel::Gt: return *l > *r;
        case Rel::Ge: return *l >= *r;
    }
    return bail(ctx);
}

// Writes an integer as a vector of `size` elements, 1 to 4,096. Value 5 in four elements gives
// 0101. An integer that does not fit is left to the interpreter.
extern "C" uint64_t vexa_rt_int_bits(RtContext* ctx, uint64_t dst, uint64_t value, uint64_t size, uint64_t is_signed,
                                     uint64_t, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    const auto v = static_cast<int64_t>(value), n = static_cast<int64_t>(size);
    if (n < 1 || n > int64_t{kWideLimbs} * 64 || !native_int_formal(v, is_signed == 0)) return bail(ctx);
    if (n < 64) {
        const int64_t span = int64_t{1} << n;
        if (is_signed ? v < -span / 2 || v >= span / 2 : v >= span) return bail(ctx);
    }
    WideBits w;
    if (!wide_of_int(v, static_cast<uint32_t>(n), w)) return bail(ctx);
    write_wide(w, static_cast<uint32_t>(n), bytes_out(dst));
    return 0;
}

// Resizes a vector by copying its bytes as they are, so weak values and metavalues pass through
// unchanged. The fill is written before the kept elements are read, so `dst` must not overlap
// `src`.
extern "C" uint64_t vexa_rt_resize_bits(RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t size,
                                        uint64_t is_signed, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    if (len < 1 || len > (uint64_t{1} << 31) || size < 1 || size > 4096) return bail(ctx);
    uint8_t* out = bytes_out(dst);
    const auto* from = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(src));
    // The low elements kept; the others are '0', or the sign for signed.
    const uint64_t keep = is_signed ? std::min(len, size) - 1 : std::min(len, size);
    // Signed 1010 to two elements keeps 1 low element after the sign, giving 10. To six elements
    // it keeps 3 and fills 3 with the sign, giving 111010. The sign element itself is never
    // counted in `keep`, so it survives shortening.
    std::memset(out, is_signed ? from[0] : 2, size - keep);
    std::memcpy(out + (size - keep), from + (len - keep), keep);
    return 0;
}

// Runs the "+", "-", "*" or integer conversion that the site describes and writes `dest_len`
// elements to `dst`. Products are handled apart, before the native kind is decoded.
extern "C" uint64_t vexa_rt_arith8(RtContext* ctx, uint64_t site, uint64_t dst, uint64_t left, uint64_t right,
                                   uint64_t, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    const ByteSite* s = site_of(ctx, site);
    if (!s) return bail(ctx);
    if (s->product != 0) {
        const bool is_signed = s->product == 2;
        // Two integer operands are refused because a product takes its width from its vectors.
        // This also means that the single `converted` buffer below is filled at most once.
        if (s->left_len == 0 || s->right_len == 0 || s->dest_len != s->left_len + s->right_len ||
            (s->left_kind == kByteOperandInt && s->right_kind == kByteOperandInt))
            return bail(ctx);
        // An integer operand as the vector of the other's length the body converts it to; one
        // that does not fit leaves to the interpreter (the conversion's warning).
        std::vector<uint8_t> converted;
        auto operand = [&](uint8_t kind, uint32_t len, uint64_t w) -> std::optional<std::span<const uint8_t>> {
            if (kind != kByteOperandInt) {
                if (!all_logic(bytes_at(w), len)) return std::nullopt;
                return std::span<const uint8_t>(bytes_at(w), len);
            }
            const auto v = static_cast<int64_t>(w);
            if (!native_int_formal(v, !is_signed)) return std::nullopt;
            if (len < 64) {
                const int64_t span = int64_t{1} << len;
                if (is_signed ? v < -span / 2 || v >= span / 2 : v >= span) return std::nullopt;
            }
            converted.resize(len);
            for (uint32_t i = 0; i < len; ++i) {
                const uint32_t bit = len - 1 - i;
                // From bit 63 up the sign is repeated, because shifting a 64-bit word by 64 or
                // more is undefined.
                const bool one = bit >= 63 ? v < 0 : ((static_cast<uint64_t>(v) >> bit) & 1) != 0;
                converted[i] = one ? kLogic1 : kLogic0;
            }
            // The span points into `converted`, which is declared outside the lambda so that it
            // lives until the multiplication.
            return std::span<const uint8_t>(converted);
        };
        std::optional<std::span<const uint8_t>> a = operand(s->left_kind, s->left_len, left);
        std::optional<std::span<const uint8_t>> b = a ? operand(s->right_kind, s->right_len, right) : std::nullopt;
        if (!b) return bail(ctx);
        multiply_logic_vectors(is_signed, *a, *b, bytes_out(dst));
        return 0;
    }
    const NativeKind k = NativeKind::from_word(s->native);
    // Set only by the integer conversions of up to 120 elements further down. Sums that succeed
    // return at once, so an empty `r` later means that no result exists yet.
    std::optional<std::pair<__int128, uint64_t>> r;
    // Sums on the operands' bytes, into a buffer first where a kernel that declines may have
    // written some groups.
    auto by_bytes = [&](auto&& sum, bool writes_on_success) {
        if (writes_on_success) return sum(bytes_out(dst));
        uint8_t small[512];
        std::vector<uint8_t> large;
        uint8_t* buf = small;
        // Results of up to 512 elements use the stack buffer and longer ones allocate.
        if (s->dest_len > sizeof small) {
            large.resize(s->dest_len);
            buf = large.data();
        }
        if (!sum(buf)) return false;
        std::memcpy(bytes_out(dst), buf, s->dest_len);
        return true;
    };
    if (k.tag == NativeKind::AddV && s->left_kind != kByteOperandInt && s->right_kind != kByteOperandInt) {
        const std::span<const uint8_t> a(bytes_at(left), s->left_len), b(bytes_at(right), s->right_len);
        if (s->dest_len == std::max(s->left_len, s->right_len) &&
                 by_bytes([&](uint8_t* out) { return add_logic_bytes(k.b1 != 0, k.b2 != 0, a, b, out); }, false))
            return 0;
    } else if (k.tag == NativeKind::AddI) {
        const bool int_left = k.b3 != 0;
        const uint8_t vkind = int_left ? s->right_kind : s->left_kind;
        const uint8_t ikind = int_left ? s->left_kind : s->right_kind;
        if (vkind != kByteOperandInt && ikind == kByteOperandInt) {
            const uint32_t vlen = int_left ? s->right_len : s->left_len;
            const uint64_t vw = int_left ? right : left, iw = int_left ? left : right;
            const std::span<const uint8_t> v(bytes_at(vw), vlen);
            const auto i = static_cast<int64_t>(iw);
            // The operands go in as vector and integer whichever side they came from, and
            // `int_left` lets the kernel tell v - i from i - v.
            if (s->dest_len == vlen && by_bytes([&](uint8_t* out) {
                         return add_logic_int_bytes(k.b1 != 0, k.b2 != 0, v, i, int_left, out);
                     }, vlen <= 64))
                return 0;
        }
    } else if ((k.tag == NativeKind::ToUnsigned || k.tag == NativeKind::ToSigned) && s->left_kind == kByteOperandInt &&
               s->dest_len > kPackedMax) {
        // Every NATURAL or INTEGER fits.
        WideBits w;
        if (!native_int_formal(static_cast<int64_t>(left), k.tag == NativeKind::ToUnsigned) ||
            !wide_of_int(static_cast<int64_t>(left), s->dest_len, w))
            return bail(ctx);
        write_wide(w, s->dest_len, bytes_out(dst));
        return 0;
    } else if ((k.tag == NativeKind::ToUnsigned || k.tag == NativeKind::ToSigned) && s->left_kind == kByteOperandInt &&
               s->dest_len > 0 && s->dest_len <= kPackedMax) {
        // The integer's bits when it fits the length; else the interpreter's warning.
        const __int128 v = static_cast<int64_t>(left), span = __int128(1) << s->dest_len;
        const bool fits = native_int_formal(static_cast<int64_t>(left), k.tag == NativeKind::ToUnsigned) &&
                          (k.tag == NativeKind::ToUnsigned ? v >= 0 && v < span : v >= -span / 2 && v < span / 2);
        if (fits) r = std::pair{v, uint64_t{s->dest_len}};
    }
    // The fallbacks for sums go from value to metavalue: `wide_sum` refuses vectors that are not
    // two-valued, and `metavalue_sum` accepts only those with a metavalue. For the conversions
    // both return false.
    if (!r && wide_sum(k, *s, left, right, bytes_out(dst))) return 0;
    if (!r && metavalue_sum(k, *s, left, right)) {
        std::memset(bytes_out(dst), 1, s->dest_len);
        return 0;
    }
    // Another shape, a kernel that declines, or another width: the interpreter's call.
    if (!r || r->second != s->dest_len || s->dest_len == 0) return bail(ctx);
    write_logic_bits(r->first, r->second, bytes_out(dst));
    return 0;
}

// Reads a vector as an integer and returns it as a 64-bit two's complement word. The site must
// carry the range that the result is checked against.
extern "C" uint64_t vexa_rt_to_int8(RtContext* ctx, uint64_t site, uint64_t operand, uint64_t, uint64_t, uint64_t,
                                    uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    const ByteSite* s = site_of(ctx, site);
    if (!s || !s->has_range || s->left_kind == kByteOperandInt) return bail(ctx);
    const NativeKind k = NativeKind::from_word(s->native);
    if (k.tag != NativeKind::ToIntegerU && k.tag != NativeKind::ToIntegerS) return bail(ctx);
    const bool is_signed = k.tag == NativeKind::ToIntegerS;
    std::optional<__int128> v = site_operand(s->left_kind, s->left_len, operand, is_signed);
    // A metavalue with IEEE warnings off: the package body's 0.
    if (!v && ieee_quiet_metavalue(ctx, *s, operand, 0)) return 0;
    // A single '1' of a signed vector is -1: the interpreter takes that one.
    if (!v || (is_signed && s->left_len == 1 && *v == -1)) return bail(ctx);
    // The site's bounds may come in either order, as a descending range gives them.
    const __int128 lo = std::min(s->range_lo, s->range_hi), hi = std::max(s->range_lo, s->range_hi);
    // Compared in 128 bits before the cast, so a long vector cannot lose its high bits and appear
    // to be in range.
    if (*v < lo || *v > hi) return bail(ctx);
    return static_cast<uint64_t>(static_cast<int64_t>(*v));
}

// Copies `len` elements, which are not always bytes: the widening form writes 8 * `len` bytes and
// the narrowing form reads that many.
extern "C" uint64_t vexa_rt_copy8(RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t form,
                                  uint64_t, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    VEXA_CHECK(static_cast<int64_t>(len) >= 0, "internal error: a byte copy of negative length");
    if (len == 0) return 0;
    uint8_t* d = bytes_out(dst);
    const uint8_t* s = bytes_at(src);
    // The words are cleared before the source is read, so this form needs areas that do not
    // overlap. The plain copy below uses memmove and allows overlap.
    if (form == kCopyWiden) {
        // Each byte to a little-endian word (a std_ulogic vector into a signal of words).
        std::memset(d, 0, 8 * len);
        for (uint64_t i = 0; i < len; ++i) d[8 * i] = s[i];
    } else if (form == kCopyNarrow) {
        // Takes the low byte of each word and ignores the other seven.
        for (uint64_t i = 0; i < len; ++i) d[i] = s[8 * i];
    } else {
        std::memmove(d, s, len);
    }
    return 0;
}

// Copies a slice, turned end for end when `reverse` is set. A zero or negative length is a null
// slice and writes nothing.
extern "C" uint64_t vexa_rt_slice_copy(RtContext* ctx, uint64_t dst, uint64_t src, uint64_t len, uint64_t reverse,
                                       uint64_t, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    if (static_cast<int64_t>(len) <= 0) return 0;
    // The source is copied out first, so the two slices may overlap, also when reversing. Writing
    // straight to `d` would overwrite elements still to be read.
    std::vector<uint8_t> tmp(bytes_at(src), bytes_at(src) + len);
    uint8_t* d = bytes_out(dst);
    if (reverse != 0) {
        for (uint64_t i = 0; i < len; ++i) d[len - 1 - i] = tmp[i];
    } else {
        std::memcpy(d, tmp.data(), len);
    }
    return 0;
}

// Finds the smallest or largest of `count` elements, taken as unsigned bytes or as signed 64-bit
// words. An empty array returns `none`, the value the caller chose for that case. Words must be
// aligned as int64_t.
extern "C" uint64_t vexa_rt_words_extreme(RtContext* ctx, uint64_t src, uint64_t count, uint64_t minimum,
                                          uint64_t none, uint64_t bytes, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    if (static_cast<int64_t>(count) < 0) return bail(ctx);
    if (count == 0) return none;
    const auto at = static_cast<uintptr_t>(src);
    if (bytes) {
        const auto* w = reinterpret_cast<const uint8_t*>(at);
        const uint8_t best = minimum ? *std::min_element(w, w + count) : *std::max_element(w, w + count);
        return best;
    }
    const auto* w = reinterpret_cast<const int64_t*>(at);
    const int64_t best = minimum ? *std::min_element(w, w + count) : *std::max_element(w, w + count);
    return static_cast<uint64_t>(best);
}

extern "C" uint64_t vexa_rt_fill64(RtContext* ctx, uint64_t dst, uint64_t count, uint64_t value, uint64_t,
                                   uint64_t, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    VEXA_CHECK(static_cast<int64_t>(count) >= 0, "internal error: a word fill of negative count");
    if (count == 0) return 0;
    uint8_t* d = bytes_out(dst);
    // `count` is in words, so this writes 8 * `count` bytes. The memcpy lets `dst` have any
    // alignment.
    for (uint64_t i = 0; i < count; ++i) std::memcpy(d + 8 * i, &value, 8);
    return 0;
}

// Orders two byte arrays as VHDL orders arrays: the first difference decides, and if there is none
// the shorter is smaller. "ab" against "abc" gives -1. The result is -1, 0 or 1 in a word that the
// caller must read as signed.
extern "C" uint64_t vexa_rt_bytes_cmp(RtContext* ctx, uint64_t left, uint64_t left_len, uint64_t right,
                                      uint64_t right_len, uint64_t, uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    // A negative length counts as a null array. When either side is null the memcmp is skipped, so
    // its address is never read.
    const uint64_t ln = static_cast<int64_t>(left_len) <= 0 ? 0 : left_len;
    const uint64_t rn = static_cast<int64_t>(right_len) <= 0 ? 0 : right_len;
    const uint64_t n = std::min(ln, rn);
    const int c = n == 0 ? 0 : std::memcmp(bytes_at(left), bytes_at(right), n);
    if (c != 0) return c < 0 ? static_cast<uint64_t>(-1) : 1;
    if (ln == rn) return 0;
    return ln < rn ? static_cast<uint64_t>(-1) : 1;
}

extern "C" uint64_t vexa_rt_image_int(RtContext* ctx, uint64_t dst, uint64_t value, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    // The longest text, that of the lowest 64-bit integer, has 20 characters. `dst` needs room for
    // that many, as its size is not checked here; no terminator is written and the length is
    // returned.
    char text[24];
    const auto end = fmt::format_to(text, "{}", static_cast<int64_t>(value));
    const size_t n = static_cast<size_t>(end - text);
    std::memcpy(bytes_out(dst), text, n);
    return n;
}

namespace {

// The text `make` gives, copied to `dst` when it holds at most `max` bytes; its length. It sets no
// effect: it writes only compiled code's memory.
template <typename Make>
uint64_t image_into(RtContext* ctx, uint64_t dst, uint64_t max, Make make) noexcept {
    if (runtime_fault_injected(ctx)) return 0;
    std::string text;
    // Building the text can throw, for instance on allocation, and an exception leaving this
    // noexcept function would end the program. It is kept as the run's fault instead.
    try {
        text = make();
    } catch (...) {
        return runtime_keep_fault(ctx);
    }
    // Tested before the copy, so a text that is too long writes nothing to compiled code's buffer.
    if (text.size() > max) return bail(ctx);
    std::memcpy(bytes_out(dst), text.data(), text.size());
    return text.size();
}

}  // namespace

extern "C" uint64_t vexa_rt_real_image(RtContext* ctx, uint64_t dst, uint64_t bits, uint64_t, uint64_t, uint64_t,
                                       uint64_t) noexcept {
    return image_into(ctx, dst, kRealImageMax, [&] {
        double x = 0;
        // The real arrives as its bit pattern in an integer word; a cast would convert the number
        // instead of restoring it.
        std::memcpy(&x, &bits, sizeof x);
        return real_image_text(x);
    });
}

extern "C" uint64_t vexa_rt_time_image(RtContext* ctx, uint64_t dst, uint64_t value, uint64_t unit, uint64_t,
                                       uint64_t, uint64_t) noexcept {
    return image_into(ctx, dst, kTimeImageMax, [&] {
        return format_time_number(static_cast<int64_t>(value), static_cast<int64_t>(unit));
    });
}

// Writes a four-word view of variable `slot` to `out`, which lets compiled code reach the array's
// storage directly. The address is a bare pointer that does not keep the storage alive, so a view
// must not outlast the array's current storage.
extern "C" uint64_t vexa_rt_view(RtContext* ctx, uint64_t slot, uint64_t out, uint64_t mutable_, uint64_t,
                                 uint64_t, uint64_t) noexcept {
    try {
        if (runtime_fault_injected(ctx)) return 0;
        RtState& st = state_of(ctx);
        auto why = [&](const char* what) {
            if (vexa::jit::jit_settings().why) {
                // The reason is printed only when the setting asks for it. Standard output is
                // flushed first so that the message falls in place among the simulation's own
                // output.
                std::fflush(stdout);
                fmt::print(stderr, "[jit] {}: a view of variable {}, not {}\n", st.name ? *st.name : std::string(),
                           slot, what);
                std::fflush(stderr);
            }
            return bail(ctx);
        };
        auto& slots = st.frame->scope->slots;
        uint64_t words[4] = {};
        // `mutable_` is a set of flags: 2 asks for a view of integer words, and without it any
        // other nonzero value asks for a byte view that may be written through.
        if (mutable_ & 2) {
            // A word view; a slot not elaborated yet gives an empty one.
            if (slot < slots.size() && !slots[slot]) {
                std::memcpy(bytes_out(out), words, sizeof words);
                return 0;
            }
            if (slot >= slots.size() || !slots[slot]->is_array()) return why("an array");
            if (!take_word_view(*slots[slot], words)) return why("integers");
            std::memcpy(bytes_out(out), words, sizeof words);
            return 0;
        }
        // Unlike the word view, a byte view of a slot that holds nothing yet bails.
        if (slot >= slots.size() || !slots[slot] || !slots[slot]->is_array()) return why("an array");
        Value& v = *slots[slot];
        // Elements not yet stored as bytes are converted first, and the statistics count only such
        // conversions. Values that cannot be held as bytes bail.
        if (!v.array().elems.is_bytes()) {
            if (!byte_elements(v)) return why("bytes");
            if (st.stats) vexa::jit::count_jit_stat(*st.name, -1, static_cast<int64_t>(slot));
        }
        // For a writable view the array is made mutable before its address is taken, so the
        // address below belongs to the storage that will be written.
        const Array& a = mutable_ != 0 ? array_make_mut(v) : v.array();
        // Stored word by word: copying a local array of them reads it back across its four
        // stores, which stalls.
        const uint64_t view[4] = {a.length() == 0 ? 1 : reinterpret_cast<uint64_t>(a.elems.bytes.data()),
                                  static_cast<uint64_t>(a.left), a.dir == Dir::To ? 1u : 0u, a.length()};
        uint8_t* o = bytes_out(out);
        std::memcpy(o, &view[0], 8);
        std::memcpy(o + 8, &view[1], 8);
        std::memcpy(o + 16, &view[2], 8);
        std::memcpy(o + 24, &view[3], 8);
        return 0;
    } catch (...) {
        // The exception is stored for the run to pick up, since it cannot pass through compiled
        // code, and the bail tells that code to stop using the view.
        static_cast<RtState*>(ctx->state)->fault = std::current_exception();
        return bail(ctx);
    }
}
