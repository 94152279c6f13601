/*
 * Feeds small project texts to parse_project and compares what comes out: an error text, or a
 * Project together with warnings about words that were skipped. Texts that should parse go through
 * parse_ok, which records a failure and hands back an empty Project; refused ones call
 * parse_project directly to read the error. A parsed Project is then passed to project_sources,
 * which settles the path and VHDL version of its files. Helpers for library versions, folders and
 * report levels are also called on their own, one of them against a folder made and removed under
 * the temporary directory.
 */
#include "api/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vexa::api {
namespace {

// EXPECT is used because ASSERT returns without a value and compiles only in void functions; the
// plain return after it keeps a failed parse from being dereferenced. The message is streamed only
// on failure, so error() is read only when there is one. On failure the caller's warnings stay
// untouched.
Project parse_ok(const std::string& text, std::vector<std::string>* warnings = nullptr) {
    auto parsed = parse_project(text);
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    if (!parsed) return {};
    if (warnings) *warnings = parsed->warnings;
    return parsed->project;
}

TEST(ProjectFile, RefusedTexts) {
    // Shared by texts without a usable header: a missing, zero, negative, non-numeric or oversized
    // version counts as no project file at all. Version 2 is a readable number and gets the
    // message about a newer format instead.
    const std::string not_project = "not a project file: its first line must be `vexa-project 1`";
    struct Case {
        std::string text;
        std::string error;
    };
    // After the header, an error is the line number, the reason, then the line itself in
    // backquotes. Repeats are found whatever the letter case (WIDTH, then width), and a second top
    // is refused even when it has no value. The last order seed is 2 to the power 64, one more
    // than a 64-bit unsigned number holds.
    const Case cases[] = {
        {"", not_project},
        {"# only a comment\n\n", not_project},
        {"library x\n", not_project},
        {"vexa-project\n", not_project},
        {"vexa-project 0\n", not_project},
        {"vexa-project x\n", not_project},
        {"vexa-project -1\n", not_project},
        {"vexa-project 99999999999\n", not_project},
        {"vexa-project 2\n",
         "this project has format version 2, and this build of Vexara reads versions up to 1: open it with a "
         "newer Vexara"},
        {"vexa-project 1\nsource a.vhd\ntop tb\nstd 08\ntop\n",
         "line 5: `top` was given on line 3 already; give it once: `top`"},
        {"vexa-project 1\nstd 2010\n", "line 2: a VHDL version is 1993, 2002, 2008 or 2019: `std 2010`"},
        {"vexa-project 1\nstd\n", "line 2: expected `std VERSION`, such as `std 2008`: `std`"},
        {"vexa-project 1\nsource \"a b.vhd\n", "line 2: a quoted name must end with `\"`: `source \"a b.vhd`"},
        {"vexa-project 1\nlibrary my__lib\n",
         "line 2: a library name is a VHDL identifier, such as `my_lib`: `library my__lib`"},
        {"vexa-project 1\nlibrary lib_\n",
         "line 2: a library name is a VHDL identifier, such as `my_lib`: `library lib_`"},
        {"vexa-project 1\nlibrary 1lib\n",
         "line 2: a library name is a VHDL identifier, such as `my_lib`: `library 1lib`"},
        {"vexa-project 1\nlibrary\n", "line 2: a library needs its name: `library`"},
        {"vexa-project 1\nlibrary L std=2008\nlibrary l std=93\n",
         "line 3: library l was given VHDL version 2008 already; give a library one version, or give a file its "
         "own with `source PATH std=1993`: `library l std=93`"},
        {"vexa-project 1\nsource\n", "line 2: a source needs its file's path: `source`"},
        {"vexa-project 1\nsource \"\"\n", "line 2: a source needs its file's path: `source \"\"`"},
        {"vexa-project 1\ngeneric WIDTH = 8\ngeneric width=9\n",
         "line 3: generic width is given twice; give it once: `generic width=9`"},
        {"vexa-project 1\ngeneric W=\n", "line 2: expected `generic NAME=VALUE`: `generic W=`"},
        {"vexa-project 1\ndefine A B=1\n", "line 2: expected `define NAME=VALUE`: `define A B=1`"},
        {"vexa-project 1\nstop-time 10\n",
         "line 2: a stop time is a time such as `1 ms` or `250 ns`: `stop-time 10`"},
        {"vexa-project 1\npsl ON\n", "line 2: expected `psl on` or `psl off`: `psl ON`"},
        {"vexa-project 1\nallow nosuchrule\n",
         "line 2: there is no diagnostic rule `nosuchrule` (`vexa --rules` lists them): `allow nosuchrule`"},
        {"vexa-project 1\nallow\n", "line 2: expected `allow RULE`: `allow`"},
        {"vexa-project 1\nstop-level fatal\n",
         "line 2: expected `stop-level LEVEL`, LEVEL one of note, warning, error and failure: `stop-level fatal`"},
        {"vexa-project 1\norder-seed +\n", "line 2: expected `order-seed N`, N a whole number: `order-seed +`"},
        {"vexa-project 1\norder-seed 18446744073709551616\n",
         "line 2: expected `order-seed N`, N a whole number: `order-seed 18446744073709551616`"},
        {"vexa-project 1\nvcd a b\n", "line 2: expected `vcd PATH`: `vcd a b`"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_project(c.text);
        // ASSERT leaves the test at the first text that is accepted, because error() may not be
        // read from a result that holds a value.
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

// A second level for the same rule is refused even under another keyword; neither the first nor
// the last one wins.
TEST(ProjectFile, RuleGivenTwice) {
    auto parsed = parse_project("vexa-project 1\nwarn undeclared\ndeny undeclared\n");
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), "line 3: rule undeclared is given a level twice; give it one: `deny undeclared`");
}

TEST(ProjectFile, EverySetting) {
    std::vector<std::string> warnings;
    Project p = parse_ok(
        "# made by hand\r\n"
        "\r\n"
        "vexa-project +1\r\n"
        "std 08\r\n"
        "STD 93\r\n"
        "source top.vhd lib=foo\r\n"
        "library Work std=1993\r\n"
        "  source \"a \"\"b\"\" c.vhd\"\r\n"
        "  source x.vhd std=02 std=19\r\n"
        "library work std=93\r\n"
        "top work.tb\r\n"
        "generic WIDTH = 8\r\n"
        "define MODE=\"fast\"\r\n"
        "stop-time 10us\r\n"
        "compat on\npsl off\nnative-code off\nieee-warnings off\n"
        "allow undeclared\n"
        "stop-level Warning\nexit-level note\norder-seed +42\n"
        "waveform out.vxw\nvcd \"w s.vcd\"\nwave-setup a.wsf\nwave-setup b.wsf\n",
        &warnings);
    // The capitals make STD 93 an unknown statement, since keywords are matched with their case.
    // It only warns, and the 2008 from std 08 stands.
    EXPECT_EQ(p.std, VhdlVersion::Vhdl2008);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "line 5: this build does not know `STD` (a newer Vexara may have written it); the line is skipped");
    EXPECT_EQ(warnings[1], "line 6: this build does not know the option `lib=foo`; it is skipped");
    // The option it does not know is kept for a save to write back.
    std::vector<SourceEntry> sources = {{"top.vhd", "work", std::nullopt, {"lib=foo"}},
                                        {"a \"b\" c.vhd", "Work", std::nullopt},
                                        {"x.vhd", "Work", VhdlVersion::Vhdl2019}};
    EXPECT_EQ(p.sources, sources);
    // Work with 1993 and work with 93 are one library and one version, so the two lines merge. Two
    // different versions for one library are an error, as in RefusedTexts.
    ASSERT_EQ(p.libraries.size(), 1u);
    EXPECT_EQ(p.libraries[0].second, VhdlVersion::Vhdl1993);
    EXPECT_EQ(p.top, "work.tb");
    // Blanks around the equals sign are dropped, but quotes are part of the value, as MODE shows.
    EXPECT_EQ(p.generics, (std::vector<ProjectPair>{{"WIDTH", "8"}}));
    EXPECT_EQ(p.defines, (std::vector<ProjectPair>{{"MODE", "\"fast\""}}));
    EXPECT_EQ(p.stop_time, "10us");
    EXPECT_TRUE(p.compat);
    EXPECT_FALSE(p.psl);
    EXPECT_FALSE(p.native_code);
    EXPECT_FALSE(p.ieee_warnings);
    EXPECT_EQ(p.rule_levels, (std::vector<std::pair<std::string, uint8_t>>{{"undeclared", 0}}));
    EXPECT_EQ(p.stop_level, 1);
    EXPECT_EQ(p.exit_level, 0);
    EXPECT_EQ(p.order_seed, 42u);
    EXPECT_EQ(p.waveform, "out.vxw");
    EXPECT_EQ(p.vcd, "w s.vcd");
    EXPECT_EQ(p.wave_setups, (std::vector<std::string>{"a.wsf", "b.wsf"}));

    std::vector<ProjectSource> resolved = project_sources(p, "/p");
    // A file's own version comes first, then its library's, then the project's. top.vhd is in work
    // and takes 1993 from the entry written as Work, because names match in any case. The
    // project's 2008 therefore reaches none of these files.
    std::vector<ProjectSource> want = {{"work", "/p/top.vhd", VhdlVersion::Vhdl1993},
                                       {"Work", "/p/a \"b\" c.vhd", VhdlVersion::Vhdl1993},
                                       {"Work", "/p/x.vhd", VhdlVersion::Vhdl2019}};
    EXPECT_EQ(resolved, want);
}

TEST(ProjectFile, DefaultsAndQuotedWords) {
    Project p = parse_ok("vexa-project1\nsource \"a\"b.vhd\nstop-time 10 us\n");
    ASSERT_EQ(p.sources.size(), 1u);
    EXPECT_EQ(p.sources[0].path, "a");  // the closing quote ends the word
    // The time is kept as text with its blank, just as 10us above stayed without one.
    EXPECT_EQ(p.stop_time, "10 us");
    EXPECT_TRUE(p.native_code);
    EXPECT_TRUE(p.ieee_warnings);
    EXPECT_EQ(p.stop_level, 3);
    EXPECT_EQ(p.exit_level, 2);
    // Neither the file nor its library gives a version, so the project's applies, which is 2008
    // when there is no std line.
    EXPECT_EQ(project_sources(p, "")[0].version, VhdlVersion::Vhdl2008);
    // 2008 and 08 are the same version, so the second line agrees with the first and adds no
    // entry.
    Project two = parse_ok("vexa-project 1\nlibrary a std=2008\nlibrary A std=08\n");
    EXPECT_EQ(two.libraries.size(), 1u);
}

TEST(ProjectFile, LibraryVersionsAndPaths) {
    Project p;
    set_library_std(p, "Lib", VhdlVersion::Vhdl1993);
    set_library_std(p, "other", VhdlVersion::Vhdl2019);
    EXPECT_EQ(project_library_std(p, "LIB"), VhdlVersion::Vhdl1993);
    set_library_std(p, "lib", std::nullopt);
    EXPECT_EQ(project_library_std(p, "lib"), std::nullopt);
    // Setting no version removes the entry instead of leaving one without a version: of Lib and
    // other, only other remains.
    EXPECT_EQ(p.libraries.size(), 1u);
    EXPECT_EQ(resolve_path("/base", "/abs/x"), "/abs/x");
    EXPECT_EQ(resolve_path("/base", "rel/x"), "/base/rel/x");

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vexa_project_folder_test";
    fs::create_directories(dir / "sub");
    { std::ofstream(dir / "sub" / "p.vexaproj") << "vexa-project 1\n"; }
    // The detour through the parent folder shows that the path of an existing file is made
    // canonical. This has to run before remove_all, since fs::canonical fails on a path that does
    // not exist.
    std::string folder = project_folder((dir / "sub" / ".." / "sub" / "p.vexaproj").string());
    EXPECT_EQ(folder, fs::canonical(dir / "sub").string());
    // For a file that does not exist the folder is taken from the text alone; a bare file name has
    // none and gives an empty string.
    EXPECT_EQ(project_folder("no/such/p.vexaproj"), "no/such");
    EXPECT_EQ(project_folder("p.vexaproj"), "");
    fs::remove_all(dir);
}

TEST(ProjectFile, ReportLevels) {
    // Level names match in any case, unlike the on and off of psl, and their numbers rise with
    // severity from 0 to 3.
    EXPECT_EQ(parse_report_level("NOTE"), 0);
    EXPECT_EQ(parse_report_level("Failure"), 3);
    EXPECT_EQ(parse_report_level("fatal"), std::nullopt);
}

}  // namespace
}  // namespace vexa::api
