#include <gtest/gtest.h>

#include "vhdl-sema/design.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema {
namespace {

using syntax::VhdlVersion;

class StandardAtVersion : public ::testing::TestWithParam<VhdlVersion> {};

TEST_P(StandardAtVersion, AnalysesCleanlyWithEverySlotSet) {
    Design d = new_design(GetParam());
    std::vector<std::string> lines;
    for (const auto& r : d.diagnostics) lines.push_back(testing::render_line(d, r));
    EXPECT_TRUE(lines.empty()) << fmt::format("{}", fmt::join(lines, "\n"));
    const StandardTypes& st = d.db.standard_types;
    for (auto slot : {st.boolean, st.bit, st.character, st.integer, st.real, st.time, st.string,
                      st.severity_level, st.natural, st.bit_vector})
        EXPECT_TRUE(slot.has_value());
    ASSERT_TRUE(st.standard_region.has_value());
    EXPECT_EQ(d.files.path(FileId{1}), "std/standard.vhdl");
    ASSERT_TRUE(st.integer.has_value());
    const IntegerDef& integer = d.db.types[*st.integer].as<IntegerDef>();
    if (GetParam() == VhdlVersion::Vhdl2019) {
        EXPECT_EQ(integer.high, INT64_MAX);
    } else {
        EXPECT_EQ(integer.high, 2147483647);
        EXPECT_EQ(integer.low, -2147483648LL);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, StandardAtVersion,
                         ::testing::Values(VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2002,
                                           VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019));

}  // namespace
}  // namespace vexa::sema
