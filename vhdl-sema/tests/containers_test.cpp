#include "vhdl-sema/containers.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace vexa::sema {
namespace {

struct KeyTag;
using Key = Id32<KeyTag>;

TEST(Containers, SmallVecInlineThenHeap) {
    SmallVec<uint32_t, 2> v;
    for (uint32_t i = 0; i < 100; ++i) v.push_back(i);
    ASSERT_EQ(v.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(v[i], i);
    SmallVec<uint32_t, 2> copy = v;
    SmallVec<uint32_t, 2> moved = std::move(v);
    EXPECT_EQ(copy, moved);
    EXPECT_TRUE(v.empty());
    moved.erase(moved.begin() + 10);
    EXPECT_EQ(moved[10], 11u);
    moved.insert(moved.begin(), 7);
    EXPECT_EQ(moved[0], 7u);
    EXPECT_EQ(moved.size(), 100u);

    SmallVec<uint32_t, 2> small{1, 2};
    SmallVec<uint32_t, 2> small_moved = std::move(small);
    EXPECT_EQ(small_moved.size(), 2u);
    EXPECT_EQ(small_moved[1], 2u);
    small_moved = copy;  // inline to heap by assignment
    EXPECT_EQ(small_moved, copy);
}

TEST(Containers, StableVectorKeepsAddresses) {
    StableVector<std::string, Key> v;
    Key first = v.emplace_back("first");
    const std::string* addr = &v[first];
    for (int i = 0; i < 5000; ++i) v.emplace_back(std::to_string(i));
    EXPECT_EQ(addr, &v[first]);
    EXPECT_EQ(v[Key(4001)], "4000");
    EXPECT_EQ(v.size(), 5001u);
    EXPECT_THROW(v[Key(5001)], InternalError);
    StableVector<std::string, Key> moved = std::move(v);
    EXPECT_EQ(addr, &moved[first]);
    EXPECT_EQ(v.size(), 0u);
}

TEST(Containers, StableVectorRunsAreContiguous) {
    StableVector<uint32_t> pool;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> runs;
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        // Mostly short runs, some longer than a block.
        uint32_t n = rng() % 10 == 0 ? rng() % 3000 : rng() % 40;
        std::vector<uint32_t> run(n);
        for (auto& x : run) x = rng();
        runs.emplace_back(pool.append_run(run), run);
    }
    // A run taken from the pool itself.
    auto src = pool.run(runs[5].first, static_cast<uint32_t>(runs[5].second.size()));
    runs.emplace_back(pool.append_run(src), runs[5].second);
    for (const auto& [first, run] : runs) {
        auto got = pool.run(first, static_cast<uint32_t>(run.size()));
        ASSERT_TRUE(std::equal(got.begin(), got.end(), run.begin(), run.end()));
    }
}

// Cutting back and growing again, across block boundaries and runs longer than a block.
TEST(Containers, StableVectorTruncateThenGrow) {
    struct Step {
        uint32_t keep;  // size to cut back to
        uint32_t run;   // run appended afterwards
    };
    const Step steps[] = {{0, 5}, {3, 2000}, {1024, 10}, {1030, 1}, {10, 4000}, {0, 0}};
    StableVector<uint32_t> pool;
    std::vector<uint32_t> ref;
    for (uint32_t i = 0; i < 3000; ++i) {
        pool.push_back(i);
        ref.push_back(i);
    }
    for (const Step& s : steps) {
        pool.truncate(s.keep);
        ref.resize(s.keep);
        std::vector<uint32_t> run(s.run);
        for (uint32_t i = 0; i < s.run; ++i) run[i] = 7 * i + s.keep;
        uint32_t first = pool.append_run(run);
        while (ref.size() < first) ref.push_back(0);  // slots skipped to keep the run whole
        ref.insert(ref.end(), run.begin(), run.end());
        ASSERT_EQ(pool.size(), ref.size());
        auto got = pool.run(first, s.run);
        ASSERT_TRUE(std::equal(got.begin(), got.end(), run.begin(), run.end()));
        for (uint32_t i = 0; i < ref.size(); i += 97) ASSERT_EQ(pool[i], ref[i]);
    }
    StableVector<std::string, Key> strings;
    for (int i = 0; i < 2100; ++i) strings.emplace_back(std::to_string(i));
    strings.truncate(1);
    EXPECT_EQ(strings.size(), 1u);
    EXPECT_THROW(strings[Key(1)], InternalError);
    EXPECT_THROW(strings.truncate(2), InternalError);
    strings.emplace_back("again");
    EXPECT_EQ(strings[Key(1)], "again");
}

TEST(Containers, IdMapMatchesReference) {
    IdMap<Key, uint32_t> m;
    std::map<uint32_t, uint32_t> ref;
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        uint32_t k = rng() % 500;
        if (rng() % 3 == 0) {
            EXPECT_EQ(m.erase(Key(k)), ref.erase(k) == 1);
        } else {
            m[Key(k)] = static_cast<uint32_t>(i);
            ref[k] = static_cast<uint32_t>(i);
        }
    }
    EXPECT_EQ(m.size(), ref.size());
    for (uint32_t k = 0; k < 500; ++k) {
        const uint32_t* v = m.find(Key(k));
        auto it = ref.find(k);
        ASSERT_EQ(v != nullptr, it != ref.end()) << k;
        if (v) {
            EXPECT_EQ(*v, it->second);
        }
    }
    IdMap<Key, uint32_t> copy = m;
    size_t visited = 0;
    copy.for_each([&](Key k, uint32_t v) {
        EXPECT_EQ(ref.at(k.value), v);
        ++visited;
    });
    EXPECT_EQ(visited, ref.size());
    IdMap<Key, uint32_t> empty;
    EXPECT_EQ(empty.find(Key(1)), nullptr);
    EXPECT_FALSE(empty.erase(Key(1)));
}

TEST(Containers, BoxCopiesDeeply) {
    Box<std::string> a(std::string("x"));
    Box<std::string> b = a;
    *b = "y";
    EXPECT_EQ(*a, "x");
    EXPECT_FALSE(a == b);
    Box<std::string> none;
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_TRUE(none == Box<std::string>());
}

}  // namespace
}  // namespace vexa::sema
