#include "api/live_design.h"

#include <gtest/gtest.h>

#include "api/project.h"
#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

using syntax::VhdlVersion;

TEST(RunLibrarySet, VersionCompatAndProjectSettings) {
    LibrarySet plain = run_library_set(false, VhdlVersion::Vhdl1993, nullptr);
    EXPECT_EQ(plain.design->default_version, VhdlVersion::Vhdl1993);
    EXPECT_FALSE(plain.design->overrides.compat);
    EXPECT_TRUE(plain.messages.empty());
    EXPECT_TRUE(run_library_set(true, VhdlVersion::Vhdl2008, nullptr).design->overrides.compat);

    Project p;
    p.std = VhdlVersion::Vhdl2019;
    p.psl = true;
    p.defines = {{"WIDTH", "8"}};
    p.rule_levels = {{"no-such-rule", 1}};
    LibrarySet set = run_library_set(false, VhdlVersion::Vhdl1993, &p);
    EXPECT_EQ(set.design->default_version, VhdlVersion::Vhdl2019);
    EXPECT_TRUE(set.design->db.psl_comments);
    EXPECT_FALSE(set.design->overrides.compat);
    ASSERT_EQ(set.messages.size(), 1u);
    EXPECT_EQ(set.messages[0], "unknown diagnostic rule `no-such-rule` (`vexa --rules` lists the rules)");
    // The argument's compat holds over a project without it.
    EXPECT_TRUE(run_library_set(true, VhdlVersion::Vhdl1993, &p).design->overrides.compat);
}

TEST(LiveDesign, AnUpdateAnalysesTheChangedTextAndItsUsers) {
    LiveDesign live;
    live.build(run_library_set(false, VhdlVersion::Vhdl2008, nullptr).design,
               {{"work", "p.vhd", "package p is constant k : integer := 1; end;\n"},
                {"work", "u.vhd", "use work.p.all; entity u is end; architecture a of u is\n"
                                  "signal s : integer := k; begin end;\n"}});
    ASSERT_NE(live.sources[0].file, 0u);
    ASSERT_NE(live.sources[1].file, 0u);
    auto errors_in = [&](uint32_t file) {
        size_t n = 0;
        for (const sema::RecordedDiagnostic& d : live.design->diagnostics)
            if (d.file.value == file && d.diagnostic.level == syntax::DiagLevel::Error) ++n;
        return n;
    };
    EXPECT_EQ(errors_in(live.sources[1].file), 0u);
    std::vector<sema::FileId> again = live.update(0, "package p is end;\n");
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(live.sources[0].text, "package p is end;\n");
    EXPECT_GT(errors_in(live.sources[1].file), 0u);
    live.update(0, "package p is constant k : integer := 2; end;\n");
    EXPECT_EQ(errors_in(live.sources[1].file), 0u);
    EXPECT_FALSE(live.rebuild_due());
}

}  // namespace
}  // namespace vexa::api
