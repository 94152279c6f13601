#include <filesystem>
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

}  // namespace
}  // namespace vexa::cli
