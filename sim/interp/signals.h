#pragma once
// Signals in the interpreter: reads of the kernel's byte images into values ('EVENT and
// 'LAST_VALUE among them), the bounds of whole array signals, the body of resolution callbacks,
// assignment targets, waveforms and drives through the running process's drivers, force and
// release, and expressions that denote a signal rather than its value (signal parameters,
// attribute prefixes, the static targets elaboration derives drivers from).

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kernel/driver.h"
#include "platform/adt.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/interp/signal_caches.h"
#include "sim/signal_ref.h"

namespace vexa::sim {

// ---------------------------------------------------------------------------------------------
// Reads

// A concatenation whose every part is an element or slice of a one-dimensional logic array
// signal, its indexes read without effects: the result straight from the kernel images, or the
// error of its bounds; none when a part is anything else or lies outside its signal.
std::optional<EvalResult> concat_signal_parts(ExecCtx& ctx,
                                              std::span<const std::pair<Lx, bool>> parts,
                                              TypeId ty, Frame& frame);

// The part of a signal (a reference of one kernel signal) that `places` select, decoded from
// the kernel's image alone: the time is that of the part, not of the signal. None when the
// reference or the places do not allow it (a composite of several signals, a selection that
// does not fit, a null slice, no value yet): the caller then reads the whole signal.
std::optional<Value> read_signal_part(ExecCtx& ctx, const SignalRef& r,
                                      std::span<const Place> places);
// The current value of a signal or of a part of one. During elaboration (no layouts) a whole
// reference gives its shape; any other fails with "a signal has no value during elaboration".
EvalResult read_signal(ExecCtx& ctx, const SignalRef& r);
// The value before the signal's last event ('LAST_VALUE).
EvalResult read_signal_alt_buffer(ExecCtx& ctx, const SignalRef& r);
// 'EVENT: whether the signal (or the part the reference covers) had an event in this cycle.
bool signal_event(ExecCtx& ctx, const SignalRef& r);
// The value of one leaf reference from a byte image of its signal in the representation.
Value decode_signal_value(const Interp& interp, const SignalRef& r, kernel::SignalRepr repr,
                          std::span<const uint8_t> image);

// The signal a signal attribute applies to: an implicit signal for a prefix that is itself
// 'STABLE, 'QUIET, 'TRANSACTION or 'DELAYED, else the signal the prefix denotes; "this attribute
// needs a signal" when it denotes none.
std::expected<Rc<SignalRef>, std::string> eval_signal_attr_prefix(ExecCtx& ctx, const Lx& prefix,
                                                                 Frame& frame);
// The value standing for an array attribute's prefix when the prefix is a signal (its shape with
// the reference's bounds, the signal is not read); none when the prefix is no signal. Names'
// `eval_attribute_prefix` falls back to the prefix's value on none.
std::expected<std::optional<Value>, std::string> signal_prefix_shape(ExecCtx& ctx,
                                                                     const Lx& prefix,
                                                                     Frame& frame);

// A signal value seen through the array subtype `ty` of an alias or an external name: the same
// scalars under the subtype's bounds (a length mismatch is an error). Anything else, and a
// signal made of several signals, comes back unchanged.
EvalResult signal_in_subtype(ExecCtx& ctx, Value v, TypeId ty, Frame& frame);

// The index bounds of a whole array signal for its own type; none for a part, a composite of
// several signals or another type. Cached per (signal, type).
std::expected<std::optional<SignalBounds>, std::string> signal_array_bounds(ExecCtx& ctx,
                                                                           const SignalRef& r,
                                                                           TypeId ty,
                                                                           Frame& frame);

// ---------------------------------------------------------------------------------------------
// Resolution callback

// What the resolution callback of one resolved signal holds.
struct ResolutionCallback {
    Value shape;  // a value shaped like the signal's (its initial value)
    kernel::SignalRepr repr;
    Rc<Interp> interp;
    int64_t left = 0;
    TypeId ty{};
    Dir dir = Dir::To;
    bool elementwise = false;
    // Resolves the decoded driving values, in driver order (element by element when
    // `elementwise`): the resolution function's run.
    std::function<EvalResult(std::span<const Value>)> resolve;
    // The decoded driving values of the last call, kept for their storage.
    mutable std::vector<Value> decoded;
};

// The body of a resolution callback: the drivers' images decoded, resolved and encoded into the
// signal's representation; an error text becomes the kernel's resolution error.
std::expected<kernel::ValueBuf, std::string> kernel_value_to_value(
    const ResolutionCallback& cb, std::span<const kernel::ValueBuf> drivers);
// One driver's image decoded as the callback decodes it.
Value decode_driving_value(const ResolutionCallback& cb, std::span<const uint8_t> image);

// ---------------------------------------------------------------------------------------------
// Assignment

// What an assignment target evaluates to: a signal reference and the places still to apply.
struct SignalTarget {
    Rc<SignalRef> ref;
    PlaceList places;
};

// The target of a signal assignment, force or release: "the target of a signal assignment must
// be a signal", "this is not a signal that can be assigned".
std::expected<SignalTarget, std::string> eval_assignment_target(ExecCtx& ctx, const Lx& target,
                                                               Frame& frame);

// One evaluated waveform element: a value (Uninit for `null`) and its delay in femtoseconds.
struct WaveValue {
    Value value;
    int64_t delay = 0;
};

// A sequential signal assignment: the waveform evaluated and checked, then driven.
std::expected<void, std::string> eval_waveform(
    ExecCtx& ctx, const Lx& target, DelayKind delay, const std::optional<Lx>& reject,
    std::span<const std::pair<std::optional<Lx>, std::optional<Lx>>> waveform, Frame& frame);
// The sequential signal assignment `a` of one waveform element whose value is given (computed
// by compiled code) and whose delay, if any, is a constant: as `eval_waveform` drives it.
std::expected<void, std::string> drive_one_value(ExecCtx& ctx, const op::SigAssign& a, Value value,
                                                 Frame& frame);
// The waveform driven on target `t` that `target` evaluated to (its root and places given by the
// caller), with the interpreter's checks and messages.
std::expected<void, std::string> drive_resolved_target(ExecCtx& ctx, const Lx& target, const SignalTarget& t,
                                                      std::span<const WaveValue> waveform,
                                                      kernel::DelayMechanism mechanism, Frame& frame);
// `s(i) <= v [after d]` of one word element (integer, enumeration, physical) or logic-byte
// element (std_ulogic, bit) of an array signal by the running process's own driver of it, the
// index and the value read without effects (a constant, an integer program, an element of such
// an array signal) and the value within the target's cached range: the element's word or byte
// goes straight to the kernel. False when the statement
// is not of that form or is not sure to succeed: nothing is done then.
bool drive_word_element(ExecCtx& ctx, const op::SigAssign& a, Frame& frame);
// Schedules the waveform on the running process's driver of the target signal (through
// `driving_substitutes` when the process has none of its own).
// `hint` is the driver the caller resolved, used when it is of the signal driven.
std::expected<void, std::string> drive_signal(ExecCtx& ctx, const SignalRef& r,
                                              std::span<const Place> path, TypeId ty,
                                              std::span<const WaveValue> waveform,
                                              kernel::DelayMechanism mechanism, Frame& frame,
                                              DriverHint hint = {});
// `drive_signal` of one element after `delay` fs (negative: the error of a negative delay).
std::expected<void, std::string> drive_signal_after(ExecCtx& ctx, const SignalRef& r,
                                                    std::span<const Place> path, TypeId ty,
                                                    Value value, int64_t delay,
                                                    kernel::DelayMechanism mechanism,
                                                    Frame& frame);
// The whole image of the signal with the part at `path` (and the reference's view) replaced by
// `value`, from `base` (the driver's value for drives, the signal's for forces).
std::expected<kernel::ValueBuf, std::string> new_signal_image(ExecCtx& ctx, const SignalRef& r,
                                                              std::span<const Place> path,
                                                              kernel::SignalRepr repr, TypeId ty,
                                                              Value value,
                                                              std::span<const uint8_t> base,
                                                              Frame& frame);
// Force (a value) or release (none) of a signal or part, applied by the kernel's next cycle.
std::expected<void, std::string> exec_force(ExecCtx& ctx, const SignalRef& r,
                                            std::span<const Place> path, TypeId ty,
                                            std::optional<Value> value, Frame& frame);
// The Force operation of statement code: target evaluated, then `exec_force`.
std::expected<void, std::string> exec_force_op(ExecCtx& ctx, const op::Force& f, Frame& frame);

// A delay as the assignment messages write it: 0 as "0 fs", else the largest of ms, us, ns and
// ps that divides it, else fs.
std::string format_delay(int64_t fs);

// ---------------------------------------------------------------------------------------------
// Signal-valued expressions

// The value of an expression that must denote a signal (a signal actual): a Signal value for a
// signal name, a part of one or an aggregate of signals; other expressions give their value.
EvalResult eval_signal_expr(ExecCtx& ctx, const Lx& e, Frame& frame);
// The static part of an assignment target at elaboration: the reference and the places of its
// longest static prefix.
std::expected<SignalTarget, std::string> elab_signal_target(ExecCtx& ctx, sema::ExprId target,
                                                            Frame& frame);
// The signal an expression names, through index, slice and field selections and aliases.
std::optional<SignalId> expr_names_signal(ExecCtx& ctx, const Lx& e, Frame& frame);
// Whether an analysed expression can be evaluated before the run (no signal, variable or file).
bool is_elab_evaluable(const sema::Db& db, sema::ExprId e);

// ---------------------------------------------------------------------------------------------
// Waits

// The kernel sensitivity set of a wait's `on` names (implicit signals, parts with static
// selections, whole signals otherwise); none when they name no signal. A wait that names the same
// parts as at its last execution reuses that set without interning it again.
std::expected<std::optional<uint32_t>, std::string> wait_sensitivity_set(ExecCtx& ctx,
                                                                        const op::Wait& w,
                                                                        Frame& frame);
// The kernel trigger that stands for a wait's condition with the signals `frame` names now (a
// wait in a procedure, whose signal parameters name this call's actuals): rising_edge or
// falling_edge of a whole std_ulogic signal, or such a signal = a constant. None for another
// condition, or while the edge function's call has no plan yet.
std::optional<uint32_t> frame_wait_trigger(ExecCtx& ctx, const op::Wait& w, Frame& frame);

}  // namespace vexa::sim
