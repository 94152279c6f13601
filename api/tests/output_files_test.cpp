#include "api/output_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vexa::api {
namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path root = fs::temp_directory_path() / ("vexa_output_files_" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(root);
        fs::create_directories(root / "proj" / "sub");
        fs::create_directories(root / "elsewhere");
        fs::create_directory_symlink(root / "elsewhere", root / "proj" / "away");
        fs::create_directory_symlink(root / "proj" / "sub", root / "proj" / "near");
    }
    ~Folder() { fs::remove_all(root); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(root / name) << text; }
};

TEST(OutputFiles, AProjectsOutputsStayInItsFolder) {
    const Folder f;
    const std::string proj = (f.root / "proj").string();
    struct Case {
        std::string path;
        bool inside;
    };
    const Case cases[] = {
        {proj + "/out.vcd", true},
        {proj + "/sub/new/out.vcd", true},      // folders that do not exist yet
        {proj + "/near/out.vcd", true},         // a link that stays inside
        {proj + "/sub/../out.vcd", true},
        {proj + "/../out.vcd", false},
        {proj + "/sub/../../elsewhere/out.vcd", false},
        {proj + "/away/out.vcd", false},        // a link that leads out
        {"/tmp/out.vcd", false},
        {proj + "x/out.vcd", false},            // a sibling whose name begins with the folder's
    };
    for (const Case& c : cases) EXPECT_EQ(lies_inside(proj, c.path), c.inside) << c.path;
}

TEST(OutputFiles, OnlyNewFilesAndEarlierRecordingsAreReplaced) {
    const Folder f;
    f.write("a.vcd", "$date\n today\n$end\n");
    f.write("b.vcd", "\n  $timescale 1 ns $end\n");
    f.write("c.vcd", "$version x $end\n");
    f.write("d.zvw", std::string("VEXAWAVE\x05\0\0\0", 12));
    f.write("empty.vcd", "");
    f.write("notes.txt", "my notes\n");
    f.write("tb.vhd", "entity tb is end entity;\n");
    f.write("dollar.vcd", "$vars are not a keyword\n");
    struct Case {
        std::string name;
        bool refused;
    };
    const Case cases[] = {{"a.vcd", false},    {"b.vcd", false},     {"c.vcd", false},
                          {"d.zvw", false},    {"empty.vcd", false}, {"new.vcd", false},
                          {"notes.txt", true}, {"tb.vhd", true},     {"dollar.vcd", true}};
    for (const Case& c : cases) {
        const std::string path = (f.root / c.name).string();
        const std::optional<std::string> refusal = output_refusal(path);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.name;
        if (c.refused && refusal)
            EXPECT_EQ(*refusal, path + " exists and is not a recording: remove it or choose another name");
    }
    EXPECT_EQ(output_refusal((f.root / "proj").string()), (f.root / "proj").string() + " is a folder, not a file");
}

}  // namespace
}  // namespace vexa::api
