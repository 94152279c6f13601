#pragma once
// The running simulation model: signals with their values and history, drivers with their
// projected waveforms, processes and their waits, the queues of future work, recorders, reports
// and statistics; and every operation on it. The records lie in the headers named after them;
// this is the header that bodies and the simulator include.

#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/drive.h"
#include "kernel/driver.h"
#include "kernel/kernel_design.h"
#include "kernel/kernel_error.h"
#include "kernel/kernel_signal.h"
#include "kernel/kernel_state.h"
#include "kernel/process_record.h"
#include "kernel/recorder.h"
#include "kernel/timer_queue.h"
#include "platform/check.h"
#include "wave/structure.h"

namespace vexa::wave {
struct WaveModel;
}

namespace vexa::kernel {

// ---------------------------------------------------------------------------------------------
// Kernel: the state plus the process bodies, the cycle's work lists and the hooks

enum class OrderPolicyKind : uint64_t { ByKey = 0, Reverse = 1, Identity = 2, Shuffle = 3 };

struct OrderPolicy {
    OrderPolicyKind kind = OrderPolicyKind::ByKey;
    uint64_t seed = 0;  // Shuffle
};

struct OrderBuilt {
    uint64_t policy = kNever;  // kNever: never built
    uint64_t seed = 0;
    uint32_t count = 0;
};

// Hands over report entries collected outside the kernel.
using ReportHook = std::function<std::vector<ReportEntry>()>;
// Called after every completed cycle with the process bodies.
using StepObserver = std::function<void(std::span<std::unique_ptr<KernelProcess>>)>;

// How much the kernel counts about a run: nothing, the activity counters, or the counters and
// the time spent in each process.
enum class KernelStats : uint8_t { Off = 0, Counters = 1, ProcessTimes = 2 };

struct KernelOptions {
    KernelStats stats = KernelStats::Off;
    // Zero-delay drives that leave a sole driver's value as it is are kept in unchanged_drivers
    // instead of the driver update (off only to compare against the general path).
    bool skip_unchanged = true;
};

// The statistics level a VEXA_KSTATS setting asks for: unset is Off, "2" ProcessTimes, any
// other value Counters.
KernelStats kernel_stats_setting(std::optional<std::string_view> value);

struct Kernel {
    KernelState state;
    KernelOptions options;
    // The statistics text of the finished run, for the program to print; empty when off.
    std::string stats_text;
    std::vector<std::unique_ptr<KernelProcess>> bodies;  // index = ProcessId
    OrderPolicy order_policy;
    OrderBuilt order_built;
    std::vector<uint32_t> process_rank;
    std::vector<uint32_t> rank_order;  // the process ids in rank order (inverse of process_rank)
    std::vector<uint32_t> unit_keys;  // index = ProcessId; UINT32_MAX: none
    std::vector<DriverId> cycle_drivers;
    std::vector<UnchangedDrive> cycle_unchanged;  // the last cycle's unchanged_drivers
    std::vector<SignalId> active_signals;
    // Signals with an event from the single-driver shortcut, reported to the recorders in signal
    // order together with those of active_signals.
    std::vector<SignalId> unreported;
    std::vector<ProcessId> woken;
    // The immediate processes run in the last cycle (repeats possible), for the delta-limit
    // report; the others are in woken while woken_ran says so.
    std::vector<ProcessId> last_ran;
    // woken still lists the processes of the last completed cycle; the next cycle empties it.
    bool woken_ran = false;
    // How many leading entries of woken are known to be in rank order without repeats.
    size_t woken_ordered = 0;
    // Per trigger group: 1 when its members' ranks ascend. Emptied when the order is rebuilt.
    std::vector<uint8_t> group_ordered;
    std::vector<ProcessId> resumed;
    std::vector<DeltaWakeup> wakeup_spare;
    std::vector<ProcessId> ran_scratch;
    std::vector<TriggerState> trigger_state;  // one per trigger
    StepObserver observer;                    // empty: absent
    ReportHook report_sink;                   // empty: absent
    ReportHook stats_hook;                    // empty: absent
    std::optional<uint32_t> recording_id;
    std::optional<wave::DesignStructure> design_structure;
    bool wave_deltas = false;
    uint64_t recorded_signal_count = 0;
    uint32_t delta_limit = 10000;
    bool started = false;
    bool immediate_present = false;
    bool stats_printed = false;
};

// ---------------------------------------------------------------------------------------------
// Construction

// Builds the kernel; the only error is MultipleDrivers.
std::expected<Kernel, KernelError> build_kernel(KernelDesign&& design, KernelOptions options = {});

// Appends a signal: value, previous and undriven value are copies of `init`, which has the
// representation's size.
SignalId add_kernel_signal(KernelState& st, std::string_view name, SignalRepr repr,
                           std::span<const uint8_t> init, bool hidden);
// Whether a signal of `bytes` value bytes (kept three times: value, previous, undriven) still
// fits the value arena.
bool kernel_signal_fits(const KernelState& st, uint64_t bytes);

// Forms the trigger groups of every signal's static watchers.
void build_trigger_groups(KernelState& state);

// Gives the running process another trigger for its next wait, or none (only until its next
// activation, which starts with the default again).
inline void set_wait_trigger(KernelState& state, OptionalIndex trigger) {
    const uint32_t p = idx(state.current_process);
    VEXA_CHECK(p < state.waits.size(), "a trigger is set outside a process run");
    VEXA_CHECK(!trigger || *trigger < state.trigger_ranges.size(), "the trigger exists");
    ProcessWait& w = state.waits[p];
    w.trigger = trigger;
    const uint8_t off = trigger != state.processes[p].default_trigger ? 1 : 0;
    if (off == w.off_default) return;
    w.off_default = off;
    if (off)
        state.trigger_deviants += 1;
    else
        state.trigger_deviants -= 1;
}
// The default trigger back for an activation of a process off it.
inline void restore_default_trigger(KernelState& state, ProcessWait& w, uint32_t process) {
    if (w.off_default == 0) [[likely]]
        return;
    w.trigger = state.processes[process].default_trigger;
    w.off_default = 0;
    state.trigger_deviants -= 1;
}

// Appends the terms of a trigger (depth first) to `leaves`.
void flatten_trigger(const Trigger& trigger, std::vector<TriggerLeaf>& leaves);

// Makes the kernel-owned driver (not for Transaction), the record, the dependency entries and
// the index entry of the implicit signal `signal`.
void install_implicit(KernelState& state, ImplicitKind kind, uint64_t param,
                      std::vector<SignalPart> prefix, SignalId signal);

// ---------------------------------------------------------------------------------------------
// Simulation cycle, activation and order

std::expected<RunOutcome, KernelError> run_until(Kernel& kernel, uint64_t stop, uint64_t budget);

// Activates a process once and registers how it waits.
void run_process(KernelState& state, std::span<std::unique_ptr<KernelProcess>> bodies,
                 ProcessId process);

// Registers the outcome of a run of `process` (its wait set, timeout or zero-delay wake).
void register_outcome(KernelState& state, ProcessId process, ProcessOutcome outcome);

// Rebuilds process_rank from the order policy.
void process_order(Kernel& kernel);

// ---------------------------------------------------------------------------------------------
// Forced values

void force_signal(KernelState& state, SignalId signal, ValueBuf value,
                  std::optional<ByteRange> part);
void release_signal(KernelState& state, SignalId signal, std::optional<ByteRange> part);
// Applies one request taken from pending_forces; gives its signal.
SignalId apply_force_request(KernelState& state, ForceRequest request, uint64_t cycle,
                             std::vector<ProcessId>& woken);

// ---------------------------------------------------------------------------------------------
// Sensitivity sets

uint32_t intern_sensitivity(KernelState& state, std::span<const SignalPart> entries);
// The trigger of one test made while the design runs (a wait whose signal is known only then):
// the same index for the same test.
uint32_t intern_leaf_trigger(KernelState& state, TriggerLeaf leaf);
uint32_t intern_part_set(KernelState& state, std::vector<SignalPart> parts);

// ---------------------------------------------------------------------------------------------
// Signal update and resolution

// The driving value of a signal from its drivers; absent when they give none.
std::expected<std::optional<ValueBuf>, KernelError> compute_driving_value(KernelState& state,
                                                                          SignalId signal);
// Brings one active signal up to date: value, event, recorders, wake-ups.
std::expected<void, KernelError> update_signal(KernelState& state, SignalId signal, uint64_t cycle,
                                               std::vector<ProcessId>& woken);
// The update of a driver, whose slots have just taken its new value, of a signal not yet active
// in the cycle, without an extra, whose driver windows share no byte (by an index up to date) and whose window is its
// only part: the window's bytes go straight to the signal, which is marked active but not
// listed, and an event wakes the watchers of the changed bytes. With recorders the signal is
// listed in `unreported`. False, with nothing done, when the driver or its signal does not
// qualify.
bool take_disjoint_window(KernelState& state, const Driver& d, uint64_t cycle,
                          std::vector<ProcessId>& woken, std::vector<SignalId>& unreported);
// Bookkeeping of one event whose new value is already stored.
void signal_event_notify(KernelState& state, SignalId signal, uint64_t cycle,
                         std::vector<ProcessId>& woken);
// Whether the bytes [lo, hi) of the signal kept their values in the event.
[[gnu::noinline]] bool range_unchanged(const KernelState& state, const KernelSignal& s,
                                       uint32_t lo, uint32_t hi);
// range_unchanged, with a part of one word (an element of an integer array) compared in place.
inline bool part_unchanged(const KernelState& state, const KernelSignal& s, uint32_t lo,
                           uint32_t hi) {
    if (hi - lo == 8 && lo < hi && hi <= s.size()) {
        uint64_t now_word, previous_word;
        std::memcpy(&now_word, state.values.data() + s.value_at + lo, 8);
        std::memcpy(&previous_word, state.values.data() + s.previous_at + lo, 8);
        return now_word == previous_word;
    }
    return range_unchanged(state, s, lo, hi);
}
// A waiting watcher whose watched part changed: woken, or listed for its trigger's test.
inline void notify_waiting(KernelState& state, ProcessId p, const ProcessWait& w,
                           std::vector<ProcessId>& woken) {
    if (w.trigger)
        state.trigger_checks.push_back(p);
    else
        woken.push_back(p);
}
// One watcher entry of an event.
inline void notify_watcher(KernelState& state, const KernelSignal& s, const WatchEntry& e,
                           std::vector<ProcessId>& woken) {
    const ProcessWait& w = state.waits[idx(e.process)];
    if (!w.waiting) return;
    if (e.range != kWholeSignal) [[unlikely]] {
        const ByteRange r = state.watch_ranges[e.range];
        if (part_unchanged(state, s, r.lo, r.hi)) return;
    }
    notify_waiting(state, e.process, w, woken);
}
// notify_watcher for a watcher of a dynamic wait.
inline void notify_watcher(KernelState& state, const KernelSignal& s, const WaitEntry& e,
                           std::vector<ProcessId>& woken) {
    const ProcessWait& w = state.waits[idx(e.process)];
    if (!w.waiting) return;
    if (e.range_flag == 1 && part_unchanged(state, s, e.lo, e.hi)) return;
    notify_waiting(state, e.process, w, woken);
}
// The watchers of an event on a signal with an extra: trigger groups and wait watchers.
void notify_with_extra(KernelState& state, const KernelSignal& s, uint64_t cycle,
                       std::vector<ProcessId>& woken);
// signal_event_notify without telling the recorders, for a signal record the caller holds; the
// caller reports the signal later with report_signal_change, before the signal can change again.
[[gnu::always_inline]] inline void notify_event(KernelState& state, KernelSignal& s,
                                                uint64_t cycle, std::vector<ProcessId>& woken) {
    state.events += 1;
    s.last_event_cycle = cycle;
    s.last_event_time = state.now;
    if (s.extra != kNoExtra) [[unlikely]] {
        notify_with_extra(state, s, cycle, woken);
        return;
    }
    const WatchEntry* entries = state.watch_entries.data() + s.watch_start;
    for (uint32_t i = 0, n = s.watch_count; i < n; ++i) notify_watcher(state, s, entries[i], woken);
}
// notify_event by signal id.
inline void signal_event_notify_unreported(KernelState& state, SignalId signal, uint64_t cycle,
                                           std::vector<ProcessId>& woken) {
    VEXA_CHECK_INDEX(idx(signal), state.signals.size(), "signal");
    notify_event(state, state.signals[idx(signal)], cycle, woken);
}
// Logs the current value of a signal that is not hidden for the recorders' next batch.
void report_signal_change(KernelState& state, SignalId signal);
// Hands the logged changes to every recorder in one batch and empties the log.
void flush_changes(KernelState& state);
// An event without a value change: stamps and wake-ups only.
void signal_mark_event(KernelState& state, SignalId signal, uint64_t cycle,
                       std::vector<ProcessId>& woken);
// Direct assignment of a value that the kernel computes.
void set_signal_value(KernelState& state, SignalId signal, ValueBuf value, uint64_t cycle,
                      std::vector<ProcessId>& woken);

// The std_logic resolution table, indexed by positions (row: result so far, column: next).
uint8_t resolve_std_logic(uint8_t a, uint8_t b);

// ---------------------------------------------------------------------------------------------
// Implicit signals

SignalId kernel_implicit_signal(KernelState& state, ImplicitKind kind, uint64_t param,
                                std::vector<SignalPart> prefix);
// Whether the implicit signal `kernel_implicit_signal` gives exists or fits the value arena.
bool kernel_implicit_fits(const KernelState& state, ImplicitKind kind, uint64_t param,
                          const std::vector<SignalPart>& prefix);
bool part_was_active(const KernelState& state, SignalId signal, uint32_t range_flag, uint32_t lo,
                     uint32_t hi, uint64_t stamp);
ValueBuf value_part(std::span<const uint8_t> value, const SignalPart& part);
inline ValueBuf value_part(const ValueBuf& value, const SignalPart& part) {
    return value_part(value.bytes(), part);
}
void schedule_transport(KernelState& state, DriverId driver, ValueBuf value, uint64_t due);
void false_until(KernelState& state, SignalId signal, std::optional<DriverId> driver,
                 uint64_t stamp, uint64_t due, std::vector<ProcessId>& woken);

struct ImplicitLayout {
    SignalRepr repr;
    ValueBuf init;
};
ImplicitLayout implicit_layout(ImplicitKind kind, const SignalPart& first, SignalRepr prefix_repr,
                               const ValueBuf& prefix_value);

// ---------------------------------------------------------------------------------------------
// Recording hooks

uint32_t add_recorder(Kernel& kernel, std::unique_ptr<Recorder> recorder);
std::unique_ptr<Recorder> remove_recorder(Kernel& kernel, uint32_t id);
uint32_t record_to_memory(Kernel& kernel, std::span<const SignalId> excluded);
std::expected<void, std::string> record_to_file(Kernel& kernel, const std::string& path,
                                                std::span<const SignalId> excluded);
std::expected<void, std::string> finish_recording(Kernel& kernel);
std::optional<wave::WaveModel> take_memory_recording(Kernel& kernel);
void attach_design_structure(Kernel& kernel, wave::DesignStructure structure);
uint8_t logic_wave_code(uint8_t byte, bool two_valued);

// ---------------------------------------------------------------------------------------------
// Reports and statistics

void push_report(KernelState& state, Severity severity, std::string message, std::string location);
void push_message(KernelState& state, std::string message);
// Keeps a report made elsewhere (its time, delta and process as given), counted as every report.
void push_report_entry(KernelState& state, ReportEntry entry);
// Moves the entries waiting in report_sink into the report list.
void flush_reports(Kernel& kernel);
// Once per kernel at the end of a run: writes the statistics text the options ask for into
// stats_text and drains stats_hook.
void finish_kernel_stats(Kernel& kernel);

}  // namespace vexa::kernel

