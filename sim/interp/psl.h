#pragma once
// Checking of lowered PSL directives during a run: the interpreter's table of directive states,
// one activation of a directive, the end-of-run finalisation, the values of the built-in calls,
// and what std.env asks of the states.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace vexa::kernel {
struct KernelState;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Interp;
struct LPsl;
class Value;

// One activation of the directive in the frame's instance, its state kept in the interpreter's
// table under (directive, instance scope).
std::expected<void, std::string> exec_psl_op(ExecCtx& ctx, const LPsl& directive, Frame& frame);

// The value of a label's or declaration's `'event` (true when its object holds the current
// cycle: an attempt ended in this cycle) and of a label's `'signal` read beside its "now" object
// (the status written in this cycle when there is one, else the signal's value).
std::expected<Value, std::string> psl_attribute_value(ExecCtx& ctx, bool signal,
                                                      const std::optional<Value>& object,
                                                      const std::optional<Value>& now);

// The source position of the directive statement.
uint32_t psl_directive_pos(const LPsl& directive);

// Once per run, whatever ended it: each pending obligation that may not stay open when the run
// ends fails, with one report per attempt stamped `time` and `delta`. Later calls do nothing.
void finish_psl_run(kernel::KernelState& kernel, Interp& interp, uint64_t time, uint32_t delta);

// Every value the states hold (histories, for the access-heap collection).
void for_each_psl_value(const Interp& interp, const std::function<void(const Value&)>& visit);

// std.env's questions over the table.
bool psl_assert_failed(const Interp& interp);
bool psl_is_covered(const Interp& interp);
bool psl_is_assert_covered(const Interp& interp);
void clear_psl_counts(Interp& interp);

// The seed of a directive's `nondet` draws: FNV-1a of the process name, then of `pos` in
// little-endian order.
uint64_t psl_seed(std::string_view process_name, uint32_t pos);
// The next draw below `total` (not 0), advancing `state` (SplitMix64).
uint64_t psl_draw(uint64_t& state, uint64_t total);
// Run-time value equality of `stable`: same variants, array bounds and directions compared.
bool psl_value_same(const Value& a, const Value& b);

}  // namespace vexa::sim
