#include "platform/env.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/check.h"

namespace {

using vexa::platform::env_switch;

// This is the only test of the program that reads switches, so the first read happens here.
TEST(Env, SwitchesAreReadOnceForTheWholeProcess) {
    setenv("VEXA_PLATFORM_TEST", "first", 1);
    setenv("VEXA_PLATFORM_EMPTY", "", 1);
    unsetenv("VEXA_PLATFORM_LATER");

    std::vector<std::optional<std::string_view>> seen(8);
    std::vector<std::thread> readers;
    for (auto& s : seen) readers.emplace_back([&s] { s = env_switch("VEXA_PLATFORM_TEST"); });
    for (auto& t : readers) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, "first");

    setenv("VEXA_PLATFORM_TEST", "second", 1);
    setenv("VEXA_PLATFORM_LATER", "1", 1);
    EXPECT_EQ(env_switch("VEXA_PLATFORM_TEST"), "first");
    EXPECT_EQ(env_switch("VEXA_PLATFORM_EMPTY"), "");  // set, though empty
    EXPECT_EQ(env_switch("VEXA_PLATFORM_LATER"), std::nullopt);
    EXPECT_THROW(env_switch("HOME"), vexa::InternalError);
    unsetenv("VEXA_PLATFORM_TEST");
    unsetenv("VEXA_PLATFORM_EMPTY");
    unsetenv("VEXA_PLATFORM_LATER");
}

}  // namespace
