#include "api/memory_watchdog.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace vexa::api {

namespace {

constexpr size_t kWatchdogStack = size_t{64} << 10;
constexpr auto kPeriod = std::chrono::milliseconds(100);

std::atomic<uint64_t> watched_limit{0};
std::atomic<MemoryOverLimit> over_handler{nullptr};
std::atomic<MemoryPeriod> period_handler{nullptr};

// The run's word is used under the lock only, so that the run may clear it and end.
std::mutex stop_guard;
std::atomic<uint32_t>* stop_word = nullptr;
uint32_t stop_bits = 0;
std::atomic<bool> stop_set{false};

[[noreturn]] void watch_memory() {
    for (;;) {
        std::this_thread::sleep_for(kPeriod);
        if (MemoryPeriod each = period_handler.load()) each();
        const uint64_t limit = watched_limit.load();
        if (limit == 0) continue;
        std::optional<platform::MemoryCounters> memory = platform::process_memory();
        if (!memory || memory->resident <= limit) continue;
        if (MemoryOverLimit over = over_handler.load()) over(memory->resident, limit);
    }
}

}  // namespace

void start_memory_watchdog(uint64_t limit, MemoryOverLimit over, MemoryPeriod each_period) {
    over_handler.store(over);
    period_handler.store(each_period);
    watched_limit.store(limit);
    static std::mutex guard;
    static platform::Thread* thread = nullptr;  // never destroyed: its destructor would join it
    std::lock_guard lock(guard);
    if (limit == 0 || thread || !platform::process_memory()) return;
    auto started = platform::spawn_thread("max-memory", kWatchdogStack, [] { watch_memory(); });
    if (started) thread = new platform::Thread(std::move(*started));
}

void set_memory_stop(std::atomic<uint32_t>* word, uint32_t bits) {
    std::lock_guard lock(stop_guard);
    stop_word = word;
    stop_bits = bits;
    stop_set.store(word != nullptr);
}

bool request_memory_stop() {
    std::lock_guard lock(stop_guard);
    if (stop_word == nullptr) return false;
    platform::request_stop_bits(*stop_word, stop_bits);
    return true;
}

bool memory_stop_set() {
    return stop_set.load();
}

}  // namespace vexa::api
