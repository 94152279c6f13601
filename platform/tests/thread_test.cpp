#include "platform/thread.h"
#include "platform/check.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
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
