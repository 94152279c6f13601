#pragma once
// The queues of future work: drivers with a transaction due later and process timeouts.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/check.h"
#include "platform/hash_map.h"

namespace vexa::kernel {

// One entry of the queue of future work. kind 0: a driver has a transaction due (index = driver);
// kind 1: a process timeout (index = process, token = the process's token when it suspended).
struct TimerEntry {
    uint64_t due = 0;
    uint64_t seq = 0;
    uint32_t kind = 0;
    uint32_t index = 0;
    uint64_t token = 0;
};

// Entries of type T by due time: one bucket per distinct due time, which holds the time, the
// buckets in a binary heap of their times. Entries due together stay in push order, so pushing
// costs no comparison when the bucket of its time is the one used last, and a time later than
// every queued one opens a bucket without a search. The bucket of another time is found by a
// scan of the heap while it is short, through an index once it grew long (kept until the queue
// runs empty).
template <class T>
class TimeBuckets {
public:
    // Entries of a word or less go by value, so that the inline push keeps them in a register.
    using Arg = std::conditional_t<sizeof(T) <= 8, T, const T&>;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    // The earliest entry; the queue is not empty.
    const T& top() const;
    // The earliest due time; kNever when empty.
    uint64_t next_due() const { return times_.empty() ? kNever : times_.front().due; }
    void push(uint64_t due, Arg entry) {
        if (due == last_due_ && last_ != nullptr) [[likely]] {
            Bucket& b = *last_;
            if (b.count < b.capacity) [[likely]] {
                b.data[b.count++] = entry;
                size_ += 1;
                return;
            }
        }
        push_slow(due, entry);
    }
    T pop();
    void clear();
    // Removes every entry due at or before `time` and gives them by due time and then in push
    // order, in a buffer that lasts until the next push or pop.
    std::span<const T> pop_due(uint64_t time) {
        if (times_.size() == 1 && times_.front().due <= time && !indexed_) [[likely]] {
            // The only time queued: its bucket is the answer; it waits in ready_ for the next
            // push, which opens the next time in it.
            const uint32_t bucket = times_.front().bucket;
            times_.clear();
            Bucket& b = buckets_[bucket];
            const std::span<const T> due{b.data.get() + b.head, b.count - b.head};
            b.head = 0;
            b.count = 0;
            ready_ = bucket;
            size_ = 0;
            last_ = nullptr;
            return due;
        }
        return pop_due_slow(time);
    }

private:
    // Entries [head, count) of a buffer of `capacity`; the storage stays with the bucket.
    struct Bucket {
        std::unique_ptr<T[]> data;
        uint32_t head = 0;
        uint32_t count = 0;
        uint32_t capacity = 0;

        void grow();
        void swap(Bucket& other) noexcept {
            data.swap(other.data);
            std::swap(head, other.head);
            std::swap(count, other.count);
            std::swap(capacity, other.capacity);
        }
    };
    struct Slot {
        uint64_t due = 0;
        uint32_t bucket = 0;
    };
    void push_slow(uint64_t due, Arg entry);
    void push_general(uint64_t due, Arg entry);
    std::span<const T> pop_due_slow(uint64_t time);
    uint32_t find_bucket(uint64_t due);
    uint32_t open_bucket(uint64_t due);
    void drop_top();
    void remove_front();

    // A growable array whose adds within the capacity are plain stores, without a call.
    template <class E>
    struct Array {
        std::unique_ptr<E[]> data;
        uint32_t count = 0;
        uint32_t capacity = 0;

        bool empty() const { return count == 0; }
        size_t size() const { return count; }
        E& operator[](size_t i) { return data[i]; }
        const E& operator[](size_t i) const { return data[i]; }
        E& front() { return data[0]; }
        const E& front() const { return data[0]; }
        E& back() { return data[count - 1]; }
        const E* begin() const { return data.get(); }
        const E* end() const { return data.get() + count; }
        void push_back(E value) {
            if (count == capacity) [[unlikely]]
                grow();
            data[count++] = value;
        }
        void pop_back() { count -= 1; }
        void clear() { count = 0; }
        [[gnu::noinline]] void grow() {
            VEXA_CHECK(capacity < UINT32_MAX / 2, "too many timer times");
            const uint32_t grown = capacity == 0 ? 4 : capacity * 2;
            auto bigger = std::make_unique_for_overwrite<E[]>(grown);
            std::copy(data.get(), data.get() + count, bigger.get());
            data = std::move(bigger);
            capacity = grown;
        }
    };

    Array<Slot> times_;  // min-heap by due
    std::vector<Bucket> buckets_;
    Array<uint32_t> free_;
    static constexpr size_t kScanTimes = 16;
    platform::HashMap<uint64_t, uint32_t> index_;  // due -> bucket, while indexed_
    bool indexed_ = false;
    Bucket due_;  // what pop_due gave last
    size_t size_ = 0;
    uint64_t max_due_ = 0;  // the latest time in times_, while it is not empty
    uint64_t last_due_ = kNever;
    // The bucket used last, in buckets_ (set again whenever buckets_ grows); null: none.
    Bucket* last_ = nullptr;
    // The bucket that pop_due emptied last, with room for an entry, in neither times_ nor free_:
    // set only while the queue is empty. UINT32_MAX: none.
    uint32_t ready_ = UINT32_MAX;
};

// A driver's entry in the timers: the driver and the low half of its push's seq.
struct DriverTimer {
    uint32_t driver = 0;
    uint32_t seq = 0;
};
extern template class TimeBuckets<DriverTimer>;
extern template class TimeBuckets<TimerEntry>;

// Whole timer entries by (due, seq): entries due together come in push order, and seq ascends
// with pushes.
class TimerQueue : public TimeBuckets<TimerEntry> {
public:
    void push(const TimerEntry& entry) { TimeBuckets::push(entry.due, entry); }
};

// The kernel's future work: the drivers with a transaction due, in 8-byte entries (the time lies
// in the bucket), and process timeouts in a queue of their own.
class KernelTimers {
public:
    bool empty() const { return drivers_.empty() && timeouts_.empty(); }
    size_t size() const { return drivers_.size() + timeouts_.size(); }
    uint64_t next_due() const { return std::min(drivers_.next_due(), timeouts_.next_due()); }
    void push_driver(uint64_t due, uint32_t driver, uint64_t seq) {
        drivers_.push(due, DriverTimer{driver, static_cast<uint32_t>(seq)});
    }
    void push_timeout(const TimerEntry& entry) { timeouts_.push(entry); }
    // push_driver for kind 0 (the entry's token is not kept), push_timeout otherwise.
    void push(const TimerEntry& entry) {
        if (entry.kind == 0)
            push_driver(entry.due, entry.index, entry.seq);
        else
            push_timeout(entry);
    }
    // The earliest entry, a driver's before a timeout at the same time (a driver's gives the low
    // half of its seq); the queue is not empty.
    TimerEntry top() const;
    TimerEntry pop();
    void clear() {
        drivers_.clear();
        timeouts_.clear();
    }
    // Removes the drivers due at or before `time` and gives them, in a buffer that lasts until
    // the next push or pop of a driver.
    std::span<const DriverTimer> pop_due_drivers(uint64_t time) { return drivers_.pop_due(time); }
    // Removes the timeouts due at or before `time` and gives them, in a buffer that lasts until
    // the next push or pop of a timeout.
    std::span<const TimerEntry> pop_due_timeouts(uint64_t time) {
        if (timeouts_.next_due() > time) [[likely]]
            return {};
        return timeouts_.pop_due(time);
    }

private:
    TimeBuckets<DriverTimer> drivers_;
    TimerQueue timeouts_;
};

}  // namespace vexa::kernel
