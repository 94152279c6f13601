// The process's memory watchdog: its handler past the limit, the limit replaced or turned off,
// and the memory stop of the run under way.

#include "api/memory_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vexa::api {
namespace {

std::atomic<int> over_calls{0};
std::atomic<uint64_t> last_used{0};
std::atomic<int> periods{0};

void count_over(uint64_t used, uint64_t limit) {
    EXPECT_GT(used, limit);
    last_used.store(used);
    over_calls.fetch_add(1);
}
void count_period() { periods.fetch_add(1); }

template <class Pred>
bool within_seconds(int seconds, Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(MemoryWatchdog, CallsItsHandlerPastTheLimitUntilTurnedOff) {
    start_memory_watchdog(uint64_t{1} << 62, count_over, count_period);
    ASSERT_TRUE(within_seconds(5, [] { return periods.load() >= 2; }));
    EXPECT_EQ(over_calls.load(), 0);  // far under the limit

    start_memory_watchdog(1, count_over, count_period);  // a later call replaces the limit
    ASSERT_TRUE(within_seconds(5, [] { return over_calls.load() >= 1; }));
    EXPECT_GT(last_used.load(), 1u);

    start_memory_watchdog(0, count_over, count_period);
    // A check under way when the limit changed ends within two periods, however loaded the machine.
    const int changed_at = periods.load();
    ASSERT_TRUE(within_seconds(5, [&] { return periods.load() >= changed_at + 2; }));
    const int calls = over_calls.load();
    const int seen = periods.load();
    ASSERT_TRUE(within_seconds(5, [&] { return periods.load() >= seen + 3; }));
    EXPECT_EQ(over_calls.load(), calls);
}

TEST(MemoryWatchdog, TheMemoryStopGoesToTheRunUnderWay) {
    EXPECT_FALSE(memory_stop_set());
    EXPECT_FALSE(request_memory_stop());  // no run

    std::atomic<uint32_t> word{1};  // a pause bit stays
    set_memory_stop(&word, 3u << 8);
    EXPECT_TRUE(memory_stop_set());
    EXPECT_TRUE(request_memory_stop());
    EXPECT_EQ(word.load(), (3u << 8) | 1u);

    std::atomic<uint32_t> stopped{2u << 8};  // the first stop reason stays
    set_memory_stop(&stopped, 3u << 8);
    EXPECT_TRUE(request_memory_stop());
    EXPECT_EQ(stopped.load(), 2u << 8);

    set_memory_stop(nullptr, 0);
    EXPECT_FALSE(memory_stop_set());
    EXPECT_FALSE(request_memory_stop());
}

}  // namespace
}  // namespace vexa::api
