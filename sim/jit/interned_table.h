#pragma once
// A table of values interned once for every unit, module and thread, so that an entry's number
// names the same entry wherever code compiled with it runs. Entries live in chunks that are never
// moved or freed: a reader needs no lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vexa::sim {

template <class T, uint32_t Limit>
class InternedTable {
public:
    // The number of `v`, adding it when it is new; none when the table is full.
    std::optional<uint32_t> intern(const T& v) {
        std::lock_guard<std::mutex> lock(adding_);
        const uint32_t n = count_.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < n; ++i)
            if (chunks_[i / kChunk].load(std::memory_order_relaxed)[i % kChunk] == v) return i;
        if (n >= Limit) return std::nullopt;
        T* chunk = chunks_[n / kChunk].load(std::memory_order_relaxed);
        if (!chunk) {
            chunk = new T[kChunk];
            chunks_[n / kChunk].store(chunk, std::memory_order_release);
        }
        chunk[n % kChunk] = v;
        count_.store(n + 1, std::memory_order_release);
        return n;
    }
    // The entry numbered `n`; null when there is none.
    const T* at(uint64_t n) const {
        if (n >= count_.load(std::memory_order_acquire)) return nullptr;
        return &chunks_[n / kChunk].load(std::memory_order_acquire)[n % kChunk];
    }

private:
    static constexpr uint32_t kChunk = 1024;
    static_assert(Limit % kChunk == 0, "whole chunks");
    std::mutex adding_;
    std::atomic<T*> chunks_[Limit / kChunk] = {};
    std::atomic<uint32_t> count_{0};
};

}  // namespace vexa::sim
