#include "platform/check.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::filesystem::path temp_dir() {
    auto dir = std::filesystem::temp_directory_path() / ("vexa-platform-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(File, WriteThenReadKeepsEveryByte) {
    auto dir = temp_dir();
    std::string path = (dir / "bytes.bin").string();
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(vexa::platform::write_file_atomic(path, bytes).has_value());
    auto back = vexa::platform::read_file(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
    std::filesystem::remove_all(dir);
}

TEST(File, ReadErrorsAreValues) {
    auto missing = vexa::platform::read_file("/nonexistent/vexa/file.vhd");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory");
    auto dir = vexa::platform::read_file("/tmp");
    ASSERT_FALSE(dir.has_value());
    EXPECT_EQ(dir.error(), "Is a directory");
}

TEST(Check, BrokenInvariantThrowsInternalError) {
    EXPECT_THROW(VEXA_CHECK(1 + 1 == 3, "arithmetic broke"), vexa::InternalError);
    EXPECT_NO_THROW(VEXA_CHECK(true, "never"));
}

}  // namespace
