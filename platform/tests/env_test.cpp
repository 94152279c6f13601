#include "platform/env.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/check.h"
#include "platform/folders.h"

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
    EXPECT_THROW(vexa::platform::env_value("VEXA_PLATFORM_TEST"), vexa::InternalError);
    unsetenv("VEXA_PLATFORM_TEST");
    unsetenv("VEXA_PLATFORM_EMPTY");
    unsetenv("VEXA_PLATFORM_LATER");
}

}  // namespace

namespace {

// The local data folder follows the environment as it is at each call.
TEST(Env, LocalDataFolderIsLookedUpAtEachCall) {
    std::optional<std::string> home, xdg;
    if (const char* v = getenv("HOME")) home = v;
    if (const char* v = getenv("XDG_DATA_HOME")) xdg = v;
    setenv("HOME", "/home/someone/", 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(vexa::platform::local_data_folder(), "/home/someone/.local/share");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: passed over
    EXPECT_EQ(vexa::platform::local_data_folder(), "/home/someone/.local/share");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(vexa::platform::local_data_folder(), "/data");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "", 1);
    EXPECT_EQ(vexa::platform::local_data_folder(), std::nullopt);
    if (home) setenv("HOME", home->c_str(), 1);
    else unsetenv("HOME");
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

}  // namespace
