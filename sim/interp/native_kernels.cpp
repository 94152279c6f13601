// The native kernels of IEEE subprograms: logic tables, reductions, vectors packed into 128-bit
// integers, and the math_real functions. Each declines (gives none) outside the ordinary case.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "kernel/kernel_design.h"
#include "kernel/sensitivity.h"
#include "sim/interp/interp.h"
#include "sim/interp/native.h"
#include "sim/interp/types.h"

namespace vexa::sim {

namespace {

using Table = uint8_t[9][9];
using namespace kernel::std_logic;

constexpr Table kAnd = {
    {U, U, L0, U, U, U, L0, U, U},          {U, X, L0, X, X, X, L0, X, X},
    {L0, L0, L0, L0, L0, L0, L0, L0, L0},   {U, X, L0, L1, X, X, L0, L1, X},
    {U, X, L0, X, X, X, L0, X, X},          {U, X, L0, X, X, X, L0, X, X},
    {L0, L0, L0, L0, L0, L0, L0, L0, L0},   {U, X, L0, L1, X, X, L0, L1, X},
    {U, X, L0, X, X, X, L0, X, X},
};
constexpr Table kOr = {
    {U, U, U, L1, U, U, U, L1, U},          {U, X, X, L1, X, X, X, L1, X},
    {U, X, L0, L1, X, X, L0, L1, X},        {L1, L1, L1, L1, L1, L1, L1, L1, L1},
    {U, X, X, L1, X, X, X, L1, X},          {U, X, X, L1, X, X, X, L1, X},
    {U, X, L0, L1, X, X, L0, L1, X},        {L1, L1, L1, L1, L1, L1, L1, L1, L1},
    {U, X, X, L1, X, X, X, L1, X},
};
constexpr Table kXor = {
    {U, U, U, U, U, U, U, U, U},            {U, X, X, X, X, X, X, X, X},
    {U, X, L0, L1, X, X, L0, L1, X},        {U, X, L1, L0, X, X, L1, L0, X},
    {U, X, X, X, X, X, X, X, X},            {U, X, X, X, X, X, X, X, X},
    {U, X, L0, L1, X, X, L0, L1, X},        {U, X, L1, L0, X, X, L1, L0, X},
    {U, X, X, X, X, X, X, X, X},
};
constexpr uint8_t kNot[9] = {U, X, L1, L0, X, X, L1, L0, X};
constexpr uint8_t kToX01[9] = {X, X, L0, L1, X, X, L0, L1, X};
constexpr uint8_t kToX01Z[9] = {X, X, L0, L1, Z, X, L0, L1, X};
constexpr uint8_t kToUX01[9] = {U, X, L0, L1, X, X, L0, L1, X};

constexpr uint64_t kMaxPacked = 120;
// RESIZE results longer than this are left to the body and its own limits.
constexpr int64_t kMaxResize = int64_t(1) << 24;

// '0', '1', 'L' and 'H' are the positions whose value with bits 0 and 2 cleared is 2.
constexpr bool is_01(uint8_t b) {
    return (b & ~uint8_t(5)) == 2;
}

const Table& base_table(LogicOp op) {
    switch (op) {
        case LogicOp::And:
        case LogicOp::Nand: return kAnd;
        case LogicOp::Or:
        case LogicOp::Nor: return kOr;
        default: return kXor;
    }
}

bool inverted(LogicOp op) {
    return op == LogicOp::Nand || op == LogicOp::Nor || op == LogicOp::Xnor;
}

const uint8_t* subset_table(uint8_t subset) {
    switch (static_cast<LogicSubset>(subset)) {
        case LogicSubset::X01: return kToX01;
        case LogicSubset::X01Z: return kToX01Z;
        default: return kToUX01;
    }
}

// The elements of a logic vector argument: a Bytes array with every element at most 8.
std::optional<std::span<const uint8_t>> logic_vector(const Value& v) {
    if (!v.is_array()) return std::nullopt;
    const Array& a = v.array();
    if (!a.elems.is_bytes()) return std::nullopt;
    const std::span<const uint8_t> bytes(a.elems.bytes);
    for (uint8_t b : bytes)
        if (b > 8) return std::nullopt;
    return bytes;
}

// The elements of an array in byte form, unchecked.
std::optional<std::span<const uint8_t>> byte_elements(const Value& v) {
    if (!v.is_array() || !v.array().elems.is_bytes()) return std::nullopt;
    return std::span<const uint8_t>(v.array().elems.bytes);
}

std::optional<uint8_t> logic_scalar(const Value& v) {
    if (!v.is_int() || v.int_value() < 0 || v.int_value() > 8) return std::nullopt;
    return static_cast<uint8_t>(v.int_value());
}

// A vector that packs with at least one element.
std::optional<PackedBits> packed_operand(const Value& v, bool is_signed) {
    if (!v.is_array() || !v.array().elems.is_bytes()) return std::nullopt;
    auto p = pack_logic_bits(v.array().elems.bytes, is_signed);
    if (!p || p->len == 0) return std::nullopt;
    return p;
}

// Whether `i` fits in `n` bits (1 to 120), unsigned or two's complement.
bool fits_bits(__int128 i, uint64_t n, bool is_signed) {
    if (is_signed) {
        const __int128 half = __int128(1) << (n - 1);
        return i >= -half && i < half;
    }
    return i >= 0 && i < (__int128(1) << n);
}

Value bool_value(bool b) {
    return Value::of_int(b ? 1 : 0);
}

std::optional<Value> to_integer(ExecCtx& ctx, const Value& arg, bool is_signed, TypeId ret,
                                Frame& frame) {
    const std::optional<PackedBits> p = packed_operand(arg, is_signed);
    if (!p) return std::nullopt;
    // A single '1' is -1: the body's own route there is left to it.
    if (is_signed && p->len == 1 && p->value == -1) return std::nullopt;
    auto range = type_range(ctx, ret, frame);
    if (!range || !*range) return std::nullopt;
    const __int128 lo = std::min((*range)->left, (*range)->right);
    const __int128 hi = std::max((*range)->left, (*range)->right);
    if (p->value < lo || p->value > hi) return std::nullopt;
    return Value::of_int(static_cast<int64_t>(p->value));
}

}  // namespace

void shift_logic_bytes(ShiftOp op, std::span<const uint8_t> arg, uint64_t count, uint8_t* out) {
    const uint64_t len = arg.size();
    if (len == 0) return;
    const uint8_t* a = arg.data();
    switch (op) {
        case ShiftOp::Left:
        case ShiftOp::Right:
        case ShiftOp::RightSign: {
            const uint8_t fill = op == ShiftOp::RightSign ? a[0] : uint8_t(L0);
            const uint64_t kept = count < len ? len - count : 0;
            // Left: the elements after the first `count` move to the front; right: the first
            // `kept` move to the back.
            if (op == ShiftOp::Left) {
                std::memcpy(out, a + (len - kept), kept);
                std::memset(out + kept, fill, len - kept);
            } else {
                std::memset(out, fill, len - kept);
                std::memcpy(out + (len - kept), a, kept);
            }
            return;
        }
        case ShiftOp::RotateLeft:
        case ShiftOp::RotateRight: {
            uint64_t r = count % len;
            if (op == ShiftOp::RotateRight) r = (len - r) % len;
            // Rotating left by r: element i comes from i + r.
            std::memcpy(out, a + r, len - r);
            std::memcpy(out + (len - r), a, r);
            return;
        }
    }
}

namespace {

std::optional<Value> resize(const Value& arg, const Value& size, bool is_signed) {
    const auto v = logic_vector(arg);
    if (!v || v->empty() || !size.is_int() || size.int_value() < 1 ||
        size.int_value() > kMaxResize)
        return std::nullopt;
    const uint64_t len = v->size(), n = static_cast<uint64_t>(size.int_value());
    std::vector<uint8_t> out(n);
    const uint8_t sign = (*v)[0];
    // k counts result positions from the right (index k of n - 1 downto 0).
    const int64_t keep = is_signed ? int64_t(std::min(len, n)) - 2 : int64_t(len) - 1;
    for (uint64_t k = 0; k < n; ++k) {
        uint8_t e;
        if (int64_t(k) <= keep) e = (*v)[len - 1 - k];
        else e = is_signed ? sign : uint8_t(L0);
        out[n - 1 - k] = e;
    }
    return array_from_bytes(std::move(out), int64_t(n) - 1, Dir::Downto);
}

std::optional<Value> edge(ExecCtx& ctx, const Value& arg, bool rising) {
    if (!arg.is_signal()) return std::nullopt;
    const SignalRef& s = arg.signal();
    if (s.view || s.parts) return std::nullopt;
    switch (kernel::signal_edge(ctx.kernel, s.id, rising)) {
        case kernel::EdgeAnswer::False: return bool_value(false);
        case kernel::EdgeAnswer::True: return bool_value(true);
        case kernel::EdgeAnswer::DoesNotApply: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

uint8_t logic_table_op(LogicOp op, uint8_t a, uint8_t b) {
    VEXA_CHECK(a <= 8 && b <= 8, "std_ulogic positions");
    const uint8_t r = base_table(op)[a][b];
    return inverted(op) ? kNot[r] : r;
}

std::optional<uint8_t> reduce_logic_vector(LogicOp op, std::span<const uint8_t> v) {
    if (std::all_of(v.begin(), v.end(), is_01)) {
        bool r;
        switch (op) {
            case LogicOp::And:
            case LogicOp::Nand:
                r = std::all_of(v.begin(), v.end(), [](uint8_t b) { return (b & 1) != 0; });
                break;
            case LogicOp::Or:
            case LogicOp::Nor:
                r = std::any_of(v.begin(), v.end(), [](uint8_t b) { return (b & 1) != 0; });
                break;
            default: {
                uint8_t parity = 0;
                for (uint8_t b : v) parity ^= b & 1;
                r = parity != 0;
            }
        }
        return (r != inverted(op)) ? L1 : L0;
    }
    for (uint8_t b : v)
        if (b > 8) return std::nullopt;
    const Table& t = base_table(op);
    uint8_t r = (op == LogicOp::And || op == LogicOp::Nand) ? L1 : L0;
    for (size_t i = v.size(); i-- > 0;) r = t[v[i]][r];
    return inverted(op) ? kNot[r] : r;
}

namespace {

constexpr uint64_t kBytes01 = 0x0202020202020202u;   // every byte '0'
constexpr uint64_t kBytesLow = 0x0101010101010101u;  // bit 0 of every byte
constexpr uint64_t kBytesNot01 = ~0x0505050505050505u;

// The bits of eight elements that are '0', '1', 'L' or 'H' (element 0 the highest bit), or -1.
inline int gather_bits8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if ((w & kBytesNot01) != kBytes01) return -1;
    return static_cast<int>(((w & kBytesLow) * 0x8040201008040201u) >> 56);
}

// The eight elements '0'/'1' of the bits of a byte (bit 7 first).
struct LogicBytes {
    uint64_t of[256];
    constexpr LogicBytes() : of{} {
        for (int v = 0; v < 256; ++v) {
            uint64_t w = 0;
            for (int k = 0; k < 8; ++k)
                w |= uint64_t{static_cast<uint8_t>(L0 | ((v >> (7 - k)) & 1))} << (8 * k);
            of[v] = w;
        }
    }
};
constexpr LogicBytes kLogicBytes;

}  // namespace

namespace {

// pack_logic_bits on at most 64 elements, in a 64-bit word.
std::optional<PackedBits> pack_logic_bits64(std::span<const uint8_t> v, bool is_signed) {
    uint64_t value = 0;
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        const int bits = gather_bits8(v.data() + i);
        if (bits < 0) return std::nullopt;
        value = value << 8 | unsigned(bits);
    }
    for (; i < v.size(); ++i) {
        const uint8_t b = v[i];
        if (!is_01(b)) return std::nullopt;
        value = value << 1 | (b & 1);
    }
    const uint64_t n = v.size();
    __int128 x = value;
    if (is_signed && n >= 1 && (v[0] & 1)) x -= __int128(1) << n;
    return PackedBits{x, n};
}

}  // namespace

std::optional<PackedBits> pack_logic_bits(std::span<const uint8_t> v, bool is_signed) {
    if (v.size() <= 64) return pack_logic_bits64(v, is_signed);
    if (v.size() > kMaxPacked) return std::nullopt;
    __int128 value = 0;
    size_t i = 0;
    for (; i + 8 <= v.size(); i += 8) {
        const int bits = gather_bits8(v.data() + i);
        if (bits < 0) return std::nullopt;
        value = value << 8 | bits;
    }
    for (; i < v.size(); ++i) {
        const uint8_t b = v[i];
        if (!is_01(b)) return std::nullopt;
        value = value << 1 | (b & 1);
    }
    const uint64_t n = v.size();
    if (is_signed && n >= 1 && (v[0] & 1)) value -= __int128(1) << n;
    return PackedBits{value, n};
}

void write_logic_bits(__int128 x, uint64_t n, uint8_t* out) {
    VEXA_CHECK(n <= kMaxPacked, "a packed length");
    if (n <= 64) {
        const auto u = static_cast<uint64_t>(x);
        uint64_t j = 0;
        for (; j < n % 8; ++j) out[j] = ((u >> (n - 1 - j)) & 1) ? L1 : L0;
        for (; j < n; j += 8) std::memcpy(out + j, &kLogicBytes.of[uint8_t(u >> (n - 8 - j))], 8);
        return;
    }
    const unsigned __int128 u = static_cast<unsigned __int128>(x);
    // The leading n % 8 elements one by one, then eight at a time.
    uint64_t j = 0;
    for (; j < n % 8; ++j) out[j] = ((u >> (n - 1 - j)) & 1) ? L1 : L0;
    for (; j < n; j += 8) {
        const auto byte = static_cast<uint8_t>(u >> (n - 8 - j));
        std::memcpy(out + j, &kLogicBytes.of[byte], 8);
    }
}

Value int_to_logic_vector(__int128 x, uint64_t n) {
    uint8_t* out;
    Value v = new_byte_array(n, int64_t(n) - 1, Dir::Downto, out);
    write_logic_bits(x, n, out);
    return v;
}

std::optional<std::pair<__int128, uint64_t>> add_logic_vectors(bool is_signed, bool sub,
                                                               std::span<const uint8_t> a,
                                                               std::span<const uint8_t> b) {
    const auto pa = pack_logic_bits(a, is_signed), pb = pack_logic_bits(b, is_signed);
    if (!pa || !pb || pa->len == 0 || pb->len == 0) return std::nullopt;
    return std::pair{sub ? pa->value - pb->value : pa->value + pb->value,
                     std::max(pa->len, pb->len)};
}

std::optional<std::pair<__int128, uint64_t>> add_logic_vectors(bool is_signed, bool sub,
                                                               std::span<const uint8_t> v,
                                                               int64_t i, bool int_left) {
    const auto p = pack_logic_bits(v, is_signed);
    if (!p || p->len == 0 || !native_int_formal(i, !is_signed) || !fits_bits(i, p->len, is_signed))
        return std::nullopt;
    __int128 r;
    if (!sub) r = p->value + i;
    else r = int_left ? __int128(i) - p->value : p->value - i;
    return std::pair{r, p->len};
}

namespace {

// An operand of the byte kernels: a logic vector, or an integer taken as a vector of any length.
struct ByteOperand {
    std::span<const uint8_t> v;
    int64_t i = 0;
    bool is_int = false;
    uint8_t extension = 0;  // the bits of a group past the vector's left end: 0 or 0xff
};

ByteOperand vector_operand(std::span<const uint8_t> v, bool is_signed) {
    return {v, 0, false, uint8_t(is_signed && (v[0] & 1) ? 0xff : 0)};
}
ByteOperand int_operand(int64_t i) {
    return {{}, i, true, uint8_t(i < 0 ? 0xff : 0)};
}

// The bits of elements 8g to 8g + 7 counted from the right (the highest bit the leftmost), past
// the left end the extension; -1 when one is not '0', '1', 'L' or 'H'.
inline int byte_group(const ByteOperand& x, uint64_t g) {
    if (x.is_int) return g >= 8 ? x.extension : int((uint64_t(x.i) >> (8 * g)) & 0xff);
    const uint64_t len = x.v.size(), lo = 8 * g;
    if (lo + 8 <= len) return gather_bits8(x.v.data() + (len - lo - 8));
    if (lo >= len) return x.extension;
    int bits = x.extension & ~((1 << (len - lo)) - 1);
    for (uint64_t k = lo; k < len; ++k) {
        const uint8_t e = x.v[len - 1 - k];
        if (!is_01(e)) return -1;
        bits |= (e & 1) << (k - lo);
    }
    return bits;
}

// The groups 0 to count - 1 of x + y (y already inverted for a difference), each operand an
// integer (XInt, YInt) or a vector that covers them; false at an element that does not pack.
template <bool XInt, bool YInt>
bool add_covered(const ByteOperand& x, const ByteOperand& y, unsigned invert, unsigned& carry,
                 uint64_t count, uint8_t* out_end) {
    const uint8_t* px = XInt ? nullptr : x.v.data() + x.v.size();
    const uint8_t* py = YInt ? nullptr : y.v.data() + y.v.size();
    for (uint64_t g = 0; g < count; ++g) {
        int gx, gy;
        if constexpr (XInt) gx = g >= 8 ? x.extension : int((uint64_t(x.i) >> (8 * g)) & 0xff);
        else gx = gather_bits8(px -= 8);
        if constexpr (YInt) gy = g >= 8 ? y.extension : int((uint64_t(y.i) >> (8 * g)) & 0xff);
        else gy = gather_bits8(py -= 8);
        if ((gx | gy) < 0) return false;
        const unsigned sum = unsigned(gx) + (unsigned(gy) ^ invert) + carry;
        carry = sum >> 8;
        std::memcpy(out_end -= 8, &kLogicBytes.of[sum & 0xff], 8);
    }
    return true;
}

// The number of x (at most 64 elements, or an integer) in a word, extended past its left end;
// false for an element that is not '0', '1', 'L' or 'H'.
inline bool word_of(const ByteOperand& x, uint64_t& out) {
    if (x.is_int) {
        out = uint64_t(x.i);
        return true;
    }
    const uint8_t* p = x.v.data();
    const size_t m = x.v.size();
    uint64_t v = 0, bad = 0;
    size_t i = 0;
    for (const size_t head = m % 8; i < head; ++i) {
        bad |= !is_01(p[i]);
        v = v << 1 | (p[i] & 1);
    }
    for (; i < m; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        bad |= (w & kBytesNot01) ^ kBytes01;
        v = v << 8 | (((w & kBytesLow) * 0x8040201008040201u) >> 56);
    }
    if (bad != 0) return false;
    if (x.extension != 0 && m < 64) v |= ~uint64_t{0} << m;
    out = v;
    return true;
}

// x + y or x - y over n elements, written to `out` group by group from the right (so `out` may
// be an operand of length n); false at the first element that is not '0', '1', 'L' or 'H'. A
// vector and an integer of up to 64 elements, in one word, which costs less there than groups.
bool add_groups(const ByteOperand& x, const ByteOperand& y, bool sub, uint64_t n, uint8_t* out) {
    if (n <= 64 && (x.is_int || y.is_int)) {
        uint64_t a, b;
        if (!word_of(x, a) || !word_of(y, b)) return false;
        const uint64_t u = sub ? a - b : a + b;
        uint64_t j = 0;
        for (const uint64_t head = n % 8; j < head; ++j) out[j] = ((u >> (n - 1 - j)) & 1) ? L1 : L0;
        for (; j < n; j += 8) std::memcpy(out + j, &kLogicBytes.of[uint8_t(u >> (n - 8 - j))], 8);
        return true;
    }
    unsigned carry = sub ? 1 : 0;
    const unsigned invert = sub ? 0xff : 0;
    // The groups both operands cover, then the rest with extensions and a short leading group.
    uint64_t g = n / 8;
    if (!x.is_int) g = std::min<uint64_t>(g, x.v.size() / 8);
    if (!y.is_int) g = std::min<uint64_t>(g, y.v.size() / 8);
    bool ok;
    if (x.is_int) ok = y.is_int ? add_covered<true, true>(x, y, invert, carry, g, out + n)
                                : add_covered<true, false>(x, y, invert, carry, g, out + n);
    else ok = y.is_int ? add_covered<false, true>(x, y, invert, carry, g, out + n)
                       : add_covered<false, false>(x, y, invert, carry, g, out + n);
    if (!ok) return false;
    for (; 8 * g < n; ++g) {
        const int gx = byte_group(x, g), gy = byte_group(y, g);
        if ((gx | gy) < 0) return false;
        const unsigned sum = unsigned(gx) + (unsigned(gy) ^ invert) + carry;
        carry = sum >> 8;
        const uint64_t end = n - 8 * g;  // the group's elements end before out[end]
        if (end >= 8) {
            std::memcpy(out + end - 8, &kLogicBytes.of[sum & 0xff], 8);
        } else {
            for (uint64_t k = 0; k < end; ++k) out[end - 1 - k] = ((sum >> k) & 1) ? L1 : L0;
        }
    }
    return true;
}

// The order of x and y as n-element numbers (-1, 0, 1); none for an element that is not '0',
// '1', 'L' or 'H' anywhere in either.
std::optional<int> compare_groups(const ByteOperand& x, const ByteOperand& y, bool is_signed, uint64_t n) {
    int order = 0;
    const uint64_t top = (n - 1) / 8;
    // The sign bit flipped turns two's complement into an order of unsigned groups.
    const int flip = is_signed ? 1 << ((n - 1) % 8) : 0;
    const int mask = int((1u << (n - 8 * top)) - 1);
    for (uint64_t g = top + 1; g-- > 0;) {
        int gx = byte_group(x, g), gy = byte_group(y, g);
        if ((gx | gy) < 0) return std::nullopt;
        if (g == top) {
            gx = (gx ^ flip) & mask;
            gy = (gy ^ flip) & mask;
        }
        if (order == 0 && gx != gy) order = gx < gy ? -1 : 1;
    }
    return order;
}

// Whether `i` is a value of `n` elements (unsigned or two's complement).
bool int_fits(int64_t i, uint64_t n, bool is_signed) {
    return n >= 64 || fits_bits(i, n, is_signed);
}

// A relation of two vectors, or of a vector and an integer (compared as numbers: the vector
// extended to 64 elements).
std::optional<Value> compare(NativeKind k, std::span<const Value> args) {
    const bool is_signed = k.tag == NativeKind::CompareS;
    ByteOperand x[2];
    uint64_t n = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        if (k.b1 && k.b2 == i) {
            if (!args[i].is_int()) return std::nullopt;
            // Outside the formal's subtype: the body's range error.
            if (!native_int_formal(args[i].int_value(), !is_signed)) return std::nullopt;
            x[i] = int_operand(args[i].int_value());
            n = std::max<uint64_t>(n, 64);
            continue;
        }
        const auto v = byte_elements(args[i]);
        if (!v || v->empty()) return std::nullopt;
        x[i] = vector_operand(*v, is_signed);
        n = std::max<uint64_t>(n, v->size());
    }
    const std::optional<int> order = compare_groups(x[0], x[1], is_signed, n);
    if (!order) return std::nullopt;
    switch (static_cast<Rel>(k.b3)) {
        case Rel::Eq: return bool_value(*order == 0);
        case Rel::Ne: return bool_value(*order != 0);
        case Rel::Lt: return bool_value(*order < 0);
        case Rel::Le: return bool_value(*order <= 0);
        case Rel::Gt: return bool_value(*order > 0);
        case Rel::Ge: return bool_value(*order >= 0);
    }
    return std::nullopt;
}

// A sum or difference as a new vector of n elements, n - 1 downto 0; none when one declines.
std::optional<Value> sum_value(const ByteOperand& x, const ByteOperand& y, bool sub, uint64_t n) {
    uint8_t* out;
    Value v = new_byte_array(n, int64_t(n) - 1, Dir::Downto, out);
    if (!add_groups(x, y, sub, n, out)) return std::nullopt;
    return v;
}

}  // namespace

bool add_logic_bytes(bool is_signed, bool sub, std::span<const uint8_t> a, std::span<const uint8_t> b,
                     uint8_t* out) {
    if (a.empty() || b.empty()) return false;
    return add_groups(vector_operand(a, is_signed), vector_operand(b, is_signed), sub,
                      std::max(a.size(), b.size()), out);
}

bool add_logic_int_bytes(bool is_signed, bool sub, std::span<const uint8_t> v, int64_t i, bool int_left,
                         uint8_t* out) {
    if (v.empty() || !native_int_formal(i, !is_signed) || !int_fits(i, v.size(), is_signed)) return false;
    const ByteOperand vec = vector_operand(v, is_signed), num = int_operand(i);
    return add_groups(int_left ? num : vec, int_left ? vec : num, sub, v.size(), out);
}

std::optional<double> call_math_real(RealFn fn, double x, bool has_y, double y) {
    (void)has_y;
    (void)y;
    // Only functions whose results are exact, so equal to the package bodies' to the last bit
    // (signed zeros included). The library's transcendental functions round differently from
    // the bodies in the last place now and then, and a native result must never differ.
    double r = 0;
    switch (fn) {
        case RealFn::Ceil: r = std::ceil(x); break;
        case RealFn::Floor: r = std::floor(x); break;
        case RealFn::Round: r = std::round(x); break;
        case RealFn::Trunc: r = std::trunc(x); break;
        case RealFn::Sqrt:
            if (!(x >= 0)) return std::nullopt;
            r = std::sqrt(x);
            break;
        default: return std::nullopt;
    }
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

std::optional<Value> call_native(ExecCtx& ctx, NativeKind k, std::span<const Value> args,
                                 TypeId ret, Frame& frame) {
    const auto need = [&](size_t n) {
        VEXA_CHECK(args.size() >= n, "a native call with too few arguments");
    };
    switch (k.tag) {
        case NativeKind::Logic: {
            need(2);
            const auto a = logic_scalar(args[0]), b = logic_scalar(args[1]);
            if (!a || !b) return std::nullopt;
            return Value::of_int(logic_table_op(static_cast<LogicOp>(k.b1), *a, *b));
        }
        case NativeKind::LogicV: {
            need(2);
            const auto a = logic_vector(args[0]), b = logic_vector(args[1]);
            if (!a || !b || a->size() != b->size()) return std::nullopt;
            const LogicOp op = static_cast<LogicOp>(k.b1);
            std::vector<uint8_t> out(a->size());
            for (size_t i = 0; i < out.size(); ++i) out[i] = logic_table_op(op, (*a)[i], (*b)[i]);
            return array_from_bytes(std::move(out), 1, Dir::To);
        }
        case NativeKind::ReduceV: {
            need(1);
            const auto a = logic_vector(args[0]);
            if (!a) return std::nullopt;
            return Value::of_int(*reduce_logic_vector(static_cast<LogicOp>(k.b1), *a));
        }
        case NativeKind::Not: {
            need(1);
            const auto a = logic_scalar(args[0]);
            if (!a) return std::nullopt;
            return Value::of_int(kNot[*a]);
        }
        case NativeKind::NotV:
        case NativeKind::ConvertV: {
            need(1);
            const auto a = logic_vector(args[0]);
            if (!a) return std::nullopt;
            const uint8_t* t = k.tag == NativeKind::NotV ? kNot : subset_table(k.b1);
            std::vector<uint8_t> out(a->size());
            for (size_t i = 0; i < out.size(); ++i) out[i] = t[(*a)[i]];
            return array_from_bytes(std::move(out), 1, Dir::To);
        }
        case NativeKind::Convert: {
            need(1);
            const auto a = logic_scalar(args[0]);
            if (!a) return std::nullopt;
            return Value::of_int(subset_table(k.b1)[*a]);
        }
        case NativeKind::RisingEdge:
        case NativeKind::FallingEdge:
            need(1);
            return edge(ctx, args[0], k.tag == NativeKind::RisingEdge);
        case NativeKind::ToIntegerU:
        case NativeKind::ToIntegerS:
            need(1);
            return to_integer(ctx, args[0], k.tag == NativeKind::ToIntegerS, ret, frame);
        case NativeKind::ToUnsigned:
        case NativeKind::ToSigned: {
            need(2);
            if (!args[0].is_int() || !args[1].is_int()) return std::nullopt;
            const int64_t value = args[0].int_value(), size = args[1].int_value();
            if (size < 1 || size > kMaxResize) return std::nullopt;
            if (!native_int_formal(value, k.tag == NativeKind::ToUnsigned)) return std::nullopt;
            if (!int_fits(value, uint64_t(size), k.tag == NativeKind::ToSigned))
                return std::nullopt;
            return sum_value(int_operand(value), int_operand(0), false, uint64_t(size));
        }
        case NativeKind::ResizeU:
        case NativeKind::ResizeS:
            need(2);
            return resize(args[0], args[1], k.tag == NativeKind::ResizeS);
        case NativeKind::AddV: {
            need(2);
            // Packing refuses every element but '0', '1', 'L' and 'H' itself.
            const auto a = byte_elements(args[0]), b = byte_elements(args[1]);
            if (!a || !b || a->empty() || b->empty()) return std::nullopt;
            return sum_value(vector_operand(*a, k.b1), vector_operand(*b, k.b1), k.b2,
                             std::max(a->size(), b->size()));
        }
        case NativeKind::AddI: {
            need(2);
            const bool int_left = k.b3;
            const Value& i = args[int_left ? 0 : 1];
            const auto v = byte_elements(args[int_left ? 1 : 0]);
            if (!i.is_int() || !v || v->empty()) return std::nullopt;
            const bool is_signed = k.b1;
            const int64_t n = i.int_value();
            if (!native_int_formal(n, !is_signed) || !int_fits(n, v->size(), is_signed))
                return std::nullopt;
            const ByteOperand vec = vector_operand(*v, is_signed), num = int_operand(n);
            return sum_value(int_left ? num : vec, int_left ? vec : num, k.b2, v->size());
        }
        case NativeKind::Shift: {
            need(2);
            const auto v = logic_vector(args[0]);
            if (!v || v->empty() || !args[1].is_int()) return std::nullopt;
            const int64_t count = args[1].int_value();
            // b3: 0 for a NATURAL count, else one more than the way of a negative count.
            if (!native_int_formal(count, k.b3 == 0)) return std::nullopt;
            const auto op = static_cast<ShiftOp>(count < 0 ? k.b3 - 1 : k.b1);
            // numeric_std takes a count of INTEGER'low as INTEGER'high elements the other way;
            // std_logic_1164 rotates by its value modulo the length.
            const uint64_t n = count == INT32_MIN && k.b2 != 2 ? uint64_t(INT32_MAX)
                                                               : uint64_t(std::abs(count));
            std::vector<uint8_t> out(v->size());
            shift_logic_bytes(op, *v, n, out.data());
            // numeric_std gives 'length - 1 downto 0, std_logic_1164 1 to 'length.
            if (k.b2 == 2) return array_from_bytes(std::move(out), 1, Dir::To);
            return array_from_bytes(std::move(out), int64_t(v->size()) - 1, Dir::Downto);
        }
        case NativeKind::CompareU:
        case NativeKind::CompareS:
            need(2);
            return compare(k, args);
        case NativeKind::Real: {
            need(1);
            const RealFn fn = static_cast<RealFn>(k.b1);
            double x;
            if (args[0].is_real()) x = args[0].real_value();
            else if (fn == RealFn::PowInt && args[0].is_int()) x = double(args[0].int_value());
            else return std::nullopt;
            const bool has_y = args.size() >= 2 && args[1].is_real();
            const auto r = call_math_real(fn, x, has_y, has_y ? args[1].real_value() : 0.0);
            if (!r) return std::nullopt;
            return Value::of_real(*r);
        }
        default: return std::nullopt;
    }
}

}  // namespace vexa::sim
