#pragma once
// The compile policy of subprograms (which unit, when, compiled how), as the entries from
// interpreter frames use it.
#include "sim/jit/translate/support.h"

namespace vexa::sim {

// The name a subprogram unit is traced by.
std::string unit_name(const sema::Db& db, const Code& code);
// Whether the unit of `callee` has code to enter now: counting the call toward compiling it when
// `count` (a skip-listed unit is refused at its first), compiling it when hot, taking a result
// of the background thread.
// While the unit counts, `work` (when given) is set to its work counter.
bool unit_ready(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool count,
                uint64_t** work = nullptr, bool interpreted = false);
// The interpreter's call of a function returning a byte array whose direct form serves compiled
// callers: its frame form (`JitUnits::byte_frames`), translated once the function is `hot` (or
// after the calls that make a unit hot), is entered on the callee's frame when its code is ready.
void enter_byte_frame(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool hot);

}  // namespace vexa::sim
