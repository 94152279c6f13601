// Building a kernel from a design, and the records that construction makes.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "kernel/kernel.h"
#include "platform/hash_map.h"
#include "platform/pages.h"

namespace vexa::kernel {

// ---------------------------------------------------------------------------------------------
// Implicit-signal keys

uint64_t ImplicitKey::hash() const {
    uint64_t h = platform::hash_combine(hash_parts(prefix),
                                        platform::hash_word(static_cast<uint64_t>(kind)));
    if (kind != ImplicitKind::Transaction) h = platform::hash_combine(h, platform::hash_word(param));
    return h;
}

bool operator==(const ImplicitKey& a, const ImplicitKey& b) {
    if (a.kind != b.kind) return false;
    if (a.kind != ImplicitKind::Transaction && a.param != b.param) return false;
    return same_parts(a.prefix, b.prefix);
}

// ---------------------------------------------------------------------------------------------
// Records

void value_size_error() {
    internal_error(__FILE__, __LINE__, "a stored value has the wrong size");
}

uint32_t arena_add(KernelState& st, std::span<const uint8_t> init, uint32_t copies) {
    const size_t at = st.values.size();
    VEXA_CHECK(at + init.size() * copies <= UINT32_MAX, "the value arena is full (4 GiB)");
    for (uint32_t k = 0; k < copies; ++k) st.values.insert(st.values.end(), init.begin(), init.end());
    return static_cast<uint32_t>(at);
}

std::string signal_name(const KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signal_paths.size(), "signal");
    return st.names.text(st.signal_paths[idx(id)]);
}

std::string process_name(const KernelState& st, ProcessId id) {
    if (idx(id) >= st.process_paths.size()) return {};
    return st.names.text(st.process_paths[idx(id)]);
}

void add_signal_driver(KernelState& st, SignalId signal, DriverId driver) {
    VEXA_CHECK_INDEX(idx(signal), st.signals.size(), "signal");
    VEXA_CHECK(idx(driver) < kDriverListBit, "too many drivers");
    KernelSignal& s = st.signals[idx(signal)];
    const uint32_t d = idx(s.driver);
    if (d == kNoDriver) {
        s.driver = driver;
    } else if (d & kDriverListBit) {
        st.driver_lists[d & ~kDriverListBit].push_back(driver);
    } else {
        VEXA_CHECK(st.driver_lists.size() < kDriverListBit, "too many driver lists");
        s.driver = DriverId{kDriverListBit | static_cast<uint32_t>(st.driver_lists.size())};
        st.driver_lists.push_back({DriverId{d}, driver});
    }
}

DriverExtra& add_driver_extra(KernelState& st, Driver& d) {
    VEXA_CHECK(d.extra == kNoDriverExtra, "a driver has one extra");
    VEXA_CHECK(st.driver_extras.size() < kNoDriverExtra, "too many driver extras");
    d.extra = static_cast<uint32_t>(st.driver_extras.size());
    return st.driver_extras.emplace_back();
}

SignalExtra& make_signal_extra(KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signals.size(), "signal");
    KernelSignal& s = st.signals[idx(id)];
    if (s.extra == kNoExtra) {
        VEXA_CHECK(st.signal_extras.size() < kNoExtra, "too many signal extras");
        s.extra = static_cast<uint32_t>(st.signal_extras.size());
        st.signal_extras.emplace_back();
    }
    return st.signal_extras[s.extra];
}

namespace {

// Appends a signal record and its values, without the name.
KernelSignal& add_signal_record(KernelState& st, SignalRepr repr, std::span<const uint8_t> init,
                                bool hidden) {
    VEXA_CHECK(init.size() == repr.byte_size(), "an initial value has the wrong size");
    VEXA_CHECK(st.signals.size() < UINT32_MAX, "too many signals");
    const SignalId id{static_cast<uint32_t>(st.signals.size())};
    KernelSignal& s = st.signals.emplace_back();
    st.signal_ids = static_cast<uint32_t>(st.signals.size());
    s.repr = repr;
    if (repr.kind == ReprKind::Int) s.repr.count = 0;  // unused; signal_edge reads 1 as one byte
    s.value_at = arena_add(st, init, 3);
    s.previous_at = s.value_at + repr.byte_size();
    st.change_counts.push_back(0);
    if (hidden) make_signal_extra(st, id).hidden = true;
    return s;
}

}  // namespace

bool kernel_signal_fits(const KernelState& st, uint64_t bytes) {
    const uint64_t limit = std::min<uint64_t>(st.values_limit, UINT32_MAX);
    return st.values.size() <= limit && bytes <= (limit - st.values.size()) / 3;
}

SignalId add_kernel_signal(KernelState& st, std::string_view name, SignalRepr repr,
                           std::span<const uint8_t> init, bool hidden) {
    const SignalId id{static_cast<uint32_t>(st.signals.size())};
    add_signal_record(st, repr, init, hidden);
    st.signal_paths.push_back(st.names.intern(name));
    return id;
}

void flatten_trigger(const Trigger& trigger, std::vector<TriggerLeaf>& leaves) {
    switch (trigger.kind) {
        case TriggerKind::Edge:
            leaves.push_back(TriggerLeaf{idx(trigger.signal), 0, uint8_t(trigger.rising ? 1 : 0)});
            break;
        case TriggerKind::Level:
            leaves.push_back(TriggerLeaf{idx(trigger.signal), trigger.value, 2});
            break;
        case TriggerKind::Match:
            leaves.push_back(TriggerLeaf{idx(trigger.signal), trigger.value, 3});
            break;
        case TriggerKind::AnyOf:
            for (const Trigger& t : trigger.any_of) flatten_trigger(t, leaves);
            break;
    }
}

void build_trigger_groups(KernelState& state) {
    constexpr uint32_t kMinGroup = 4;  // shorter runs stay with the per-process checks
    constexpr int64_t kApart = -1;     // a watcher that is not grouped
    state.trigger_groups.clear();
    for (uint32_t si = 0; si < state.signals.size(); ++si) {
        const KernelSignal& s = state.signals[si];
        if (SignalExtra* e = signal_extra(state, s)) e->first_group = kNoGroup;
        const std::span<const WatchEntry> list = state.watch_entries;
        const uint32_t n = s.watch_start + s.watch_count;
        // The default trigger of a watcher of the whole signal that is not immediate, kNoTrigger
        // for none; kApart for the others.
        auto trigger_of = [&](const WatchEntry& e) -> int64_t {
            const ProcessRecord& p = state.processes[idx(e.process)];
            if (e.range != kWholeSignal || p.immediate) return kApart;
            return p.default_trigger ? *p.default_trigger : kNoTrigger;
        };
        for (uint32_t i = s.watch_start; i < n;) {
            const int64_t t = trigger_of(list[i]);
            uint32_t j = i + 1;
            if (t != kApart)
                while (j < n && trigger_of(list[j]) == t) ++j;
            if (t != kApart && j - i >= kMinGroup) {
                SignalExtra& e = make_signal_extra(state, SignalId{si});
                if (e.first_group == kNoGroup)
                    e.first_group = static_cast<uint32_t>(state.trigger_groups.size());
                state.trigger_groups.push_back(
                    TriggerGroup{si, static_cast<uint32_t>(t), i, j, kNever});
            }
            i = j;
        }
    }
}

namespace {

// The window of a driver with `parts` of a signal of `size` bytes; a driver of a signal with a
// resolution function keeps the whole value, which the function receives.
ByteRange window_of(std::span<const ByteRange> parts, uint32_t size, bool whole) {
    if (whole || parts.empty()) return ByteRange{0, size};
    const uint32_t hi = std::min(parts.back().hi, size);
    return ByteRange{std::min(parts.front().lo, hi), hi};
}

// Whether a driver with window `w` of a signal of `size` bytes starts past 0 or ends early.
bool window_partial(ByteRange w, uint32_t size) {
    return w.lo != 0 || w.hi != size;
}
// Whether the driven parts are other than the window alone (they go into the driver's extra).
bool parts_own(std::span<const ByteRange> parts, ByteRange w) {
    return parts.size() != 1 || parts[0] != w;
}

// Appends a driver; `init` has the signal's size and lies outside the value arena. The given
// value, when there is one, replaces the bytes of the window that it covers.
void add_driver(KernelState& st, std::span<const ByteRange> parts, std::span<const uint8_t> init,
                const DriverInitValue* given, SignalId signal, uint32_t owner, bool whole) {
    VEXA_CHECK(st.drivers.size() < UINT32_MAX, "too many drivers");
    Driver& d = st.drivers.emplace_back();
    st.driver_ids = static_cast<uint32_t>(st.drivers.size());
    const auto size = static_cast<uint32_t>(init.size());
    const ByteRange w = window_of(parts, size, whole);
    d.window_size = w.hi - w.lo;
    if (window_partial(w, size)) {
        d.windowed = true;
        d.window_lo = w.lo;
    }
    if (parts_own(parts, w)) {
        d.own_parts = true;
        make_driver_extra(st, d).parts =
            std::make_unique<std::vector<ByteRange>>(parts.begin(), parts.end());
    }
    const std::span<const uint8_t> window = driver_window(st, d, init);
    d.value_at = arena_add(st, window, 2);
    d.next_at = d.value_at + static_cast<uint32_t>(window.size());
    if (given) {
        // The overlap of [given.lo, given.lo + size) with the window, in both slots.
        const uint64_t glo = given->lo;
        const uint64_t ghi = glo + given->bytes.size();
        const uint64_t lo = std::max<uint64_t>(glo, w.lo);
        const uint64_t hi = std::min<uint64_t>(ghi, w.hi);
        if (lo < hi) {
            const auto n = static_cast<uint32_t>(hi - lo);
            const uint8_t* from = given->bytes.data() + (lo - glo);
            const auto at = static_cast<uint32_t>(lo - w.lo);
            arena_view(st, d.value_at, d.window_size).write(at, std::span(from, n));
            arena_view(st, d.next_at, d.window_size).write(at, std::span(from, n));
        }
    }
    d.signal = signal;
    d.owner = owner;
}

}  // namespace

void install_implicit(KernelState& state, ImplicitKind kind, uint64_t param,
                      std::vector<SignalPart> prefix, SignalId signal) {
    VEXA_CHECK(idx(signal) < state.signals.size(), "an implicit signal exists");
    auto record_index = static_cast<uint32_t>(state.implicits.size());
    std::optional<DriverId> driver;
    if (kind != ImplicitKind::Transaction) {
        const KernelSignal& s = state.signals[idx(signal)];
        const uint32_t size = s.size();
        driver = DriverId{static_cast<uint32_t>(state.drivers.size())};
        const ValueBuf init = signal_value(state, s).buf();
        const ByteRange whole{0, size};
        add_driver(state, std::span<const ByteRange>(&whole, 1), init.bytes(), nullptr, signal,
                   kKernelOwner, true);
        add_signal_driver(state, signal, *driver);
    }
    for (const SignalPart& p : prefix) {
        VEXA_CHECK(idx(p.signal) < state.signals.size(),
                   "an implicit signal's prefix names a signal that does not exist");
        auto& deps = make_signal_extra(state, p.signal).implicit_deps;
        // The record is the newest, so a repeated prefix signal finds it at the end.
        if (deps.empty() || deps.back() != record_index) deps.push_back(record_index);
    }
    state.implicit_index.insert_or_assign(ImplicitKey{kind, param, prefix}, signal);
    ImplicitRecord r;
    r.kind = kind;
    r.param = param;
    r.prefix = std::move(prefix);
    r.driver = driver;
    r.signal = signal;
    state.implicits.push_back(std::move(r));
}

// ---------------------------------------------------------------------------------------------
// build_kernel

namespace {

struct SpanPart {
    uint32_t lo;
    uint32_t hi;
    uint32_t driver;  // position in the signal's driver list
};

// Top two values from distinct drivers, for the overlap sweep.
struct TopTwo {
    bool max;  // keep the largest (else the smallest)
    uint64_t v1, v2;
    uint32_t d1 = UINT32_MAX, d2 = UINT32_MAX;

    explicit TopTwo(bool keep_max)
        : max(keep_max), v1(keep_max ? 0 : UINT64_MAX), v2(keep_max ? 0 : UINT64_MAX) {}
    bool better(uint64_t a, uint64_t b) const { return max ? a > b : a < b; }
    void add(uint64_t v, uint32_t d) {
        if (d == d1) {
            if (better(v, v1)) v1 = v;
        } else if (better(v, v1)) {
            v2 = v1;
            d2 = d1;
            v1 = v;
            d1 = d;
        } else if (d != d1 && better(v, v2)) {
            v2 = v;
            d2 = d;
        }
    }
    // The best value among drivers other than d, if any.
    std::optional<uint64_t> other_than(uint32_t d) const {
        if (d1 != UINT32_MAX && d1 != d) return v1;
        if (d2 != UINT32_MAX && d2 != d) return v2;
        return std::nullopt;
    }
};

// Marks, per position in the signal's driver list, the drivers with a part that overlaps a part
// of another driver (lo1 < hi2 and lo2 < hi1). Sorting the parts keeps this O(n log n).
bool find_conflicts(const KernelState& st, std::span<const DriverId> list,
                    std::vector<SpanPart>& parts, std::vector<uint8_t>& marked) {
    parts.clear();
    for (uint32_t k = 0; k < list.size(); ++k)
        for (const ByteRange& r : driver_parts(st, st.drivers[idx(list[k])]))
            parts.push_back({r.lo, r.hi, k});
    std::sort(parts.begin(), parts.end(), [](const SpanPart& a, const SpanPart& b) {
        return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
    });
    marked.assign(list.size(), 0);
    bool any = false;
    auto mark = [&](uint32_t d) {
        marked[d] = 1;
        any = true;
    };
    // Groups of parts with the same lo. Against a part of an earlier group (lo' < lo) a part
    // conflicts when hi' > lo; against a later group (lo' > lo) when lo' < hi; inside a group two
    // non-empty parts always overlap.
    TopTwo before(true);
    size_t n = parts.size();
    for (size_t g = 0; g < n;) {
        size_t e = g;
        while (e < n && parts[e].lo == parts[g].lo) ++e;
        uint32_t lo = parts[g].lo;
        uint32_t first_driver = UINT32_MAX;
        bool several = false;
        for (size_t i = g; i < e; ++i) {
            auto other = before.other_than(parts[i].driver);
            if (other && *other > lo) mark(parts[i].driver);
            if (parts[i].hi > parts[i].lo) {
                if (first_driver == UINT32_MAX)
                    first_driver = parts[i].driver;
                else if (parts[i].driver != first_driver)
                    several = true;
            }
        }
        if (several)
            for (size_t i = g; i < e; ++i)
                if (parts[i].hi > parts[i].lo) mark(parts[i].driver);
        for (size_t i = g; i < e; ++i) before.add(parts[i].hi, parts[i].driver);
        g = e;
    }
    TopTwo after(false);
    for (size_t e = n; e > 0;) {
        size_t g = e;
        while (g > 0 && parts[g - 1].lo == parts[e - 1].lo) --g;
        for (size_t i = g; i < e; ++i) {
            auto other = after.other_than(parts[i].driver);
            if (other && *other < parts[i].hi) mark(parts[i].driver);
        }
        for (size_t i = g; i < e; ++i) after.add(parts[i].lo, parts[i].driver);
        e = g;
    }
    return any;
}

}  // namespace

namespace {

// Gives the pages of a design table back to the system as construction reads it front to back,
// a step at a time, so that the table and the kernel's records made from it are not both whole
// in memory. Its elements must not need their bytes when destroyed.
class ReadRelease {
public:
    template <class T>
        requires std::is_trivially_destructible_v<T>
    explicit ReadRelease(std::span<const T> table) : table_(std::as_bytes(table)) {}
    // Everything before byte `done` is read and not read again.
    void read_up_to(size_t done) {
        if (done < released_ + kStep || done > table_.size()) return;
        auto* from = const_cast<std::byte*>(table_.data()) + released_;
        platform::release_pages(from, done - released_);
        released_ = done;
    }

private:
    static constexpr size_t kStep = size_t{1} << 20;
    std::span<const std::byte> table_;
    size_t released_ = 0;
};

}  // namespace

std::expected<Kernel, KernelError> build_kernel(KernelDesign&& design, KernelOptions options) {
    Kernel kernel;
    kernel.options = options;
    KernelState& st = kernel.state;

    // Lookups of the design's construction only.
    design.driver_index = {};
    design.trigger_index = {};

    // Drivers first, then signals: the design's drivers are gone before the kernel's signal
    // records are made, so the peak holds the kernel and the smaller of the two design tables.
    // The value arena holds the drivers' values, then the signals'.
    const size_t signal_count = design.signals.size();
    auto resolved = [&design](SignalId signal) {
        return !design.resolvers.empty() && design.resolvers.get(signal) != nullptr;
    };
    size_t arena_bytes = 3 * design.init_values.size();
    size_t extras = 0;
    for (const DesignDriver& dd : design.drivers) {
        VEXA_CHECK(idx(dd.signal) < signal_count, "a driver names a signal that does not exist");
        const uint32_t size = design.signals[idx(dd.signal)].repr.byte_size();
        const ByteRange w = window_of(dd.parts, size, resolved(dd.signal));
        arena_bytes += 2 * size_t{w.hi - w.lo};
        if (window_partial(w, size) || parts_own(dd.parts, w)) ++extras;
    }
    if (arena_bytes > UINT32_MAX)
        return std::unexpected(KernelError{KernelError::ValueArena{arena_bytes}});
    st.values.reserve(arena_bytes);
    st.drivers.reserve(design.drivers.size());
    st.driver_extras.reserve(extras);
    for (size_t i = 0; i < design.drivers.size(); ++i) {
        const DesignDriver& dd = design.drivers[i];
        add_driver(st, dd.parts, design_signal_init(design, dd.signal), design.driver_inits.get(i),
                   dd.signal, idx(dd.process), resolved(dd.signal));
    }
    std::vector<DesignDriver>().swap(design.drivers);
    design.driver_inits = {};

    // Signals: the names move over whole.
    st.signals.reserve(signal_count);
    st.change_counts.reserve(signal_count);
    // The design's signal table goes as it is read; its initial values too, when they ascend
    // with the signals (add_signal appends them).
    ReadRelease signals_read(std::span<const DesignSignal>(design.signals));
    ReadRelease inits_read(std::span<const uint8_t>(design.init_values));
    const bool inits_ascend = std::ranges::is_sorted(
        design.signals, {}, [](const DesignSignal& ds) { return ds.init_at; });
    for (uint32_t i = 0; i < signal_count; ++i) {
        const DesignSignal& ds = design.signals[i];
        signals_read.read_up_to(i * sizeof(DesignSignal));
        if (inits_ascend) inits_read.read_up_to(ds.init_at);
        const std::span<const uint8_t> init = design_signal_init(design, SignalId{i});
        add_signal_record(st, ds.repr, init, ds.hidden);
        if (ds.guard_kind != 0) make_signal_extra(st, SignalId{i}).guard_kind = ds.guard_kind;
        if (ds.element_history) {
            auto h = std::make_unique<ElementHistory>();
            h->times.assign(init.size(), kNever);
            h->previous.assign(init.begin(), init.end());
            make_signal_extra(st, SignalId{i}).element_history = std::move(h);
        }
        if (!ds.hidden) ++kernel.recorded_signal_count;
    }
    st.signal_paths = std::move(design.signal_paths);
    st.names = std::move(design.names);
    std::vector<DesignSignal>().swap(design.signals);
    std::vector<uint8_t>().swap(design.init_values);

    // Resolvers.
    for (auto& [signal, resolver] : design.resolvers) {
        VEXA_CHECK(idx(signal) < st.signals.size(),
                   "a resolver names a signal that does not exist");
        make_signal_extra(st, signal).resolver = std::move(resolver);
    }

    // The drivers of each signal, in design order.
    for (uint32_t i = 0; i < st.drivers.size(); ++i)
        add_signal_driver(st, st.drivers[i].signal, DriverId{i});

    // Sole drivers and the multiple-driver check, signal by signal.
    std::vector<SpanPart> span_parts;
    std::vector<uint8_t> marked;
    for (uint32_t si = 0; si < st.signals.size(); ++si) {
        const KernelSignal& s = st.signals[si];
        uint32_t size = s.repr.byte_size();
        const bool resolver = signal_resolver(st, s) != nullptr;
        const std::span<const DriverId> drivers = signal_drivers(st, s);
        if (drivers.size() == 1 && signal_plain(st, s)) {
            Driver& d = st.drivers[idx(drivers[0])];
            if (!d.own_parts && !d.windowed && d.window_size == size) d.sole = true;
        }
        if (drivers.size() < 2 || s.repr.is_resolved_logic() || resolver) continue;
        if (!find_conflicts(st, drivers, span_parts, marked)) continue;
        KernelError::MultipleDrivers error;
        error.signal = std::string(signal_name(st, SignalId{si}));
        for (size_t k = 0; k < drivers.size(); ++k) {
            if (!marked[k]) continue;
            uint32_t owner = st.drivers[idx(drivers[k])].owner;
            VEXA_CHECK(owner < design.processes.size(),
                       "a driver names a process that does not exist");
            error.processes.emplace_back(st.names.text(design.process_paths[owner]));
        }
        return std::unexpected(KernelError{std::move(error)});
    }

    // Processes: the names and bodies move over whole.
    st.processes.reserve(design.processes.size());
    st.waits.resize(design.processes.size());
    kernel.unit_keys.reserve(design.processes.size());
    ReadRelease processes_read(std::span<const DesignProcessRecord>(design.processes));
    for (const DesignProcessRecord& dp : design.processes) {
        processes_read.read_up_to(st.processes.size() * sizeof(DesignProcessRecord));
        ProcessRecord r;
        r.order_key = dp.order_key;
        st.waits[st.processes.size()].postponed = dp.postponed ? 1 : 0;
        r.immediate = dp.immediate;
        if (dp.immediate) st.has_immediate = kernel.immediate_present = true;
        st.processes.push_back(r);
        kernel.unit_keys.push_back(dp.unit_key);
    }
    std::vector<DesignProcessRecord>().swap(design.processes);
    st.process_paths = std::move(design.process_paths);
    kernel.bodies = std::move(design.process_bodies);

    // Waits.
    for (const ProcessTrigger& pt : design.process_triggers) {
        VEXA_CHECK(idx(pt.process) < st.processes.size(),
                   "a trigger names a process that does not exist");
        st.waits[idx(pt.process)].trigger = pt.trigger;
        st.processes[idx(pt.process)].default_trigger = pt.trigger;
    }

    // Triggers.
    st.trigger_ranges.reserve(design.triggers.size());
    for (const Trigger& t : design.triggers) {
        auto start = static_cast<uint32_t>(st.trigger_leaves.size());
        flatten_trigger(t, st.trigger_leaves);
        st.trigger_ranges.push_back({start, static_cast<uint32_t>(st.trigger_leaves.size())});
    }
    kernel.trigger_state.assign(design.triggers.size(), TriggerState{});

    // Static sensitivity, in process order. The entries of one process land at the end of each
    // signal's watcher list, so duplicates are looked for only among them.
    std::stable_sort(design.static_sensitivity.begin(), design.static_sensitivity.end(),
                     [](const StaticSensitivity& a, const StaticSensitivity& b) {
                         return idx(a.process) < idx(b.process);
                     });
    // The entries go to watch_entries by signal: counted first (repeats included), placed, then
    // closed up where repeats were left out.
    for (const StaticSensitivity& ss : design.static_sensitivity) {
        VEXA_CHECK(idx(ss.process) < st.processes.size(),
                   "a sensitivity names a process that does not exist");
        VEXA_CHECK(ss.set < design.sens_sets.size(), "a sensitivity set exists");
        for (const SignalPart& p : design.sens_sets[ss.set]) {
            VEXA_CHECK(idx(p.signal) < st.signals.size(),
                       "a sensitivity set names a signal that does not exist");
            st.signals[idx(p.signal)].watch_count += 1;
        }
    }
    size_t watch_total = 0;
    for (KernelSignal& s : st.signals) {
        s.watch_start = static_cast<uint32_t>(watch_total);
        watch_total += s.watch_count;
        VEXA_CHECK(watch_total < UINT32_MAX, "too many static watchers");
        s.watch_count = 0;
    }
    st.watch_entries.resize(watch_total);
    for (const StaticSensitivity& ss : design.static_sensitivity) {
        ProcessRecord& proc = st.processes[idx(ss.process)];
        st.waits[idx(ss.process)].static_set = ss.set;
        for (const SignalPart& p : design.sens_sets[ss.set]) {
            KernelSignal& s = st.signals[idx(p.signal)];
            if (proc.immediate) make_signal_extra(st, p.signal).immediate_reader = true;
            const std::optional<ByteRange> range =
                p.is_range() ? std::optional<ByteRange>(ByteRange{p.lo, p.hi}) : std::nullopt;
            WatchEntry* list = st.watch_entries.data() + s.watch_start;
            bool present = false;
            for (uint32_t k = s.watch_count; k > 0 && list[k - 1].process == ss.process; --k) {
                if (watch_range(st, list[k - 1]) == range) {
                    present = true;
                    break;
                }
            }
            if (present) continue;
            WatchEntry w{ss.process, kWholeSignal};
            if (range) {
                VEXA_CHECK(st.watch_ranges.size() < kWholeSignal, "too many watched parts");
                w.range = static_cast<uint32_t>(st.watch_ranges.size());
                st.watch_ranges.push_back(*range);
            }
            list[s.watch_count++] = w;
        }
    }
    watch_total = 0;
    for (KernelSignal& s : st.signals) {
        if (s.watch_start != watch_total)
            std::copy_n(st.watch_entries.begin() + s.watch_start, s.watch_count,
                        st.watch_entries.begin() + static_cast<ptrdiff_t>(watch_total));
        s.watch_start = static_cast<uint32_t>(watch_total);
        watch_total += s.watch_count;
    }
    st.watch_entries.resize(watch_total);
    st.watch_entries.shrink_to_fit();

    build_trigger_groups(st);

    // Statistics switch.
    if (options.stats == KernelStats::ProcessTimes) st.process_times.emplace();

    // The rest.
    st.sens_sets = std::move(design.sens_sets);
    st.port_bindings = std::move(design.port_bindings);
    st.port_aliases = std::move(design.port_aliases);

    // Implicit signals.
    for (DesignImplicit& di : design.implicits)
        install_implicit(st, di.kind, di.param, std::move(di.prefix), di.signal);

    return kernel;
}

}  // namespace vexa::kernel
