/*
 * Writes and reads the database's byte encodings. The encoders keep no state and append to the
 * caller's buffer; ByteReader walks a span it does not own, and its getters test the bytes left
 * before they read. Failed reads come back as InvalidData errors with the position where it was,
 * and the getters that read a length first put it back themselves. Length-prefixed texts go out as
 * raw bytes and are made valid UTF-8 only on reading.
 */
#include "wave/bytes.h"

#include <bit>
#include <cstring>

namespace vexa::wave {

WaveError invalid_database() {
    return WaveError{WaveErrorKind::InvalidData, std::string(kNotValidDatabase)};
}

WaveError invalid_data(std::string message) {
    return WaveError{WaveErrorKind::InvalidData, std::move(message)};
}

WaveError io_error_from_errno(int err) {
    // The message is copied at once, as a later strerror call may overwrite its buffer.
    return WaveError{WaveErrorKind::Io, std::strerror(err)};
}

void put_u32(ByteBuf& buf, uint32_t v) {
    // An offset is kept rather than a pointer, because `resize` may move the storage.
    size_t at = buf.size();
    buf.resize(at + 4);
    store_u32(buf.data() + at, v);
}

void put_u64(ByteBuf& buf, uint64_t v) {
    size_t at = buf.size();
    buf.resize(at + 8);
    store_u64(buf.data() + at, v);
}

void put_f64(ByteBuf& buf, double v) {
    // Stores the bit pattern, so negative zero and NaN payloads survive a round trip.
    put_u64(buf, std::bit_cast<uint64_t>(v));
}

// Low groups of 7 bits go first, and bit 7 marks that more follow: 300 gives 0xAC (44 with the
// mark), then 0x02. A 64-bit value needs at most 10 bytes, as nine hold only 63 bits.
void put_varint_long(ByteBuf& buf, uint64_t v) {
    uint8_t tmp[kMaxVarintBytes];
    size_t n = 0;
    while (v >= 0x80) {
        tmp[n++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    tmp[n++] = static_cast<uint8_t>(v);
    buf.insert(buf.end(), tmp, tmp + n);
}

// Must shift in step with put_varint: 127 takes 1 byte, 128 takes 2, and the largest value 10.
size_t varint_size(uint64_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

void put_bytes(ByteBuf& buf, ByteSpan bytes) {
    put_varint(buf, bytes.size());
    put_raw(buf, bytes);
}

void put_bytes(ByteBuf& buf, std::string_view text) {
    put_bytes(buf, ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The shift by one keeps 0 free for "absent": (0, 7) is written as 01 07. Widening before the
// addition matters, since UINT32_MAX + 1 would otherwise wrap to 0 and read as absent.
void put_opt_pair(ByteBuf& buf, std::optional<std::pair<uint32_t, uint32_t>> pair) {
    if (!pair) {
        buf.push_back(0);
        return;
    }
    put_varint(buf, static_cast<uint64_t>(pair->first) + 1);
    put_varint(buf, pair->second);
}

std::string utf8_lossy(ByteSpan s) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        uint8_t b = s[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        size_t need = 0;
        // `lo` and `hi` bound only the first continuation byte. E0 and F0 raise the lower bound to
        // shut out overlong forms, ED lowers the upper one to shut out surrogates, and F4 does so
        // to stay within U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            need = 2, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            need = 2;
        } else if (b == 0xED) {
            need = 2, hi = 0x9F;
        } else if (b == 0xF0) {
            need = 3, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3, hi = 0x8F;
        } else {
            // Stray continuation bytes and leads that can start no valid sequence (C0, C1, F5 to
            // FF) are replaced one by one.
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        // Stops at the first unfit byte without consuming it, and decoding resumes there. E2 82 41
        // gives one U+FFFD for the first two bytes, then "A". A sequence cut off by the end of
        // input gives one replacement too.
        for (size_t k = 0; k < need; ++k, ++j) {
            uint8_t c = j < n ? s[j] : 0;
            uint8_t clo = k == 0 ? lo : 0x80;
            uint8_t chi = k == 0 ? hi : 0xBF;
            if (j >= n || c < clo || c > chi) {
                ok = false;
                break;
            }
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(s.data() + i), j - i);
        } else {
            out += kReplacement;
        }
        i = j;
    }
    return out;
}

std::expected<std::pair<uint64_t, size_t>, WaveError> decode_varint(ByteSpan bytes) {
    uint64_t v = 0;
    const size_t limit = bytes.size() < kMaxVarintBytes ? bytes.size() : kMaxVarintBytes;
    for (size_t i = 0; i < limit; ++i) {
        uint8_t b = bytes[i];
        // Nine bytes have filled bits 0 to 62, so the tenth supplies bit 63 alone; its bits 1 to 6
        // are ignored, and a continuation mark is an error.
        if (i == kMaxVarintBytes - 1) {
            if (b & 0x80) return std::unexpected(invalid_database());
            v |= static_cast<uint64_t>(b & 1) << 63;
            return std::pair{v, i + 1};
        }
        v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) return std::pair{v, i + 1};
    }
    // Reached when the input is empty or ends while the continuation mark is still set.
    return std::unexpected(invalid_database());
}

std::expected<uint8_t, WaveError> ByteReader::get_u8() {
    if (remaining() < 1) return std::unexpected(invalid_database());
    return data_[pos_++];
}

std::expected<uint32_t, WaveError> ByteReader::get_u32() {
    if (remaining() < 4) return std::unexpected(invalid_database());
    uint32_t v = load_u32(data_.data() + pos_);
    pos_ += 4;
    return v;
}

std::expected<uint64_t, WaveError> ByteReader::get_u64() {
    if (remaining() < 8) return std::unexpected(invalid_database());
    uint64_t v = load_u64(data_.data() + pos_);
    pos_ += 8;
    return v;
}

std::expected<double, WaveError> ByteReader::get_f64() {
    auto v = get_u64();
    if (!v) return std::unexpected(std::move(v.error()));
    return std::bit_cast<double>(*v);
}

std::expected<uint64_t, WaveError> ByteReader::get_varint() {
    // Decodes from a view of the remaining bytes, so `pos_` moves only on success.
    auto r = decode_varint(rest());
    if (!r) return std::unexpected(std::move(r.error()));
    pos_ += r->second;
    return r->first;
}

std::expected<uint64_t, WaveError> ByteReader::get_count() {
    size_t start = pos_;
    auto v = get_varint();
    if (!v) return v;
    // get_varint has already moved on, so a refused count must rewind. With 05 01 02, the count 5
    // exceeds the 2 bytes left and the position returns to the 05.
    if (*v > remaining()) {
        pos_ = start;
        return std::unexpected(invalid_database());
    }
    return v;
}

std::expected<ByteSpan, WaveError> ByteReader::get_bytes(size_t n) {
    // Comparing with the bytes left avoids `pos_ + n`, which could overflow for a huge `n`. The
    // span returned points into the reader's data and is valid only as long as that data.
    if (remaining() < n) return std::unexpected(invalid_database());
    ByteSpan out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

std::expected<ByteSpan, WaveError> ByteReader::get_byte_string() {
    size_t start = pos_;
    auto n = get_varint();
    if (!n) return std::unexpected(std::move(n.error()));
    // Compared as 64-bit before the cast below, so a huge length cannot be cut down to a small one
    // where size_t is narrower.
    if (*n > remaining()) {
        pos_ = start;
        return std::unexpected(invalid_database());
    }
    return get_bytes(static_cast<size_t>(*n));
}

std::expected<std::string, WaveError> ByteReader::get_string() {
    auto bytes = get_byte_string();
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // Returns an owned string, which can be longer than the stored bytes: one bad byte becomes
    // three.
    return utf8_lossy(*bytes);
}

std::expected<void, WaveError> ByteReader::skip(size_t n) {
    if (remaining() < n) return std::unexpected(invalid_database());
    pos_ += n;
    return {};
}

}  // namespace vexa::wave
