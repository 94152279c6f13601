#include "vhdl-sema/libraries/builtin_sources.h"

#include <gtest/gtest.h>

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
