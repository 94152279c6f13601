#include "cli/watchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include <fmt/format.h>

#include "api/memory_watchdog.h"
#include "platform/interrupt.h"
#include "platform/process.h"

namespace vexa::cli {

namespace {

// How long a run asked to stop may take before the process is ended anyway.
constexpr auto kStopGrace = std::chrono::seconds(10);

// While a run goes on, what it printed reaches a file or a pipe within a period.
void flush_during_run() {
    if (api::memory_stop_set()) std::fflush(stdout);
}

void on_over_limit(uint64_t used, uint64_t limit) {
    if (!claim_over_limit_report()) return;  // the analysis loop reports it and ends
    std::fputs(fmt::format("error: {}\n", over_limit_message(used, limit)).c_str(), stderr);
    std::fflush(stderr);
    // A run stops as for a stop request, so that its reports, files and recordings are
    // complete; one that does not stop in time, and anything else, ends here.
    if (api::request_memory_stop()) {
        const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
        while (api::memory_stop_set() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!api::memory_stop_set()) return;  // the run ended: the driver exits with 3
    }
    std::fflush(stdout);
    std::_Exit(3);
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
    if (memory_reserve != nullptr && api::request_memory_stop()) {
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
    api::set_memory_stop(word, bits);
}

void start_memory_watchdog(uint64_t limit) {
    api::start_memory_watchdog(limit, on_over_limit, flush_during_run);
}

}  // namespace vexa::cli
