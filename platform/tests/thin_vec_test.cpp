// ThinVec keeps non-trivial elements correctly across growth, copies, moves and appends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/adt.h"

namespace vexa::platform {
namespace {

std::vector<std::string> items(const ThinVec<std::string>& v) { return {v.begin(), v.end()}; }

TEST(ThinVec, HoldsStringsThroughGrowthCopiesAndMoves) {
    ThinVec<std::string> v;
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(sizeof(v), sizeof(void*));
    v.push_back(std::string(40, 'a'));  // long enough to live on the heap
    for (int i = 0; i < 5; ++i) v.push_back(v[0]);  // an element of itself while it grows
    v.emplace_back(3, 'b');
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[5], std::string(40, 'a'));
    EXPECT_EQ(v.back(), "bbb");

    ThinVec<std::string> copy = v;
    copy[0] = "changed";
    EXPECT_EQ(v[0], std::string(40, 'a'));

    std::vector<std::string> more{"x", "y"};
    copy.append(more.begin(), more.end());
    EXPECT_EQ(items(copy).back(), "y");
    EXPECT_EQ(copy.size(), 9u);

    ThinVec<std::string> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(moved.size(), 9u);
    moved = v;
    EXPECT_EQ(items(moved), items(v));
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_FALSE(v == moved);

    // Reserved room is filled in place; a smaller reserve keeps it.
    ThinVec<std::string> room;
    room.reserve(0);
    EXPECT_EQ(room.data(), nullptr);
    room.reserve(3);
    room.push_back("p");
    const std::string* first = room.data();
    room.reserve(1);
    room.push_back("q");
    room.push_back(std::string(40, 'r'));
    EXPECT_EQ(room.data(), first);
    EXPECT_EQ(items(room), (std::vector<std::string>{"p", "q", std::string(40, 'r')}));
}

}  // namespace
}  // namespace vexa::platform
