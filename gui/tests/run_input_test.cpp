// Run input loading: project files, file lists and single VHDL files, told apart by name.
#include "gui/editor/run_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vexa::gui {
namespace {

namespace fs = std::filesystem;

TEST(RunInput, KindByName) {
    struct Case {
        const char* path;
        bool list;
    };
    for (const Case& c : {Case{"list.f", true}, {"/a/list.F", true}, {"list.ff", false}, {"list.f2", false},
                          {".f", false}, {"/a/.f", false}, {"/a/..", false}, {"x.f/", false}, {"a.vhd", false}})
        EXPECT_EQ(is_file_list_name(c.path), c.list) << c.path;
    Job j;
    j.path = "/nowhere/list.f2";
    j.std = Std::V1993;
    auto one = load_run_input(j);
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->sources.size(), 1u);
    EXPECT_EQ(one->sources[0], (api::ProjectSource{"work", "/nowhere/list.f2", api::VhdlVersion::Vhdl1993}));
    EXPECT_FALSE(one->project.has_value());
}

TEST(RunInput, ProjectsAndFileLists) {
    const fs::path dir = fs::temp_directory_path() / ("vexaw-run-input-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "p");
    std::ofstream(dir / "p" / "d.VEXAPROJ") << "vexa-project 1\nsource a.vhd zap=1\nsource /abs/b.vhd zip=2\n";
    std::ofstream(dir / "bad.vexaproj") << "vexa-project 2\n";
    std::ofstream(dir / "list.F") << "library lib2\nx.vhd\n";
    std::ofstream(dir / "notutf8.vexaproj") << "vexa-project 1\n\xff\n";
    const std::string canonical = fs::canonical(dir).string();

    Job j;
    j.path = (dir / "p" / ".." / "p" / "d.VEXAPROJ").string();
    auto p = load_run_input(j);
    ASSERT_TRUE(p.has_value()) << p.error();
    ASSERT_TRUE(p->project.has_value());
    ASSERT_EQ(p->sources.size(), 2u);
    EXPECT_EQ(p->sources[0].path, canonical + "/p/a.vhd");
    EXPECT_EQ(p->sources[1].path, "/abs/b.vhd");
    ASSERT_EQ(p->warnings.size(), 2u);
    EXPECT_TRUE(p->warnings[0].starts_with(j.path + ": line 2: ")) << p->warnings[0];

    j.path = (dir / "bad.vexaproj").string();
    EXPECT_EQ(load_run_input(j).error(),
              j.path + ": " + api::parse_project("vexa-project 2\n").error());
    j.path = (dir / "missing.vexaproj").string();
    EXPECT_EQ(load_run_input(j).error(), "cannot access " + j.path + ": No such file or directory");
    j.path = (dir / "notutf8.vexaproj").string();
    EXPECT_TRUE(load_run_input(j).error().starts_with("cannot access " + j.path + ": "));

    j.path = (dir / "list.F").string();
    j.std = Std::V2019;
    auto l = load_run_input(j);
    ASSERT_TRUE(l.has_value()) << l.error();
    ASSERT_EQ(l->sources.size(), 1u);
    EXPECT_EQ(l->sources[0].library, "lib2");
    EXPECT_EQ(l->sources[0].version, api::VhdlVersion::Vhdl2019);
    EXPECT_TRUE(l->warnings.empty());
    j.path = (dir / "none.f").string();
    EXPECT_EQ(load_run_input(j).error(), api::load_file_list(j.path).error());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vexa::gui
