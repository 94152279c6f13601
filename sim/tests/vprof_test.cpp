// The profiler's settings and the tiers of its entry names.

#include "sim/vprof.h"

#include <gtest/gtest.h>

namespace vexa::sim {
namespace {

TEST(VprofTest, RowLimitFromText) {
    const struct {
        std::optional<std::string_view> text;
        uint64_t want;
    } cases[] = {
        {std::nullopt, 60},
        {"", 60},
        {"+5", 5},
        {"0", 0},
        {"-1", 60},
        {"abc", 60},
        {"+", 60},
        {" 5", 60},
        {"12", 12},
        {"1234567890123456789012345", 60},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_vprof_rows(c.text), c.want) << (c.text ? *c.text : "unset");
}

TEST(VprofTest, TierOfAnEntryName) {
    const struct {
        std::string_view name;
        std::string_view tier;
    } cases[] = {
        {"p (interpreted)", "interpreted"},
        {"/top/p (process loop)", "process loop"},
        {"(kernel)", "kernel"},
        {"p / f (compiled)", "compiled"},
        {"f (a) (direct))", "direct"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(vprof_tier(c.name), c.tier) << c.name;
}

}  // namespace
}  // namespace vexa::sim
