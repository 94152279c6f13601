#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lsp/main.h"

namespace vexa::lsp {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string read_stream(std::FILE* f) {
    std::rewind(f);
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    return out;
}

struct PlanRun {
    int status = 0;
    std::string out, err;
};

class TestPlan : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vexa-lsp-plan-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    PlanRun run(const ScriptRun& build, const ScriptRun& tests, const std::string& out_dir) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Console console(out, err);
        PlanRun r;
        r.status = write_test_plan(build, tests, out_dir, console);
        r.out = read_stream(out);
        r.err = read_stream(err);
        std::fclose(out);
        std::fclose(err);
        return r;
    }

    fs::path root_;
};

ScriptRun two_build_packages() { return {{{"work", "/b/p1.vhd"}, {"work", "/b/p2.vhd"}}, {}}; }

TEST_F(TestPlan, ListsAndTable) {
    ScriptRun tests;
    tests.sources = {{"work", "/t/a.vhd"}, {"work", "/t/tb_a.vhd"}, {"other", "/t/b.vhd"}, {"work", "tb_b.vhd"}};
    tests.tests = {{"S1", "work", "tb_a", {}, 0, 2}, {"S1", "work", "tb_b", {{"G1", "1"}, {"G2", "abc"}}, 2, 4}};
    std::string out = (root_ / "out").string();
    PlanRun r = run(two_build_packages(), tests, out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 tests, 4 files\n");
    EXPECT_EQ(read_all(root_ / "out/tests.tsv"), "0\tS1\twork\ttb_a\t-\t" + out + "/tests/000_tb_a.f\n1\tS1\twork\ttb_b\tG1=1 G2=abc\t" +
                                                     out + "/tests/001_tb_b.f\n");
    EXPECT_EQ(read_all(root_ / "out/tests/000_tb_a.f"),
              "library work\n/b/p1.vhd\n/b/p2.vhd\n/t/a.vhd\n/t/tb_a.vhd\n");
    std::string here = fs::current_path().string();
    EXPECT_EQ(read_all(root_ / "out/tests/001_tb_b.f"),
              "library work\n/b/p1.vhd\n/b/p2.vhd\nlibrary other\n/t/b.vhd\nlibrary work\n" + here + "/tb_b.vhd\n");
}

TEST_F(TestPlan, ManyTestsAndNoSuite) {
    ScriptRun tests;
    for (int i = 0; i < 11; ++i) tests.tests.push_back({"", "work", "tb", {}, 0, 0});
    PlanRun r = run({}, tests, (root_ / "o").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::exists(root_ / "o/tests/010_tb.f"));
    EXPECT_EQ(read_all(root_ / "o/tests/010_tb.f"), "");
    EXPECT_EQ(r.out, "11 tests, 0 files\n");
}

TEST_F(TestPlan, TopsThatCannotNameAFile) {
    ScriptRun tests;
    tests.tests = {{"", "work", "../x", {}, 0, 0}, {"", "work", "a/b", {}, 0, 0}, {"", "work", "ok", {}, 0, 0},
                   {"", "work", std::string("n\0l", 3), {}, 0, 0}};
    std::string out = (root_ / "o").string();
    PlanRun r = run({}, tests, out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexa-lsp: test 0: `../x` cannot name a file\nvexa-lsp: test 1: `a/b` cannot name a file\n"
                     "vexa-lsp: test 3: `n\\0l` cannot name a file\n");
    EXPECT_EQ(read_all(root_ / "o/tests.tsv"), "0\t\twork\t../x\t-\t-\n1\t\twork\ta/b\t-\t-\n2\t\twork\tok\t-\t" + out +
                                                   "/tests/002_ok.f\n3\t\twork\t" + std::string("n\0l", 3) +
                                                   "\t-\t-\n");
    EXPECT_FALSE(fs::exists(root_ / "x.f"));
}

TEST_F(TestPlan, OutDirThatIsAFile) {
    std::ofstream(root_ / "plain") << "x";
    PlanRun r = run({}, {}, (root_ / "plain").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot create " + (root_ / "plain/tests").string() + "\n");
}

TEST_F(TestPlan, HashInAPathWarnsOnce) {
    ScriptRun tests;
    tests.sources = {{"work", "/t#1/a.vhd"}};
    tests.tests = {{"", "work", "t1", {}, 0, 1}, {"", "work", "t2", {}, 0, 1}};
    PlanRun r = run({}, tests, (root_ / "o").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "vexa-lsp: warning: /t#1/a.vhd holds '#', where a file list line ends for vexa-lsp: the list will "
              "not read back\n");
}

}  // namespace
}  // namespace vexa::lsp
