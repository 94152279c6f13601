#include "wave/codec.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "wave/tests/byte_list.h"

namespace {

using namespace vexa::wave;

using vexa::wave::testing::bytes;

ByteBuf text(std::string_view s) {
    return ByteBuf(s.begin(), s.end());
}

// A small greedy LZ encoder producing the form the reader decodes: literal run, then
// (match, literal run) pairs, ending with a literal run.
ByteBuf lz_encode(const ByteBuf& raw) {
    ByteBuf out;
    size_t lit_start = 0, i = 0;
    auto flush_literals = [&](size_t end) {
        put_varint(out, end - lit_start);
        out.insert(out.end(), raw.begin() + lit_start, raw.begin() + end);
    };
    while (i < raw.size()) {
        size_t best_len = 0, best_dist = 0;
        size_t lo = i > 256 ? i - 256 : 0;
        for (size_t j = lo; j < i; ++j) {
            size_t len = 0;
            while (i + len < raw.size() && raw[j + len] == raw[i + len]) ++len;
            if (len > best_len) best_len = len, best_dist = i - j;
        }
        if (best_len >= 4) {
            flush_literals(i);
            put_varint(out, best_len - 4);
            put_varint(out, best_dist);
            i += best_len;
            lit_start = i;
        } else {
            ++i;
        }
    }
    flush_literals(raw.size());
    return out;
}

ByteBuf sample(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    ByteBuf out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? rng() : (i % 7) * 3));
    return out;
}

void expect_invalid(const std::expected<ByteBuf, WaveError>& r, const std::string& what) {
    ASSERT_FALSE(r.has_value()) << what;
    EXPECT_EQ(r.error().kind, WaveErrorKind::InvalidData) << what;
    EXPECT_EQ(r.error().message, "not a valid waveform database") << what;
}

TEST(Codec, LzExampleRepeatsAnOverlappingMatch) {
    auto coded = bytes({0x03, 'a', 'b', 'c', 0x03, 0x03, 0x00});
    EXPECT_EQ(unpack_block(1, coded, 10).value(), text("abcabcabca"));
}

TEST(Codec, LzRoundTrips) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{5}, size_t{1000}, size_t{70000}}) {
        ByteBuf raw = sample(n, static_cast<unsigned>(n));
        ByteBuf coded = lz_encode(raw);
        auto back = unpack_block(static_cast<uint8_t>(BlockCodec::Lz), coded, raw.size());
        ASSERT_TRUE(back.has_value()) << n;
        EXPECT_EQ(*back, raw) << n;
    }
    EXPECT_EQ(lz_encode({}), bytes({0x00}));
}

TEST(Codec, LzErrors) {
    struct Case {
        const char* what;
        ByteBuf coded;
        uint64_t raw_len;
    };
    const Case cases[] = {
        {"empty coded block for raw length 0", {}, 0},
        {"match fills the output but no final literal run",
         bytes({0x03, 'a', 'b', 'c', 0x03, 0x03}), 10},
        {"distance 0", bytes({0x01, 'a', 0x00, 0x00, 0x00}), 5},
        {"distance beyond the output", bytes({0x01, 'a', 0x00, 0x02, 0x00}), 5},
        {"match beyond the raw length", bytes({0x01, 'a', 0x05, 0x01, 0x00}), 5},
        {"bytes left after the output is complete", bytes({0x01, 'a', 0x00}), 1},
        {"literal run beyond the coded bytes", bytes({0x05, 'a', 'b'}), 5},
        {"literal run beyond the raw length", bytes({0x02, 'a', 'b'}), 1},
        {"truncated varint", bytes({0x80}), 1},
        {"match length varint missing", bytes({0x01, 'a'}), 5},
        {"distance varint missing", bytes({0x01, 'a', 0x00}), 5},
        {"match length above 2^64-5",
         bytes({0x01, 'a', 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01}), 5},
        {"output shorter than the raw length", bytes({0x01, 'a'}), 2},
    };
    for (const auto& c : cases) expect_invalid(unpack_block(1, c.coded, c.raw_len), c.what);
}

TEST(Codec, ZstdRoundTripsWithAReusedContext) {
    BlockCompressor comp;
    BlockDecompressor decomp;
    for (size_t n : {size_t{0}, size_t{1}, size_t{4096}, size_t{1} << 20}) {
        ByteBuf raw = sample(n, 7);
        ByteBuf payload = bytes({0xAA});  // whatever the caller put before
        size_t p = comp.put_block(raw, payload);
        EXPECT_EQ(p, 2u);
        ASSERT_EQ(payload[1], static_cast<uint8_t>(BlockCodec::Zstd));
        ByteSpan coded(payload.data() + p, payload.size() - p);
        // A standard single frame that states its size.
        EXPECT_EQ(ZSTD_getFrameContentSize(coded.data(), coded.size()), n);
        EXPECT_EQ(ZSTD_findFrameCompressedSize(coded.data(), coded.size()), coded.size());
        ByteBuf back;
        ASSERT_TRUE(decomp.unpack_block(2, coded, n, back).has_value());
        EXPECT_EQ(back, raw);
    }
}

TEST(Codec, ZstdErrors) {
    ByteBuf raw = sample(1000, 3);
    ByteBuf payload;
    put_block(raw, payload);
    ByteSpan coded(payload.data() + 1, payload.size() - 1);
    expect_invalid(unpack_block(2, coded, raw.size() - 1), "frame holds raw length + 1");
    expect_invalid(unpack_block(2, coded, raw.size() + 1), "frame holds raw length - 1");
    expect_invalid(unpack_block(2, coded.first(coded.size() - 3), raw.size()), "cut frame");
    ByteBuf damaged(coded.begin(), coded.end());
    damaged[0] ^= 0x5A;  // the magic number
    expect_invalid(unpack_block(2, damaged, raw.size()), "damaged frame");
    expect_invalid(unpack_block(2, text("not zstd"), 8), "not a frame");
    expect_invalid(unpack_block(2, {}, 0), "no frame");
}

TEST(Codec, ZstdFrameWithoutAStatedSize) {
    ByteBuf raw = sample(300000, 5);
    // A streamed frame does not state its content size.
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    ByteBuf frame(ZSTD_compressBound(raw.size()));
    size_t n = ZSTD_compress2(cctx, frame.data(), frame.size(), raw.data(), raw.size());
    ZSTD_freeCCtx(cctx);
    ASSERT_FALSE(ZSTD_isError(n));
    frame.resize(n);
    ASSERT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    EXPECT_EQ(unpack_block(2, frame, raw.size()).value(), raw);
    expect_invalid(unpack_block(2, frame, raw.size() - 1), "holds more than the raw length");
    expect_invalid(unpack_block(2, frame, raw.size() + 1), "holds less than the raw length");
    expect_invalid(unpack_block(2, frame, uint64_t{1} << 62), "huge raw length");
}

TEST(Codec, StoredAndUnknownCodecs) {
    ByteBuf raw = text("hello");
    EXPECT_EQ(unpack_block(0, raw, 5).value(), raw);
    EXPECT_EQ(unpack_block(0, {}, 0).value(), ByteBuf{});
    expect_invalid(unpack_block(0, raw, 4), "stored length differs");
    expect_invalid(unpack_block(0, raw, 6), "stored length differs");
    for (int codec : {3, 4, 255})
        expect_invalid(unpack_block(static_cast<uint8_t>(codec), raw, 5), "codec");
}

}  // namespace
