// The queue of future work: per-time buckets under a heap of their times.

#include <algorithm>

#include "kernel/kernel.h"

namespace vexa::kernel {

namespace {

constexpr auto kLater = [](const auto& a, const auto& b) { return a.due > b.due; };

}  // namespace

const TimerEntry& TimerQueue::top() const {
    VEXA_CHECK(size_ > 0, "top of an empty timer queue");
    const Bucket& b = buckets_[times_.front().bucket];
    return b.entries[b.head];
}

uint32_t TimerQueue::bucket_for(uint64_t due) {
    if (due == last_due_ && last_bucket_ != UINT32_MAX) return last_bucket_;
    uint32_t bucket = UINT32_MAX;
    if (!indexed_ && times_.size() >= kScanTimes) {
        for (const Slot& slot : times_) index_.try_emplace(slot.due, slot.bucket);
        indexed_ = true;
    }
    if (indexed_) {
        if (const uint32_t* found = index_.get(due)) bucket = *found;
    } else {
        for (const Slot& slot : times_)
            if (slot.due == due) {
                bucket = slot.bucket;
                break;
            }
    }
    if (bucket == UINT32_MAX) {
        if (free_.empty()) {
            bucket = static_cast<uint32_t>(buckets_.size());
            buckets_.emplace_back();
        } else {
            bucket = free_.back();
            free_.pop_back();
        }
        times_.push_back(Slot{due, bucket});
        std::push_heap(times_.begin(), times_.end(), kLater);
        if (indexed_) index_.try_emplace(due, bucket);
    }
    last_due_ = due;
    last_bucket_ = bucket;
    return bucket;
}

void TimerQueue::push_new_time(const TimerEntry& entry) {
    buckets_[bucket_for(entry.due)].entries.push_back(entry);
    size_ += 1;
}

// Releases the bucket of the earliest time; its storage stays for reuse.
void TimerQueue::drop_top() {
    const Slot slot = times_.front();
    std::pop_heap(times_.begin(), times_.end(), kLater);
    times_.pop_back();
    Bucket& b = buckets_[slot.bucket];
    b.entries.clear();
    b.head = 0;
    free_.push_back(slot.bucket);
    if (indexed_) {
        index_.erase(slot.due);
        if (times_.empty()) {
            index_.clear();
            indexed_ = false;
        }
    }
    if (last_due_ == slot.due) {
        last_due_ = kNever;
        last_bucket_ = UINT32_MAX;
    }
}

TimerEntry TimerQueue::pop() {
    VEXA_CHECK(size_ > 0, "pop from an empty timer queue");
    Bucket& b = buckets_[times_.front().bucket];
    const TimerEntry e = b.entries[b.head++];
    size_ -= 1;
    if (b.head == b.entries.size()) drop_top();
    return e;
}

void TimerQueue::clear() {
    while (!times_.empty()) drop_top();
    size_ = 0;
}

std::span<const TimerEntry> TimerQueue::pop_due(uint64_t time) {
    due_.clear();
    while (!times_.empty() && times_.front().due <= time) {
        Bucket& b = buckets_[times_.front().bucket];
        size_ -= b.entries.size() - b.head;
        if (due_.empty() && b.head == 0) {
            std::swap(due_, b.entries);  // the whole bucket, without a copy
        } else {
            due_.insert(due_.end(), b.entries.begin() + static_cast<ptrdiff_t>(b.head),
                        b.entries.end());
        }
        drop_top();
    }
    return due_;
}

}  // namespace vexa::kernel
