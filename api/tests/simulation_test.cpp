#include "api/simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "vhdl-sema/design.h"

namespace vexa::api {
namespace {

// A design with the files analysed into library work, in order.
std::unique_ptr<sema::Design> design_of(const std::vector<std::pair<std::string, std::string>>& files) {
    auto design = std::make_unique<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
    for (const auto& [path, text] : files)
        sema::add_source_file(*design, "work", path, text, false, sema::VhdlVersion::Vhdl2008);
    return design;
}

TEST(ApiError, DisplaysEachVariant) {
    EXPECT_EQ((ApiError{ApiError::Io{"a/b.vhd", "No such file"}}).display(),
              "cannot access a/b.vhd: No such file");
    EXPECT_EQ((ApiError{ApiError::Input{"bad list"}}).display(), "bad list");
    EXPECT_EQ((ApiError{ApiError::RuleLevel{"no rule x"}}).display(), "no rule x");
    EXPECT_EQ((ApiError{ApiError::Analysis{}}).display(), "analysis failed");
    EXPECT_EQ((ApiError{ApiError::Elaboration{{"a", "b"}}}).display(), "elaboration failed: a; b");
    EXPECT_EQ((ApiError{ApiError::Run{"boom"}}).display(), "boom");
}

TEST(BuildSimulation, RefusesAnalysisErrorsWithoutKeepGoing) {
    auto design = design_of({{"t.vhd", "entity t is end; architecture a of t is begin end;"},
                             {"bad.vhd", "entity bad is end; architecture a of bad is begin x <= 1; end;"}});
    auto sim = build_simulation(std::move(design), "t", {});
    ASSERT_FALSE(sim);
    EXPECT_EQ(sim.error().display(), "analysis failed");
}

TEST(BuildSimulation, KeepGoingRefusesOnlyWhenTheTopFailed) {
    auto bad_top = build_simulation(
        design_of({{"t.vhd", "entity t is end; architecture a of t is begin x <= 1; end;"}}), "t", {},
        true);
    ASSERT_FALSE(bad_top);
    EXPECT_EQ(bad_top.error().display(), "analysis failed");

    // The error lies in a file the top does not use: elaboration is tried and speaks for itself.
    auto other = build_simulation(
        design_of({{"t.vhd", "entity t is end; architecture a of t is begin end;"},
                   {"bad.vhd", "entity bad is end; architecture a of bad is begin x <= 1; end;"}}),
        "nosuch", {}, true);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().display(),
              "elaboration failed: no entity or configuration `nosuch` was analyzed");
}

TEST(BuildSimulation, MissingTopQuotesTheNameAsTyped) {
    struct Case {
        const char* top;
        const char* message;
    };
    const Case cases[] = {
        {"NoSuch", "no entity or configuration `NoSuch` was analyzed"},
        {"ieee.T", "no entity or configuration `ieee.T` was analyzed"},
        {"work.t.x", "no entity or configuration `work.t.x` was analyzed"},
        {"P", "no entity or configuration `P` was analyzed"},  // a package is no top
        {"E", "entity `E` has no architecture"},
    };
    for (const Case& c : cases) {
        auto sim = build_simulation(design_of({{"t.vhd",
                                                "entity t is end; architecture a of t is begin end;"
                                                "package p is end; entity e is end;"}}),
                                    c.top, {});
        ASSERT_FALSE(sim) << c.top;
        const auto* e = std::get_if<ApiError::Elaboration>(&sim.error().detail);
        ASSERT_NE(e, nullptr) << c.top;
        EXPECT_EQ(e->messages, std::vector<std::string>{c.message}) << c.top;
    }
}

}  // namespace
}  // namespace vexa::api
