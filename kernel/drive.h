#pragma once
// Signal assignments: the operations on drivers and their projected waveforms, with the inline
// paths that process bodies take.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "kernel/kernel_state.h"

namespace vexa::kernel {

// A transaction due at `due` was queued on the driver: list it now or put it on the timers.
void mark_driver_due(KernelState& state, DriverId driver, uint64_t due);
// mark_driver_due for a later time.
inline void mark_driver_later(KernelState& state, DriverId driver, uint64_t due) {
    state.timer_seq += 1;
    state.timers.push_driver(due, idx(driver), state.timer_seq);
}

// A signal assignment: waveform elements with ascending delays, a delay mechanism and an
// optional part of the driver's value. The element values are taken; each element is left with
// storage of an earlier transaction (any length), to reuse or drop.
void schedule_waveform(KernelState& state, DriverId driver, std::span<WaveformElement> elements,
                       DelayMechanism mechanism, std::optional<ByteRange> part);
// The same with null elements: null flag k says whether element k is null.
void schedule_waveform_with_nulls(KernelState& state, DriverId driver,
                                  std::span<WaveformElement> elements,
                                  std::span<const bool> null_flags, DelayMechanism mechanism,
                                  std::optional<ByteRange> part);
// A null waveform element after `delay` fs: the driver turns off (its projected value kept),
// over `part` of its value or the whole.
void schedule_null(KernelState& state, DriverId driver, uint64_t delay, DelayMechanism mechanism,
                   std::optional<ByteRange> part);
// drive_slice beyond its inline path: the bytes written as a part of the pending value.
void drive_slice_general(KernelState& state, DriverId driver, uint32_t offset,
                         std::span<const uint8_t> bytes);
// Zero-delay assignment of `bytes` to [offset, offset + size) of the driver's value.
inline void drive_slice(KernelState& state, DriverId driver, uint32_t offset, std::span<const uint8_t> bytes);
// Appends to active_drivers when it is full.
[[gnu::cold, gnu::noinline]] void list_active_driver_grown(KernelState& state, DriverId driver);
// Appends to active_drivers, with the growth out of line so that the callers keep few registers.
[[gnu::always_inline]] inline void list_active_driver(KernelState& state, DriverId driver) {
    std::vector<DriverId>& list = state.active_drivers;
    if (list.size() == list.capacity()) [[unlikely]] {
        list_active_driver_grown(state, driver);
        return;
    }
    // Tells the compiler that push_back has room, so that its growth is not inlined here.
    if (list.data() + list.size() == list.data() + list.capacity()) __builtin_unreachable();
    list.push_back(driver);
}
// drive_zero_delay for every driver: windows, queued transactions and the checks with their
// errors.
void drive_zero_delay_general(KernelState& state, DriverId driver, std::span<const uint8_t> bytes);
// Appends to unchanged_drivers, with the growth out of line.
[[gnu::cold, gnu::noinline]] void list_unchanged_driver_grown(KernelState& state,
                                                              UnchangedDrive drive);
// Whether the driver's only pending work is an unchanged zero-delay drive of this cycle, kept in
// unchanged_drivers alone: its last_update names the next cycle, which takes it.
inline bool unchanged_kept(const KernelState& state, const Driver& d) {
    return d.last_update == state.cycle + 1;
}
// Turns a kept unchanged drive into the pending value of an ordinary zero-delay drive, listed,
// before anything else is done to the driver; the next delta's pass then passes over it.
[[gnu::cold, gnu::noinline]] void settle_unchanged(KernelState& state, Driver& d,
                                                   DriverId driver);
// The process's own driver when it is the only driver of its signal, has no extra (so no
// window, parts or ring, which live there) and drives `size` bytes; null for every other case.
// `driver` lies below driver_ids.
[[gnu::always_inline]] inline Driver* sole_plain_own_driver(KernelState& state, DriverId driver,
                                                            size_t size) {
    Driver& d = state.drivers[idx(driver)];
    // The owner and the size are tested as one word.
    const uint64_t owner_size = uint64_t{idx(state.current_process)} | uint64_t{size} << 32;
    if (driver_shape(d) != kSolePlainShape || size > UINT32_MAX ||
        driver_owner_size(d) != owner_size) [[unlikely]]
        return nullptr;
    return &d;
}
// A zero-delay drive of a driver of sole_plain_own_driver with the bytes the driver has: while
// the activation loop runs, a connected driver with nothing pending that was not updated in this
// cycle is kept in unchanged_drivers, its last_update set to the next cycle and nothing else
// changed but its held transaction (superseded), so that the next delta need not visit it. True
// when it was kept, now or earlier in this cycle; false for the ordinary path.
[[gnu::always_inline]] inline bool keep_unchanged(KernelState& state, Driver& d,
                                                  DriverId driver) {
    const uint64_t cycle = state.cycle;
    if (!state.unchanged_listing ||
        (driver_flags(d) & (kDriverListed | kDriverHasNext | kDriverDisconnected)) != 0)
        return false;
    // 0: updated in this cycle; 1: kept already.
    const uint64_t since = d.last_update - cycle;
    if (since <= 1) [[unlikely]]
        return since == 1;
    const UnchangedDrive drive{d.signal, driver};
    d.last_update = cycle + 1;
    d.queue.drop_held();
    // The append comes last, so that nothing but the caller's own values lives across its growth.
    std::vector<UnchangedDrive>& list = state.unchanged_drivers;
    if (list.size() == list.capacity()) [[unlikely]] {
        list_unchanged_driver_grown(state, drive);
        return true;
    }
    if (list.data() + list.size() == list.data() + list.capacity()) __builtin_unreachable();
    list.emplace_back(drive.signal, drive.driver);
    return true;
}
// The rest of a zero-delay drive of a driver of sole_plain_own_driver once the bytes are in the
// pending value, beyond keep_unchanged: a held transaction goes and the driver is listed once. A
// kept unchanged drive of the driver gives way to this one.
[[gnu::always_inline]] inline void note_sole_zero_delay(KernelState& state, Driver& d,
                                                        DriverId driver) {
    d.queue.drop_held();  // superseded
    const uint32_t flags = driver_flags(d);
    if (unchanged_kept(state, d)) [[unlikely]] {
        d.last_update = kNever;
        state.unchanged_settled = true;
    }
    set_driver_flags(d, flags | kDriverPending);
    if (flags & kDriverListed) return;
    d.listed = true;
    list_active_driver(state, driver);
}
// drive_zero_delay beyond a driver of sole_plain_own_driver, out of line: the process's own
// driver of a whole value with nothing in its ring, then every other case.
[[gnu::noinline]] void drive_zero_delay_other(KernelState& state, DriverId driver,
                                              std::span<const uint8_t> bytes);
// Zero-delay assignment of a whole value. Inline for the common case, the process's own sole
// driver without an extra: the bytes go into the pending value.
[[gnu::always_inline]] inline void drive_zero_delay(KernelState& state, DriverId driver,
                                                    std::span<const uint8_t> bytes) {
    if (idx(driver) < state.driver_ids) [[likely]] {
        if (Driver* d = sole_plain_own_driver(state, driver, bytes.size())) [[likely]] {
            uint8_t* values = state.values.data();
            if (value_bytes_equal(values + d->value_at, bytes.data(), bytes.size()) &&
                keep_unchanged(state, *d, driver))
                return;
            copy_value_bytes(values + d->next_at, bytes.data(), bytes.size());
            note_sole_zero_delay(state, *d, driver);
            return;
        }
    }
    drive_zero_delay_other(state, driver, bytes);
}
// drive_zero_delay of a one-byte value beyond a driver of sole_plain_own_driver, out of line.
[[gnu::noinline]] void drive_zero_delay_byte_general(KernelState& state, DriverId driver,
                                                     uint8_t value);
// drive_zero_delay of a one-byte value (a scalar of an enumeration type, std_ulogic among them),
// which stays in a register on the inline path.
[[gnu::always_inline]] inline void drive_zero_delay_byte(KernelState& state, DriverId driver,
                                                         uint8_t value) {
    if (idx(driver) < state.driver_ids) [[likely]] {
        if (Driver* d = sole_plain_own_driver(state, driver, 1)) [[likely]] {
            uint8_t* values = state.values.data();
            if (values[d->value_at] == value && keep_unchanged(state, *d, driver)) return;
            values[d->next_at] = value;
            note_sole_zero_delay(state, *d, driver);
            return;
        }
    }
    drive_zero_delay_byte_general(state, driver, value);
}
// Bytes over the whole window of the process's own driver of its window alone, with nothing
// queued or disconnected and no parts pending, become its pending value whole, as a drive of the
// whole value leaves it: no part lists, and the update takes the value in one swap.
inline void drive_slice(KernelState& state, DriverId driver, uint32_t offset, std::span<const uint8_t> bytes) {
    if (idx(driver) < state.driver_ids && bytes.size() <= UINT32_MAX) [[likely]] {
        Driver& d = state.drivers[idx(driver)];
        const uint64_t owner_size = uint64_t{idx(state.current_process)} | uint64_t{bytes.size()} << 32;
        if (driver_owner_size(d) == owner_size && d.window_lo == offset && !d.own_parts && d.queue.empty() &&
            !d.disconnected && (!d.has_next || d.next_whole) && !unchanged_kept(state, d)) [[likely]] {
            copy_value_bytes(state.values.data() + d.next_at, bytes.data(), bytes.size());
            d.queue.drop_held();  // superseded
            const uint32_t flags = driver_flags(d);
            set_driver_flags(d, flags | kDriverPending);
            if (flags & kDriverListed) return;
            d.listed = true;
            list_active_driver(state, driver);
            return;
        }
    }
    drive_slice_general(state, driver, offset, bytes);
}
// Whether inertial delay rejects the held transaction of `d`, which is due before `due`, when a
// whole value (the driver's size) is assigned after `delay`.
bool held_rejected(KernelState& state, const Driver& d, std::span<const uint8_t> value,
                   uint64_t due, uint64_t delay, DelayMechanism mechanism);
// hold_transaction once the checks passed and the due time is known, out of line: the cases
// with a held transaction due earlier and values of other sizes than 1 and 8 bytes.
[[gnu::noinline]] bool hold_value(KernelState& state, Driver& d, DriverId driver,
                                  std::span<const uint8_t> value, uint64_t due, uint64_t delay,
                                  DelayMechanism mechanism);
// What the inline part of hold_transaction did: held the value, left it to hold_value, or found
// that the general rules must decide.
enum class HoldStep : uint8_t { Held, OutOfLine, General };
// The inline part of hold_transaction: values of one and eight bytes with nothing held earlier.
// No value is live across a call in it, so that the callers keep few registers.
[[gnu::always_inline]] inline HoldStep hold_inline(KernelState& state, Driver& d, DriverId driver,
                                                   std::span<const uint8_t> value,
                                                   uint64_t delay) {
    if (d.has_next || !d.queue.empty() || d.windowed || d.owner != idx(state.current_process) ||
        value.size() != driver_size(d) || unchanged_kept(state, d))
        return HoldStep::General;
    // Zero delay, and a due time that saturates at kNever, follow the general rules.
    if (delay == 0 || state.now >= kNever - delay) [[unlikely]]
        return HoldStep::General;
    const uint64_t due = state.now + delay;
    // The driver's slots lie in the arena by construction.
    if (d.queue.held() && d.queue.held_due() < due) return HoldStep::OutOfLine;
    uint8_t* next = state.values.data() + d.next_at;
    if (value.size() == 8) [[likely]]
        std::memcpy(next, value.data(), 8);
    else if (value.size() == 1)
        *next = value[0];
    else
        return HoldStep::OutOfLine;
    d.queue.hold(due);
    mark_driver_later(state, driver, due);
    return HoldStep::Held;
}
// A delayed whole value that is not null, assigned to the process's own driver of the whole
// signal, when it leaves the driver with this one transaction: held in the next slot. False when
// the general rules must decide (the checks and their errors among them).
[[gnu::always_inline]] inline bool hold_transaction(KernelState& state, Driver& d,
                                                    DriverId driver,
                                                    std::span<const uint8_t> value,
                                                    uint64_t delay, DelayMechanism mechanism) {
    const HoldStep step = hold_inline(state, d, driver, value, delay);
    if (step != HoldStep::OutOfLine) return step == HoldStep::Held;
    return hold_value(state, d, driver, value, saturating_add(state.now, delay), delay, mechanism);
}
// schedule_value for every case: zero delay, windows, queued transactions, the checks.
void schedule_value_general(KernelState& state, DriverId driver, std::span<const uint8_t> value,
                            uint64_t delay, DelayMechanism mechanism);
// schedule_value after hold_inline left it to hold_value: that, or the general rules.
[[gnu::noinline]] void schedule_value_out_of_line(KernelState& state, DriverId driver,
                                                  std::span<const uint8_t> value, uint64_t delay,
                                                  DelayMechanism mechanism);
// schedule_waveform for one element of the whole value given as bytes, which stay the caller's.
[[gnu::always_inline]] inline void schedule_value(KernelState& state, DriverId driver,
                                                  std::span<const uint8_t> value, uint64_t delay,
                                                  DelayMechanism mechanism) {
    if (idx(driver) < state.driver_ids) [[likely]] {
        const HoldStep step = hold_inline(state, state.drivers[idx(driver)], driver, value, delay);
        if (step == HoldStep::Held) [[likely]]
            return;
        if (step == HoldStep::OutOfLine) {
            schedule_value_out_of_line(state, driver, value, delay, mechanism);
            return;
        }
    }
    schedule_value_general(state, driver, value, delay, mechanism);
}
// The value the driver has after everything already scheduled on it, at the signal's size (the
// signal's current bytes outside the window).
ValueBuf driver_projected_value(const KernelState& state, DriverId driver);
// driver_projected_value over the driver's window alone, into `out`.
void driver_projected_window(const KernelState& state, DriverId driver, ValueBuf& out);
// One waveform element for the part [offset, offset + bytes.size()) of the driver's value, given
// as the part's bytes alone: the transaction holds the driver's window, never an image of the
// whole signal (but for a part beyond the window or zero delay, which take the general rules).
void schedule_part(KernelState& state, DriverId driver, uint32_t offset,
                   std::span<const uint8_t> bytes, uint64_t delay, DelayMechanism mechanism);
// Whether the driven parts cover [lo, hi) without a gap.
bool driver_covers_range(const KernelState& state, DriverId driver, uint32_t lo, uint32_t hi);
// Whether a null transaction turned off the driver anywhere in the bytes [lo, hi) of its signal.
bool driver_off_in(const KernelState& state, DriverId driver, uint32_t lo, uint32_t hi);

// Drives a signal with the current value of another whenever the set wakes it, after `delay`
// femtoseconds by `mechanism` (zero-delay inertial: in the next delta).
class CopyProcess final : public KernelProcess {
public:
    CopyProcess(SignalId source, DriverId driver, uint32_t set, bool skip_once,
                uint64_t delay = 0, DelayMechanism mechanism = DelayMechanism::inertial())
        : source(source), driver(driver), set(set), skip_once(skip_once), delay(delay),
          mechanism(mechanism) {}
    ProcessOutcome run(KernelState& state) override;

    // Copies come by the thousand and run in process order: they are carved one after another
    // from shared blocks, so that neighbours in the process table are neighbours in memory.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    SignalId source;
    DriverId driver;
    uint32_t set;
    bool skip_once;
    uint64_t delay;
    DelayMechanism mechanism;
};

// A process that never wakes again.
class IdleProcess final : public KernelProcess {
public:
    // Out of line, so that calls of bodies are not guessed to reach it.
    ProcessOutcome run(KernelState&) override;
};

}  // namespace vexa::kernel
