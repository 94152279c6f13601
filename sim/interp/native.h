#pragma once
// Native implementations of the most used subprograms of the IEEE packages std_logic_1164,
// numeric_std and math_real: which one applies to a declaration (`select_native`), and the
// kernels that compute the ordinary cases directly on argument values (`call_native`). A kernel
// declines whatever it does not cover (metavalues, null or long vectors, integers that do not
// fit), and the caller then runs the package's VHDL body, which keeps every warning.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "sim/value.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;

enum class LogicOp : uint8_t { And = 0, Or = 1, Xor = 2, Nand = 3, Nor = 4, Xnor = 5 };
enum class LogicSubset : uint8_t { X01 = 0, X01Z = 1, UX01 = 2 };
// The shifts and rotations of numeric_std by the way elements move and what enters.
enum class ShiftOp : uint8_t { Left = 0, Right = 1, RightSign = 2, RotateLeft = 3, RotateRight = 4 };
enum class Rel : uint8_t { Eq = 0, Ne = 1, Lt = 2, Le = 3, Gt = 4, Ge = 5 };
enum class RealFn : uint8_t {
    Ceil = 0, Floor, Round, Trunc, Sqrt, Cbrt, Exp, Ln, Log2, Log10, LogBase, Pow, PowInt,
    Sin, Cos, Tan, Arcsin, Arccos, Arctan, Arctan2, Sinh, Cosh, Tanh, Arcsinh, Arccosh, Arctanh,
};

// Which native implementation applies: a tag byte and up to three field bytes, kept as one
// 32-bit word (tag in the low byte) by the callers' caches.
struct NativeKind {
    enum Tag : uint8_t {
        CompareU = 0,  // Compare on UNSIGNED operands
        CompareS = 1,  // Compare on SIGNED operands
        Logic = 2,     // LogicOp on two std_ulogic
        LogicV = 3,    // LogicOp on two std_ulogic_vector
        ReduceV = 4,   // LogicOp reduction of one std_ulogic_vector
        Not = 5,
        NotV = 6,
        Convert = 7,   // LogicSubset on std_ulogic
        ConvertV = 8,  // LogicSubset on std_ulogic_vector
        RisingEdge = 9,
        FallingEdge = 10,
        ToIntegerU = 11,
        ToIntegerS = 12,
        ToUnsigned = 13,
        ToSigned = 14,
        ResizeU = 15,
        ResizeS = 16,
        AddV = 17,  // fields: signed, sub
        AddI = 18,  // fields: signed, sub, int_left
        Shift = 19,  // fields: ShiftOp, of (0 unsigned, 1 signed, 2 std_ulogic_vector), 0 or
                     // 1 + the ShiftOp of a negative INTEGER count
        Real = 20,  // RealFn
        None = 255,
    };
    uint8_t tag = None;
    // Logic*, ReduceV: LogicOp; Convert*: LogicSubset; Real: RealFn; AddV/AddI: signed;
    // Compare: 1 when one operand is an integer.
    uint8_t b1 = 0;
    // AddV/AddI: sub; Compare: the integer's argument position.
    uint8_t b2 = 0;
    // AddI: int_left; Compare: Rel.
    uint8_t b3 = 0;

    uint32_t word() const { return tag | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24; }
    static NativeKind from_word(uint32_t w) {
        return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
    }
    bool is_compare() const { return tag <= CompareS; }
    friend bool operator==(const NativeKind&, const NativeKind&) = default;
};

// The debug form the log prints: "Logic(And)", "AddV { signed: false, sub: true }",
// "Compare { rel: Lt, signed: false, int: Some(0) }".
std::string native_kind_text(NativeKind k);

// ---------------------------------------------------------------------------------------------
// Selection

// The native implementation of `d`, declared in IEEE package `package` (lower case), or none.
// With `VEXA_NATIVE_LOG` set (looked up at each call), writes "[native] {package}.{signature}" and, when a kind is
// chosen, "[native]   -> Some({kind})" to standard error.
std::optional<NativeKind> select_native(const sema::Db& db, std::string_view package,
                                        sema::DeclId d);
// The piece of a signature text (a word and the separators after it) with "signed",
// "unsigned" and "std_logic_vector" replaced by their unresolved names.
std::string canonical_type_word(std::string_view piece);
// "and" ... "xnor" (operator symbols, with their double quotes), else none.
std::optional<LogicOp> logic_op_from_name(std::string_view name);
// A math_real function by name and whether it has two REAL parameters.
std::optional<RealFn> real_fn_from_name(std::string_view name, bool two);

// ---------------------------------------------------------------------------------------------
// Kernels. std_ulogic values are positions: U 0, X 1, '0' 2, '1' 3, Z 4, W 5, L 6, H 7, '-' 8.

// A call of a function of kind `k` on `args` (in parameter order; `ret` the return subtype):
// the result, or none when the native implementation declines.
std::optional<Value> call_native(ExecCtx& ctx, NativeKind k, std::span<const Value> args,
                                 sema::TypeId ret, Frame& frame);

// The std_logic_1164 table entry of `op` for positions `a` (row) and `b`.
uint8_t logic_table_op(LogicOp op, uint8_t a, uint8_t b);
// The reduction of `v` by `op`; none when an element is above 8.
std::optional<uint8_t> reduce_logic_vector(LogicOp op, std::span<const uint8_t> v);

// Whether the kernels take `v` as the actual of a NATURAL (`natural`) or INTEGER formal. Every
// INTEGER holds 32 bits; a value beyond them is left to the body, whose parameter check reports
// it out of the formal's subtype (or takes it where INTEGER is wider).
constexpr bool native_int_formal(int64_t v, bool natural) {
    return v >= (natural ? 0 : -2147483648LL) && v <= 2147483647LL;
}

struct PackedBits {
    __int128 value = 0;
    uint64_t len = 0;
};
// The number a vector of '0', '1', 'L' and 'H' stands for, leftmost element most significant;
// none for another element or more than 120 elements.
std::optional<PackedBits> pack_logic_bits(std::span<const uint8_t> v, bool is_signed);
// `n` (at most 120) elements of the two's complement of `x`, range n - 1 downto 0.
Value int_to_logic_vector(__int128 x, uint64_t n);
// The same elements written to `out`.
void write_logic_bits(__int128 x, uint64_t n, uint8_t* out);
// The sum or difference of two vectors, wrapped to the longer length; none when one does not
// pack or is null. The result and its width.
std::optional<std::pair<__int128, uint64_t>> add_logic_vectors(bool is_signed, bool sub,
                                                               std::span<const uint8_t> a,
                                                               std::span<const uint8_t> b);
// The same with an integer operand (`int_left`: the integer is the left operand), which must
// fit in the vector's length and be a NATURAL (unsigned) or 32-bit INTEGER (signed).
std::optional<std::pair<__int128, uint64_t>> add_logic_vectors(bool is_signed, bool sub,
                                                               std::span<const uint8_t> v,
                                                               int64_t i, bool int_left);
// The sum or difference of two vectors of '0', '1', 'L' and 'H' written to `out` (the longer
// length, leftmost element most significant, the shorter operand extended); false for a null
// operand or another element (`out` may then hold some groups already: it is written from the
// right, so it may be an operand of the longer length only when nothing else reads it after a
// decline).
bool add_logic_bytes(bool is_signed, bool sub, std::span<const uint8_t> a, std::span<const uint8_t> b,
                     uint8_t* out);
// The same with an integer operand (`int_left`: the integer is the left operand), written in the
// vector's length; false where add_logic_vectors gives none. Up to 64 elements `out` is written
// only when it succeeds.
bool add_logic_int_bytes(bool is_signed, bool sub, std::span<const uint8_t> v, int64_t i, bool int_left,
                         uint8_t* out);
// `arg` shifted or rotated by `count` (at least 0) elements as numeric_std does it, into `out`
// (as long as `arg`, leftmost element first): elements move as they are, '0' (or the leftmost
// element, for RightSign) enters.
void shift_logic_bytes(ShiftOp op, std::span<const uint8_t> arg, uint64_t count, uint8_t* out);
// A math_real function of `x` (and `y`); none outside its domain, for a result that is not
// finite, and for every function whose result is not exact (those run their VHDL bodies).
std::optional<double> call_math_real(RealFn fn, double x, bool has_y, double y);

}  // namespace vexa::sim
