#pragma once
// KernelState, the model that a running process reads and changes, and the accessors of its
// values, names and extras.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/driver.h"
#include "kernel/kernel_design.h"
#include "kernel/kernel_error.h"
#include "kernel/kernel_signal.h"
#include "kernel/process_record.h"
#include "kernel/recorder.h"
#include "kernel/timer_queue.h"
#include "platform/check.h"
#include "platform/hash_map.h"

namespace vexa::kernel {

// The bytes [lo, hi) of a signal that something of cycle `cycle` touched.
struct SignalSpan {
    uint64_t cycle = kNever;
    uint32_t lo = 0;
    uint32_t hi = 0;
    // Of an update span: the driver that alone updated the bytes in the cycle; kNoDriver when
    // several did or it is not known.
    uint32_t driver = UINT32_MAX;
};

// The drivers and static watchers of a signal by byte range (update.cpp).
struct SignalPartIndex;
struct PartIndexDeleter {
    void operator()(SignalPartIndex* index) const;
};

// ---------------------------------------------------------------------------------------------
// KernelState: the model and everything a running process may read or change

// Reports held before `reports_full` hands them over.
inline constexpr size_t kReportBatch = 1024;

struct KernelState {
    // Stored in place: a reference to a signal lasts until the next signal is added.
    std::vector<KernelSignal> signals;      // index = SignalId
    std::vector<SignalExtra> signal_extras;
    std::vector<uint64_t> change_counts;              // index = SignalId: value changes
    std::vector<std::vector<DriverId>> driver_lists;  // the drivers of signals with several
    std::vector<uint8_t> values;            // the value arena of signals and drivers
    uint64_t values_limit = UINT32_MAX;     // the bytes the arena may hold (lowered by tests)
    PathTree names;                         // the names of signals and processes
    std::vector<PathId> signal_paths;       // index = SignalId: its name
    std::vector<Driver> drivers;            // index = driver index
    // Pending transactions a driver may hold; the run stops with an error at the end of the
    // cycle in which one holds more.
    RingLimit ring_limit;
    std::vector<DriverExtra> driver_extras;  // Driver::extra indexes it
    std::vector<ProcessRecord> processes;   // index = ProcessId
    std::vector<PathId> process_paths;      // index = ProcessId: its name
    std::vector<ProcessWait> waits;         // one per process
    // The static watchers of every signal, by signal (KernelSignal::watch_start), filled at build.
    std::vector<WatchEntry> watch_entries;
    std::vector<ByteRange> watch_ranges;  // the parts that static watchers watch
    // The watchers of dynamic waits, per signal that a wait named (KernelSignal::wait_list).
    std::vector<std::vector<WaitEntry>> wait_lists;
    std::vector<std::vector<SignalPart>> sens_sets;
    platform::HashMap<PartSetKey, uint32_t> sens_set_index;
    std::vector<TriggerLeaf> trigger_leaves;
    std::vector<TriggerRange> trigger_ranges;  // per trigger index
    // Triggers of one test made while the design runs: (signal, kind, value) -> trigger index.
    platform::HashMap<uint64_t, uint32_t> leaf_triggers;
    std::vector<ProcessId> trigger_checks;
    std::vector<TriggerGroup> trigger_groups;  // by signal
    std::vector<uint32_t> group_checks;        // groups listed in this cycle
    uint32_t trigger_deviants = 0;             // processes waiting on another than their default
    std::vector<ImplicitRecord> implicits;
    platform::HashMap<ImplicitKey, SignalId> implicit_index;
    platform::HashMap<SignalId, RecordingLayout> record_shapes;
    KernelTimers timers;
    std::vector<DriverId> active_drivers;
    // Zero-delay drives of this cycle equal to their sole driver's value, the driver left as it
    // was but for its last_update (the next cycle): the next delta marks their signals active
    // and no more.
    std::vector<UnchangedDrive> unchanged_drivers;
    // A kept unchanged drive was settled into an ordinary one in this cycle (settle_unchanged).
    bool unchanged_settled = false;
    std::vector<DeltaWakeup> next_delta_wakeups;
    std::vector<ProcessId> postponed_ready;
    std::vector<ForceRequest> pending_forces;
    std::vector<RecorderSlot> recorders;
    ChangeLog change_log;  // changes not yet handed to the recorders
    // The reports not yet handed over; `reports_dropped` were handed over and dropped before
    // them. When the list reaches kReportBatch entries `reports_full` (if set) is called with
    // its context to hand them over, so that memory stays flat in the number of reports.
    std::vector<ReportEntry> reports;
    uint64_t reports_dropped = 0;
    ReportCounts report_counts;
    void (*reports_full)(void* context) = nullptr;
    void* reports_full_context = nullptr;
    // A stop request from outside, looked at every cycle: bits 8 and up set ask for a stop.
    const std::atomic<uint32_t>* stop_word = nullptr;
    uint32_t next_recorder_id = 0;
    std::optional<std::vector<ProcessTime>> process_times;
    uint64_t activations = 0;
    uint64_t transactions = 0;
    uint64_t events = 0;
    uint64_t delta_cycles = 0;
    uint64_t time_steps = 0;
    uint64_t now = 0;
    uint64_t stop_time = kNever;  // where the running `run_until` stops
    uint64_t cycle = 0;
    uint64_t timer_seq = 0;
    uint32_t delta = 0;
    ProcessId current_process = kNoProcess;
    bool has_immediate = false;
    bool stop_requested = false;
    // The process that was running when a process saw a stop request from outside the run.
    ProcessId interrupted_process = kNoProcess;
    // The status of the first STOP or FINISH that gave a nonzero one.
    int64_t stop_status = 0;
    bool record_deltas = false;
    bool resolver_ran = false;
    // Set while the activation loop runs bodies with the unchanged-drive shortcut on.
    bool unchanged_listing = false;
    // The sizes of signals and drivers, beside what a body's calls read anyway, so that the check
    // of an id a body hands in is one compare. Kept where the records are appended.
    uint32_t signal_ids = 0;
    uint32_t driver_ids = 0;
    // The edge answers (EdgeAnswer values) of one signal whose trigger group woke processes in
    // this cycle, taken by the wake-up once the cycle's values are final and dropped when the
    // next cycle starts, so that signal_edge asks no value of it.
    struct EdgeMemo {
        uint32_t signal = UINT32_MAX;  // none
        uint32_t members = 0;          // the size of the group that set it
        uint8_t rising = 0;
        uint8_t falling = 0;
    } edge_memo;
    std::vector<PortBinding> port_bindings;
    std::vector<PortAlias> port_aliases;

    // For the cycle's own use; empty and zero at construction.
    std::vector<uint32_t> cycle_scratch;
    std::vector<DriverId> driver_scratch;

    // Work space of the driver and signal operations (contents meaningless between calls).
    std::vector<Transaction> queue_scratch;
    std::vector<ValueBuf> resolve_scratch;
    ValueBuf value_scratch;  // storage for the next computed driving value
    std::vector<uint8_t> element_marks;
    // By signal: the bytes that this cycle's driver updates gave, so that the signal's update
    // looks at those alone (none, or of another cycle: the whole value).
    std::vector<SignalSpan> update_spans;
    // By signal: the bytes that its events of the cycle of its last event changed; outside them
    // the previous value equals the current one (of another cycle: the whole value).
    std::vector<SignalSpan> event_spans;
    // By signal: drivers and static watchers by byte range, made for signals with many of them.
    std::vector<std::unique_ptr<SignalPartIndex, PartIndexDeleter>> part_indexes;
    std::vector<uint32_t> span_items;  // work space of part updates
    std::vector<uint8_t> span_bytes;
};

// ---------------------------------------------------------------------------------------------
// Values, names and extras of signals and drivers

// The offsets come from the kernel's own records, which arena_add placed in the arena (it checks
// the room), and the arena never shrinks: a view needs no bounds check.
inline ValueView arena_view(KernelState& st, uint32_t at, uint32_t size) {
    return {st.values.data() + at, size};
}
inline ConstValueView arena_view(const KernelState& st, uint32_t at, uint32_t size) {
    return {st.values.data() + at, size};
}

inline ValueView signal_value(KernelState& st, const KernelSignal& s) {
    return arena_view(st, s.value_at, s.size());
}
inline ConstValueView signal_value(const KernelState& st, const KernelSignal& s) {
    return arena_view(st, s.value_at, s.size());
}
inline ValueView signal_value(KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signal_ids, "signal");
    return signal_value(st, st.signals[idx(id)]);
}
inline ConstValueView signal_value(const KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signal_ids, "signal");
    return signal_value(st, st.signals[idx(id)]);
}
inline ValueView signal_previous(KernelState& st, const KernelSignal& s) {
    return arena_view(st, s.previous_at, s.size());
}
inline ConstValueView signal_previous(const KernelState& st, const KernelSignal& s) {
    return arena_view(st, s.previous_at, s.size());
}
inline ConstValueView signal_undriven(const KernelState& st, const KernelSignal& s) {
    return arena_view(st, s.undriven_at(), s.size());
}
// The previous value takes the slot of the current one, which is then overwritten.
inline void signal_keep_previous(KernelSignal& s) {
    // The two offsets trade places as one word.
    static_assert(offsetof(KernelSignal, previous_at) == offsetof(KernelSignal, value_at) + 4);
    uint64_t slots;
    std::memcpy(&slots, &s.value_at, sizeof slots);
    slots = std::rotl(slots, 32);
    std::memcpy(&s.value_at, &slots, sizeof slots);
}

inline uint32_t driver_size(const Driver& d) {
    return d.window_size;
}
// Where the driver's window starts in the signal's value.
inline uint32_t driver_window_lo(const KernelState&, const Driver& d) {
    return d.window_lo;
}
// The driver's window in signal positions.
inline ByteRange driver_window_range(const KernelState& st, const Driver& d) {
    const uint32_t lo = driver_window_lo(st, d);
    return {lo, lo + d.window_size};
}
// The window's bytes of a value of the signal's size.
inline std::span<const uint8_t> driver_window(const KernelState& st, const Driver& d,
                                              std::span<const uint8_t> full) {
    const uint32_t lo = driver_window_lo(st, d);
    VEXA_CHECK(lo <= full.size() && d.window_size <= full.size() - lo,
               "a driver's window lies outside the value");
    return full.subspan(lo, d.window_size);
}
inline ValueView driver_value(KernelState& st, const Driver& d) {
    return arena_view(st, d.value_at, driver_size(d));
}
inline ConstValueView driver_value(const KernelState& st, const Driver& d) {
    return arena_view(st, d.value_at, driver_size(d));
}
inline ValueView driver_next(KernelState& st, const Driver& d) {
    return arena_view(st, d.next_at, driver_size(d));
}
inline ConstValueView driver_next(const KernelState& st, const Driver& d) {
    return arena_view(st, d.next_at, driver_size(d));
}

// The driven byte ranges of a driver, sorted and merged: its window, or the parts in its extra.
// A view lasts while the driver's extra does not move.
class DriverParts {
public:
    explicit DriverParts(ByteRange window) : window_(window) {}
    explicit DriverParts(std::span<const ByteRange> parts) : parts_(parts), own_(true) {}
    std::span<const ByteRange> span() const {
        return own_ ? parts_ : std::span<const ByteRange>(&window_, 1);
    }
    const ByteRange* begin() const { return own_ ? parts_.data() : &window_; }
    const ByteRange* end() const { return begin() + size(); }
    size_t size() const { return own_ ? parts_.size() : 1; }
    bool empty() const { return size() == 0; }

private:
    ByteRange window_;
    std::span<const ByteRange> parts_;
    bool own_ = false;
};
inline DriverParts driver_parts(const KernelState& st, const Driver& d) {
    if (!d.own_parts) [[likely]]
        return DriverParts(driver_window_range(st, d));
    return DriverParts(*st.driver_extras[d.extra].parts);
}
// Gives the driver an extra; it has none.
[[gnu::noinline]] DriverExtra& add_driver_extra(KernelState& st, Driver& d);
// The driver's extra, made when it has none.
inline DriverExtra& make_driver_extra(KernelState& st, Driver& d) {
    if (d.extra == kNoDriverExtra) [[unlikely]]
        return add_driver_extra(st, d);
    return st.driver_extras[d.extra];
}
// The ring of the driver's projected waveform; makes the driver's extra when it has none.
inline DriverRing driver_ring(KernelState& st, Driver& d) {
    return DriverRing(d.queue, make_driver_extra(st, d).ring, &st.ring_limit);
}
// Transaction i of the driver's ring (i < d.queue.size()).
inline const Transaction& ring_transaction(const KernelState& st, const Driver& d, size_t i) {
    VEXA_CHECK(i < d.queue.size() && d.extra != kNoDriverExtra, "the ring holds a transaction");
    const TransactionRing& r = st.driver_extras[d.extra].ring;
    return r.slots[(r.head + i) & r.mask()];
}
// The part lists of a driver, made when it has none.
inline DriverPartLists& part_lists(KernelState& st, Driver& d) {
    DriverExtra& e = make_driver_extra(st, d);
    if (!e.lists) e.lists = std::make_unique<DriverPartLists>();
    return *e.lists;
}
// The part lists of a driver; null until a part update made them.
inline DriverPartLists* made_part_lists(KernelState& st, const Driver& d) {
    return d.extra == kNoDriverExtra ? nullptr : st.driver_extras[d.extra].lists.get();
}
// Whether byte `i` of the driver's window is off (a null transaction turned it off).
inline bool driver_off_at(const KernelState& st, const Driver& d, uint32_t i) {
    if (!d.disconnected) return false;
    const DriverPartLists* lists = d.extra == kNoDriverExtra ? nullptr : st.driver_extras[d.extra].lists.get();
    return !lists || lists->off.empty() || (i < lists->off.size() && lists->off[i] != 0);
}
// The parts the driver's last update gave; null when it gave the whole value.
inline const std::vector<ByteRange>* active_parts(const KernelState& st, const Driver& d) {
    if (d.extra == kNoDriverExtra) return nullptr;
    const DriverPartLists* lists = st.driver_extras[d.extra].lists.get();
    return lists && lists->active_parts ? &*lists->active_parts : nullptr;
}

// Reserves `size` bytes of the value arena, filled with `init` (repeated `copies` times).
uint32_t arena_add(KernelState& st, std::span<const uint8_t> init, uint32_t copies);

std::string signal_name(const KernelState& st, SignalId id);
// The name of a process; empty for an id that names none (kNoProcess).
std::string process_name(const KernelState& st, ProcessId id);

inline const SignalExtra* signal_extra(const KernelState& st, const KernelSignal& s) {
    return s.extra == kNoExtra ? nullptr : &st.signal_extras[s.extra];
}
inline SignalExtra* signal_extra(KernelState& st, const KernelSignal& s) {
    return s.extra == kNoExtra ? nullptr : &st.signal_extras[s.extra];
}

inline std::span<const WatchEntry> static_watchers(const KernelState& st, const KernelSignal& s) {
    return std::span<const WatchEntry>(st.watch_entries).subspan(s.watch_start, s.watch_count);
}
inline uint32_t signal_wait_list(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e ? e->wait_list : kNoWaitList;
}
// The byte range a static watcher watches; absent: the whole value.
inline std::optional<ByteRange> watch_range(const KernelState& st, const WatchEntry& e) {
    if (e.range == kWholeSignal) return std::nullopt;
    return st.watch_ranges[e.range];
}
inline std::span<const WaitEntry> wait_watchers(const KernelState& st, const KernelSignal& s) {
    const uint32_t list = signal_wait_list(st, s);
    if (list == kNoWaitList) return {};
    return st.wait_lists[list];
}
inline std::span<const WatchEntry> static_watchers(const KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signals.size(), "signal");
    return static_watchers(st, st.signals[idx(id)]);
}
inline std::span<const WaitEntry> wait_watchers(const KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signals.size(), "signal");
    return wait_watchers(st, st.signals[idx(id)]);
}

// The drivers of a signal, in design order.
inline std::span<const DriverId> signal_drivers(const KernelState& st, const KernelSignal& s) {
    const uint32_t d = idx(s.driver);
    if (d == kNoDriver) return {};
    if (d & kDriverListBit) return st.driver_lists[d & ~kDriverListBit];
    return {&s.driver, 1};
}
inline size_t driver_count(const KernelState& st, const KernelSignal& s) {
    const uint32_t d = idx(s.driver);
    if (d == kNoDriver) return 0;
    if (d & kDriverListBit) return st.driver_lists[d & ~kDriverListBit].size();
    return 1;
}
inline std::span<const DriverId> signal_drivers(const KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.signals.size(), "signal");
    return signal_drivers(st, st.signals[idx(id)]);
}
// Appends a driver to the signal's list.
void add_signal_driver(KernelState& st, SignalId signal, DriverId driver);

inline bool signal_hidden(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e && e->hidden;
}
inline uint8_t signal_guard_kind(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e ? e->guard_kind : 0;
}
inline bool signal_immediate_reader(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e && e->immediate_reader;
}
inline uint32_t signal_first_group(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e ? e->first_group : kNoGroup;
}
// Whether the sole-driver shortcut may update the signal: nothing in its extra asks for the
// general update.
inline bool signal_plain(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return !e || (!e->resolver && !e->element_history && !e->force && e->implicit_deps.empty() &&
                  !e->immediate_reader && !e->hidden && e->guard_kind == 0);
}
// How often the signal's value changed.
inline uint64_t signal_change_count(const KernelState& st, SignalId id) {
    VEXA_CHECK_INDEX(idx(id), st.change_counts.size(), "signal");
    return st.change_counts[idx(id)];
}

// The signal's extra, made when it has none.
SignalExtra& make_signal_extra(KernelState& st, SignalId id);
inline SignalForce* signal_force(KernelState& st, const KernelSignal& s) {
    SignalExtra* e = signal_extra(st, s);
    return e ? e->force.get() : nullptr;
}
inline const SignalForce* signal_force(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e ? e->force.get() : nullptr;
}
inline Resolver* signal_resolver(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e ? e->resolver.get() : nullptr;
}
inline ElementHistory* signal_history(KernelState& st, const KernelSignal& s) {
    SignalExtra* e = signal_extra(st, s);
    return e ? e->element_history.get() : nullptr;
}
inline const ElementHistory* signal_history(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e ? e->element_history.get() : nullptr;
}
inline bool has_implicit_deps(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    return e && !e->implicit_deps.empty();
}
inline std::span<const uint32_t> implicit_deps(const KernelState& st, const KernelSignal& s) {
    const SignalExtra* e = signal_extra(st, s);
    if (!e) return {};
    return e->implicit_deps;
}

}  // namespace vexa::kernel
