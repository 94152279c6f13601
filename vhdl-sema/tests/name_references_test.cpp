// The compact reference list against a plain vector, and the collector's order rules.
#include <gtest/gtest.h>

#include <vector>

#include "vhdl-sema/name_references.h"

namespace vexa::sema {
namespace {

// Checks a compact list of name references by filling it alongside a plain vector and expecting
// the same contents, and checks its offset search against a linear scan. The collector tests then
// feed references in units, some out of order, and expect a list sorted by start with one entry
// per start. This helper expands a compact list into a vector, so that whole lists can be compared
// at once.
std::vector<NameReference> flat(const NameReferences& list) {
    return {list.begin(), list.end()};
}

TEST(NameReferences, KeepsEveryValueThroughManyBlocks) {
    // Extreme starts, lengths and declarations either way, then enough entries for many blocks.
    std::vector<NameReference> refs = {
        {0, 0, DeclId(0)},
        {0, 5, DeclId(UINT32_MAX - 1)},
        {1, 1, DeclId(3)},
        {(1u << 28) + 7, (1u << 28) + 7 + 300, DeclId(1u << 31)},
        {UINT32_MAX - 10, UINT32_MAX, DeclId(1)},
    };
    NameReferences list;
    for (const NameReference& r : refs) list.push_back(r);
    EXPECT_EQ(flat(list), refs);

    NameReferences many;
    std::vector<NameReference> expected;
    for (uint32_t i = 0; i < 20000; ++i) {
        // Starts grow by 37 while lengths reach 89, so spans overlap, and every third declaration
        // number is far from the repeated 7. Both small and large differences between neighbours
        // occur.
        NameReference r{i * 37, i * 37 + i % 90, DeclId(i % 3 == 0 ? i * 1000 : 7)};
        expected.push_back(r);
        many.push_back(r);
    }
    EXPECT_EQ(many.size(), expected.size());
    EXPECT_EQ(many.back(), expected.back());
    EXPECT_EQ(flat(many), expected);
    // Ties the list to its purpose: it must take less than half of what the plain entries would.
    EXPECT_LT(many.memory_bytes(), expected.size() * sizeof(NameReference) / 2);
    NameReferences copy = many;
    EXPECT_EQ(copy, many);
}

// The use holding an offset: half-open spans, gaps, empty spans and block edges, against a
// linear search.
TEST(NameReferences, FindAgreesWithALinearSearch) {
    NameReferences many;
    std::vector<NameReference> all;
    for (uint32_t i = 0; i < 2000; ++i) {
        // Spans of 0 to 6 bytes, gaps of 1 to 3 bytes, adjacent spans every fifth.
        const uint32_t start = all.empty() ? 3 : all.back().end + (i % 5 == 0 ? 0 : 1 + i % 3);
        NameReference r{start, start + i % 7, DeclId(i * 13 % 1000)};
        all.push_back(r);
        many.push_back(r);
    }
    auto linear = [&](uint32_t offset) -> std::optional<NameReference> {
        for (const NameReference& r : all)
            if (r.start <= offset && offset < r.end) return r;
        return std::nullopt;
    };
    // Starts before the first span, at 3, and runs past the last end, so misses on both sides are
    // covered.
    for (uint32_t offset = 0; offset <= all.back().end + 2; ++offset)
        ASSERT_EQ(many.find(offset), linear(offset)) << offset;
    EXPECT_EQ(NameReferences().find(0), std::nullopt);
}

TEST(NameReferences, CollectorOrdersByStartAndKeepsTheLastOfEachStart) {
    const DeclId a(1), b(2), c(3), d(4);
    struct Case {
        const char* what;
        std::vector<std::vector<NameReference>> units;
        std::vector<NameReference> expected;
    };
    // In the last case, start 4 arrives after 9 and must be moved before it; then the third unit
    // brings start 9 again, so {9, 11, d} replaces {9, 10, b}, and 20 stays last although it came
    // first in its unit.
    const std::vector<Case> cases = {
        {"units in order", {{{1, 2, a}, {5, 6, b}}, {{9, 10, c}}}, {{1, 2, a}, {5, 6, b}, {9, 10, c}}},
        {"a unit out of order", {{{5, 6, b}, {1, 2, a}}}, {{1, 2, a}, {5, 6, b}}},
        {"one start twice in a unit", {{{1, 2, a}, {1, 3, b}}}, {{1, 3, b}}},
        {"a later unit at the last start", {{{1, 2, a}, {5, 6, b}}, {{5, 7, c}}},
         {{1, 2, a}, {5, 7, c}}},
        {"a later unit before the end, then one after it",
         {{{1, 2, a}, {9, 10, b}}, {{4, 5, c}}, {{20, 21, d}, {9, 11, d}}},
         {{1, 2, a}, {4, 5, c}, {9, 11, d}, {20, 21, d}}},
    };
    for (const Case& k : cases) {
        NameReferenceCollector collector;
        for (const auto& unit : k.units) collector.add(unit);
        EXPECT_EQ(flat(collector.take()), k.expected) << k.what;
    }
}

}  // namespace
}  // namespace vexa::sema
