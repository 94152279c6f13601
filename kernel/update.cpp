// Signal update: driving values (resolution functions, std_logic resolution, part composition),
// forces on top of them, events, element history, recorders and wake-ups.

#include <algorithm>
#include <cstring>

#include "kernel/kernel.h"

namespace vexa::kernel {

namespace {

using namespace std_logic;

// IEEE 1164 resolution table: row the result so far, column the next driver's element.
constexpr uint8_t kResolution[9][9] = {
    //  U  X  0   1   Z  W  L  H  -
    {U, U, U, U, U, U, U, U, U},       // U
    {U, X, X, X, X, X, X, X, X},       // X
    {U, X, L0, X, L0, L0, L0, L0, X},  // 0
    {U, X, X, L1, L1, L1, L1, L1, X},  // 1
    {U, X, L0, L1, Z, W, L, H, X},     // Z
    {U, X, L0, L1, W, W, W, W, X},     // W
    {U, X, L0, L1, L, W, L, W, X},     // L
    {U, X, L0, L1, H, W, W, H, X},     // H
    {U, X, X, X, X, X, X, X, X},       // -
};

KernelSignal& checked_signal(KernelState& state, SignalId signal) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    return state.signals[idx(signal)];
}

bool whole_parts(const Driver& d, uint32_t size) {
    return !d.own_parts && !d.windowed && d.window_size == size;
}

// Built-in std_logic resolution, element by element over the drivers in order.
// Takes the storage of value_scratch when it has the right size.
ValueBuf scratch_value(KernelState& state, size_t size) {
    ValueBuf out = std::move(state.value_scratch);
    if (out.size() != size) out = ValueBuf::zeros(size);
    return out;
}

ValueBuf resolve_logic(KernelState& state, const KernelSignal& s) {
    const uint32_t width = s.repr.byte_size();
    ValueBuf out = scratch_value(state, width);
    if (width == 0) return out;
    uint8_t* r = out.data();
    // Per element: 0 none took part, 1 one driver, 2 several; bit 4: some driver has the element.
    auto& marks = state.element_marks;
    marks.assign(width, 0);
    for (DriverId di : signal_drivers(state, s)) {
        const Driver& d = state.drivers[idx(di)];
        const uint32_t base = driver_window_lo(state, d);
        for (const ByteRange& p : driver_parts(state, d)) {
            uint32_t hi = std::min(p.hi, width);
            if (p.lo >= hi) continue;
            const ConstValueView dv = driver_value(state, d);
            VEXA_CHECK(p.lo >= base && dv.size() >= hi - base,
                       "a driver value is shorter than its part");
            const uint8_t* v = dv.data();
            // A part that no driver before this one has: its elements are taken as they are.
            uint8_t seen = 0;
            for (uint32_t i = p.lo; i < hi; ++i) seen |= marks[i];
            if (seen == 0) {
                if (!d.disconnected) std::memcpy(r + p.lo, v + (p.lo - base), hi - p.lo);
                std::memset(marks.data() + p.lo, d.disconnected ? 4 : 5, hi - p.lo);
                continue;
            }
            for (uint32_t i = p.lo; i < hi; ++i) {
                auto m = static_cast<uint8_t>(marks[i] | 4);
                if (!d.disconnected) {
                    uint8_t b = v[i - base];
                    switch (m & 3) {
                        case 0:  // the first driver's element is taken as it is
                            r[i] = b;
                            m = static_cast<uint8_t>(m | 1);
                            break;
                        case 1:
                            VEXA_CHECK(r[i] <= 8 && b <= 8, "a std_logic element is above 8");
                            r[i] = kResolution[kResolution[Z][r[i]]][b];
                            m = static_cast<uint8_t>((m & ~3) | 2);
                            break;
                        default:
                            VEXA_CHECK(b <= 8, "a std_logic element is above 8");
                            r[i] = kResolution[r[i]][b];
                            break;
                    }
                }
                marks[i] = m;
            }
        }
    }
    const ConstValueView current = signal_value(state, s);
    const uint8_t guard = signal_guard_kind(state, s);
    for (uint32_t i = 0; i < width; ++i) {
        if ((marks[i] & 3) != 0) continue;
        bool bus_gap = guard == 1 && (marks[i] & 4);
        r[i] = bus_gap ? Z : (i < current.size() ? current[i] : U);
    }
    return out;
}

// Part composition over a copy of the current value; later drivers overwrite earlier ones.
ValueBuf compose_parts(KernelState& state, const KernelSignal& s) {
    ValueBuf out = scratch_value(state, s.size());
    out.assign(signal_value(state, s).bytes());
    for (DriverId di : signal_drivers(state, s)) {
        const Driver& d = state.drivers[idx(di)];
        const uint32_t base = driver_window_lo(state, d);
        const ConstValueView dv = driver_value(state, d);
        for (const ByteRange& p : driver_parts(state, d)) {
            VEXA_CHECK(p.lo <= p.hi && p.hi <= out.size() && p.lo >= base &&
                           dv.size() >= p.hi - base,
                       "a driver part lies outside the value");
            out.write(p.lo, dv.bytes().subspan(p.lo - base, p.hi - p.lo));
        }
    }
    return out;
}

// The event of signal s with the new value v.
void apply_event(KernelState& state, SignalId signal, KernelSignal& s, std::span<const uint8_t> v,
                 uint64_t cycle, std::vector<ProcessId>& woken) {
    VEXA_CHECK(v.size() == s.size(), "a stored value has the wrong size for the signal");
    if (ElementHistory* history = signal_history(state, s)) {
        ElementHistory& h = *history;
        const ConstValueView old_value = signal_value(state, s);
        const size_t w = s.repr.kind == ReprKind::Logic ? 1 : 8;
        const size_t common = std::min(old_value.size(), v.size());
        const uint8_t* old_bytes = old_value.data();
        const uint8_t* new_bytes = v.data();
        size_t j = 0;
        while (j < common && old_bytes[j] == new_bytes[j]) ++j;
        if (j < common) {
            size_t k = common - 1;
            while (old_bytes[k] == new_bytes[k]) --k;
            const size_t length = std::min({common, h.times.size(), h.previous.size()});
            for (size_t p = j - j % w; p <= k && p < length; p += w) {
                size_t e = std::min(p + w, length);
                if (std::memcmp(old_bytes + p, new_bytes + p, e - p) == 0) continue;
                std::memcpy(h.previous.data() + p, old_bytes + p, e - p);
                std::fill(h.times.begin() + static_cast<ptrdiff_t>(p),
                          h.times.begin() + static_cast<ptrdiff_t>(e), state.now);
            }
        }
    }
    if (s.last_event_cycle != cycle) signal_keep_previous(s);
    signal_value(state, s).assign(v);
    state.change_counts[idx(signal)] += 1;
    signal_event_notify(state, signal, cycle, woken);
}

inline void wake(KernelState& state, ProcessId p, std::vector<ProcessId>& woken) {
    if (state.waits[idx(p)].trigger)
        state.trigger_checks.push_back(p);
    else
        woken.push_back(p);
}

}  // namespace

uint8_t resolve_std_logic(uint8_t a, uint8_t b) {
    VEXA_CHECK(a <= 8 && b <= 8, "a std_logic element is above 8");
    return kResolution[a][b];
}

std::expected<std::optional<ValueBuf>, KernelError> compute_driving_value(KernelState& state,
                                                                          SignalId signal) {
    KernelSignal& s = checked_signal(state, signal);
    if (const SignalExtra* extra = signal_extra(state, s); extra && extra->resolver) {
        if (s.driver == DriverId{kNoDriver}) return std::nullopt;
        // The argument list is taken out of the state while the function runs, so that code
        // the function reaches cannot disturb it.
        std::vector<ValueBuf> args = std::move(state.resolve_scratch);
        args.clear();
        for (DriverId di : signal_drivers(state, s)) {
            const Driver& d = state.drivers[idx(di)];
            if (!d.disconnected) args.push_back(driver_value(state, d).buf());
        }
        if (args.empty() && extra->guard_kind == 2) {
            state.resolve_scratch = std::move(args);
            return std::nullopt;
        }
        state.resolver_ran = true;
        std::shared_ptr<Resolver> resolver = extra->resolver;
        auto result = resolver->resolve(args);
        args.clear();
        state.resolve_scratch = std::move(args);
        if (!result)
            return std::unexpected(KernelError{KernelError::Resolution{
                std::string(signal_name(state, signal)), std::move(result.error())}});
        return std::optional<ValueBuf>(std::move(*result));
    }
    const uint32_t size = s.repr.byte_size();
    if (driver_count(state, s) == 1) {
        const Driver& d = state.drivers[idx(s.driver)];
        if (!d.disconnected && whole_parts(d, size))
            return std::optional<ValueBuf>(driver_value(state, d).buf());
    }
    if (s.driver == DriverId{kNoDriver}) return std::nullopt;
    if (s.repr.is_resolved_logic()) return std::optional<ValueBuf>(resolve_logic(state, s));
    return std::optional<ValueBuf>(compose_parts(state, s));
}

std::expected<void, KernelError> update_signal(KernelState& state, SignalId signal, uint64_t cycle,
                                               std::vector<ProcessId>& woken) {
    KernelSignal* s = &checked_signal(state, signal);
    if (state.has_immediate) {
        auto wake_immediate = [&](ProcessId p) {
            if (state.processes[idx(p)].immediate && state.waits[idx(p)].waiting) woken.push_back(p);
        };
        for (const WatchEntry& e : static_watchers(state, *s)) wake_immediate(e.process);
        for (const WaitEntry& e : wait_watchers(state, *s)) wake_immediate(e.process);
    }

    if (!signal_force(state, *s)) {
        const uint32_t size = s->repr.byte_size();
        if (driver_count(state, *s) == 1) {
            const Driver& d = state.drivers[idx(s->driver)];
            const ConstValueView dv = driver_value(state, d);
            if (!signal_resolver(state, *s) && whole_parts(d, size)) {
                if (!d.disconnected) {
                    if (dv == signal_value(state, *s)) return {};
                    apply_event(state, signal, *s, dv.bytes(), cycle, woken);
                    return {};
                }
            } else if (!d.disconnected && dv == signal_value(state, *s)) {
                return {};
            }
        }
        auto driving = compute_driving_value(state, signal);
        if (!driving) return std::unexpected(std::move(driving.error()));
        s = &state.signals[idx(signal)];
        if (*driving) {
            ValueBuf v = std::move(**driving);
            if (!(signal_value(state, *s) == v)) apply_event(state, signal, *s, v.bytes(), cycle, woken);
            state.value_scratch = std::move(v);
        } else if (s->driver == DriverId{kNoDriver} && !signal_hidden(state, *s)) {
            const ConstValueView undriven = signal_undriven(state, *s);
            if (!(signal_value(state, *s) == undriven))
                apply_event(state, signal, *s, undriven.bytes(), cycle, woken);
        }
        return {};
    }

    // Forced: the force over the driving value, which is still computed and kept.
    std::optional<ValueBuf> driving;
    if (s->driver != DriverId{kNoDriver}) {
        auto d = compute_driving_value(state, signal);
        if (!d) return std::unexpected(std::move(d.error()));
        driving = std::move(*d);
        s = &state.signals[idx(signal)];
    }
    SignalForce& force = *signal_force(state, *s);
    ValueBuf effective;
    if (!force.parts) {
        effective = force.value;
    } else {
        if (driving)
            effective = *driving;
        else if (s->driver != DriverId{kNoDriver})
            effective = signal_value(state, *s).buf();
        else
            effective = signal_undriven(state, *s).buf();
        const ValueBuf& f = force.value;
        for (const ByteRange& p : *force.parts) {
            VEXA_CHECK(p.lo <= p.hi && p.hi <= effective.size() && p.hi <= f.size(),
                       "a forced part lies outside the value");
            effective.write(p.lo, f.bytes().subspan(p.lo, p.hi - p.lo));
        }
    }
    // The driving value is kept for the release; a change under the force that leaves the
    // effective value alone is no event: readers see only the effective value.
    force.driving = std::move(driving);
    if (!(signal_value(state, *s) == effective))
        apply_event(state, signal, *s, effective.bytes(), cycle, woken);
    return {};
}

void report_signal_change(KernelState& state, SignalId signal) {
    KernelSignal& s = checked_signal(state, signal);
    if (!state.recorders.empty() && !signal_hidden(state, s))
        state.change_log.add(signal, signal_value(state, s).bytes());
}

void flush_changes(KernelState& state) {
    if (state.change_log.empty()) return;
    const ChangeBatch batch = state.change_log.batch(state.now);
    for (RecorderSlot& r : state.recorders) r.recorder->record_changes(batch);
    state.change_log.clear();
}

void signal_event_notify(KernelState& state, SignalId signal, uint64_t cycle,
                         std::vector<ProcessId>& woken) {
    if (!state.recorders.empty()) report_signal_change(state, signal);
    signal_event_notify_unreported(state, signal, cycle, woken);
}

bool range_unchanged(const KernelState& state, const KernelSignal& s, uint32_t lo, uint32_t hi) {
    const ConstValueView value = signal_value(state, s);
    const ConstValueView previous = signal_previous(state, s);
    size_t end = std::min<size_t>(hi, value.size());
    VEXA_CHECK(lo <= end && end <= previous.size(), "a watched part lies outside the value");
    return std::memcmp(previous.data() + lo, value.data() + lo, end - lo) == 0;
}

void notify_with_extra(KernelState& state, const KernelSignal& s, uint64_t cycle,
                       std::vector<ProcessId>& woken) {
    const WatchEntry* entries = state.watch_entries.data();
    const uint32_t end = s.watch_start + s.watch_count;
    const SignalExtra& extra = state.signal_extras[s.extra];
    const uint32_t wait_list = extra.wait_list;
    if (extra.first_group == kNoGroup) {
        for (uint32_t i = s.watch_start; i < end; ++i) notify_watcher(state, s, entries[i], woken);
    } else {
        // Runs of watchers waiting on one trigger are listed as their group.
        uint32_t g = extra.first_group;
        for (uint32_t i = s.watch_start; i < end;) {
            if (g < state.trigger_groups.size() && state.trigger_groups[g].start == i) {
                TriggerGroup& group = state.trigger_groups[g];
                if (group.listed_cycle != cycle) {
                    group.listed_cycle = cycle;
                    state.group_checks.push_back(g);
                }
                i = group.end;
                g += 1;
                continue;
            }
            notify_watcher(state, s, entries[i], woken);
            i += 1;
        }
    }
    if (wait_list == kNoWaitList) return;
    for (const WaitEntry& e : state.wait_lists[wait_list]) notify_watcher(state, s, e, woken);
}

void signal_mark_event(KernelState& state, SignalId signal, uint64_t cycle,
                       std::vector<ProcessId>& woken) {
    KernelSignal& s = checked_signal(state, signal);
    s.last_event_cycle = cycle;
    s.last_event_time = state.now;
    for (const WatchEntry& e : static_watchers(state, s))
        if (state.waits[idx(e.process)].waiting) wake(state, e.process, woken);
    for (const WaitEntry& e : wait_watchers(state, s))
        if (state.waits[idx(e.process)].waiting) wake(state, e.process, woken);
}

void set_signal_value(KernelState& state, SignalId signal, ValueBuf value, uint64_t cycle,
                      std::vector<ProcessId>& woken) {
    KernelSignal& s = checked_signal(state, signal);
    if (signal_value(state, s) == value) return;
    apply_event(state, signal, s, value.bytes(), cycle, woken);
}

}  // namespace vexa::kernel
