// The design and its files: registration, the Verilog refusal, per-unit roll-back, failed
// units, protected files and positions.

#include <gtest/gtest.h>

#include "vhdl-sema/design.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

TEST(Design, NewDesignHasTheBuiltinPseudoFile) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    ASSERT_GE(d.files.size(), 1u);
    EXPECT_EQ(d.files.path(kBuiltinFile), "<builtin>");
    EXPECT_EQ(*d.files.text(kBuiltinFile), "");
    EXPECT_EQ(d.db.file_paths.size(), d.files.size());
    EXPECT_TRUE(d.file_order.empty());
}

}  // namespace
}  // namespace vexa::sema::testing
