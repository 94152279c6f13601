// Implicit signals: 'transaction, 'stable(T), 'quiet(T) and 'delayed(T), made once per kind,
// parameter and prefix, in a design or in a running kernel, and kept up to date by the cycle.

#include <algorithm>

#include <fmt/format.h>

#include "kernel/implicit.h"
#include "kernel/kernel.h"

namespace vexa::kernel {

namespace {

std::string_view attribute_word(ImplicitKind kind) {
    switch (kind) {
        case ImplicitKind::Transaction:
            return "transaction";
        case ImplicitKind::Stable:
            return "stable";
        case ImplicitKind::Quiet:
            return "quiet";
        case ImplicitKind::Delayed:
            return "delayed";
    }
    return "?";
}

bool same_implicit(const DesignImplicit& d, ImplicitKind kind, uint64_t param,
                   std::span<const SignalPart> prefix) {
    if (d.kind != kind) return false;
    if (kind != ImplicitKind::Transaction && d.param != param) return false;
    return same_parts(d.prefix, prefix);
}

KernelSignal& checked_signal(KernelState& state, SignalId signal) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    return state.signals[idx(signal)];
}

// Whether bytes [lo, hi) differ between value and previous. A range outside one of the two
// values counts as a difference, outside both as none.
bool part_changed(const KernelState& state, const KernelSignal& s, uint32_t lo, uint32_t hi) {
    if (lo > hi || hi > s.size()) return false;
    const ConstValueView value = signal_value(state, s);
    return !std::equal(value.data() + lo, value.data() + hi, signal_previous(state, s).data() + lo);
}

const ValueBuf kFalse = ValueBuf::from_int(0);
const ValueBuf kTrue = ValueBuf::from_int(1);

}  // namespace

ValueBuf value_part(std::span<const uint8_t> value, const SignalPart& part) {
    if (!part.is_range()) return ValueBuf(value);
    VEXA_CHECK(part.lo <= part.hi && part.hi <= value.size(),
               "a signal part lies outside the value");
    return ValueBuf(value.subspan(part.lo, part.hi - part.lo));
}

ImplicitLayout implicit_layout(ImplicitKind kind, const SignalPart& first, SignalRepr prefix_repr,
                               std::span<const uint8_t> prefix_value) {
    switch (kind) {
        case ImplicitKind::Transaction:
            return {SignalRepr::integer(), kFalse};
        case ImplicitKind::Stable:
        case ImplicitKind::Quiet:
            return {SignalRepr::integer(), kTrue};
        case ImplicitKind::Delayed:
            break;
    }
    if (!first.is_range()) return {prefix_repr, ValueBuf(prefix_value)};
    const uint32_t width = first.hi >= first.lo ? first.hi - first.lo : 0;
    SignalRepr repr = prefix_repr;
    if (prefix_repr.kind == ReprKind::Logic)
        repr = SignalRepr::logic(width, false);
    else if (prefix_repr.kind == ReprKind::Bytes)
        repr = SignalRepr::bytes(width);
    return {repr, value_part(prefix_value, first)};
}

SignalId design_implicit_signal(KernelDesign& design, ImplicitKind kind, uint64_t param,
                                std::vector<SignalPart> prefix) {
    VEXA_CHECK(!prefix.empty(), "an implicit signal needs a prefix");
    VEXA_CHECK(kind != ImplicitKind::Delayed || prefix.size() == 1,
               "'delayed is of one signal or part");
    for (const DesignImplicit& d : design.implicits)
        if (same_implicit(d, kind, param, prefix)) return d.signal;
    const SignalPart first = prefix.front();
    VEXA_CHECK_INDEX(idx(first.signal), design.signals.size(), "signal");
    const DesignSignal& p = design.signals[idx(first.signal)];
    ImplicitLayout layout =
        implicit_layout(kind, first, p.repr, design_signal_init(design, first.signal));
    const std::string name =
        fmt::format("{}'{}", design_signal_name(design, first.signal), attribute_word(kind));
    const SignalId id = append_design_signal(design, name, layout.repr, layout.init.bytes(), true);
    design.implicits.push_back(DesignImplicit{kind, param, std::move(prefix), id});
    return id;
}

bool kernel_implicit_fits(const KernelState& state, ImplicitKind kind, uint64_t param,
                          const std::vector<SignalPart>& prefix) {
    if (state.implicit_index.get(ImplicitKey{kind, param, prefix})) return true;
    if (prefix.empty() || idx(prefix.front().signal) >= state.signals.size()) return true;
    uint64_t bytes = SignalRepr::integer().byte_size();
    if (kind == ImplicitKind::Delayed) {
        const SignalPart& first = prefix.front();
        bytes = first.is_range() ? (first.hi >= first.lo ? first.hi - first.lo : 0)
                                 : state.signals[idx(first.signal)].repr.byte_size();
    }
    return kernel_signal_fits(state, bytes);
}

SignalId kernel_implicit_signal(KernelState& state, ImplicitKind kind, uint64_t param,
                                std::vector<SignalPart> prefix) {
    {
        if (const SignalId* found = state.implicit_index.get(ImplicitKey{kind, param, prefix}))
            return *found;
    }
    VEXA_CHECK(!prefix.empty(), "an implicit signal needs a prefix");
    const SignalPart first = prefix.front();
    const KernelSignal& p = checked_signal(state, first.signal);
    ImplicitLayout layout = implicit_layout(kind, first, p.repr, signal_value(state, p).bytes());
    const uint64_t now = state.now;

    ValueBuf init;
    std::optional<ValueBuf> scheduled;
    uint64_t due = now;
    switch (kind) {
        case ImplicitKind::Transaction:
            init = kFalse;
            break;
        case ImplicitKind::Stable:
        case ImplicitKind::Quiet: {
            std::optional<uint64_t> latest;
            for (const SignalPart& part : prefix) {
                const KernelSignal& s = checked_signal(state, part.signal);
                const uint64_t t =
                    kind == ImplicitKind::Stable ? s.last_event_time : s.last_active_time;
                if (t != kNever && (!latest || t > *latest)) latest = t;
            }
            init = kTrue;
            if (latest) {
                due = saturating_add(*latest, param);
                if (due >= now) {
                    init = kFalse;
                    scheduled = kTrue;
                }
            }
            break;
        }
        case ImplicitKind::Delayed:
            init = layout.init;
            if (p.last_event_time != kNever) {
                due = saturating_add(p.last_event_time, param);
                if (due >= now) {
                    init = value_part(signal_previous(state, p).bytes(), first);
                    scheduled = std::move(layout.init);
                }
            }
            break;
    }

    const std::string name =
        fmt::format("{}'{}", signal_name(state, first.signal), attribute_word(kind));
    const SignalId id = add_kernel_signal(state, name, layout.repr, init.bytes(), true);
    install_implicit(state, kind, param, std::move(prefix), id);
    const std::optional<DriverId> driver = state.implicits.back().driver;
    if (scheduled && driver)
        schedule_transport(state, *driver, std::move(*scheduled), std::max(due, now));
    return id;
}

bool part_was_active(const KernelState& state, SignalId signal, uint32_t range_flag, uint32_t lo,
                     uint32_t hi, uint64_t stamp) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    const KernelSignal& s = state.signals[idx(signal)];
    if (!s.active_in(stamp)) return false;
    if (range_flag != 1 || s.driver == DriverId{kNoDriver}) return true;
    bool driver_active = false;
    for (DriverId di : signal_drivers(state, s)) {
        const Driver& d = state.drivers[idx(di)];
        if (d.last_update != stamp) continue;
        driver_active = true;
        const std::vector<ByteRange>* active = active_parts(state, d);
        const DriverParts driven = driver_parts(state, d);
        const std::span<const ByteRange> ranges =
            active ? std::span<const ByteRange>(*active) : driven.span();
        for (const ByteRange& r : ranges)
            if (lo < hi && lo < r.hi && r.lo < hi) return true;
    }
    // Activity without an active driver came from elsewhere, a force for instance.
    return !driver_active;
}

void schedule_transport(KernelState& state, DriverId driver, ValueBuf value, uint64_t due) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    const DriverRing queue = driver_ring(state, state.drivers[idx(driver)]);
    if (!queue.empty() && queue.back().time >= due) {
        auto& kept = state.queue_scratch;
        kept.clear();
        queue.drain_into(kept);
        for (Transaction& t : kept)
            if (t.time < due) queue.push_back(std::move(t));
        kept.clear();
    }
    queue.push_back(Transaction{std::move(value), due, std::nullopt, false});
    mark_driver_due(state, driver, due);
}

void false_until(KernelState& state, SignalId signal, std::optional<DriverId> driver,
                 uint64_t stamp, uint64_t due, std::vector<ProcessId>& woken) {
    if (!driver) return;
    VEXA_CHECK_INDEX(idx(*driver), state.drivers.size(), "driver");
    Driver& d = state.drivers[idx(*driver)];
    d.queue.clear();
    driver_value(state, d).assign(kFalse.bytes());
    KernelSignal& s = checked_signal(state, signal);
    s.set_active(stamp);
    s.last_active_time = state.now;
    set_signal_value(state, signal, kFalse, stamp, woken);
    schedule_transport(state, *driver, kTrue, due);
}

void update_implicit_signals(KernelState& state, std::span<const SignalId> active_signals,
                             uint64_t cycle, std::vector<ProcessId>& woken) {
    const uint64_t now = state.now;
    for (const SignalId a : active_signals) {
        // Records are read by index: the operations below may grow the kernel's tables.
        for (size_t k = 0; k < implicit_deps(state, state.signals[idx(a)]).size(); ++k) {
            const uint32_t r = implicit_deps(state, state.signals[idx(a)])[k];
            if (state.implicits[r].last_cycle == cycle) continue;
            const ImplicitRecord& rec = state.implicits[r];
            const KernelSignal& prefix_signal = state.signals[idx(a)];
            bool active = false;
            bool event = false;
            for (const SignalPart& part : rec.prefix) {
                if (part.signal != a) continue;
                if (!active)
                    active = part_was_active(state, a, part.range_flag, part.lo, part.hi, cycle);
                if (!event && prefix_signal.last_event_cycle == cycle)
                    event = !part.is_range() || part_changed(state, prefix_signal, part.lo, part.hi);
            }
            const ImplicitKind kind = rec.kind;
            const SignalId target = rec.signal;
            const std::optional<DriverId> driver = rec.driver;
            const uint64_t due = saturating_add(now, rec.param);
            switch (kind) {
                case ImplicitKind::Transaction: {
                    if (!active) break;
                    state.implicits[r].last_cycle = cycle;
                    KernelSignal& s = checked_signal(state, target);
                    const int64_t v = signal_value(state, s).as_int();
                    s.set_active(cycle);
                    s.last_active_time = now;
                    set_signal_value(state, target, ValueBuf::from_int(1 - v), cycle, woken);
                    break;
                }
                case ImplicitKind::Stable:
                case ImplicitKind::Quiet:
                    if (kind == ImplicitKind::Stable ? !event : !active) break;
                    state.implicits[r].last_cycle = cycle;
                    false_until(state, target, driver, cycle, due, woken);
                    break;
                case ImplicitKind::Delayed: {
                    if (!event) break;
                    state.implicits[r].last_cycle = cycle;
                    const SignalPart first = rec.prefix.front();
                    ValueBuf v = value_part(signal_value(state, first.signal).bytes(), first);
                    if (driver) schedule_transport(state, *driver, std::move(v), due);
                    break;
                }
            }
        }
    }
}

void init_delayed_signals(KernelState& state) {
    for (size_t r = 0; r < state.implicits.size(); ++r) {
        const ImplicitRecord& rec = state.implicits[r];
        if (rec.kind != ImplicitKind::Delayed || !rec.driver || rec.prefix.empty()) continue;
        const SignalPart first = rec.prefix.front();
        ValueBuf v = value_part(signal_value(state, first.signal).bytes(), first);
        driver_value(state, state.drivers[idx(*rec.driver)]).assign(v.bytes());
        KernelSignal& s = checked_signal(state, rec.signal);
        signal_value(state, s).assign(v.bytes());
        signal_previous(state, s).assign(v.bytes());
    }
}

}  // namespace vexa::kernel
