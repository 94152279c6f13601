// Forced values: force and release requests, applied by the cycle's force phase.

#include <algorithm>

#include "kernel/kernel.h"

namespace vexa::kernel {

namespace {

KernelSignal& checked_signal(KernelState& state, SignalId signal) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    return state.signals[idx(signal)];
}

void end_force(KernelState& state, const KernelSignal& s) {
    if (SignalExtra* extra = signal_extra(state, s)) extra->force.reset();
}

}  // namespace

void force_signal(KernelState& state, SignalId signal, ValueBuf value,
                  std::optional<ByteRange> part) {
    const KernelSignal& s = checked_signal(state, signal);
    VEXA_CHECK(value.size() == s.size(), "a forced value has the wrong size");
    state.pending_forces.push_back(ForceRequest{signal, ForceKind::Force, part, std::move(value)});
}

void release_signal(KernelState& state, SignalId signal, std::optional<ByteRange> part) {
    checked_signal(state, signal);
    state.pending_forces.push_back(ForceRequest{signal, ForceKind::Release, part, ValueBuf()});
}

SignalId apply_force_request(KernelState& state, ForceRequest request, uint64_t cycle,
                             std::vector<ProcessId>& woken) {
    const SignalId id = request.signal;
    const KernelSignal& s = checked_signal(state, id);
    if (request.kind == ForceKind::Force) {
        std::unique_ptr<SignalForce>& force = make_signal_extra(state, id).force;
        if (!request.part) {
            if (!force) force = std::make_unique<SignalForce>();
            force->parts.reset();
            force->value = request.value;
            // The whole force takes effect at once.
            set_signal_value(state, id, std::move(request.value), cycle, woken);
            return id;
        }
        const ByteRange p = *request.part;
        if (!force) {
            force = std::make_unique<SignalForce>();
            force->value = std::move(request.value);
            force->parts = std::vector<ByteRange>{p};
            return id;
        }
        ValueBuf& f = force->value;
        VEXA_CHECK(p.lo <= p.hi && p.hi <= f.size() && p.hi <= request.value.size(),
                   "a forced part lies outside the value");
        f.write(p.lo, request.value.bytes().subspan(p.lo, p.hi - p.lo));
        if (force->parts) insert_range(*force->parts, p.lo, p.hi);
        return id;
    }

    if (!request.part) {
        end_force(state, s);
        return id;
    }
    SignalForce* force = signal_force(state, s);
    const ByteRange cut = *request.part;
    std::vector<ByteRange> ranges;
    if (force && force->parts)
        ranges = std::move(*force->parts);
    else
        ranges.push_back(ByteRange{0, s.size()});
    std::vector<ByteRange> pieces;
    for (const ByteRange& r : ranges) {
        const ByteRange left{r.lo, std::min(cut.lo, r.hi)};
        const ByteRange right{std::max(cut.hi, r.lo), r.hi};
        if (left.lo < left.hi) pieces.push_back(left);
        if (right.lo < right.hi) pieces.push_back(right);
    }
    if (pieces.empty() || !force)
        end_force(state, s);
    else
        force->parts = std::move(pieces);
    return id;
}

}  // namespace vexa::kernel
