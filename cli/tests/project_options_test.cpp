/*
 * Checks how a project file's settings combine with the command-line arguments after it, and what
 * the driver prints when the arguments cannot be run. Project text is written into a folder
 * private to the test and loaded into a RunOptions, which the argument parser then takes over and
 * changes. The message checks go through the whole driver instead and compare exit code and
 * console text.
 */
#include "cli/project_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cli/driver.h"
#include "cli/tests/captured_console.h"

namespace vexa::cli {
namespace {

namespace fs = std::filesystem;

// The folder name comes from the running test, and current_test_info() is null outside one, so
// create this only inside a test body.
struct ProjectDir {
    // One folder per test: ctest runs the tests of this file in parallel processes.
    fs::path dir = fs::temp_directory_path() /
                   (std::string("vexa_project_options_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ProjectDir() {
        fs::remove_all(dir);
        fs::create_directories(dir / "p");
        // canonical() fails on a path that does not exist, so it has to follow the creation. The
        // expected paths below are built from its result.
        dir = fs::canonical(dir);
    }
    ~ProjectDir() { fs::remove_all(dir); }
    std::string write(const std::string& text) const {
        std::ofstream(dir / "p" / "demo.vexaproj") << text;
        return (dir / "p" / "demo.vexaproj").string();
    }
};

// The project's options with the later arguments read on top.
RunOptions options_of(const std::string& project, std::vector<std::string> args, Captured& c) {
    CommandLine loaded = load_project_options(project, c.console);
    EXPECT_TRUE(std::holds_alternative<RunOptions>(loaded)) << c.err();
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so this return keeps std::get from throwing on the wrong alternative.
    if (!std::holds_alternative<RunOptions>(loaded)) return {};
    CommandLine line = parse_command_line(args, std::move(std::get<RunOptions>(loaded)), c.console);
    EXPECT_TRUE(std::holds_alternative<RunOptions>(line)) << c.err();
    if (!std::holds_alternative<RunOptions>(line)) return {};
    return std::get<RunOptions>(line);
}

TEST(ProjectOptions, SettingsAndMergeRules) {
    ProjectDir d;
    std::string project = d.write(
        "vexa-project 1\nstd 1993\nsource a.vhd\nlibrary old std=93\n  source b.vhd\nlibrary new std=2019\n"
        "  source /abs/c.vhd\ntop work.tb\ngeneric Width=4\ngeneric depth=2\ndefine MODE=slow\n"
        "stop-time 1 us\nvcd out/w.vcd\nwaveform w.vxw\nwarn undeclared\npsl on\nnative-code off\n"
        "stop-level error\nexit-level warning\norder-seed 9\nwave-setup a.wsf\nieee-warnings off\n");
    Captured c;
    RunOptions o = options_of(project, {"--std", "08", "--work", "lib2", "--file-std", "93", "extra.vhd", "-gWIDTH=8",
                                        "-Dmode=fast", "--deny", "undeclared", "--vcd", "here.vcd"},
                              c);
    std::string p = (d.dir / "p").string();
    std::vector<RunSource> want = {{"work", p + "/a.vhd", VhdlVersion::Vhdl1993},
                                   {"old", p + "/b.vhd", VhdlVersion::Vhdl1993},
                                   {"new", "/abs/c.vhd", VhdlVersion::Vhdl2019},
                                   {"lib2", "extra.vhd", VhdlVersion::Vhdl1993}};
    // The project's std was 1993: a source whose version is the project's (its own library's
    // included) follows `--std`.
    want[0].version.reset();
    // b.vhd's library says std=93, equal to the project's 1993, so its version is unset as well.
    // c.vhd keeps 2019, and extra.vhd keeps the 1993 that --file-std gave it.
    want[1].version.reset();
    EXPECT_EQ(o.sources, want);
    EXPECT_EQ(o.std, VhdlVersion::Vhdl2008);
    EXPECT_EQ(o.top, "work.tb");
    // Times are counted in femtoseconds: 1 us is 10^9 of them.
    EXPECT_EQ(o.stop_time, uint64_t{1'000'000'000});
    // A path from the command line stays as typed, while the project's w.vxw is resolved against
    // the project's folder.
    EXPECT_EQ(o.vcd_path, "here.vcd");
    EXPECT_EQ(o.wave_path, p + "/w.vxw");
    EXPECT_TRUE(o.psl);
    EXPECT_EQ(o.jit, false);
    EXPECT_FALSE(o.ieee_warnings);
    EXPECT_EQ(o.stop_level, Severity::Error);
    EXPECT_EQ(o.exit_level, Severity::Warning);
    EXPECT_EQ(o.order_seed, 9u);
    EXPECT_EQ(o.wave_setups, (std::vector<std::string>{"a.wsf"}));
    // Generic names match without regard to case: WIDTH=8 takes the place of Width=4 and stays
    // ahead of depth. Defines do not merge this way, so MODE and mode are both kept.
    EXPECT_EQ(merged_generics(o), (std::vector<NameValue>{{"WIDTH", "8"}, {"depth", "2"}}));
    EXPECT_EQ(o.defines, (std::vector<NameValue>{{"MODE", "slow"}, {"mode", "fast"}}));
    ASSERT_EQ(o.rule_overrides.size(), 2u);
    EXPECT_EQ(o.rule_overrides[1].second, RuleAction::Deny);

    Captured c2;
    // With nothing after it, --vcd removes the path the project had set.
    RunOptions cleared = options_of(project, {"--jit", "on", "--vcd"}, c2);
    EXPECT_EQ(cleared.vcd_path, std::nullopt);
    EXPECT_EQ(cleared.jit, true);
    Captured c3;
    EXPECT_EQ(options_of(project, {"--order-seed", "1"}, c3).order_seed, 1u);
}

TEST(ProjectOptions, Messages) {
    ProjectDir d;
    struct Case {
        std::vector<std::string> args;
        std::string err;
        int code;
    };
    std::string project = d.write("vexa-project 1\nsources a.vhd\n");
    std::string warned = project;
    // A project path alone, as in the last case, is run without the word `run`. With `run`, the
    // project must come right after it: putting --top first gives the same error as giving
    // nothing.
    const Case cases[] = {
        {{"run"}, "error: `run` takes a project file: vexa run PROJECT.vexaproj [options]\n", 2},
        {{"run", "--top", "tb", "p.vexaproj"}, "error: `run` takes a project file: vexa run PROJECT.vexaproj [options]\n", 2},
        {{"run", "missing.vexaproj"}, "error: cannot access missing.vexaproj: No such file or directory\n", 2},
        {{warned},
         "warning: " + warned + ": line 2: this build does not know `sources` (a newer Vexara may have written it); the "
                                "line is skipped\nerror: " + warned +
             ": the project names no source file: add `source PATH` lines to it, or name the files after it on "
             "the command line\n",
         2},
    };
    for (const Case& k : cases) {
        Captured c;
        EXPECT_EQ(run_command_line(k.args, c.console), k.code) << k.args[0];
        std::string err = c.err();
        EXPECT_EQ(err, k.err);
    }
    // `run --help` and `lib --help` describe their forms.
    const std::vector<std::pair<std::vector<std::string>, std::string>> helps = {
        {{"run", "--help"}, "usage: vexa run PROJECT.vexaproj [options]\n"},
        {{"lib", "-h"}, "usage: vexa lib compile uvvm|osvvm FOLDER\n"},
    };
    for (const auto& [args, head] : helps) {
        Captured c;
        EXPECT_EQ(run_command_line(args, c.console), 0) << args[0];
        EXPECT_TRUE(c.out().starts_with(head)) << c.out();
        EXPECT_EQ(c.err(), "");
    }
}

}  // namespace
}  // namespace vexa::cli
