#include "vhdl-sema/libraries/builtin_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "vhdl-sema/design.h"
#include "vhdl-syntax/design_file.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

TEST(PrepareBuiltinText, MarkedLinesLoseTheirTextButKeepTheirBreaks) {
    const std::string text =
        "a\n"
        "b --!V08  \r\n"
        "--START-!V08 x\n"
        "c\n"
        "--END-!V08\n"
        "d --!V08";
    EXPECT_EQ(prepare_builtin_text(true, text), text);
    EXPECT_EQ(prepare_builtin_text(false, text), "a\n  \r\n\n\n\n");
}

TEST(PrepareBuiltinText, AnUnclosedBlockRunsToTheEnd) {
    EXPECT_EQ(prepare_builtin_text(false, "--START-!V08\nx\ny"), "\n\n");
}

TEST(BuiltinTables, RowCountsAndOrder) {
    EXPECT_EQ(builtin_table(BuiltinTable::Main).size(), 19u);
    EXPECT_EQ(builtin_table(BuiltinTable::Vhdl93).size(), 3u);
    EXPECT_EQ(builtin_table(BuiltinTable::Legacy).size(), 4u);
    EXPECT_EQ(builtin_table(BuiltinTable::LegacyTextio).size(), 1u);
    EXPECT_EQ(builtin_table(BuiltinTable::Main)[0].decl_path, "std/standard.vhdl");
    EXPECT_FALSE(builtin_table(BuiltinTable::Main)[0].decl_text.empty());
}

TEST(ChooseBuiltinRow, StandardIsAnalysedAt2008OrLater) {
    struct Case {
        VhdlVersion design, analysed;
    } cases[] = {{VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008},
                 {VhdlVersion::Vhdl2002, VhdlVersion::Vhdl2008},
                 {VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2008},
                 {VhdlVersion::Vhdl2019, VhdlVersion::Vhdl2019}};
    for (const Case& c : cases) {
        auto choice = choose_builtin_row(c.design, "std", "standard");
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->row->decl_path, "std/standard.vhdl");
        EXPECT_EQ(choice->version, c.analysed);
        EXPECT_FALSE(choice->keep_all_lines);
    }
}

TEST(ChooseBuiltinRow, UnknownUnitsAndAbsentTextsHaveNoRow) {
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "ieee", "nosuchpkg").has_value());
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "std", "STANDARD").has_value());
    EXPECT_FALSE(choose_builtin_row(VhdlVersion::Vhdl2008, "work", "standard").has_value());
}

TEST(BuiltinLibrarySources, SortedOnceEachWithStandard) {
    auto sources = builtin_library_sources();
    ASSERT_FALSE(sources.empty());
    for (size_t i = 1; i < sources.size(); ++i) EXPECT_LT(sources[i - 1].first, sources[i].first);
    bool has_standard = false;
    for (auto& [path, text] : sources) has_standard |= path == "std/standard.vhdl";
    EXPECT_TRUE(has_standard);
}

TEST(StandardText, ParsesWithoutDiagnosticsAtEveryVersion) {
    auto choice = choose_builtin_row(VhdlVersion::Vhdl2019, "std", "standard");
    ASSERT_TRUE(choice.has_value());
    std::string text = prepare_builtin_text(false, choice->row->decl_text);
    for (VhdlVersion v : {VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019}) {
        auto parsed = syntax::parse_design_file(text, v, {}, false);
        for (const auto& d : parsed.diagnostics) ADD_FAILURE() << d.message;
    }
}

}  // namespace
}  // namespace vexa::sema

namespace vexa::sema {
namespace {

TEST(LoadBuiltinUnit, StandardIsTheFirstFileOfEveryDesign) {
    Design d = new_design(VhdlVersion::Vhdl2019);
    EXPECT_EQ(d.files.path(FileId{1}), "std/standard.vhdl");
    EXPECT_NE(std::find(d.db.builtin_files.begin(), d.db.builtin_files.end(), FileId{1}),
              d.db.builtin_files.end());
    EXPECT_FALSE(d.db.since_2019_decls.empty());
    EXPECT_FALSE(d.db.since_2008_decls.empty());
}

TEST(LoadBuiltinUnit, UnknownUnitsGiveNothing) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    LibraryId ieee = library_id(d.db, intern(d.db, "ieee"));
    uint32_t files = d.files.size();
    EXPECT_TRUE(load_builtin_unit(d, VhdlVersion::Vhdl2008, ieee, intern(d.db, "nosuchpkg")).empty());
    EXPECT_EQ(d.files.size(), files);
}

TEST(LoadBuiltinUnit, CompiledLibraryRowsLoadOnDemand) {
    std::string dir = ::testing::TempDir();
    std::string good = dir + "/vexa_records_pkg.vhd";
    {
        std::FILE* f = std::fopen(good.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("package rec_pkg is\n  type t is (a, b);\nend package;\n", f);
        std::fclose(f);
    }
    Design d = new_design(VhdlVersion::Vhdl2008);
    auto rows = std::make_shared<std::vector<LibraryRecordRow>>();
    rows->push_back({"mylib", good, {"rec_pkg"}, {}, false, VhdlVersion::Vhdl2008});
    rows->push_back({"mylib", dir + "/vexa_records_missing.vhd", {"gone"}, {}, false,
                     VhdlVersion::Vhdl2008});
    d.db.library_records = rows;
    EXPECT_TRUE(add_source_file(d, "work", "use.vhd",
                                "library mylib; use mylib.rec_pkg.all;\npackage q is end package;\n",
                                false, VhdlVersion::Vhdl2008));
    ASSERT_EQ(d.db.record_files.size(), 1u);
    EXPECT_EQ(d.files.path(d.db.record_files[0].first), good);

    LibraryId mylib = library_id(d.db, intern(d.db, "mylib"));
    DiagList missing = load_builtin_unit(d, VhdlVersion::Vhdl2008, mylib, intern(d.db, "gone"));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].second.rule, syntax::Rule::Undeclared);
    EXPECT_NE(missing[0].second.message.find("compiled with `vexa lib compile`, cannot be read"),
              std::string::npos);
    std::remove(good.c_str());
}

}  // namespace
}  // namespace vexa::sema
