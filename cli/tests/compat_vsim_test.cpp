#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cli/compat/store.h"
#include "cli/compat/vsim.h"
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

enum class Tool : uint8_t { Vlib, Vmap, Vdel, Vopt };

int run_tool(Tool tool, const Args& args, const Console& console) {
    switch (tool) {
        case Tool::Vlib: return compat_vlib(args, console);
        case Tool::Vmap: return compat_vmap(args, console);
        case Tool::Vdel: return compat_vdel(args, console);
        case Tool::Vopt: return compat_vopt(args, console);
    }
    return -1;
}

// One step of a sequence in one folder: the command, what it prints and returns, and what the
// folder then holds.
struct Step {
    Tool tool;
    Args args;
    int code;
    std::string out;
    std::string err;
    std::function<void()> check = {};
};

void run_steps(std::string_view folder, const std::vector<Step>& steps) {
    InFolder here(folder);
    for (const Step& s : steps) {
        Captured cap;
        const std::string what = fmt::format("{}", s.args);
        EXPECT_EQ(run_tool(s.tool, s.args, cap.console), s.code) << what;
        EXPECT_EQ(cap.out(), s.out) << what;
        EXPECT_EQ(cap.err(), s.err) << what;
        if (s.check) s.check();
    }
}

TEST(CompatVsim, LibraryCommands) {
    const auto holds = [](const char* path, std::string text) {
        return [=] { EXPECT_EQ(get(path), text) << path; };
    };
    const auto absent = [](const char* path) {
        return [=] { EXPECT_FALSE(fs::exists(path)) << path; };
    };
    run_steps("compat-vlib",
              {
                  {Tool::Vlib, {"work"}, 0, "", "", holds("work/vexa-library.txt", "# Vexara library work\n")},
                  {Tool::Vlib, {"work"}, 0, "", "", holds("work/vexa-library.txt", "# Vexara library work\n")},
                  {Tool::Vlib, {"Lib/MyLib"}, 0, "", "", holds("Lib/MyLib/vexa-library.txt", "# Vexara library mylib\n")},
                  {Tool::Vlib, {"a", "b"}, 0, "", "", [] {
                       EXPECT_FALSE(fs::exists("a"));
                       EXPECT_TRUE(fs::exists("b/vexa-library.txt"));
                   }},
                  {Tool::Vlib, {"-type", "directory"}, 2, "", "vlib: a library directory is needed\n"},
                  {Tool::Vlib, {}, 2, "", "vlib: a library directory is needed\n"},
                  {Tool::Vlib, {"-dirpath", "x"}, 0, "", "", holds("x/vexa-library.txt", "# Vexara library x\n")},
                  {Tool::Vlib, {"y", "-help"}, 0, "vlib [-type directory] DIR\n", "", absent("y")},
                  {Tool::Vlib, {"-bad", "z"}, 2, "", "vlib: unknown option `-bad`\n", absent("z")},
                  {Tool::Vlib, {"deep/"}, 0, "", "", holds("deep/vexa-library.txt", "# Vexara library deep\n")},
                  {Tool::Vlib, {".."}, 0, "", "", [] { EXPECT_EQ(get("../vexa-library.txt"), "# Vexara library \n"); fs::remove("../vexa-library.txt"); }},
              });
    run_steps("compat-vmap",
              {
                  {Tool::Vmap, {}, 0, "", ""},
                  {Tool::Vmap, {"MyLib"}, 0, "MyLib: mylib\n", ""},
                  {Tool::Vmap, {"-h"}, 0, "-h: -h\n", ""},
                  {Tool::Vmap, {"-del"}, 2, "", "vmap: vmap NAME DIR, vmap -del NAME, vmap NAME or vmap\n"},
                  {Tool::Vmap, {"a", "b", "c"}, 2, "", "vmap: vmap NAME DIR, vmap -del NAME, vmap NAME or vmap\n"},
                  {Tool::Vmap, {"-c", "Lib", "dir"}, 0, "", "", holds("vexa-libraries.ini", "[Library]\nlib = dir\n")},
                  {Tool::Vmap, {}, 0, "lib = ./dir\n", ""},
                  {Tool::Vmap, {"LIB"}, 0, "LIB: ./dir\n", ""},
                  {Tool::Vmap, {"-del", "lib"}, 0, "", "", holds("vexa-libraries.ini", "[Library]\n")},
                  {Tool::Vmap, {}, 0, "", ""},
              });
    const auto library = [](const char* folder) {
        return [=] {
            fs::create_directories(folder);
            put(fs::path(folder) / "vexa-library.txt", "# Vexara library x\n");
            put(fs::path(folder) / "vexa-library.cache", "c");
            put(fs::path(folder) / "a.vhd", "");
        };
    };
    const auto emptied = [](const char* folder) {
        return [=] {
            EXPECT_FALSE(fs::exists(fs::path(folder) / "vexa-library.txt")) << folder;
            EXPECT_FALSE(fs::exists(fs::path(folder) / "vexa-library.cache")) << folder;
            EXPECT_TRUE(fs::exists(fs::path(folder) / "a.vhd")) << folder;
        };
    };
    constexpr const char* kSingle = "vdel: deleting single design units is not supported yet (vdel -all)\n";
    run_steps("compat-vdel",
              {
                  {Tool::Vdel, {"-all"}, 0, "", ""},
                  {Tool::Vdel, {"-verbose"}, 2, "", kSingle, library("work")},
                  {Tool::Vdel, {"-all"}, 0, "", "", emptied("work")},
                  {Tool::Vmap, {"work", "elsewhere"}, 0, "", "", library("elsewhere")},
                  {Tool::Vdel, {"-all", "-verbose"}, 0, "", "", [=] {
                       emptied("elsewhere")();
                       library("mylib")();
                   }},
                  {Tool::Vdel, {"-lib", "mylib", "-all"}, 0, "", "", [=] {
                       emptied("mylib")();
                       EXPECT_FALSE(fs::exists("elsewhere/vexa-library.txt"));
                       library("mylib")();
                       library("elsewhere")();
                   }},
                  {Tool::Vdel, {"-lib", "mylib", "-all", "-lib"}, 0, "", "", [=] {
                       EXPECT_TRUE(fs::exists("mylib/vexa-library.txt"));
                       emptied("elsewhere")();
                   }},
                  {Tool::Vdel, {"tb"}, 2, "", kSingle},
                  {Tool::Vdel, {}, 2, "", kSingle},
                  {Tool::Vdel, {"-all", "tb"}, 2, "", kSingle, [] { EXPECT_TRUE(fs::exists("mylib/vexa-library.txt")); }},
                  {Tool::Vdel, {""}, 2, "", kSingle},
                  {Tool::Vdel, {"-x"}, 2, "", "vdel: unknown option `-x`\n"},
              });
}

TEST(CompatVsim, Vcom) {
    struct Case {
        Args args;
        int code;
        std::string err;
        Args call;  // the analysis after the store's head, or none
        std::string std = "02";
    };
    const Args warns = [] {
        Args a;
        for (const syntax::RuleInfo& info : syntax::rule_table())
            if (info.lowerable) a.insert(a.end(), {"--warn", std::string(info.name)});
        return a;
    }();
    const Args a_only = {"--work", "work", "a.vhd", "--analyze-only"};
    const Args a_b = {"--work", "work", "a.vhd", "b.vhd", "--analyze-only"};
    const std::vector<Case> cases = {
        {{"a.vhd"}, 0, "", a_only},
        {{"-2008", "-93", "a.vhd"}, 0, "", a_only, "93"},
        {{"-87", "a.vhd"}, 0, "", a_only, "93"},
        {{"-2019", "a.vhd"}, 0, "", a_only, "19"},
        {{"-f", "files.f"}, 0, "", a_b, "08"},
        {{"-F", "outer.f"}, 0, "", a_b, "08"},
        {{"-f"}, 2, "vcom: -f needs a file\n", {}},
        {{"-f", "missing.f"}, 2, "vcom: cannot read missing.f: No such file or directory\n", {}},
        // An argument file that names itself would be read without end.
        {{"-f", "self.f"}, 2, "vcom: -f files nest more than 16 deep at self.f (does it name itself?)\n", {}},
        {{"-f", "d3.f"}, 0, "", a_only},
        {{"-f", "d2.f"}, 2, "vcom: -f files nest more than 16 deep at d18.f (does it name itself?)\n", {}},
        {{"-O5", "-coverage", "+acc", "a.vhd"}, 0, "", a_only},
        {{"-cover", "bcs", "a.vhd"}, 1, "error: cannot find bcs\n", {}},
        {{"-relax", "a.vhd"}, 0, "", cat(warns, a_only)},
        {{"-permissive", "-psl", "a.vhd"}, 0, "", cat(cat(warns, {"--psl"}), a_only)},
        {{"-psl", "-nopsl", "a.vhd"}, 0, "", a_only},
        {{"-just", "a.vhd", "-s", "-l", "log.txt"}, 0, "", a_only},
        {{"-x", "a.vhd"}, 2, "vcom: unknown option `-x`\n", {}},
        {{"-", "a.vhd"}, 2, "vcom: unknown option `-`\n", {}},
        {{"-help", "a.vhd"}, 0, "", {}},
        {{"-work"}, 2, "vcom: -work needs a library\n", {}},
        {{"-pslfile", "p.psl", "a.vhd"}, 2, "vcom: PSL files are not supported yet\n", {}},
        {{"-quiet"}, 2, "vcom: no files to compile\n", {}},
        {{"-work", "MyLib", "a.vhd"}, 1, "vcom: error: library `mylib` not found (create it with vlib mylib)\n", {}},
    };
    for (const Case& c : cases) {
        InFolder here("compat-vcom");
        for (const char* f : {"a.vhd", "b.vhd"}) put(f, "");
        put("files.f", "-2008 // the version\na.vhd b.vhd\n");
        put("outer.f", "-f files.f\n");
        put("self.f", "-f self.f\n");
        for (int i = 1; i < 18; ++i) put(fmt::format("d{}.f", i), fmt::format("-f d{}.f", i + 1));
        put("d18.f", "a.vhd");
        ASSERT_EQ(compat_vlib(Args{"work"}, Captured().console), 0);
        Captured cap;
        RecordingDriver driver;
        EXPECT_EQ(compat_vcom(c.args, cap.console, driver), c.code) << fmt::format("{}", c.args);
        EXPECT_EQ(cap.err(), c.err) << fmt::format("{}", c.args);
        if (c.call.empty()) {
            EXPECT_TRUE(driver.calls.empty()) << fmt::format("{}", c.args);
        } else {
            ASSERT_EQ(driver.calls.size(), 1u) << fmt::format("{}", c.args);
            EXPECT_EQ(driver.calls[0], cat(store_head(c.std, "work/vexa-library.txt"), c.call));
        }
    }
    // Without a work library nothing is analysed or written.
    InFolder here("compat-vcom-nowork");
    put("a.vhd", "");
    Captured cap;
    RecordingDriver driver;
    EXPECT_EQ(compat_vcom(Args{"a.vhd"}, cap.console, driver), 1);
    EXPECT_EQ(cap.err(), "vcom: error: library `work` not found (create it with vlib work)\n");
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_FALSE(fs::exists("work"));
}

TEST(CompatVsim, SavedDesigns) {
    const auto holds = [](const char* path, std::string text) {
        return [=] { EXPECT_EQ(get(path), text) << path; };
    };
    const auto nothing_new = [] {
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(".")) n += e.is_regular_file();
        EXPECT_EQ(n, 0u);
    };
    const auto plain = [](std::string name) {
        return fmt::format("vopt: a design name is a plain name, not a path: `{}`\n", name);
    };
    run_steps("compat-vopt",
              {
                  {Tool::Vopt, {"tb", "-o", "x"}, 2, "",
                   "vopt: cannot write the design `x`: No such file or directory\n", nothing_new},
                  {Tool::Vopt, {"tb"}, 2, "", "vopt: vopt TOP -o NAME\n"},
                  {Tool::Vopt, {"-o", "x"}, 2, "", "vopt: vopt TOP -o NAME\n"},
                  {Tool::Vopt, {"tb", "-o"}, 2, "", "vopt: vopt TOP -o NAME\n"},
                  // A design name with a folder in it would be written outside the library.
                  {Tool::Vopt, {"tb", "-o", "../x"}, 2, "", plain("../x")},
                  {Tool::Vopt, {"tb", "-o", "a/b"}, 2, "", plain("a/b")},
                  {Tool::Vopt, {"tb", "-o", "a\\b"}, 2, "", plain("a\\b")},
                  {Tool::Vopt, {"tb", "-o", ".."}, 2, "", plain("..")},
                  {Tool::Vopt, {"tb", "-o", "."}, 2, "", plain("."), [=] {
                       nothing_new();
                       fs::create_directories("work");
                       fs::create_directories("mylib");
                   }},
                  {Tool::Vopt, {"tb", "-o", "opt1"}, 0, "", "", holds("work/vexa-opt-opt1.txt", "top=work.tb\n")},
                  {Tool::Vopt, {"TB", "-o", "Fast"}, 0, "", "", holds("work/vexa-opt-fast.txt", "top=work.tb\n")},
                  {Tool::Vopt, {"-work", "MyLib", "tb", "-o", "x"}, 0, "", "", holds("mylib/vexa-opt-x.txt", "top=MyLib.tb\n")},
                  {Tool::Vopt, {"-work", "MyLib", "lib2.tb", "-o", "y"}, 0, "", "", holds("mylib/vexa-opt-y.txt", "top=lib2.tb\n")},
                  {Tool::Vopt, {"tb", "-o", "g", "-gN=1", "-gM", "-GK=a=b", "+acc", "-L", "lib", "-unknown"}, 0, "", "",
                   holds("work/vexa-opt-g.txt", "top=work.tb\ngeneric N=1\ngeneric K=a=b\n")},
              });
    InFolder here("compat-saved");
    put("crlf.txt", "top=work.tb\r\ngeneric A=1\r\ngeneric B=2\r\ngeneric A=3\r\n");
    std::optional<SavedDesign> saved = read_saved_design("crlf.txt", {{"B", "9"}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->top, "work.tb");
    const Generics want = {{"B", "9"}, {"A", "1"}};
    EXPECT_EQ(saved->generics, want);
    EXPECT_FALSE(read_saved_design("missing.txt", {}));
    put("bad.txt", "top=\xff\n");
    EXPECT_FALSE(read_saved_design("bad.txt", {}));
    put("notop.txt", "generic A=1\n");
    ASSERT_TRUE(read_saved_design("notop.txt", {}));
    EXPECT_FALSE(read_saved_design("notop.txt", {})->top);
    EXPECT_EQ(vopt_design_path("lib/vexa-library.txt", "Opt"), "lib/vexa-opt-opt.txt");
}

// Written whole: a write cut short by a file-size limit leaves the old file and no other.
void expect_replaced_whole(const std::string& path, const std::function<std::optional<std::string>()>& write) {
    const std::string before = get(path);
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    const auto count = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
    const auto files = count();
    const std::optional<std::string> error = testing::under_size_limit(64, write);
    EXPECT_TRUE(error.has_value()) << path;
    EXPECT_EQ(get(path), before) << path;
    EXPECT_EQ(count(), files) << path;
}

TEST(CompatVsim, SavedDesignAndGuiFileListAreWrittenWhole) {
    InFolder here("compat-vsim-whole");
    fs::create_directories("work");
    put("work/vexa-opt-big.txt", "top=work.old\n");
    const std::string generic(200, 'x');
    expect_replaced_whole("work/vexa-opt-big.txt", [&]() -> std::optional<std::string> {
        Captured cap;
        if (compat_vopt(Args{"tb", "-o", "big", "-gW=" + generic}, cap.console) == 0) return std::nullopt;
        return cap.err();
    });
    std::vector<LibraryRow> rows;
    for (int i = 0; i < 20; ++i) rows.push_back({fmt::format("/src/a_long_file_name_{}.vhd", i), OrderTime(i), VhdlVersion::Vhdl2008});
    ASSERT_EQ(write_library_record({"work", "work/vexa-library.txt"}, rows), std::nullopt);
    put("work/vexa-vsim.f", "# old list\n");
    const std::vector<CompatLibrary> libraries = {{"work", "work/vexa-library.txt"}};
    expect_replaced_whole("work/vexa-vsim.f", [&] { return write_gui_file_list("work/vexa-vsim.f", libraries); });
}

TEST(CompatVsim, CommandLine) {
    InFolder here("compat-vsim-line");
    fs::create_directories("work");
    put("work/vexa-library.txt", "# Vexara library work\n");
    fs::create_directories("mapped_lib");
    put("mapped_lib/vexa-library.txt", "# Vexara library mylib\n");
    put("vexa-libraries.ini", "[Library]\nmylib = mapped_lib\n");
    put("work/vexa-opt-opt1.txt", "top=work.tb\ngeneric WIDTH=8\ngeneric DEPTH=2\n");
    put("work/vexa-opt-notop.txt", "generic WIDTH=8\n");
    struct Case {
        Args args;
        std::string error;  // empty: it loads
        std::string top = {};
        std::string cache = {};
        Generics generics = {};
        std::vector<std::string> libraries = {};
        bool batch = false;
    };
    const std::vector<Case> cases = {
        {{"tb", "-lib", "MyLib"}, "", "MyLib.tb", "./mapped_lib/vexa-library.txt", {}, {"mylib", "work"}},
        {{"-c", "WORK.TB"}, "", "work.tb", "work/vexa-library.txt", {}, {"mylib", "work"}, true},
        {{"-c", "opt1"}, "", "work.tb", "work/vexa-library.txt", {{"WIDTH", "8"}, {"DEPTH", "2"}}, {"mylib", "work"}, true},
        {{"-c", "opt1", "-gWIDTH=4"}, "", "work.tb", "work/vexa-library.txt", {{"WIDTH", "4"}, {"DEPTH", "2"}}, {"mylib", "work"}, true},
        {{"-c", "-gui", "-G", "work.tb"}, "bad generic `-G` (-gNAME=VALUE)"},
        {{"-c", "-i", "lib9.top", "-L", "ieee_proposed", "-L", "MyLib"},
         "", "lib9.top", "lib9/vexa-library.txt", {}, {"mylib", "work", "ieee_proposed"}},
        {{"-batch", "tb", "-work", "other"}, "", "other.tb", "other/vexa-library.txt", {}, {"mylib", "work", "other"}, true},
        {{"notop"}, "a vopt design without a top"},
        {{"a.tb", "b.tb"}, "only one design unit can be loaded"},
        {{"-gWIDTH"}, "bad generic `-gWIDTH` (-gNAME=VALUE)"},
        {{"-sdfmin", "f.sdf", "tb"}, "-sdfmin is not supported yet"},
        {{"-classdebug", "work.tb"}, "a design unit to load is needed (vsim LIB.TOP)"},
        {{"tb", "-L"}, "-L needs a library"},
        {{"tb", "-do"}, "-do needs commands or a file"},
        {{"tb", "-x"}, "unknown option `-x`"},
        {{"tb", "-f"}, "-f needs a file"},
        {{"+plusarg", "-voptargs=+acc", "-t", "ps", "-quiet", "work.tb", "-do", "run"}, "", "work.tb", "work/vexa-library.txt", {}, {"mylib", "work"}},
    };
    for (const Case& c : cases) {
        auto cmd = compat_vsim(c.args);
        const std::string what = fmt::format("{}", c.args);
        if (!c.error.empty()) {
            ASSERT_FALSE(cmd.has_value()) << what;
            EXPECT_EQ(cmd.error(), c.error) << what;
            continue;
        }
        ASSERT_TRUE(cmd.has_value()) << what << ": " << cmd.error();
        EXPECT_EQ(cmd->design.top, c.top) << what;
        EXPECT_EQ(cmd->design.cache_library.record, c.cache) << what;
        EXPECT_EQ(cmd->design.run.generics, c.generics) << what;
        std::vector<std::string> names;
        for (const CompatLibrary& l : cmd->design.libraries) names.push_back(l.name);
        EXPECT_EQ(names, c.libraries) << what;
        EXPECT_EQ(cmd->batch, c.batch) << what;
    }
}

// A store with work.tb (tb.vhd, VHDL-2008) for the script tests.
struct TbStore {
    InFolder here{"compat-vsim-runs"};
    TbStore() {
        put("tb.vhd", "");
        EXPECT_EQ(write_library_record({"work", "work/vexa-library.txt"},
                                       std::vector<LibraryRow>{{(here.dir / "tb.vhd").string(), 1, VhdlVersion::Vhdl2008}}),
                  std::nullopt);
    }
};

Args tb_run(Args tail) {
    return cat(cat(store_head("08", "work/vexa-library.txt"), {"--work", "work", "tb.vhd", "--top", "work.tb"}), tail);
}

struct ScriptCase {
    std::string script;
    int code;                 // with the driver's runs giving 1
    std::vector<Args> tails;  // each run's arguments after --top
    std::string err = {};
    std::string out = {};
};

void run_script_cases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        TbStore store;
        put("inner.do", "set v inner\nrun 5 ns\n");
        put("quits.do", "run 5 ns\nquit -code 4\necho never\n");
        put("self.do", "do self.do\n");
        put("script.do", "echo from file\n");
        fs::create_symlink("script.do", "link.do");
        Captured cap;
        RecordingDriver driver;
        driver.code = 1;
        const Args args = {"-c", "work.tb", "-do", c.script};
        EXPECT_EQ(run_compat_vsim(args, cap.console, driver), c.code) << c.script;
        std::vector<Args> want;
        for (const Args& tail : c.tails) want.push_back(tb_run(tail));
        EXPECT_EQ(driver.calls, want) << c.script;
        EXPECT_EQ(cap.err(), c.err) << c.script;
        std::string out = c.out;
        if (const size_t at = out.find("@HERE@"); at != std::string::npos) out.replace(at, 6, store.here.dir.string());
        EXPECT_EQ(cap.out(), out) << c.script;
    }
}

constexpr const char* kRanNote = "vsim: note: the design already ran; `restart` first to run it again (ignored)\n";
const Args kElaborate = {"--elaborate-only"};

TEST(CompatVsim, ScriptCommands) {
    const auto fs_time = [](const char* t) { return Args{"--stop-time", t}; };
    run_script_cases({
        {"run 30 ns; run 30 ns; quit", 1, {fs_time("60000000fs")}},
        {"run 100 ns\nrun 50 ns\nquit", 1, {fs_time("150000000fs")}},
        {"run; run 50 ns; quit", 1, {fs_time("150000000fs")}},
        {"run 200", 1, {fs_time("200000000fs")}},
        {"run 1 us", 1, {fs_time("1000000000fs")}},
        {"run 1.5", 1, {fs_time("1500000fs")}},
        {"run -all; run 10 ns", 1, {{}}},
        {"run -a", 1, {{}}},
        {"run -continue 5 ns", 1, {fs_time("5000000fs")}},
        {"run 10 ns; set a 1; run 5 ns", 1, {fs_time("15000000fs")}},
        {"vcd file w.vcd; run 5 ns", 1, {cat(fs_time("5000000fs"), {"--vcd", "w.vcd"})}},
        {"vcd add; vcd file; run 5 ns", 1, {cat(fs_time("5000000fs"), {"--vcd", "dump.vcd"})}},
        {"run 5 ns; vcd file w.vcd", 1, {fs_time("5000000fs")}},
        {"add wave *; log -r /*; run 5 ns", 1, {cat(fs_time("5000000fs"), {"--wave", "vsim.zvw"})},
         "vsim: note: waveforms are recorded to vsim.zvw (Vexara's waveform format)\n"},
        {"run 10 ns; restart; run 20 ns", 1, {fs_time("10000000fs"), fs_time("20000000fs")}},
        {"run 10 ns; quit -sim; run 10 ns", 1, {fs_time("10000000fs"), fs_time("10000000fs")}},
        {"run 10 ns; echo x; run 20 ns", 1, {fs_time("10000000fs")}, kRanNote, "x\n"},
        {"", 1, {kElaborate}},
        {"quietly", 1, {kElaborate}},
        {"quietly run 10 ns", 1, {fs_time("10000000fs")}},
        {"noview run 10 ns", 1, {fs_time("10000000fs")}},
        {"view wave; radix hex; transcript on; onerror {quit -f}", 1, {kElaborate}},
        {"echo -nonewline a   b; puts \"c d\"", 1, {kElaborate}, "", "a b\nc d\n"},
        {"pwd", 1, {kElaborate}, "", "@HERE@\n"},
        // The store's relative paths follow the folder.
        {"cd work; run 1 ns", 1, {}, "error: no design units have been analyzed (the libraries are empty)\n"},
        // Quit codes: the first -code decides; a negative code is a failure, not success.
        {"run 10 ns; quit -code 3", 3, {fs_time("10000000fs")}},
        {"quit -code 300", 255, {kElaborate}},
        {"quit -code -4", 255, {kElaborate}},
        {"quit -code -1", 255, {kElaborate}},
        {"quit -code 0 -code 5", 0, {kElaborate}},
        {"quit -code +2", 2, {kElaborate}},
        {"quit -code x", 1, {kElaborate}},
        {"quit -code 2147483648", 1, {kElaborate}},
        {"exit -f", 1, {kElaborate}},
        // Nested scripts share the variables; a quit in one ends them all.
        {"do inner.do; echo $v", 1, {fs_time("5000000fs")}, "", "inner\n"},
        {"source quits.do; echo after", 4, {fs_time("5000000fs")}},
        {"do link.do", 1, {kElaborate}, "", "from file\n"},
        {"link.do", 1, {kElaborate}, "", "from file\n"},
        {"script.do", 1, {kElaborate}, "", "from file\n"},
        // Errors end the script; the design is still elaborated; the status is 1.
        {"if {1} {run}", 1, {kElaborate}, "vsim: error: the Tcl command `if` is not supported yet\n"},
        {"run 10 ns; Run 10 ns", 1, {fs_time("10000000fs")}, "vsim: error: the command `Run` is not supported yet\n"},
        {"run 1 2 3", 1, {kElaborate}, "vsim: error: run: unexpected arguments [\"1\", \"2\", \"3\"]\n"},
        {"run a \"b\\\"\" \"\\t\"", 1, {kElaborate},
         "vsim: error: run: unexpected arguments [\"a\", \"b\\\"\", \"\\t\"]\n"},
        {"run abc", 1, {kElaborate}, "vsim: error: bad time `abc`\n"},
        {"run -5", 1, {kElaborate}, "vsim: error: bad time `-5`\n"},
        {"do", 1, {kElaborate}, "vsim: error: do needs a file\n"},
        {"do missing.do", 1, {kElaborate}, "vsim: error: cannot read missing.do: No such file or directory\n"},
        {"do self.do", 1, {kElaborate}, "vsim: error: do: scripts nest more than 64 deep at self.do\n"},
        {"cd", 1, {kElaborate}, "vsim: error: cd needs a directory\n"},
        {"cd nowhere", 1, {kElaborate}, "vsim: error: cd nowhere: No such file or directory\n"},
        {"vcd", 1, {kElaborate}, "vsim: error: vcd: file, add, flush, on, off\n"},
        {"vcd dumpvars", 1, {kElaborate}, "vsim: error: vcd: file, add, flush, on, off\n"},
        {"vlog a.v", 1, {kElaborate}, "vsim: error: Verilog is not supported yet\n"},
        {"transcript file nowhere/t.log; run 5 ns", 1, {kElaborate},
         "vsim: error: cannot write the transcript nowhere/t.log: No such file or directory\n"},
        {"transcript file \"\"; transcript off; run 5 ns", 1, {fs_time("5000000fs")}},
        {"vlib", 1, {kElaborate}, "vlib: a library directory is needed\nvsim: error: `vlib` failed\n"},
        {"restart -f; simstats; bogus", 1, {kElaborate}, "vsim: error: the command `bogus` is not supported yet\n"},
    });
}

// Prints a line on each stream, as a run does.
struct PrintingDriver final : NestedDriver {
    int run(std::span<const std::string>, const Console& console) override {
        fmt::print(console.out, "run out\n");
        fmt::print(console.err, "run err\n");
        return 0;
    }
};

TEST(CompatVsim, TranscriptFileCopiesTheOutput) {
    TbStore store;
    Captured cap;
    PrintingDriver driver;
    const std::string script =
        "echo before; transcript file a.log; echo one; run 5 ns; bogus";
    EXPECT_EQ(run_compat_vsim(Args{"-c", "work.tb", "-do", script}, cap.console, driver), 1);
    EXPECT_EQ(cap.out(), "before\none\nrun out\n");
    EXPECT_EQ(cap.err(), "run err\nvsim: error: the command `bogus` is not supported yet\n");
    // The error and the run at the end of the script are in the copy too, in the order printed.
    EXPECT_EQ(get("a.log"), "one\nrun out\nrun err\nvsim: error: the command `bogus` is not supported yet\n");
    // A second file ends the first; an empty name ends the copy.
    Captured again;
    const std::string two = "transcript file a.log; echo x; transcript file b.log; echo y; transcript file {}; echo z";
    EXPECT_EQ(run_compat_vsim(Args{"-c", "work.tb", "-do", two}, again.console, driver), 0);
    EXPECT_EQ(again.out(), "x\ny\nz\nrun out\n");
    EXPECT_EQ(get("a.log"), "x\n");
    EXPECT_EQ(get("b.log"), "y\n");
}

TEST(CompatVsim, ScriptsLoadDesigns) {
    TbStore store;
    struct Case {
        Args args;
        std::string input;
        int code;
        size_t runs;
        std::string err;
    };
    const std::vector<Case> cases = {
        // The script comes from standard input without -do.
        {{"-c", "work.tb"}, "run 20 ns\nquit\n", 1, 1, ""},
        {{"-c", "work.tb"}, "", 1, 1, ""},
        {{"-c", "work.tb"}, "\xff", 1, 1, ""},
        {{"-c"}, "run 10 ns", 1, 0, "vsim: error: no design is loaded\n"},
        {{"-c"}, "", 0, 0, ""},
        // A script may load a design, and a second one: the first is elaborated before it goes.
        {{"-do", "vsim work.tb; vsim -c work.tb; run 5 ns"}, "", 1, 2, ""},
        {{"-do", "vsim; run"}, "", 1, 0, "vsim: error: a design unit to load is needed (vsim LIB.TOP)\n"},
        {{"-c", "-do"}, "run", 1, 0, "vsim: error: no design is loaded\n"},
        {{}, "", 2, 0, "vsim: the GUI needs a design unit to load\n"},
        {{"--version"}, "", 2, 0, "vsim: the GUI needs a design unit to load\n"},
        {{"work.tb", "-c", "-version"}, "", 0, 0, ""},
        {{"work.tb", "-c", "-L"}, "", 2, 0, "vsim: -L needs a library\n"},
    };
    for (const Case& c : cases) {
        std::FILE* in = std::tmpfile();
        std::fputs(c.input.c_str(), in);
        std::rewind(in);
        Captured cap;
        RecordingDriver driver;
        driver.code = 1;
        EXPECT_EQ(run_compat_vsim(c.args, cap.console, driver, in), c.code) << fmt::format("{}", c.args);
        std::fclose(in);
        EXPECT_EQ(driver.calls.size(), c.runs) << fmt::format("{}", c.args);
        EXPECT_EQ(cap.err(), c.err) << fmt::format("{}", c.args);
    }
}

TEST(CompatVsim, GuiFileListAndProgram) {
    InFolder here("compat-vsim-gui");
    const auto row = [](const char* path, int time) { return LibraryRow{path, OrderTime(time), VhdlVersion::Vhdl2008}; };
    ASSERT_EQ(write_library_record({"a", "a/vexa-library.txt"}, std::vector<LibraryRow>{row("/s/a1.vhd", 1), row("/s/a3.vhd", 3)}),
              std::nullopt);
    ASSERT_EQ(write_library_record({"b", "b/vexa-library.txt"}, std::vector<LibraryRow>{row("/s/b2.vhd", 2), row("/s/b3.vhd", 3)}),
              std::nullopt);
    ASSERT_EQ(write_library_record({"c", "c/vexa-library.txt"}, {}), std::nullopt);
    fs::create_directories("bad");
    put("bad/vexa-library.txt", "not a row\n");
    const std::vector<CompatLibrary> libraries = {
        {"b", "b/vexa-library.txt"}, {"a", "a/vexa-library.txt"}, {"c", "c/vexa-library.txt"}, {"bad", "bad/vexa-library.txt"}};
    EXPECT_EQ(gui_file_list(libraries),
              "# Written by vsim for the GUI\nlibrary a\n/s/a1.vhd\nlibrary b\n/s/b2.vhd\nlibrary a\n/s/a3.vhd\n"
              "library b\n/s/b3.vhd\n");
    EXPECT_EQ(gui_file_list({}), "# Written by vsim for the GUI\n");
    // The GUI is found beside the program, else in its bin/ folder, and nowhere else.
    fs::create_directories("app/bin");
    fs::create_directories("elsewhere");
    put("elsewhere/vexaw", "");
    EXPECT_EQ(find_gui_program((here.dir / "app/vexa").string()), std::nullopt);
    fs::create_directories("app/vexaw");  // a folder is no program
    EXPECT_EQ(find_gui_program((here.dir / "app/vexa").string()), std::nullopt);
    put("app/bin/vexaw", "");
    EXPECT_EQ(find_gui_program((here.dir / "app/vexa").string()), (here.dir / "app/bin/vexaw").string());
    fs::remove("app/vexaw");
    fs::create_symlink(here.dir / "elsewhere/vexaw", "app/vexaw");
    EXPECT_EQ(find_gui_program((here.dir / "app/vexa").string()), (here.dir / "app/vexaw").string());
}

}  // namespace
}  // namespace vexa::cli
