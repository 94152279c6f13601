#pragma once
// The records of drivers and their projected waveforms: transactions, the queue and ring of
// a driver's waveform, the driver record and what few drivers have beside it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/check.h"

namespace vexa::kernel {

struct Transaction {
    ValueBuf value;  // the driver's window; only the bytes of `part` matter
    uint64_t time = 0;
    std::optional<ByteRange> part;  // absent: the whole value
    bool null = false;              // disconnects the driver when applied
};

// A driver's projected waveform, in ascending order of time. Its record part lies in the
// driver record: the time of a held transaction and the length of the ring. The ring's slots lie
// in the driver's extra (TransactionRing, reached through DriverRing) and stay, heap storage of
// wide values included, for later transactions.
//
// A driver's only transaction, when it is a whole value that is not null, is held outside the
// ring: its bytes in the driver's next slot (which has_next leaves free then), its time here.
// The ring is empty while a transaction is held; size() and empty() concern the ring only,
// clear() drops the held transaction as well.
class TransactionQueue {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Whether a transaction is held in the driver's next slot, and its time.
    bool held() const { return held_due() != kNever; }
    uint64_t held_due() const {
        uint64_t due;
        std::memcpy(&due, held_due_, sizeof due);
        return due;
    }
    void hold(uint64_t due) { std::memcpy(held_due_, &due, sizeof due); }
    void drop_held() { hold(kNever); }

    // Removes the last transaction; its slot keeps its storage.
    void pop_back() {
        VEXA_CHECK(count_ > 0, "pop from an empty transaction queue");
        --count_;
    }
    // Drops every transaction, the held one too; the storage stays.
    void clear() {
        count_ = 0;
        drop_held();
    }

private:
    friend class DriverRing;
    // 12 bytes on 4-byte alignment, so that the record's first fields pack.
    alignas(4) unsigned char held_due_[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    uint32_t count_ = 0;
};
static_assert(sizeof(TransactionQueue) == 12 && alignof(TransactionQueue) == 4);

// The slots of a driver's ring: `capacity` of them, a power of two or none.
struct TransactionRing {
    std::unique_ptr<Transaction[]> slots;  // none until the first transaction
    uint32_t head = 0;
    uint32_t capacity = 0;

    uint32_t mask() const { return capacity - 1; }
};

// The ring of a driver's projected waveform: its length in the driver record, its slots in the
// driver's extra. A view lasts while the driver's extra does not move (no other driver's extra
// is made).
// Transactions pending on one driver beyond which the run stops with an error: a process that
// schedules without end far ahead of the time. The ring still takes the transaction.
inline constexpr uint32_t kMaxDriverTransactions = uint32_t{1} << 26;

// The limit of a run's driver rings (a power of two) and the first ring that grew past it.
struct RingLimit {
    uint32_t transactions = kMaxDriverTransactions;
    const TransactionRing* over = nullptr;
};

class DriverRing {
public:
    DriverRing(TransactionQueue& queue, TransactionRing& ring, RingLimit* limit)
        : queue_(queue), ring_(ring), limit_(limit) {}

    size_t size() const { return queue_.count_; }
    bool empty() const { return queue_.count_ == 0; }
    Transaction& operator[](size_t i) const { return ring_.slots[(ring_.head + i) & ring_.mask()]; }
    Transaction& front() const { return (*this)[0]; }
    Transaction& back() const { return (*this)[queue_.count_ - 1]; }

    // Appends a slot and gives it; it may hold the value of an earlier transaction.
    Transaction& push_slot() const {
        if (queue_.count_ == ring_.capacity) [[unlikely]]
            grow();
        ++queue_.count_;
        return back();
    }
    void push_back(Transaction t) const { push_slot() = std::move(t); }
    void push_front(Transaction t) const {
        if (queue_.count_ == ring_.capacity) grow();
        ring_.head = (ring_.head + ring_.capacity - 1) & ring_.mask();
        ++queue_.count_;
        (*this)[0] = std::move(t);
    }
    // Removes the first transaction; its slot keeps its storage for later ones.
    void drop_front() const {
        VEXA_DCHECK(queue_.count_ > 0, "pop from an empty transaction queue");
        ring_.head = (ring_.head + 1) & ring_.mask();
        --queue_.count_;
    }
    void pop_back() const { queue_.pop_back(); }
    void clear() const { queue_.clear(); }
    // Moves every transaction of the ring, in order, to the end of `out` and empties the ring.
    void drain_into(std::vector<Transaction>& out) const {
        for (size_t i = 0; i < queue_.count_; ++i) out.push_back(std::move((*this)[i]));
        queue_.count_ = 0;
    }

private:
    void grow() const;

    TransactionQueue& queue_;
    TransactionRing& ring_;
    RingLimit* limit_;
};

struct DriverPartLists {
    std::vector<ByteRange> next_parts;  // parts written into `next` since the last update
    std::optional<std::vector<ByteRange>> active_parts;  // absent: the whole value
    // While a null transaction turned off part of a driver only: one byte per byte of its window,
    // 1 where it is off (Driver::disconnected is then set). Empty: all or nothing off.
    std::vector<uint8_t> off;
};

// What few drivers have: parts other than the window alone, the part lists, and the slots of
// the projected waveform's ring.
struct DriverExtra {
    TransactionRing ring;                    // made by the first transaction in the ring
    std::unique_ptr<DriverPartLists> lists;  // made by the first update of a part only
    std::unique_ptr<std::vector<ByteRange>> parts;  // while Driver::own_parts
};
static_assert(sizeof(DriverExtra) == 32);

inline constexpr uint32_t kNoDriverExtra = (1u << 29) - 1;  // Driver::extra: none

// A driver keeps the bytes of its window only: the span of the signal's value from its first
// driven byte to its last. Every value it holds (value, next, transactions) has the window's
// size, and byte i of the signal is byte i - lo there, where lo is window_lo (0 unless the
// driver is windowed). Parts stay in signal positions: the window itself, unless own_parts says
// they are in the driver's extra.
// Its value and next value lie in the value arena (driver_value, driver_next). A record takes
// one cache line, so that a drive and an update of a driver without an extra read one line.
struct alignas(64) Driver {
    // What the cycle looks at for every transaction first.
    uint64_t last_update = kNever;
    TransactionQueue queue;
    SignalId signal{};
    uint32_t owner = kKernelOwner;  // ProcessId, or kKernelOwner
    uint32_t window_size = 0;       // bytes of the window
    uint32_t value_at = 0;          // driving value, in the value arena
    uint32_t next_at = 0;           // pending zero-delay value, in the value arena
    // Set at construction: the index in driver_extras and three flags.
    uint32_t extra : 29 = kNoDriverExtra;
    uint32_t sole : 1 = 0;
    uint32_t windowed : 1 = 0;   // the window is less than the signal's value
    uint32_t own_parts : 1 = 0;  // the driven parts are not the window alone
    bool disconnected = false;
    bool has_next = false;
    bool next_whole = true;
    bool listed = false;
    uint32_t window_lo = 0;  // where the window starts in the signal's value
};
static_assert(sizeof(Driver) == 64);

// The flags of a driver (disconnected, has_next, next_whole, listed) as one little-endian word.
static_assert(offsetof(Driver, has_next) == offsetof(Driver, disconnected) + 1 &&
              offsetof(Driver, next_whole) == offsetof(Driver, disconnected) + 2 &&
              offsetof(Driver, listed) == offsetof(Driver, disconnected) + 3);
inline constexpr uint32_t kDriverDisconnected = 0x000000ffu;
inline constexpr uint32_t kDriverHasNext = 0x0000ff00u;
inline constexpr uint32_t kDriverListed = 0xff000000u;
inline constexpr uint32_t kDriverPending = 0x00010100u;  // has_next and next_whole
inline uint32_t driver_flags(const Driver& d) {
    uint32_t flags;
    std::memcpy(&flags, &d.disconnected, sizeof flags);
    return flags;
}
inline void set_driver_flags(Driver& d, uint32_t flags) {
    std::memcpy(&d.disconnected, &flags, sizeof flags);
}

// The word of the extra's index and the three shape bits, which follows next_at.
static_assert(offsetof(Driver, next_at) + 8 == offsetof(Driver, disconnected));
inline uint32_t driver_shape(const Driver& d) {
    uint32_t shape;
    std::memcpy(&shape, reinterpret_cast<const char*>(&d.next_at) + 4, sizeof shape);
    return shape;
}
// The owner in the low half and the window's size in the high half of one word.
static_assert(offsetof(Driver, window_size) == offsetof(Driver, owner) + 4);
inline uint64_t driver_owner_size(const Driver& d) {
    uint64_t word;
    std::memcpy(&word, &d.owner, sizeof word);
    return word;
}
// driver_shape of the only driver of its signal without an extra.
inline constexpr uint32_t kSolePlainShape = kNoDriverExtra | (1u << 29);

// A zero-delay drive that left a sole driver's value as it was, kept for the next delta.
struct UnchangedDrive {
    SignalId signal{};
    DriverId driver{};
};

enum class DelayKind : uint8_t { Inertial = 0, Reject = 1, Transport = 2 };

struct DelayMechanism {
    DelayKind kind = DelayKind::Inertial;
    uint64_t reject = 0;  // Reject: the pulse rejection limit in femtoseconds

    static DelayMechanism inertial() { return {DelayKind::Inertial, 0}; }
    static DelayMechanism reject_limit(uint64_t fs) { return {DelayKind::Reject, fs}; }
    static DelayMechanism transport() { return {DelayKind::Transport, 0}; }
};

struct WaveformElement {
    ValueBuf value;
    uint64_t delay = 0;  // femtoseconds after now
};

}  // namespace vexa::kernel
