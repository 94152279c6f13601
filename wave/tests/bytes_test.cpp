/*
 * Pins the byte format shared by the put functions and ByteReader: varints, fixed-width numbers,
 * length-prefixed strings, optional pairs and the repair of bad UTF-8. Written bytes are compared
 * with literal tables as well as read back, so a change made alike to writer and reader still
 * fails. Several failing reads are also checked for leaving the position where it was.
 */
#include "wave/bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "wave/tests/byte_list.h"

namespace {

using namespace vexa::wave;

using vexa::wave::testing::bytes;

TEST(Bytes, VarintEncodingTable) {
    struct Case {
        uint64_t value;
        ByteBuf encoded;
    };
    // The values sit where the length changes: 127 to 128 goes from one byte to two, 16383 to
    // 16384 from two to three. For 300 the low seven bits are 0x2C, stored as 0xAC with the
    // continuation bit, and 300 >> 7 leaves 0x02. Nine bytes carry bits 0 to 62, so 2^63 needs a
    // tenth.
    const Case cases[] = {
        {0, bytes({0x00})},
        {1, bytes({0x01})},
        {127, bytes({0x7F})},
        {128, bytes({0x80, 0x01})},
        {300, bytes({0xAC, 0x02})},
        {16383, bytes({0xFF, 0x7F})},
        {16384, bytes({0x80, 0x80, 0x01})},
        {uint64_t{1} << 63, bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {UINT64_MAX, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
    };
    for (const auto& c : cases) {
        ByteBuf buf;
        put_varint(buf, c.value);
        EXPECT_EQ(buf, c.encoded) << c.value;
        // varint_size computes a length without writing, so it has to agree with put_varint for
        // every case.
        EXPECT_EQ(varint_size(c.value), c.encoded.size()) << c.value;
        ByteReader r(buf);
        auto back = r.get_varint();
        ASSERT_TRUE(back.has_value()) << c.value;
        EXPECT_EQ(*back, c.value);
        EXPECT_TRUE(r.at_end());
    }
}

TEST(Bytes, VarintDecodingLimits) {
    // The tenth byte contributes bit 63 only; its other bits are ignored.
    auto ten = bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F});
    auto v = ByteReader(ten).get_varint();
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, uint64_t{1} << 63);

    // The third input also ends after its tenth byte; the fourth has a terminating eleventh, so it
    // fails on the ten-byte limit and not for lack of data.
    const ByteBuf bad[] = {
        {},                                                                   // nothing
        bytes({0x80}),                                                        // runs off the end
        bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81}),  // 10th has bit 7
        bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}),
    };
    for (const auto& b : bad) {
        ByteReader r(b);
        auto e = r.get_varint();
        ASSERT_FALSE(e.has_value());
        EXPECT_EQ(e.error().kind, WaveErrorKind::InvalidData);
        EXPECT_EQ(e.error().message, "not a valid waveform database");
        EXPECT_EQ(r.pos(), 0u);
    }
}

TEST(Bytes, FixedWidthIntegersAreLittleEndian) {
    ByteBuf buf;
    put_u8(buf, 0xAB);
    put_u32(buf, 0x01020304);
    put_u64(buf, 0x1122334455667788ULL);
    put_f64(buf, -2.5);
    // The 13 bytes are 1 + 4 + 8 for the three integers. The double after them is checked by the
    // round trip alone; -2.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(
        ByteBuf(buf.begin(), buf.begin() + 13),
        bytes({0xAB, 0x04, 0x03, 0x02, 0x01, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
    ByteReader r(buf);
    EXPECT_EQ(r.get_u8().value(), 0xAB);
    EXPECT_EQ(r.get_u32().value(), 0x01020304u);
    EXPECT_EQ(r.get_u64().value(), 0x1122334455667788ULL);
    EXPECT_EQ(r.get_f64().value(), -2.5);
    EXPECT_TRUE(r.at_end());
    // Truncated reads fail and leave the position alone.
    ByteReader t(ByteSpan(buf.data(), 3));
    // One byte is taken and two remain, too few for either integer. That get_bytes(2) then
    // succeeds shows the failed reads consumed nothing.
    EXPECT_TRUE(t.get_u8().has_value());
    EXPECT_FALSE(t.get_u32().has_value());
    EXPECT_FALSE(t.get_u64().has_value());
    EXPECT_EQ(t.pos(), 1u);
    EXPECT_EQ(t.get_bytes(2).value().size(), 2u);
    EXPECT_FALSE(t.skip(1).has_value());
}

TEST(Bytes, StringsAndPairs) {
    ByteBuf buf;
    put_bytes(buf, std::string_view("abc"));
    put_bytes(buf, std::string_view(""));
    put_opt_pair(buf, std::nullopt);
    put_opt_pair(buf, std::pair<uint32_t, uint32_t>{0, 200});
    // The bytes are length 3 and "abc", 00 for the empty string, 00 for the missing pair, then 01
    // for first value 0 plus one, and C8 01 for 200.
    EXPECT_EQ(buf, bytes({0x03, 'a', 'b', 'c', 0x00, 0x00, 0x01, 0xC8, 0x01}));
    ByteReader r(buf);
    EXPECT_EQ(r.get_string().value(), "abc");
    EXPECT_EQ(r.get_string().value(), "");
    // A length beyond the data is an error, and so is a count larger than what is left.
    auto longer = bytes({0x05, 'a', 'b'});
    ByteReader l(longer);
    EXPECT_FALSE(l.get_string().has_value());
    EXPECT_EQ(l.pos(), 0u);
    // The failed string read left the position at 0, so this reads the same 05 as a count, with
    // two bytes behind it.
    EXPECT_FALSE(l.get_count().has_value());
    auto fits = bytes({0x02, 'a', 'b'});
    EXPECT_EQ(ByteReader(fits).get_count().value(), 2u);
}

TEST(Bytes, InvalidUtf8IsReplacedNeverRejected) {
    struct Case {
        ByteBuf in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    // E2 82 begins a valid three-byte sequence and is replaced as one unit. C0, ED A0 and F4 90
    // cannot begin one, so there each byte gets its own replacement. The first expected string is
    // split because "b" is a hex digit and would be taken into the \xA9 escape.
    const Case cases[] = {
        {bytes({'a', 0xC3, 0xA9, 'b'}),
         "a\xC3\xA9"
         "b"},
        {bytes({'a', 0xFF, 'b'}), "a" + r + "b"},
        {bytes({0xC3}), r},                      // cut off at the end
        {bytes({0xE2, 0x82, 'x'}), r + "x"},     // one replacement for the subpart
        {bytes({0xC0, 0x80}), r + r},            // overlong: two bad bytes
        {bytes({0xED, 0xA0, 0x80}), r + r + r},  // surrogate
        {bytes({0xF0, 0x9F, 0x98, 0x80}), "\xF0\x9F\x98\x80"},
        {bytes({0xF4, 0x90, 0x80, 0x80}), r + r + r + r},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out);
        // The length prefix counts the raw bytes, not the repaired text: the lone C3 is framed
        // with length 1 but comes back as three bytes.
        ByteBuf framed;
        put_bytes(framed, ByteSpan(c.in));
        EXPECT_EQ(ByteReader(framed).get_string().value(), c.out);
    }
}

}  // namespace
