#pragma once
// The primitive encodings of the analysis cache: an append-only byte buffer that writes them and
// a forward cursor that reads them back. The reader keeps its first error and reads zeros after
// it, so that a record's decoder reads on and the caller tests `failed()` once.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::sema {

enum class DecodeError : uint8_t {
    EndOfInput = 4,    // a value needs bytes beyond the end
    BadVarint = 5,     // a varint past its longest form or with bits beyond its width
    BadBool = 6,       // a boolean byte other than 0 and 1
    BadUtf8 = 8,       // a text that is not UTF-8
    BadOptionTag = 9,  // an option byte other than 0 and 1
    InvalidValue = 14, // an enumeration or variant index out of range, an identifier past its
                       // table, a nesting too deep, a table that breaks its own rules
};

// The most a container reserves before its items arrive.
inline constexpr size_t kMaxReservationBytes = size_t(1) << 20;

// How many items of `item_size` bytes a list of `count` may reserve.
inline size_t reservation_count(uint64_t count, size_t item_size) {
    const uint64_t limit = kMaxReservationBytes / (item_size == 0 ? 1 : item_size);
    return static_cast<size_t>(count < limit ? count : limit);
}

// Whether the bytes are UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool valid_utf8(std::string_view bytes);

class CacheWriter {
public:
    std::string bytes;

    void byte(uint8_t b) { bytes.push_back(static_cast<char>(b)); }
    void boolean(bool b) { byte(b ? 1 : 0); }
    void u32(uint32_t v) { u64(v); }
    void u64(uint64_t v) {
        if (v < 0x80) return byte(static_cast<uint8_t>(v));
        char buf[10];
        size_t n = 0;
        while (v >= 0x80) {
            buf[n++] = static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        buf[n++] = static_cast<char>(v);
        bytes.append(buf, n);
    }
    void i64(int64_t v) {
        u64((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
    }
    void f64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        char buf[8];
        for (int i = 0; i < 8; ++i) buf[i] = static_cast<char>(bits >> (8 * i));
        bytes.append(buf, 8);
    }
    // A length, then the bytes (strings and byte strings alike).
    void text(std::string_view s) {
        u64(s.size());
        bytes.append(s.data(), s.size());
    }
};

class CacheReader {
public:
    CacheReader(std::string_view input)
        : p_(reinterpret_cast<const uint8_t*>(input.data())), end_(p_ + input.size()) {}

    bool failed() const { return error_.has_value(); }
    std::optional<DecodeError> error() const { return error_; }
    // Keeps the first error; reading goes on with zeros at the end of the input.
    void fail(DecodeError e) {
        if (!error_) error_ = e;
        p_ = end_;
    }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    bool at_end() const { return p_ == end_; }

    uint8_t byte() {
        if (p_ == end_) {
            fail(DecodeError::EndOfInput);
            return 0;
        }
        return *p_++;
    }
    bool boolean() { return flag(DecodeError::BadBool); }
    bool option_tag() { return flag(DecodeError::BadOptionTag); }
    uint32_t u32() { return static_cast<uint32_t>(varint(5, 0x0F)); }
    uint64_t u64() { return varint(10, 0x01); }
    int64_t i64() {
        uint64_t u = u64();
        return static_cast<int64_t>((u >> 1) ^ (0 - (u & 1)));
    }
    double f64() {
        if (left() < 8) {
            fail(DecodeError::EndOfInput);
            return 0;
        }
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t(p_[i]) << (8 * i);
        p_ += 8;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // An index below `count`, else InvalidValue (and 0).
    uint32_t index(uint32_t count) {
        uint32_t i = u32();
        if (i >= count) {
            fail(DecodeError::InvalidValue);
            return 0;
        }
        return i;
    }
    // A byte string, borrowed from the input.
    std::string_view bytes() {
        uint64_t n = u64();
        if (n > left()) {
            fail(DecodeError::EndOfInput);
            return {};
        }
        std::string_view s(reinterpret_cast<const char*>(p_), static_cast<size_t>(n));
        p_ += n;
        return s;
    }
    // A UTF-8 text, borrowed from the input.
    std::string_view utf8() {
        std::string_view s = bytes();
        if (!failed() && !valid_utf8(s)) {
            fail(DecodeError::BadUtf8);
            return {};
        }
        return s;
    }
    // A list's count: EndOfInput when the bytes left cannot hold that many items of at least
    // one byte each.
    uint64_t count() {
        uint64_t n = u64();
        if (n > left()) {
            fail(DecodeError::EndOfInput);
            return 0;
        }
        return n;
    }

private:
    bool flag(DecodeError bad) {
        uint8_t b = byte();
        if (b > 1) {
            fail(bad);
            return false;
        }
        return b == 1;
    }
    uint64_t varint(int max_bytes, uint8_t last_max) {
        uint64_t v = 0;
        for (int i = 0; i < max_bytes; ++i) {
            if (p_ == end_) {
                fail(DecodeError::EndOfInput);
                return 0;
            }
            uint8_t b = *p_++;
            if (i == max_bytes - 1 && b > last_max) {
                fail(DecodeError::BadVarint);
                return 0;
            }
            v |= uint64_t(b & 0x7F) << (7 * i);
            if (b < 0x80) return v;
        }
        return v;  // not reached: the last byte is at most last_max
    }

    const uint8_t* p_;
    const uint8_t* end_;
    std::optional<DecodeError> error_;
};

}  // namespace vexa::sema
