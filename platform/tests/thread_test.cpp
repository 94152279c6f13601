#include "platform/thread.h"
#include "platform/check.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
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
    auto end = t->join();
    EXPECT_FALSE(end.faulted);
    EXPECT_FALSE(t->joinable());
    EXPECT_EQ(seen_name, "vexa-wave-write");
    EXPECT_GE(seen_stack, size_t{8} << 20);
}

TEST(Thread, AnEscapedInternalErrorIsReportedByTheJoin) {
    auto t = spawn_thread("fault", 64 * 1024, [] { VEXA_CHECK(false, "broken on purpose"); });
    ASSERT_TRUE(t.has_value());
    auto end = t->join();
    EXPECT_TRUE(end.faulted);
    EXPECT_EQ(end.fault, "broken on purpose");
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
