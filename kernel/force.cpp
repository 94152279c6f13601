// Forced values: force and release requests, applied by the cycle's force phase.

#include <algorithm>

#include "kernel/kernel.h"

namespace vexa::kernel {

namespace {

KernelSignal& checked_signal(KernelState& state, SignalId signal) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    return state.signals[idx(signal)];
}

void end_force(KernelSignal& s) {
    s.force.reset();
}

}  // namespace

void force_signal(KernelState& state, SignalId signal, ValueBuf value,
                  std::optional<ByteRange> part) {
    const KernelSignal& s = checked_signal(state, signal);
    VEXA_CHECK(value.size() == s.value.size(), "a forced value has the wrong size");
    state.pending_forces.push_back(ForceRequest{signal, ForceKind::Force, part, std::move(value)});
}

void release_signal(KernelState& state, SignalId signal, std::optional<ByteRange> part) {
    checked_signal(state, signal);
    state.pending_forces.push_back(ForceRequest{signal, ForceKind::Release, part, ValueBuf()});
}

SignalId apply_force_request(KernelState& state, ForceRequest request, uint64_t cycle,
                             std::vector<ProcessId>& woken) {
    const SignalId id = request.signal;
    KernelSignal& s = checked_signal(state, id);
    if (request.kind == ForceKind::Force) {
        if (!request.part) {
            if (!s.force) s.force = std::make_unique<SignalForce>();
            s.force->parts.reset();
            s.force->value = request.value;
            // The whole force takes effect at once.
            set_signal_value(state, id, std::move(request.value), cycle, woken);
            return id;
        }
        const ByteRange p = *request.part;
        if (!s.force) {
            s.force = std::make_unique<SignalForce>();
            s.force->value = std::move(request.value);
            s.force->parts = std::vector<ByteRange>{p};
            return id;
        }
        ValueBuf& f = s.force->value;
        VEXA_CHECK(p.lo <= p.hi && p.hi <= f.size() && p.hi <= request.value.size(),
                   "a forced part lies outside the value");
        f.write(p.lo, request.value.bytes().subspan(p.lo, p.hi - p.lo));
        if (s.force->parts) insert_range(*s.force->parts, p.lo, p.hi);
        return id;
    }

    if (!request.part) {
        end_force(s);
        return id;
    }
    const ByteRange cut = *request.part;
    std::vector<ByteRange> ranges;
    if (s.force && s.force->parts)
        ranges = std::move(*s.force->parts);
    else
        ranges.push_back(ByteRange{0, static_cast<uint32_t>(s.value.size())});
    std::vector<ByteRange> pieces;
    for (const ByteRange& r : ranges) {
        const ByteRange left{r.lo, std::min(cut.lo, r.hi)};
        const ByteRange right{std::max(cut.hi, r.lo), r.hi};
        if (left.lo < left.hi) pieces.push_back(left);
        if (right.lo < right.hi) pieces.push_back(right);
    }
    if (pieces.empty() || !s.force)
        end_force(s);
    else
        s.force->parts = std::move(pieces);
    return id;
}

}  // namespace vexa::kernel
