#include "sim/jit/param_drives.h"

#include <atomic>
#include <mutex>

namespace vexa::sim {

namespace {

// Entries live in chunks that are never moved or freed: a reader needs no lock.
constexpr uint32_t kChunk = 1024;
std::mutex g_adding;
std::atomic<ParamDrive*> g_chunks[kParamDriveLimit / kChunk];
std::atomic<uint32_t> g_count{0};

}  // namespace

std::optional<uint32_t> shared_param_drive(const ParamDrive& d) {
    std::lock_guard<std::mutex> lock(g_adding);
    const uint32_t n = g_count.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < n; ++i)
        if (g_chunks[i / kChunk].load(std::memory_order_relaxed)[i % kChunk] == d) return i;
    if (n >= kParamDriveLimit) return std::nullopt;
    ParamDrive* chunk = g_chunks[n / kChunk].load(std::memory_order_relaxed);
    if (!chunk) {
        chunk = new ParamDrive[kChunk];
        g_chunks[n / kChunk].store(chunk, std::memory_order_release);
    }
    chunk[n % kChunk] = d;
    g_count.store(n + 1, std::memory_order_release);
    return n;
}

const ParamDrive* shared_param_drive_at(uint64_t n) {
    if (n >= g_count.load(std::memory_order_acquire)) return nullptr;
    return &g_chunks[n / kChunk].load(std::memory_order_acquire)[n % kChunk];
}

}  // namespace vexa::sim
