// Runs the built vexa-lsp as a user would: command lines, the fixture `ws`, file lists.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `program` with `args` in `folder`; standard output and error go through files. With
// `closed_out`, standard output is a pipe whose reader has gone.
ProgramRun run_in(const fs::path& folder, const std::string& program, std::vector<std::string> args,
           bool closed_out = false) {
    static int count = 0;
    fs::path base = fs::temp_directory_path() / ("vexa-lsp-run-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(count++));
    std::string out_path = base.string() + ".out", err_path = base.string() + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (closed_out) {
        EXPECT_EQ(::pipe(fds), 0);
        ::close(fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Serve mode reads standard input: here it ends at once.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun r;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fds[1] >= 0) ::close(fds[1]);
    if (rc != 0) return r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    r.out = read_all(out_path);
    r.err = read_all(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return r;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vexa-lsp-prog-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(fs::path(VEXA_LSP_DATA) / "ws", root_ / "ws", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root_); }

    ProgramRun lsp(std::vector<std::string> args) { return run_in(root_, VEXA_LSP_PROGRAM, std::move(args)); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }

    fs::path root_;
};

constexpr const char* kUsage =
    "usage: vexa-lsp\n"
    "       vexa-lsp --check DIR [--project PROJECT.vexaproj|FILES.f] [--compat]\n"
    "       vexa-lsp --order FILES.f\n"
    "       vexa-lsp --osvvm-plan BUILD.pro TESTS.pro OUT_DIR\n"
    "       vexa-lsp --version | --help\n"
    "\n"
    "Without options, the language server for VHDL, over its standard input and\n"
    "output: your editor starts it. `--check` analyzes the design in DIR as the\n"
    "server would and prints what it finds; `--order` prints a file list's files\n"
    "in dependency order; `--osvvm-plan` writes a file list per OSVVM test of\n"
    "TESTS.pro and their table into OUT_DIR.\n"
    "\n"
    "The editor's initializationOptions:\n"
    "  projectFile  the project file or file list to use, relative to the folder\n"
    "  std          the default VHDL version: \"93\", \"02\", \"08\" or \"19\" (2008)\n"
    "  compat       true: lower the diagnostics that `vexa --compat` lowers\n";

TEST_F(Program, CommandLines) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"-V"}, 0, "vexa-lsp 0.8.0\n", ""},
        {{"--version", "--help"}, 0, "vexa-lsp 0.8.0\n", ""},
        {{"--help", "--version"}, 0, "vexa-lsp 0.8.0\n", ""},
        {{"--check", "src", "--version"}, 0, "vexa-lsp 0.8.0\n", ""},
        {{"-h"}, 0, kUsage, ""},
        {{"--help"}, 0, kUsage, ""},
        {{"--order"}, 2, "", "usage: vexa-lsp --order PROJECT.f\n"},
        {{"--osvvm-plan", "a.pro", "b.pro"}, 2, "", "usage: vexa-lsp --osvvm-plan BUILD.pro TESTS.pro OUT_DIR\n"},
        {{"--order", "missing.f"}, 1, "", "vexa-lsp: missing.f: No such file or directory\n"},
        {{"--check", "src", "--order", "missing.f"}, 1, "", "vexa-lsp: missing.f: No such file or directory\n"},
        {{}, 0, "", "vexa-lsp: disconnected channel\n"},
        {{"--project"}, 0, "", "vexa-lsp: disconnected channel\n"},
        {{"--Version", "-v", "--order=x"}, 0, "", "vexa-lsp: disconnected channel\n"},
    };
    for (const auto& c : cases) {
        ProgramRun r = lsp(c.args);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(r.status, c.status) << line << r.err;
        EXPECT_EQ(r.out, c.out) << line;
        EXPECT_EQ(r.err, c.err) << line;
    }
}

const char* kMissingDiagnostic =
    "error[undeclared]: `missing` is not declared\n"
    "  --> ws/top.vhd:15:32\n"
    "   |\n"
    "15 |       result <= double(cntr) + missing;\n"
    "   |                                ^^^^^^^\n"
    "   = help: check the spelling, or add the use clause that makes it visible\n"
    "   = LRM 12.3\n";

TEST_F(Program, CheckFixture) {
    ProgramRun r = lsp({"--check", "ws"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kMissingDiagnostic);
    EXPECT_TRUE(std::regex_match(r.out, std::regex("2 files from the VHDL files under ws: 1 errors, 0 warnings, 0 "
                                                   "not supported yet \\([0-9]+\\.[0-9]s\\)\n")))
        << r.out;
    // The same text as the command-line simulator renders for the same files.
    ProgramRun vexa = run_in(root_, VEXA_PROGRAM, {"--analyze-only", "ws/pkg.vhd", "ws/top.vhd"});
    EXPECT_TRUE(vexa.err.starts_with(r.err)) << vexa.err;
}

TEST_F(Program, CheckCurrentFolderAndCompatSwitch) {
    ProgramRun r = run_in(root_ / "ws", VEXA_LSP_PROGRAM, {"--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("2 files from the VHDL files under .: 1 errors,")) << r.out;
    // "--compat" is the project path and still switches compat on.
    r = lsp({"--check", "ws", "--project", "--compat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("vexa-lsp: cannot read the project file ws/--compat (option projectFile): No such "
                                  "file or directory;"))
        << r.err;
    EXPECT_TRUE(r.out.starts_with("2 files from the VHDL files under ws:")) << r.out;
    r = lsp({"--check", "ws", "--project"});
    EXPECT_EQ(r.err, kMissingDiagnostic);
}

TEST_F(Program, CheckFileList) {
    fs::create_directories(root_ / "ws2");
    fs::copy(root_ / "ws/pkg.vhd", root_ / "ws2/pkg.vhd");
    std::string top = read_all(root_ / "ws/top.vhd");
    top.replace(top.find("missing"), 7, "1");
    write("ws2/top.vhd", top);
    write("ws2/x.v", "");
    write("ws2/vexa.f", "pkg.vhd\ntop.vhd\nx.v\n");
    ProgramRun r = lsp({"--check", "ws2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("3 files from ws2/vexa.f: 0 errors, 0 warnings, 1 not supported yet (")) << r.out;
    EXPECT_NE(r.err.find("error[unsupported]: Verilog and SystemVerilog are not supported yet"), std::string::npos)
        << r.err;

    // An error and an unsupported file: the error alone sets the status.
    write("ws3/vexa.f", "../ws/pkg.vhd\n../ws/top.vhd\n../ws2/x.v\n");
    r = lsp({"--check", "ws3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("3 files from ws3/vexa.f: 1 errors, 0 warnings, 1 not supported yet (")) << r.out;

    fs::remove(root_ / "ws2/x.v");
    write("ws2/vexa.f", "pkg.vhd\ngone.vhd\ntop.vhd\n");
    r = lsp({"--check", "ws2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "cannot read ws2/gone.vhd: No such file or directory\n");
    EXPECT_TRUE(r.out.starts_with("3 files from ws2/vexa.f: 0 errors, 0 warnings, 0 not supported yet (")) << r.out;
}

TEST_F(Program, OrderMode) {
    write("l.f", "ws/top.vhd\nws/pkg.vhd\n");
    ProgramRun r = lsp({"--order", "l.f"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "library work\nws/pkg.vhd\nws/top.vhd\n");

    fs::copy(root_ / "ws/top.vhd", root_ / "ws/top_copy.vhd");
    write("ws/l.f", "top.vhd\nlibrary Other\ntop_copy.vhd\nlibrary work\npkg.vhd\nmissing.vhd\n");
    r = lsp({"--order", "ws/l.f"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "library work\npkg.vhd\ntop.vhd\nlibrary other\ntop_copy.vhd\nlibrary work\nmissing.vhd\n");

    // '\' is kept: here it is part of a file name.
    write("b.f", "a\\b.vhd\n");
    r = lsp({"--order", "b.f"});
    EXPECT_EQ(r.out, "library work\na\\b.vhd\n");

    write("empty.f", "");
    r = lsp({"--order", "empty.f"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    write("bad.f", "\xff\n");
    r = lsp({"--order", "bad.f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexa-lsp: bad.f: stream did not contain valid UTF-8\n");
}

TEST_F(Program, InvalidUtf8PathsShownWithReplacement) {
    fs::create_directories(root_ / "d\xff");
    write("d\xff/vexa.f", "x.vhd\n");
    ProgramRun r = lsp({"--check", "d\xff"});
    EXPECT_TRUE(r.out.starts_with("1 files from d\xef\xbf\xbd/vexa.f:")) << r.out;
    EXPECT_EQ(r.err, "cannot read d\xef\xbf\xbd/x.vhd: No such file or directory\n");
}

TEST_F(Program, ClosedStandardOutputEndsWithStatusOne) {
    ProgramRun r = run_in(root_, VEXA_LSP_PROGRAM, {"--version"}, true);
    EXPECT_EQ(r.status, 1);
}

}  // namespace

namespace {

// With less address space than the server thread's stack reservation, the thread cannot start.
// Under an address-space limit that refuses the server thread's 1 GiB stack, it takes a smaller
// one and serves.
TEST_F(Program, ServerThreadUnderAnAddressLimit) {
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
    ProgramRun r = run_in(root_, "/usr/bin/prlimit", {"--as=700000000", VEXA_LSP_PROGRAM, "--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "vexa-lsp 0.8.0\n");
}

}  // namespace

namespace {

TEST_F(Program, PlanMode) {
    fs::copy(fs::path(VEXA_LSP_DATA) / "plan", root_ / "plan", fs::copy_options::recursive);
    std::string out = (root_ / "out").string();
    ProgramRun r = lsp({"--osvvm-plan", "plan/BUILD.pro", "plan/TESTS.pro", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 tests, 2 files\n");
    EXPECT_EQ(read_all(root_ / "out/tests.tsv"), "0\tS1\twork\ttb_a\t-\t" + out + "/tests/000_tb_a.f\n1\tS1\twork\ttb_b\tG1=1 G2=abc\t" +
                                                     out + "/tests/001_tb_b.f\n");
    std::string plan = root_.string() + "/plan/";
    EXPECT_EQ(read_all(root_ / "out/tests/000_tb_a.f"),
              "library work\n" + plan + "p1.vhd\n" + plan + "p2.vhd\n" + plan + "tb_a.vhd\n");
    EXPECT_EQ(read_all(root_ / "out/tests/001_tb_b.f"),
              "library work\n" + plan + "p1.vhd\n" + plan + "p2.vhd\n" + plan + "tb_a.vhd\n" + plan + "tb_b.vhd\n");

    write("plain", "x");
    r = lsp({"--osvvm-plan", "plan/BUILD.pro", "plan/TESTS.pro", "plain"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot create plain/tests\n");

    r = lsp({"--osvvm-plan", "plan/BUILD.pro", "plan/SLASH.pro", "out2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexa-lsp: test 0: `a/b` cannot name a file\n");
    EXPECT_EQ(r.out, "2 tests, 0 files\n");
    EXPECT_TRUE(fs::exists(root_ / "out2/tests/001_ok.f"));

    // An unreadable test script: an empty plan.
    r = lsp({"--osvvm-plan", "plan/BUILD.pro", "plan/missing.pro", "out3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 tests, 0 files\n");
    EXPECT_EQ(read_all(root_ / "out3/tests.tsv"), "");
}

}  // namespace

namespace {

TEST_F(Program, CheckProjectFile) {
    write("ws/ws.vexaproj", "vexa-project 1\nsource pkg.vhd\nsource top.vhd\nallow undeclared\nfrobnicate 1\n");
    ProgramRun r = lsp({"--check", "ws"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("2 files from ws/ws.vexaproj: 1 errors, 0 warnings, 0 not supported yet (")) << r.out;
    const std::string messages =
        "vexa-lsp: ws/ws.vexaproj: line 5: this build does not know `frobnicate` (a newer Vexara may have written "
        "it); the line is skipped\n"
        "vexa-lsp: ws/ws.vexaproj: `undeclared` is an error that cannot be lowered: the design has no meaning "
        "without it\n";
    EXPECT_TRUE(r.err.starts_with(messages + "error[undeclared]: `missing` is not declared\n")) << r.err;

    // A second project file: counted, and the first in path order is used.
    write("ws/b.vexaproj", "vexa-project 1\nsource pkg.vhd\n");
    r = lsp({"--check", "ws"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vexa-lsp: 2 projects in ws (b.vexaproj, ws.vexaproj): using b.vexaproj; set the option "
                     "projectFile to use another\n");
    EXPECT_TRUE(r.out.starts_with("1 files from ws/b.vexaproj: 0 errors,")) << r.out;

    // The option names the other one.
    r = lsp({"--check", "ws", "--project", "ws.vexaproj"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("2 files from ws/ws.vexaproj:")) << r.out;

    // One that does not parse is left for vexa.f.
    write("ws/b.vexaproj", "not a project\n");
    write("ws/vexa.f", "pkg.vhd\n");
    r = lsp({"--check", "ws", "--project", "b.vexaproj"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "vexa-lsp: cannot use the project: ws/b.vexaproj: not a project file: its first line must be "
                     "`vexa-project 1`; the design is found without it until the project file is fixed\n");
    EXPECT_TRUE(r.out.starts_with("1 files from ws/vexa.f:")) << r.out;
}

// A project's VHDL versions: 'view' is a reserved word of VHDL-2019 only.
TEST_F(Program, CheckProjectVersions) {
    write("v/a.vhd", "package a is\n  constant view : integer := 1;\nend package;\n");
    write("v/p.vexaproj", "vexa-project 1\nstd 2008\nsource a.vhd\n");
    ProgramRun r = lsp({"--check", "v"});
    EXPECT_EQ(r.status, 0) << r.err;
    write("v/p.vexaproj", "vexa-project 1\nstd 2008\nsource a.vhd std=2019\n");
    r = lsp({"--check", "v"});
    EXPECT_EQ(r.status, 1) << r.err;
    write("v/p.vexaproj", "vexa-project 1\nstd 2019\nsource a.vhd\n");
    r = lsp({"--check", "v"});
    EXPECT_EQ(r.status, 1) << r.err;
}

}  // namespace
