#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vexa::platform::run_program;

TEST(Process, RunProgramGivesTheExitCodeOrWhyItCouldNotStart) {
    // The arguments reach the program one by one, blanks and quotes untouched (no shell).
    const std::vector<std::string> args = {"-c", "[ \"$1\" = 'a b\"c' ] && [ $# -eq 1 ] && exit 7; exit 1", "sh",
                                           "a b\"c"};
    auto code = run_program("/bin/sh", args);
    ASSERT_TRUE(code.has_value()) << code.error().message;
    EXPECT_EQ(*code, 7);
    code = run_program("/bin/sh", std::vector<std::string>{"-c", "kill -TERM $$"});
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 128 + 15);
    code = run_program("/nonexistent/program", {});
    ASSERT_FALSE(code.has_value());
    EXPECT_EQ(code.error().message, "No such file or directory");
}

}  // namespace
