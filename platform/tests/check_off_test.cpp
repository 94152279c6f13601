// The hot-path checks in a build without internal checks.
#undef VEXA_INTERNAL_CHECKS

#include <gtest/gtest.h>

#include "platform/check.h"

namespace vexa {
namespace {

TEST(CheckOff, HotPathChecksAreNotEvaluated) {
    int evaluated = 0;
    VEXA_DCHECK(++evaluated < 0, "never");
    VEXA_DCHECK_INDEX(++evaluated, 0, "never");
    EXPECT_EQ(evaluated, 0);
    EXPECT_THROW(VEXA_CHECK(++evaluated < 0, "always"), InternalError);
    EXPECT_EQ(evaluated, 1);
}

}  // namespace
}  // namespace vexa
