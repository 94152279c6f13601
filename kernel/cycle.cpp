// The simulation cycle: run_until, the initialisation of the model, and the phases of one cycle
// (time, drivers, forces, signals, immediate processes, implicit signals, reports, wake-up,
// activation, postponed processes).
//
// Work lists are emptied by length and exchanged, never freed; per-cycle marks are stamps
// compared with `cycle`. Process bodies re-enter the kernel state, so nothing here holds a
// reference into a kernel table across a body run.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "kernel/activation.h"
#include "kernel/implicit.h"
#include "kernel/kernel.h"
#include "kernel/sensitivity.h"

namespace vexa::kernel {

namespace {

inline bool is_one(uint8_t b) {
    return b == std_logic::L1 || b == std_logic::H;
}
inline bool is_zero(uint8_t b) {
    return b == std_logic::L0 || b == std_logic::L;
}

// The time of the next cycle; kNever when nothing is left.
inline uint64_t next_time(const KernelState& st) {
    if (!st.active_drivers.empty() || !st.unchanged_drivers.empty() ||
        !st.next_delta_wakeups.empty() || !st.pending_forces.empty())
        return st.now;
    return st.timers.next_due();
}

inline KernelSignal& signal_of(KernelState& st, SignalId s) {
    return st.signals[idx(s)];
}

// Marks a signal active in cycle c and lists it in active_signals, once per cycle. A signal
// made active without a listing (take_disjoint_window) is listed here too.
inline void list_active(Kernel& k, SignalId id, KernelSignal& s, uint64_t c) {
    if (s.listed_in(c)) return;
    s.set_listed(c);
    s.last_active_time = k.state.now;
    k.active_signals.push_back(id);
}

// The whole driver on (a value) or off (a null transaction).
inline void set_driver_off(KernelState& st, Driver& d, bool off) {
    // Only a driver that is off somewhere has a mask.
    if (d.disconnected)
        if (DriverPartLists* lists = made_part_lists(st, d)) lists->off.clear();
    d.disconnected = off;
}

// The bytes [lo, hi) of the driver's signal on or off, the rest as they were.
void set_part_off(KernelState& st, Driver& d, ByteRange p, bool off) {
    if (!d.disconnected && !off) return;
    const uint32_t base = driver_window_lo(st, d);
    const uint32_t lo = std::max(p.lo, base) - base;
    const uint32_t hi = std::max(std::min(p.hi, base + d.window_size), base) - base;
    if (lo >= hi) return;
    std::vector<uint8_t>& mask = part_lists(st, d).off;
    if (mask.empty()) mask.assign(d.window_size, d.disconnected ? 1 : 0);
    std::memset(mask.data() + lo, off ? 1 : 0, hi - lo);
    const bool any = std::find(mask.begin(), mask.end(), 1) != mask.end();
    const bool all = std::find(mask.begin(), mask.end(), 0) == mask.end();
    d.disconnected = any;
    if (!any || all) mask.clear();
}

// The general update of one driver, without the listed flag and the last_update test: the
// pending zero-delay value, then every transaction due by now. True when it took anything.
bool apply_driver(KernelState& st, Driver& d, uint64_t c) {
    bool any = false;
    bool whole = false;
    // The parts of this update go straight into the driver's list when it has one.
    std::vector<ByteRange> fresh;
    std::vector<ByteRange>* parts = &fresh;
    DriverPartLists* lists = made_part_lists(st, d);
    if (lists && lists->active_parts) {
        parts = &*lists->active_parts;
        parts->clear();
    }
    if (d.has_next) {
        d.has_next = false;
        any = true;
        if (d.next_whole) {
            set_driver_off(st, d, false);
            std::swap(d.value_at, d.next_at);
            st.transactions += 1;
            whole = true;
        } else {
            // The next slot holds the bytes of its parts alone: they go into the value.
            lists = &part_lists(st, d);
            std::vector<ByteRange>& next_parts = lists->next_parts;
            uint8_t* const values = st.values.data();
            const uint32_t base = driver_window_lo(st, d);
            const uint32_t end = base + d.window_size;
            for (const ByteRange& p : next_parts) {
                const uint32_t a = std::max(p.lo, base);
                const uint32_t b = std::min(p.hi, end);
                if (a < b)
                    copy_value_bytes(values + d.value_at + (a - base),
                                     values + d.next_at + (a - base), b - a);
            }
            st.transactions += next_parts.size();
            for (const ByteRange& p : next_parts) set_part_off(st, d, p, false);
            parts->swap(next_parts);
        }
    }
    const uint64_t now = st.now;
    if (d.queue.held() && d.queue.held_due() <= now) {
        // The held transaction (has_next left the next slot to it) is the only one.
        d.queue.drop_held();
        std::swap(d.value_at, d.next_at);
        set_driver_off(st, d, false);
        st.transactions += 1;
        any = true;
        whole = true;
    }
    // The ring's transactions due by now.
    if (!d.queue.empty()) {
        const DriverRing ring = driver_ring(st, d);
        while (!ring.empty() && ring.front().time <= now) {
            Transaction& t = ring.front();
            st.transactions += 1;
            any = true;
            const ValueView dv = driver_value(st, d);
            if (!t.part) {
                dv.assign(t.value.bytes());
            } else {
                // The part in window positions, clipped to the window (a null part turns off
                // those bytes alone: the others keep their values).
                const uint32_t base = driver_window_lo(st, d);
                const uint32_t lo = std::max(t.part->lo, base) - base;
                const uint32_t end = base + d.window_size;
                const uint32_t hi = std::max(std::min(t.part->hi, end), base) - base;
                VEXA_CHECK(dv.size() >= hi && t.value.size() >= hi,
                           "a part transaction lies outside its value");
                if (lo < hi) copy_value_bytes(dv.data() + lo, t.value.data() + lo, hi - lo);
            }
            if (t.part)
                set_part_off(st, d, *t.part, t.null);
            else
                set_driver_off(st, d, t.null);
            if (t.part) {
                if (!whole) parts->push_back(*t.part);
            } else {
                whole = true;
            }
            ring.drop_front();  // the slot keeps the old value's storage
        }
    }
    if (whole) {
        if (lists) lists->active_parts.reset();
    } else if (parts == &fresh && (any || lists)) {
        part_lists(st, d).active_parts = std::move(fresh);
    }
    if (any) d.last_update = c;
    return any;
}

// apply_driver's most common case for a driver of a part of its signal: one transaction of a
// part, due now, in its ring, nothing else pending, its list of active parts made. False when the
// driver does not qualify.
inline bool apply_ring_part(KernelState& st, Driver& d, uint64_t c) {
    if (d.has_next || d.queue.held() || d.queue.size() != 1 || d.disconnected) return false;
    DriverPartLists* lists = made_part_lists(st, d);
    if (!lists || !lists->active_parts) return false;
    const DriverRing ring = driver_ring(st, d);
    const Transaction& t = ring.front();
    if (t.time > st.now || !t.part || t.null) return false;
    // The part in window positions, clipped to the window.
    const uint32_t base = driver_window_lo(st, d);
    const uint32_t lo = std::max(t.part->lo, base) - base;
    const uint32_t end = base + d.window_size;
    const uint32_t hi = std::max(std::min(t.part->hi, end), base) - base;
    const ValueView dv = driver_value(st, d);
    VEXA_CHECK(dv.size() >= hi && t.value.size() >= hi, "a part transaction lies outside its value");
    if (lo < hi) copy_value_bytes(dv.data() + lo, t.value.data() + lo, hi - lo);
    st.transactions += 1;
    std::vector<ByteRange>& parts = *lists->active_parts;
    parts.clear();
    parts.push_back(*t.part);
    ring.drop_front();  // the slot keeps the value's storage
    d.last_update = c;
    return true;
}

// apply_driver's case of a connected driver without an extra whose one transaction lies whole
// in its next slot: a zero-delay value of its window, or one held there that is due now. The
// slots trade places. False when the driver does not qualify.
inline bool apply_next_slot(KernelState& st, Driver& d, uint64_t c) {
    if (d.disconnected || d.extra != kNoDriverExtra || !d.queue.empty()) return false;
    if (d.has_next) {
        if (!d.next_whole || d.queue.held()) return false;
        d.has_next = false;
    } else {
        if (d.queue.held_due() > st.now) return false;
        d.queue.drop_held();
    }
    std::swap(d.value_at, d.next_at);
    st.transactions += 1;
    d.last_update = c;
    return true;
}

// Adds the bytes r of the driver's signal to its update span in cycle c.
inline void note_span(KernelState& st, const Driver& d, ByteRange r, uint64_t c) {
    const uint32_t signal = idx(d.signal);
    if (signal >= st.update_spans.size()) st.update_spans.resize(st.signals.size());
    SignalSpan& span = st.update_spans[signal];
    const auto driver = static_cast<uint32_t>(&d - st.drivers.data());
    if (span.cycle != c) {
        span = SignalSpan{c, r.lo, r.hi, driver};
        return;
    }
    span.lo = std::min(span.lo, r.lo);
    span.hi = std::max(span.hi, r.hi);
    if (span.driver != driver) span.driver = kNoDriver;
}

// Adds what the driver's update just gave (its parts, else its window) to the update span of its
// signal in cycle c. A driver that was or is disconnected gives its whole window.
inline void note_update_span(KernelState& st, const Driver& d, bool was_disconnected,
                             uint64_t c) {
    ByteRange r = driver_window_range(st, d);
    if (!was_disconnected && !d.disconnected) {
        if (const std::vector<ByteRange>* parts = active_parts(st, d); parts && !parts->empty()) {
            ByteRange u{UINT32_MAX, 0};
            for (const ByteRange& p : *parts) {
                u.lo = std::min(u.lo, p.lo);
                u.hi = std::max(u.hi, p.hi);
            }
            r = ByteRange{std::max(u.lo, r.lo), std::min(u.hi, r.hi)};
            if (r.lo >= r.hi) r = driver_window_range(st, d);
        }
    }
    note_span(st, d, r, c);
}

// Marks the whole value of the signal touched in cycle c.
inline void note_whole_update(KernelState& st, SignalId id, uint64_t c) {
    if (idx(id) >= st.update_spans.size()) st.update_spans.resize(st.signals.size());
    st.update_spans[idx(id)] = SignalSpan{c, 0, st.signals[idx(id)].size(), kNoDriver};
}

// The signal of a sole driver takes its driving value (`size` bytes, the whole value); an event
// when it differs.
[[gnu::always_inline]] inline void take_driving_value(KernelState& st, KernelSignal& s,
                                                      const Driver& d, uint32_t size, uint64_t c,
                                                      std::vector<ProcessId>& woken,
                                                      std::vector<SignalId>& unreported) {
    uint8_t* const values = st.values.data();
    const uint8_t* dv = values + d.value_at;
    const uint8_t* sv = values + s.value_at;
    if (size == 1 ? *dv == *sv : value_bytes_equal(dv, sv, size)) return;
    signal_keep_previous(s);  // the first event of the signal in this cycle
    copy_value_bytes(values + s.value_at, dv, size);
    st.change_counts[idx(d.signal)] += 1;
    // Before the watchers, so that nothing of the driver lives across their loop.
    if (!st.recorders.empty()) unreported.push_back(d.signal);
    notify_event(st, s, c, woken);
}

// The sole-driver shortcut: a whole value of the only driver of a plain signal, given with zero
// delay or as its only transaction, goes straight into the signal. False when the driver does
// not qualify.
// With recorders, an event is listed in `unreported` instead of being reported at once.
[[gnu::always_inline]] inline bool sole_update(KernelState& st, Driver& d, uint64_t c,
                                               std::vector<ProcessId>& woken,
                                               std::vector<SignalId>& unreported) {
    if (!d.sole || d.last_update == c) return false;
    bool from_queue = false;
    if (d.has_next) {
        if (!d.next_whole) return false;
    } else if (d.queue.held()) {
        if (d.queue.held_due() > st.now) return false;
    } else {
        if (d.queue.size() != 1) return false;
        const Transaction& t = driver_ring(st, d).front();
        if (t.time > st.now || t.part || t.null) return false;
        from_queue = true;
    }
    KernelSignal& s = st.signals[idx(d.signal)];
    if (s.active_in(c) || !signal_plain(st, s)) return false;
    d.listed = false;
    set_driver_off(st, d, false);
    if (from_queue) {
        const DriverRing ring = driver_ring(st, d);
        driver_value(st, d).assign(ring.front().value.bytes());
        ring.drop_front();
    } else {
        d.has_next = false;
        d.queue.drop_held();
        std::swap(d.value_at, d.next_at);
    }
    if (d.extra != kNoDriverExtra) [[unlikely]]
        if (DriverPartLists* lists = made_part_lists(st, d)) lists->active_parts.reset();
    d.last_update = c;
    st.transactions += 1;
    s.set_active(c);
    s.last_active_time = st.now;
    // A sole driver drives the whole value, so both have the signal's size.
    take_driving_value(st, s, d, s.size(), c, woken, unreported);
    return true;
}

// sole_update's most common cases in the fewest loads and stores: a whole zero-delay value, or a
// held transaction due now, of the only driver, without an extra, of a signal without an extra.
// Both lie in the driver's next slot.
[[gnu::always_inline]] inline bool sole_pending_update(KernelState& st, Driver& d, uint64_t c,
                                                       std::vector<ProcessId>& woken,
                                                       std::vector<SignalId>& unreported) {
    const uint32_t flags = driver_flags(d);
    if ((flags & (kDriverHasNext | 0x00ff0000u)) != kDriverPending) {
        // Without has_next, a held transaction due now (kNever when none is held).
        if ((flags & kDriverHasNext) != 0 || d.queue.held_due() > st.now) return false;
    }
    if (driver_shape(d) != kSolePlainShape || d.last_update == c) return false;
    KernelSignal& s = st.signals[idx(d.signal)];
    if (s.active_in(c) || s.extra != kNoExtra) return false;
    // next_whole stays as it is, the others clear.
    set_driver_flags(d, flags & 0x00ff0000u);
    d.queue.drop_held();
    // value_at and next_at trade places: the pair turned as one word.
    static_assert(offsetof(Driver, next_at) == offsetof(Driver, value_at) + 4);
    uint64_t slots;
    std::memcpy(&slots, &d.value_at, sizeof slots);
    slots = std::rotl(slots, 32);
    std::memcpy(&d.value_at, &slots, sizeof slots);
    d.last_update = c;
    st.transactions += 1;
    s.active_stamp = c << 1;  // active, not listed
    s.last_active_time = st.now;
    // The only driver's window is the whole value.
    take_driving_value(st, s, d, d.window_size, c, woken, unreported);
    return true;
}

// One listed driver of the cycle beyond sole_pending_update.
[[gnu::noinline]] void update_listed_driver(Kernel& k, Driver& d, uint64_t c, bool shortcut) {
    KernelState& st = k.state;
    if (shortcut && sole_update(st, d, c, k.woken, k.unreported)) return;
    d.listed = false;
    if (d.last_update == c) return;
    if (apply_next_slot(st, d, c)) {
        // Not in a cycle with forces, which the general update composes with the drivers. The
        // activity is tested here too, so that the other drivers of a signal updated together
        // make no call.
        if (shortcut && !signal_of(st, d.signal).active_in(c) &&
            take_disjoint_window(st, d, c, k.woken, k.unreported))
            return;
        // Its window, connected before and after.
        note_span(st, d, driver_window_range(st, d), c);
        list_active(k, d.signal, signal_of(st, d.signal), c);
        return;
    }
    const bool was_disconnected = d.disconnected;
    if (!apply_ring_part(st, d, c) && !apply_driver(st, d, c)) return;
    note_update_span(st, d, was_disconnected, c);
    list_active(k, d.signal, signal_of(st, d.signal), c);
}

// The unchanged drives kept in the last cycle, after the listed drivers: each driver's
// last_update already names this cycle, so that a plain signal is only marked active; every other
// case takes the general update. A drive settled since (settle_unchanged), listed and updated
// with the others or dropped by a later assignment, is passed over: its driver's last_update
// then differs or its signal is active already.
void take_unchanged_drives(Kernel& k, uint64_t c, bool shortcut) {
    KernelState& st = k.state;
    UnchangedDrive* const list = k.cycle_unchanged.data();
    const size_t count = k.cycle_unchanged.size();
    // Nothing here adds drivers or signals: the tables stay where they are.
    Driver* const drivers = st.drivers.data();
    KernelSignal* const signals = st.signals.data();
    const uint64_t now = st.now;
    const uint64_t stamp = c << 1;  // active in c, not listed
    // The general cases are kept at the front of the list and updated after the loop, which
    // then makes no call.
    size_t general = 0;
    size_t gone = 0;
    if (shortcut && !st.unchanged_settled) [[likely]] {
        // Without settled drives, every entry still stands: the drivers need no visit. Nothing
        // else made a plain signal of a kept sole driver active in this delta (no timer came due,
        // no force is pending).
#pragma GCC unroll 4
        for (size_t i = 0; i < count; ++i) {
            KernelSignal& s = signals[idx(list[i].signal)];
            if (s.extra == kNoExtra) [[likely]] {
                s.active_stamp = stamp;
                s.last_active_time = now;
                continue;
            }
            list[general++] = list[i];
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const UnchangedDrive e = list[i];
            KernelSignal& s = signals[idx(e.signal)];
            if (drivers[idx(e.driver)].last_update != c || s.active_in(c)) {
                gone += 1;
                continue;
            }
            if (shortcut && s.extra == kNoExtra) {
                s.active_stamp = stamp;
                s.last_active_time = now;
                continue;
            }
            list[general++] = e;
        }
    }
    st.unchanged_settled = false;
    st.transactions += count - general - gone;
    for (size_t i = 0; i < general; ++i) {
        // The drive becomes the pending value it stands for, which the general update takes.
        Driver& d = drivers[idx(list[i].driver)];
        uint8_t* const values = st.values.data();
        copy_value_bytes(values + d.next_at, values + d.value_at, driver_size(d));
        set_driver_flags(d, driver_flags(d) | kDriverPending);
        d.last_update = kNever;
        update_listed_driver(k, d, c, shortcut);
    }
    k.cycle_unchanged.clear();
}

// Updates the drivers of `list` (each once: listed flags keep them from repeating) as the
// immediate loop and the initialisation do, without the last_update test, and empties it; the
// signals that took something go to `signals`, each once. The signals get the activity stamp
// of cycle c the first time.
void collect_driver_signals(KernelState& st, std::vector<DriverId>& list,
                            std::vector<uint32_t>& signals, uint64_t c) {
    signals.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        Driver& d = st.drivers[idx(list[i])];
        d.listed = false;
        const bool was_disconnected = d.disconnected;
        if (!apply_driver(st, d, c)) continue;
        note_update_span(st, d, was_disconnected, c);
        const SignalId id = d.signal;
        KernelSignal& s = signal_of(st, id);
        if (!s.active_in(c)) {
            s.set_active(c);
            s.last_active_time = st.now;
        } else if (idx(s.driver) & kDriverListBit) {
            // Only a signal with several drivers can come twice.
            bool seen = false;
            for (size_t j = 0; j < signals.size() && !seen; ++j) seen = signals[j] == idx(id);
            if (seen) continue;
        }
        signals.push_back(idx(id));
    }
    list.clear();
}

// A driving value stored without an event (initialisation).
void store_initial(KernelState& st, SignalId id, const ValueBuf& v) {
    KernelSignal& s = signal_of(st, id);
    VEXA_CHECK(v.size() == s.size(), "a stored value has the wrong length");
    if (ElementHistory* h = signal_history(st, s)) {
        auto& prev = h->previous;
        VEXA_CHECK(prev.size() == v.size(), "a stored value has the wrong length");
        std::copy(v.data(), v.data() + v.size(), prev.begin());
    }
    signal_previous(st, s).assign(v.bytes());
    signal_value(st, s).assign(v.bytes());
    st.change_counts[idx(id)] += 1;
}

std::expected<void, KernelError> store_driving_value(KernelState& st, SignalId id) {
    auto v = compute_driving_value(st, id);
    if (!v) return std::unexpected(std::move(v.error()));
    if (*v) store_initial(st, id, **v);
    return {};
}

void recorders_ran(KernelState& st, std::span<const ProcessId> processes) {
    for (RecorderSlot& r : st.recorders) r.recorder->processes_ran(processes);
}

// ---------------------------------------------------------------------------------------------
// Initialisation

[[gnu::noinline]] std::expected<void, KernelError> initialise(Kernel& k) {
    KernelState& st = k.state;
    k.started = true;

    for (size_t i = 0; i < st.signals.size(); ++i) {
        auto r = store_driving_value(st, SignalId{static_cast<uint32_t>(i)});
        if (!r) return r;
    }
    init_delayed_signals(st);
    flush_reports(k);

    if (!st.recorders.empty()) {
        for (RecorderSlot& r : st.recorders) r.recorder->begin_cycle(0, 0);
        for (size_t i = 0; i < st.signals.size(); ++i)
            report_signal_change(st, SignalId{static_cast<uint32_t>(i)});
        flush_changes(st);
    }
    // A failure reported while elaborating stops the run here: the signals hold their initial
    // values and no process runs.
    if (st.stop_requested) return {};

    // Immediate processes first, each followed by the values it drove.
    std::vector<ProcessId> list;
    for (size_t p = 0; p < st.processes.size(); ++p)
        if (st.processes[p].immediate) list.push_back(ProcessId{static_cast<uint32_t>(p)});
    if (st.record_deltas) recorders_ran(st, list);
    for (ProcessId p : list) {
        run_process(st, k.bodies, p);
        std::vector<DriverId>& listed = st.driver_scratch;
        listed.clear();
        std::swap(listed, st.active_drivers);
        std::vector<uint32_t>& taken = st.cycle_scratch;
        collect_driver_signals(st, listed, taken, 0);
        for (uint32_t s : taken) {
            // Recorders already hold the value at time 0; they hear what this process changed.
            const bool report = !st.recorders.empty() && !signal_hidden(st, st.signals[s]);
            ValueBuf before;
            if (report) before = signal_value(st, SignalId{s}).buf();
            auto r = store_driving_value(st, SignalId{s});
            if (!r) {
                taken.clear();
                return r;
            }
            if (report && !(signal_value(st, SignalId{s}) == before))
                report_signal_change(st, SignalId{s});
        }
        taken.clear();
        flush_changes(st);
    }

    // Then every other process once, in rank order, the postponed ones last.
    process_order(k);
    list.clear();
    for (uint32_t j = 0; j < k.rank_order.size(); ++j) {
        const uint32_t p = k.rank_order[j];
        if (!st.processes[p].immediate && !st.waits[p].postponed) list.push_back(ProcessId{p});
    }
    for (uint32_t j = 0; j < k.rank_order.size(); ++j) {
        const uint32_t p = k.rank_order[j];
        if (!st.processes[p].immediate && st.waits[p].postponed) list.push_back(ProcessId{p});
    }
    if (st.record_deltas) recorders_ran(st, list);
    // A failure or a stop made by a process ends the initialisation there, as it ends a cycle.
    for (ProcessId p : list) {
        if (st.stop_requested) [[unlikely]]
            break;
        run_process(st, k.bodies, p);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Phases

KernelError delta_limit_error(const Kernel& k);

// Runs the woken immediate processes and brings what they drove up to date, until no immediate
// process is woken any more. Immediate processes that feed each other back would never settle:
// more rounds than the delta limit in one cycle end the run like a zero-delay loop.
std::expected<void, KernelError> immediate_loop(Kernel& k) {
    KernelState& st = k.state;
    const uint64_t c = st.cycle;
    std::vector<ProcessId>& taken = k.ran_scratch;
    for (uint32_t rounds = 0;; ++rounds) {
        // Take the immediate processes out of woken, in order, each once. A taken process stops
        // waiting at once, which also drops its later occurrences.
        taken.clear();
        size_t keep = 0;
        for (size_t i = 0; i < k.woken.size(); ++i) {
            const ProcessId p = k.woken[i];
            if (!st.processes[idx(p)].immediate) {
                k.woken[keep++] = p;
                continue;
            }
            ProcessWait& w = st.waits[idx(p)];
            if (!w.waiting) continue;
            stop_waiting(st, w, idx(p));
            taken.push_back(p);
        }
        k.woken.resize(keep);
        if (taken.empty()) return {};
        k.last_ran.insert(k.last_ran.end(), taken.begin(), taken.end());
        if (rounds >= k.delta_limit) {
            taken.clear();
            return std::unexpected(delta_limit_error(k));
        }

        std::vector<DriverId>& listed = st.driver_scratch;
        listed.clear();
        std::swap(listed, st.active_drivers);  // the drivers listed so far wait aside
        if (st.record_deltas) recorders_ran(st, taken);
        for (size_t i = 0; i < taken.size(); ++i) {
            const ProcessId p = taken[i];
            st.activations += 1;
            restore_default_trigger(st, st.waits[idx(p)], idx(p));
            ProcessOutcome outcome = run_body(st, k.bodies, p);
            register_wait(st, p, outcome);
        }
        std::swap(listed, st.active_drivers);

        std::vector<uint32_t>& filled = st.cycle_scratch;
        collect_driver_signals(st, listed, filled, c);
        for (size_t i = 0; i < filled.size(); ++i) {
            const SignalId id{filled[i]};
            auto r = update_signal(st, id, c, k.woken);
            if (!r) {
                filled.clear();
                return r;
            }
            KernelSignal& s = signal_of(st, id);
            if (!s.listed_in(c)) {
                s.set_listed(c);
                k.active_signals.push_back(id);
            }
        }
        filled.clear();
    }
}

// A trigger's value in cycle c, evaluated at most once per cycle.
bool trigger_holds(Kernel& k, uint32_t trigger, uint64_t c) {
    // Triggers made while the design runs get their state at their first test.
    if (trigger >= k.trigger_state.size()) [[unlikely]]
        k.trigger_state.resize(k.state.trigger_ranges.size());
    VEXA_CHECK_INDEX(trigger, std::min(k.trigger_state.size(), k.state.trigger_ranges.size()),
                     "trigger");
    TriggerState& ts = k.trigger_state[trigger];
    if (ts.stamp == c) return ts.result;
    const KernelState& st = k.state;
    const TriggerRange range = st.trigger_ranges[trigger];
    bool result = false;
    for (uint32_t i = range.start; i < range.end && !result; ++i) {
        const TriggerLeaf leaf = st.trigger_leaves[i];
        VEXA_DCHECK_INDEX(leaf.signal, st.signals.size(), "signal");
        const KernelSignal& s = st.signals[leaf.signal];
        VEXA_CHECK(s.size() != 0, "a trigger tests a signal without bytes");
        const uint8_t v = st.values[s.value_at];
        const uint8_t before = st.values[s.previous_at];
        switch (leaf.kind) {
            case 2:
                result = v == leaf.value;
                break;
            case 3:  // `??` of `?=`: the std_ulogic matching equality gives '1'
                result = v == std_logic::DC || leaf.value == std_logic::DC ||
                         (is_one(v) && is_one(leaf.value)) || (is_zero(v) && is_zero(leaf.value));
                break;
            case 1:
                result = s.last_event_cycle == c && is_one(v) && is_zero(before);
                break;
            default:
                result = s.last_event_cycle == c && is_zero(v) && is_one(before);
                break;
        }
    }
    ts.stamp = c;
    ts.result = result;
    return result;
}

// The flags of a wait (waiting, off_default, postponed, timed) as one word; kWaitingOnly when
// the process waits on its default trigger and needs nothing else.
inline uint32_t wait_flags(const ProcessWait& w) {
    uint32_t word;
    std::memcpy(&word, &w.waiting, sizeof word);
    return word;
}
inline constexpr uint32_t kWaitingOnly = 1;

// register_wait beyond its inline case, out of the activation loop's way: the outcome comes as
// its timeout and its head, in the registers where the body's call left them.
[[gnu::cold, gnu::noinline]] void register_other_outcome(KernelState& st, const ProcessId* it,
                                                         uint64_t timeout, uint64_t head) {
    ProcessOutcome outcome;
    outcome.set = static_cast<uint32_t>(head);
    outcome.kind = static_cast<OutcomeKind>(head >> 32);
    outcome.timeout = timeout;
    register_outcome(st, *it, outcome);
}

// The processes of a run of watch entries, for one vector::insert: the list's end is written
// once, and no room is zero-filled first.
struct WatchProcesses {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ProcessId;
    using difference_type = std::ptrdiff_t;
    using pointer = const ProcessId*;
    using reference = ProcessId;

    const WatchEntry* at;

    ProcessId operator*() const { return at->process; }
    ProcessId operator[](difference_type n) const { return at[n].process; }
    WatchProcesses& operator++() { ++at; return *this; }
    WatchProcesses operator++(int) { return {at++}; }
    WatchProcesses& operator--() { --at; return *this; }
    WatchProcesses& operator+=(difference_type n) { at += n; return *this; }
    WatchProcesses& operator-=(difference_type n) { at -= n; return *this; }
    friend WatchProcesses operator+(WatchProcesses a, difference_type n) { return {a.at + n}; }
    friend difference_type operator-(WatchProcesses a, WatchProcesses b) { return a.at - b.at; }
    friend bool operator==(WatchProcesses a, WatchProcesses b) { return a.at == b.at; }
};

// Whether the members of each trigger group come in ascending rank, for wake_groups.
void order_groups(Kernel& k) {
    const KernelState& st = k.state;
    k.group_ordered.assign(st.trigger_groups.size(), 0);
    for (size_t g = 0; g < st.trigger_groups.size(); ++g) {
        const TriggerGroup& group = st.trigger_groups[g];
        VEXA_CHECK(group.end <= st.watch_entries.size(),
                   "a trigger group lies outside its watchers");
        const WatchEntry* list = st.watch_entries.data();
        bool ascending = true;
        for (uint32_t j = group.start + 1; j < group.end && ascending; ++j)
            ascending =
                k.process_rank[idx(list[j - 1].process)] < k.process_rank[idx(list[j].process)];
        k.group_ordered[g] = ascending ? 1 : 0;
    }
}

// Keeps the edge answers of a group's signal for signal_edge when the group is the largest that
// woke processes in this cycle: its members most likely ask them.
inline void note_edge_group(KernelState& st, const TriggerGroup& group) {
    const uint32_t members = group.end - group.start;
    KernelState::EdgeMemo& memo = st.edge_memo;
    if (members <= memo.members) return;
    VEXA_DCHECK_INDEX(group.signal, st.signals.size(), "signal");
    const KernelSignal& s = st.signals[group.signal];
    memo.signal = group.signal;
    memo.members = members;
    memo.rising = static_cast<uint8_t>(signal_edge_of(st, s, true));
    memo.falling = static_cast<uint8_t>(signal_edge_of(st, s, false));
}

// Wakes the waiting members of the listed trigger groups whose trigger holds (a group without a
// trigger always holds): one trigger test per group. With no process off its default trigger
// every member waits on the group's trigger.
// woken_ordered grows over a group whose members ascend in rank and follow the list in rank.
void wake_groups(Kernel& k, uint64_t c) {
    KernelState& st = k.state;
    if (k.group_ordered.size() != st.trigger_groups.size()) order_groups(k);
    for (size_t i = 0; i < st.group_checks.size(); ++i) {
        const uint32_t g = st.group_checks[i];
        VEXA_DCHECK_INDEX(g, st.trigger_groups.size(), "trigger group");
        const TriggerGroup group = st.trigger_groups[g];
        const bool holds = group.trigger == kNoTrigger || trigger_holds(k, group.trigger, c);
        if (!holds && st.trigger_deviants == 0) continue;
        note_edge_group(st, group);
        VEXA_DCHECK(group.end <= st.watch_entries.size(),
                    "a trigger group lies outside its watchers");
        const WatchEntry* list = st.watch_entries.data();
        const size_t before = k.woken.size();
        if (st.trigger_deviants == 0) {
            // Every member is listed, appended within room made once for the group; the
            // activation passes over those that do not wait.
            k.woken.insert(k.woken.end(), WatchProcesses{list + group.start},
                           WatchProcesses{list + group.end});
            // In rank order when the list was, and the group follows it in rank.
            if (k.woken_ordered == before && k.group_ordered[g] && k.woken.size() > before &&
                (before == 0 ||
                 k.process_rank[idx(k.woken[before - 1])] < k.process_rank[idx(k.woken[before])]))
                k.woken_ordered = k.woken.size();
            continue;
        }
        for (uint32_t j = group.start; j < group.end; ++j) {
            const ProcessId p = list[j].process;
            const ProcessWait& w = st.waits[idx(p)];
            if (!w.waiting) continue;
            // Without a trigger any event wakes the process.
            const bool wake = !w.trigger                     ? true
                              : *w.trigger == group.trigger ? holds
                                                            : trigger_holds(k, *w.trigger, c);
            if (wake) k.woken.push_back(p);
        }
    }
    st.group_checks.clear();
}

// Sorts a list of ids by key (key(id) < n, a bijection) and drops repeats; back(key) gives the
// id again. A list already in order costs one pass, and so does a list of two ascending runs
// (a rotated list, or two lists appended). Longer lists are ordered through a bitmap over the
// keys in linear time, short ones by comparison. `bits` is scratch, left empty.
template <typename Id, typename Key, typename Back>
void order_ids(std::vector<Id>& ids, size_t n, Key key, Back back, std::vector<uint32_t>& bits) {
    if (ids.size() < 2) return;
    size_t cut = 0;  // where the second ascending run starts; 0: none
    bool runs = true;
    uint32_t prev = key(ids[0]);
    for (size_t i = 1; i < ids.size(); ++i) {
        const uint32_t r = key(ids[i]);
        if (r <= prev) {
            if (cut != 0) {
                runs = false;
                break;
            }
            cut = i;
        }
        prev = r;
    }
    if (cut == 0) return;
    if (runs) {
        if (key(ids.back()) < key(ids.front())) {
            // A rotation: the shorter run waits in scratch space while the longer one moves.
            const auto first = ids.begin(), mid = first + static_cast<std::ptrdiff_t>(cut);
            const size_t rest = ids.size() - cut;
            auto save = [&](auto from, auto to) {
                bits.clear();
                for (auto it = from; it != to; ++it) bits.push_back(idx(*it));
            };
            auto restore = [&](auto to) {
                for (uint32_t v : bits) *to++ = Id{v};
                bits.clear();
            };
            if (cut <= rest) {
                save(first, mid);
                std::copy(mid, ids.end(), first);
                restore(first + static_cast<std::ptrdiff_t>(rest));
            } else {
                save(mid, ids.end());
                std::copy_backward(first, mid, ids.end());
                restore(first);
            }
            return;
        }
        // Merge the two runs by key; a key in both is kept once.
        bits.clear();
        size_t i = 0, j = cut;
        while (i < cut && j < ids.size()) {
            const uint32_t a = key(ids[i]), b = key(ids[j]);
            bits.push_back(a <= b ? a : b);
            i += a <= b ? 1 : 0;
            j += b <= a ? 1 : 0;
        }
        for (; i < cut; ++i) bits.push_back(key(ids[i]));
        for (; j < ids.size(); ++j) bits.push_back(key(ids[j]));
        ids.resize(bits.size());
        for (size_t m = 0; m < bits.size(); ++m) ids[m] = back(bits[m]);
        bits.clear();
        return;
    }
    const size_t words = n / 32 + 1;
    if (ids.size() < 64 || words > 4 * ids.size()) {
        for (Id& id : ids) id = Id{key(id)};
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (Id& id : ids) id = back(idx(id));
        return;
    }
    bits.assign(words, 0);
    for (Id id : ids) {
        const uint32_t r = key(id);
        bits[r >> 5] |= 1u << (r & 31);
    }
    size_t out = 0;
    for (size_t i = 0; i < words; ++i)
        for (uint32_t b = bits[i]; b != 0; b &= b - 1)
            ids[out++] =
                back(static_cast<uint32_t>(i * 32) + static_cast<uint32_t>(__builtin_ctz(b)));
    ids.resize(out);
    bits.clear();
}

// Orders woken by rank and drops repeated processes; a list built in order is left as it is.
// The check of a short list in order stays inline: most cycles wake a few processes in order.
inline void order_woken(Kernel& k) {
    const size_t count = k.woken.size();
    if (k.woken_ordered == count) return;
    const uint32_t* rank = k.process_rank.data();
    const ProcessId* woken = k.woken.data();
    if (count <= 4) {
        bool ascending = true;
        for (size_t i = 1; i < count && ascending; ++i)
            ascending = rank[idx(woken[i - 1])] < rank[idx(woken[i])];
        if (ascending) return;
    }
    const uint32_t* order = k.rank_order.data();
    order_ids(
        k.woken, k.rank_order.size(), [rank](ProcessId p) { return rank[idx(p)]; },
        [order](uint32_t r) { return ProcessId{order[r]}; }, k.state.cycle_scratch);
}

std::expected<void, KernelError> run_postponed(Kernel& k) {
    KernelState& st = k.state;
    if (st.postponed_ready.empty() || next_time(st) == st.now) return {};
    std::vector<ProcessId>& list = k.resumed;  // empty between cycles
    list.clear();
    std::swap(list, st.postponed_ready);
    const bool stopped_before = st.stop_requested;
    for (size_t i = 0; i < list.size(); ++i) {
        const ProcessId p = list[i];
        if (st.stop_requested && !stopped_before) [[unlikely]]
            break;
        if (st.record_deltas) recorders_ran(st, std::span<const ProcessId>(&list[i], 1));
        run_process(st, k.bodies, p);
        if (next_time(st) == st.now) {
            list.clear();
            return std::unexpected(
                KernelError{KernelError::PostponedDelta{std::string(process_name(st, p))}});
        }
    }
    list.clear();
    return {};
}

// The activation of a woken process in the general case: it stops waiting, a postponed one is
// listed to run at the end of the time step, the others run from their default trigger. True
// when the body ran.
[[gnu::noinline]] bool activate(KernelState& st, std::unique_ptr<KernelProcess>* bodies,
                                ProcessId p) {
    const uint32_t pi = idx(p);
    ProcessWait& w = st.waits[pi];
    stop_waiting(st, w, pi);
    if (w.postponed) {
        st.postponed_ready.push_back(p);
        return false;
    }
    restore_default_trigger(st, w, pi);
    if (st.process_times) {
        register_wait(st, p, run_body_timed(st, *bodies[pi], p));
        return true;
    }
    st.current_process = p;
    const ProcessOutcome outcome = bodies[pi]->run(st);
    st.current_process = kNoProcess;
    register_wait(st, p, outcome);
    return true;
}

KernelError delta_limit_error(const Kernel& k) {
    const KernelState& st = k.state;
    KernelError::DeltaLimit e;
    e.time = st.now;
    e.limit = k.delta_limit;
    for (uint32_t i = 0; i < st.signals.size(); ++i)
        if (st.signals[i].last_event_cycle == st.cycle)
            e.signals.emplace_back(signal_name(st, SignalId{i}));
    std::vector<uint32_t> ran;
    ran.reserve(k.last_ran.size());
    for (ProcessId p : k.last_ran) ran.push_back(idx(p));
    if (k.woken_ran)
        for (ProcessId p : k.woken) ran.push_back(idx(p));
    std::sort(ran.begin(), ran.end());
    ran.erase(std::unique(ran.begin(), ran.end()), ran.end());
    for (uint32_t p : ran) e.processes.emplace_back(process_name(st, ProcessId{p}));
    return KernelError{std::move(e)};
}

// One cycle at the time and delta that the loop head chose.
[[gnu::always_inline]] inline std::expected<void, KernelError> run_cycle(Kernel& k,
                                                                          bool advanced) {
    KernelState& st = k.state;
    const uint64_t c = ++st.cycle;
    st.edge_memo = {};  // the values change
    k.last_ran.clear();
    if (k.woken_ran) {
        k.woken_ran = false;
        k.woken.clear();
    }
    if (st.record_deltas)
        for (RecorderSlot& r : st.recorders) r.recorder->begin_cycle(st.now, st.delta);

    // The entries due now. The order of entries due together does not matter: drivers are each
    // updated once and woken processes are ordered by rank.
    std::span<const DriverTimer> due;
    if (advanced) {
        // A new time: nothing was listed or woken for a next delta (next_time found it so), and
        // the cycle's own lists are empty between cycles.
        due = st.timers.pop_due_drivers(st.now);
        for (const TimerEntry& e : st.timers.pop_due_timeouts(st.now))
            if (st.processes[e.index].token == e.token) k.resumed.push_back(ProcessId{e.index});
    } else {
        std::swap(k.cycle_drivers, st.active_drivers);
        std::swap(k.cycle_unchanged, st.unchanged_drivers);
        if (!st.next_delta_wakeups.empty()) {
            std::swap(st.next_delta_wakeups, k.wakeup_spare);
            for (const DeltaWakeup& w : k.wakeup_spare)
                if (st.processes[idx(w.process)].token == w.token) k.resumed.push_back(w.process);
            k.wakeup_spare.clear();
        }
    }

    // Drivers: the listed ones, then those due now, read from the timers' buffer, which lasts
    // through this phase (nothing is scheduled in it).
    const DriverId* listed = k.cycle_drivers.data();
    const size_t listed_count = k.cycle_drivers.size();
    if (st.pending_forces.empty()) [[likely]] {
        // The kernel's own lists name existing drivers.
        for (size_t i = 0; i < listed_count; ++i) {
            Driver& d = st.drivers[idx(listed[i])];
            if (sole_pending_update(st, d, c, k.woken, k.unreported)) continue;
            update_listed_driver(k, d, c, true);
        }
        for (const DriverTimer& e : due) {
            Driver& d = st.drivers[e.driver];
            if (sole_pending_update(st, d, c, k.woken, k.unreported)) continue;
            update_listed_driver(k, d, c, true);
        }
        if (!k.cycle_unchanged.empty()) take_unchanged_drives(k, c, true);
    } else {
        for (size_t i = 0; i < listed_count; ++i)
            update_listed_driver(k, st.drivers[idx(listed[i])], c, false);
        for (const DriverTimer& e : due) update_listed_driver(k, st.drivers[e.driver], c, false);
        if (!k.cycle_unchanged.empty()) take_unchanged_drives(k, c, false);

        // Forces.
        std::vector<ForceRequest> requests = std::exchange(st.pending_forces, {});
        for (ForceRequest& r : requests) {
            const SignalId id = apply_force_request(st, std::move(r), c, k.woken);
            note_whole_update(st, id, c);
            list_active(k, id, signal_of(st, id), c);
        }
    }
    k.cycle_drivers.clear();

    // Signals. The recorders hear of the events of the shortcut among the others, by signal.
    auto by_signal = [&](std::vector<SignalId>& ids) {
        order_ids(
            ids, st.signals.size(), [](SignalId s) { return idx(s); },
            [](uint32_t s) { return SignalId{s}; }, st.cycle_scratch);
    };
    if (!k.unreported.empty() || !k.active_signals.empty()) [[unlikely]] {
        size_t reported = 0;
        if (!k.unreported.empty()) by_signal(k.unreported);
        if (!k.active_signals.empty()) {
            by_signal(k.active_signals);
            for (size_t i = 0; i < k.active_signals.size(); ++i) {
                const SignalId id = k.active_signals[i];
                while (reported < k.unreported.size() && idx(k.unreported[reported]) < idx(id))
                    report_signal_change(st, k.unreported[reported++]);
                // A signal with an event of the shortcut as well is reported once, after its
                // update, when that made no report of its own.
                const bool both = reported < k.unreported.size() && k.unreported[reported] == id;
                reported += both ? 1 : 0;
                const size_t logged = st.change_log.changes.size();
                auto r = update_signal(st, id, c, k.woken);
                if (!r) {
                    k.unreported.clear();
                    return r;
                }
                if (both && st.change_log.changes.size() == logged) report_signal_change(st, id);
            }
        }
        for (; reported < k.unreported.size(); ++reported)
            report_signal_change(st, k.unreported[reported]);
        k.unreported.clear();
    }
    if (st.has_immediate) {
        auto r = immediate_loop(k);
        if (!r) return r;
    }

    // Implicit signals.
    if (!st.implicits.empty()) {
        update_implicit_signals(st, k.active_signals, c, k.woken);
        if (st.has_immediate) {
            auto r = immediate_loop(k);
            if (!r) return r;
        }
    }

    // Reports of resolution functions.
    if (st.resolver_ran) {
        st.resolver_ran = false;
        flush_reports(k);
    }

    if (!st.change_log.empty()) flush_changes(st);

    // Wake-up. A list of one process is in order.
    k.woken_ordered = k.woken.size() <= 1 ? k.woken.size() : 0;
    if (!st.group_checks.empty()) wake_groups(k, c);
    if (!st.trigger_checks.empty()) {
        for (size_t i = 0; i < st.trigger_checks.size(); ++i) {
            const ProcessId p = st.trigger_checks[i];
            const std::optional<uint32_t> t = st.waits[idx(p)].trigger.get();
            if (!t || trigger_holds(k, *t, c)) k.woken.push_back(p);
        }
        st.trigger_checks.clear();
    }
    if (!k.resumed.empty()) {
        // A resumed process counts as waiting until it runs, which ends its wait.
        for (const ProcessId p : k.resumed) st.waits[idx(p)].waiting = 1;
        k.woken.insert(k.woken.end(), k.resumed.begin(), k.resumed.end());
        k.resumed.clear();
    }

    // Activation.
    order_woken(k);
    if (st.record_deltas) {
        k.ran_scratch.clear();
        for (ProcessId p : k.woken) {
            const ProcessWait& w = st.waits[idx(p)];
            if (w.waiting && !w.postponed) k.ran_scratch.push_back(p);
        }
        recorders_ran(st, k.ran_scratch);
        k.ran_scratch.clear();
    }
    // Bodies reach the kernel state only, never the cycle's lists. They may add signals and
    // drivers but never processes, so the wait records stay where they are.
    ProcessId* woken = k.woken.data();
    const size_t count = k.woken.size();
    // Postponed processes, which run later, and listed processes that do not wait, which are
    // marked kNoProcess.
    uint64_t skipped = 0;
    std::unique_ptr<KernelProcess>* bodies = k.bodies.data();
    st.unchanged_listing = k.options.skip_unchanged;
    // A failure or a stop made by a process ends the cycle there: the processes after it do not
    // run. One made before them (in a resolution function) lets the cycle end.
    const bool stopped_before = st.stop_requested;
    auto stop_rest = [&](size_t from) {
        for (size_t i = from; i < count; ++i) woken[i] = kNoProcess;
        skipped += count - from;
    };
    if (st.process_times) [[unlikely]] {
        for (size_t i = 0; i < count; ++i) {
            if (st.stop_requested && !stopped_before) [[unlikely]] {
                stop_rest(i);
                break;
            }
            if (!st.waits[idx(woken[i])].waiting) {
                woken[i] = kNoProcess;
                skipped += 1;
                continue;
            }
            skipped += activate(st, bodies, woken[i]) ? 0 : 1;
        }
    } else {
        ProcessWait* const waits = st.waits.data();
        // Few values live across the body's call: the position, the end and the bases.
        for (ProcessId *it = woken, *end = woken + count; it != end; ++it) {
            if (st.stop_requested && !stopped_before) [[unlikely]] {
                stop_rest(static_cast<size_t>(it - woken));
                break;
            }
            const uint32_t pi = idx(*it);
            ProcessWait& w = waits[pi];
            if (wait_flags(w) != kWaitingOnly) [[unlikely]] {
                if (!w.waiting) {
                    *it = kNoProcess;
                    skipped += 1;
                    continue;
                }
                skipped += activate(st, bodies, *it) ? 0 : 1;
                continue;
            }
            // The waiting flag stays set while the body runs: nothing reads it until the outcome
            // is registered, and waiting on the static set again leaves it as it is.
            st.current_process = ProcessId{pi};
            const ProcessOutcome outcome = bodies[pi]->run(st);
            if (outcome.head() == wait_sets_word(w)) [[likely]]
                continue;
            // Reads no current_process: it is reset once below.
            register_other_outcome(st, it, outcome.timeout, outcome.head());
        }
        st.current_process = kNoProcess;
    }
    st.unchanged_listing = false;
    st.activations += count - skipped;
    if (skipped != 0) std::erase(k.woken, kNoProcess);

    k.active_signals.clear();
    k.woken_ran = true;  // the next cycle empties woken

    if (st.postponed_ready.empty()) return {};
    return run_postponed(k);
}

}  // namespace

namespace {

// The error of the driver whose ring grew past kMaxDriverTransactions.
[[gnu::cold, gnu::noinline]] KernelError driver_queue_error(const KernelState& st) {
    KernelError::DriverQueue e;
    e.time = st.now;
    e.limit = st.ring_limit.transactions;
    for (const Driver& d : st.drivers) {
        if (d.extra == kNoDriverExtra || &st.driver_extras[d.extra].ring != st.ring_limit.over)
            continue;
        e.signal = signal_name(st, d.signal);
        e.process = process_name(st, ProcessId{d.owner});
        break;
    }
    return KernelError{std::move(e)};
}

}  // namespace

std::expected<RunOutcome, KernelError> run_until(Kernel& kernel, uint64_t stop, uint64_t budget) {
    KernelState& st = kernel.state;
    st.stop_time = stop;
    if (!kernel.started) {
        auto r = initialise(kernel);
        flush_changes(st);
        if (!r) return std::unexpected(std::move(r.error()));
        if (st.ring_limit.over != nullptr) [[unlikely]]
            return std::unexpected(driver_queue_error(st));
    }
    // The order changes only between calls and in the observer, never in a cycle.
    if (order_is_stale(kernel)) [[unlikely]]
        process_order(kernel);
    for (;;) {
        if (budget == 0) return RunOutcome::Budget;
        if (st.stop_word != nullptr && (st.stop_word->load(std::memory_order_relaxed) >> 8) != 0) [[unlikely]]
            st.stop_requested = true;
        if (st.stop_requested) {
            finish_kernel_stats(kernel);
            return RunOutcome::Stopped;
        }
        const uint64_t t = next_time(st);
        if (t > kTimeHigh) {
            finish_kernel_stats(kernel);
            return RunOutcome::Finished;
        }
        if (t != st.now && st.time_steps == 0) {
            // The initialisation and its delta cycles are over: a recording marks its first
            // sync point, so that a run cut off before the first time step shows the values.
            for (RecorderSlot& rec : st.recorders) rec.recorder->flush(t);
        }
        if (t > stop) return RunOutcome::StopTime;
        const bool advanced = t != st.now;
        if (advanced) {
            st.now = t;
            st.delta = 0;
            st.time_steps += 1;
        } else {
            st.delta += 1;
            st.delta_cycles += 1;
            if (st.delta >= kernel.delta_limit) return std::unexpected(delta_limit_error(kernel));
        }
        auto r = run_cycle(kernel, advanced);
        if (!st.change_log.empty()) flush_changes(st);  // what a failed cycle changed
        if (!r) return std::unexpected(std::move(r.error()));
        if (st.ring_limit.over != nullptr) [[unlikely]]
            return std::unexpected(driver_queue_error(st));
        budget -= 1;
        if (kernel.observer) {
            kernel.observer(kernel.bodies);
            if (order_is_stale(kernel)) [[unlikely]]
                process_order(kernel);
        }
    }
}

}  // namespace vexa::kernel
