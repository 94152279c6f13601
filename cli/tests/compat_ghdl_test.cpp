#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli/tests/compat_folder.h"
#include "cli/compat/ghdl.h"
#include "cli/tests/captured_console.h"
#include "cli/tests/recording_driver.h"

namespace vexa::cli {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using testing::InFolder;

void put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

using testing::get;

// The arguments the elaboration commands hand the driver after the store's sources.
TEST(CompatGhdl, ElaborationCommandLines) {
    InFolder here("compat-ghdl-elab");
    put("a.vhd", "");
    ASSERT_EQ(write_library_record(ghdl_library_file(".", "work"),
                                   std::vector<LibraryRow>{{(here.dir / "a.vhd").string(), 1, syntax::VhdlVersion::Vhdl2008}}),
              std::nullopt);
    struct Case {
        Args args;
        int code;
        std::string err;
        Args tail;  // after the sources; empty when the driver is not called
    };
    const std::vector<Case> cases = {
        {{"-r", "tb"}, 0, "", {"--top", "work.tb"}},
        {{"--elab-run", "Lib.TB"}, 0, "", {"--top", "lib.tb"}},
        {{"-r", "Tb", "rtl"}, 0, "", {"--top", "work.tb(rtl)"}},
        {{"--elab-run", "-o", "tb.bin", "--coverage", "tb", "A"}, 0,
         "ghdl: note: -o tb.bin: nothing is written; the design runs from the library records\n"
         "ghdl: note: coverage is not collected by this build; the option is ignored\n",
         {"--top", "work.tb(a)"}},
        {{"-r", "tb", "rtl", "extra"}, 2, "ghdl: unexpected argument `extra`\n", {}},
        {{"-e", "tb"}, 0, "", {"--top", "work.tb", "--elaborate-only"}},
        {{"-m", "tb"}, 0, "", {"--top", "work.tb", "--elaborate-only"}},
        {{"-r", "tb", "--no-run"}, 0, "", {"--top", "work.tb", "--elaborate-only"}},
        {{"--std=08", "--work=Other", "-r", "tb"}, 2, "ghdl: unknown command `--std=08`\n", {}},
        {{"-r", "--std=08", "tb"}, 0, "", {"--top", "work.tb"}},
        {{"-r", "tb", "--std=08"}, 2, "ghdl: unknown option `--std=08`\n", {}},
        {{"-r", "tb", "-gW=8=9", "-g=1", "--stop-time=10 us", "--assert-level=FATAL", "--ieee-asserts=disable"},
         0,
         "",
         {"--top", "work.tb", "--stop-time", "10us", "-gW=8=9", "-g=1", "--ieee-warnings", "off", "--stop-level",
          "failure"}},
        {{"-r", "tb", "--assert-level=error", "--assert-level=none", "--ieee-asserts=enable"},
         0,
         "",
         {"--top", "work.tb", "--ieee-warnings", "on"}},
        {{"-r", "tb", "--wave=w.vxw", "--vcdgz=g"},
         0,
         "ghdl: note: --wave: w.vxw is written in Vexara's waveform format\n"
         "ghdl: note: --vcdgz=g: written as VCD to g.vcd\n",
         {"--top", "work.tb", "--vcd", "g.vcd", "--wave", "w.vxw"}},
        {{"-r", "tb", "--disp-tree", "--unbuffered", "--trace-signals", "--time-resolution=fs"}, 0, "", {"--top", "work.tb"}},
        {{"-r", "tb", "-gWIDTH"}, 2, "ghdl: bad generic `-gWIDTH` (-gNAME=VALUE)\n", {}},
        {{"-r", "tb", "--assert-level=loud"}, 2, "ghdl: unknown --assert-level `loud`\n", {}},
        {{"-r", "tb", "--bogus"}, 2, "ghdl: unknown option `--bogus`\n", {}},
        {{"-r"}, 2, "ghdl: no unit to elaborate\n", {}},
        {{"-r", "--std=2008", "tb"}, 2, "ghdl: unknown --std value `2008`\n", {}},
    };
    const Args head = kStorePassesCache
                          ? Args{"--std", "08", "--cache", "./work-vexa.cache", "--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "--work", "work", "a.vhd"}
                          : Args{"--std", "08", "--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "--work", "work", "a.vhd"};
    for (const Case& c : cases) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_ghdl(c.args, cap.console, driver), c.code) << c.args[0];
        EXPECT_EQ(cap.err(), c.err);
        if (c.tail.empty()) {
            EXPECT_TRUE(driver.calls.empty());
            continue;
        }
        ASSERT_EQ(driver.calls.size(), 1u);
        Args want = head;
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(driver.calls[0], want);
    }
}

// The command lines' second description, over the same code: the texts and edge cases it adds.
TEST(CompatGhdl, SecondTable) {
    InFolder here("compat-ghdl-second");
    put("a.vhd", "");
    put("b.vhd", "");
    ASSERT_EQ(write_library_record(ghdl_library_file(".", "work"),
                                   std::vector<LibraryRow>{{(here.dir / "a.vhd").string(), 1, syntax::VhdlVersion::Vhdl1993}}),
              std::nullopt);
    struct Case {
        Args args;
        int code;
        std::string err;
        std::optional<Args> tail;  // the end of the driver's one argument list
    };
    const std::vector<Case> cases = {
        {{"-a", "-x", "a.vhd"}, 2, "ghdl: unknown option `-x`\n", std::nullopt},
        {{"-a", "--std=08", "-frelaxed"}, 2, "ghdl: no files to analyze\n", std::nullopt},
        {{"-r", "Top"}, 0, "", Args{"--top", "work.top"}},
        {{"-r", "lib2.top"}, 0, "", Args{"--top", "lib2.top"}},
        {{"-r", "top", "--stop-time=10ns", "--vcd=w.vcd", "-gN=4"}, 0, "",
         Args{"--top", "work.top", "--stop-time", "10ns", "--vcd", "w.vcd", "-gN=4"}},
        {{"-r", "top", "--fst=w.fst"}, 0, "ghdl: note: --fst=w.fst: written as VCD to w.fst.vcd\n",
         Args{"--top", "work.top", "--vcd", "w.fst.vcd"}},
        {{"-r", "top", "--wave=w.ghw"}, 0, "ghdl: note: --wave: w.ghw is written in Vexara's waveform format\n",
         Args{"--top", "work.top", "--wave", "w.ghw"}},
        {{"-r", "top", "-g"}, 2, "ghdl: bad generic `-g` (-gNAME=VALUE)\n", std::nullopt},
        {{"-r", "-g", "top"}, 0, "", Args{"--top", "work.top"}},
        {{"-r", "top", "--assert-level=NONE"}, 2, "ghdl: unknown --assert-level `NONE`\n", std::nullopt},
    };
    for (const Case& c : cases) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_ghdl(c.args, cap.console, driver), c.code) << c.args[1];
        EXPECT_EQ(cap.err(), c.err);
        if (!c.tail) {
            EXPECT_TRUE(driver.calls.empty());
            continue;
        }
        ASSERT_EQ(driver.calls.size(), 1u);
        const Args& call = driver.calls[0];
        ASSERT_GE(call.size(), c.tail->size());
        EXPECT_EQ(Args(call.end() - std::ptrdiff_t(c.tail->size()), call.end()), *c.tail);
    }
    // --dir lists the current folder whatever follows it.
    fs::create_directories("x");
    put("x/other-vexa.lib", "");
    Captured cap;
    RecordingDriver driver;
    EXPECT_EQ(compat_ghdl(Args{"--dir", "--workdir=x"}, cap.console, driver), 0);
    EXPECT_EQ(cap.out(), "work: ./work-vexa.lib\n");
}

TEST(CompatGhdl, AnalysisCommands) {
    InFolder here("compat-ghdl-analysis");
    put("a.vhd", "");
    put("b.vhd", "");
    const std::string d = here.dir.string();
    {  // -i records without analysing; a repeated file keeps its first version.
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_ghdl(Args{"-i", "--std=08", "a.vhd", "b.vhd", "a.vhd"}, cap.console, driver), 0);
        EXPECT_EQ(compat_ghdl(Args{"-i", "a.vhd"}, cap.console, driver), 0);
        EXPECT_TRUE(driver.calls.empty());
        std::vector<LibraryRow> rows;
        ASSERT_EQ(read_compat_library("work-vexa.lib", rows), std::nullopt);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].path, d + "/a.vhd");
        EXPECT_EQ(rows[1].time, rows[0].time + 1);
        EXPECT_EQ(rows[0].version, syntax::VhdlVersion::Vhdl2008);
    }
    const std::string work_text = get("work-vexa.lib");
    {  // -s: checked in a private folder of $TMPDIR, left as it was; the work record unchanged.
        const fs::path tmp = here.dir / "tmp";
        fs::create_directories(tmp);
        const char* saved = std::getenv("TMPDIR");
        const std::string saved_text = saved ? saved : "";
        ::setenv("TMPDIR", tmp.c_str(), 1);
        for (int code : {1, 0}) {
            Captured cap;
            RecordingDriver driver;
            driver.code = code;
            EXPECT_EQ(compat_ghdl(Args{"-s", "--std=08", "b.vhd"}, cap.console, driver), code);
            ASSERT_EQ(driver.calls.size(), 1u);
            const Args& call = driver.calls[0];
            // The work library's own sources are left out: only the checked file is analysed.
            EXPECT_EQ(call.back(), "--analyze-only");
            EXPECT_EQ(call[call.size() - 2], "b.vhd");
            EXPECT_EQ(std::count(call.begin(), call.end(), "a.vhd"), 0);
            EXPECT_TRUE(fs::is_empty(tmp));
            EXPECT_EQ(get("work-vexa.lib"), work_text);
        }
        if (saved) {
            ::setenv("TMPDIR", saved_text.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    {  // -a with --work and --workdir, relax and psl, options after files.
        fs::create_directories("build");
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_ghdl(Args{"-a", "--workdir=build", "b.vhd", "--work=MyLib", "-frelaxed", "-fpsl", "-Wall", "-O2",
                                   "--ieee=synopsys", "-fexplicit", "-C", "-v", "-g", "--warn-no-vital"},
                              cap.console, driver),
                  0)
            << cap.err();
        EXPECT_TRUE(fs::exists("build/mylib-vexa.lib"));
        ASSERT_EQ(driver.calls.size(), 1u);
        const Args& call = driver.calls[0];
        EXPECT_NE(std::find(call.begin(), call.end(), "--psl"), call.end());
        EXPECT_NE(std::find(call.begin(), call.end(), "--warn"), call.end());
        EXPECT_EQ(call[call.size() - 2], "b.vhd");
        EXPECT_EQ(call[call.size() - 3], "mylib");
    }
    struct Refused {
        Args args;
        std::string err;
    };
    const std::vector<Refused> refused = {
        {{"-a", "--frob", "a.vhd"}, "ghdl: unknown option `--frob`\n"},
        {{"-i"}, "ghdl: no files to analyze\n"},
        {{"-s", "--std=7"}, "ghdl: unknown --std value `7`\n"},
        {{"--clean", "--std=x"}, "ghdl: unknown --std value `x`\n"},
        {{"--version", "x"}, "ghdl: unknown command `--version`\n"},
        {{}, "ghdl: a command is needed (-a, -e, -r, --elab-run, ...)\n"},
    };
    for (const Refused& r : refused) {
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_ghdl(r.args, cap.console, driver), 2);
        EXPECT_EQ(cap.err(), r.err);
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_EQ(get("work-vexa.lib"), work_text);
    }
    {  // --clean removes the record and its cache, nothing else.
        put("work-vexa.cache", "x");
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_ghdl(Args{"--remove", "ignored.vhd"}, cap.console, driver), 0);
        EXPECT_FALSE(fs::exists("work-vexa.lib"));
        EXPECT_FALSE(fs::exists("work-vexa.cache"));
        EXPECT_TRUE(fs::exists("a.vhd"));
    }
}

TEST(CompatGhdl, LibraryDiscovery) {
    InFolder here("compat-ghdl-libs");
    fs::create_directories("p1");
    fs::create_directories("p2");
    for (const char* f : {"z-vexa.lib", "ext-vexa.lib", "p1/Mixed-vexa.lib", "p1/other.lib", "p2/ext-vexa.lib", "x-vexa.LIB"})
        put(f, "");
    GhdlOptions options;
    options.search_dirs = {"p1", "missing", "p2", "."};
    std::vector<std::pair<std::string, std::string>> got;
    for (const CompatLibrary& l : ghdl_libraries(options)) got.emplace_back(l.name, l.record);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"work", "./work-vexa.lib"}, {"ext", "./ext-vexa.lib"},    {"z", "./z-vexa.lib"},
        {"Mixed", "p1/Mixed-vexa.lib"}, {"ext", "p2/ext-vexa.lib"},
    };
    EXPECT_EQ(got, want);
    Captured cap;
    RecordingDriver driver;
    EXPECT_EQ(compat_ghdl(Args{"--dir", "--workdir=p1"}, cap.console, driver), 0);
    EXPECT_EQ(cap.out(), "work: ./work-vexa.lib\next: ./ext-vexa.lib\nz: ./z-vexa.lib\n");
}

}  // namespace
}  // namespace vexa::cli
