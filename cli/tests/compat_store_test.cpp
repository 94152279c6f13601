#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cli/tests/compat_folder.h"
#include "cli/compat/store.h"

namespace vexa::cli {
namespace {

namespace fs = std::filesystem;
using syntax::VhdlVersion;

// A fresh folder that is the current folder while the test runs.
using testing::InFolder;

void put(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

using testing::get;

TEST(CompatStore, RecordsReadBackAndRejectBadLines) {
    InFolder here("compat-records");
    const CompatLibrary lib{"work", (here.dir / "sub" / "vexa-library.txt").string()};
    const OrderTime big = (OrderTime{1} << 100) + 7;
    const std::vector<LibraryRow> rows = {
        {"/a/x.vhd", 1767000000000000000, VhdlVersion::Vhdl2008},
        {"/b/with\ttab and blank ", big, VhdlVersion::Vhdl1993},
        {"", 0, VhdlVersion::Vhdl2019},
    };
    ASSERT_EQ(write_library_record(lib, rows), std::nullopt);
    EXPECT_EQ(get(lib.record), "# Vexara library work\n1767000000000000000\t08\t/a/x.vhd\n" +
                                   order_time_text(big) + "\t93\t/b/with\ttab and blank \n0\t19\t\n");
    std::vector<LibraryRow> back;
    ASSERT_EQ(read_compat_library(lib.record, back), std::nullopt);
    EXPECT_EQ(back, rows);
    // No temporary file is left beside the record.
    EXPECT_EQ(std::distance(fs::directory_iterator(here.dir / "sub"), fs::directory_iterator()), 1);

    struct Case {
        std::string text;
        std::optional<std::vector<LibraryRow>> rows;  // none: the line shown is bad
        std::string bad;
    };
    const std::vector<Case> cases = {
        {"", std::vector<LibraryRow>{}, ""},
        {"# Vexara library work\n", std::vector<LibraryRow>{}, ""},
        {"# h\r\n5\t2008\t/x\r\n\r\n  \n+6\t02\t/y", std::vector<LibraryRow>{{"/x", 5, VhdlVersion::Vhdl2008}, {"/y", 6, VhdlVersion::Vhdl2002}}, ""},
        {"5\t08\t/x\n-6\t08\t/y\n", std::nullopt, "-6\t08\t/y"},
        {"+\t08\t/y\n", std::nullopt, "+\t08\t/y"},
        {" 6\t08\t/y\n", std::nullopt, " 6\t08\t/y"},
        {"6\t87\t/y\n", std::nullopt, "6\t87\t/y"},
        {"6\t08/y\n", std::nullopt, "6\t08/y"},
        {std::string(40, '9') + "\t08\t/y\n", std::nullopt, std::string(40, '9') + "\t08\t/y"},
        // 2^128 overflows; 2^128 - 1 fits.
        {"340282366920938463463374607431768211456\t08\t/y\n", std::nullopt, "340282366920938463463374607431768211456\t08\t/y"},
        {"340282366920938463463374607431768211455\t08\t/y\n", std::vector<LibraryRow>{{"/y", ~OrderTime{0}, VhdlVersion::Vhdl2008}}, ""},
    };
    const std::string record = (here.dir / "r.txt").string();
    for (const Case& c : cases) {
        put(record, c.text);
        std::vector<LibraryRow> got = {{"stale", 1, VhdlVersion::Vhdl1993}};
        std::optional<std::string> error = read_compat_library(record, got);
        if (c.rows) {
            EXPECT_EQ(error, std::nullopt) << c.text;
            EXPECT_EQ(got, *c.rows) << c.text;
        } else {
            EXPECT_EQ(error, fmt::format("{}: bad line `{}`", record, c.bad));
            EXPECT_TRUE(got.empty()) << c.text;
        }
    }
    std::vector<LibraryRow> none;
    EXPECT_EQ(read_compat_library((here.dir / "missing.txt").string(), none), std::nullopt);
    put(record, "5\t08\t/\xff\n");
    EXPECT_EQ(read_compat_library(record, none), fmt::format("cannot read {}: the file is not valid UTF-8", record));
}

// A write that stops halfway (the file-size limit passed) leaves the old record whole.
TEST(CompatStore, FailedWriteKeepsTheOldRecord) {
    InFolder here("compat-failed-write");
    const CompatLibrary lib{"work", (here.dir / "lib" / "vexa-library.txt").string()};
    const std::vector<LibraryRow> old = {{"/a.vhd", 1, VhdlVersion::Vhdl2008}};
    ASSERT_EQ(write_library_record(lib, old), std::nullopt);
    const std::string before = get(lib.record);
    std::vector<LibraryRow> more = old;
    for (int i = 0; i < 200; ++i) more.push_back({fmt::format("/src/file_{}.vhd", i), OrderTime(i + 2), VhdlVersion::Vhdl2008});
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::string> error = write_library_record(lib, more);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->starts_with(fmt::format("cannot write {}: ", lib.record))) << *error;
    EXPECT_EQ(get(lib.record), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(here.dir / "lib"), fs::directory_iterator()), 1);
}

TEST(CompatStore, SiblingsAndRemoval) {
    EXPECT_EQ(record_sibling("lib/vexa-library.txt", "pending"), "lib/vexa-library.pending");
    EXPECT_EQ(record_sibling("work-vexa.lib", "cache"), "work-vexa.cache");
    EXPECT_EQ(record_sibling("lib/record", "pending"), "lib/record.pending");
    EXPECT_EQ(record_sibling("d.x/.rec", "cache"), "d.x/.rec.cache");
    InFolder here("compat-remove");
    fs::create_directories("lib");
    for (const char* f : {"lib/vexa-library.txt", "lib/vexa-library.cache", "lib/vexa-library.pending"}) put(f, "x");
    remove_library_files("lib/vexa-library.txt");
    remove_library_files("lib/vexa-library.txt");  // missing files are no error
    EXPECT_FALSE(fs::exists("lib/vexa-library.txt"));
    EXPECT_FALSE(fs::exists("lib/vexa-library.cache"));
    EXPECT_TRUE(fs::exists("lib/vexa-library.pending"));
}

TEST(CompatStore, PathsRelativeToTheCurrentFolder) {
    InFolder here("compat-relative");
    const std::string d = here.dir.string();
    const std::string parent = here.dir.parent_path().string();
    struct Case {
        std::string path, want;
    };
    const std::vector<Case> cases = {
        {d, "."},
        {d + "/", "."},
        {d + "/a.vhd", "a.vhd"},
        {d + "/x/y/a.vhd", "x/y/a.vhd"},
        {parent + "/other/a.vhd", "../other/a.vhd"},
        {"rel/a.vhd", "rel/a.vhd"},
        {d + "X/a.vhd", "../" + here.dir.filename().string() + "X/a.vhd"},
    };
    for (const Case& c : cases) EXPECT_EQ(relative_to_current_dir(c.path), c.want) << c.path;
    std::string up;
    const fs::path below_root = fs::path(d).relative_path();
    for (auto it = below_root.begin(); it != below_root.end(); ++it) up += up.empty() ? ".." : "/..";
    EXPECT_EQ(relative_to_current_dir("/"), up);
    EXPECT_EQ(absolute_form("a/./b/../c.vhd"), d + "/a/c.vhd");
    EXPECT_EQ(absolute_form("/x/../y"), "/y");
}

TEST(CompatStore, MappingFileSearchExpansionAndLookup) {
    InFolder here("compat-map");
    EXPECT_EQ(load_library_map().path, "vexa-libraries.ini");
    put("a.ini", "[Other]\nx = y\n");
    put("b.INI", "; c\n  [library]  \n  MyLib  = ${VEXA_TEST_UNSET_VAR}y\nwork = /abs/w\nWORK=/abs/w2\n;z = q\nnoeq\n[x]\nq = r\n");
    put(".ini", "[Library]\nhidden = h\n");
    ::setenv("VEXA_TEST_MAP_ROOT", "/root/of", 1);
    put("c.ini", "[Library]\n");
    LibraryMap map = load_library_map();
    EXPECT_EQ(map.path, "./b.INI");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(map.entries, (Entries{{"mylib", "./y"}, {"work", "/abs/w"}, {"work", "/abs/w2"}}));
    EXPECT_EQ(lookup_library_dir(map.entries, "WORK"), "/abs/w2");
    EXPECT_EQ(lookup_library_dir(map.entries, "Unmapped"), "unmapped");
    fs::remove("b.INI");
    fs::remove("c.ini");
    put("vexa-libraries.ini", "[Library]\nrel = sub/dir\n");
    EXPECT_EQ(load_library_map().entries, (Entries{{"rel", "./sub/dir"}}));  // found by the search

    struct Case {
        std::string value, want;
    };
    const std::vector<Case> cases = {
        {"$VEXA_TEST_MAP_ROOT/lib", "/root/of/lib"},
        {"${VEXA_TEST_MAP_ROOT}x", "/root/ofx"},
        {"${VEXA_TEST_UNSET_VAR}y", "y"},
        {"a$-b", "a-b"},
        {"a$", "a"},
        {"${VEXA_TEST_MAP_ROOT", "/root/of"},
        {"$VEXA_TEST_MAP_ROOTx", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_variables(c.value), c.want) << c.value;
}

// The update changes only the name's lines; every other byte, line ends included, stays.
TEST(CompatStore, MappingFileUpdates) {
    InFolder here("compat-map-update");
    struct Case {
        std::string before;
        std::string name;
        std::optional<std::string> folder;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"", "Lib", "/d", "[Library]\nlib = /d\n"},
        {"", "lib", std::nullopt, "[Library]\n"},
        {"[Other]\nk = v\n", "lib", std::nullopt, "[Other]\nk = v\n[Library]\n"},
        {"; head\n[Library]\n  LIB = /old\nother = /o\nlib=/older\n[Next]\nlib = /keep\n", "lib", "/new",
         "; head\n[Library]\nother = /o\nlib = /new\n[Next]\nlib = /keep\n"},
        {"[library]\r\nwork = /w\r\n\r\n[x]\r\n", "ext", "/e", "[library]\r\nwork = /w\r\n\r\next = /e\r\n[x]\r\n"},
        {"[Library]\r\nwork = /w\r\next = /e\r\n", "EXT", std::nullopt, "[Library]\r\nwork = /w\r\n"},
        {"[Library]\nwork = /w", "ext", "/e", "[Library]\nwork = /w\next = /e\n"},
        {"[Library]\n  odd\tline ;  \n", "a", "b", "[Library]\n  odd\tline ;  \na = b\n"},
    };
    for (const Case& c : cases) {
        put("m.ini", c.before);
        ASSERT_EQ(update_library_map("m.ini", c.name, c.folder), std::nullopt) << c.before;
        EXPECT_EQ(get("m.ini"), c.after) << c.before;
    }
    // A mapping file that is a link stays one; the file it names takes the update.
    put("real.ini", "[Library]\n");
    fs::create_symlink("real.ini", "link.ini");
    ASSERT_EQ(update_library_map("link.ini", "a", "b"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink("link.ini"));
    EXPECT_EQ(get("real.ini"), "[Library]\na = b\n");
    fs::remove("m.ini");
    ASSERT_EQ(update_library_map("m.ini", "w", "/w"), std::nullopt);
    EXPECT_EQ(get("m.ini"), "[Library]\nw = /w\n");
}

TEST(CompatStore, ArgumentFileWordsAndListedPaths) {
    using Words = std::vector<std::string>;
    struct Case {
        std::string text;
        Words words;
    };
    const std::vector<Case> cases = {
        {"a.vhd b.vhd // c.vhd\n", {"a.vhd", "b.vhd"}},
        {"-work # remark\n// only a comment\n#\n", {"-work"}},
        {"a\r\n\tb  c\r\nlast", {"a", "b", "c", "last"}},
        {"x\xc2\xa0y\xe3\x80\x80z\n", {"x", "y", "z"}},
        {"a#b//c\n", {"a"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(argument_file_words(c.text), c.words) << c.text;

    InFolder here("compat-listed");
    fs::create_directories("base");
    put("both.vhd", "");
    put("base/both.vhd", "");
    put("base/only.vhd", "");
    EXPECT_EQ(resolve_listed_path("base", "both.vhd"), "both.vhd");
    EXPECT_EQ(resolve_listed_path("base", "only.vhd"), "base/only.vhd");
    EXPECT_EQ(resolve_listed_path("base", "none.vhd"), "none.vhd");
    EXPECT_EQ(resolve_listed_path("base", "/abs/none.vhd"), "/abs/none.vhd");
}

TEST(CompatStore, ArgumentLists) {
    InFolder here("compat-args");
    const std::string d = here.dir.string();
    const std::string c = d + "/vexa-library.cache";
    auto src = [&](std::string lib, std::string name, VhdlVersion v) {
        return StoreSource{std::move(lib), LibraryRow{d + "/" + name, 0, v}};
    };
    auto with_cache = [&](std::vector<std::string> head, std::vector<std::string> tail) {
        std::vector<std::string> out = std::move(head);
        if (kStorePassesCache) {
            out.push_back("--cache");
            out.push_back(c);
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    struct Case {
        std::vector<StoreSource> sources;
        VhdlVersion version;
        CompatOptions options;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {{src("lib1", "a.vhd", VhdlVersion::Vhdl2008), src("work", "b.vhd", VhdlVersion::Vhdl1993)},
         VhdlVersion::Vhdl1993,
         {},
         with_cache({"--std", "08"},
                    {"--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "--work", "lib1", "a.vhd", "--work", "work", "--file-std", "93", "b.vhd"})},
        {{src("a", "1.vhd", VhdlVersion::Vhdl1993), src("a", "2.vhd", VhdlVersion::Vhdl1993),
          src("b", "3.vhd", VhdlVersion::Vhdl1993), src("a", "4.vhd", VhdlVersion::Vhdl2002)},
         VhdlVersion::Vhdl1993,
         {},
         with_cache({"--std", "02"}, {"--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "--work", "a", "--file-std", "93", "1.vhd", "2.vhd",
                                      "--work", "b", "3.vhd", "--work", "a", "--file-std", "02", "4.vhd"})},
        {{src("", "1.vhd", VhdlVersion::Vhdl2008)},
         VhdlVersion::Vhdl2008,
         {},
         with_cache({"--std", "08"}, {"--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "1.vhd"})},
        {{}, VhdlVersion::Vhdl2019, {}, with_cache({"--std", "19"}, {"--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules"})},
        {{},
         VhdlVersion::Vhdl1993,
         {{{"WIDTH", "8"}, {"EMPTY", ""}}, false, true},
         with_cache({"--std", "93"}, {"--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "-DWIDTH=8", "-DEMPTY=", "--psl"})},
        {{},
         VhdlVersion::Vhdl1993,
         {{}, true, false},
         with_cache({"--std", "93"},
                    {"--no-summary", "--compat", "--no-stored-warnings", "--cache-any-rules", "--warn", "future-reserved-word", "--warn", "missing-separator", "--warn",
                     "directive-warning", "--warn", "unprotected-shared-variable", "--warn",
                     "port-attribute-in-architecture", "--warn", "protected-before-body", "--warn", "call-before-body",
                     "--warn", "index-out-of-range", "--warn", "file-read-form", "--warn", "port-subtype", "--warn", "signal-actual-not-static", "--warn", "range-attribute-prefix", "--warn", "unconstrained-port-conversion", "--warn", "unconstrained-type-bound", "--warn", "pure-function-output"})},
    };
    for (const Case& k : cases) EXPECT_EQ(build_store_arguments(k.sources, k.version, k.options, c), k.want);
}

}  // namespace
}  // namespace vexa::cli
