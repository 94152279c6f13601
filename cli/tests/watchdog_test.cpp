#include "cli/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vexa::cli {
namespace {

TEST(MemoryWatchdog, MessageInWholeMebibytes) {
    EXPECT_EQ(over_limit_message((uint64_t{5} << 20) + 12345, 1000),
              "the simulation uses 5 MiB, over the --max-memory limit of 0 MiB; stopped (--max-memory 0 "
              "turns the limit off)");
}

TEST(MemoryWatchdogDeathTest, EndsTheProcessWithThreeOverTheLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_memory_watchdog(1);
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        testing::ExitedWithCode(3), "error: the simulation uses [0-9]+ MiB, over the --max-memory limit of 0 MiB");
}

TEST(MemoryWatchdog, NoLimitNoWatchdog) {
    start_memory_watchdog(0);  // would end this test program at the first check
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    SUCCEED();
}

}  // namespace
}  // namespace vexa::cli
