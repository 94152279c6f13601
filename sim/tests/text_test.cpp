/*
 * Checks the mapping between UTF-8 text and string arrays in both directions. string_value turns
 * text into an array with elements of 0 to 255, value_bytes turns an array back into UTF-8, and
 * decode_utf8 and append_utf8 handle one code point at a time. The cases centre on the point where
 * a character stops fitting one element and its UTF-8 bytes take its place.
 */
#include <gtest/gtest.h>

#include "sim/text.h"
#include "sim/value.h"

namespace vexa::sim {
namespace {

// EXPECT_TRUE does not stop the test, so with other storage the failure is recorded and the bytes
// member is still returned.
std::vector<uint8_t> bytes_of(const Value& v) {
    const Array& a = as_array(v);
    EXPECT_TRUE(a.elems.is_bytes());
    return a.elems.bytes;
}

TEST(Text, StringValue) {
    struct Case {
        std::string_view text;
        std::vector<uint8_t> elems;
    };
    const Case cases[] = {
        {"abc", {97, 98, 99}},
        {"", {}},
        {"\xc3\xa9", {233}},                // é takes its Latin-1 position
        {"\xe2\x82\xac", {226, 130, 172}},  // the euro sign keeps its UTF-8 bytes
        {"a\xc3\xa9\xe2\x82\xac", {97, 233, 226, 130, 172}},
        {"\xc3\x83\xc2\xa9", {195, 169}},  // the characters 195 and 169
        {"\xff"
         "a",
         {255, 97}},  // a stray byte keeps its value
    };
    for (const Case& c : cases) {
        Value v = string_value(c.text);
        EXPECT_EQ(bytes_of(v), c.elems) << c.text;
        EXPECT_EQ(as_array(v).left, 1);
        EXPECT_EQ(as_array(v).dir, Dir::To);
        EXPECT_FALSE(as_array(v).row.has_value());
    }
    // With left 1 and direction To, an empty string runs 1 to 0.
    EXPECT_EQ(as_array(string_value("")).right(), 0);
}

TEST(Text, ValueBytes) {
    struct Case {
        Value v;
        std::string text;
    };
    auto bytes = [](std::vector<uint8_t> b, int64_t left = 1, Dir d = Dir::To) {
        return array_from_bytes(std::move(b), left, d);
    };
    // The array is judged as a whole: valid UTF-8 passes through, anything else is read as
    // Latin-1. So 195, 169 gives one character here, although string_value also makes that pair
    // from two. Integers keep their low eight bits: 321 - 256 = 65, the letter A.
    const Case cases[] = {
        {bytes({233}), "\xc3\xa9"},
        {bytes({226, 130, 172}), "\xe2\x82\xac"},
        // Not valid UTF-8 as a whole: every byte is a Latin-1 character.
        {bytes({233, 226, 130, 172}), "\xc3\xa9\xc3\xa2\xc2\x82\xc2\xac"},
        {bytes({195, 169}), "\xc3\xa9"},
        {bytes({104, 105}), "hi"},
        {bytes({104, 105, 106}, 10, Dir::Downto), "hij"},  // position order
        {array_from_values({Value::of_int(321)}, 1, Dir::To), "A"},
        {array_from_values({Value::of_int(104), Value::of_real(105.7)}, 1, Dir::To), "hi"},
        {Value::of_int(5), "Int(5)"},
        {bytes({}), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(value_bytes(c.v), c.text) << debug_text(c.v);
}

// The accented text survives because its lone 233 is not valid UTF-8 and is therefore read as
// Latin-1.
TEST(Text, RoundTrips) {
    for (std::string_view t : {"plain ascii", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xf0\x9f\x98\x80"})
        EXPECT_EQ(value_bytes(string_value(t)), t);
}

TEST(Text, Utf8Decoding) {
    struct Case {
        std::string_view in;
        uint32_t cp;
        size_t len;
    };
    const Case cases[] = {
        {"a", 'a', 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xe2\x82\xac", 0x20AC, 3},
        {"\xf0\x9f\x98\x80", 0x1F600, 4},
        {"\xc0\x80", 0, 0},          // overlong
        {"\xe0\x80\x80", 0, 0},      // overlong
        {"\xed\xa0\x80", 0, 0},      // surrogate
        {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xf8\x88\x80\x80", 0, 0},
        {"\xe2\x82", 0, 0},  // cut short
        {"\x80", 0, 0},
    };
    for (const Case& c : cases) {
        auto [cp, len] = decode_utf8(c.in);
        EXPECT_EQ(len, c.len);
        // A length of 0 marks a rejected sequence, and its code point is not looked at.
        if (len) {
            EXPECT_EQ(cp, c.cp);
            std::string back;
            append_utf8(back, cp);
            EXPECT_EQ(back, c.in);
        }
    }
}

}  // namespace
}  // namespace vexa::sim
