#include "cli/watchdog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/process.h"
#include "platform/thread.h"

namespace vexa::cli {

namespace {

constexpr size_t kWatchdogStack = size_t{64} << 10;
constexpr auto kPeriod = std::chrono::milliseconds(100);

// The limit the watchdog enforces; 0 for none.
std::atomic<uint64_t> watched_limit{0};

[[noreturn]] void watch_memory() {
    for (;;) {
        std::this_thread::sleep_for(kPeriod);
        const uint64_t limit = watched_limit.load();
        if (limit == 0) continue;
        std::optional<platform::MemoryCounters> memory = platform::process_memory();
        if (!memory || memory->resident <= limit) continue;
        if (!claim_over_limit_report()) continue;  // the analysis loop reports it and ends
        std::fflush(stdout);
        std::fputs(fmt::format("error: {}\n", over_limit_message(memory->resident, limit)).c_str(),
                   stderr);
        std::fflush(stderr);
        std::_Exit(3);
    }
}

}  // namespace

bool claim_over_limit_report() {
    static std::atomic<bool> claimed{false};
    return !claimed.exchange(true);
}

std::string over_limit_message(uint64_t used, uint64_t limit) {
    return fmt::format(
        "the simulation uses {} MiB, over the --max-memory limit of {} MiB; stopped "
        "(--max-memory 0 turns the limit off)",
        used >> 20, limit >> 20);
}

void start_memory_watchdog(uint64_t limit) {
    watched_limit.store(limit);
    static std::mutex guard;
    static platform::Thread* thread = nullptr;  // never destroyed: its destructor would join it
    std::lock_guard lock(guard);
    if (limit == 0 || thread || !platform::process_memory()) return;
    auto started = platform::spawn_thread("max-memory", kWatchdogStack, [] { watch_memory(); });
    if (started) thread = new platform::Thread(std::move(*started));
}

}  // namespace vexa::cli
