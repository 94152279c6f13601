// The signal attributes: 'EVENT, 'ACTIVE, 'LAST_EVENT, 'LAST_ACTIVE, 'LAST_VALUE, 'DRIVING,
// 'DRIVING_VALUE and the implicit signals 'STABLE, 'QUIET, 'TRANSACTION and 'DELAYED, read from
// the kernel's signal and driver records.

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "sim/interp/attributes.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/implicit_signals.h"
#include "sim/interp/signals.h"
#include "sim/signal_ref.h"
#include "vhdl-sema/analyzed_expr.h"

namespace vexa::sim {

using sema::AttrKind;

namespace {

constexpr int64_t kTimeHigh = INT64_MAX;

bool word_stored(kernel::SignalRepr repr) {
    return repr.kind != kernel::ReprKind::Logic;
}

// The byte range of the part of one kernel signal that a reference with a view covers.
std::optional<std::pair<uint32_t, uint32_t>> view_byte_range(const SignalRef& r,
                                                             kernel::SignalRepr repr) {
    if (r.parts || !r.view) return std::nullopt;
    return signal_part_byte_range(r.shape, r.view.get(), {}, word_stored(repr));
}

// now - latest, or TIME'HIGH without one.
Value time_since(uint64_t now, uint64_t latest) {
    if (latest == kernel::kNever) return Value::of_int(kTimeHigh);
    return Value::of_int(static_cast<int64_t>(now - latest));
}

// 'DRIVING and 'DRIVING_VALUE through the running process's driver of the signal.
EvalResult driver_attribute(ExecCtx& ctx, AttrKind kind, const SignalRef& r) {
    const ProcessInfo& proc = ctx.process;
    const uint32_t* driver = proc.process_drivers.get(r.id);
    bool substituted = false;
    if (!driver)
        if (const SignalId* sub = ctx.interp.driving_substitutes.get(r.id)) {
            driver = proc.process_drivers.get(*sub);
            substituted = true;
        }
    if (!driver)
        return fail(fmt::format("`'{}` of a signal this process does not drive",
                                attr_kind_name(kind)));
    const kernel::KernelState& k = ctx.kernel;
    VEXA_CHECK_INDEX(*driver, k.drivers.size(), "driver");
    const kernel::Driver& d = k.drivers[*driver];
    const kernel::KernelSignal& s = k.signals[kernel::idx(d.signal)];
    uint32_t lo = 0;
    uint32_t hi = s.size();
    if (!substituted)
        if (auto range = view_byte_range(r, s.repr)) std::tie(lo, hi) = *range;
    // Off anywhere in the part named: a null transaction turned off that driver there.
    const bool off = kernel::driver_off_in(k, kernel::DriverId{*driver}, lo, hi);
    if (kind == AttrKind::DrivingValue) {
        if (off) return fail("`'driving_value` of a driver that is off");
        VEXA_CHECK(proc.signal_layouts && proc.signal_layouts->contains(d.signal),
                   "no entry found for key");
        // The driver keeps its window's bytes only: place them into the signal's value.
        kernel::ValueBuf image = kernel::signal_value(k, s).buf();
        image.write(kernel::driver_window_lo(k, d), kernel::driver_value(k, d).bytes());
        return decode_signal_value(ctx.interp, r, proc.signal_layouts->at(d.signal), image.bytes());
    }
    if (off) return Value::of_int(0);
    return Value::of_int(kernel::driver_covers_range(k, kernel::DriverId{*driver}, lo, hi));
}

// The latest event time among the elements of a part of a signal that keeps them; none when
// the signal keeps no element times.
std::optional<uint64_t> part_last_event(const kernel::KernelState& k, const SignalRef& r) {
    const kernel::KernelSignal& s = k.signals[kernel::idx(r.id)];
    const kernel::ElementHistory* h = kernel::signal_history(k, s);
    if (!h) return std::nullopt;
    const auto range = view_byte_range(r, s.repr);
    if (!range) return std::nullopt;
    uint64_t latest = kernel::kNever;
    for (uint32_t b = range->first; b < range->second && b < h->times.size(); ++b) {
        const uint64_t t = h->times[b];
        if (t != kernel::kNever && (latest == kernel::kNever || t > latest)) latest = t;
    }
    return latest;
}

}  // namespace

EvalResult eval_signal_attribute(ExecCtx& ctx, AttrKind kind, const Lx& prefix, const Lx* arg,
                                 TypeId ty, Frame& frame) {
    const auto n = static_cast<unsigned>(kind);
    const bool implicit = n >= static_cast<unsigned>(AttrKind::Stable) &&
                          n <= static_cast<unsigned>(AttrKind::Delayed);
    const bool elaborating = !ctx.process.signal_layouts || ctx.process.signal_layouts->empty();
    if (implicit) {
        // The implicit signal evaluates the prefix itself.
        if (elaborating)
            return fail(fmt::format("`'{}` of a signal cannot be evaluated during elaboration",
                                    attr_kind_name(kind)));
        auto sig = implicit_signal(ctx, kind, prefix, arg, ty, frame);
        if (!sig) return fail(std::move(sig.error()));
        return read_signal_direct(ctx, **sig);
    }
    auto ref = eval_signal_attr_prefix(ctx, prefix, frame);
    if (!ref) return fail(std::move(ref.error()));
    const SignalRef& r = **ref;
    if (kind == AttrKind::Driving || kind == AttrKind::DrivingValue)
        return driver_attribute(ctx, kind, r);
    if (elaborating)
        return fail(fmt::format("`'{}` of a signal cannot be evaluated during elaboration",
                                attr_kind_name(kind)));
    const kernel::KernelState& k = ctx.kernel;
    auto for_leaves = [&](auto&& f) {
        if (!r.parts) {
            f(k.signals[kernel::idx(r.id)]);
            return;
        }
        std::vector<SignalId> ids;
        collect_signal_ids(r, ids);
        for (SignalId id : ids) f(k.signals[kernel::idx(id)]);
    };
    // The latest of a time field among the leaves that have one.
    auto latest_of = [&](uint64_t kernel::KernelSignal::*field) {
        uint64_t latest = kernel::kNever;
        for_leaves([&](const kernel::KernelSignal& s) {
            const uint64_t t = s.*field;
            if (t != kernel::kNever && (latest == kernel::kNever || t > latest)) latest = t;
        });
        return latest;
    };
    switch (kind) {
        case AttrKind::Event:
            return Value::of_int(signal_event(ctx, r));
        case AttrKind::Active: {
            if (!r.parts && r.view) {
                const kernel::KernelSignal& s = k.signals[kernel::idx(r.id)];
                if (auto range = view_byte_range(r, s.repr))
                    return Value::of_int(
                        kernel::part_was_active(k, r.id, 1, range->first, range->second, k.cycle));
            }
            bool active = false;
            for_leaves([&](const kernel::KernelSignal& s) { active = active || s.active_in(k.cycle); });
            return Value::of_int(active);
        }
        case AttrKind::LastValue:
            return read_signal_alt_buffer(ctx, r);
        case AttrKind::LastEvent: {
            if (!r.parts && r.view)
                if (auto latest = part_last_event(k, r)) return time_since(k.now, *latest);
            return time_since(k.now, latest_of(&kernel::KernelSignal::last_event_time));
        }
        case AttrKind::LastActive:
            return time_since(k.now, latest_of(&kernel::KernelSignal::last_active_time));
        default:
            break;
    }
    return fail(fmt::format("the attribute {} is not supported yet", attr_kind_name(kind)));
}

}  // namespace vexa::sim
