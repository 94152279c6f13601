#include "platform/check.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/open_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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

// The replacing writer keeps what the target was: its permission bits, a link as a link (the
// file it names is written), and the old text when the folder refuses the temporary.
TEST(File, ReplacingKeepsModeAndLinksAndFailsWhole) {
    using vexa::platform::read_file;
    using vexa::platform::write_file_replacing;
    namespace fs = std::filesystem;
    auto dir = temp_dir() / "replace";
    fs::create_directories(dir / "real");
    const std::string file = (dir / "real" / "a.txt").string();
    ASSERT_TRUE(write_file_replacing(file, "one").has_value());
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(write_file_replacing(file, "two").has_value());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(file).value_or("?"), "two");
    // A relative link, and a link to a file not made yet.
    const std::string link = (dir / "link.txt").string();
    fs::create_symlink("real/a.txt", link);
    ASSERT_TRUE(write_file_replacing(link, "three").has_value());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(file).value_or("?"), "three");
    const std::string dangling = (dir / "new-link.txt").string();
    fs::create_symlink(dir / "real" / "b.txt", dangling);
    ASSERT_TRUE(write_file_replacing(dangling, "four").has_value());
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(read_file((dir / "real" / "b.txt").string()).value_or("?"), "four");
    // Nothing but the files themselves is left in the folders.
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir / "real")) ++entries;
    EXPECT_EQ(entries, 2u);
    // A folder that takes no new file: the old text stays, the reason is the system's.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod((dir / "real").c_str(), 0555), 0);
        auto refused = write_file_replacing(file, "five");
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().sys_errno, EACCES);
        EXPECT_EQ(read_file(file).value_or("?"), "three");
        ::chmod((dir / "real").c_str(), 0755);
    }
    // A temporary of the caller's name that exists already is not written over.
    const std::string taken = (dir / "real" / "taken.tmp").string();
    ASSERT_TRUE(write_file_replacing(taken, "mine").has_value());
    auto clash = vexa::platform::write_file_replacing(file, taken, "six");
    ASSERT_FALSE(clash.has_value());
    EXPECT_EQ(clash.error().sys_errno, EEXIST);
    EXPECT_EQ(read_file(taken).value_or("?"), "mine");
    fs::remove_all(temp_dir());
}

TEST(File, ReadErrorsAreValues) {
    auto missing = vexa::platform::read_file("/nonexistent/vexa/file.vhd");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "No such file or directory");
    EXPECT_EQ(missing.error().sys_errno, ENOENT);
    auto dir = vexa::platform::read_file("/tmp");
    ASSERT_FALSE(dir.has_value());
    EXPECT_EQ(dir.error().message, "Is a directory");
}

// Sources are read only from regular files within a size: a device never ends, a pipe may
// block, and neither is refused only after memory ran out.
TEST(File, RegularFileReadRefusesDevicesPipesAndLargeFiles) {
    using vexa::platform::read_regular_file;
    auto dir = temp_dir();
    std::string path = (dir / "ten.txt").string();
    ASSERT_TRUE(vexa::platform::write_file_atomic(path, "0123456789").has_value());
    EXPECT_EQ(read_regular_file(path, 10).value_or("?"), "0123456789");
    auto large = read_regular_file(path, 9);
    ASSERT_FALSE(large.has_value());
    EXPECT_EQ(large.error().message, "larger than 9 bytes");
    EXPECT_EQ(large.error().sys_errno, EFBIG);
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        auto r = read_regular_file(device, 1 << 20);
        ASSERT_FALSE(r.has_value()) << device;
        EXPECT_EQ(r.error().message, "not a regular file") << device;
    }
    std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto r = read_regular_file(fifo, 1 << 20);  // no writer: must not block
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "not a regular file");
    EXPECT_EQ(read_regular_file("/tmp", 100).error().message, "Is a directory");
    std::filesystem::remove_all(dir);
}

// Whole-file reads take regular files only: a device or a FIFO named as a cache or a list would
// be read without end or waited on.
TEST(File, WholeFileReadsAndKindsOfPaths) {
    using vexa::platform::not_a_file;
    using vexa::platform::read_file;
    auto dir = temp_dir();
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = (dir / "text.txt").string();
    ASSERT_TRUE(vexa::platform::write_file_atomic(text, "abc").has_value());
    for (const std::string& path : {std::string("/dev/full"), std::string("/dev/zero"), fifo}) {
        auto r = read_file(path);
        ASSERT_FALSE(r.has_value()) << path;
        EXPECT_EQ(r.error().message, "not a regular file") << path;
    }
    EXPECT_EQ(read_file(text).value_or("?"), "abc");
    struct Case {
        std::string path;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"/dev/full", "/dev/full is a character device, not a file"},
        {fifo, fifo + " is a FIFO, not a file"},
        {dir.string(), dir.string() + " is a folder, not a file"},
        {text, std::nullopt},
        {(dir / "missing").string(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(not_a_file(c.path), c.refusal) << c.path;
    std::filesystem::remove_all(dir);
}

TEST(File, OpenFileErrorsCarryTheReasonAndErrno) {
    auto dir = temp_dir();
    std::string path = (dir / "short.bin").string();
    auto w = vexa::platform::WriteFile::create(path);
    ASSERT_TRUE(w.has_value());
    const uint8_t three[3] = {1, 2, 3};
    ASSERT_EQ(w->write_some(three).value_or(0), 3u);
    auto r = vexa::platform::ReadFile::open(path);
    ASSERT_TRUE(r.has_value());
    uint8_t four[4];
    auto past = r->read_at(0, four);
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().message, "unexpected end of file");
    EXPECT_EQ(past.error().sys_errno, 0);
    auto missing = vexa::platform::WriteFile::create((dir / "no/such/folder").string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().sys_errno, ENOENT);
    EXPECT_EQ(vexa::platform::errno_error(ENOENT, "cannot open x.zvw").message,
              "cannot open x.zvw: No such file or directory");
    std::filesystem::remove_all(dir);
}

TEST(Check, BrokenInvariantThrowsInternalError) {
    EXPECT_THROW(VEXA_CHECK(1 + 1 == 3, "arithmetic broke"), vexa::InternalError);
    EXPECT_NO_THROW(VEXA_CHECK(true, "never"));
}

}  // namespace
