#include "wave/codec.h"

#include <algorithm>
#include <cstring>

#include <zstd.h>

namespace vexa::wave {

namespace {

constexpr int kZstdLevel = 1;

ZSTD_CCtx* cctx_of(void* p) {
    return static_cast<ZSTD_CCtx*>(p);
}
ZSTD_DCtx* dctx_of(void* p) {
    return static_cast<ZSTD_DCtx*>(p);
}

std::expected<void, WaveError> fail() {
    return std::unexpected(invalid_database());
}

// Decodes a frame whose header does not state its content size: streams into a buffer that
// grows up to one byte past raw_len, so that a frame holding more is caught.
std::expected<void, WaveError> unpack_zstd_streaming(ZSTD_DCtx* dctx, ByteSpan coded,
                                                     size_t raw_len, ByteBuf& out) {
    ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
    const size_t limit = raw_len + 1;
    size_t cap = std::min(limit, std::max<size_t>(coded.size() * 4, size_t{1} << 16));
    out.resize(cap);
    ZSTD_inBuffer in{coded.data(), coded.size(), 0};
    size_t produced = 0;
    for (;;) {
        ZSTD_outBuffer ob{out.data(), cap, produced};
        size_t r = ZSTD_decompressStream(dctx, &ob, &in);
        if (ZSTD_isError(r)) return fail();
        produced = ob.pos;
        if (produced > raw_len) return fail();
        if (r == 0 && in.pos == in.size) break;  // last frame complete
        if (ob.pos == ob.size) {
            if (cap == limit) return fail();
            cap = std::min(limit, cap * 2);
            out.resize(cap);
            continue;
        }
        if (in.pos == in.size) return fail();  // frame cut short
    }
    if (produced != raw_len) return fail();
    out.resize(produced);
    return {};
}

}  // namespace

BlockCompressor::BlockCompressor() : cctx_(ZSTD_createCCtx()) {}

BlockCompressor::~BlockCompressor() {
    ZSTD_freeCCtx(cctx_of(cctx_));
}

size_t BlockCompressor::put_block(ByteSpan raw, ByteBuf& out) {
    const size_t at = out.size();
    if (cctx_ != nullptr) {
        const size_t bound = ZSTD_compressBound(raw.size());
        out.resize(at + 1 + bound);
        out[at] = static_cast<uint8_t>(BlockCodec::Zstd);
        size_t r = ZSTD_compressCCtx(cctx_of(cctx_), out.data() + at + 1, bound, raw.data(),
                                     raw.size(), kZstdLevel);
        if (!ZSTD_isError(r)) {
            out.resize(at + 1 + r);
            return at + 1;
        }
        out.resize(at);
    }
    out.push_back(static_cast<uint8_t>(BlockCodec::Stored));
    put_raw(out, raw);
    return at + 1;
}

BlockDecompressor::BlockDecompressor() : dctx_(ZSTD_createDCtx()) {}

BlockDecompressor::~BlockDecompressor() {
    ZSTD_freeDCtx(dctx_of(dctx_));
}

std::expected<void, WaveError> BlockDecompressor::unpack_block(uint8_t codec, ByteSpan coded,
                                                               uint64_t raw_len, ByteBuf& out) {
    switch (codec) {
        case static_cast<uint8_t>(BlockCodec::Stored):
            if (coded.size() != raw_len) return fail();
            out.assign(coded.begin(), coded.end());
            return {};
        case static_cast<uint8_t>(BlockCodec::Lz):
            return unpack_lz(coded, raw_len, out);
        case static_cast<uint8_t>(BlockCodec::Zstd): {
            if (dctx_ == nullptr) return fail();
            if (raw_len >= SIZE_MAX) return fail();
            unsigned long long declared = ZSTD_getFrameContentSize(coded.data(), coded.size());
            if (declared == ZSTD_CONTENTSIZE_ERROR) return fail();
            if (declared == ZSTD_CONTENTSIZE_UNKNOWN)
                return unpack_zstd_streaming(dctx_of(dctx_), coded, static_cast<size_t>(raw_len),
                                             out);
            if (declared != raw_len) return fail();
            out.resize(static_cast<size_t>(raw_len));
            size_t r = ZSTD_decompressDCtx(dctx_of(dctx_), out.data(), out.size(), coded.data(),
                                           coded.size());
            if (ZSTD_isError(r) || r != raw_len) return fail();
            return {};
        }
        default:
            return fail();
    }
}

std::expected<void, WaveError> unpack_lz(ByteSpan coded, uint64_t raw_len, ByteBuf& out) {
    out.clear();
    // Reserve from the raw length, but no more than the coded bytes can plausibly justify up
    // front: a damaged length must not exhaust memory before the data shows it is wrong.
    out.reserve(static_cast<size_t>(std::min<uint64_t>(raw_len, coded.size() * uint64_t{64})));
    ByteReader in(coded);
    for (;;) {
        if (in.at_end()) return fail();
        auto lit = in.get_varint();
        if (!lit) return fail();
        if (*lit > in.remaining() || *lit > raw_len - out.size()) return fail();
        auto bytes = in.get_bytes(static_cast<size_t>(*lit));
        out.insert(out.end(), bytes->begin(), bytes->end());
        if (out.size() == raw_len) {
            if (!in.at_end()) return fail();
            return {};
        }
        if (in.at_end()) return fail();
        auto m4 = in.get_varint();
        if (!m4 || *m4 > UINT64_MAX - 4) return fail();
        const uint64_t m = *m4 + 4;
        if (in.at_end()) return fail();
        auto d = in.get_varint();
        if (!d || *d == 0 || m > raw_len - out.size() || *d > out.size()) return fail();
        const size_t len = static_cast<size_t>(m);
        const size_t dist = static_cast<size_t>(*d);
        const size_t from = out.size() - dist;
        const size_t at = out.size();
        out.resize(at + len);
        uint8_t* p = out.data();
        if (dist >= len) {
            std::memcpy(p + at, p + from, len);
        } else {
            for (size_t i = 0; i < len; ++i) p[at + i] = p[from + i];
        }
    }
}

namespace {

BlockCompressor& thread_compressor() {
    thread_local BlockCompressor c;
    return c;
}

BlockDecompressor& thread_decompressor() {
    thread_local BlockDecompressor d;
    return d;
}

}  // namespace

size_t put_block(ByteSpan raw, ByteBuf& out) {
    return thread_compressor().put_block(raw, out);
}

std::expected<ByteBuf, WaveError> unpack_block(uint8_t codec, ByteSpan coded, uint64_t raw_len) {
    ByteBuf out;
    auto r = thread_decompressor().unpack_block(codec, coded, raw_len, out);
    if (!r) return std::unexpected(std::move(r.error()));
    return out;
}

}  // namespace vexa::wave
