#include "gui/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace vexa::gui {
namespace {

std::vector<uint8_t> inflate_zlib(const std::vector<uint8_t>& z, size_t size) {
    std::vector<uint8_t> out(size + 16);
    uLongf len = out.size();
    int rc = uncompress(out.data(), &len, z.data(), z.size());
    EXPECT_EQ(rc, Z_OK);
    out.resize(len);
    return out;
}

std::vector<uint8_t> zlib_of(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> z = {0x78, 0x01};
    auto b = deflate_fixed(data);
    z.insert(z.end(), b.begin(), b.end());
    uint32_t a = adler32(data);
    for (int s = 24; s >= 0; s -= 8) z.push_back(static_cast<uint8_t>(a >> s));
    return z;
}

TEST(Png, DeflateReadsBackWithAStandardInflater) {
    std::vector<std::vector<uint8_t>> inputs = {{}, {7}, {1, 2}, std::vector<uint8_t>(300, 9),
                                                std::vector<uint8_t>(100000, 0)};
    std::vector<uint8_t> mixed;
    uint32_t x = 12345;
    for (int i = 0; i < 70000; ++i) {
        x = x * 1103515245 + 12345;
        mixed.push_back(static_cast<uint8_t>(i % 7 == 0 ? (x >> 16) : (i / 3) & 0xFF));
    }
    inputs.push_back(mixed);
    for (const auto& in : inputs) EXPECT_EQ(inflate_zlib(zlib_of(in), in.size()), in) << in.size();
}

TEST(Png, RunsBecomeMatchesAtDistanceOne) {
    // 300 equal bytes: one literal, then matches of 258 and 41 at distance 1: a short block.
    auto block = deflate_fixed(std::vector<uint8_t>(300, 'a'));
    EXPECT_LE(block.size(), 8u);
    // Fewer than 3 bytes are literals: 3 header bits, two 8-bit codes, the 7-bit end.
    EXPECT_EQ(deflate_fixed(std::vector<uint8_t>{1, 2}).size(), 4u);
}

TEST(Png, ChecksumsAndFile) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(crc32_png(abc), 0x352441C2u);
    EXPECT_EQ(adler32(abc), 0x024D0127u);
    std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    auto png = encode_png(2, 2, rgb);
    ASSERT_GE(png.size(), 8u + 25u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // The IDAT's stream inflates to the filtered rows.
    size_t idat = 8 + 25;
    uint32_t len = (png[idat] << 24) | (png[idat + 1] << 16) | (png[idat + 2] << 8) | png[idat + 3];
    std::vector<uint8_t> z(png.begin() + idat + 8, png.begin() + idat + 8 + len);
    std::vector<uint8_t> want = {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 10, 20, 30};
    EXPECT_EQ(inflate_zlib(z, want.size()), want);
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

TEST(Png, Unpremultiply) {
    std::vector<uint8_t> rgb;
    unpremultiply_rgb(std::vector<uint8_t>{64, 32, 0, 128, 1, 2, 3, 255, 9, 9, 9, 0}, rgb);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{128, 64, 0, 1, 2, 3, 9, 9, 9}));
}

}  // namespace
}  // namespace vexa::gui
