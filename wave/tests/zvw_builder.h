// Hand-built waveform database bytes for the reader's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wave/bytes.h"
#include "wave/codec.h"
#include "wave/wave_model.h"
#include "wave/writer.h"
#include "wave/zvw_format.h"

namespace vexa::wave::testing {

struct ScopeRow {
    uint64_t parent;
    std::string name;
    std::string kind;
};
struct TraceRow {
    uint8_t kind;
    uint64_t width;
};
struct VarRow {
    uint64_t scope;
    uint64_t trace;
    std::string name;
    std::string type;
};

struct DesignSpec {
    std::string date;
    std::string version;
    std::vector<ScopeRow> scopes;  // rows 1 and on
    std::vector<TraceRow> traces;
    std::vector<VarRow> vars;
    uint64_t delta_flags = 0;
};

inline ByteBuf design_payload(const DesignSpec& d, uint32_t file_version = 5) {
    ByteBuf p;
    put_bytes(p, d.date);
    put_bytes(p, d.version);
    put_varint(p, d.scopes.size() + 1);
    for (const ScopeRow& s : d.scopes) {
        put_varint(p, s.parent);
        put_bytes(p, s.name);
        put_bytes(p, s.kind);
    }
    put_varint(p, d.traces.size());
    for (const TraceRow& t : d.traces) {
        put_u8(p, t.kind);
        put_varint(p, t.width);
    }
    put_varint(p, d.vars.size());
    for (const VarRow& v : d.vars) {
        put_varint(p, v.scope);
        put_varint(p, v.trace);
        put_bytes(p, v.name);
        put_bytes(p, v.type);
    }
    if (file_version >= 5) put_varint(p, d.delta_flags);
    return p;
}

struct GapRow {
    uint64_t index;
    uint64_t offset;
    uint64_t gap;
};

// One page: its changes as the reader should give them back, and how to code them.
struct PageSpec {
    uint32_t trace = 0;
    TraceKind kind = TraceKind::Logic;
    uint32_t width = 1;
    std::vector<uint64_t> times;
    ByteBuf values;                    // value_size bytes each, as stored in the trace
    std::vector<std::string> strings;  // Text
    BlockCodec codec = BlockCodec::Zstd;
    uint8_t flags = 0;
    std::vector<GapRow> gaps;             // written as the gap entries (version 4 and on)
    std::optional<uint32_t> count;        // overrides the change count
    std::optional<uint64_t> first, last;  // override the times of the header
    std::optional<uint64_t> raw_length;   // overrides the raw length
};

inline void put_value_of(ByteBuf& p, const PageSpec& s, size_t i) {
    const size_t size = value_size(s.kind, s.width);
    if (s.kind == TraceKind::Text) {
        const uint32_t index = load_u32(s.values.data() + i * 4);
        put_bytes(p, index < s.strings.size() ? std::string_view(s.strings[index]) : "");
    } else {
        put_raw(p, ByteSpan(s.values.data() + i * size, size));
    }
}

inline ByteBuf page_block(const PageSpec& s) {
    ByteBuf b;
    uint64_t previous = s.times.empty() ? 0 : s.times[0];
    for (uint64_t t : s.times) {
        put_varint(b, t - previous);
        previous = t;
    }
    const size_t size = value_size(s.kind, s.width);
    const size_t at = b.size();
    put_raw(b, s.values);
    for (size_t j = s.values.size(); j-- > size;) b[at + j] ^= b[at + j - size];
    if (s.kind == TraceKind::Text) {
        put_varint(b, s.strings.size());
        for (const std::string& str : s.strings) put_bytes(b, str);
    }
    return b;
}

// A zstd frame of RLE blocks that decodes to `size` copies of `byte`: a few bytes per 128 KiB.
inline ByteBuf zstd_rle_frame(uint64_t size, uint8_t byte = 0) {
    ByteBuf f = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x38};  // magic, no content size, 128 KiB window
    constexpr uint64_t kBlock = 128 * 1024;
    do {
        const uint64_t n = size < kBlock ? size : kBlock;
        size -= n;
        const uint32_t header = (size == 0 ? 1u : 0u) | (1u << 1) | static_cast<uint32_t>(n << 3);
        put_u8(f, static_cast<uint8_t>(header));
        put_u8(f, static_cast<uint8_t>(header >> 8));
        put_u8(f, static_cast<uint8_t>(header >> 16));
        put_u8(f, byte);
    } while (size > 0);
    return f;
}

// LZ form holding the bytes as one literal run.
inline ByteBuf lz_literal(ByteSpan raw) {
    ByteBuf out;
    put_varint(out, raw.size());
    put_raw(out, raw);
    return out;
}

inline void put_coded(ByteBuf& p, ByteSpan raw, BlockCodec codec, bool codec_byte = true) {
    switch (codec) {
        case BlockCodec::Zstd:
            put_block(raw, p);
            return;
        case BlockCodec::Stored:
            if (codec_byte) put_u8(p, 0);
            put_raw(p, raw);
            return;
        case BlockCodec::Lz:
            if (codec_byte) put_u8(p, 1);
            put_raw(p, lz_literal(raw));
            return;
    }
}

inline ByteBuf page_payload(const PageSpec& s, uint32_t file_version = 5) {
    const uint32_t n = s.count.value_or(static_cast<uint32_t>(s.times.size()));
    ByteBuf p;
    put_u32(p, s.trace);
    put_u32(p, n);
    put_u64(p, s.first.value_or(s.times.empty() ? 0 : s.times.front()));
    put_u64(p, s.last.value_or(s.times.empty() ? 0 : s.times.back()));
    put_u8(p, s.flags);
    if (file_version >= 4) {
        if (!s.times.empty()) put_value_of(p, s, s.times.size() - 1);
        put_varint(p, s.gaps.size());
        for (const GapRow& g : s.gaps) {
            put_varint(p, g.index);
            put_varint(p, g.offset);
            put_varint(p, g.gap);
            put_value_of(p, s, g.index < s.times.size() ? g.index : 0);
        }
        put_varint(p, 0);  // largest unlisted gap
    }
    const ByteBuf raw = page_block(s);
    put_varint(p, s.raw_length.value_or(raw.size()));
    put_coded(p, raw, file_version >= 3 ? s.codec : BlockCodec::Lz, file_version >= 3);
    return p;
}

inline ByteBuf deltas_payload(uint64_t first, uint64_t last, uint32_t steps, ByteSpan raw,
                              BlockCodec codec = BlockCodec::Zstd) {
    ByteBuf p;
    put_u64(p, first);
    put_u64(p, last);
    put_u32(p, steps);
    put_varint(p, raw.size());
    put_coded(p, raw, codec);
    return p;
}

inline ByteBuf end_payload(uint64_t time, uint64_t index_offset = 0) {
    ByteBuf p;
    put_u64(p, time);
    put_u64(p, index_offset);
    return p;
}

struct FileBuilder {
    ByteBuf bytes;

    explicit FileBuilder(uint32_t version = 5, uint64_t time_unit = 1) {
        put_raw(bytes,
                ByteSpan(reinterpret_cast<const uint8_t*>(kWaveMagic.data()), kWaveMagic.size()));
        put_u32(bytes, version);
        put_u64(bytes, time_unit);
    }
    // Appends a record and returns the offset of its kind byte.
    size_t record(WaveRecordKind kind, const ByteBuf& payload) {
        return record(static_cast<uint8_t>(kind), payload);
    }
    size_t record(uint8_t kind, const ByteBuf& payload) {
        const size_t at = bytes.size();
        put_u8(bytes, kind);
        put_u32(bytes, static_cast<uint32_t>(payload.size()));
        put_raw(bytes, payload);
        return at;
    }
};

// A writer sink that appends to a byte buffer.
struct ByteSink final : WaveSink {
    ByteBuf* out;
    explicit ByteSink(ByteBuf* o) : out(o) {}
    std::expected<size_t, WaveError> write_some(ByteSpan data) override {
        put_raw(*out, data);
        return data.size();
    }
    std::expected<void, WaveError> truncate(uint64_t size) override {
        out->resize(size);
        return {};
    }
};

}  // namespace vexa::wave::testing
