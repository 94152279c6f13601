#pragma once
// Compact integer programs: straight-line instructions over 16 registers that stand in for an
// integer sub-expression (`Prog`, `ProgOp`, `ProgBinOp`). In the bodies of fast loops a register
// may hold a REAL value by its bits, written and read by the real instructions alone.

#include <cstdint>
#include <variant>
#include <vector>

#include "vhdl-sema/ids.h"

namespace vexa::sim {

class DebugWriter;

// Arithmetic (an overflow or a zero divisor makes the program yield nothing), comparisons
// (1 or 0) and logical operations on zero and non-zero operands (1 or 0); then the same
// arithmetic and comparisons of REAL operands (a result that is not finite or a zero divisor
// yields nothing).
enum class ProgBinOp : uint8_t {
    Add = 0, Sub, Mul, Div, Mod, Rem,
    Eq = 6, Ne, Lt, Le, Gt, Ge,
    And = 12, Or, Nand, Nor,
    RAdd = 16, RSub, RMul, RDiv,
    REq = 20, RNe, RLt, RLe, RGt, RGe,
};
inline constexpr uint8_t kProgBinOps = 26;

// One instruction; every instruction writes register `dst`.
namespace prog {
struct Const {
    uint8_t dst = 0;
    int64_t v = 0;
};
struct Slot {
    uint8_t dst = 0;
    uint32_t slot = 0;
};
struct Elem {
    uint8_t dst = 0;
    uint32_t slot = 0;
    uint8_t idx = 0;
};
struct AliasElem {
    uint8_t dst = 0;
    uint32_t slot = 0;
    sema::DeclId alias;
    uint8_t idx = 0;
};
struct Bin {
    ProgBinOp op = ProgBinOp::Add;
    uint8_t dst = 0;
    uint8_t a = 0;
    uint8_t b = 0;
};
// `which`: 0 left, 1 right, 2 high, 3 low, 4 length.
struct Bound {
    uint8_t dst = 0;
    uint32_t slot = 0;
    uint8_t which = 0;
};
// The running process's row `row` (a generate parameter or a constant of its iteration).
struct Row {
    uint8_t dst = 0;
    uint32_t row = 0;
};
// The bits of the REAL value a slot holds.
struct RealSlot {
    uint8_t dst = 0;
    uint32_t slot = 0;
};
// The integer in register `a` converted to REAL.
struct ToReal {
    uint8_t dst = 0;
    uint8_t a = 0;
};
}  // namespace prog

using ProgOp = std::variant<prog::Const, prog::Slot, prog::Elem, prog::AliasElem, prog::Bin,
                            prog::Bound, prog::Row, prog::RealSlot, prog::ToReal>;

// One instruction in the form a program runs: a constant operand folded into the operation
// that reads it (`kind` numbers the forms, see fast_loop_run.cpp).
struct ProgCell {
    uint8_t kind = 0;
    uint8_t dst = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    uint32_t slot = 0;  // a slot, or the position in `code` of an instruction run as it is
    int64_t k = 0;      // a constant
};

// The instructions, run in order, and the register that holds the result. `cells` is the run
// form of `code` that `make_prog` adds; a program without it is converted at each run.
struct Prog {
    std::vector<ProgOp> code;
    uint8_t result = 0;
    std::vector<ProgCell> cells;
};

// The program of `code` with its run form.
Prog make_prog(std::vector<ProgOp> code, uint8_t result);

void format_debug(DebugWriter& w, ProgBinOp op);
void format_debug(DebugWriter& w, const ProgOp& op);
void format_debug(DebugWriter& w, const Prog& p);

}  // namespace vexa::sim
