#include "lsp/project_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vexa::lsp {
namespace {

namespace fs = std::filesystem;

class ScriptFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vexa-lsp-reader-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    fs::path root_;
};

// Linux file names keep their case: the script named after the folder is matched ignoring it.
TEST_F(ScriptFolder, FolderNamedLikeItsScriptInAnotherCase) {
    write("OSVVM/osvvm.pro", "analyze a.vhd\n");
    write("OSVVM/a.vhd", "package a is end;");
    std::optional<std::string> script = osvvm_script_path((root_ / "OSVVM").string());
    ASSERT_TRUE(script);
    EXPECT_EQ(fs::path(*script).filename(), "osvvm.pro");
    DiscoveredProject d = discover_projects((root_ / "OSVVM").string());
    EXPECT_EQ(d.label, "OSVVM's build script " + *script);
    ASSERT_EQ(d.sources.size(), 1u);
    EXPECT_EQ(fs::path(d.sources[0].path).filename(), "a.vhd");
}

TEST_F(ScriptFolder, ExactCaseFirst) {
    write("OSVVM/osvvm.pro", "");
    write("OSVVM/OSVVM.pro", "");
    std::optional<std::string> script = osvvm_script_path((root_ / "OSVVM").string());
    ASSERT_TRUE(script);
    EXPECT_EQ(fs::path(*script).filename(), "OSVVM.pro");
}

TEST_F(ScriptFolder, ScriptThatAnalysesNothingLeadsToEveryFile) {
    write("w/OsvvmLibraries.pro", "# nothing\n");
    write("w/build.pro", "analyze b.vhd\n");
    write("w/x.vhd", "entity x is end;");
    DiscoveredProject d = discover_projects((root_ / "w").string());
    EXPECT_TRUE(d.label.starts_with("the VHDL files under ")) << d.label;
}

}  // namespace
}  // namespace vexa::lsp
