#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli/tests/compat_args.h"
#include "cli/tests/compat_folder.h"
#include "cli/compat/store.h"
#include "cli/tests/captured_console.h"
#include "cli/tests/recording_driver.h"

namespace vexa::cli {
namespace {

namespace fs = std::filesystem;
using syntax::VhdlVersion;
using testing::Args;
using testing::cat;
using testing::get;
using testing::InFolder;
using testing::put;
using testing::store_head;

std::vector<LibraryRow> rows_of(const std::string& record) {
    std::vector<LibraryRow> rows;
    EXPECT_EQ(read_compat_library(record, rows), std::nullopt);
    return rows;
}

TEST(CompatStoreRuns, AnalysisKeepsRowsOnlyWhenItSucceeds) {
    InFolder here("compat-analyze");
    const std::string d = here.dir.string();
    for (const char* f : {"a.vhd", "b.vhd", "c.vhd", "x.vhd"}) put(f, "");
    fs::create_directories("folder.vhd");
    const CompatLibrary work{"work", "work/vexa-library.txt"};
    const CompatLibrary lib1{"lib1", "lib1/vexa-library.txt"};
    const CompatLibrary work_elsewhere{"work", "other/vexa-library.txt"};
    ASSERT_EQ(write_library_record(lib1, std::vector<LibraryRow>{{d + "/x.vhd", 5, VhdlVersion::Vhdl2008},
                                                                 {d + "/gone.vhd", 6, VhdlVersion::Vhdl2008}}),
              std::nullopt);
    ASSERT_EQ(write_library_record(work_elsewhere, std::vector<LibraryRow>{{d + "/c.vhd", 1, VhdlVersion::Vhdl1993}}),
              std::nullopt);
    const std::vector<CompatLibrary> visible = {lib1, work_elsewhere};

    {  // Three new files: rising times, and the other visible libraries' sources before them.
        Captured cap;
        RecordingDriver driver;
        const Args files = {"a.vhd", "./b.vhd", "c.vhd"};
        ASSERT_EQ(analyze_pending(work, visible, files, VhdlVersion::Vhdl1993, {}, cap.console, driver), 0) << cap.err();
        EXPECT_EQ(cap.err(), "note: gone.vhd (library lib1) no longer exists; left out\n");
        ASSERT_EQ(driver.calls.size(), 1u);
        EXPECT_EQ(driver.calls[0], cat(store_head("08", work.record), {"--work", "lib1", "x.vhd", "--work", "work", "--file-std",
                                                                  "93", "a.vhd", "b.vhd", "c.vhd", "--analyze-only"}));
        std::vector<LibraryRow> rows = rows_of(work.record);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].path, d + "/a.vhd");
        EXPECT_EQ(rows[1].path, d + "/b.vhd");
        EXPECT_EQ(rows[1].time, rows[0].time + 1);
        EXPECT_EQ(rows[2].time, rows[0].time + 2);
        EXPECT_FALSE(fs::exists("work/vexa-library.pending"));
        EXPECT_EQ(rows_of(lib1.record).size(), 2u);  // the gone row stays
    }
    const std::vector<LibraryRow> kept = rows_of(work.record);
    const std::string kept_text = get(work.record);
    {  // Again with another version: the row keeps its time and place.
        Captured cap;
        RecordingDriver driver;
        ASSERT_EQ(analyze_pending(work, {}, Args{d + "/b.vhd"}, VhdlVersion::Vhdl2008, {}, cap.console, driver), 0);
        std::vector<LibraryRow> rows = rows_of(work.record);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1].time, kept[1].time);
        EXPECT_EQ(rows[1].version, VhdlVersion::Vhdl2008);
        ASSERT_EQ(write_library_record(work, kept), std::nullopt);
    }
    struct Failing {
        Args files;
        int driver_code;
        int want;
        std::string err;
        bool ran;
    };
    const std::vector<Failing> failing = {
        {{"a.vhd", "missing.vhd"}, 0, 1, "error: cannot find missing.vhd\n", false},
        {{"folder.vhd"}, 0, 1, "error: cannot find folder.vhd\n", false},
        {{"x.vhd"}, 1, 1, "", true},
        {{"x.vhd"}, 3, 3, "", true},
    };
    for (const Failing& f : failing) {
        Captured cap;
        RecordingDriver driver;
        driver.code = f.driver_code;
        EXPECT_EQ(analyze_pending(work, {}, f.files, VhdlVersion::Vhdl2008, {}, cap.console, driver), f.want);
        EXPECT_EQ(cap.err(), f.err);
        EXPECT_EQ(driver.calls.size(), f.ran ? 1u : 0u);
        EXPECT_EQ(get(work.record), kept_text);
        EXPECT_FALSE(fs::exists("work/vexa-library.pending"));
    }
    {  // A bad record of another library: exit 2, no pending file left.
        put("bad.txt", "nonsense\n");
        Captured cap;
        RecordingDriver driver;
        const std::vector<CompatLibrary> bad = {{"bad", "bad.txt"}};
        EXPECT_EQ(analyze_pending(work, bad, Args{"a.vhd"}, VhdlVersion::Vhdl2008, {}, cap.console, driver), 2);
        EXPECT_EQ(cap.err(), "error: bad.txt: bad line `nonsense`\n");
        EXPECT_TRUE(driver.calls.empty());
        EXPECT_FALSE(fs::exists("work/vexa-library.pending"));
    }
}

TEST(CompatStoreRuns, RunsFromTheStore) {
    InFolder here("compat-run");
    const std::string d = here.dir.string();
    put("a.vhd", "");
    put("b.vhd", "");
    const CompatLibrary work{"work", "work/vexa-library.txt"};
    const CompatLibrary ext{"ext", "ext/vexa-library.txt"};
    ASSERT_EQ(write_library_record(work, std::vector<LibraryRow>{{d + "/a.vhd", 1, VhdlVersion::Vhdl1993},
                                                                 {d + "/b.vhd", 4, VhdlVersion::Vhdl2008}}),
              std::nullopt);
    ASSERT_EQ(write_library_record(ext, std::vector<LibraryRow>{{d + "/gone.vhd", 2, VhdlVersion::Vhdl1993}}),
              std::nullopt);
    const std::vector<CompatLibrary> libs = {work, ext};
    const Args sources = {"--work", "work", "--file-std", "93", "a.vhd", "--file-std", "08", "b.vhd"};
    StoreRunSettings full;
    full.generics = {{"W", "8"}, {"N", ""}};
    full.stop_time = "250 ns";
    full.vcd = "w.vcd";
    full.wave = "w.vxw";
    full.ieee_warnings = false;
    full.stop_level = "error";
    full.exit_level = "warning";
    full.elaborate_only = true;
    struct Case {
        StoreRunSettings run;
        Args tail;
    };
    const std::vector<Case> cases = {
        {{}, {"--top", "tb"}},
        {full,
         {"--top", "tb", "--stop-time", "250ns", "--vcd", "w.vcd", "--wave", "w.vxw", "-gW=8", "-gN=", "--ieee-warnings",
          "off", "--stop-level", "error", "--exit-level", "warning", "--elaborate-only"}},
    };
    for (const Case& c : cases) {
        Captured cap;
        RecordingDriver driver;
        driver.code = 3;
        EXPECT_EQ(run_from_store(libs, ext, "tb", {}, c.run, cap.console, driver), 3);
        EXPECT_EQ(cap.err(), "note: gone.vhd (library ext) no longer exists; left out\n");
        ASSERT_EQ(driver.calls.size(), 1u);
        EXPECT_EQ(driver.calls[0], cat(cat(store_head("08", ext.record), sources), c.tail));
    }
    {  // Only deleted sources.
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(run_from_store(std::vector<CompatLibrary>{ext}, ext, "tb", {}, {}, cap.console, driver), 1);
        EXPECT_EQ(cap.err(), "note: gone.vhd (library ext) no longer exists; left out\n"
                             "error: no design units have been analyzed (the libraries are empty)\n");
        EXPECT_TRUE(driver.calls.empty());
    }

    // Pending runs: a time in femtoseconds, to the end (dropping the design's stop time), none.
    ToolSession session;
    session.design = LoadedDesign{libs, work, "tb", {}, {}};
    session.design->run.stop_time = "5 ns";
    session.vcd_path = "s.vcd";
    struct Pending {
        PendingRun request;
        bool loaded;
        std::optional<Args> tail;  // none: no run
    };
    const std::vector<Pending> pending = {
        {{PendingRun::Kind::ForTime, 1000000}, true, Args{"--top", "tb", "--stop-time", "1000000fs", "--vcd", "s.vcd"}},
        {{PendingRun::Kind::ToEnd, 0}, true, Args{"--top", "tb", "--vcd", "s.vcd"}},
        {{PendingRun::Kind::None, 0}, true, std::nullopt},
        {{PendingRun::Kind::ToEnd, 0}, false, std::nullopt},
    };
    for (const Pending& p : pending) {
        Captured cap;
        RecordingDriver driver;
        driver.code = 1;
        ToolSession s = session;
        if (!p.loaded) s.design.reset();
        s.exit_code = 7;
        s.pending = p.request;
        run_pending(s, cap.console, driver);
        EXPECT_EQ(s.pending.kind, PendingRun::Kind::None);
        if (p.tail) {
            ASSERT_EQ(driver.calls.size(), 1u);
            EXPECT_EQ(driver.calls[0], cat(cat(store_head("08", work.record), sources), *p.tail));
            EXPECT_EQ(s.exit_code, 1);
            EXPECT_TRUE(s.ran);
        } else {
            EXPECT_TRUE(driver.calls.empty());
            EXPECT_EQ(s.exit_code, 7);
            EXPECT_FALSE(s.ran);
        }
    }
}

}  // namespace
}  // namespace vexa::cli
