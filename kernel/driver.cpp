// Drivers and their projected waveforms: the operations through which assignments edit them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/kernel.h"

namespace vexa::kernel {

void DriverRing::grow() const {
    // Most drivers never hold more than one transaction; the slots they had stay theirs.
    const uint32_t old_capacity = ring_.capacity;
    if (old_capacity >= limit_->transactions && limit_->over == nullptr) limit_->over = &ring_;
    // The run stops at the end of the cycle past the limit; one activation that schedules 2^31
    // transactions meets the memory limit or the step budget first.
    VEXA_CHECK(old_capacity < (uint32_t{1} << 31), "a projected waveform fits the ring");
    const uint32_t capacity = old_capacity == 0 ? 1 : 2 * old_capacity;
    auto slots = std::make_unique<Transaction[]>(capacity);
    for (uint32_t i = 0; i < queue_.count_; ++i) slots[i] = std::move((*this)[i]);
    ring_.slots = std::move(slots);
    ring_.capacity = capacity;
    ring_.head = 0;
}

namespace {

constexpr const char* kOwnDrivers = "a process may only assign through its own drivers";
constexpr const char* kWrongSize = "value has the wrong size for the signal";
constexpr const char* kAscending = "waveform delays must ascend";

Driver& checked_driver(KernelState& state, DriverId driver) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    Driver& d = state.drivers[idx(driver)];
    VEXA_CHECK(d.owner == idx(state.current_process), kOwnDrivers);
    if (unchanged_kept(state, d)) settle_unchanged(state, d, driver);
    return d;
}

inline void list_driver(KernelState& state, Driver& d, DriverId driver) {
    if (!d.listed) {
        d.listed = true;
        state.active_drivers.push_back(driver);
    }
}

inline bool overlaps(ByteRange a, ByteRange b) {
    return a.lo < b.hi && b.lo < a.hi;
}

inline ByteRange part_of(const Transaction& t, uint32_t size) {
    return t.part ? *t.part : ByteRange{0, size};
}

// Appends the pieces of `t` outside `cut` to `out`: left before right, only non-empty ones.
void cut_part(const Transaction& t, ByteRange cut, uint32_t size, std::vector<Transaction>& out) {
    ByteRange p = part_of(t, size);
    ByteRange left{p.lo, std::min(cut.lo, p.hi)};
    ByteRange right{std::max(cut.hi, p.lo), p.hi};
    if (left.lo < left.hi) out.push_back(Transaction{t.value, t.time, left, t.null});
    if (right.lo < right.hi) out.push_back(Transaction{t.value, t.time, right, t.null});
}

// The bytes of each scalar subelement of the driver's signal, which inertial delay rejects
// apart from the others: one per std_logic element, a word per scalar of the word form.
uint32_t scalar_bytes(const KernelState& state, const Driver& d) {
    return state.signals[idx(d.signal)].repr.kind == ReprKind::Logic ? 1 : 8;
}

// The bytes of a transaction that rejection compares: [lo, hi) of the signal, clipped to the
// driver's window and the value.
std::span<const uint8_t> window_bytes(const ValueBuf& v, ByteRange w, uint32_t base) {
    size_t lo = std::min<size_t>(std::max(w.lo, base) - base, v.size());
    size_t hi = std::clamp<size_t>(std::max(w.hi, base) - base, lo, v.size());
    return v.bytes().subspan(lo, hi - lo);
}

// Writes `bytes`, which belong at signal position `lo`, into a value of the driver's window; what
// lies outside the window is not the driver's and is dropped.
template <class Into>
void write_at(const KernelState& st, const Driver& d, Into&& into, uint32_t lo,
              std::span<const uint8_t> bytes) {
    if (!d.windowed) {
        into.write(lo, bytes);
        return;
    }
    const ByteRange w = driver_window_range(st, d);
    const uint64_t end = uint64_t{lo} + bytes.size();
    const uint32_t a = std::max(lo, w.lo);
    const auto b = static_cast<uint32_t>(std::min<uint64_t>(end, w.hi));
    if (a >= b) return;
    into.write(a - w.lo, bytes.subspan(a - lo, b - a));
}

// The window of a value of the signal's size; taken whole when the window is the whole value.
void take_window(const KernelState& st, const Driver& d, ValueBuf& into, ValueBuf& full) {
    if (!d.windowed)
        into.swap(full);
    else
        into.assign(driver_window(st, d, full.bytes()));
}

// A pending value of parts starts: the next slot holds the bytes of the parts listed in
// next_parts alone, which the update copies into the value.
void start_next_parts(KernelState& state, Driver& d) {
    d.next_whole = false;
    part_lists(state, d).next_parts.clear();
}

// Moves the held transaction, if any, into the ring, where the general rules handle it.
void spill_held(KernelState& state, Driver& d) {
    if (!d.queue.held()) return;
    const uint64_t due = d.queue.held_due();
    d.queue.drop_held();
    Transaction& t = driver_ring(state, d).push_slot();
    t.value.assign(driver_next(state, d).bytes());
    t.time = due;
    // A windowed driver's held value is its window, which it drove as a part.
    if (d.windowed)
        t.part = driver_window_range(state, d);
    else
        t.part.reset();
    t.null = false;
}

}  // namespace

bool held_rejected(KernelState& state, const Driver& d, std::span<const uint8_t> value,
                   uint64_t due, uint64_t delay, DelayMechanism mechanism) {
    if (mechanism.kind == DelayKind::Transport) return false;
    const uint64_t limit =
        mechanism.kind == DelayKind::Reject ? std::min(mechanism.reject, delay) : delay;
    if (d.queue.held_due() < saturating_sub(due, limit)) return false;
    const uint8_t* held = state.values.data() + d.next_at;
    // Each scalar is rejected on its own: the held value goes whole only when every scalar
    // differs; otherwise the general rules keep the scalars that agree.
    const uint32_t unit = scalar_bytes(state, d);
    if (value.size() <= unit || value.size() % unit) return !value_bytes_equal(held, value.data(), value.size());
    for (size_t k = 0; k < value.size(); k += unit)
        if (std::memcmp(held + k, value.data() + k, unit) == 0) return false;
    return true;
}

bool hold_value(KernelState& state, Driver& d, DriverId driver, std::span<const uint8_t> value,
                uint64_t due, uint64_t delay, DelayMechanism mechanism) {
    if (d.queue.held() && d.queue.held_due() < due &&
        !held_rejected(state, d, value, due, delay, mechanism))
        return false;
    copy_value_bytes(state.values.data() + d.next_at, value.data(), value.size());
    d.queue.hold(due);
    mark_driver_later(state, driver, due);
    return true;
}

void schedule_value_out_of_line(KernelState& state, DriverId driver,
                                std::span<const uint8_t> value, uint64_t delay,
                                DelayMechanism mechanism) {
    Driver& d = state.drivers[idx(driver)];
    if (!hold_value(state, d, driver, value, saturating_add(state.now, delay), delay, mechanism))
        schedule_value_general(state, driver, value, delay, mechanism);
}

namespace {

// One delayed element for a non-empty part of the process's own driver of the whole signal, with
// nothing pending: the only transaction, whatever the delay mechanism. The element may be left
// with the slot's old storage. False when the general rules must decide (the checks and their
// errors among them).
inline bool queue_part(KernelState& state, Driver& d, DriverId driver, WaveformElement& element,
                       ByteRange part) {
    const uint32_t size = driver_size(d);
    if (d.has_next || !d.queue.empty() || d.queue.held() || d.windowed ||
        d.owner != idx(state.current_process) || element.value.size() != size ||
        part.lo >= part.hi || part.hi > size || unchanged_kept(state, d))
        return false;
    const uint64_t due = saturating_add(state.now, element.delay);
    if (due == kNever || due == state.now) return false;
    Transaction& t = driver_ring(state, d).push_slot();
    if (t.value.size() == size)
        copy_value_bytes(t.value.data(), element.value.data(), size);  // the slot's storage
    else
        t.value.swap(element.value);  // the element keeps the slot's old storage
    t.time = due;
    t.part = part;
    t.null = false;
    mark_driver_later(state, driver, due);
    return true;
}

// Pulse rejection of inertial delay over the old transactions [0, first_new), the bytes of the
// window `w` compared as one value.
bool reject_window(KernelState& state, Driver& d, size_t first_new, uint64_t t1, uint64_t limit,
                   ByteRange w, uint32_t size) {
    uint64_t bound = saturating_sub(t1, limit);
    enum class Ref { Bytes, Null, Gap };
    const DriverRing queue = driver_ring(state, d);
    const Transaction& first = queue[first_new];
    Ref ref = first.null ? Ref::Null : Ref::Bytes;
    const uint32_t base = driver_window_lo(state, d);
    std::span<const uint8_t> ref_bytes = window_bytes(first.value, w, base);
    auto& keep = state.element_marks;  // reused as one keep flag per transaction
    keep.assign(queue.size(), 1);
    bool rejected = false;
    for (size_t k = first_new; k > 0; --k) {
        const Transaction& t = queue[k - 1];
        if (!overlaps(part_of(t, size), w)) continue;
        bool v_null = t.null;
        std::span<const uint8_t> v = v_null ? std::span<const uint8_t>{} : window_bytes(t.value, w, base);
        bool survives;
        if (t.time < bound)
            survives = true;
        else if (ref == Ref::Gap)
            survives = false;
        else if (ref == Ref::Null)
            survives = v_null;
        else
            survives = !v_null && bytes_equal(v, ref_bytes);
        if (survives) {
            ref = v_null ? Ref::Null : Ref::Bytes;
            ref_bytes = v;
        } else {
            ref = Ref::Gap;
            keep[k - 1] = 0;
            rejected = true;
        }
    }
    if (!rejected) return false;
    // Rebuild: survivors stay, a rejected transaction leaves its pieces outside the window.
    auto& out = state.queue_scratch;
    out.clear();
    for (size_t k = 0; k < queue.size(); ++k) {
        if (keep[k])
            out.push_back(std::move(queue[k]));
        else
            cut_part(queue[k], w, size, out);
    }
    queue.clear();
    for (Transaction& t : out) queue.push_back(std::move(t));
    out.clear();
    return true;
}

// Pulse rejection over the old transactions [0, first_new): each scalar subelement on its own;
// the new transactions stay the last ones of the queue.
bool reject_pulses(KernelState& state, Driver& d, size_t first_new, uint64_t t1, uint64_t limit,
                   ByteRange w, uint32_t size) {
    const uint32_t unit = scalar_bytes(state, d);
    if (w.hi - w.lo <= unit || w.lo % unit || w.hi % unit)
        return reject_window(state, d, first_new, t1, limit, w, size);
    const size_t added = driver_ring(state, d).size() - first_new;
    bool rejected = false;
    for (uint32_t p = w.lo; p < w.hi; p += unit) {
        const size_t first = driver_ring(state, d).size() - added;
        if (reject_window(state, d, first, t1, limit, ByteRange{p, p + unit}, size)) rejected = true;
    }
    return rejected;
}

// With window_values, each element holds the driver's window (and the first delay is not zero);
// otherwise a value of the signal's size.
void schedule(KernelState& state, DriverId driver, std::span<WaveformElement> elements,
              std::span<const bool> null_flags, DelayMechanism mechanism,
              std::optional<ByteRange> part, bool window_values = false) {
    Driver& d = checked_driver(state, driver);
    if (elements.empty()) return;
    for (size_t k = 1; k < elements.size(); ++k)
        VEXA_CHECK(elements[k].delay > elements[k - 1].delay, kAscending);
    VEXA_CHECK(idx(d.signal) < state.signals.size(), "a driver's signal exists");
    const uint32_t size = state.signals[idx(d.signal)].size();
    auto is_null = [&](size_t k) { return k < null_flags.size() && null_flags[k]; };
    const uint64_t now = state.now;
    const uint64_t d1 = elements[0].delay;
    const uint64_t t1 = saturating_add(now, d1);
    if (part) VEXA_CHECK(part->lo <= part->hi, "a part lies within the value");
    const ByteRange w = part ? *part : ByteRange{0, size};

    if (elements.size() == 1 && d1 == 0 && !is_null(0) && !window_values) {
        const ValueBuf& v = elements[0].value;
        if (part && d.queue.empty() && !d.queue.held() && part->hi <= size) {
            // Zero delay, a part, nothing queued: write into the pending value.
            VEXA_CHECK(v.size() == size, kWrongSize);
            if (!d.has_next) start_next_parts(state, d);
            d.has_next = true;
            write_at(state, d, driver_next(state, d), part->lo,
                     v.bytes().subspan(part->lo, part->hi - part->lo));
            if (!d.next_whole) part_lists(state, d).next_parts.push_back(*part);
            list_driver(state, d, driver);
            return;
        }
        if (!part) {
            // Zero delay, the whole value: it supersedes everything queued.
            VEXA_CHECK(v.size() == size, kWrongSize);
            d.queue.clear();
            driver_next(state, d).assign(driver_window(state, d, v.bytes()));
            d.has_next = true;
            d.next_whole = true;
            list_driver(state, d, driver);
            return;
        }
    }
    // General path. A held transaction joins the ring; a pending zero-delay value becomes
    // transactions due now, at the front.
    spill_held(state, d);
    const DriverRing queue = driver_ring(state, d);
    if (d.has_next) {
        // Listed already, unless it was an unchanged drive, whose value is now due like any.
        list_driver(state, d, driver);
        d.has_next = false;
        const ValueBuf next = driver_next(state, d).buf();
        if (d.next_whole) {
            queue.push_front(Transaction{next, now, std::nullopt, false});
        } else {
            const std::vector<ByteRange>& next_parts = part_lists(state, d).next_parts;
            for (size_t k = next_parts.size(); k > 0; --k)
                queue.push_front(Transaction{next, now, next_parts[k - 1], false});
        }
        if (DriverPartLists* lists = made_part_lists(state, d)) lists->next_parts.clear();
    }

    // Deletion of what lies at or after the first new transaction, inside the assigned part.
    // The queue is in time order, so those transactions end it; when each of them lies inside
    // the part, they simply go.
    auto inside = [&](const Transaction& t) {
        ByteRange p = part_of(t, size);
        return w.lo <= p.lo && p.hi <= w.hi && p.lo < p.hi;
    };
    size_t tail = queue.size();
    while (tail > 0 && queue[tail - 1].time >= t1 && inside(queue[tail - 1])) --tail;
    if (tail == 0 || queue[tail - 1].time < t1)
        while (queue.size() > tail) queue.pop_back();
    bool must_delete = false;
    for (size_t k = queue.size(); k > 0 && queue[k - 1].time >= t1; --k) {
        if (overlaps(part_of(queue[k - 1], size), w)) {
            must_delete = true;
            break;
        }
    }
    if (must_delete) {
        auto& out = state.queue_scratch;
        out.clear();
        for (size_t k = 0; k < queue.size(); ++k) {
            Transaction& t = queue[k];
            if (t.time >= t1 && overlaps(part_of(t, size), w))
                cut_part(t, w, size, out);
            else
                out.push_back(std::move(t));
        }
        queue.clear();
        for (Transaction& t : out) queue.push_back(std::move(t));
        out.clear();
    }

    const bool sort_after = !queue.empty() && queue.back().time >= t1;
    const size_t first_new = queue.size();

    for (size_t k = 0; k < elements.size(); ++k) {
        VEXA_CHECK(elements[k].value.size() == (window_values ? d.window_size : size), kWrongSize);
        Transaction& t = queue.push_slot();
        if (window_values)
            t.value.swap(elements[k].value);  // the element keeps the slot's old storage
        else
            take_window(state, d, t.value, elements[k].value);  // may leave the slot's old storage
        t.time = saturating_add(now, elements[k].delay);
        t.part = part ? std::optional<ByteRange>(w) : std::nullopt;
        t.null = is_null(k);
    }

    if (mechanism.kind != DelayKind::Transport && first_new > 0) {
        uint64_t limit = mechanism.kind == DelayKind::Reject ? std::min(mechanism.reject, d1) : d1;
        reject_pulses(state, d, first_new, t1, limit, w, size);
    }

    if (sort_after) {
        auto& out = state.queue_scratch;
        out.clear();
        queue.drain_into(out);
        std::stable_sort(out.begin(), out.end(), [](const Transaction& a, const Transaction& b) {
            return a.time < b.time;
        });
        for (Transaction& t : out) queue.push_back(std::move(t));
        out.clear();
    }

    for (const WaveformElement& e : elements)
        mark_driver_due(state, driver, saturating_add(now, e.delay));
}

}  // namespace

void mark_driver_due(KernelState& state, DriverId driver, uint64_t due) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    if (due == state.now) {
        list_driver(state, state.drivers[idx(driver)], driver);
        return;
    }
    mark_driver_later(state, driver, due);
}

void schedule_waveform(KernelState& state, DriverId driver, std::span<WaveformElement> elements,
                       DelayMechanism mechanism, std::optional<ByteRange> part) {
    if (elements.size() == 1 && elements[0].delay != 0) {
        VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
        Driver& d = state.drivers[idx(driver)];
        if (!part) {
            if (hold_transaction(state, d, driver, elements[0].value.bytes(), elements[0].delay,
                                 mechanism))
                return;
        } else if (queue_part(state, d, driver, elements[0], *part)) {
            return;
        }
    }
    schedule(state, driver, elements, {}, mechanism, part);
}

void schedule_value_general(KernelState& state, DriverId driver, std::span<const uint8_t> value,
                            uint64_t delay, DelayMechanism mechanism) {
    if (delay == 0) {
        drive_zero_delay(state, driver, value);
        return;
    }
    WaveformElement element{ValueBuf(value), delay};
    schedule(state, driver, std::span<WaveformElement>(&element, 1), {}, mechanism, std::nullopt);
}

void schedule_waveform_with_nulls(KernelState& state, DriverId driver,
                                  std::span<WaveformElement> elements,
                                  std::span<const bool> null_flags, DelayMechanism mechanism,
                                  std::optional<ByteRange> part) {
    schedule(state, driver, elements, null_flags, mechanism, part);
}

void schedule_null(KernelState& state, DriverId driver, uint64_t delay, DelayMechanism mechanism,
                   std::optional<ByteRange> part) {
    WaveformElement element{driver_projected_value(state, driver), delay};
    const bool null = true;
    schedule(state, driver, std::span<WaveformElement>(&element, 1), std::span<const bool>(&null, 1), mechanism,
             part);
}

void drive_slice_general(KernelState& state, DriverId driver, uint32_t offset,
                         std::span<const uint8_t> bytes) {
    Driver& d = checked_driver(state, driver);
    VEXA_CHECK(bytes.size() <= UINT32_MAX - offset, "a part lies within the value");
    auto end = static_cast<uint32_t>(offset + bytes.size());
    if (d.windowed) {
        VEXA_CHECK(idx(d.signal) < state.signals.size(), "a driver's signal exists");
        VEXA_CHECK(end <= state.signals[idx(d.signal)].size(), "a part lies within the value");
    }
    if (!d.queue.empty() || d.queue.held()) {
        WaveformElement element{driver_projected_value(state, driver), 0};
        element.value.write(offset, bytes);
        schedule(state, driver, std::span<WaveformElement>(&element, 1), {},
                 DelayMechanism::inertial(), ByteRange{offset, end});
        return;
    }
    if (!d.has_next) start_next_parts(state, d);
    d.has_next = true;
    write_at(state, d, driver_next(state, d), offset, bytes);
    if (!d.next_whole) part_lists(state, d).next_parts.push_back(ByteRange{offset, end});
    list_driver(state, d, driver);
}

namespace {

// The process's own driver of a whole value of `size` bytes with nothing in its ring; null for
// every other case.
Driver* plain_own_driver(KernelState& state, DriverId driver, size_t size) {
    if (idx(driver) >= state.driver_ids) [[unlikely]]
        return nullptr;
    Driver& d = state.drivers[idx(driver)];
    if (d.owner != idx(state.current_process) || d.windowed || !d.queue.empty() ||
        size != driver_size(d))
        return nullptr;
    return &d;
}
}  // namespace

void drive_zero_delay_other(KernelState& state, DriverId driver, std::span<const uint8_t> bytes) {
    Driver* d = plain_own_driver(state, driver, bytes.size());
    if (!d) {
        drive_zero_delay_general(state, driver, bytes);
        return;
    }
    uint8_t* values = state.values.data();
    const bool sole = driver_shape(*d) == kSolePlainShape;
    if (sole && value_bytes_equal(values + d->value_at, bytes.data(), bytes.size()) &&
        keep_unchanged(state, *d, driver))
        return;
    copy_value_bytes(values + d->next_at, bytes.data(), bytes.size());
    if (sole) {
        note_sole_zero_delay(state, *d, driver);
        return;
    }
    // Listed once; a held transaction goes, superseded like everything queued.
    d->queue.drop_held();
    const uint32_t flags = driver_flags(*d);
    set_driver_flags(*d, flags | kDriverPending);
    if (flags & kDriverListed) return;
    d->listed = true;
    list_active_driver(state, driver);
}

void drive_zero_delay_byte_general(KernelState& state, DriverId driver, uint8_t value) {
    drive_zero_delay_other(state, driver, std::span<const uint8_t>(&value, 1));
}

void list_active_driver_grown(KernelState& state, DriverId driver) {
    state.active_drivers.push_back(driver);
}

void list_unchanged_driver_grown(KernelState& state, UnchangedDrive drive) {
    state.unchanged_drivers.push_back(drive);
}

void settle_unchanged(KernelState& state, Driver& d, DriverId driver) {
    // What the drive would have left without the shortcut: its value pending, the driver listed.
    uint8_t* values = state.values.data();
    copy_value_bytes(values + d.next_at, values + d.value_at, driver_size(d));
    set_driver_flags(d, driver_flags(d) | kDriverPending);
    d.last_update = kNever;
    state.unchanged_settled = true;
    list_driver(state, d, driver);
}

void drive_zero_delay_general(KernelState& state, DriverId driver,
                              std::span<const uint8_t> bytes) {
    Driver& d = checked_driver(state, driver);
    d.queue.clear();
    if (d.windowed) {
        VEXA_CHECK(idx(d.signal) < state.signals.size(), "a driver's signal exists");
        VEXA_CHECK(bytes.size() == state.signals[idx(d.signal)].size(), kWrongSize);
        bytes = driver_window(state, d, bytes);
    }
    VEXA_CHECK(bytes.size() == driver_size(d), kWrongSize);
    driver_next(state, d).assign(bytes);
    d.has_next = true;
    d.next_whole = true;
    list_driver(state, d, driver);
}

void driver_projected_window(const KernelState& state, DriverId driver, ValueBuf& out) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    const Driver& d = state.drivers[idx(driver)];
    if (d.has_next && !d.next_whole) {
        // The value with the pending parts over it.
        out.assign(driver_value(state, d).bytes());
        const DriverPartLists* lists =
            d.extra == kNoDriverExtra ? nullptr : state.driver_extras[d.extra].lists.get();
        if (!lists) return;
        const uint32_t base = driver_window_lo(state, d);
        const ConstValueView next = driver_next(state, d);
        for (const ByteRange& p : lists->next_parts) {
            const uint32_t a = std::max(p.lo, base);
            const uint32_t b = std::min(p.hi, base + d.window_size);
            if (a < b) out.write(a - base, next.bytes().subspan(a - base, b - a));
        }
        return;
    }
    std::span<const uint8_t> v = driver_value(state, d).bytes();
    if (d.has_next || d.queue.held())
        v = driver_next(state, d).bytes();
    else if (!d.queue.empty())
        v = ring_transaction(state, d, d.queue.size() - 1).value.bytes();
    out.assign(v);
}

ValueBuf driver_projected_value(const KernelState& state, DriverId driver) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    const Driver& d = state.drivers[idx(driver)];
    ValueBuf window;
    driver_projected_window(state, driver, window);
    if (!d.windowed) return window;
    VEXA_CHECK(idx(d.signal) < state.signals.size(), "a driver's signal exists");
    ValueBuf full = signal_value(state, d.signal).buf();
    const ByteRange w = driver_window_range(state, d);
    VEXA_CHECK(window.size() == d.window_size && w.hi <= full.size(),
               "a driver value has the wrong size for its window");
    full.write(w.lo, window.bytes());
    return full;
}

void schedule_part(KernelState& state, DriverId driver, uint32_t offset,
                   std::span<const uint8_t> bytes, uint64_t delay, DelayMechanism mechanism) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    VEXA_CHECK(bytes.size() <= UINT32_MAX - offset, "a part lies within the value");
    const auto end = static_cast<uint32_t>(offset + bytes.size());
    Driver& d = state.drivers[idx(driver)];
    const ByteRange w = driver_window_range(state, d);
    if (delay != 0 && offset >= w.lo && end <= w.hi && offset < end && !d.has_next &&
        d.queue.empty() && !d.queue.held() && d.owner == idx(state.current_process) &&
        !unchanged_kept(state, d) && state.now < kNever - delay) [[likely]] {
        // Nothing pending: the driver's value with the part over it is the only transaction.
        const uint64_t due = state.now + delay;
        if (offset == w.lo && end == w.hi && !d.own_parts) {
            // The whole window: held in the next slot, like a whole value.
            copy_value_bytes(state.values.data() + d.next_at, bytes.data(), bytes.size());
            d.queue.hold(due);
            mark_driver_later(state, driver, due);
            return;
        }
        Transaction& t = driver_ring(state, d).push_slot();
        const ConstValueView current = driver_value(state, d);
        if (t.value.size() == current.size())
            copy_value_bytes(t.value.data(), current.data(), current.size());
        else
            t.value.assign(current.bytes());
        copy_value_bytes(t.value.data() + (offset - w.lo), bytes.data(), bytes.size());
        t.time = due;
        t.part = ByteRange{offset, end};
        t.null = false;
        mark_driver_later(state, driver, due);
        return;
    }
    if (delay == 0 || offset < w.lo || end > w.hi || offset >= end) {
        // Beyond the window, or with zero delay: the whole image and the general rules.
        WaveformElement element{driver_projected_value(state, driver), delay};
        VEXA_CHECK(end <= element.value.size(), "a part lies within the value");
        element.value.write(offset, bytes);
        schedule(state, driver, std::span<WaveformElement>(&element, 1), {}, mechanism,
                 ByteRange{offset, end}, false);
        return;
    }
    WaveformElement element{ValueBuf{}, delay};
    driver_projected_window(state, driver, element.value);
    element.value.write(offset - w.lo, bytes);
    schedule(state, driver, std::span<WaveformElement>(&element, 1), {}, mechanism,
             ByteRange{offset, end}, true);
}

bool driver_off_in(const KernelState& state, DriverId driver, uint32_t lo, uint32_t hi) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    const Driver& d = state.drivers[idx(driver)];
    if (!d.disconnected) return false;
    const uint32_t base = driver_window_lo(state, d);
    const uint32_t a = std::max(lo, base) - base;
    const uint32_t b = std::max(std::min(hi, base + d.window_size), base) - base;
    for (uint32_t i = a; i < b; ++i)
        if (driver_off_at(state, d, i)) return true;
    return false;
}

bool driver_covers_range(const KernelState& state, DriverId driver, uint32_t lo, uint32_t hi) {
    VEXA_CHECK_INDEX(idx(driver), state.drivers.size(), "driver");
    const Driver& d = state.drivers[idx(driver)];
    const DriverParts driven = driver_parts(state, d);
    const std::span<const ByteRange> parts = driven.span();
    if (parts.empty()) return lo >= hi;
    auto by_lo = [](const ByteRange& a, const ByteRange& b) { return a.lo < b.lo; };
    uint32_t a = lo;
    auto walk = [&](std::span<const ByteRange> parts) {
        for (const ByteRange& p : parts)
            if (p.lo <= a && a < p.hi) a = p.hi;
    };
    if (std::is_sorted(parts.begin(), parts.end(), by_lo)) {
        walk(parts);
    } else {
        std::vector<ByteRange> sorted(parts.begin(), parts.end());
        std::stable_sort(sorted.begin(), sorted.end(), by_lo);
        walk(sorted);
    }
    return a >= hi;
}

namespace {

// The blocks that copy processes are carved from. A block is aligned to its size, so that a
// process finds its block's header; the header counts the live processes, and the block goes
// back when the last of them does (the block being carved is kept and carved again).
constexpr size_t kCopyBlockSize = size_t{1} << 16;
struct CopyBlockHeader {
    size_t live = 0;
};
constexpr size_t kCopyBlockStart =
    (sizeof(CopyBlockHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

struct CopyPool {
    std::mutex mutex;
    std::byte* block = nullptr;  // being carved
    size_t used = 0;             // bytes of it carved, its header included
};

// Never destroyed: processes may outlive every static.
CopyPool& copy_pool() {
    static CopyPool* pool = new CopyPool;
    return *pool;
}

CopyBlockHeader& copy_block_header(std::byte* block) {
    return *std::launder(reinterpret_cast<CopyBlockHeader*>(block));
}

}  // namespace

void* CopyProcess::operator new(size_t size) {
    size = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
    VEXA_CHECK(size <= kCopyBlockSize - kCopyBlockStart, "a copy process fits in a block");
    CopyPool& pool = copy_pool();
    std::lock_guard lock(pool.mutex);
    if (pool.block == nullptr || pool.used + size > kCopyBlockSize) {
        if (pool.block != nullptr && copy_block_header(pool.block).live == 0)
            ::operator delete(pool.block, std::align_val_t{kCopyBlockSize});
        pool.block = static_cast<std::byte*>(
            ::operator new(kCopyBlockSize, std::align_val_t{kCopyBlockSize}));
        new (pool.block) CopyBlockHeader{};
        pool.used = kCopyBlockStart;
    }
    void* p = pool.block + pool.used;
    pool.used += size;
    copy_block_header(pool.block).live += 1;
    return p;
}

void CopyProcess::operator delete(void* p) noexcept {
    if (p == nullptr) return;
    auto* block = reinterpret_cast<std::byte*>(reinterpret_cast<uintptr_t>(p) &
                                               ~uintptr_t{kCopyBlockSize - 1});
    CopyPool& pool = copy_pool();
    std::lock_guard lock(pool.mutex);
    CopyBlockHeader& header = copy_block_header(block);
    VEXA_CHECK(header.live > 0, "a freed copy process was live");
    if (--header.live != 0) return;
    if (block == pool.block)
        pool.used = kCopyBlockStart;
    else
        ::operator delete(block, std::align_val_t{kCopyBlockSize});
}

namespace {

// A copy after a delay: the value is held as the driver's one transaction when it can be.
[[gnu::noinline]] ProcessOutcome run_delayed_copy(CopyProcess& copy, KernelState& state) {
    // The source value is not touched by driving, so its bytes are handed over directly.
    schedule_value(state, copy.driver, signal_value(state, copy.source).bytes(), copy.delay,
                   copy.mechanism);
    return ProcessOutcome::on(copy.set);
}

// The first run of a copy that skips it, and the zero-delay copies other than an inertial one
// of one byte.
[[gnu::noinline]] ProcessOutcome run_other_copy(CopyProcess& copy, KernelState& state) {
    if (copy.skip_once) {
        copy.skip_once = false;
        return ProcessOutcome::on(copy.set);
    }
    if (copy.delay != 0) return run_delayed_copy(copy, state);
    const std::span<const uint8_t> value = signal_value(state, copy.source).bytes();
    if (copy.mechanism.kind != DelayKind::Transport) {
        drive_zero_delay(state, copy.driver, value);
    } else {
        WaveformElement e{ValueBuf(value), 0};
        schedule_waveform(state, copy.driver, std::span(&e, 1), copy.mechanism, std::nullopt);
    }
    return ProcessOutcome::on(copy.set);
}

}  // namespace

ProcessOutcome CopyProcess::run(KernelState& state) {
    if (skip_once) [[unlikely]]
        return run_other_copy(*this, state);
    if (delay != 0) return run_delayed_copy(*this, state);
    // One std_ulogic with zero delay, the commonest copy, stays in a register.
    if (mechanism.kind != DelayKind::Transport) {
        const std::span<const uint8_t> value = signal_value(state, source).bytes();
        if (value.size() == 1) [[likely]] {
            drive_zero_delay_byte(state, driver, value[0]);
            return ProcessOutcome::on(set);
        }
    }
    return run_other_copy(*this, state);
}

}  // namespace vexa::kernel
