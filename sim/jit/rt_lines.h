#pragma once
// LINE parameters of a procedure's direct form, held in words (the access key, negative for
// null). What its WRITE and DEALLOCATE change is logged from the mark the entry takes: a give-up
// puts the LINEs back as the call found them (the interpreter then makes the call again), the
// return keeps the changes and frees the objects the code deallocated.

#include <cstdint>

namespace vexa::jit {
struct RtContext;
struct RuntimeSymbols;
}

namespace vexa::sim {

// Adds the logged LINE functions to the table of operations with their own function.
void add_line_log_rows(jit::RuntimeSymbols& s);

}  // namespace vexa::sim

// A mark of the log (bit 63 set, the marks open before it).
extern "C" uint64_t vexa_rt_line_mark(vexa::jit::RtContext* ctx, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept;
// Puts back what was logged after `mark`: old texts restored, new objects freed, deferred frees
// dropped.
extern "C" uint64_t vexa_rt_line_back(vexa::jit::RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t,
                                      uint64_t, uint64_t) noexcept;
// Keeps what was logged after `mark`; the outermost mark also makes the deferred frees.
extern "C" uint64_t vexa_rt_line_keep(vexa::jit::RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t,
                                      uint64_t, uint64_t) noexcept;
// WRITE of the `len` bytes at `src` to LINE `line` (justified and in a field as the words say);
// the LINE's word afterwards. A LINE whose object is gone leaves to the interpreter.
extern "C" uint64_t vexa_rt_line_append(vexa::jit::RtContext* ctx, uint64_t line, uint64_t src, uint64_t len,
                                        uint64_t justified, uint64_t width, uint64_t) noexcept;
// DEALLOCATE of LINE `line`: the null word. An object the call found is freed at the return.
extern "C" uint64_t vexa_rt_line_drop(vexa::jit::RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t,
                                      uint64_t, uint64_t) noexcept;
// The element of LINE `line` at index `index` (by the string's own bounds); a null LINE or an
// index outside them leaves to the interpreter, which reports it.
extern "C" uint64_t vexa_rt_line_byte(vexa::jit::RtContext* ctx, uint64_t line, uint64_t index, uint64_t,
                                      uint64_t, uint64_t, uint64_t) noexcept;
