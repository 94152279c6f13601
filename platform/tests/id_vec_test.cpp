// IdVec against a std::vector through the one-id form and the block; PackedBox copies its value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/adt.h"

namespace vexa::platform {
namespace {

struct ValTag {};
using Val = Id32<ValTag>;
using Vec = IdVec<Val>;

std::vector<uint32_t> values(const Vec& v) {
    std::vector<uint32_t> out;
    for (Val x : v) out.push_back(x.value);
    EXPECT_EQ(out.size(), v.size());
    EXPECT_EQ(v.empty(), out.empty());
    return out;
}

// Every length from empty to past the first blocks, with values that look like the words of
// the other forms (0, all ones but one, an address's high word).
TEST(IdVec, MatchesAVectorThroughEveryForm) {
    const uint32_t firsts[] = {0, 1, UINT32_MAX - 1, 0x00007fffu};
    for (uint32_t first : firsts)
        for (uint32_t n = 0; n <= 9; ++n) {
            SCOPED_TRACE(testing::Message() << n << " values from " << first);
            Vec v;
            std::vector<uint32_t> model;
            for (uint32_t i = 0; i < n; ++i) {
                v.push_back(Val(first + i * 3));
                model.push_back(first + i * 3);
                ASSERT_EQ(values(v), model);
            }
            Vec copy = v;
            std::vector<uint32_t> copy_model = model;
            if (n > 0) {
                EXPECT_EQ(v.back().value, model.back());
                v[0] = Val(77);
                model[0] = 77;
                EXPECT_EQ(values(v), model);
                EXPECT_EQ(values(copy), copy_model);  // the copy is its own
                // Erase the middle value, then pop the last.
                v.erase(v.begin() + n / 2, v.begin() + n / 2 + 1);
                model.erase(model.begin() + n / 2);
                EXPECT_EQ(values(v), model);
                if (!model.empty()) {
                    v.pop_back();
                    model.pop_back();
                    EXPECT_EQ(values(v), model);
                }
            }
            v.push_back(Val(5));
            model.push_back(5);
            EXPECT_EQ(values(v), model);
            std::span<const Val> s = v;
            EXPECT_EQ(s.size(), model.size());

            Vec moved = std::move(v);
            EXPECT_TRUE(v.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
            EXPECT_EQ(values(moved), model);
            moved = copy;
            EXPECT_TRUE(moved == copy);
            EXPECT_EQ(values(moved), copy_model);
            std::vector<Val> ids(copy.begin(), copy.end());
            Vec ranged(ids.begin(), ids.end());
            EXPECT_EQ(values(ranged), copy_model);
            moved.clear();
            EXPECT_TRUE(moved.empty());
        }
}

TEST(IdVec, TakesTwoAlignedWords) {
    EXPECT_EQ(sizeof(Vec), 8u);
    EXPECT_EQ(alignof(Vec), 4u);
    EXPECT_EQ(sizeof(PackedBox<std::string>), 8u);
    EXPECT_EQ(alignof(PackedBox<std::string>), 4u);
}

TEST(PackedBox, CopiesAndMovesItsValue) {
    PackedBox<std::string> empty;
    EXPECT_FALSE(empty);
    PackedBox<std::string> box(std::string(40, 'a'));
    PackedBox<std::string> copy = box;
    *copy = "changed";
    EXPECT_EQ(*box, std::string(40, 'a'));
    EXPECT_FALSE(copy == box);
    PackedBox<std::string> moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(moved->size(), 7u);
    moved = box;
    EXPECT_TRUE(moved == box);
    moved = empty;
    EXPECT_FALSE(moved);
}

}  // namespace
}  // namespace vexa::platform
