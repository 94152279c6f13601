#include "lsp/project_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "api/project.h"
#include "lsp/workspace.h"
#include "vhdl-sema/design.h"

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

TEST(LoadWorkspace, ProjectSettings) {
    api::Project project;
    project.std = syntax::VhdlVersion::Vhdl2019;
    project.compat = true;
    project.psl = true;
    project.defines = {{"WIDTH", "1"}, {"DEPTH", "4"}, {"width", "2"}};
    project.rule_levels = {{"nosuch", 0}, {"undeclared", 1}, {"missing-separator", 0}};
    DiscoveredProject d;
    d.project = std::make_shared<const api::Project>(project);
    d.label = "p.vexaproj";
    WorkspaceLoad load = load_workspace(d, 2);
    EXPECT_EQ(load.messages,
              (std::vector<std::string>{
                  "p.vexaproj: unknown diagnostic rule `nosuch` (`vexa --rules` lists the rules)",
                  "p.vexaproj: `undeclared` is an error that cannot be lowered: the design has no meaning without it"}));
    const sema::Design& design = *load.design;
    EXPECT_EQ(design.default_version, syntax::VhdlVersion::Vhdl2019);
    EXPECT_TRUE(design.overrides.compat);
    EXPECT_TRUE(design.db.psl_comments);
    EXPECT_EQ(design.db.defines, (syntax::UserIdentifiers{{"DEPTH", "4"}, {"width", "2"}}));
    EXPECT_EQ(design.overrides.entries.size(), 1u);

    // Without a project file: the default version, no settings, no messages.
    load = load_workspace(DiscoveredProject{}, 1);
    EXPECT_TRUE(load.messages.empty());
    EXPECT_EQ(load.design->default_version, syntax::VhdlVersion::Vhdl2002);
    EXPECT_FALSE(load.design->overrides.compat);
}

}  // namespace
}  // namespace vexa::lsp
