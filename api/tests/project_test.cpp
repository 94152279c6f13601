/*
 * Turns short texts into values and compares them: file lists into pairs of library and path,
 * times into femtoseconds, file names into a yes or no. List text goes straight to parse_file_list
 * with a folder, or comes from disk through load_file_list, which uses the list's own folder. One
 * test adds sources to a sema::Design step by step, since the entity default_top picks depends on
 * their order.
 */
#include "api/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

TEST(FileList, LibrariesCommentsAndPaths) {
    const std::string text =
        "# a comment\r\n"
        "library lib1\r\n"
        "a.vhd\r\n"
        "\r\n"
        "library   lib2  \n"
        "  b.vhd\n"
        "dir/with blank.vhd # not a comment\n"
        "/abs/c.vhd\n"
        "library\n"
        "Library x\n"
        "library\tx\n";
    // Only a lower-case library followed by a space and a name switches the library, which then
    // holds for the entries below it. The bare word, the capital L and the tab make those lines
    // paths. A # opens a comment at the start of a line; further on it belongs to the file name.
    std::vector<FileListEntry> want = {
        {"lib1", "L/a.vhd"},
        {"lib2", "L/b.vhd"},
        {"lib2", "L/dir/with blank.vhd # not a comment"},
        {"lib2", "/abs/c.vhd"},
        {"lib2", "L/library"},
        {"lib2", "L/Library x"},
        {"lib2", "L/library\tx"},
    };
    EXPECT_EQ(parse_file_list(text, "L"), want);
}

TEST(FileList, BareListNameGivesPathsAsWritten) {
    // Without a library line the entry goes to work, and an empty folder adds nothing in front,
    // not even a slash.
    EXPECT_EQ(parse_file_list("a.vhd\n", ""), (std::vector<FileListEntry>{{"work", "a.vhd"}}));
}

TEST(FileList, ReadsFromDiskRelativeToTheList) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vexa_file_list_test";
    fs::create_directories(dir);
    { std::ofstream(dir / "files.f") << "library lib\nsrc/a.vhd\n"; }
    std::string list = (dir / "files.f").string();
    auto entries = load_file_list(list);
    ASSERT_TRUE(entries.has_value()) << entries.error();
    EXPECT_EQ(*entries, (std::vector<FileListEntry>{{"lib", (dir / "src/a.vhd").string()}}));

    { std::ofstream(dir / "bad.f") << "a\xff.vhd\n"; }
    auto bad = load_file_list((dir / "bad.f").string());
    ASSERT_FALSE(bad.has_value());
    // The byte ff cannot occur in UTF-8, so the list is refused. Only the start of the message is
    // compared, which leaves the reason free to change.
    EXPECT_TRUE(bad.error().starts_with("cannot read " + (dir / "bad.f").string() + ": ")) << bad.error();

    auto missing = load_file_list((dir / "missing.f").string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "cannot read " + (dir / "missing.f").string() + ": No such file or directory");
    fs::remove_all(dir);
}

// A leading dot begins the name and not an extension, so .vexaproj alone is no project. Only the
// last extension counts.
TEST(ProjectFile, ByExtensionInAnyCase) {
    struct Case {
        const char* path;
        bool project;
    } cases[] = {
        {"p.vexaproj", true}, {"dir/P.VEXAPROJ", true}, {".vexaproj", false}, {"dir/.vexaproj", false},
        {"p.txt", false},     {"p.vexaproj.vhd", false}, {"vexaproj", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_project_file(c.path), c.project) << c.path;
}

TEST(Time, Texts) {
    // Results are femtoseconds: 10 ns is 10 times 1'000'000. Half a femtosecond gives 1, not 0.
    // 99999999 s would be about 10 to the power 23, more than 64 bits hold, so it stops at
    // UINT64_MAX instead of wrapping. An exponent, a sign, or a missing number or unit gives no
    // value.
    struct Case {
        const char* text;
        std::optional<uint64_t> fs;
    } cases[] = {
        {"10 ns", 10'000'000},
        {"10NS", 10'000'000},
        {"1.5ms", 1'500'000'000'000},
        {"0.5 fs", 1},
        {" 250ns ", 250'000'000},
        {"2 sec", 2'000'000'000'000'000},
        {"1e3 ns", std::nullopt},
        {"-1 ns", std::nullopt},
        {"10", std::nullopt},
        {"10 min", std::nullopt},
        {"ns", std::nullopt},
        {"99999999 s", UINT64_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_time(c.text), c.fs) << c.text;
}

TEST(DefaultTop, TheEntityAnalysedLastOverAllLibraries) {
    sema::Design design = sema::new_design(syntax::VhdlVersion::Vhdl2008);
    EXPECT_EQ(default_top(design.db), std::nullopt);
    sema::add_source_file(design, "work", "p.vhd", "package p is\nend package;\n", false,
                          syntax::VhdlVersion::Vhdl2008);
    // A package is no candidate, so there is still no top.
    EXPECT_EQ(default_top(design.db), std::nullopt);
    sema::add_source_file(design, "work", "a.vhd", "entity tb_a is\nend entity;\n", false,
                          syntax::VhdlVersion::Vhdl2008);
    sema::add_source_file(design, "Lib", "b.vhd", "entity TB_B is\nend entity;\n", false,
                          syntax::VhdlVersion::Vhdl2008);
    sema::add_source_file(design, "work", "c.vhd", "package q is\nend package;\n", false,
                          syntax::VhdlVersion::Vhdl2008);
    // TB_B was added after tb_a, in another library, and the later package does not displace it.
    // The name comes back in lower case.
    EXPECT_EQ(default_top(design.db), "lib.tb_b");
}

TEST(Trim, UnicodeWhiteSpace) {
    // U+00A0 in front and the tab and U+3000 behind are removed; the blank between the letters
    // stays.
    EXPECT_EQ(trim_unicode("\xc2\xa0 a b\t\xe3\x80\x80"), "a b");
    EXPECT_EQ(trim_unicode("\xe2\x80\x83"), "");
}

}  // namespace
}  // namespace vexa::api
