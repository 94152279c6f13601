#include "lsp/project.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "lsp/text.h"

namespace vexa::lsp {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed at its end; paths are given relative to it.
class TempFolder {
public:
    TempFolder() {
        static int count = 0;
        root_ = (fs::temp_directory_path() /
                 ("vexa-lsp-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++)))
                    .string();
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const std::string& root() const { return root_; }
    std::string path(std::string_view rel) const { return root_ + "/" + std::string(rel); }
    void write(std::string_view rel, std::string_view text) const {
        fs::path p = path(rel);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void folder(std::string_view rel) const { fs::create_directories(path(rel)); }

private:
    std::string root_;
};

// The paths relative to the folder, in the order given.
std::vector<std::string> relative(const std::vector<std::string>& paths, const std::string& root) {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(strip_base(p, root));
    return out;
}

std::vector<std::string> relative(const std::vector<DesignSource>& sources, const std::string& root) {
    std::vector<std::string> out;
    for (const DesignSource& s : sources) out.push_back(s.library + ":" + strip_base(s.path, root));
    return out;
}

// ---- File lists

TEST(FileList, Lines) {
    const struct {
        const char* text;
        std::vector<DesignSource> rows;
    } cases[] = {
        {"", {}},
        {"lib#1.vhd\n", {{"work", "base/lib"}}},
        {"library   MyLib  \na.vhd", {{"mylib", "base/a.vhd"}}},
        {"LIBRARY x\n", {{"work", "base/LIBRARY x"}}},
        {"library\tx\n", {{"work", "base/library\tx"}}},
        {"# only a comment\n   \n\t\nb.vhd\n", {{"work", "base/b.vhd"}}},
        {"a.vhd\r\nlibrary l\r\nb.vhd\r\n", {{"work", "base/a.vhd"}, {"l", "base/b.vhd"}}},
        {"a.vhd\nlibrary one\nb.vhd\nc.vhd\nlibrary two\nd.vhd",
         {{"work", "base/a.vhd"}, {"one", "base/b.vhd"}, {"one", "base/c.vhd"}, {"two", "base/d.vhd"}}},
        {"/abs/x.vhd\n", {{"work", "/abs/x.vhd"}}},
        // '\' is a file-name character here.
        {"dir\\x.vhd\n", {{"work", "base/dir\\x.vhd"}}},
        {"\xc2\xa0 spaced.vhd \xe3\x80\x80\n", {{"work", "base/spaced.vhd"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_file_list(c.text, "base"), c.rows) << c.text;
    EXPECT_EQ(read_file_list("x.vhd", ""), (std::vector<DesignSource>{{"work", "x.vhd"}}));
}

// ---- The dependency scan

UnitUse use(const char* unit) { return {std::nullopt, unit}; }
UnitUse use(const char* library, const char* unit) { return {std::string(library), unit}; }

TEST(DependencyScan, Rules) {
    const struct {
        const char* text;
        DependencyScan scan;
    } cases[] = {
        {"entity top is end; architecture rtl of top is begin end;", {{"top"}, {use("top")}, {}}},
        {"package body p is end;", {{}, {use("p")}, {}}},
        {"package q is new work.gp;", {{"q"}, {use("gp")}, {}}},
        {"package Q is new Lib.GP generic map (1);", {{"q"}, {use("lib", "gp")}, {}}},
        {"configuration cfg of top is for rtl end for; end;", {{"cfg"}, {}, {}}},
        {"context c is library osvvm; end;", {{"c"}, {}, {"osvvm"}}},
        {"library osvvm; use osvvm.randompkg.all; x := osvvm.randompkg.y; use osvvm.randompkg.all;",
         {{}, {use("osvvm", "randompkg"), use("osvvm", "randompkg")}, {"osvvm"}}},
        {"x := mylib.p; library mylib; y := mylib.p;", {{}, {use("mylib", "p")}, {"mylib"}}},
        {"use mylib.p.all;", {{}, {use("mylib", "p")}, {}}},
        {"u: entity lib.e port map (a);", {{}, {use("lib", "e")}, {}}},
        {"u: entity work.e;", {{}, {use("e")}, {}}},
        {"use ieee.std_logic_1164.all, work.util.all;", {{}, {use("ieee", "std_logic_1164"), use("util")}, {}}},
        {"library std, ieee, work, A, b;", {{}, {}, {"a", "b"}}},
        {"x := work.p.c; y := work.p.d; z := a.work.q;", {{}, {use("p")}, {}}},
        // Comments, strings, extended identifiers and VHDL-2019 words never count.
        {"-- entity a is\n/* package b is */ s := \"entity c is\"; entity \\d\\ is end;", {}},
        {"package view is end;", {}},
        {"context work.ctx;", {{}, {use("ctx")}, {}}},
        {"ENTITY Top IS END;", {{"top"}, {}, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(scan_dependencies(c.text), c.scan) << c.text;
}

TEST(DependencyScan, BytesThatAreNotVhdl) {
    std::string junk("\xff\xfe\x00\x01 entity \x80 is", 16);
    DependencyScan scan = scan_dependencies(junk);
    EXPECT_TRUE(scan.uses.empty());
}

// ---- Ordering

// One file per text, all in library work unless given as "lib:text".
std::vector<uint32_t> order_of(const std::vector<std::string>& files) {
    std::vector<std::string> libraries;
    std::vector<DependencyScan> scans;
    for (const std::string& f : files) {
        size_t colon = f.find(':');
        bool has_lib = colon != std::string::npos && colon < 8 && f.find(' ') > colon;
        libraries.push_back(has_lib ? f.substr(0, colon) : "work");
        scans.push_back(scan_dependencies(has_lib ? f.substr(colon + 1) : f));
    }
    return order_files(libraries, scans);
}

TEST(OrderFiles, Orders) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::vector<uint32_t> order;
    } cases[] = {
        {"empty", {}, {}},
        {"user after its package", {"use work.p.all; entity e is end;", "package p is end;"}, {1, 0}},
        {"each other's packages",
         {"package a is end; use work.b.all; package body a is end;",
          "package b is end; use work.a.all; package body b is end;"},
         {1, 0}},
        {"placed when first reached",
         {"use work.z.all; entity x is end;", "entity y is end;", "package z is end;"},
         {2, 0, 1}},
        {"a cycle of three",
         {"package a is end; use work.b.all; package body a is end;",
          "package b is end; use work.c.all; package body b is end;",
          "package c is end; use work.a.all; package body c is end;"},
         {2, 1, 0}},
        {"independent files keep the list order", {"entity a is end;", "entity b is end;", "entity c is end;"},
         {0, 1, 2}},
        {"self use dropped", {"entity top is end; architecture rtl of top is begin end;"}, {0}},
        {"two declare one unit",
         {"use work.p.all; entity e is end;", "package p is end;", "package p is end;"},
         {1, 2, 0}},
        {"work means the user's own library",
         {"a:use work.p.all; entity e is end;", "b:package p is end;", "a:package p is end;"},
         {2, 0, 1}},
        {"other library by name", {"library b; use b.p.all; entity e is end;", "b:package p is end;"}, {1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(order_of(c.files), c.order) << c.name;
}

TEST(OrderFiles, LongChainNeedsNoDeepStack) {
    std::vector<std::string> files;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        files.push_back(i + 1 < n ? "use work.p" + std::to_string(i + 1) + ".all; package p" + std::to_string(i) +
                                        " is end;"
                                  : "package p" + std::to_string(i) + " is end;");
    std::vector<uint32_t> order = order_of(files);
    ASSERT_EQ(order.size(), size_t(n));
    EXPECT_EQ(order.front(), uint32_t(n - 1));
    EXPECT_EQ(order.back(), 0u);
}

// ---- Ignore rules and the walk

TEST(Gitignore, Lines) {
    const struct {
        const char* line;
        std::optional<GitignorePattern> rule;
    } cases[] = {
        {"", std::nullopt},
        {"# comment", std::nullopt},
        {"/", std::nullopt},
        {"!", std::nullopt},
        {"build/", GitignorePattern{"build", false, true, false}},
        {"/build", GitignorePattern{"build", true, false, false}},
        {"src/gen", GitignorePattern{"src/gen", true, false, false}},
        {"*.vhd", GitignorePattern{"*.vhd", false, false, false}},
        {"!keep.vhd", GitignorePattern{"keep.vhd", false, false, true}},
        {"! x", GitignorePattern{" x", false, false, true}},
        {"  gen/  ", GitignorePattern{"gen", false, true, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_gitignore_line(c.line), c.rule) << c.line;
}

TEST(Gitignore, GlobMatch) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"a?c", "abc", true},    {"a?c", "a/c", false},     {"*", "name.vhd", true}, {"*", "a/b", false},
        {"*.vhd", "x.vhd", true}, {"*.vhd", "x.VHD", false}, {"a**", "abc", true},    {"sub/*.vhd", "sub/x.vhd", true},
        {"sub/*.vhd", "sub/d/x.vhd", false}, {"", "", true},  {"x*", "x", true},       {"*a*b", "xaxb", true},
        {"*a*b", "xa/b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

std::vector<std::string> walk_sorted(const TempFolder& t) {
    std::vector<std::string> files;
    walk_vhdl_files(t.root(), read_gitignore(t.root()), files);
    std::vector<std::string> rel = relative(files, t.root());
    std::sort(rel.begin(), rel.end());
    return rel;
}

TEST(FolderWalk, Rules) {
    const struct {
        const char* gitignore;
        std::vector<std::string> listed;
    } cases[] = {
        {"", {"a.vhd", "keep.vhd", "other/sub/x.vhd", "sub/deeper/x.vhd", "sub/x.vhd", "x/gen/g.vhd"}},
        {"*.vhd\n!keep.vhd\n", {"keep.vhd"}},
        {"!keep.vhd\n*.vhd\n", {}},
        {"gen/\n", {"a.vhd", "keep.vhd", "other/sub/x.vhd", "sub/deeper/x.vhd", "sub/x.vhd"}},
        // A folder rule leaves a file of that name alone.
        {"keep.vhd/\n", {"a.vhd", "keep.vhd", "other/sub/x.vhd", "sub/deeper/x.vhd", "sub/x.vhd", "x/gen/g.vhd"}},
        {"sub/*.vhd\n", {"a.vhd", "keep.vhd", "other/sub/x.vhd", "sub/deeper/x.vhd", "x/gen/g.vhd"}},
        {"/sub\n", {"a.vhd", "keep.vhd", "other/sub/x.vhd", "x/gen/g.vhd"}},
    };
    for (const auto& c : cases) {
        TempFolder t;
        for (const char* f : {"a.vhd", "keep.vhd", "sub/x.vhd", "other/sub/x.vhd", "sub/deeper/x.vhd", "x/gen/g.vhd"})
            t.write(f, "");
        t.write(".gitignore", c.gitignore);
        EXPECT_EQ(walk_sorted(t), c.listed) << c.gitignore;
    }
}

TEST(FolderWalk, NamesAndSkippedFolders) {
    TempFolder t;
    for (const char* f : {"TOP.VHD", "pkg.Vhdl", "notes.vhdx", "NODE_MODULES/a.vhd", ".hidden/b.vhd", "Target/c.vhd",
                          "node_modules/d.vhd", "ok/e.vhd"})
        t.write(f, "");
    EXPECT_EQ(walk_sorted(t), (std::vector<std::string>{"TOP.VHD", "ok/e.vhd", "pkg.Vhdl"}));
}

TEST(FolderWalk, FolderLinkCycleIsWalkedOnce) {
    TempFolder t;
    t.write("a/x.vhd", "");
    t.write("b/y.vhd", "");
    fs::create_directory_symlink(t.path("a"), t.path("a/loop"));  // a/loop -> a
    fs::create_directory_symlink(t.root(), t.path("b/up"));       // b/up -> the root
    EXPECT_EQ(walk_sorted(t), (std::vector<std::string>{"a/x.vhd", "b/y.vhd"}));
}

TEST(FindFilesNamed, DepthCaseAndHiddenFolders) {
    TempFolder t;
    for (const char* f : {"f/a/b/c/compile_order.txt", "f/a/b/c/d/compile_order.txt", "f/.git/compile_order.txt",
                          "f/x/Compile_Order.txt", "f/Target/compile_order.txt", "f/a.txt/compile_order.txt",
                          "f/a/compile_order.txt"})
        t.write(f, "");
    std::vector<std::string> found;
    find_files_named(t.path("f"), "compile_order.txt", 3, found);
    EXPECT_EQ(relative(found, t.path("f")),
              (std::vector<std::string>{"Target/compile_order.txt", "a/b/c/compile_order.txt", "a/compile_order.txt",
                                        "a.txt/compile_order.txt"}));
    found.clear();
    find_files_named(t.path("f"), "compile_order.txt", 0, found);
    EXPECT_TRUE(found.empty());
}

TEST(SourceKey, Forms) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"a/./b/../c.vhd", "a/c.vhd"},
        {"/x//y/z.vhd", "/x/y/z.vhd"},
        {"Src/Top.vhd", "Src/Top.vhd"},  // letter case kept
        {"../a", "../a"},
        {"/../a", "/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(source_key(c.path), c.key) << c.path;
}

// ---- Discovery

TEST(Discovery, UvvmCompileOrders) {
    TempFolder t;
    t.write("uvvm/uvvm_util/script/compile_order.txt",
            "# library UVVM_Util\n../src/types_pkg.vhd\n# comment\n\n../src/methods_pkg.vhd\n");
    t.write("uvvm/uvvm_util/src/types_pkg.vhd", "package types_pkg is end;");
    t.write("uvvm/uvvm_util/src/methods_pkg.vhd", "use work.types_pkg.all; package methods_pkg is end;");
    t.write("uvvm/uvvm_util/src/extra_b.vhd", "use work.extra_c.all; entity extra_b is end;");
    t.write("uvvm/uvvm_util/src/extra_c.vhd", "package extra_c is end;");
    t.write("uvvm/uvvm_util/Maintenance_TB/tb.vhd", "entity tb is end;");
    t.write("uvvm/Bitvis_VIP_UART/script/compile_order.txt", "../src/uart.vhd\n");
    t.write("uvvm/Bitvis_VIP_UART/src/uart.vhd", "");
    t.write("uvvm/aaa/script/compile_order.txt", "../a.vhd\n");
    t.write("uvvm/component_list.txt", "uvvm_util\nbitvis_vip_uart\n");
    t.write("a/b/c/d/script/compile_order.txt", "x.vhd\n");
    t.write("a/scripts/compile_order.txt", "y.vhd\n");
    t.write("a/Script/compile_order.txt", "z.vhd\n");
    t.write("OsvvmLibraries.pro", "analyze x.vhd\n");
    DiscoveredProject d = discover_projects(t.root());
    EXPECT_EQ(d.label, "UVVM's compile orders under " + t.root());
    EXPECT_EQ(relative(d.sources, t.root()),
              (std::vector<std::string>{"uvvm_util:uvvm/uvvm_util/script/../src/types_pkg.vhd",
                                        "uvvm_util:uvvm/uvvm_util/script/../src/methods_pkg.vhd",
                                        "bitvis_vip_uart:uvvm/Bitvis_VIP_UART/script/../src/uart.vhd",
                                        "aaa:uvvm/aaa/script/../a.vhd", "uvvm_util:uvvm/uvvm_util/src/extra_c.vhd",
                                        "uvvm_util:uvvm/uvvm_util/src/extra_b.vhd"}));
    EXPECT_TRUE(d.messages.empty());
    EXPECT_FALSE(d.project);
}

TEST(Discovery, CompileOrderDepth) {
    for (auto [path, found] : {std::pair{"x/y/script/compile_order.txt", true},
                               std::pair{"x/y/z/script/compile_order.txt", false}}) {
        TempFolder t;
        t.write(path, "a.vhd\n");
        EXPECT_EQ(discover_projects(t.root()).label.starts_with("UVVM"), found) << path;
    }
}

TEST(Discovery, EveryVhdlFile) {
    TempFolder t;
    t.write("lib/mylib/a.vhd", "package a is end;");
    t.write("lib/other/b.vhd", "library mylib; use mylib.a.all; entity b is end;");
    t.write("c.vhd", "use work.b.all; entity c is end;");
    DiscoveredProject d = discover_projects(t.root());
    EXPECT_EQ(d.label, "the VHDL files under " + t.root());
    EXPECT_EQ(relative(d.sources, t.root()),
              (std::vector<std::string>{"mylib:lib/mylib/a.vhd", "work:lib/other/b.vhd", "work:c.vhd"}));
}

TEST(Discovery, WorkspaceFolderNameCounts) {
    TempFolder t;
    t.write("Lib/x/a.vhd", "package a is end;");
    t.write("Lib/x/b.vhd", "library lib; entity b is end;");
    DiscoveredProject d = discover_projects(t.path("Lib"));
    EXPECT_EQ(relative(d.sources, t.path("Lib")), (std::vector<std::string>{"lib:x/a.vhd", "lib:x/b.vhd"}));
}

TEST(Discovery, EmptyOrMissingFolder) {
    TempFolder t;
    for (std::string folder : {t.root(), t.path("missing")}) {
        DiscoveredProject d = discover_projects(folder);
        EXPECT_EQ(d.label, "the VHDL files under " + folder);
        EXPECT_TRUE(d.sources.empty());
    }
}

// ---- Project choice

TEST(ProjectChoice, FileLists) {
    TempFolder t;
    t.write("vexa.f", "library l\na.vhd\n");
    t.write("sub/design.f", "b.vhd\n");
    t.write("x.vhd", "entity x is end;");
    DiscoveredProject d = choose_project(t.root(), std::nullopt);
    EXPECT_EQ(d.label, t.path("vexa.f"));
    EXPECT_EQ(relative(d.sources, t.root()), (std::vector<std::string>{"l:a.vhd"}));
    EXPECT_TRUE(d.messages.empty());

    d = choose_project(t.root(), "sub/design.f");
    EXPECT_EQ(d.label, t.path("sub/design.f"));
    EXPECT_EQ(relative(d.sources, t.root()), (std::vector<std::string>{"work:sub/b.vhd"}));

    d = choose_project(t.root(), "missing.f");
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], "cannot read the project file " + t.path("missing.f") +
                                 " (option projectFile): No such file or directory; the design is found without "
                                 "it: correct the option, relative to the workspace folder");
    EXPECT_EQ(d.label, t.path("vexa.f"));
}

TEST(ProjectChoice, EmptyVexaFStopsDiscovery) {
    TempFolder t;
    t.write("vexa.f", "");
    t.write("x.vhd", "entity x is end;");
    DiscoveredProject d = choose_project(t.root(), std::nullopt);
    EXPECT_EQ(d.label, t.path("vexa.f"));
    EXPECT_TRUE(d.sources.empty());
}

TEST(ProjectChoice, NotUtf8OrAFolder) {
    TempFolder t;
    t.write("bad.f", "\xff\xfe\n");
    t.folder("dir.f");
    DiscoveredProject d = choose_project(t.root(), "bad.f");
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_NE(d.messages[0].find("(option projectFile): stream did not contain valid UTF-8;"), std::string::npos);
    d = choose_project(t.root(), "dir.f");
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.label, "the VHDL files under " + t.root());
}

TEST(ProjectChoice, CountsProjectFiles) {
    TempFolder t;
    t.write("b.vexaproj", "");
    t.write("A.vexaproj", "");
    t.folder("x.vexaproj");
    t.write("vexa.f", "a.vhd\n");
    DiscoveredProject d = choose_project(t.root(), std::nullopt);
    ASSERT_GE(d.messages.size(), 2u);
    EXPECT_EQ(d.messages[0], "2 projects in " + t.root() +
                                 " (A.vexaproj, b.vexaproj): using A.vexaproj; set the option projectFile to use "
                                 "another");
    EXPECT_TRUE(d.messages[1].starts_with("cannot use the project: ")) << d.messages[1];
    EXPECT_NE(d.messages[1].find("A.vexaproj"), std::string::npos);
    EXPECT_EQ(d.messages.size(), 2u);  // b.vexaproj is never tried
    EXPECT_EQ(d.label, t.path("vexa.f"));
}

TEST(ProjectChoice, ProjectFileNames) {
    TempFolder t;
    t.write("X.VEXAPROJ", "");
    t.folder("y.vexaproj");
    t.write(".vexaproj", "");
    std::vector<std::string> found = relative(list_project_files(t.root()), t.root());
    EXPECT_EQ(found, (std::vector<std::string>{"X.VEXAPROJ"}));
}

TEST(ProjectChoice, MissingProjectFile) {
    TempFolder t;
    DiscoveredProject d = choose_project(t.root(), "gone.vexaproj");
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], "cannot use the project: cannot access " + t.path("gone.vexaproj") +
                                 ": No such file or directory; the design is found without it until the project "
                                 "file is fixed");
    EXPECT_EQ(d.label, "the VHDL files under " + t.root());
}

TEST(ProjectChoice, NothingFound) {
    TempFolder t;
    DiscoveredProject d = choose_project(t.root(), std::nullopt);
    EXPECT_TRUE(d.messages.empty());
    EXPECT_EQ(d.label, "the VHDL files under " + t.root());
}

// ---- Texts

TEST(Text, Paths) {
    EXPECT_EQ(display_path("a/\xff.vhd"), "a/\xef\xbf\xbd.vhd");
    EXPECT_EQ(strip_base("ws/a/b.vhd", "ws"), "a/b.vhd");
    EXPECT_EQ(strip_base("wsx/b.vhd", "ws"), "wsx/b.vhd");
    EXPECT_EQ(strip_base("b.vhd", ""), "b.vhd");
    EXPECT_EQ(parent_path("a/b"), "a");
    EXPECT_EQ(parent_path("b"), "");
    EXPECT_EQ(parent_path("/b"), "/");
    EXPECT_EQ(parent_path("/"), std::nullopt);
    EXPECT_TRUE(path_less("a/x.vhd", "a.vhd"));
    EXPECT_TRUE(path_less("B.vexaproj", "a.vexaproj"));
    EXPECT_EQ(join_path("a", "/b"), "/b");
    EXPECT_EQ(join_path("a/", "b"), "a/b");
}

}  // namespace
}  // namespace vexa::lsp
