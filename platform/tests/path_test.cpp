#include "platform/path.h"

#include <gtest/gtest.h>

namespace vexa::platform {
namespace {

TEST(NormalizePath, Table) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a/./b/../c", "a/c"},
        {"../x", "../x"},
        {"../../x/..", "../.."},
        {"/../x", "/x"},
        {"a/..", "."},
        {"/..", "/"},
        {"", "."},
        {".", "."},
        {"/", "/"},
        {"//a//b/", "/a/b"},
        {"a/b/../../..", ".."},
        {"out/run.zvw", "out/run.zvw"},
        {"./out/../run.zvw", "run.zvw"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalize_path(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vexa::platform
