// The native shortcut of TO_UNSIGNED and TO_SIGNED in compiled code: which calls it takes and
// the codes it gives; everything else goes to the native implementation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit/rt_context.h"
#include "sim/jit/rt_native.h"

namespace vexa::sim {
namespace {

NativeKind kind(NativeKind::Tag t) {
    NativeKind k;
    k.tag = t;
    return k;
}

// The codes as '0'/'1' text, or "-" when the shortcut does not take the call.
std::string fast(NativeKind::Tag t, int64_t v, int64_t c, uint64_t count = 2) {
    const uint64_t words[2] = {static_cast<uint64_t>(v), static_cast<uint64_t>(c)};
    uint8_t out[kFastNativeMax];
    std::optional<uint32_t> n = native_call_fast(kind(t), words, count, out);
    if (!n) return "-";
    std::string s;
    for (uint32_t i = 0; i < *n; ++i) s += out[i] == 3 ? '1' : out[i] == 2 ? '0' : '?';
    return s;
}

TEST(NativeShortcut, WhichCallsItTakes) {
    using T = NativeKind::Tag;
    struct Case {
        T tag;
        int64_t v, c;
        std::string want;
    };
    const Case cases[] = {
        {T::ToUnsigned, 5, 3, "101"},
        {T::ToUnsigned, 5, 8, "00000101"},
        {T::ToUnsigned, 7, 3, "111"},
        {T::ToUnsigned, 8, 3, "-"},   // does not fit
        {T::ToUnsigned, -1, 8, "-"},  // negative
        {T::ToUnsigned, 5, 0, "-"},   // null result: the native implementation's
        {T::ToUnsigned, 5, 121, "-"},
        {T::ToUnsigned, 0, 1, "0"},
        {T::ToSigned, -1, 4, "1111"},
        {T::ToSigned, -4, 3, "100"},  // -2^(c-1) fits
        {T::ToSigned, -5, 3, "-"},    // one below does not
        {T::ToSigned, 3, 3, "011"},
        {T::ToSigned, 4, 3, "-"},
        {T::ToSigned, 1, 0, "-"},
        {T::ToSigned, 1, -1, "-"},
        {T::ToIntegerU, 5, 3, "-"},  // another kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.tag) << " " << c.v << " " << c.c);
        EXPECT_EQ(fast(c.tag, c.v, c.c), c.want);
    }
    EXPECT_EQ(fast(T::ToUnsigned, 5, 3, 3), "-");  // not two words
    // Beyond 64 bits the sign is copied.
    EXPECT_EQ(fast(T::ToSigned, -1, 120), std::string(120, '1'));
    EXPECT_EQ(fast(T::ToSigned, INT64_MIN, 120), std::string(57, '1') + std::string(63, '0'));
    EXPECT_EQ(fast(T::ToUnsigned, INT64_MAX, 120), std::string(57, '0') + std::string(63, '1'));
    EXPECT_EQ(fast(T::ToSigned, INT64_MIN, 64), "1" + std::string(63, '0'));
    EXPECT_EQ(fast(T::ToSigned, INT64_MIN, 63), "-");
}

TEST(NativeShortcut, TheResultInTheArena) {
    std::vector<uint8_t> bytes(24);
    jit::ByteArena arena{bytes.data(), bytes.data() + bytes.size()};
    const uint8_t codes[3] = {3, 2, 3};
    uint64_t r[4] = {};
    ASSERT_TRUE(place_native_result(arena, codes, 3, r));
    EXPECT_EQ(r[0], reinterpret_cast<uint64_t>(bytes.data()));
    EXPECT_EQ(r[1], 2u);  // 2 downto 0
    EXPECT_EQ(r[2], 3u);
    EXPECT_EQ(r[3], 0u);
    EXPECT_EQ(arena.cur, bytes.data() + 8);  // rounded up to 8
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), std::vector<uint8_t>({3, 2, 3}));
    const uint8_t many[kFastNativeMax] = {};
    EXPECT_FALSE(place_native_result(arena, many, 17, r));  // 24 bytes do not fit in 16
    EXPECT_EQ(arena.cur, bytes.data() + 8);
    EXPECT_EQ(byte_arena_full_message(), "the byte arrays of compiled code take more than 64 MB at once (please report)");
}

}  // namespace
}  // namespace vexa::sim
