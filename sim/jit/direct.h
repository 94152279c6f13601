#pragma once
// Direct code: shifts and rotations of byte arrays by counts known only at run time, the two
// finishing passes that drop the position marks and arena releases compiled code does not need,
// and the reasons a procedure call in a subprogram's direct form is not a direct call.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "jit/ir.h"
#include "sim/jit/bytes.h"
#include "vhdl-sema/ids.h"
#include "vhdl-sema/predef_op.h"

namespace vexa::sim {

struct ExecCtx;
namespace lx {
struct Binary;
struct Call;
}  // namespace lx
namespace op {
struct Call;
}  // namespace op

// `v sll k`, `srl`, `sla`, `sra`, `rol` and `ror` of a byte array, the count any integer
// expression compiled code computes: a negative count shifts the other way, a count past the
// length vacates every element, a null array gives itself. Vacated elements of `sll`/`srl` take
// the element type's first value, those of `sla` the rightmost element, those of `sra` the
// leftmost. None when the operands are not translated or the element subtype is constrained.
std::optional<ByteValue> shift_bytes(BytesHost& h, const lx::Binary& x);
// The same shift of the bytes of `v` by the count in variable `count`; vacated elements of
// `sll`/`srl` take `fill` when given.
std::optional<ByteValue> shift_value_bytes(BytesHost& h, const ByteValue& v, uint32_t count, sema::PredefOp op,
                                           std::optional<int64_t> fill);

// Whether instruction `i` reads the position the last `Pos` set (it can fail or leave).
bool reads_position(const jit::JitInst& i);

// Removes every `Pos` whose position nothing reads before the next `Pos` on any path (each
// terminator but `Jump` and `Branch` reads it).
void drop_position_marks(jit::JitFunc& f);

// Removes every `Release` of a word m met where the byte arena is known to be at m's mark
// already. `entries` are the blocks entered from outside (the arena state open there), besides
// the function's entry block.
void drop_releases(jit::JitFunc& f, std::span<const uint32_t> entries);

// Why procedure call `call` in the direct form of a subprogram declared in region `own` cannot
// be a direct call, in the words `VEXA_JIT_WHY` gives after "a call of {}: " (a parameter by
// its position from 0); none when its parameters and callee allow one.
// `object`: the caller is a method, holding its object for a method of the same object.
std::optional<std::string> direct_call_refusal(ExecCtx& ctx, const op::Call& call, std::optional<sema::RegionId> own,
                                               bool object = false);

// Why a call of function `call` (its result wanted as a word) in the direct form of a
// subprogram, pure when `pure_caller`, cannot be a direct call, in the words `VEXA_JIT_WHY`
// gives after "a call of {}: "; none when nothing in its callee's signature refuses it.
std::optional<std::string> function_call_refusal(ExecCtx& ctx, const lx::Call& call, bool pure_caller,
                                                 bool object = false);

}  // namespace vexa::sim
