#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vexa::platform {
namespace {

namespace fs = std::filesystem;

TEST(FolderEntries, KindsSizesLinksAndBytes) {
    fs::path root = fs::temp_directory_path() / ("vexa-entries-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sub");
    std::ofstream(root / "a.vhd") << "12345";
    std::ofstream(root / "caf\xe9.vhd") << "x";  // a name that is not UTF-8
    fs::create_symlink(root / "sub", root / "to_sub");
    fs::create_symlink(root / "gone", root / "broken");
    auto got = folder_entries(root.string());
    ASSERT_TRUE(got.has_value()) << got.error();
    std::sort(got->begin(), got->end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    ASSERT_EQ(got->size(), 5u);
    const std::tuple<const char*, ItemKind, bool, uint64_t> want[] = {
        {"a.vhd", ItemKind::File, false, 5},
        {"broken", ItemKind::File, true, 0},
        {"caf\xe9.vhd", ItemKind::File, false, 1},
        {"sub", ItemKind::Folder, false, 0},
        {"to_sub", ItemKind::Folder, false, 0},  // the link followed
    };
    for (size_t i = 0; i < 5; ++i) {
        const auto& [name, kind, broken, size] = want[i];
        EXPECT_EQ((*got)[i].name, name);
        EXPECT_EQ((*got)[i].kind, kind) << name;
        EXPECT_EQ((*got)[i].broken_link, broken) << name;
        EXPECT_EQ((*got)[i].size, size) << name;
    }
    EXPECT_GT((*got)[0].modified_seconds, 1600000000);

    EXPECT_EQ(folder_entries((root / "missing").string()).error(), "No such file or directory");
    if (::geteuid() != 0) {
        ::chmod((root / "sub").c_str(), 0);
        EXPECT_EQ(folder_entries((root / "sub").string()).error(), "Permission denied");
        ::chmod((root / "sub").c_str(), 0755);
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace vexa::platform
