#include "api/lib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "api/project.h"
#include "platform/file.h"
#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

namespace fs = std::filesystem;
using syntax::VhdlVersion;

// A scratch folder with VEXA_LIBRARIES pointing into it for the test's life.
struct Scratch {
    fs::path dir;
    std::optional<std::string> saved;
    explicit Scratch(const std::string& name) : dir(fs::temp_directory_path() / ("vexa_lib_" + name)) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        dir = fs::canonical(dir);
        if (const char* v = std::getenv("VEXA_LIBRARIES")) saved = v;
        setenv("VEXA_LIBRARIES", records().c_str(), 1);
    }
    ~Scratch() {
        if (saved) setenv("VEXA_LIBRARIES", saved->c_str(), 1);
        else unsetenv("VEXA_LIBRARIES");
        fs::remove_all(dir);
    }
    std::string records() const { return (dir / "records" / "deep").string(); }
    std::string write(const std::string& rel, const std::string& text) const {
        fs::path p = dir / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string path(const std::string& rel) const { return (dir / rel).string(); }
};

TEST(LibraryRecords, KindsAndFolder) {
    EXPECT_EQ(parse_lib_kind("UVVM"), LibKind::Uvvm);
    EXPECT_EQ(parse_lib_kind("oSvVm"), LibKind::Osvvm);
    EXPECT_EQ(parse_lib_kind("uvvm "), std::nullopt);
    EXPECT_EQ(parse_lib_kind("vhdl"), std::nullopt);
    Scratch s("folder");
    EXPECT_EQ(library_records_folder(), s.records());
    setenv("VEXA_LIBRARIES", "", 1);
    EXPECT_EQ(library_records_folder(), std::nullopt);
    unsetenv("VEXA_LIBRARIES");
    std::optional<std::string> home = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    std::optional<std::string> xdg =
        std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME")) : std::nullopt;
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(library_records_folder(), "/data/vexara/libraries");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(library_records_folder(), "/home/u/.local/share/vexara/libraries");
    unsetenv("HOME");
    EXPECT_EQ(library_records_folder(), std::nullopt);
    EXPECT_TRUE(load_library_records().empty());
    EXPECT_EQ(remove_library_record(LibKind::Uvvm), false);
    EXPECT_EQ(compiled_library_sources(), nullptr);
    if (home) setenv("HOME", home->c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
}

TEST(LibraryRecords, Reading) {
    Scratch s("reading");
    const std::string folder = s.path("r");
    struct Case {
        std::string text;
        bool reads;
        size_t files;
    };
    const std::string row = "file\tlib_b\t08\tcompat\t/k/b.vhd\tb_pkg,c\tb_pkg\n";
    const Case cases[] = {
        {"# comment\nsource\t/k\n" + row, true, 1},
        {"# comment\r\nsource\t/k\r\nfile\tlib_b\t08\tcompat\t/k/b.vhd\tb_pkg,c\tb_pkg\r\n", true, 1},
        {row, false, 0},
        {"source\t/k\nfile\tx\t2010\tstrict\t/k/a\t\t\n" + row, false, 0},
        {"source\t/k\nfile\tx\t08\tstrict\t/k/a\t\t\nfile\tx\t08\tstrict\t/k/a\t\t\textra\nfile\tx\t08\t/k/a\t\t\n", true, 1},
        {"source\t/k\n", true, 0},
        {"source\t/k\n\xff\n", false, 0},
    };
    for (const Case& c : cases) {
        s.write("r/uvvm.txt", c.text);
        std::optional<LibraryRecord> record = read_library_record(folder, LibKind::Uvvm);
        ASSERT_EQ(record.has_value(), c.reads) << c.text;
        if (record) {
            EXPECT_EQ(record->files.size(), c.files) << c.text;
        }
    }
    s.write("r/uvvm.txt",
            "source\t/old\nsource\t/new\n"
            "file\tb\t93\tCompat\t/k/1\tx,,y\t\n"
            "file\ta\t2019\tcompat\t/k/2\t\tx\n"
            "file\tb\t08\tstrict\t/k/3\t\t\n");
    std::optional<LibraryRecord> r = read_library_record(folder, LibKind::Uvvm);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->source, "/new");
    EXPECT_EQ(r->libraries, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(r->files[0].compat);
    EXPECT_TRUE(r->files[1].compat);
    EXPECT_EQ(r->files[0].version, VhdlVersion::Vhdl1993);
    EXPECT_EQ(r->files[0].defines, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(r->files[0].needs.empty());
    EXPECT_EQ(r->files[1].version, VhdlVersion::Vhdl2019);
}

TEST(LibraryRecords, GatheringAndRemoving) {
    Scratch s("gather");
    fs::create_directories(s.records());
    s.write("records/deep/osvvm.txt", "source\t/o\nfile\tosvvm\t08\tstrict\t/o/a.vhd\ta\t\n");
    s.write("records/deep/uvvm.txt", "source\t/u\nfile\tuvvm_util\t08\tcompat\t/u/b.vhd\tb\t\n");
    RecordRows rows = compiled_library_sources();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].library, "uvvm_util");
    EXPECT_EQ((*rows)[1].library, "osvvm");
    EXPECT_EQ(remove_library_record(LibKind::Osvvm), true);
    EXPECT_EQ(remove_library_record(LibKind::Osvvm), false);
    EXPECT_EQ(load_library_records().size(), 1u);
    s.write("records/deep/uvvm.txt", "source\t/u\n");
    EXPECT_EQ(compiled_library_sources(), nullptr);
}

// A UVVM-shaped kit: components listed in script/component_list.txt.
void write_uvvm_kit(const Scratch& s, const std::string& util_body) {
    s.write("kit/script/component_list.txt", "uvvm_util\n  no_order\tbitvis_vip\n");
    s.write("kit/uvvm_util/script/compile_order.txt",
            "# library uvvm_util\r\n../src/a_pkg.vhd   \n\n# a comment\n../../uvvm_util/src/b.vhd\n../src/b.vhd\n");
    s.write("kit/uvvm_util/src/a_pkg.vhd", "package z_pkg is end package;\npackage a_pkg is end package;\n");
    s.write("kit/uvvm_util/src/b.vhd", util_body);
    s.write("kit/bitvis_vip/script/compile_order.txt",
            "#library not_a_marker\n# library Other_Lib\n../src/vvc.vhd\n");
    s.write("kit/bitvis_vip/src/vvc.vhd",
            "entity vvc is end entity;\narchitecture a of vvc is begin end architecture;\n"
            "package body_only is end package;\npackage body body_only is end package body;\n");
}

TEST(CompileLibrary, UvvmKit) {
    Scratch s("uvvm");
    // A file that compatibility mode accepts with a warning.
    write_uvvm_kit(s, "package b_pkg is\n  constant d : time := 10ns;\nend package;\n");
    std::vector<std::string> warnings;
    fs::current_path(s.dir);
    auto record = compile_library(LibKind::Uvvm, "./kit/../kit", &warnings);
    ASSERT_TRUE(record.has_value()) << record.error();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], s.path("kit/script/component_list.txt") + ":2: component no_order is passed over: cannot read " +
                               s.path("kit/no_order/script/compile_order.txt") + ": No such file or directory");
    EXPECT_EQ(record->source, s.path("kit"));
    EXPECT_EQ(record->libraries, (std::vector<std::string>{"uvvm_util", "other_lib"}));
    ASSERT_EQ(record->files.size(), 4u);
    EXPECT_EQ(record->files[0].path, s.path("kit/uvvm_util/src/a_pkg.vhd"));
    EXPECT_EQ(record->files[0].defines, (std::vector<std::string>{"a_pkg", "z_pkg"}));
    EXPECT_EQ(record->files[1].path, s.path("kit/uvvm_util/src/b.vhd"));
    EXPECT_EQ(record->files[2].path, record->files[1].path);  // the same file twice: two rows
    EXPECT_EQ(record->files[3].defines, (std::vector<std::string>{"body_only", "vvc"}));
    EXPECT_EQ(record->files[3].needs, (std::vector<std::string>{"body_only", "vvc"}));
    auto text = platform::read_file(s.records() + "/uvvm.txt");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "# uvvm compiled by `vexa lib compile` (Vexara 0.8.0); remove it with `vexa lib remove uvvm`.\n"
                     "source\t" + s.path("kit") + "\n"
                     "file\tuvvm_util\t08\tcompat\t" + s.path("kit/uvvm_util/src/a_pkg.vhd") + "\ta_pkg,z_pkg\t\n"
                     "file\tuvvm_util\t08\tcompat\t" + s.path("kit/uvvm_util/src/b.vhd") + "\tb_pkg\t\n"
                     "file\tuvvm_util\t08\tcompat\t" + s.path("kit/uvvm_util/src/b.vhd") + "\tb_pkg\t\n"
                     "file\tother_lib\t08\tcompat\t" + s.path("kit/bitvis_vip/src/vvc.vhd") + "\tbody_only,vvc\tbody_only,vvc\n");
    EXPECT_FALSE(fs::exists(s.records() + "/uvvm." + std::to_string(getpid()) + ".tmp"));
    std::optional<LibraryRecord> read_back = read_library_record(s.records(), LibKind::Uvvm);
    ASSERT_TRUE(read_back);
    EXPECT_EQ(read_back->files.size(), 4u);
    fs::current_path(fs::temp_directory_path());
}

TEST(CompileLibrary, EntitiesOfTheRecordsInADesign) {
    Scratch s("entities");
    write_uvvm_kit(s, "package b_pkg is end package;\n");
    ASSERT_TRUE(compile_library(LibKind::Uvvm, s.path("kit")).has_value());
    const std::string tb =
        "library other_lib;\nentity tb is end entity;\narchitecture a of tb is\n"
        "  component vvc is end component;\nbegin\n"
        "  direct: entity other_lib.vvc;\n  by_component: vvc;\nend architecture;\n";
    // An entity loaded while the design's own architecture is analysed is not the default top.
    sema::Design d = sema::new_design(VhdlVersion::Vhdl2008);
    d.db.library_records = compiled_library_sources();
    EXPECT_TRUE(sema::add_source_file(d, "work", "tb.vhd", tb, false, VhdlVersion::Vhdl2008));
    EXPECT_EQ(d.db.record_files.size(), 1u);
    EXPECT_EQ(default_top(d.db), "work.tb");

    // A component bound by default only: its entity is loaded once analysis is over.
    sema::Design c = sema::new_design(VhdlVersion::Vhdl2008);
    c.db.library_records = compiled_library_sources();
    std::string only_component = tb;
    const std::string direct = "  direct: entity other_lib.vvc;\n";
    only_component.replace(only_component.find(direct), direct.size(), "");
    EXPECT_TRUE(sema::add_source_file(c, "work", "tb.vhd", only_component, false, VhdlVersion::Vhdl2008));
    EXPECT_TRUE(c.db.record_files.empty());
    EXPECT_EQ(load_component_entities(c), 1u);
    EXPECT_EQ(c.db.record_files.size(), 1u);
    EXPECT_EQ(load_component_entities(c), 0u);
    EXPECT_EQ(default_top(c.db), "work.tb");
}

// The kit's analysis is kept beside its record and starts a design that names its libraries;
// a kit file changed since gives the warning and no start (its files load from the sources).
TEST(CompileLibrary, KeptAnalysisStartsADesign) {
    Scratch s("kept");
    write_uvvm_kit(s, "package b_pkg is constant d : integer := 3; end package;\n");
    ASSERT_TRUE(compile_library(LibKind::Uvvm, s.path("kit")).has_value());
    const std::string cache = record_analysis_path(s.records(), LibKind::Uvvm);
    ASSERT_TRUE(fs::exists(cache));
    const std::string tb = "library uvvm_util;\nuse uvvm_util.b_pkg.all;\nentity tb is end entity;\n"
                           "architecture a of tb is begin assert d = 3; end architecture;\n";
    {
        CompiledStart start = load_compiled_analysis({tb}, VhdlVersion::Vhdl2008);
        ASSERT_TRUE(start.design);
        EXPECT_FALSE(start.warning);
        sema::Design& d = *start.design;
        const size_t kit_files = d.db.record_files.size();
        EXPECT_EQ(kit_files, 4u);  // the compile order: a_pkg.vhd, b.vhd twice, vvc.vhd
        EXPECT_TRUE(d.file_order.empty());
        d.db.library_records = compiled_library_sources();
        EXPECT_TRUE(sema::add_source_file(d, "work", "tb.vhd", tb, false, VhdlVersion::Vhdl2008));
        EXPECT_EQ(d.db.record_files.size(), kit_files) << "a kit file was analysed again";
        EXPECT_EQ(d.file_order.size(), 1u);
    }
    struct Case {
        std::vector<std::string_view> texts;
        VhdlVersion version;
        bool started;
    };
    const std::vector<Case> cases = {
        {{"entity tb is end entity;\n"}, VhdlVersion::Vhdl2008, false},  // names no kit library
        {{"-- library uvvm_utility\nlibrary ieee;"}, VhdlVersion::Vhdl2008, false},
        {{"entity a is end;", "LIBRARY\n  Other_Lib ;"}, VhdlVersion::Vhdl2008, true},
        {{tb}, VhdlVersion::Vhdl1993, false},  // kept for 2008 only
    };
    for (const Case& c : cases) {
        CompiledStart start = load_compiled_analysis(c.texts, c.version);
        EXPECT_EQ(bool(start.design), c.started) << c.texts.back();
    }
    s.write("kit/uvvm_util/src/b.vhd", "package b_pkg is constant d : integer := 4; end package;\n");
    CompiledStart stale = load_compiled_analysis({tb}, VhdlVersion::Vhdl2008);
    EXPECT_FALSE(stale.design);
    ASSERT_TRUE(stale.warning);
    EXPECT_NE(stale.warning->find("does not match its sources"), std::string::npos) << *stale.warning;
    EXPECT_EQ(remove_library_record(LibKind::Uvvm), true);
    EXPECT_FALSE(fs::exists(cache));
}

// UVVM Light's layout is refused with what is taken and what to do instead.
TEST(CompileLibrary, UvvmLightNamesTheWay) {
    Scratch s("light");
    s.write("light/src_util/types_pkg.vhd", "package types_pkg is end package;\n");
    s.write("light/src_bfm/uart_bfm_pkg.vhd", "package uart_bfm_pkg is end package;\n");
    s.write("light/script/compile.sh", "ghdl -a src_util/types_pkg.vhd\n");
    auto record = compile_library(LibKind::Uvvm, s.path("light"));
    ASSERT_FALSE(record.has_value());
    for (std::string_view words : {"is UVVM Light", "takes the full UVVM", "script/compile.sh", "vexa compat ghdl",
                                   "file list for -f"})
        EXPECT_NE(record.error().find(words), std::string::npos) << words << " in " << record.error();
    EXPECT_FALSE(fs::exists(s.records() + "/uvvm.txt"));
}

TEST(CompileLibrary, Failures) {
    Scratch s("failures");
    s.write("afile", "x");
    struct Case {
        LibKind kind;
        std::string folder;
        std::string error;
    };
    fs::create_directories(s.dir / "empty");
    s.write("nolist/script/component_list.txt", "a b\n");
    const Case cases[] = {
        {LibKind::Uvvm, s.path("afile"), s.path("afile") + " is not a folder"},
        {LibKind::Uvvm, s.path("nowhere"), s.path("nowhere") + " is not a folder"},
        {LibKind::Uvvm, "", "the folder \"\" is empty: give the library's folder"},
        {LibKind::Uvvm, s.path("empty"),
         s.path("empty") + " has no script/component_list.txt: give the folder of UVVM (where its README.md and "
                           "script folder are)"},
        {LibKind::Uvvm, s.path("nolist"), s.path("nolist/script/component_list.txt") + " lists no component with a compile order"},
        {LibKind::Osvvm, s.path("empty"), s.path("empty") + " has no OsvvmLibraries.pro: give the folder of OSVVM's OsvvmLibraries"},
    };
    for (const Case& c : cases) {
        auto record = compile_library(c.kind, c.folder);
        ASSERT_FALSE(record.has_value()) << c.folder;
        EXPECT_EQ(record.error(), c.error);
    }
    s.write("osvvm/OsvvmLibraries.pro", "set x 1\n");
    auto none = compile_library(LibKind::Osvvm, s.path("osvvm"));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), s.path("osvvm/OsvvmLibraries.pro") + " analyzes no files");
    s.write("osvvm/OsvvmLibraries.pro", "analyze gone.vhd\n");
    auto gone = compile_library(LibKind::Osvvm, s.path("osvvm"));
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error(), s.path("osvvm/gone.vhd") + ": No such file or directory");
    EXPECT_FALSE(fs::exists(s.records()));
}

TEST(CompileLibrary, CompatLowersForUvvmOnly) {
    Scratch s("compat");
    const std::string body = "package b_pkg is\n  constant d : time := 10ns;\nend package;\n";
    write_uvvm_kit(s, body);
    EXPECT_TRUE(compile_library(LibKind::Uvvm, s.path("kit")).has_value());
    s.write("osvvm/OsvvmLibraries.pro", "library osvvm\nanalyze b.vhd\n");
    s.write("osvvm/b.vhd", body);
    auto strict = compile_library(LibKind::Osvvm, s.path("osvvm"));
    ASSERT_FALSE(strict.has_value());
    EXPECT_NE(strict.error().find("missing-separator"), std::string::npos) << strict.error();
    EXPECT_FALSE(fs::exists(s.records() + "/osvvm.txt"));
}

TEST(CompileLibrary, FirstTwentyErrors) {
    Scratch s("errors");
    std::string bad;
    for (int i = 0; i < 25; ++i) bad += "package p" + std::to_string(i) + " is constant c : integer := nothing" + std::to_string(i) + "; end package;\n";
    s.write("osvvm/OsvvmLibraries.pro", "library osvvm\nanalyze bad.vhd\n");
    s.write("osvvm/bad.vhd", bad);
    auto failed = compile_library(LibKind::Osvvm, s.path("osvvm"));
    ASSERT_FALSE(failed.has_value());
    size_t count = 0;
    for (size_t at = failed.error().find("error"); at != std::string::npos; at = failed.error().find("\nerror", at + 1))
        ++count;
    EXPECT_EQ(count, 20u) << failed.error();
    EXPECT_NE(failed.error().find("nothing19"), std::string::npos);
    EXPECT_EQ(failed.error().find("nothing20"), std::string::npos);
}

TEST(CompileLibrary, OsvvmScriptsAndTheRowsOfANewDesign) {
    Scratch s("osvvm");
    s.write("OSVVM/osvvm.pro", "library osvvm\nanalyze pkg.vhd\nanalyze user.vhd\nanalyze ctx.vhd\ninclude missing\n");
    s.write("OSVVM/ctx.vhd", "context all_ctx is\n  library osvvm;\n  use osvvm.base_pkg.all;\nend context;\n");
    s.write("OSVVM/pkg.vhd", "package base_pkg is\n  function f return integer;\nend package;\n");
    s.write("OSVVM/user.vhd",
            "package body base_pkg is\n  function f return integer is begin return 7; end function;\nend package body;\n");
    std::vector<std::string> warnings;
    auto record = compile_library(LibKind::Osvvm, s.path("OSVVM"), &warnings);
    ASSERT_TRUE(record.has_value()) << record.error();
    EXPECT_EQ(warnings.size(), 1u);
    ASSERT_EQ(record->files.size(), 3u);
    EXPECT_FALSE(record->files[0].compat);
    EXPECT_TRUE(record->files[1].defines.empty());
    EXPECT_TRUE(record->files[2].needs.empty());
    EXPECT_EQ(record->files[1].needs, (std::vector<std::string>{"base_pkg"}));

    sema::Design d = sema::new_design(VhdlVersion::Vhdl2008);
    d.db.library_records = compiled_library_sources();
    EXPECT_TRUE(sema::add_source_file(d, "work", "use.vhd",
                                      "library osvvm; use osvvm.base_pkg.all;\npackage q is constant c : integer := f; end package;\n",
                                      false, VhdlVersion::Vhdl2008));
    // The package and, through it, its body; not the context, although neither the body's file
    // nor the context's declares a unit of the other kind.
    EXPECT_EQ(d.db.record_files.size(), 2u);
}

}  // namespace
}  // namespace vexa::api
