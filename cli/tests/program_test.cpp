#include "cli/program.h"

#include <gtest/gtest.h>

namespace vexa::cli {
namespace {

int call(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return cli_main(static_cast<int>(argv.size()), argv.data());
}

TEST(Entry, ExitCodeComesBackFromTheSimulationThread) {
    EXPECT_EQ(call({"vexa", "-V"}), 0);
    EXPECT_EQ(call({"vexa", "--std", "99"}), 2);
}

TEST(Entry, FaultOnTheSimulationThreadGivesOne) {
    // An argument that is not valid UTF-8 is a fatal error of the simulation thread.
    testing::internal::CaptureStderr();
    EXPECT_EQ(call({"vexa", "a\xff.vhd"}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("an argument is not valid UTF-8"), std::string::npos) << err;
}

}  // namespace
}  // namespace vexa::cli
