#include "platform/thread.h"
#include "platform/check.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using vexa::platform::spawn_thread;

TEST(Thread, RunsTheBodyWithItsNameCutAndTheStackSizeAsked) {
    std::string seen_name;
    size_t seen_stack = 0;
    auto t = spawn_thread("vexa-wave-writer", 8u << 20, [&] {
        seen_name = vexa::platform::current_thread_name();
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &seen_stack);
        pthread_attr_destroy(&attr);
    });
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(t->join().has_value());
    EXPECT_FALSE(t->joinable());
    EXPECT_EQ(seen_name, "vexa-wave-write");
    EXPECT_GE(seen_stack, size_t{8} << 20);
}

TEST(Thread, WhatEscapesTheBodyComesBackFromTheJoin) {
    const int check_line = __LINE__ + 5;
    const struct {
        std::function<void()> body;
        std::string message;
    } cases[] = {
        {[] { VEXA_CHECK(false, "broken on purpose"); },
         "platform/tests/thread_test.cpp:" + std::to_string(check_line) + ": broken on purpose"},
        {[] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {[] { throw 42; }, "unknown exception"},
    };
    for (const auto& c : cases) {
        auto t = spawn_thread("fault", 64 * 1024, c.body);
        ASSERT_TRUE(t.has_value());
        auto end = t->join();
        ASSERT_FALSE(end.has_value()) << c.message;
        EXPECT_EQ(end.error().message, c.message);
    }
}

TEST(Thread, DestructionJoinsAndJoiningTwiceIsAnInternalError) {
    std::atomic<bool> ran{false};
    {
        auto t = spawn_thread("short", 1, [&] { ran = true; });  // tiny stack is rounded up
        ASSERT_TRUE(t.has_value());
    }
    EXPECT_TRUE(ran);
    auto t = spawn_thread("twice", 1 << 16, [] {});
    ASSERT_TRUE(t.has_value());
    t->join();
    EXPECT_THROW(t->join(), vexa::InternalError);
}

}  // namespace

namespace {

// The process's address space now, in bytes (VmSize).
uint64_t address_space_used() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs `check` in a child process under an address-space limit of `room` bytes above what the
// process uses now; its exit code (0 when every expectation held).
int under_address_limit(uint64_t room, int (*check)()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const uint64_t used = address_space_used();
        struct rlimit limit {used + room, used + room};
        if (used == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(90);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// A stack of 1 GiB is refused under a 200 MiB limit; the shrinking spawn gets a smaller one and
// runs the body on it.
int smaller_stack_runs() {
    if (spawn_thread("big", size_t{1} << 30, [] {}).has_value()) return 1;
    bool ran = false;
    size_t granted = 0;
    auto t = vexa::platform::spawn_thread_shrinking("shrunk", size_t{1} << 30, size_t{8} << 20,
                                                    [&] { ran = true; }, &granted);
    if (!t) return 2;
    if (!t->join() || !ran) return 3;
    if (granted >= (size_t{1} << 30) || granted < (size_t{8} << 20)) return 4;
    return 0;
}

// Under a limit with no room for even the smallest stack, the refusal is the error.
int no_stack_fits() {
    auto t = vexa::platform::spawn_thread_shrinking("none", size_t{1} << 30, size_t{8} << 20, [] {}, nullptr);
    if (t.has_value()) return 1;
    return t.error().sys_errno == EAGAIN || t.error().sys_errno == ENOMEM ? 0 : 2;
}

TEST(Thread, UnderAnAddressLimitTheStackShrinksDownToTheSmallestAsked) {
    EXPECT_EQ(under_address_limit(size_t{200} << 20, smaller_stack_runs), 0);
    EXPECT_EQ(under_address_limit(size_t{2} << 20, no_stack_fits), 0);
}

}  // namespace
