#pragma once
// Direct code: shifts and rotations of byte arrays by counts known only at run time, and the two
// finishing passes that drop the position marks and arena releases compiled code does not need.

#include <cstdint>
#include <optional>
#include <span>

#include "jit/ir.h"
#include "sim/jit/bytes.h"

namespace vexa::sim {

namespace lx {
struct Binary;
}  // namespace lx

// `v sll k`, `srl`, `sla`, `sra`, `rol` and `ror` of a byte array, the count any integer
// expression compiled code computes: a negative count shifts the other way, a count past the
// length vacates every element, a null array gives itself. Vacated elements of `sll`/`srl` take
// the element type's first value, those of `sla` the rightmost element, those of `sra` the
// leftmost. None when the operands are not translated or the element subtype is constrained.
std::optional<ByteValue> shift_bytes(BytesHost& h, const lx::Binary& x);

// Whether instruction `i` reads the position the last `Pos` set (it can fail or leave).
bool reads_position(const jit::JitInst& i);

// Removes every `Pos` whose position nothing reads before the next `Pos` on any path (each
// terminator but `Jump` and `Branch` reads it).
void drop_position_marks(jit::JitFunc& f);

// Removes every `Release` of a word m met where the byte arena is known to be at m's mark
// already. `entries` are the blocks entered from outside (the arena state open there), besides
// the function's entry block.
void drop_releases(jit::JitFunc& f, std::span<const uint32_t> entries);

}  // namespace vexa::sim
