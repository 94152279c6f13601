// Signal update: driving values (resolution functions, std_logic resolution, part composition),
// forces on top of them, events, element history, recorders and wake-ups.

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <span>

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

// Byte ranges of a signal's drivers or static watchers, sorted by their first byte, for the
// items that overlap a range.
struct RangeIndex {
    std::vector<ByteRange> ranges;  // by lo
    std::vector<uint32_t> max_hi;   // the largest hi of ranges[0..i]
    std::vector<uint32_t> items;    // what ranges[i] belongs to
    std::vector<uint32_t> always;   // items of every range (whole-value watchers)

    void build(std::vector<std::pair<ByteRange, uint32_t>> entries) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first.lo < b.first.lo; });
        ranges.clear();
        max_hi.clear();
        items.clear();
        uint32_t hi = 0;
        for (const auto& [r, item] : entries) {
            hi = std::max(hi, r.hi);
            ranges.push_back(r);
            max_hi.push_back(hi);
            items.push_back(item);
        }
    }
    // Appends the items whose range overlaps [lo, hi), and the `always` ones.
    void overlapping(uint32_t lo, uint32_t hi, std::vector<uint32_t>& out) const {
        out.insert(out.end(), always.begin(), always.end());
        auto i = static_cast<size_t>(std::upper_bound(max_hi.begin(), max_hi.end(), lo) -
                                     max_hi.begin());
        for (; i < ranges.size() && ranges[i].lo < hi; ++i)
            if (ranges[i].hi > lo) out.push_back(items[i]);
    }
};

}  // namespace

struct SignalPartIndex {
    RangeIndex drivers;  // items: positions in the signal's driver list
    uint32_t driver_count = UINT32_MAX;
    bool drivers_disjoint = false;  // no two driver windows share a byte
    RangeIndex watchers;  // items: positions among the signal's static watchers
    uint32_t watch_count = UINT32_MAX;
    // The ranged watchers by granule, when every watched range starts and ends on a multiple of
    // `granule` and each covers few granules: bucket g lists, in watcher order, those covering
    // the bytes [g * granule, (g + 1) * granule). Zero: no buckets.
    uint32_t granule = 0;
    uint8_t granule_shift = 0;  // log2 of a granule that is a power of two, else 0xff
    std::vector<uint32_t> bucket_start;  // one per granule, and the end
    std::vector<uint32_t> bucket_items;
};

void PartIndexDeleter::operator()(SignalPartIndex* index) const {
    delete index;
}

namespace {

// Signals with fewer drivers or ranged watchers than this are scanned.
constexpr size_t kIndexedItems = 16;

// The signal's index, made when it has none, out of line.
[[gnu::noinline]] SignalPartIndex& make_part_index(KernelState& state, SignalId signal) {
    if (idx(signal) >= state.part_indexes.size()) state.part_indexes.resize(state.signals.size());
    auto& slot = state.part_indexes[idx(signal)];
    if (!slot) slot.reset(new SignalPartIndex);
    return *slot;
}

inline SignalPartIndex& part_index(KernelState& state, SignalId signal) {
    if (idx(signal) < state.part_indexes.size()) [[likely]]
        if (SignalPartIndex* index = state.part_indexes[idx(signal)].get()) [[likely]]
            return *index;
    return make_part_index(state, signal);
}

// Positions in the driver list of s of the drivers whose windows overlap [lo, hi), in list order
// (by window when those share no byte); true when the signal's driver windows are known not to
// share a byte.
bool drivers_overlapping(KernelState& state, SignalId signal, const KernelSignal& s, uint32_t lo,
                         uint32_t hi, std::vector<uint32_t>& out) {
    out.clear();
    const std::span<const DriverId> list = signal_drivers(state, s);
    if (list.size() < kIndexedItems) {
        for (uint32_t j = 0; j < list.size(); ++j) {
            const ByteRange w = driver_window_range(state, state.drivers[idx(list[j])]);
            if (w.lo < hi && lo < w.hi) out.push_back(j);
        }
        return false;
    }
    SignalPartIndex& index = part_index(state, signal);
    if (index.driver_count != list.size()) {
        std::vector<std::pair<ByteRange, uint32_t>> entries;
        entries.reserve(list.size());
        for (uint32_t j = 0; j < list.size(); ++j)
            entries.emplace_back(driver_window_range(state, state.drivers[idx(list[j])]), j);
        index.drivers.build(std::move(entries));
        index.driver_count = static_cast<uint32_t>(list.size());
        index.drivers_disjoint = true;
        for (size_t i = 1; i < index.drivers.ranges.size(); ++i)
            if (index.drivers.ranges[i].lo < index.drivers.max_hi[i - 1])
                index.drivers_disjoint = false;
    }
    index.drivers.overlapping(lo, hi, out);
    // Windows that share no byte compose and resolve alike in any order.
    if (!index.drivers_disjoint) std::sort(out.begin(), out.end());
    return index.drivers_disjoint;
}

// Calls `each(driver)` for the drivers of s whose windows overlap [lo, hi), in list order; all of
// them when `items` is null.
template <class Each>
void for_drivers(const KernelState& state, const KernelSignal& s,
                 const std::vector<uint32_t>* items, Each&& each) {
    const std::span<const DriverId> list = signal_drivers(state, s);
    if (!items) {
        for (DriverId di : list) each(state.drivers[idx(di)]);
        return;
    }
    for (uint32_t j : *items) each(state.drivers[idx(list[j])]);
}

// Built-in std_logic resolution of the bytes [lo, hi) into r, element by element over the
// drivers in order (those of `items`, or all).
void resolve_logic_range(KernelState& state, const KernelSignal& s, uint32_t lo, uint32_t hi,
                         const std::vector<uint32_t>* items, uint8_t* r) {
    if (lo >= hi) return;
    // Per element: 0 none took part, 1 one driver, 2 several; bit 4: some driver has the element.
    auto& marks = state.element_marks;
    marks.assign(hi - lo, 0);
    uint8_t* const m0 = marks.data() - lo;  // indexed by signal position
    for_drivers(state, s, items, [&](const Driver& d) {
        const uint32_t base = driver_window_lo(state, d);
        for (const ByteRange& p : driver_parts(state, d)) {
            const uint32_t a = std::max(p.lo, lo);
            const uint32_t b = std::min(p.hi, hi);
            if (a >= b) continue;
            const ConstValueView dv = driver_value(state, d);
            VEXA_CHECK(p.lo >= base && dv.size() >= b - base,
                       "a driver value is shorter than its part");
            const uint8_t* v = dv.data();
            // A part that no driver before this one has: its elements are taken as they are.
            uint8_t seen = 0;
            for (uint32_t i = a; i < b; ++i) seen |= m0[i];
            if (seen == 0 && !d.disconnected) {
                std::memcpy(r + (a - lo), v + (a - base), b - a);
                std::memset(m0 + a, 5, b - a);
                continue;
            }
            for (uint32_t i = a; i < b; ++i) {
                auto m = static_cast<uint8_t>(m0[i] | 4);
                // A driver off here takes no part (a null transaction may turn off some bytes only).
                if (!driver_off_at(state, d, i - base)) {
                    uint8_t bv = v[i - base];
                    uint8_t& ri = r[i - lo];
                    switch (m & 3) {
                        case 0:  // the first driver's element is taken as it is
                            ri = bv;
                            m = static_cast<uint8_t>(m | 1);
                            break;
                        case 1:
                            VEXA_CHECK(ri <= 8 && bv <= 8, "a std_logic element is above 8");
                            ri = kResolution[kResolution[Z][ri]][bv];
                            m = static_cast<uint8_t>((m & ~3) | 2);
                            break;
                        default:
                            VEXA_CHECK(bv <= 8, "a std_logic element is above 8");
                            ri = kResolution[ri][bv];
                            break;
                    }
                }
                m0[i] = m;
            }
        }
    });
    const ConstValueView current = signal_value(state, s);
    const uint8_t guard = signal_guard_kind(state, s);
    for (uint32_t i = lo; i < hi; ++i) {
        if ((m0[i] & 3) != 0) continue;
        bool bus_gap = guard == 1 && (m0[i] & 4);
        r[i - lo] = bus_gap ? Z : (i < current.size() ? current[i] : U);
    }
}

ValueBuf resolve_logic(KernelState& state, const KernelSignal& s) {
    const uint32_t width = s.repr.byte_size();
    ValueBuf out = scratch_value(state, width);
    resolve_logic_range(state, s, 0, width, nullptr, out.data());
    return out;
}

// Part composition of the bytes [lo, hi) into r over their current values; later drivers (of
// `items`, or all) overwrite earlier ones.
// The parts of driver d over the bytes [lo, hi) of r (a signal value of `size` bytes).
void overlay_driver(const KernelState& state, const Driver& d, uint32_t size, uint32_t lo,
                    uint32_t hi, uint8_t* r) {
    const uint32_t base = driver_window_lo(state, d);
    if (!d.own_parts) [[likely]] {
        // The one part is the window, which lies in the value.
        const uint32_t a = std::max(base, lo);
        const uint32_t b = std::min(base + d.window_size, hi);
        if (a < b) std::memcpy(r + (a - lo), state.values.data() + d.value_at + (a - base), b - a);
        return;
    }
    const ConstValueView dv = driver_value(state, d);
    for (const ByteRange& p : driver_parts(state, d)) {
        VEXA_CHECK(p.lo <= p.hi && p.hi <= size && p.lo >= base && dv.size() >= p.hi - base,
                   "a driver part lies outside the value");
        const uint32_t a = std::max(p.lo, lo);
        const uint32_t b = std::min(p.hi, hi);
        if (a < b) std::memcpy(r + (a - lo), dv.data() + (a - base), b - a);
    }
}

void compose_range(KernelState& state, const KernelSignal& s, uint32_t lo, uint32_t hi,
                   const std::vector<uint32_t>* items, uint8_t* r) {
    const ConstValueView current = signal_value(state, s);
    VEXA_CHECK(lo <= hi && hi <= current.size(), "a composed range lies inside the value");
    std::memcpy(r, current.data() + lo, hi - lo);
    const auto size = static_cast<uint32_t>(current.size());
    for_drivers(state, s, items,
                [&](const Driver& d) { overlay_driver(state, d, size, lo, hi, r); });
}

// Whether driver `sole` alone drives the bytes [lo, hi) of the signal: its window holds them,
// the signal's driver windows share no byte (by an index up to date), and a resolved logic
// signal's driver is connected.
bool sole_driver_of_range(KernelState& state, SignalId signal, const KernelSignal& s,
                          uint32_t sole, uint32_t lo, uint32_t hi) {
    if (sole >= state.drivers.size() || idx(signal) >= state.part_indexes.size()) return false;
    const SignalPartIndex* index = state.part_indexes[idx(signal)].get();
    if (!index || !index->drivers_disjoint || index->driver_count != driver_count(state, s))
        return false;
    const Driver& d = state.drivers[sole];
    if (d.signal != signal || (d.disconnected && s.repr.is_resolved_logic())) return false;
    const ByteRange w = driver_window_range(state, d);
    return w.lo <= lo && hi <= w.hi;
}

// Part composition over a copy of the current value; later drivers overwrite earlier ones.
ValueBuf compose_parts(KernelState& state, const KernelSignal& s) {
    ValueBuf out = scratch_value(state, s.size());
    compose_range(state, s, 0, s.size(), nullptr, out.data());
    return out;
}

[[gnu::noinline]] void grow_event_spans(KernelState& state) {
    state.event_spans.resize(state.signals.size());
}

inline SignalSpan& event_span(KernelState& state, SignalId signal) {
    if (idx(signal) >= state.event_spans.size()) [[unlikely]]
        grow_event_spans(state);
    return state.event_spans[idx(signal)];
}

// Fills the watcher buckets of the index from its ranged watchers (in watcher order), or leaves
// it without buckets when the ranges share no granule or cover too many granules together.
void build_watch_buckets(SignalPartIndex& index,
                         std::span<const std::pair<ByteRange, uint32_t>> ranged) {
    index.granule = 0;
    index.bucket_start.clear();
    index.bucket_items.clear();
    uint32_t g = 0;
    uint32_t top = 0;
    for (const auto& [r, item] : ranged) {
        if (r.lo >= r.hi) return;
        g = std::gcd(g, std::gcd(r.lo, r.hi));
        top = std::max(top, r.hi);
    }
    if (g == 0) return;
    const uint32_t granules = top / g;
    uint64_t total = 0;
    for (const auto& [r, item] : ranged) total += (r.hi - r.lo) / g;
    if (total > 4 * uint64_t{ranged.size()} + granules) return;
    std::vector<uint32_t>& start = index.bucket_start;
    start.assign(granules + 1, 0);
    for (const auto& [r, item] : ranged)
        for (uint32_t k = r.lo / g; k < r.hi / g; ++k) start[k + 1] += 1;
    for (uint32_t k = 0; k < granules; ++k) start[k + 1] += start[k];
    index.bucket_items.resize(total);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const auto& [r, item] : ranged)
        for (uint32_t k = r.lo / g; k < r.hi / g; ++k) index.bucket_items[fill[k]++] = item;
    index.granule = g;
    index.granule_shift =
        std::has_single_bit(g) ? static_cast<uint8_t>(std::countr_zero(g)) : uint8_t{0xff};
}

// Wakes the static watchers of s that watch the whole value or a part overlapping [lo, hi), in
// their order, through the watcher index; false when the signal has too few ranged watchers.
bool notify_static_by_range(KernelState& state, SignalId signal, const KernelSignal& s,
                            uint32_t lo, uint32_t hi, std::vector<ProcessId>& woken) {
    if (s.watch_count < kIndexedItems) return false;
    SignalPartIndex& index = part_index(state, signal);
    const WatchEntry* entries = state.watch_entries.data() + s.watch_start;
    if (index.watch_count != s.watch_count) {
        std::vector<std::pair<ByteRange, uint32_t>> ranged;
        index.watchers.always.clear();
        for (uint32_t i = 0; i < s.watch_count; ++i) {
            if (entries[i].range == kWholeSignal)
                index.watchers.always.push_back(i);
            else
                ranged.emplace_back(state.watch_ranges[entries[i].range], i);
        }
        build_watch_buckets(index, ranged);
        index.watchers.build(std::move(ranged));
        index.watch_count = s.watch_count;
    }
    if (index.watchers.ranges.size() < kIndexedItems) return false;
    const uint32_t g = index.granule;
    const uint8_t shift = index.granule_shift;
    auto granule_of = [g, shift](uint32_t at) { return shift != 0xff ? at >> shift : at / g; };
    if (g != 0 && lo < hi && granule_of(lo) == granule_of(hi - 1)) {
        // The changed bytes lie in one granule: its bucket and the whole-value watchers, merged
        // in watcher order.
        const uint32_t b = granule_of(lo);
        const uint32_t* it = index.bucket_items.data();
        const uint32_t* end = it;
        if (b + 1 < index.bucket_start.size()) {
            end = it + index.bucket_start[b + 1];
            it += index.bucket_start[b];
        }
        const std::vector<uint32_t>& always = index.watchers.always;
        size_t a = 0;
        for (; it != end; ++it) {
            while (a < always.size() && always[a] < *it)
                notify_watcher(state, s, entries[always[a++]], woken);
            notify_watcher(state, s, entries[*it], woken);
        }
        for (; a < always.size(); ++a) notify_watcher(state, s, entries[always[a]], woken);
        return true;
    }
    std::vector<uint32_t>& items = state.span_items;
    items.clear();
    index.watchers.overlapping(lo, hi, items);
    std::sort(items.begin(), items.end());
    for (uint32_t i : items) notify_watcher(state, s, entries[i], woken);
    return true;
}

// The watchers of an event of s that changed the bytes [lo, hi) alone.
void notify_event_range(KernelState& state, SignalId signal, KernelSignal& s, uint32_t lo,
                        uint32_t hi, uint64_t cycle, std::vector<ProcessId>& woken) {
    if (s.extra != kNoExtra) {
        const SignalExtra& extra = state.signal_extras[s.extra];
        if (extra.first_group != kNoGroup) {
            notify_event(state, s, cycle, woken);
            return;
        }
    }
    state.events += 1;
    s.last_event_cycle = cycle;
    s.last_event_time = state.now;
    // The test of few watchers stays inline.
    if (s.watch_count < kIndexedItems ||
        !notify_static_by_range(state, signal, s, lo, hi, woken)) {
        const WatchEntry* entries = state.watch_entries.data() + s.watch_start;
        for (uint32_t i = 0, n = s.watch_count; i < n; ++i)
            notify_watcher(state, s, entries[i], woken);
    }
    const uint32_t wait_list = signal_wait_list(state, s);
    if (wait_list == kNoWaitList) return;
    for (const WaitEntry& e : state.wait_lists[wait_list]) notify_watcher(state, s, e, woken);
}

// The per-element history of an event that writes `v` at byte `at` of s.
void note_history(KernelState& state, const KernelSignal& s, ElementHistory& h, uint32_t at,
                  std::span<const uint8_t> v) {
    const ConstValueView old_value = signal_value(state, s);
    const size_t w = s.repr.kind == ReprKind::Logic ? 1 : 8;
    const size_t end = std::min<size_t>(at + v.size(), old_value.size());
    if (at >= end) return;
    const uint8_t* old_bytes = old_value.data();
    const uint8_t* new_bytes = v.data() - at;  // indexed by signal position
    size_t j = at;
    while (j < end && old_bytes[j] == new_bytes[j]) ++j;
    if (j == end) return;
    size_t k = end - 1;
    while (old_bytes[k] == new_bytes[k]) --k;
    const size_t length = std::min({old_value.size(), h.times.size(), h.previous.size()});
    for (size_t p = j - j % w; p <= k && p < length; p += w) {
        // Only the written bytes of an element can differ; the element's previous value is all
        // of its old bytes, the unwritten ones included.
        const size_t from = std::max<size_t>(p, at);
        const size_t to = std::min({p + w, end, length});
        const size_t e = std::min(p + w, length);
        if (from >= to || std::memcmp(old_bytes + from, new_bytes + from, to - from) == 0) continue;
        std::memcpy(h.previous.data() + p, old_bytes + p, e - p);
        std::fill(h.times.begin() + static_cast<ptrdiff_t>(p),
                  h.times.begin() + static_cast<ptrdiff_t>(e), state.now);
    }
}

// apply_event_range's value part for a signal without history: the previous value, the event
// span, the new bytes and the change count.
[[gnu::always_inline]] inline void store_event_range(KernelState& state, SignalId signal,
                                                     KernelSignal& s, uint32_t at,
                                                     std::span<const uint8_t> v, uint64_t cycle) {
    const auto hi = static_cast<uint32_t>(at + v.size());
    SignalSpan& span = event_span(state, signal);
    if (s.last_event_cycle != cycle) {
        // The previous value takes the current slot; outside the bytes its last event changed, the
        // slot already holds the current value.
        const bool known = span.cycle == s.last_event_cycle && s.last_event_cycle != kNever;
        const uint32_t lo_copy = known ? span.lo : 0;
        const uint32_t hi_copy = known ? span.hi : s.size();
        signal_keep_previous(s);
        if (lo_copy < hi_copy)
            copy_value_bytes(state.values.data() + s.value_at + lo_copy,
                             state.values.data() + s.previous_at + lo_copy, hi_copy - lo_copy);
        span = SignalSpan{cycle, at, hi};
    } else if (span.cycle == cycle) {
        span.lo = std::min(span.lo, at);
        span.hi = std::max(span.hi, hi);
    }
    copy_value_bytes(state.values.data() + s.value_at + at, v.data(), v.size());
    state.change_counts[idx(signal)] += 1;
}

// notify_static_by_range's common case, for a signal whose static watchers all watch parts and
// whose index is up to date: the changed bytes [lo, hi) lie in one granule, whose bucket lists
// the watchers to tell. False, with nothing done, in every other case.
[[gnu::always_inline]] inline bool notify_granule(KernelState& state, const KernelSignal& s,
                                                  const SignalPartIndex& index, uint32_t lo,
                                                  uint32_t hi, std::vector<ProcessId>& woken) {
    const uint8_t shift = index.granule_shift;
    if (shift == 0xff || index.granule == 0 || index.watch_count != s.watch_count ||
        s.watch_count < kIndexedItems || !index.watchers.always.empty() ||
        index.watchers.ranges.size() < kIndexedItems || (lo >> shift) != ((hi - 1) >> shift))
        return false;
    const uint32_t b = lo >> shift;
    if (b + 1 >= index.bucket_start.size()) return true;
    const WatchEntry* entries = state.watch_entries.data() + s.watch_start;
    const uint32_t* it = index.bucket_items.data() + index.bucket_start[b];
    const uint32_t* const end = index.bucket_items.data() + index.bucket_start[b + 1];
    for (; it != end; ++it) notify_watcher(state, s, entries[*it], woken);
    return true;
}

// The event of signal s that writes `v`, which differs from the current bytes there, at byte
// `at`: the previous value is brought up to date over the bytes the signal's last event changed
// only, and the watchers of the changed bytes are told.
void apply_event_range(KernelState& state, SignalId signal, KernelSignal& s, uint32_t at,
                       std::span<const uint8_t> v, uint64_t cycle, std::vector<ProcessId>& woken) {
    VEXA_CHECK(at <= s.size() && v.size() <= s.size() - at,
               "a stored part lies outside the value");
    if (ElementHistory* history = signal_history(state, s)) note_history(state, s, *history, at, v);
    store_event_range(state, signal, s, at, v, cycle);
    if (!state.recorders.empty()) report_signal_change(state, signal);
    notify_event_range(state, signal, s, at, static_cast<uint32_t>(at + v.size()), cycle, woken);
}

// The drivers over [lo, hi) of s composed or resolved into out.
void compose_or_resolve_range(KernelState& state, SignalId signal, const KernelSignal& s,
                              uint32_t lo, uint32_t hi, std::vector<uint8_t>& out) {
    std::vector<uint32_t> items = std::move(state.span_items);
    bool disjoint = drivers_overlapping(state, signal, s, lo, hi, items);
    // Elements of one connected driver each resolve to that driver's: composition gives them.
    if (disjoint && s.repr.is_resolved_logic()) {
        const std::span<const DriverId> list = signal_drivers(state, s);
        for (uint32_t j : items) disjoint = disjoint && !state.drivers[idx(list[j])].disconnected;
    }
    if (s.repr.is_resolved_logic() && !disjoint)
        resolve_logic_range(state, s, lo, hi, &items, out.data());
    else
        compose_range(state, s, lo, hi, &items, out.data());
    state.span_items = std::move(items);
}

// The first byte where a and b differ over n bytes and one past the last; both n when none.
inline std::pair<uint32_t, uint32_t> differing_bytes(const uint8_t* a, const uint8_t* b,
                                                     uint32_t n) {
    auto word_at = [](const uint8_t* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    uint32_t j = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (n == 8) {
            // An element of an integer or real array.
            const uint64_t x = word_at(a) ^ word_at(b);
            if (x == 0) return {n, n};
            return {static_cast<uint32_t>(std::countr_zero(x)) / 8,
                    8 - static_cast<uint32_t>(std::countl_zero(x)) / 8};
        }
        for (; j + 8 <= n; j += 8) {
            const uint64_t x = word_at(a + j) ^ word_at(b + j);
            if (x != 0) {
                j += static_cast<uint32_t>(std::countr_zero(x)) / 8;
                break;
            }
        }
    }
    while (j < n && a[j] == b[j]) ++j;
    if (j == n) return {n, n};
    uint32_t k = n;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k >= j + 8; k -= 8) {
            const uint64_t x = word_at(a + k - 8) ^ word_at(b + k - 8);
            if (x != 0) {
                k -= static_cast<uint32_t>(std::countl_zero(x)) / 8;
                break;
            }
        }
    }
    while (a[k - 1] == b[k - 1]) --k;
    return {j, k};
}

// update_signal for a signal whose drivers changed [lo, hi) alone in this cycle, neither forced
// nor resolved by a function: the drivers over that range are composed or resolved, and an
// event concerns the bytes that changed.
void update_signal_range(KernelState& state, SignalId signal, KernelSignal& s, uint32_t lo,
                         uint32_t hi, uint32_t sole, uint64_t cycle,
                         std::vector<ProcessId>& woken) {
    const bool alone = sole_driver_of_range(state, signal, s, sole, lo, hi);
    if (alone && !state.drivers[sole].own_parts) {
        // The driver's window holds the range: its bytes are the new ones, compared in place
        // (the watchers touch neither values nor drivers).
        const Driver& d = state.drivers[sole];
        const uint8_t* next = state.values.data() + d.value_at + (lo - driver_window_lo(state, d));
        const uint8_t* cur = state.values.data() + s.value_at + lo;
        const auto [j, k] = differing_bytes(cur, next, hi - lo);
        if (j == k) return;
        apply_event_range(state, signal, s, lo + j, std::span<const uint8_t>(next + j, k - j),
                          cycle, woken);
        return;
    }
    std::vector<uint8_t>& out = state.span_bytes;
    out.resize(hi - lo);
    if (alone) {
        const ConstValueView current = signal_value(state, s);
        std::memcpy(out.data(), current.data() + lo, hi - lo);
        overlay_driver(state, state.drivers[sole], static_cast<uint32_t>(current.size()), lo, hi,
                       out.data());
    } else {
        compose_or_resolve_range(state, signal, s, lo, hi, out);
    }
    const uint8_t* cur = signal_value(state, s).data() + lo;
    const auto [j, k] = differing_bytes(cur, out.data(), hi - lo);
    if (j == k) return;
    // out stays the caller's while the watchers run: they do not touch span_bytes.
    apply_event_range(state, signal, s, lo + j, std::span<const uint8_t>(out.data() + j, k - j),
                      cycle, woken);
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
    event_span(state, signal).cycle = kNever;  // the whole value changed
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

bool take_disjoint_window(KernelState& state, const Driver& d, uint64_t cycle,
                          std::vector<ProcessId>& woken, std::vector<SignalId>& unreported) {
    const SignalId signal = d.signal;
    KernelSignal& s = state.signals[idx(signal)];
    // A signal that several drivers update in one cycle takes one event for all of them: only
    // the first goes alone.
    if (s.active_in(cycle) || s.extra != kNoExtra || d.own_parts || d.disconnected ||
        state.has_immediate)
        return false;
    if (idx(signal) >= state.part_indexes.size()) return false;
    const SignalPartIndex* index = state.part_indexes[idx(signal)].get();
    if (!index || !index->drivers_disjoint || index->driver_count != driver_count(state, s))
        return false;
    s.set_active(cycle);
    s.last_active_time = state.now;
    const uint32_t lo = driver_window_lo(state, d);
    VEXA_DCHECK(lo + d.window_size <= s.size(), "a driver window lies outside the value");
    const uint8_t* next = state.values.data() + d.value_at;
    const auto [j, k] = differing_bytes(state.values.data() + s.value_at + lo, next, d.window_size);
    if (j == k) return true;
    store_event_range(state, signal, s, lo + j, std::span<const uint8_t>(next + j, k - j), cycle);
    // Before the watchers, so that nothing of the driver lives across them.
    if (!state.recorders.empty()) unreported.push_back(signal);
    state.events += 1;
    s.last_event_cycle = cycle;
    s.last_event_time = state.now;
    if (notify_granule(state, s, *index, lo + j, lo + k, woken)) return true;
    if (s.watch_count < kIndexedItems ||
        !notify_static_by_range(state, signal, s, lo + j, lo + k, woken)) {
        const WatchEntry* entries = state.watch_entries.data() + s.watch_start;
        for (uint32_t i = 0, n = s.watch_count; i < n; ++i)
            notify_watcher(state, s, entries[i], woken);
    }
    return true;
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
        if (!result && result.error().empty()) [[unlikely]] {
            state.stop_requested = true;
            return std::nullopt;
        }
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
        if (idx(signal) < state.update_spans.size() && s->driver != DriverId{kNoDriver}) {
            const SignalSpan span = state.update_spans[idx(signal)];
            if (span.cycle == cycle && (span.lo > 0 || span.hi < size || driver_count(state, *s) > 1) &&
                span.lo < span.hi && span.hi <= size && !signal_resolver(state, *s) &&
                signal_guard_kind(state, *s) == 0) {
                update_signal_range(state, signal, *s, span.lo, span.hi, span.driver, cycle,
                                    woken);
                return {};
            }
        }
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
