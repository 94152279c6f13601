#include "api/diagnostics.h"

#include <gtest/gtest.h>

#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

TEST(CollectDiagnostics, RowsKeepTheOrderFilesAndOneBasedPositions) {
    sema::Design design = sema::new_design(sema::VhdlVersion::Vhdl2008);
    EXPECT_FALSE(sema::add_source_file(design, "work", "a.vhd", "entity e is\nend entity;\narchitecture a of e is\nbegin\n  assert zzz;\nend;\n", false,
                                       sema::VhdlVersion::Vhdl2008));
    EXPECT_FALSE(sema::add_source_file(design, "lib2", "b.vhd", "\n\n  garbage\n", false, sema::VhdlVersion::Vhdl2008));
    const std::vector<DiagnosticRow> rows = collect_diagnostics(design);
    ASSERT_EQ(rows.size(), design.diagnostics.size());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.front().file, "a.vhd");
    EXPECT_EQ(rows.back().file, "b.vhd");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rendered, sema::format_diagnostic(design, design.diagnostics[i]));
        EXPECT_EQ(rows[i].message, design.diagnostics[i].diagnostic.message);
        EXPECT_FALSE(rows[i].rule.empty());
        EXPECT_EQ(rows[i].level, syntax::DiagLevel::Error);
    }
    // "zzz" at line 5, columns 10 to 13; "garbage" at line 3, column 3.
    EXPECT_EQ(rows.front().start_line, 5u);
    EXPECT_EQ(rows.front().start_column, 10u);
    EXPECT_EQ(rows.front().end_line, 5u);
    EXPECT_EQ(rows.front().end_column, 13u);
    EXPECT_EQ(rows.front().rule, "undeclared");
    EXPECT_EQ(rows.front().lrm, "12.3");
    EXPECT_TRUE(rows.front().help.has_value());
    EXPECT_EQ(rows.back().start_line, 3u);
    EXPECT_EQ(rows.back().start_column, 3u);
    EXPECT_EQ(rows.back().end_column, 10u);
}

}  // namespace
}  // namespace vexa::api
