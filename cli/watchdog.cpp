#include "cli/watchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <fmt/format.h>

#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace vexa::cli {

namespace {

constexpr size_t kWatchdogStack = size_t{64} << 10;
constexpr auto kPeriod = std::chrono::milliseconds(100);

// The limit the watchdog enforces; 0 for none.
std::atomic<uint64_t> watched_limit{0};
// While a run goes on: the word its stop requests go to, and the bits of a memory stop.
std::atomic<std::atomic<uint32_t>*> stop_word{nullptr};
std::atomic<uint32_t> stop_bits{0};
// How long a run asked to stop may take before the process is ended anyway.
constexpr auto kStopGrace = std::chrono::seconds(10);

// Asks the run to stop (the first stop reason, in bits 8 and up, stays); false without a run.
bool request_run_stop() {
    std::atomic<uint32_t>* word = stop_word.load();
    if (word == nullptr) return false;
    platform::request_stop_bits(*word, stop_bits.load());
    return true;
}

[[noreturn]] void watch_memory() {
    for (;;) {
        std::this_thread::sleep_for(kPeriod);
        // While a run goes on, what it printed reaches a file or a pipe within a period.
        if (stop_word.load() != nullptr) std::fflush(stdout);
        const uint64_t limit = watched_limit.load();
        if (limit == 0) continue;
        std::optional<platform::MemoryCounters> memory = platform::process_memory();
        if (!memory || memory->resident <= limit) continue;
        if (!claim_over_limit_report()) continue;  // the analysis loop reports it and ends
        std::fputs(fmt::format("error: {}\n", over_limit_message(memory->resident, limit)).c_str(),
                   stderr);
        std::fflush(stderr);
        // A run stops as for a stop request, so that its reports, files and recordings are
        // complete; one that does not stop in time, and anything else, ends here.
        if (request_run_stop()) {
            const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
            while (stop_word.load() != nullptr && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stop_word.load() == nullptr) continue;  // the run ended: the driver exits with 3
        }
        std::fflush(stdout);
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

namespace {

// Freed when the system first refuses memory, so that a run can stop and complete its files.
constexpr size_t kMemoryReserve = size_t{64} << 20;
void* memory_reserve = nullptr;
size_t memory_reserve_size = 0;

constexpr std::string_view kRefusedMemory =
    "the simulation uses {} MiB and the system refuses it more memory; stopped";

// The refusal's line, formatted without taking memory: the system refuses it.
void print_refused_memory() {
    std::optional<platform::MemoryCounters> memory = platform::process_memory();
    const uint64_t used = memory ? memory->resident : platform::peak_resident_now();
    char line[160];
    auto end = fmt::format_to_n(line, sizeof line - 8, fmt::runtime(kRefusedMemory), used >> 20).out;
    std::fputs("error: ", stderr);
    std::fwrite(line, 1, size_t(end - line), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void on_out_of_memory() {
    if (memory_reserve != nullptr && request_run_stop()) {
        platform::release_address_space(memory_reserve, memory_reserve_size);
        memory_reserve = nullptr;
        if (claim_over_limit_report()) print_refused_memory();
        return;  // the allocation is tried again; the run stops at its next check
    }
    if (claim_over_limit_report()) {
        std::fflush(stdout);
        print_refused_memory();
    }
    std::_Exit(3);
}

}  // namespace

std::string refused_memory_message(uint64_t used) {
    return fmt::format(fmt::runtime(kRefusedMemory), used >> 20);
}

void install_out_of_memory_handler() {
    if (memory_reserve == nullptr) {
        // Under `ulimit -v` the reserve takes address space too: a sixteenth of the limit at most.
        memory_reserve_size = kMemoryReserve;
        if (std::optional<uint64_t> limit = platform::address_space_limit())
            memory_reserve_size = std::min<size_t>(kMemoryReserve, size_t(*limit / 16));
        memory_reserve = platform::reserve_address_space(memory_reserve_size);
    }
    std::set_new_handler(on_out_of_memory);
}

void set_memory_stop(std::atomic<uint32_t>* word, uint32_t bits) {
    stop_bits.store(bits);
    stop_word.store(word);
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
