// Coding of the blocks of a waveform database: stored, the older LZ form, or zstd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>

#include "wave/bytes.h"

namespace vexa::wave {

enum class BlockCodec : uint8_t {
    Stored = 0,
    Lz = 1,  // read only, never written
    Zstd = 2,
};

// zstd compression with a context kept for every block (level 1, one frame per block).
class BlockCompressor {
public:
    BlockCompressor();
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;

    // Appends the codec byte and the coded bytes of raw to out and returns out's length just
    // after the codec byte. The caller has already appended the raw length. Never fails: when
    // zstd reports an error the bytes are stored as they are.
    size_t put_block(ByteSpan raw, ByteBuf& out);

private:
    void* cctx_ = nullptr;  // ZSTD_CCtx
};

// zstd decompression with a context kept between blocks.
class BlockDecompressor {
public:
    BlockDecompressor();
    ~BlockDecompressor();
    BlockDecompressor(const BlockDecompressor&) = delete;
    BlockDecompressor& operator=(const BlockDecompressor&) = delete;

    // Decodes coded bytes to exactly raw_len bytes into out (replacing its content). Any
    // failure is "not a valid waveform database"; out is then unspecified.
    std::expected<void, WaveError> unpack_block(uint8_t codec, ByteSpan coded, uint64_t raw_len,
                                                ByteBuf& out);

private:
    void* dctx_ = nullptr;  // ZSTD_DCtx
};

// The same with a context kept per thread.
size_t put_block(ByteSpan raw, ByteBuf& out);
std::expected<ByteBuf, WaveError> unpack_block(uint8_t codec, ByteSpan coded, uint64_t raw_len);

// Decodes the LZ form into out (replacing its content).
std::expected<void, WaveError> unpack_lz(ByteSpan coded, uint64_t raw_len, ByteBuf& out);

}  // namespace vexa::wave
