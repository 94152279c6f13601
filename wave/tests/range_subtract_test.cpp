#include "wave/range_subtract.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::wave {
namespace {

std::vector<IndexRange> run(std::vector<IndexRange> source, uint32_t w0, uint32_t w1) {
    std::vector<IndexRange> out;
    subtract_window(RangesOutsideWindow(std::move(source), w0, w1), out);
    return out;
}

struct Case {
    const char* what;
    std::vector<IndexRange> source;
    uint32_t w0, w1;
    std::vector<IndexRange> expected;
};

TEST(RangeSubtract, Table) {
    const std::vector<Case> cases = {
        {"empty source", {}, 0, 4, {}},
        {"empty pair", {{3, 3}}, 0, 1, {}},
        {"reversed pair", {{5, 2}}, 10, 12, {}},
        {"reversed pair around window", {{9, 1}}, 3, 4, {}},
        {"inside window", {{3, 5}}, 2, 6, {}},
        {"equal to window", {{2, 6}}, 2, 6, {}},
        {"around window", {{0, 10}}, 3, 6, {{0, 3}, {6, 10}}},
        {"window above", {{0, 4}}, 4, 8, {{0, 4}}},
        {"window below", {{5, 9}}, 1, 5, {{5, 9}}},
        {"crosses start", {{1, 5}}, 3, 7, {{1, 3}}},
        {"crosses end", {{4, 9}}, 2, 6, {{6, 9}}},
        {"empty window inside", {{2, 8}}, 5, 5, {{2, 5}, {5, 8}}},
        {"empty window at start", {{2, 8}}, 2, 2, {{2, 8}}},
        {"empty window at end", {{2, 8}}, 8, 8, {{2, 8}}},
        {"empty window beyond", {{2, 8}}, 20, 20, {{2, 8}}},
        {"skips empty results", {{5, 5}, {2, 9}}, 3, 4, {{2, 3}, {4, 9}}},
        {"keeps source order", {{10, 20}, {0, 5}}, 12, 15, {{10, 12}, {15, 20}, {0, 5}}},
        {"no merging of touching", {{0, 2}, {2, 4}}, 8, 9, {{0, 2}, {2, 4}}},
        {"whole signal, release middle", {{0, 8}}, 2, 4, {{0, 2}, {4, 8}}},
        {"whole signal, release all", {{0, 8}}, 0, 8, {}},
        {"extreme bounds",
         {{0, 0xffffffffu}},
         1,
         0xfffffffeu,
         {{0, 1}, {0xfffffffeu, 0xffffffffu}}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.source, c.w0, c.w1), c.expected) << c.what;
}

TEST(RangeSubtract, StaysEndedAfterEnd) {
    RangesOutsideWindow it({{0, 10}}, 4, 6);
    EXPECT_EQ(next_range_outside_window(it), (IndexRange{0, 4}));
    EXPECT_EQ(next_range_outside_window(it), (IndexRange{6, 10}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(next_range_outside_window(it), std::nullopt);
}

}  // namespace
}  // namespace vexa::wave
