#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cli/tests/compat_folder.h"
#include "cli/compat/nvc.h"
#include "cli/compat/store.h"
#include "vhdl-syntax/diag.h"
#include "cli/tests/captured_console.h"
#include "cli/tests/recording_driver.h"

namespace vexa::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using testing::InFolder;

using testing::get;

Args head(std::string_view std, std::string_view cache) {
    Args out = {"--std", std::string(std)};
    if (kStorePassesCache) {
        out.push_back("--cache");
        out.push_back(std::string(cache));
    }
    out.push_back("--no-summary");
    out.push_back("--compat");
    out.push_back("--no-stored-warnings");
    out.push_back("--cache-any-rules");
    return out;
}

TEST(CompatNvc, CommandLines) {
    InFolder here("compat-nvc");
    std::ofstream("a.vhd") << "";
    std::ofstream("b.vhd") << "";
    const Args analysed = {"--work", "work", "a.vhd", "b.vhd"};
    struct Case {
        Args args;
        int code;
        std::string err;
        std::vector<Args> calls;  // the driver's argument lists after the store's head
    };
    auto analyse = [&](std::string_view std, Args extra = {}) {
        Args a = head(std, "work/vexa-library.cache");
        a.insert(a.end(), extra.begin(), extra.end());
        a.insert(a.end(), analysed.begin(), analysed.end());
        a.push_back("--analyze-only");
        return a;
    };
    auto run = [&](Args tail) {
        Args a = head("08", "work/vexa-library.cache");
        a.insert(a.end(), analysed.begin(), analysed.end());
        a.insert(a.end(), tail.begin(), tail.end());
        return a;
    };
    const std::vector<Case> cases = {
        {{}, 2, "nvc: nothing to do (-a, -e or -r)\n", {}},
        {{"--std=08"}, 2, "nvc: nothing to do (-a, -e or -r)\n", {}},
        {{"--std=08", "-a", "a.vhd", "b.vhd", "-e", "top", "-r"}, 0, "", {analyse("08"), run({"--top", "work.top"})}},
        {{"-a", "a.vhd", "b.vhd", "--std=93"}, 0, "", {analyse("93")}},
        {{"-a", "-DFOO", "-DW=8", "--relaxed", "--psl", "--no-save", "a.vhd", "b.vhd"},
         0,
         "",
         {[&] {
             Args mid;
             for (const syntax::RuleInfo& info : syntax::rule_table())
                 if (info.lowerable) mid.insert(mid.end(), {"--warn", std::string(info.name)});
             mid.insert(mid.end(), {"-DFOO=1", "-DW=8", "--psl"});
             return analyse("08", mid);
         }()}},
        {{"-e", "top", "-r", "--stop-time=1us"}, 0, "", {}},
        {{"-e", "Top-RTL"}, 0, "", {}},
        {{"-e", "-g", "N=4", "-gM=a=b", "lib.top"}, 0, "", {}},
        {{"-r", "top", "--wave"}, 0, "nvc: note: --wave is written in Vexara's waveform format (--format=vcd for VCD)\n", {}},
        {{"-r", "top", "--wave=w.zvw", "--format=vcd"}, 0, "", {}},
        {{"-r", "top", "--format=vcd"}, 0, "", {}},
        {{"-r", "top", "--format=vcd", "--wave=w.vcd"}, 0, "", {}},
        {{"-r", "top", "--wave=w.vcd"}, 0, "", {}},
        {{"-r", "top", "--exit-severity=Error", "--ieee-warnings=off", "later"}, 0, "", {}},
        {{"-r", "--exit-severity=bad", "top"}, 2, "nvc: unknown --exit-severity `bad`\n", {}},
        {{"-r", "--load=plugin.dll"}, 2, "nvc: VHPI plugins are not supported yet\n", {}},
        {{"-e", "-gN"}, 2, "nvc: bad generic `N` (-gNAME=VALUE)\n", {}},
        {{"-e"}, 2, "nvc: no unit to elaborate\n", {}},
        {{"--map=ext"}, 2, "nvc: --map takes NAME:PATH\n", {}},
        {{"-L"}, 2, "nvc: -L needs a path\n", {}},
        {{"--std=2007"}, 2, "nvc: unknown --std value `2007`\n", {}},
        {{"--make"}, 2, "nvc: the command `--make` is not supported yet\n", {}},
        {{"top"}, 2, "nvc: unknown option `top`\n", {}},
        {{"-a", "--bad"}, 2, "nvc: unknown analysis option `--bad`\n", {}},
        {{"-e", "--bad"}, 2, "nvc: unknown elaboration option `--bad`\n", {}},
        {{"-r", "--bad"}, 2, "nvc: unknown run option `--bad`\n", {}},
    };
    // The run commands' own tails, in the order of the cases above that run without analysing.
    const std::vector<Args> run_tails = {
        {"--top", "work.top", "--stop-time", "1us"},
        {"--top", "work.top(rtl)", "--elaborate-only"},
        {"--top", "lib.top", "-gN=4", "-gM=a=b", "--elaborate-only"},
        {"--top", "work.top", "--wave", "wave.zvw"},
        {"--top", "work.top", "--vcd", "w.zvw"},
        {"--top", "work.top", "--vcd", "wave.vcd"},
        {"--top", "work.top", "--vcd", "w.vcd"},
        {"--top", "work.top", "--wave", "w.vcd"},
        {"--top", "work.top", "--ieee-warnings", "off", "--stop-level", "error"},
    };
    size_t next_tail = 0;
    for (const Case& c : cases) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_nvc(c.args, cap.console, driver), c.code) << fmt::format("{}", fmt::join(c.args, " "));
        EXPECT_EQ(cap.err(), c.err);
        if (!c.calls.empty()) {
            EXPECT_EQ(driver.calls, c.calls);
            ASSERT_EQ(write_library_record({"work", "work/vexa-library.txt"},
                                           std::vector<LibraryRow>{{(here.dir / "a.vhd").string(), 1, syntax::VhdlVersion::Vhdl2008},
                                                                   {(here.dir / "b.vhd").string(), 2, syntax::VhdlVersion::Vhdl2008}}),
                      std::nullopt);
        } else if (c.code == 0) {
            ASSERT_LT(next_tail, run_tails.size());
            EXPECT_EQ(driver.calls, std::vector<Args>{run(run_tails[next_tail++])}) << fmt::format("{}", fmt::join(c.args, " "));
        } else {
            EXPECT_TRUE(driver.calls.empty());
        }
    }
    EXPECT_EQ(next_tail, run_tails.size());
}

TEST(CompatNvc, InitAndWorkFolders) {
    InFolder here("compat-nvc-init");
    std::ofstream("x.vhd") << "";
    Captured cap;
    RecordingDriver driver;
    EXPECT_EQ(compat_nvc(Args{"--init"}, cap.console, driver), 0);
    EXPECT_EQ(get("work/vexa-library.txt"), "# Vexara library work\n");
    const std::string row = fmt::format("5\t08\t{}\n", (here.dir / "x.vhd").string());
    std::ofstream("work/vexa-library.txt", std::ios::app) << row;
    EXPECT_EQ(compat_nvc(Args{"--init"}, cap.console, driver), 0);
    EXPECT_EQ(get("work/vexa-library.txt"), "# Vexara library work\n" + row);
    EXPECT_EQ(compat_nvc(Args{"--work=Lib:out/lib", "-a", "x.vhd"}, cap.console, driver), 0);
    EXPECT_TRUE(get("out/lib/vexa-library.txt").starts_with("# Vexara library lib\n"));
    EXPECT_EQ(compat_nvc(Args{"--work=c:x", "--init"}, cap.console, driver), 0);
    EXPECT_TRUE(fs::exists("c:x/vexa-library.txt"));
    // A mapped library reaches the analysis.
    EXPECT_EQ(compat_nvc(Args{"--map=EXT:out/lib", "-a", "x.vhd"}, cap.console, driver), 0);
    EXPECT_NE(std::find(driver.calls.back().begin(), driver.calls.back().end(), "ext"), driver.calls.back().end());
    EXPECT_EQ(cap.err(), "");
}

}  // namespace
}  // namespace vexa::cli
