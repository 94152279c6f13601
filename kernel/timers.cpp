// The queue of future work: per-time buckets under a heap of their times.
//
// The heap of times is kept by hand: a new time is most often the latest, which sifts up with
// one comparison, and most often the heap holds one or two times.

#include <algorithm>

#include "kernel/kernel.h"

namespace vexa::kernel {

template <class T>
void TimeBuckets<T>::Bucket::grow() {
    VEXA_CHECK(capacity < UINT32_MAX / 2, "too many timer entries at one time");
    const uint32_t grown = capacity == 0 ? 8 : capacity * 2;
    auto bigger = std::make_unique_for_overwrite<T[]>(grown);
    std::copy(data.get() + head, data.get() + count, bigger.get());
    data = std::move(bigger);
    count -= head;
    head = 0;
    capacity = grown;
}

template <class T>
const T& TimeBuckets<T>::top() const {
    VEXA_CHECK(size_ > 0, "top of an empty timer queue");
    const Bucket& b = buckets_[times_.front().bucket];
    return b.data[b.head];
}

// A new bucket for `due`, which has none, entered in the heap (and the index).
template <class T>
uint32_t TimeBuckets<T>::open_bucket(uint64_t due) {
    uint32_t bucket;
    if (free_.empty()) [[unlikely]] {
        bucket = static_cast<uint32_t>(buckets_.size());
        buckets_.emplace_back();
    } else {
        bucket = free_.back();
        free_.pop_back();
    }
    if (times_.empty() || due > max_due_) max_due_ = due;
    size_t i = times_.size();
    times_.push_back(Slot{due, bucket});
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (times_[parent].due <= due) break;
        times_[i] = times_[parent];
        i = parent;
    }
    times_[i] = Slot{due, bucket};
    if (indexed_) [[unlikely]]
        index_.try_emplace(due, bucket);
    return bucket;
}

// The bucket of a time no later than the latest queued one, made when it has none.
template <class T>
uint32_t TimeBuckets<T>::find_bucket(uint64_t due) {
    if (!indexed_ && times_.size() >= kScanTimes) {
        for (const Slot& slot : times_) index_.try_emplace(slot.due, slot.bucket);
        indexed_ = true;
    }
    if (indexed_) {
        if (const uint32_t* found = index_.get(due)) return *found;
    } else {
        for (const Slot& slot : times_)
            if (slot.due == due) return slot.bucket;
    }
    return open_bucket(due);
}

// The first time of an empty queue (which keeps no index) that has a free bucket with room;
// kept small so that the common case saves few registers. Anything else goes to push_general.
template <class T>
void TimeBuckets<T>::push_slow(uint64_t due, Arg entry) {
    const uint32_t ready = ready_;
    if (ready != UINT32_MAX) [[likely]] {
        // The queue is empty and times_ has held a time: the ready bucket opens this one.
        ready_ = UINT32_MAX;
        times_.data[0] = Slot{due, ready};
        times_.count = 1;
        max_due_ = due;
        last_due_ = due;
        Bucket& b = buckets_[ready];
        last_ = &b;
        b.data[0] = entry;
        b.count = 1;
        size_ = 1;
        return;
    }
    if (times_.empty() && !free_.empty() && times_.capacity != 0) {
        const uint32_t bucket = free_.back();
        Bucket& b = buckets_[bucket];
        if (b.count < b.capacity) [[likely]] {
            free_.pop_back();
            times_.data[0] = Slot{due, bucket};
            times_.count = 1;
            max_due_ = due;
            last_due_ = due;
            last_ = &b;
            b.data[b.count++] = entry;
            size_ += 1;
            return;
        }
    }
    push_general(due, entry);
}

template <class T>
void TimeBuckets<T>::push_general(uint64_t due, Arg entry) {
    uint32_t bucket;
    if (due == last_due_ && last_ != nullptr) {
        bucket = static_cast<uint32_t>(last_ - buckets_.data());  // its buffer is full
    } else if (times_.empty() && !free_.empty()) {
        // The first time of an empty queue (which keeps no index).
        bucket = free_.back();
        free_.pop_back();
        times_.push_back(Slot{due, bucket});
        max_due_ = due;
    } else if (times_.empty() || due > max_due_) {
        bucket = open_bucket(due);  // a time after every queued one: no search
    } else {
        bucket = find_bucket(due);
    }
    last_due_ = due;
    Bucket& b = buckets_[bucket];
    last_ = &b;
    if (b.count == b.capacity) b.grow();
    b.data[b.count++] = entry;
    size_ += 1;
}

template <class T>
void TimeBuckets<T>::remove_front() {
    const Slot last = times_.back();
    times_.pop_back();
    const size_t n = times_.size();
    if (n == 0) return;
    size_t i = 0;
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && times_[child + 1].due < times_[child].due) child += 1;
        if (last.due <= times_[child].due) break;
        times_[i] = times_[child];
        i = child;
    }
    times_[i] = last;
}

// Releases the bucket of the earliest time; its storage stays for reuse.
template <class T>
void TimeBuckets<T>::drop_top() {
    const Slot slot = times_.front();
    remove_front();
    Bucket& b = buckets_[slot.bucket];
    b.count = 0;
    b.head = 0;
    free_.push_back(slot.bucket);
    if (indexed_) [[unlikely]] {
        index_.erase(slot.due);
        if (times_.empty()) {
            index_.clear();
            indexed_ = false;
        }
    }
    if (last_ == &b) last_ = nullptr;
}

template <class T>
T TimeBuckets<T>::pop() {
    VEXA_CHECK(size_ > 0, "pop from an empty timer queue");
    Bucket& b = buckets_[times_.front().bucket];
    const T e = b.data[b.head++];
    size_ -= 1;
    if (b.head == b.count) drop_top();
    return e;
}

template <class T>
void TimeBuckets<T>::clear() {
    while (!times_.empty()) drop_top();
    size_ = 0;
}

template <class T>
std::span<const T> TimeBuckets<T>::pop_due_slow(uint64_t time) {
    due_.head = 0;
    due_.count = 0;
    while (!times_.empty() && times_.front().due <= time) {
        Bucket& b = buckets_[times_.front().bucket];
        size_ -= b.count - b.head;
        if (due_.count == 0) {
            due_.swap(b);  // the whole bucket, without a copy
        } else {
            for (uint32_t i = b.head; i < b.count; ++i) {
                if (due_.count == due_.capacity) due_.grow();
                due_.data[due_.count++] = b.data[i];
            }
        }
        drop_top();
    }
    return {due_.data.get() + due_.head, due_.count - due_.head};
}

template class TimeBuckets<DriverTimer>;
template class TimeBuckets<TimerEntry>;

TimerEntry KernelTimers::top() const {
    if (!drivers_.empty() && drivers_.next_due() <= timeouts_.next_due()) {
        const DriverTimer t = drivers_.top();
        return TimerEntry{drivers_.next_due(), t.seq, 0, t.driver, 0};
    }
    return timeouts_.top();
}

TimerEntry KernelTimers::pop() {
    if (!drivers_.empty() && drivers_.next_due() <= timeouts_.next_due()) {
        const uint64_t due = drivers_.next_due();
        const DriverTimer t = drivers_.pop();
        return TimerEntry{due, t.seq, 0, t.driver, 0};
    }
    return timeouts_.pop();
}

}  // namespace vexa::kernel
