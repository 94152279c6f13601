#include "wave/inline_vec.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vexa::wave {
namespace {

// Grows out of place and back in, keeps order, and owns move-only elements through both.
TEST(InlineVec, GrowsShrinksAndOwnsElements) {
    InlineVec<std::unique_ptr<int>, 2> v;
    std::vector<int> want;
    for (int i = 0; i < 9; ++i) {
        v.emplace_back(std::make_unique<int>(i));
        want.push_back(i);
    }
    v.shrink_to_fit();
    v.pop_back();
    want.pop_back();
    for (int drop = 0; drop < 6; ++drop) {
        v.pop_back();
        want.pop_back();
    }
    v.shrink_to_fit();  // two left: back in place
    ASSERT_EQ(v.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(*v[i], want[i]);

    // An element of the list itself may be appended while the list grows.
    InlineVec<std::uint64_t, 1> w{5};
    for (int i = 0; i < 5; ++i) {
        w.push_back(w.back());
        ++w.back();
    }
    EXPECT_EQ(std::vector<std::uint64_t>(w.begin(), w.end()),
              (std::vector<std::uint64_t>{5, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace vexa::wave
