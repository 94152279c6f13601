// IdListMap against a plain map of vectors, in the flat form and past it.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/adt.h"

namespace vexa::platform {
namespace {

struct KeyTag {};
struct ValTag {};
using Key = Id32<KeyTag>;
using Val = Id32<ValTag>;
using Map = IdListMap<Key, Val>;
using Model = std::map<uint32_t, std::vector<uint32_t>>;

std::vector<uint32_t> values(const Map& m, uint32_t key) {
    std::vector<uint32_t> out;
    for (Val v : m.find(Key(key))) out.push_back(v.value);
    return out;
}

void expect_same(const Map& m, const Model& model, uint32_t keys) {
    for (uint32_t k = 0; k < keys; ++k) {
        auto it = model.find(k);
        EXPECT_EQ(values(m, k), it == model.end() ? std::vector<uint32_t>{} : it->second)
            << "key " << k;
    }
    Model seen;
    m.for_each([&](Key k, std::span<const Val> list) {
        EXPECT_FALSE(list.empty());
        EXPECT_TRUE(seen.emplace(k.value, std::vector<uint32_t>{}).second) << "key twice";
        for (Val v : list) seen[k.value].push_back(v.value);
    });
    EXPECT_EQ(seen, model);
    EXPECT_EQ(m.empty(), model.empty());
}

// Adds, removals and pops of keys that recur (overloads), checked after every step while the
// map grows from empty through the flat form into the table and shrinks again.
TEST(IdListMap, MatchesAModelThroughGrowthAndRemoval) {
    struct Case {
        uint32_t adds;  // entries added
        uint32_t keys;  // distinct keys they spread over
    };
    const Case cases[] = {{1, 1}, {3, 3}, {Map::kSmall, 5}, {Map::kSmall + 1, Map::kSmall + 1},
                          {100, 7}, {300, 300}, {40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.adds << " adds over " << c.keys << " keys");
        Map m;
        Model model;
        EXPECT_TRUE(m.empty());
        for (uint32_t i = 0; i < c.adds; ++i) {
            uint32_t k = (i * 7 + i / 3) % c.keys;
            m.add(Key(k), Val(i));
            model[k].push_back(i);
            if (i + 1 == Map::kSmall) {
                EXPECT_TRUE(m.is_small());
            }
        }
        EXPECT_EQ(m.is_small(), c.adds <= Map::kSmall);
        expect_same(m, model, c.keys + 1);

        Map copy = m;
        Model copy_model = model;
        // Remove the middle value of every other key, pop the last of the rest.
        for (uint32_t k = 0; k < c.keys; ++k) {
            auto it = model.find(k);
            if (it == model.end()) continue;
            std::vector<uint32_t>& list = it->second;
            if (k % 2 == 0) {
                uint32_t v = list[list.size() / 2];
                EXPECT_TRUE(m.remove(Key(k), Val(v)));
                EXPECT_FALSE(m.remove(Key(k), Val(c.adds + 5)));
                list.erase(list.begin() + std::ptrdiff_t(list.size() / 2));
            } else {
                EXPECT_TRUE(m.pop(Key(k)));
                list.pop_back();
            }
            if (list.empty()) model.erase(it);
            expect_same(m, model, c.keys + 1);
        }
        EXPECT_FALSE(m.pop(Key(c.keys)));
        expect_same(copy, copy_model, c.keys + 1);  // the copy is its own

        // Adding again after removals keeps each key's values contiguous and in order.
        for (uint32_t i = 0; i < 4; ++i) {
            m.add(Key(i % c.keys), Val(1000 + i));
            model[i % c.keys].push_back(1000 + i);
        }
        expect_same(m, model, c.keys + 1);

        Map moved = std::move(m);
        expect_same(moved, model, c.keys + 1);
        EXPECT_TRUE(m.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
        moved.clear();
        EXPECT_TRUE(moved.empty());
        EXPECT_TRUE(moved.find(Key(0)).empty());
    }
}

// The one-entry form holds keys below 2^31; larger keys start in the block. Each passes through
// the second entry, a removal back to one and emptying.
TEST(IdListMap, OneEntryAndLargeKeys) {
    const uint32_t keys[] = {0, 5, 0x7fffffffu, 0x80000000u, UINT32_MAX - 2};
    for (uint32_t k : keys) {
        SCOPED_TRACE(testing::Message() << "key " << k);
        Map m;
        m.add(Key(k), Val(0));
        EXPECT_EQ(values(m, k), std::vector<uint32_t>{0});
        EXPECT_TRUE(m.find(Key(k ^ 1)).empty());
        Map copy = m;
        m.add(Key(k ^ 1), Val(UINT32_MAX - 1));
        m.add(Key(k), Val(2));
        expect_same(m, {{k, {0, 2}}, {k ^ 1, {UINT32_MAX - 1}}}, 0);
        EXPECT_EQ(values(m, k ^ 1), std::vector<uint32_t>{UINT32_MAX - 1});
        EXPECT_EQ(values(copy, k), std::vector<uint32_t>{0});
        EXPECT_TRUE(copy.remove(Key(k), Val(0)));
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(copy.find(Key(k)).empty());
        Map moved = std::move(m);
        EXPECT_TRUE(moved.pop(Key(k ^ 1)));
        EXPECT_TRUE(moved.pop(Key(k)));
        EXPECT_EQ(values(moved, k), std::vector<uint32_t>{0});
        EXPECT_TRUE(moved.pop(Key(k)));
        EXPECT_TRUE(moved.empty());
    }
}

TEST(IdListMap, IsOnePointer) {
    EXPECT_EQ(sizeof(Map), sizeof(void*));
    const Map empty;
    EXPECT_TRUE(empty.find(Key(3)).empty());
    Map copy = empty;
    EXPECT_TRUE(copy.empty());
    copy.add(Key(3), Val(9));
    EXPECT_EQ(values(copy, 3), std::vector<uint32_t>{9});
    // A copy of a small map owns its own block.
    Map second = copy;
    second.add(Key(3), Val(10));
    second.add(Key(4), Val(11));
    EXPECT_EQ(values(copy, 3), std::vector<uint32_t>{9});
    EXPECT_TRUE(copy.find(Key(4)).empty());
    EXPECT_EQ(values(second, 3), (std::vector<uint32_t>{9, 10}));
}

}  // namespace
}  // namespace vexa::platform
