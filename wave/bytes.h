// Byte encodings of the waveform database: little-endian integers, LEB128 varints and
// length-prefixed texts, with appending encoders and a bounded decoding cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::wave {

using ByteBuf = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// Kinds of input/output errors of the waveform database code.
enum class WaveErrorKind : uint8_t {
    Io = 0,           // the operating system refused (open, write, read)
    InvalidData = 1,  // the bytes are not a valid database
    Other = 2,        // anything else, such as a writer thread that ended by a fault
};

struct WaveError {
    WaveErrorKind kind = WaveErrorKind::Other;
    std::string message;

    bool operator==(const WaveError&) const = default;
};

inline constexpr std::string_view kNotValidDatabase = "not a valid waveform database";

// The "invalid data" error with the database's usual text.
WaveError invalid_database();
// An "invalid data" error with a text of the caller's.
WaveError invalid_data(std::string message);
// An I/O error from an errno value: its readable reason.
WaveError io_error_from_errno(int err);

inline constexpr size_t kMaxVarintBytes = 10;

// ---- Encoding: every function appends to the buffer.

inline void put_u8(ByteBuf& buf, uint8_t v) {
    buf.push_back(v);
}
void put_u32(ByteBuf& buf, uint32_t v);
void put_u64(ByteBuf& buf, uint64_t v);
void put_f64(ByteBuf& buf, double v);
// Unsigned LEB128, 1 to 10 bytes; 0 is the single byte 0x00.
void put_varint_long(ByteBuf& buf, uint64_t v);
inline void put_varint(ByteBuf& buf, uint64_t v) {
    if (v < 0x80) {
        buf.push_back(static_cast<uint8_t>(v));
        return;
    }
    if (v < (uint64_t{1} << 35)) {
        // Up to 5 bytes in one step: the common time deltas.
        uint8_t bytes[5];
        size_t n = 0;
        while (v >= 0x80) {
            bytes[n++] = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        bytes[n++] = static_cast<uint8_t>(v);
        buf.insert(buf.end(), bytes, bytes + n);
        return;
    }
    put_varint_long(buf, v);
}
// Varint byte count, then the bytes (a database `str`).
void put_bytes(ByteBuf& buf, ByteSpan bytes);
void put_bytes(ByteBuf& buf, std::string_view text);
// Absent: one 0x00 byte; present: varint (a + 1), then varint b.
void put_opt_pair(ByteBuf& buf, std::optional<std::pair<uint32_t, uint32_t>> pair);
inline void put_raw(ByteBuf& buf, ByteSpan bytes) {
    buf.insert(buf.end(), bytes.begin(), bytes.end());
}

// Number of bytes put_varint writes for v.
size_t varint_size(uint64_t v);

// Fixed-width little-endian stores and loads (no bounds check; the caller has the room).
inline void store_u32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void store_u64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t load_u32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
inline uint64_t load_u64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

// UTF-8 text of the bytes with every invalid sequence replaced by U+FFFD (one replacement per
// maximal invalid subpart). Never fails.
std::string utf8_lossy(ByteSpan bytes);

// ---- Decoding: a cursor over a byte span. Every read advances the position; running out of
// bytes or a bad varint is "not a valid waveform database" and leaves the position unchanged.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(ByteSpan data) : data_(data) {}

    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ == data_.size(); }
    ByteSpan rest() const { return data_.subspan(pos_); }

    std::expected<uint8_t, WaveError> get_u8();
    std::expected<uint32_t, WaveError> get_u32();
    std::expected<uint64_t, WaveError> get_u64();
    std::expected<double, WaveError> get_f64();
    // At most 10 bytes; the 10th must have bit 7 clear and gives only bit 63.
    std::expected<uint64_t, WaveError> get_varint();
    // A varint that must not exceed the bytes left (counts of items of at least one byte).
    std::expected<uint64_t, WaveError> get_count();
    // n raw bytes.
    std::expected<ByteSpan, WaveError> get_bytes(size_t n);
    // A length-prefixed text, invalid UTF-8 replaced.
    std::expected<std::string, WaveError> get_string();
    // A length-prefixed byte string as it is.
    std::expected<ByteSpan, WaveError> get_byte_string();
    // Moves on by n bytes.
    std::expected<void, WaveError> skip(size_t n);

private:
    ByteSpan data_;
    size_t pos_ = 0;
};

// Decodes one varint at the start of the bytes: the value and the byte count.
std::expected<std::pair<uint64_t, size_t>, WaveError> decode_varint(ByteSpan bytes);

}  // namespace vexa::wave
