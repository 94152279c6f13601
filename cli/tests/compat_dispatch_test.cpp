#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli/compat/dispatch.h"
#include "cli/driver.h"
#include "cli/tests/captured_console.h"
#include "cli/tests/recording_driver.h"

namespace vexa::cli {
namespace {

constexpr const char* kUnsupported = "these command lines are not supported yet";
constexpr const char* kVerilog = "Verilog is not supported yet";

std::string refusal(const std::string& tool, const std::string& reason) {
    return "error: `" + tool + "`: " + reason + "; run `vexa --help` for this program's options\n";
}

// Every refused name: exit 2, one line, no nested run and no file written.
TEST(CompatDispatch, RefusalsTouchNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{}, "error: compat needs a command name\n"},
        {{"vlog", "a.v"}, refusal("vlog", kVerilog)},
        {{"verilator", "--version"}, refusal("verilator", kVerilog)},
        {{"vvp"}, refusal("vvp", kVerilog)},
        {{"iverilog"}, refusal("iverilog", kVerilog)},
        {{"GHDL", "-a", "a.vhd"}, refusal("GHDL", kUnsupported)},
        {{"VSIM"}, refusal("VSIM", kUnsupported)},
        {{"vsim.exe"}, refusal("vsim.exe", kUnsupported)},
        {{" ghdl"}, refusal(" ghdl", kUnsupported)},
        {{""}, refusal("", kUnsupported)},
        {{"xyz"}, refusal("xyz", kUnsupported)},
        // The front ends' own command-line errors touch nothing either.
        {{"vlib"}, "vlib: a library directory is needed\n"},
        {{"vcom"}, "vcom: no files to compile\n"},
        {{"vsim"}, "vsim: the GUI needs a design unit to load\n"},
        {{"vopt", "tb"}, "vopt: vopt TOP -o NAME\n"},
        {{"xvhdl"}, "xvhdl: no files to analyze\n"},
        {{"xelab"}, "xelab: a top unit is needed (xelab LIB.TOP)\n"},
        {{"xsim"}, "xsim: a snapshot is needed (xsim SNAPSHOT)\n"},
        {{"ghdl"}, "ghdl: a command is needed (-a, -e, -r, --elab-run, ...)\n"},
        {{"nvc"}, "nvc: nothing to do (-a, -e or -r)\n"},
    };
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / fmt::format("vexa-compat-dispatch-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    for (const Case& c : cases) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(run_compat_command(c.args, cap.console, driver), 2) << c.err;
        EXPECT_EQ(cap.err(), c.err);
        EXPECT_EQ(cap.out(), "");
        EXPECT_TRUE(driver.calls.empty()) << c.err;
        EXPECT_TRUE(fs::is_empty(dir)) << c.err;
    }
    fs::current_path(before);
    fs::remove_all(dir);
}

// `compat` counts only as the first argument, and reaches the dispatch through the driver.
TEST(CompatDispatch, EnteredFromTheDriver) {
    Captured cap;
    const std::vector<std::string> args = {"compat", "vlog"};
    EXPECT_EQ(run_command_line(args, cap.console), 2);
    EXPECT_EQ(cap.err(), refusal("vlog", kVerilog));
    // After an option, `compat` is an ordinary argument (a file name) of an ordinary run.
    Captured other;
    const std::vector<std::string> ordinary = {"--quiet", "compat", "ghdl"};
    EXPECT_NE(run_command_line(ordinary, other.console), 0);
    EXPECT_EQ(other.err().find("compat needs"), std::string::npos);
    EXPECT_EQ(other.err().find("ghdl:"), std::string::npos);
}

// The version lines as test runners parse them, and coverage asked of a build without it.
TEST(CompatDispatch, AnswersRunnersParse) {
    struct Case {
        std::vector<std::string> args;
        std::string pattern;  // matched against one line of the output
        size_t line;
    };
    const std::vector<Case> cases = {
        {{"nvc", "--version"}, R"(nvc ([0-9]+)\.([0-9]+).*)", 0},
        {{"ghdl", "--version"}, R"(GHDL ([0-9]*\.[0-9]*).*\(.*\) \[Dunoon edition\])", 0},
        {{"ghdl", "-v"}, R"(GHDL ([0-9]*\.[0-9]*).*\(.*\) \[Dunoon edition\])", 0},
        {{"ghdl", "--version"}, R"(\s*mcode (JIT )?code generator)", 2},
    };
    for (const Case& c : cases) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(run_compat_command(c.args, cap.console, driver), 0);
        std::vector<std::string> lines;
        std::string out = cap.out();
        for (size_t at = 0; at < out.size();) {
            const size_t end = out.find('\n', at);
            lines.push_back(out.substr(at, end - at));
            at = end == std::string::npos ? out.size() : end + 1;
        }
        ASSERT_GT(lines.size(), c.line) << out;
        EXPECT_TRUE(std::regex_match(lines[c.line], std::regex(c.pattern))) << lines[c.line];
        if (c.line == 0) EXPECT_NE(lines[0].find("Vexara"), std::string::npos) << "our name stays in the line";
    }
    // VUnit's numbers: major 1, minor 16; GHDL 4.1.
    std::smatch m;
    Captured nvc;
    RecordingDriver none;
    run_compat_command(std::vector<std::string>{"nvc", "--version"}, nvc.console, none);
    const std::string nvc_line = nvc.out();
    ASSERT_TRUE(std::regex_search(nvc_line, m, std::regex(R"(nvc ([0-9]+)\.([0-9]+))")));
    EXPECT_EQ(m[1].str() + "." + m[2].str(), "1.16");

    const std::string no_coverage = "coverage is not collected by this build; the option is ignored\n";
    struct Cover {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Cover> covers = {
        {{"nvc", "--cover-merge", "-o", "merged.ncdb", "a.ncdb", "b.ncdb"}, "nvc: note: " + no_coverage},
        {{"nvc", "--cover-report", "-o", "html", "merged.ncdb"}, "nvc: note: " + no_coverage},
        {{"ghdl", "coverage", "--format=html", "x.json"}, "ghdl: note: " + no_coverage},
    };
    for (const Cover& c : covers) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(run_compat_command(c.args, cap.console, driver), 0) << c.args[1];
        EXPECT_EQ(cap.err(), c.err);
        EXPECT_TRUE(driver.calls.empty());
    }
}

// `compat --help` and each front end's: the front ends, and every option a runner passes.
TEST(CompatDispatch, HelpListsFrontEndsAndOptions) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"--help"}, {"ghdl", "nvc", "vcom", "vsim", "xvhdl", "xelab", "xsim", "refused"}},
        {{"ghdl", "--help"}, {"--coverage", "-Wno-shared", "-Wno-hide", "-o FILE", "--elab-run", "-frelaxed-rules",
                              "ignored", "refused"}},
        {{"nvc", "--help"}, {"--cover-merge", "--cover", "-Wno-shared", "UNIT-ARCH", "--exit-severity", "ignored",
                             "refused"}},
    };
    for (const auto& [args, words] : cases) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(run_compat_command(args, cap.console, driver), 0);
        for (const std::string& w : words) EXPECT_NE(cap.out().find(w), std::string::npos) << args[0] << ": " << w;
    }
}

}  // namespace
}  // namespace vexa::cli
