// The vsim and xsim families as the driver sees them: one command line, its exit code, its
// runs. A second table over the same code as compat_vsim_test and compat_xsim_test.

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/store.h"
#include "cli/compat/vsim.h"
#include "cli/compat/xsim.h"
#include "cli/tests/captured_console.h"
#include "cli/tests/compat_args.h"
#include "cli/tests/compat_folder.h"
#include "cli/tests/recording_driver.h"

namespace vexa::cli {
namespace {

namespace fs = std::filesystem;
using syntax::VhdlVersion;
using testing::Args;
using testing::get;
using testing::InFolder;
using testing::put;

struct Case {
    Args line;          // after `compat`
    std::string input;  // standard input
    int driver_code;    // what every run gives
    int code;
    std::vector<std::string> runs;  // each run's arguments from --top on, joined by blanks
    std::string err = {};
    std::string out = {};
};

std::string from_top(const std::vector<std::string>& call) {
    auto at = std::find(call.begin(), call.end(), "--top");
    if (at == call.end()) at = std::find(call.begin(), call.end(), "--analyze-only");
    return fmt::format("{}", fmt::join(at, call.end(), " "));
}

// Every case starts in a folder holding work.tb for both families, and a.vhd.
void run_cases(std::string_view name, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        InFolder here(name);
        put("tb.vhd", "");
        put("a.vhd", "");
        const std::vector<LibraryRow> tb = {{(here.dir / "tb.vhd").string(), 5, VhdlVersion::Vhdl2008}};
        EXPECT_EQ(write_library_record({"work", "work/vexa-library.txt"}, tb), std::nullopt);
        EXPECT_EQ(write_library_record({"work", "xsim.dir/work/vexa-library.txt"}, tb), std::nullopt);
        fs::create_directories("xsim.dir/tb");
        put("xsim.dir/tb/vexa-snapshot.txt", "top=work.tb\nrelax=true\n");
        fs::create_directories("xsim.dir/other");
        put("xsim.dir/other/vexa-snapshot.txt", "top=work.other\ngeneric N=3\n");
        put("t.do", "run 10 ns\n");
        put("p.prj", "vhdl lib1 a.vhd\n");
        std::FILE* in = std::tmpfile();
        std::fputs(c.input.c_str(), in);
        std::rewind(in);
        Captured cap;
        RecordingDriver driver;
        driver.code = c.driver_code;
        const std::string what = fmt::format("{} <{}>", c.line, c.input);
        const std::string& tool = c.line[0];
        const std::span<const std::string> rest = std::span(c.line).subspan(1);
        int code;
        if (tool == "vsim") {
            code = run_compat_vsim(rest, cap.console, driver, in);
        } else if (tool == "xsim") {
            code = compat_xsim(rest, cap.console, driver, in);
        } else {
            code = run_compat_command(rest, cap.console, driver);
        }
        std::fclose(in);
        EXPECT_EQ(code, c.code) << what;
        std::vector<std::string> runs;
        for (const auto& call : driver.calls) runs.push_back(from_top(call));
        EXPECT_EQ(runs, c.runs) << what;
        EXPECT_EQ(cap.err(), c.err) << what;
        EXPECT_EQ(cap.out(), c.out) << what;
    }
}

// The `ScriptState` of a vsim command (`VsimLoad` read from its line), through to its exit code.
TEST(CompatScriptState, VsimCommands) {
    const std::string elaborate = "--top work.tb --elaborate-only";
    run_cases("compat-state-vsim",
              {
                  {{"vsim"}, "", 0, 2, {}, "vsim: the GUI needs a design unit to load\n"},
                  {{"vsim", "work.tb", "-version"}, "", 0, 0, {}, "", "vsim (Vexara 0.8.0)\n"},
                  {{"vsim", "--version"}, "", 0, 2, {}, "vsim: the GUI needs a design unit to load\n"},
                  // A -do file runs without -c when no design unit is named.
                  {{"vsim", "-do", "t.do"}, "", 0, 1, {}, "vsim: error: no design is loaded\n"},
                  {{"vsim", "-do", "vsim -c work.tb; do t.do"}, "", 0, 0, {"--top work.tb --stop-time 10000000fs"}},
                  {{"vsim", "-c"}, "vsim work.tb\nrun 1 ns\n", 0, 0, {"--top work.tb --stop-time 1000000fs"}},
                  {{"vsim", "-c", "work.tb", "-do", "nofile.do"}, "", 0, 1, {elaborate},
                   "vsim: error: the command `nofile.do` is not supported yet\n"},
                  {{"vsim", "-c", "work.tb", "-do", "echo hi"}, "", 3, 3, {elaborate}, "", "hi\n"},
                  {{"vsim", "-c", "work.tb", "-do", "run 10 ns; run 5 ns"}, "", 0, 0,
                   {"--top work.tb --stop-time 15000000fs"}},
                  {{"vsim", "-c", "work.tb", "-do", "quit -code 300"}, "", 0, 255, {elaborate}},
                  // A negative code is a failure: 255, as a shell's `exit -1`, not success.
                  {{"vsim", "-c", "work.tb", "-do", "quit -code -4"}, "", 0, 255, {elaborate}},
                  {{"vsim", "-c", "work.tb", "-do", "proc p {} {}"}, "", 0, 1, {elaborate},
                   "vsim: error: the Tcl command `proc` is not supported yet\n"},
                  {{"vsim", "-c", "work.tb", "-gN=2", "-do", "run -all"}, "", 0, 0, {"--top work.tb -gN=2"}},
                  {{"vsim", "-c", "work.tb", "-do", "vcom -2008 a.vhd; run 1 ns"}, "", 0, 0,
                   {"--analyze-only", "--top work.tb --stop-time 1000000fs"}},
                  {{"vsim", "-c", "work.tb", "-do", "vcom -work nolib a.vhd"}, "", 0, 1, {elaborate},
                   "vcom: error: library `nolib` not found (create it with vlib nolib)\nvsim: error: `vcom` failed\n"},
              });
}

TEST(CompatScriptState, GuiFileListOrder) {
    InFolder here("compat-state-gui");
    const auto row = [](const char* path, int time) { return LibraryRow{path, OrderTime(time), VhdlVersion::Vhdl2008}; };
    ASSERT_EQ(write_library_record({"zeta", "z/vexa-library.txt"}, std::vector<LibraryRow>{row("/s/z.vhd", 7), row("/s/z2.vhd", 9)}),
              std::nullopt);
    ASSERT_EQ(write_library_record({"alpha", "a/vexa-library.txt"}, std::vector<LibraryRow>{row("/s/b.vhd", 7), row("/s/a.vhd", 7)}),
              std::nullopt);
    const std::vector<CompatLibrary> libraries = {{"zeta", "z/vexa-library.txt"}, {"alpha", "a/vexa-library.txt"}};
    EXPECT_EQ(gui_file_list(libraries),
              "# Written by vsim for the GUI\nlibrary alpha\n/s/a.vhd\n/s/b.vhd\nlibrary zeta\n/s/z.vhd\n/s/z2.vhd\n");
}

// xvhdl (with `xsim_family_option`, `parse_library_ref`, `xsim_library_list`) and xsim.
TEST(CompatScriptState, XsimCommands) {
    run_cases("compat-state-xsim",
              {
                  {{"compat", "xvhdl", "--2008", "-relax"}, "", 0, 2, {}, "xvhdl: no files to analyze\n"},
                  {{"compat", "xvhdl", "-h", "-nope", "a.vhd"}, "", 0, 0, {}, "",
                   "xvhdl [--2008] [-work LIB[=DIR]] [-prj FILE] FILE...\n"},
                  {{"compat", "xvhdl", "a.vhd", "-prj", "p.prj"}, "", 0, 0, {"--analyze-only", "--analyze-only"}},
                  {{"compat", "xvhdl", "-prj", "p.prj", "a.vhd"}, "", 1, 1, {"--analyze-only"}},
                  {{"compat", "xvhdl", "-work", "Name=dir", "a.vhd"}, "", 0, 0, {"--analyze-only"}},
                  {{"compat", "xvhdl", "-L", "l=x", "-d", "A=1", "-93_mode", "a.vhd"}, "", 0, 0, {"--analyze-only"}},
                  {{"xsim", "other", "tb", "-R"}, "", 0, 0, {"--top work.tb"}},
                  {{"xsim", "other"}, "run 1 ns", 0, 0, {"--top work.other --stop-time 1000000fs -gN=3"}},
                  {{"xsim", "tb", "-R", "-tclbatch", "missing.tcl"}, "", 0, 0, {"--top work.tb"}},
                  {{"xsim", "tb"}, "run 2 ns\n", 0, 0, {"--top work.tb --stop-time 2000000fs"}},
                  {{"xsim", "tb", "-wdb"}, "", 0, 0, {"--top work.tb --elaborate-only"}},
                  {{"xsim", "tb"}, "quit -code -1", 0, 255, {"--top work.tb --elaborate-only"}},
                  {{"xsim", "tb"}, "do t.do", 0, 1, {"--top work.tb --elaborate-only"},
                   "xsim: error: the command `do` is not supported yet\n"},
              });
    // The relax line "true" is no 1: the run is not relaxed; `-work NAME=DIR` puts files in DIR.
    InFolder here("compat-state-xsim-files");
    put("a.vhd", "");
    RecordingDriver driver;
    Captured cap;
    EXPECT_EQ(compat_xvhdl(Args{"-work", "Name=dir", "a.vhd"}, cap.console, driver), 0);
    std::vector<LibraryRow> rows;
    EXPECT_EQ(read_compat_library("dir/vexa-library.txt", rows), std::nullopt);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(get("dir/vexa-library.txt").substr(0, 21), "# Vexara library name");
    auto snapshot = read_snapshot("top=work.tb\nrelax=true\n");
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->relax);
    // `parse_library_ref` of a plain name: the folder is the lower-case name under xsim.dir.
    EXPECT_EQ(parse_library_spec("MyLib").record, "xsim.dir/mylib/vexa-library.txt");
}

}  // namespace
}  // namespace vexa::cli
