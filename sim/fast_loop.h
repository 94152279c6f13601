#pragma once
// Integer programs and fast loops: the translation of integer expressions into `Prog`s, the
// rewrite of expressions into `Prog` nodes, the fast form of for-loop bodies, and the run side
// of both (`run_int_prog`, `prepare_fast_targets`, `run_fast_loop`).
//
// A program or a fast body never reports an error of its own: whatever it cannot do it
// declines or hands over, and the ordinary evaluation or statement code does it again.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/adt.h"
#include "sim/code.h"

namespace vexa::sim {

struct ExecCtx;
struct Frame;

// ---------------------------------------------------------------------------------------------
// Building

// One attempt at a program: the instructions so far and the next free register. With `reals`
// (fast loop bodies) REAL sub-expressions compile too: slots, constants, arithmetic,
// comparisons and conversions of integers to REAL.
struct IntProgBuilder {
    const sema::Db& db;
    std::vector<ProgOp> code;
    uint8_t next = 0;
    bool reals = false;
};
inline constexpr uint8_t kProgRegisters = 16;

// Appends the instructions of `e` to the builder: the register of its value, or none when some
// node of it has no instruction or the registers run out.
std::optional<uint8_t> compile_int_prog(IntProgBuilder& b, const Lx& e);
// The size of `e` as far as a program may replace it: Binary, ShortCircuit and Index count
// their children, every other node counts 1.
uint64_t count_expr_nodes(const Lx& e);
// One statement of a loop body in fast form (Slow when it has none).
FastStmt convert_fast_stmt(FastLoopBuilder& b, const sema::SeqStmt& s);
// The program of an expression of the loop body, recording the arrays it reads; a REAL result
// only with `real_result` (the value of a REAL target).
std::optional<Prog> fast_expr(FastLoopBuilder& b, ExprId e, bool real_result = false);

// ---------------------------------------------------------------------------------------------
// Running

// The value of a program over the frame's slots and the running process's rows (`rows`, empty
// outside a process: a program reading a row then declines); none when it declines.
std::optional<int64_t> run_int_prog(const Prog& p, const Frame& frame,
                                    std::span<const Value> rows = {});
// The same with slot i holding `args[i]` and no other slot: none for any other read.
std::optional<int64_t> run_int_prog_on(const Prog& p, std::span<const int64_t> args);

// Array queries on a value as a slot holds it, looking through a reference to a local slot.
std::optional<int64_t> element_int_at(const Value& v, int64_t index);
std::optional<int64_t> element_int_at_pos(const Value& v, uint64_t pos);
// `which`: 0 LEFT, 1 RIGHT, 2 HIGH, 3 LOW, 4 LENGTH; none for an empty array.
std::optional<int64_t> array_attribute(const Value& v, uint8_t which);

// The (low, high) bounds of each target's subtype; none when the loop cannot run fast now. A
// REAL target has its bounds in `real_low`, `real_high`.
struct TargetBounds {
    int64_t low = 0;
    int64_t high = 0;
    bool real = false;
    double real_low = 0;
    double real_high = 0;
};
using FastBounds = platform::SmallVec<TargetBounds, 8>;
std::expected<std::optional<FastBounds>, std::string> prepare_fast_targets(ExecCtx& ctx,
                                                                           const FastLoop& loop,
                                                                           Frame& frame);

// How a fast run ended.
struct FastOutcome {
    enum class Kind : uint8_t { Finished = 0, HandOver = 1, Return = 2 };
    Kind kind = Kind::Finished;
    uint64_t at = 0;    // HandOver: the operation the ordinary code resumes at
    int64_t value = 0;  // Return
};
// The work (in operations) after which a fast run hands over to the loop's next statement.
inline constexpr uint64_t kFastRunWork = 65536;
// Runs the iterations from `first` to the last value of the loop's state, counting their work in
// the interpreter's `step_work`.
std::expected<FastOutcome, std::string> run_fast_loop(ExecCtx& ctx, const FastLoop& loop,
                                                      Frame& frame, const FastBounds& bounds,
                                                      int64_t first);

}  // namespace vexa::sim
