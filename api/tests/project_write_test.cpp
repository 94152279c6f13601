/*
 * Builds Project values, writes them with write_project and reads the text back with
 * parse_project, so that writer and reader are held to each other. Fixed examples pin down the
 * exact lines, grouping and quoting first; the last test then sends random projects through the
 * same round trip. read_back is the common way back, and it returns an empty Project after
 * recording a parse error. The random projects are kept to forms that reading preserves, so rules
 * of the reader, such as dropping a bare library line that has sources, show up as conditions in
 * the generator.
 */
#include "api/project.h"

#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "vhdl-syntax/diag.h"

namespace vexa::api {
namespace {

// The text must end in a newline, since each step moves past the one it found. No empty entry
// follows the last newline: a, newline, b, newline gives two lines, because at then equals the
// size and the loop ends.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A failed parse is reported here together with the whole text, and the empty Project lets the
// caller's comparison run on without touching a missing value.
Project read_back(const std::string& text) {
    auto parsed = parse_project(text);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error()) << "\n" << text;
    return parsed ? parsed->project : Project{};
}

TEST(ProjectWriter, TheExampleLineForLine) {
    Project p;
    // old has neither a version nor sources, so only its own line can carry it through a save. It
    // is written after the libraries that have sources.
    p.libraries = {{"work", VhdlVersion::Vhdl2008}, {"old", std::nullopt}};
    p.sources = {{"src/tb.vhd", "work", std::nullopt},
                 {"src/dut.vhd", "work", VhdlVersion::Vhdl1993},
                 {"lib/util.vhd", "util", std::nullopt}};
    p.top = "work.tb";
    p.generics = {{"WIDTH", "8"}};
    p.stop_time = "1 ms";
    p.native_code = p.ieee_warnings = false;
    // Level 1 is written as warn; in the same way 3 and 2 below become failure and error.
    p.rule_levels = {{"undeclared", 1}};
    p.stop_level = 3;
    p.exit_level = 2;
    p.wave_setups = {"waves/main.wavesetup"};
    const std::string text = write_project(p);
    // A version stands on the library line when the library has one and on a source line only when
    // the file has its own. That is why tb.vhd shows none and dut.vhd shows 1993.
    const std::vector<std::string> want = {
        "vexa-project 1",
        "# A Vexara project; see docs/project-file.md. Each user's GUI state is",
        "# kept apart, in the folder .vexa beside this file.",
        "std 2008",
        "",
        "library work std=2008",
        "  source src/tb.vhd",
        "  source src/dut.vhd std=1993",
        "library util",
        "  source lib/util.vhd",
        "library old",
        "",
        "top work.tb",
        "generic WIDTH=8",
        "stop-time 1 ms",
        "",
        "compat off",
        "psl off",
        "warn undeclared",
        "native-code off",
        "ieee-warnings off",
        "stop-level failure",
        "exit-level error",
        "",
        "wave-setup waves/main.wavesetup",
    };
    EXPECT_EQ(lines_of(text), want);
    EXPECT_TRUE(text.ends_with("main.wavesetup\n"));
    // Lines end in a plain newline, though the reader accepts CRLF as well.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(read_back(text), p);
}

TEST(ProjectWriter, EdgeCases) {
    // No sources: the libraries follow the std line, one empty line before compat.
    Project bare;
    bare.libraries = {{"lone", VhdlVersion::Vhdl1993}};
    std::vector<std::string> lines = lines_of(write_project(bare));
    ASSERT_GE(lines.size(), 7u);
    // Indexes 0 to 2 are the header and its two comment lines, so the std line is at 3.
    EXPECT_EQ(lines[3], "std 2008");
    EXPECT_EQ(lines[4], "library lone std=1993");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "compat off");
    // work, util, work: three library lines, each with the version; Work and work: one.
    Project alt;
    alt.libraries = {{"WORK", VhdlVersion::Vhdl2019}};
    alt.sources = {{"a.vhd", "work", {}}, {"b.vhd", "util", {}}, {"c.vhd", "work", {}}};
    std::string text = write_project(alt);
    // Sources keep their order, so work is opened again after util. Each of its lines repeats the
    // 2019 that was stored under WORK, while the name is spelled as the source has it.
    EXPECT_NE(text.find("library work std=2019\n  source a.vhd\nlibrary util\n  source b.vhd\n"
                        "library work std=2019\n  source c.vhd\n\ncompat"),
              std::string::npos)
        << text;
    Project cased;
    cased.sources = {{"a.vhd", "Work", {}}, {"b.vhd", "work", {}}};
    text = write_project(cased);
    // Neighbouring sources whose libraries differ only in case share one line, in the spelling of
    // the first.
    EXPECT_NE(text.find("library Work\n  source a.vhd\n  source b.vhd\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("library work"), std::string::npos);
    // A seed of 0 is written; none is not.
    Project seeded;
    seeded.order_seed = 0;
    EXPECT_NE(write_project(seeded).find("\norder-seed 0\n"), std::string::npos);
    EXPECT_EQ(write_project(Project{}).find("order-seed"), std::string::npos);
    // Paths.
    EXPECT_EQ(project_path_text("/w/a b.vhd"), "\"/w/a b.vhd\"");
    // A quote inside a quoted path is doubled, the form the reader turns back into one.
    EXPECT_EQ(project_path_text("a\"b c"), "\"a\"\"b c\"");
    EXPECT_EQ(project_path_text(""), "\"\"");
    EXPECT_EQ(project_path_text("src\\x.vhd"), "src\\x.vhd");
    EXPECT_EQ(project_path_text("a\u00a0b.vhd"), "\"a\u00a0b.vhd\"");
    EXPECT_EQ(project_path_text("caf\xc3\xa9.vhd"), "caf\xc3\xa9.vhd");
    // A byte that is not valid UTF-8 is replaced by U+FFFD, whose three bytes are ef bf bd, so
    // such a path does not come back as it was.
    EXPECT_EQ(project_path_text("bad\xff.vhd"), "bad\xef\xbf\xbd.vhd");
    // Only doubles the quotes; it adds none around the text, unlike project_path_text.
    EXPECT_EQ(escape_quotes("\"x\""), "\"\"x\"\"");
    // Each library appears once, at its first use and in that spelling, even when its sources are
    // split as in alt.
    EXPECT_EQ(source_libraries(alt), (std::vector<std::string>{"work", "util"}));
    EXPECT_EQ(source_libraries(cased), (std::vector<std::string>{"Work"}));
}

TEST(ProjectWriter, RelativePaths) {
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    };
    // A path is shortened only when both sides are absolute and share a folder below the root:
    // from /a/b to /a/c/d.vhd is one step up, then c/d.vhd. /other and /proj share only the root,
    // so the path stays absolute. Folder names are compared with their case.
    const Case cases[] = {
        {"/proj/src/a.vhd", "/proj", "src/a.vhd"},
        {"/proj", "/proj", "."},
        {"/a/c/d.vhd", "/a/b", "../c/d.vhd"},
        {"/proj", "/proj/sub", ".."},
        {"/other/x.vhd", "/proj", "/other/x.vhd"},
        {"/PROJ/a.vhd", "/proj", "/PROJ/a.vhd"},
        {"src/a.vhd", "/proj", "src/a.vhd"},
        {"/proj/a.vhd", "proj", "/proj/a.vhd"},
        {"/proj/./src//a.vhd", "/proj/./", "./src/a.vhd"},
        {"/", "/proj", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(relative_path(c.path, c.base), c.result) << c.path << " against " << c.base;
}

// What a newer build wrote survives a save, and values read whole keep their quotes.
TEST(ProjectWriter, UnknownStatementsAndQuotedValuesComeBack) {
    std::vector<std::string> warnings;
    auto parsed = parse_project(
        "vexa-project 1\nlibrary work\n  source a.vhd lib=foo \"b c\"\nfuture-thing  x \"y\n"
        "generic msg=say \"hi there\nwaveform w.zvw\nlater 2\n");
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    const Project& p = parsed->project;
    // Unknown lines are kept whole, with the double blank and the unclosed quote, since their
    // meaning is not known here.
    EXPECT_EQ(p.unknown_lines, (std::vector<std::string>{"future-thing  x \"y", "later 2"}));
    EXPECT_EQ(p.generics, (std::vector<ProjectPair>{{"msg", "say \"hi there"}}));
    EXPECT_TRUE(p.libraries.empty());  // a bare line of a library with sources
    // Options are stored without their quotes; the writer puts them back around b c because of its
    // blank.
    EXPECT_EQ(p.sources[0].options, (std::vector<std::string>{"lib=foo", "b c"}));
    const std::string text = write_project(p);
    // The two unknown lines are gathered in one block before the waveform, although later 2 stood
    // after it. Their order among themselves is kept.
    EXPECT_NE(text.find("future-thing  x \"y\nlater 2\n\nwaveform w.zvw\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  source a.vhd lib=foo \"b c\"\n"), std::string::npos) << text;
    EXPECT_EQ(read_back(text), p);
    // A library's unknown options, from all its lines, go on every line written for it.
    auto libs = parse_project(
        "vexa-project 1\nlibrary work newer=1\n  source a.vhd\nlibrary util \"x y\"\n  source b.vhd\n"
        "library WORK newer=1 extra\n  source c.vhd\nlibrary old keep=me\n");
    ASSERT_TRUE(libs.has_value()) << libs.error();
    const Project& l = libs->project;
    // Lines for work and WORK add to one list, and newer=1, given on both, is kept once. The
    // writer then puts the joined list on both lines, and reading that again yields the same list.
    EXPECT_EQ(l.library_options, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                                     {"work", {"newer=1", "extra"}}, {"util", {"x y"}}, {"old", {"keep=me"}}}));
    const std::string lib_text = write_project(l);
    EXPECT_NE(lib_text.find("library work newer=1 extra\n  source a.vhd\nlibrary util \"x y\"\n  source b.vhd\n"
                            "library WORK newer=1 extra\n  source c.vhd\nlibrary old keep=me\n"),
              std::string::npos)
        << lib_text;
    EXPECT_EQ(read_back(lib_text), l);
    Project quoted_top;
    // A quote that is never closed must not make the written top line unreadable.
    quoted_top.top = "\"odd";
    EXPECT_EQ(read_back(write_project(quoted_top)), quoted_top);
}

// Random projects of every kind of content: parse(write(p)) == p.
TEST(ProjectWriter, WhatIsWrittenReadsBackEqual) {
    // The fixed seed gives the same projects on each run, so a failing round can be repeated.
    // Adding or moving a call to pick changes what follows it.
    std::mt19937 rng(112);
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // These pieces hold what could upset the reader: blanks, quotes, a leading #, an equals sign,
    // a backslash, wide white space and a text that looks like a version option.
    const std::vector<std::string> pieces = {"a", "src", "b c", "q\"t", "#h", "\xc3\xa9t\xc3\xa9", "x y",
                                             "\xe2\x80\x83", "=", "d\\e", "std=2008", "..", "-"};
    // One path in four is absolute, with one to three pieces: b c and #h give b c/#h.vhd. The
    // ending keeps a path from being empty.
    auto path = [&] {
        std::string p = pick(4) == 0 ? "/" : "";
        const size_t parts = 1 + pick(3);
        for (size_t i = 0; i < parts; ++i) p += (i ? "/" : "") + pieces[pick(pieces.size())];
        return p + ".vhd";
    };
    const std::vector<std::string> libs = {"work", "Work", "util", "lib_2", "WORK", "x"};
    const auto rules = syntax::rule_table();
    // 0 to 3 are cast to the four versions and 4 means none, so about one in five has no version.
    auto version = [&]() -> std::optional<VhdlVersion> {
        size_t v = pick(5);
        if (v == 4) return std::nullopt;
        return static_cast<VhdlVersion>(v);
    };
    for (int round = 0; round < 400; ++round) {
        Project p;
        p.std = static_cast<VhdlVersion>(pick(4));
        for (size_t i = pick(6); i > 0; --i) {
            p.sources.push_back({path(), libs[pick(libs.size())], version()});
            if (pick(5) == 0) p.sources.back().options = {"newer=1", "q\"x", "two words"};
        }
        // The libs list holds work in three spellings, so a name already present in another case
        // is skipped. project_library_std alone cannot tell, because it also gives nothing for an
        // entry without a version.
        for (const std::string& l : libs)
            if (pick(3) == 0 && !project_library_std(p, l) &&
                std::none_of(p.libraries.begin(), p.libraries.end(), [&](const auto& e) { return same_name(e.first, l); })) {
                std::optional<VhdlVersion> v = version();
                // A library without a version is kept only while no source uses it.
                const bool used = std::any_of(p.sources.begin(), p.sources.end(),
                                              [&](const SourceEntry& s) { return same_name(s.library, l); });
                // Reading drops a library line without a version when the library has sources, so
                // such an entry would not come back; it gets 1993 instead.
                if (!v && used) v = VhdlVersion::Vhdl1993;
                p.libraries.emplace_back(l, v);
            }
        // Unknown options only on libraries that get a line.
        for (const std::string& l : libs) {
            // Options are written on library lines, so a library with neither a source nor an
            // entry would lose them.
            const bool has_line =
                std::any_of(p.sources.begin(), p.sources.end(), [&](const SourceEntry& s) { return same_name(s.library, l); }) ||
                std::any_of(p.libraries.begin(), p.libraries.end(), [&](const auto& e) { return same_name(e.first, l); });
            // One list per library in any spelling, because reading joins the lists of work and
            // WORK.
            const bool listed = std::any_of(p.library_options.begin(), p.library_options.end(),
                                            [&](const auto& e) { return same_name(e.first, l); });
            if (has_line && !listed && pick(4) == 0) p.library_options.push_back({l, {"later=2", "q\"y", "a b"}});
        }
        if (pick(2)) p.top = pick(2) ? "work.tb" : "lib.top_\xc3\xa9";
        // The counter makes the names differ (g2, then g1), as a generic given twice is refused.
        for (size_t i = pick(3); i > 0; --i) p.generics.emplace_back(fmt::format("g{}", i), pick(2) ? "\"a b\"" : "x\"=1");
        if (pick(2)) p.defines.emplace_back("MODE", "fast = \"yes\"");
        if (pick(2)) p.stop_time = pick(2) ? "10 us" : "1.5ms";
        p.compat = pick(2);
        p.psl = pick(2);
        p.native_code = pick(2);
        p.ieee_warnings = pick(2);
        // Walking the table gives each rule at most one level, from 0 to 2; a second one would be
        // a parse error.
        for (const auto& r : rules)
            if (pick(4) == 0) p.rule_levels.emplace_back(std::string(r.name), static_cast<uint8_t>(pick(3)));
        p.stop_level = static_cast<uint8_t>(pick(4));
        p.exit_level = static_cast<uint8_t>(pick(4));
        // Tries both ends of the range: 0, which must not be taken for no seed, and the ten
        // highest 64-bit values.
        if (pick(2)) p.order_seed = pick(2) ? 0 : UINT64_MAX - pick(10);
        if (pick(2)) p.waveform = path();
        if (pick(2)) p.vcd = pick(2) ? path() : std::string();
        for (size_t i = pick(3); i > 0; --i) p.wave_setups.push_back(path());
        // Both begin with words the reader does not know, so they return as unknown lines and not
        // as settings.
        if (pick(3) == 0) p.unknown_lines = {"newer-option 3", "also \"odd"};
        const std::string text = write_project(p);
        // Neighbouring sources in Work and work come back in one spelling, so this equality has to
        // ignore the case of library names.
        ASSERT_EQ(read_back(text), p) << text;
        // Writing again must give the same text, which also catches differences that the
        // comparison of projects lets pass.
        ASSERT_EQ(write_project(read_back(text)), text);
    }
}

}  // namespace
}  // namespace vexa::api
