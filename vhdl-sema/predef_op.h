#pragma once
// The operations of implicit (predefined) subprograms, apart from the rest of the database so
// that the run time's operators can switch on them without the analysed records.

#include <cstdint>

namespace vexa::sema {

// The operation an implicit (predefined) subprogram performs.
// clang-format off
enum class PredefOp : uint8_t {
    Eq = 0, Ne, Lt, Le, Gt, Ge,
    And = 6, Or, Nand, Nor, Xor, Xnor, Not,
    Add = 13, Sub, Mul, Div, Mod, Rem,
    Pow = 19,
    Neg = 20, Pos, Abs,
    Concat = 23,
    Sll = 24, Srl, Sla, Sra, Rol, Ror,
    MatchEq = 30, MatchNe, MatchLt, MatchLe, MatchGt, MatchGe,
    Condition = 36,
    Minimum = 37, Maximum,
    ToString = 39,
    Now = 40,
    Native = 41,
};
// clang-format on
inline constexpr int kPredefOpCount = 42;

}  // namespace vexa::sema
