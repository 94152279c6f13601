#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cli/compat/store.h"
#include "cli/compat/xsim.h"
#include "cli/tests/captured_console.h"
#include "cli/tests/compat_args.h"
#include "cli/tests/compat_folder.h"
#include "cli/tests/recording_driver.h"
#include "vhdl-syntax/diag.h"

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

TEST(CompatXsim, LibrarySpecsAndCommonOptions) {
    EXPECT_EQ(parse_library_spec("work").record, "xsim.dir/work/vexa-library.txt");
    EXPECT_EQ(parse_library_spec("MyLib").name, "mylib");
    EXPECT_EQ(parse_library_spec("MyLib").record, "xsim.dir/mylib/vexa-library.txt");
    EXPECT_EQ(parse_library_spec("MyLib=../libs/MyLib").name, "mylib");
    EXPECT_EQ(parse_library_spec("MyLib=../libs/MyLib").record, "../libs/MyLib/vexa-library.txt");
    EXPECT_EQ(parse_library_spec("a=").record, "vexa-library.txt");
    struct Case {
        Args args;
        std::string error;  // empty: every argument is taken
        VhdlVersion version = VhdlVersion::Vhdl1993;
        std::vector<std::pair<std::string, std::string>> defines = {};
        bool relax = false;
        std::vector<std::string> records = {};
        size_t not_common = 0;  // arguments left to the front end
    };
    const std::vector<Case> cases = {
        {{"--2008", "-93_mode"}, "", VhdlVersion::Vhdl1993},
        {{"-vhdl2019"}, "", VhdlVersion::Vhdl2019},
        {{"--vhdl2008", "-relax"}, "", VhdlVersion::Vhdl2008, {}, true},
        {{"-d", "SIM", "--define", "A=B=C", "-define", "E="}, "", VhdlVersion::Vhdl1993, {{"SIM", "1"}, {"A", "B=C"}, {"E", ""}}},
        {{"-d"}, "-d needs NAME=VALUE"},
        {{"-L", "a=x", "--lib", "a=y", "-lib", "b"},
         "", VhdlVersion::Vhdl1993, {}, false, {"x/vexa-library.txt", "y/vexa-library.txt", "xsim.dir/b/vexa-library.txt"}},
        {{"-L"}, "-L needs a library"},
        {{"-log"}, ""},
        {{"-log", "x.log", "-i", "inc", "--encryptdumps", "k", "-incr", "--nolog"}, ""},
        {{"--driver_display_limit", "5"}, "", VhdlVersion::Vhdl1993, {}, false, {}, 1},
        {{"-2008x", "--help"}, "", VhdlVersion::Vhdl1993, {}, false, {}, 2},
    };
    for (const Case& c : cases) {
        CommonOptionState state;
        std::string error;
        size_t not_common = 0;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const CommonOptionResult r = classify_common_option(c.args, i, state);
            if (r.kind == CommonOptionResult::Kind::Error) {
                error = r.message;
                break;
            }
            not_common += r.kind == CommonOptionResult::Kind::NotCommon;
        }
        const std::string what = fmt::format("{}", c.args);
        EXPECT_EQ(error, c.error) << what;
        EXPECT_EQ(state.version, c.version) << what;
        EXPECT_EQ(state.options.defines, c.defines) << what;
        EXPECT_EQ(state.options.relax, c.relax) << what;
        EXPECT_FALSE(state.options.psl) << what;
        std::vector<std::string> records;
        for (const CompatLibrary& l : state.libraries) records.push_back(l.record);
        EXPECT_EQ(records, c.records) << what;
        EXPECT_EQ(not_common, c.not_common) << what;
    }
}

TEST(CompatXsim, ProjectFiles) {
    InFolder here("compat-xsim-prj");
    fs::create_directories("proj/src");
    put("proj/src/a.vhd", "");
    put("here.vhd", "");
    fs::create_directories("proj/src2");
    put("proj/here.vhd", "");
    struct Case {
        std::string text;
        std::string error;
        std::vector<PrjEntry> entries = {};
    };
    const auto entry = [](std::string lib, VhdlVersion v, std::vector<std::string> files) {
        return PrjEntry{std::move(lib), v, std::move(files)};
    };
    const std::vector<Case> cases = {
        {"vhdl2008 XIL_DefaultLib \"src/a.vhd\" \"b.vhd\" # two files\n", "",
         {entry("xil_defaultlib", VhdlVersion::Vhdl2008, {"proj/src/a.vhd", "b.vhd"})}},
        {"# only a comment\nnosort\n\n// another\n", "", {}},
        {"vhdl work here.vhd // gone.vhd\n", "", {entry("work", VhdlVersion::Vhdl2008, {"here.vhd"})}},
        {"VHDL work a.vhd\n", "proj/p.prj: unknown line kind `VHDL`"},
        {"vhdl\n", "proj/p.prj: `vhdl` has no library"},
        {"vhdl work\r\nvhdl2019 l2 here.vhd\r\n", "",
         {entry("work", VhdlVersion::Vhdl2008, {}), entry("l2", VhdlVersion::Vhdl2019, {"here.vhd"})}},
        {"vhdl work a.vhd\nverilog work b.v\n", "proj/p.prj: Verilog is not supported yet"},
        {"sv work b.sv\n", "proj/p.prj: Verilog is not supported yet"},
    };
    for (const Case& c : cases) {
        put("proj/p.prj", c.text);
        auto entries = read_prj_file("proj/p.prj", VhdlVersion::Vhdl2008);
        if (!c.error.empty()) {
            ASSERT_FALSE(entries.has_value()) << c.text;
            EXPECT_EQ(entries.error(), c.error) << c.text;
            continue;
        }
        ASSERT_TRUE(entries.has_value()) << c.text << entries.error();
        ASSERT_EQ(entries->size(), c.entries.size()) << c.text;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ((*entries)[i].library, c.entries[i].library) << c.text;
            EXPECT_EQ((*entries)[i].version, c.entries[i].version) << c.text;
            EXPECT_EQ((*entries)[i].files, c.entries[i].files) << c.text;
        }
    }
    EXPECT_EQ(read_prj_file("nope.prj", VhdlVersion::Vhdl1993).error(), "cannot read nope.prj: No such file or directory");
}

// The store and the recording driver the front-end tests run on.
struct XsimFolder {
    InFolder here;
    explicit XsimFolder(std::string_view name) : here(name) {
        for (const char* f : {"a.vhd", "b.vhd", "tb.vhd"}) put(f, "");
    }
};

struct LineCase {
    Args args;
    int code;
    std::string err;
    std::vector<Args> calls;
    std::string out = {};
};

template <class Run>
void run_line_cases(std::string_view folder, const std::vector<LineCase>& cases, Run run, int driver_code = 0) {
    for (const LineCase& c : cases) {
        XsimFolder here(folder);
        put("p.prj", "vhdl2008 lib1 a.vhd\n");
        put("bad.prj", "vhdl work a.vhd\nverilog work x.v\n");
        Captured cap;
        RecordingDriver driver;
        driver.code = driver_code;
        const std::string what = fmt::format("{}", c.args);
        EXPECT_EQ(run(c.args, cap.console, driver), c.code) << what;
        EXPECT_EQ(cap.err(), c.err) << what;
        EXPECT_EQ(cap.out(), c.out) << what;
        EXPECT_EQ(driver.calls, c.calls) << what;
    }
}

TEST(CompatXsim, Xvhdl) {
    const std::string work = "xsim.dir/work/vexa-library.txt";
    const std::string lib1 = "xsim.dir/lib1/vexa-library.txt";
    const Args warns = [] {
        Args a;
        for (const syntax::RuleInfo& info : syntax::rule_table())
            if (info.lowerable) a.insert(a.end(), {"--warn", std::string(info.name)});
        return a;
    }();
    run_line_cases("compat-xvhdl",
                   {
                       {{"a.vhd"}, 0, "", {cat(store_head("93", work), {"--work", "work", "a.vhd", "--analyze-only"})}},
                       {{"--2008", "-work", "Lib1", "a.vhd", "b.vhd"}, 0, "",
                        {cat(store_head("08", lib1), {"--work", "lib1", "a.vhd", "b.vhd", "--analyze-only"})}},
                       {{"-work", "mylib=out/mylib", "a.vhd"}, 0, "",
                        {cat(store_head("93", "out/mylib/vexa-library.txt"), {"--work", "mylib", "a.vhd", "--analyze-only"})}},
                       // Project lines come first, whatever the order on the command line.
                       {{"a.vhd", "-prj", "p.prj", "-relax", "-d", "X"}, 0, "",
                        {cat(cat(store_head("08", lib1), cat(warns, {"-DX=1"})), {"--work", "lib1", "a.vhd", "--analyze-only"}),
                         // The second run sees the library the first one made.
                         cat(cat(store_head("08", work), cat(warns, {"-DX=1"})),
                             {"--work", "lib1", "a.vhd", "--work", "work", "--file-std", "93", "a.vhd", "--analyze-only"})}},
                       {{"--help", "-L"}, 0, "", {}, "xvhdl [--2008] [-work LIB[=DIR]] [-prj FILE] FILE...\n"},
                       {{"-version", "a.vhd"}, 0, "", {}, "xvhdl (Vexara 0.8.0)\n"},
                       {{"-L", "--help"}, 2, "xvhdl: no files to analyze\n", {}},
                       {{}, 2, "xvhdl: no files to analyze\n", {}},
                       {{"-x", "a.vhd"}, 2, "xvhdl: unknown option `-x`\n", {}},
                       {{"-f", "list.f"}, 2, "xvhdl: -f files are not supported yet\n", {}},
                       {{"a.vhd", "-prj"}, 2, "xvhdl: -prj needs a file\n", {}},
                       {{"a.vhd", "-work"}, 2, "xvhdl: -work needs a library\n", {}},
                       {{"a.vhd", "-d"}, 2, "xvhdl: -d needs NAME=VALUE\n", {}},
                       {{"a.vhd", "-prj", "p.prj", "-prj", "bad.prj"}, 2, "xvhdl: bad.prj: Verilog is not supported yet\n", {}},
                       {{"-prj", "missing.prj"}, 2, "xvhdl: cannot read missing.prj: No such file or directory\n", {}},
                       {{"missing.vhd"}, 1, "error: cannot find missing.vhd\n", {}},
                   },
                   [](const Args& a, const Console& c, RecordingDriver& d) { return compat_xvhdl(a, c, d); });
}

TEST(CompatXsim, AnalysisStopsAtTheFirstFailingGroup) {
    XsimFolder here("compat-xsim-groups");
    struct FailSecond final : NestedDriver {
        int calls = 0;
        int run(std::span<const std::string>, const Console&) override { return ++calls == 2 ? 3 : 0; }
    } driver;
    const std::vector<SourceGroup> groups = {{parse_library_spec("l1"), VhdlVersion::Vhdl1993, {"a.vhd"}},
                                             {parse_library_spec("l2"), VhdlVersion::Vhdl1993, {"b.vhd"}},
                                             {parse_library_spec("l3"), VhdlVersion::Vhdl1993, {"tb.vhd"}}};
    Captured cap;
    EXPECT_EQ(analyze_source_groups(groups, {}, {}, cap.console, driver), 3);
    EXPECT_EQ(driver.calls, 2);
    std::vector<LibraryRow> rows;
    EXPECT_EQ(read_compat_library("xsim.dir/l1/vexa-library.txt", rows), std::nullopt);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_FALSE(fs::exists("xsim.dir/l2/vexa-library.txt"));
    EXPECT_FALSE(fs::exists("xsim.dir/l3"));
    // A library given with -L and found in xsim.dir is listed once, under the given name.
    const std::vector<CompatLibrary> given = {{"mine", "xsim.dir/l1/vexa-library.txt"}};
    const std::vector<CompatLibrary> visible = visible_xsim_libraries(given);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].name, "mine");
}

// A work library with tb.vhd, as xvhdl leaves it.
void analysed_tb() {
    ASSERT_EQ(write_library_record(parse_library_spec("work"),
                                   std::vector<LibraryRow>{{fs::absolute("tb.vhd").string(), 1, VhdlVersion::Vhdl2008}}),
              std::nullopt);
}

Args tb_run(Args tail) {
    return cat(cat(store_head("08", "xsim.dir/work/vexa-library.txt"), {"--work", "work", "tb.vhd", "--top", "work.tb"}),
               tail);
}

TEST(CompatXsim, Xelab) {
    struct Case {
        Args args;
        int code;
        std::string err;
        std::vector<Args> calls;
        std::string snapshot;  // the snapshot folder and its text, when one is written
        std::string text = {};
    };
    const std::vector<Case> cases = {
        {{"work.tb"}, 0, "", {tb_run({"--elaborate-only"})}, "xsim.dir/tb", "top=work.tb\nrelax=0\n"},
        {{"TB"}, 0, "", {tb_run({"--elaborate-only"})}, "xsim.dir/tb", "top=work.tb\nrelax=0\n"},
        {{"work.tb", "-s", "Sim1", "-debug", "typical", "-O2"}, 0, "", {tb_run({"--elaborate-only"})}, "xsim.dir/Sim1",
         "top=work.tb\nrelax=0\n"},
        {{"-generic_top", "\"WIDTH = 8\"", "-L", "lib1=libs/lib1", "work.tb"},
         0,
         "",
         {tb_run({"-gWIDTH=8", "--elaborate-only"})},
         "xsim.dir/tb",
         "top=work.tb\nrelax=0\ngeneric WIDTH=8\nlib lib1=libs/lib1\n"},
        {{"work.tb", "-R"}, 1, "", {tb_run({"--elaborate-only"}), tb_run({})}, "xsim.dir/tb", "top=work.tb\nrelax=0\n"},
        {{"-version"}, 0, "", {}, ""},
        {{"a", "b"}, 2, "xelab: only one top unit is supported yet\n", {}, ""},
        {{"a", "-top", "b"}, 2, "xelab: only one top unit is supported yet\n", {}, ""},
        {{}, 2, "xelab: a top unit is needed (xelab LIB.TOP)\n", {}, ""},
        {{"work.tb", "-generic_top", "WIDTH"}, 2, "xelab: bad -generic_top `WIDTH` (NAME=VALUE)\n", {}, ""},
        {{"work.tb", "-dll"}, 2, "xelab: -dll is not supported yet\n", {}, ""},
        {{"work.tb", "-zz"}, 2, "xelab: unknown option `-zz`\n", {}, ""},
        // A snapshot name becomes a folder under xsim.dir: a path would write outside it.
        {{"work.tb", "-s", "../x"}, 2, "xelab: a snapshot name is a plain name, not a path: `../x`\n", {}, ""},
        {{"work.tb", "-s", "a/b"}, 2, "xelab: a snapshot name is a plain name, not a path: `a/b`\n", {}, ""},
        {{"work.tb", "-s", "a\\b"}, 2, "xelab: a snapshot name is a plain name, not a path: `a\\b`\n", {}, ""},
        {{"work.tb", "-s", ".."}, 2, "xelab: a snapshot name is a plain name, not a path: `..`\n", {}, ""},
        {{"work..", "-s", "."}, 2, "xelab: a snapshot name is a plain name, not a path: `.`\n", {}, ""},
    };
    for (const Case& c : cases) {
        XsimFolder here("compat-xelab");
        analysed_tb();
        Captured cap;
        RecordingDriver driver;
        // The -R run after the check fails, as the testbench does.
        struct SecondFails final : NestedDriver {
            RecordingDriver& inner;
            explicit SecondFails(RecordingDriver& d) : inner(d) {}
            int run(std::span<const std::string> args, const Console& console) override {
                return inner.run(args, console) + (inner.calls.size() == 2 ? 1 : 0);
            }
        } runs(driver);
        const std::string what = fmt::format("{}", c.args);
        EXPECT_EQ(compat_xelab(c.args, cap.console, runs), c.code) << what;
        EXPECT_EQ(cap.err(), c.err) << what;
        EXPECT_EQ(driver.calls, c.calls) << what;
        if (!c.snapshot.empty()) {
            EXPECT_EQ(get(fs::path(c.snapshot) / "vexa-snapshot.txt"), c.text) << what;
        } else {
            EXPECT_FALSE(fs::exists("x")) << what;
            EXPECT_FALSE(fs::exists("xsim.dir/tb")) << what;
        }
    }
    // A design that fails to elaborate leaves the older snapshot as it was.
    XsimFolder here("compat-xelab-fails");
    analysed_tb();
    fs::create_directories("xsim.dir/tb");
    put("xsim.dir/tb/vexa-snapshot.txt", "top=work.old\n");
    Captured cap;
    RecordingDriver driver;
    driver.code = 1;
    EXPECT_EQ(compat_xelab(Args{"work.tb"}, cap.console, driver), 1);
    EXPECT_EQ(get("xsim.dir/tb/vexa-snapshot.txt"), "top=work.old\n");
}

TEST(CompatXsim, Snapshots) {
    struct Case {
        std::string text;
        std::string error;
        std::string top = {};
        bool relax = false;
        std::vector<std::pair<std::string, std::string>> generics = {};
        std::vector<std::string> libraries = {};  // name:record
    };
    const std::vector<Case> cases = {
        {"top=work.tb\nrelax=1\ngeneric W=8\nlib Lib1=/l/lib1\n", "", "work.tb", true, {{"W", "8"}},
         {"lib1:/l/lib1/vexa-library.txt"}},
        {"relax=true\n\nxyz\ntop=a.b\r\ngeneric NOEQ\ngeneric A==\nlib e=\n", "", "a.b", false, {{"A", "="}},
         {"e:vexa-library.txt"}},
        {"top=x\ntop=y\nrelax=1\nrelax=0\n", "", "y"},
        {"relax=1\ngeneric A=1\n", "the snapshot has no top"},
        {"to\n", "the snapshot has no top"},
    };
    for (const Case& c : cases) {
        auto s = read_snapshot(c.text);
        if (!c.error.empty()) {
            ASSERT_FALSE(s.has_value()) << c.text;
            EXPECT_EQ(s.error(), c.error);
            continue;
        }
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(s->top, c.top) << c.text;
        EXPECT_EQ(s->relax, c.relax) << c.text;
        EXPECT_EQ(s->generics, c.generics) << c.text;
        std::vector<std::string> libs;
        for (const CompatLibrary& l : s->libraries) libs.push_back(l.name + ":" + l.record);
        EXPECT_EQ(libs, c.libraries) << c.text;
    }
    // Written and read back; a write cut short leaves the old snapshot and no other file.
    InFolder here("compat-snapshot");
    Snapshot s{"work.tb", true, {{"W", std::string(100, '8')}}, {{"Lib1", "libs/lib1/vexa-library.txt"}}};
    ASSERT_EQ(write_snapshot("xsim.dir/snap", s), std::nullopt);
    auto back = read_snapshot(get("xsim.dir/snap/vexa-snapshot.txt"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->top, "work.tb");
    EXPECT_TRUE(back->relax);
    EXPECT_EQ(back->generics, s.generics);
    ASSERT_EQ(back->libraries.size(), 1u);
    EXPECT_EQ(back->libraries[0].name, "lib1");
    const std::string before = get("xsim.dir/snap/vexa-snapshot.txt");
    s.top = "work.other";
    const std::optional<std::string> error =
        testing::under_size_limit(64, [&] { return write_snapshot("xsim.dir/snap", s); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "cannot write the snapshot: File too large");
    EXPECT_EQ(get("xsim.dir/snap/vexa-snapshot.txt"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator("xsim.dir/snap"), fs::directory_iterator()), 1);
    put("file", "");
    EXPECT_TRUE(write_snapshot("file/snap", s)->starts_with("cannot create file/snap: "));
}

struct XsimCase {
    Args args;
    std::string input;  // standard input
    int code;           // the driver's runs give 1
    std::vector<Args> tails;
    std::string err = {};
    std::string out = {};
};

void run_xsim_cases(const std::vector<XsimCase>& cases) {
    for (const XsimCase& c : cases) {
        XsimFolder here("compat-xsim");
        analysed_tb();
        fs::create_directories("xsim.dir/tb");
        put("xsim.dir/tb/vexa-snapshot.txt", "top=work.tb\nrelax=0\n");
        fs::create_directories("xsim.dir/notop");
        put("xsim.dir/notop/vexa-snapshot.txt", "relax=1\n");
        put("a.tcl", "set v 1\nrun\n");
        put("b.tcl", "puts $v\nquit\n");
        std::FILE* in = std::tmpfile();
        std::fputs(c.input.c_str(), in);
        std::rewind(in);
        Captured cap;
        RecordingDriver driver;
        driver.code = 1;
        const std::string what = fmt::format("{} {}", c.args, c.input);
        EXPECT_EQ(compat_xsim(c.args, cap.console, driver, in), c.code) << what;
        std::fclose(in);
        std::vector<Args> want;
        for (const Args& tail : c.tails) want.push_back(tb_run(tail));
        EXPECT_EQ(driver.calls, want) << what;
        EXPECT_EQ(cap.err(), c.err) << what;
        EXPECT_EQ(cap.out(), c.out) << what;
    }
}

constexpr const char* kDefaultRun = "xsim: note: run without a time runs 1000 ns\n";

TEST(CompatXsim, XsimAndItsScripts) {
    const auto t = [](const char* fs) { return Args{"--stop-time", fs}; };
    const Args elaborate = {"--elaborate-only"};
    run_xsim_cases({
        {{"tb", "-R"}, "", 1, {{}}},
        {{"tb", "-tclbatch", "missing.tcl", "-R"}, "", 1, {{}}},
        {{"tb", "-tclbatch", "a.tcl", "-tclbatch", "b.tcl"}, "", 1, {t("1000000000fs")}, kDefaultRun, "1\n"},
        {{"tb", "-tclbatch", "missing.tcl"}, "", 2, {}, "xsim: cannot read missing.tcl: No such file or directory\n"},
        {{"tb"}, "", 1, {elaborate}},
        {{"tb"}, "run 20 ns\nquit\n", 1, {t("20000000fs")}},
        {{"tb"}, "run\nrun\n", 1, {t("2000000000fs")}, std::string(kDefaultRun) + kDefaultRun},
        {{"tb"}, "run all; run -all", 1, {{}}},
        {{"tb"}, "run 5 ns; log_vcd; open_vcd w.vcd; run 5 ns", 1, {t("5000000fs")},
         "xsim: note: the design already ran; `restart` first to run it again (ignored)\n"},
        {{"tb"}, "open_vcd w.vcd; log_vcd; run 5 ns", 1, {cat(t("5000000fs"), {"--vcd", "w.vcd"})}},
        {{"tb"}, "log_vcd; open_vcd; run 5 ns; restart; open_vcd x.vcd; run 1 ns", 1,
         {cat(t("5000000fs"), {"--vcd", "dump.vcd"}), cat(t("1000000fs"), {"--vcd", "x.vcd"})}},
        {{"tb"}, "add_wave /tb/*; add_wave_divider d; run 1 ns", 1, {cat(t("1000000fs"), {"--wave", "xsim.zvw"})},
         "xsim: note: waveforms are recorded to xsim.zvw (Vexara's waveform format)\n"},
        {{"tb", "-wdb", "out/run.zvw"}, "add_wave x; run 1 ns", 1, {cat(t("1000000fs"), {"--wave", "out/run.zvw"})},
         "xsim: note: -wdb: out/run.zvw is written in Vexara's waveform format\n"},
        {{"tb", "-gui"}, "run 1 ns", 1, {t("1000000fs")}, "xsim: note: -gui: run in batch; open the waveform with vexaw\n"},
        {{"tb"}, "puts -nonewline hello", 1, {elaborate}, "", "hello\n"},
        {{"tb"}, "run 1 ns; quit -code 2", 2, {t("1000000fs")}},
        {{"tb"}, "quit -code 300", 255, {elaborate}},
        {{"tb"}, "quit -code -1", 255, {elaborate}},
        {{"tb"}, "exit", 1, {elaborate}},
        {{"tb"}, "vcd file w.vcd", 1, {elaborate}, "xsim: error: the command `vcd` is not supported yet\n"},
        {{"tb"}, "run 1 2 3", 1, {elaborate}, "xsim: error: run: unexpected arguments [\"1\", \"2\", \"3\"]\n"},
        {{"tb"}, "run -continue 1", 1, {elaborate}, "xsim: error: bad time `-continue 1`\n"},
        {{"tb"}, "current_scope /tb; set_property x y z; close_sim", 1, {elaborate}},
        {{"notop"}, "", 2, {}, "xsim: the snapshot has no top\n"},
        {{"nope"}, "", 2, {}, "xsim: snapshot `nope` not found (run xelab first)\n"},
        {{"../tb"}, "", 2, {}, "xsim: snapshot `../tb` not found (run xelab first)\n"},
        {{"-R"}, "", 2, {}, "xsim: a snapshot is needed (xsim SNAPSHOT)\n"},
        {{"-h"}, "", 2, {}, "xsim: unknown option `-h`\n"},
        {{"nope", "tb", "-wdb"}, "", 1, {elaborate}},
        {{"tb", "-version"}, "", 0, {}, "", "xsim (Vexara 0.8.0)\n"},
    });
}

}  // namespace
}  // namespace vexa::cli
