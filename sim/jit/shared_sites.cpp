#include "sim/jit/shared_sites.h"

#include <atomic>
#include <mutex>

#include "sim/jit/bytes_rt.h"

namespace vexa::sim {

namespace {

// Sites live in chunks that are never moved or freed: a reader needs no lock.
constexpr uint32_t kChunk = 1024;
std::mutex g_adding;
std::atomic<ByteSite*> g_chunks[kSharedSiteLimit / kChunk];
std::atomic<uint32_t> g_count{0};

}  // namespace

std::optional<uint32_t> shared_byte_site(const ByteSite& s) {
    std::lock_guard<std::mutex> lock(g_adding);
    const uint32_t n = g_count.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < n; ++i)
        if (g_chunks[i / kChunk].load(std::memory_order_relaxed)[i % kChunk] == s) return i | kSharedSiteBit;
    if (n >= kSharedSiteLimit) return std::nullopt;
    ByteSite* chunk = g_chunks[n / kChunk].load(std::memory_order_relaxed);
    if (!chunk) {
        chunk = new ByteSite[kChunk];
        g_chunks[n / kChunk].store(chunk, std::memory_order_release);
    }
    chunk[n % kChunk] = s;
    g_count.store(n + 1, std::memory_order_release);
    return n | kSharedSiteBit;
}

const ByteSite* shared_byte_site_at(uint64_t n) {
    if (n >= g_count.load(std::memory_order_acquire)) return nullptr;
    return &g_chunks[n / kChunk].load(std::memory_order_acquire)[n % kChunk];
}

}  // namespace vexa::sim
