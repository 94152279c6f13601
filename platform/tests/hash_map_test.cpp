#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/adt.h"

namespace vexa::platform {
namespace {

struct KeyTag {};
using Key = Id32<KeyTag>;

template <class M>
std::map<typename M::key_type, typename M::mapped_type> sorted(const M& m) {
    std::map<typename M::key_type, typename M::mapped_type> out;
    for (const auto& [k, v] : m) out.emplace(k, v);
    return out;
}

// A random run of inserts, overwrites, erases and lookups over a small key range (so erasing
// shifts long runs) checked step by step against the standard map, at both loads.
template <class Map>
void check_random_operations() {
    std::mt19937 rng(7);
    Map m;
    std::unordered_map<uint32_t, uint64_t> ref;
    for (int step = 0; step < 200000; ++step) {
        uint32_t key = rng() % (step < 100000 ? 512 : 8192);
        switch (rng() % 6) {
            case 0:
            case 1: {
                auto [it, fresh] = m.try_emplace(key, step);
                auto [rit, rfresh] = ref.try_emplace(key, step);
                ASSERT_EQ(fresh, rfresh);
                ASSERT_EQ(it->second, rit->second);
                break;
            }
            case 2:
                m[key] = step;
                ref[key] = step;
                break;
            case 3:
                ASSERT_EQ(m.erase(key), ref.erase(key));
                break;
            default: {
                auto it = m.find(key);
                auto rit = ref.find(key);
                ASSERT_EQ(it == m.end(), rit == ref.end());
                if (rit != ref.end()) {
                    ASSERT_EQ(it->second, rit->second);
                }
            }
        }
        ASSERT_EQ(m.size(), ref.size());
        if (step % 10007 == 0) {
            std::map<uint32_t, uint64_t> want(ref.begin(), ref.end());
            ASSERT_EQ(sorted(m), want);
        }
    }
    std::map<uint32_t, uint64_t> want(ref.begin(), ref.end());
    EXPECT_EQ(sorted(m), want);
}

TEST(HashMap, MatchesStandardMapOverRandomOperations) {
    check_random_operations<HashMap<uint32_t, uint64_t>>();
    check_random_operations<HashMap<uint32_t, uint64_t, vexa::platform::kDenseLoad>>();
}

// A table doubles when it would pass three quarters of its capacity; a dense one passes seven
// eighths and grows by half or a third (128 to 192 to 256).
TEST(HashMap, DenseTablesFillSevenEighths) {
    HashMap<uint32_t, uint32_t> usual;
    HashMap<uint32_t, uint32_t, vexa::platform::kDenseLoad> dense;
    for (uint32_t k = 0; k < 112; ++k) {
        usual[k] = k;
        dense[k] = k;
    }
    EXPECT_EQ(usual.capacity(), 256u);
    EXPECT_EQ(dense.capacity(), 128u);
    dense[112] = 112;
    EXPECT_EQ(dense.capacity(), 192u);
    for (uint32_t k = 113; k < 168; ++k) dense[k] = k;
    EXPECT_EQ(dense.capacity(), 192u);
    dense[168] = 168;
    EXPECT_EQ(dense.capacity(), 256u);
    for (uint32_t k = 0; k <= 168; ++k) EXPECT_EQ(dense.at(k), k);
}

TEST(HashMap, StringKeysLookUpByViewAndSurviveReorganisation) {
    std::mt19937 rng(11);
    HashMap<std::string, std::string> m;
    std::unordered_map<std::string, std::string> ref;
    for (int step = 0; step < 40000; ++step) {
        // Long keys live on the heap: moving them about must keep them intact.
        std::string key = std::to_string(rng() % 2000) + (step % 3 ? "" : std::string(40, 'k'));
        std::string_view view = key;
        if (rng() % 3 == 0) {
            ASSERT_EQ(m.erase(view), ref.erase(key));
        } else {
            auto [it, fresh] = m.try_emplace(view, key + "!");
            ASSERT_EQ(fresh, ref.try_emplace(key, key + "!").second);
            ASSERT_EQ(it->first, key);
        }
        ASSERT_EQ(m.size(), ref.size());
    }
    for (const auto& [k, v] : ref) {
        const std::string* got = m.get(std::string_view(k));
        ASSERT_NE(got, nullptr) << k;
        EXPECT_EQ(*got, v);
    }
    EXPECT_TRUE(m.contains(std::string_view("no such key")) == false);
    m.try_emplace("literal", "x");
    EXPECT_EQ(m.at("literal"), "x");
}

TEST(HashMap, MoveOnlyValuesCopiesAndEraseIf) {
    HashMap<Key, std::unique_ptr<int>> owned;
    for (uint32_t i = 0; i < 100; ++i) owned.try_emplace(Key(i), std::make_unique<int>(int(i)));
    EXPECT_EQ(owned.erase_if([](Key k, const auto&) { return k.value % 2 == 0; }), 50u);
    ASSERT_EQ(owned.size(), 50u);
    for (const auto& [k, v] : owned) EXPECT_EQ(*v, int(k.value));
    EXPECT_EQ(owned.get(Key(4)), nullptr);

    HashMap<std::string, int> a{{"one", 1}, {"two", 2}, {"three", 3}};
    HashMap<std::string, int> b = a;
    a["one"] = 10;
    EXPECT_EQ(b.at("one"), 1);
    HashMap<std::string, int> c = std::move(b);
    EXPECT_EQ(c.size(), 3u);
    EXPECT_THROW(c.at("four"), InternalError);
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.find("one"), c.end());
}

TEST(HashSet, MatchesStandardSetAndReserveKeepsCapacity) {
    std::mt19937 rng(3);
    HashSet<Key> s;
    std::unordered_set<uint32_t> ref;
    for (int step = 0; step < 50000; ++step) {
        uint32_t v = rng() % 1000;
        if (rng() % 2)
            ASSERT_EQ(s.insert(Key(v)).second, ref.insert(v).second);
        else
            ASSERT_EQ(s.erase(Key(v)), ref.erase(v));
    }
    std::vector<uint32_t> got;
    for (Key k : s) got.push_back(k.value);
    std::vector<uint32_t> want(ref.begin(), ref.end());
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    HashSet<std::string> names;
    names.reserve(1000);
    uint32_t cap = names.capacity();
    for (int i = 0; i < 1000; ++i) names.insert(std::string_view(std::to_string(i)));
    EXPECT_EQ(names.capacity(), cap);
    EXPECT_TRUE(names.contains("999"));
}

struct Span2 {
    uint32_t lo, hi;
    uint64_t hash() const { return hash_value(std::pair(lo, hi)); }
    bool operator==(const Span2&) const = default;
};

TEST(Hash, EqualKeysHashEqualAcrossTheirForms) {
    std::string s = "entity";
    EXPECT_EQ(hash_value(s), hash_value(std::string_view("entity")));
    EXPECT_EQ(hash_value(std::vector<Key>{Key(1), Key(2)}), hash_value(std::array<Key, 2>{Key(1), Key(2)}));
    EXPECT_NE(hash_value(std::pair(1u, 2u)), hash_value(std::pair(2u, 1u)));
    EXPECT_NE(hash_value(std::string_view("ab")), hash_value(std::string_view("ba")));

    // Every length up to and past the block size reads only its own bytes.
    std::string buf(80, 'x');
    for (size_t n = 0; n < 70; ++n) {
        std::string_view a(buf.data(), n);
        std::string copy(a);
        EXPECT_EQ(hash_value(a), hash_value(copy)) << n;
        if (n) {
            copy[n - 1] = 'y';
            EXPECT_NE(hash_value(a), hash_value(copy)) << n;
        }
    }

    HashMap<Span2, int> spans;
    spans[{1, 2}] = 3;
    EXPECT_EQ(spans.at({1, 2}), 3);
    HashMap<std::tuple<Key, uint8_t>, int> tuples;
    tuples[{Key(5), 1}] = 1;
    EXPECT_TRUE(tuples.contains({Key(5), 1}));
    EXPECT_FALSE(tuples.contains({Key(5), 2}));
}

}  // namespace
}  // namespace vexa::platform
