// Signal reads, assignments, forces and signal-valued expressions of the interpreter.

#include "sim/interp/signals.h"

#include <fmt/format.h>

#include "sim/interp/eval_support.h"

namespace vexa::sim {

namespace {
constexpr std::string_view kNotYet = "signals are not supported yet";
constexpr std::string_view kNoAssign = "signal assignments are not supported yet";
}  // namespace

EvalResult read_signal(ExecCtx&, const SignalRef&) {
    return fail(std::string(kNotYet));
}

EvalResult read_signal_alt_buffer(ExecCtx&, const SignalRef&) {
    return fail(std::string(kNotYet));
}

bool signal_event(ExecCtx&, const SignalRef&) {
    return false;
}

Value decode_signal_value(const Interp&, const SignalRef&, kernel::SignalRepr,
                          std::span<const uint8_t>) {
    return Value();
}

std::expected<Rc<SignalRef>, std::string> eval_signal_attr_prefix(ExecCtx&, const Lx&, Frame&) {
    return fail(std::string(kNotYet));
}

std::expected<std::optional<Value>, std::string> signal_prefix_shape(ExecCtx&, const Lx&,
                                                                     Frame&) {
    return std::nullopt;
}

std::expected<std::optional<SignalBounds>, std::string> signal_array_bounds(ExecCtx&,
                                                                           const SignalRef&,
                                                                           TypeId, Frame&) {
    return std::nullopt;
}

std::expected<kernel::ValueBuf, std::string> kernel_value_to_value(
    const ResolutionCallback&, std::span<const kernel::ValueBuf>) {
    return fail(std::string(kNotYet));
}

Value decode_driving_value(const ResolutionCallback&, std::span<const uint8_t>) {
    return Value();
}

std::expected<SignalTarget, std::string> eval_assignment_target(ExecCtx&, const Lx&, Frame&) {
    return fail(std::string(kNotYet));
}

std::expected<void, std::string> eval_waveform(
    ExecCtx&, const Lx&, DelayKind, const std::optional<Lx>&,
    std::span<const std::pair<std::optional<Lx>, std::optional<Lx>>>, Frame&) {
    return fail(std::string(kNoAssign));
}

std::expected<void, std::string> drive_signal(ExecCtx&, const SignalRef&, std::span<const Place>,
                                              TypeId, std::span<const WaveValue>,
                                              kernel::DelayMechanism, Frame&) {
    return fail(std::string(kNoAssign));
}

std::expected<void, std::string> drive_signal_after(ExecCtx&, const SignalRef&,
                                                    std::span<const Place>, TypeId, Value,
                                                    int64_t, kernel::DelayMechanism, Frame&) {
    return fail(std::string(kNoAssign));
}

std::expected<kernel::ValueBuf, std::string> new_signal_image(ExecCtx&, const SignalRef&,
                                                              std::span<const Place>,
                                                              kernel::SignalRepr, TypeId, Value,
                                                              std::span<const uint8_t>, Frame&) {
    return fail(std::string(kNoAssign));
}

std::expected<void, std::string> exec_force(ExecCtx&, const SignalRef&, std::span<const Place>,
                                            TypeId, std::optional<Value>, Frame&) {
    return fail(std::string(kNoAssign));
}

std::expected<void, std::string> exec_force_op(ExecCtx&, const op::Force&, Frame&) {
    return fail(std::string(kNoAssign));
}

std::string format_delay(int64_t fs) {
    return fmt::format("{} fs", fs);
}

EvalResult eval_signal_expr(ExecCtx&, const Lx&, Frame&) {
    return fail(std::string(kNotYet));
}

std::expected<SignalTarget, std::string> elab_signal_target(ExecCtx&, sema::ExprId, Frame&) {
    return fail(std::string(kNotYet));
}

std::optional<SignalId> expr_names_signal(ExecCtx&, const Lx&, Frame&) {
    return std::nullopt;
}

bool is_elab_evaluable(const sema::Db&, sema::ExprId) {
    return false;
}

std::expected<std::optional<uint32_t>, std::string> wait_sensitivity_set(ExecCtx&,
                                                                        std::span<const Lx>,
                                                                        Frame&) {
    return std::nullopt;
}

}  // namespace vexa::sim
