#include "cli/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vexa::cli {
namespace {

// Waits for the watchdog to end the process: long past its period on a loaded machine; a process
// still here then exits with 0, which the test reads as a failure.
[[noreturn]] void wait_to_be_ended() {
    for (int i = 0; i < 1200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::_Exit(0);
}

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
            wait_to_be_ended();
        },
        testing::ExitedWithCode(3), "error: the simulation uses [0-9]+ MiB, over the --max-memory limit of 0 MiB");
}

// Runs nested in one process share one watchdog: the latest limit holds, 0 turns it off.
TEST(MemoryWatchdogDeathTest, ALaterRunReplacesTheLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_memory_watchdog(uint64_t{1} << 62);
            start_memory_watchdog(1);
            wait_to_be_ended();
        },
        testing::ExitedWithCode(3), "over the --max-memory limit of 0 MiB");
    EXPECT_EXIT(
        {
            start_memory_watchdog(1);
            start_memory_watchdog(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "");
}

#ifdef __linux__
TEST(MemoryWatchdog, OneThreadPerProcess) {
    const auto watchdogs = [] {
        int n = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            n += name == "max-memory";
        }
        return n;
    };
    start_memory_watchdog(uint64_t{1} << 62);
    start_memory_watchdog(uint64_t{1} << 61);
    EXPECT_EQ(watchdogs(), 1);
    start_memory_watchdog(0);
}
#endif

}  // namespace
}  // namespace vexa::cli
