#include "gui/png.h"

#include <algorithm>
#include <array>

namespace vexa::gui {

namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const auto kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return kTable;
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t acc = 0;
    int count = 0;
    // Bits least significant first.
    void bits(uint32_t value, int n) {
        acc |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            count -= 8;
        }
    }
    // A Huffman code, most significant bit first.
    void code(uint32_t code, int len) {
        uint32_t rev = 0;
        for (int i = 0; i < len; ++i) rev |= ((code >> i) & 1) << (len - 1 - i);
        bits(rev, len);
    }
    void flush() {
        if (count > 0) out.push_back(static_cast<uint8_t>(acc));
        acc = 0, count = 0;
    }
};

void literal(BitWriter& w, unsigned v) {
    if (v <= 143) w.code(0x30 + v, 8);
    else if (v <= 255) w.code(0x190 + (v - 144), 9);
    else if (v <= 279) w.code(v - 256, 7);
    else w.code(0xC0 + (v - 280), 8);
}

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, unsigned length, unsigned distance) {
    int li = 28;
    while (kLengthBase[li] > length) --li;
    literal(w, 257 + static_cast<unsigned>(li));
    w.bits(length - kLengthBase[li], kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance) --di;
    w.code(static_cast<uint32_t>(di), 5);
    w.bits(distance - kDistBase[di], kDistExtra[di]);
}

constexpr uint32_t kWindow = 32768;
constexpr int kMaxCandidates = 24;
constexpr uint32_t kNone = 0xFFFFFFFF;

}  // namespace

uint32_t crc32_png(std::span<const uint8_t> bytes, uint32_t crc) {
    const auto& t = crc_table();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (uint8_t b : bytes) c = t[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(std::span<const uint8_t> bytes) {
    uint32_t a = 1, b = 0;
    for (uint8_t x : bytes) {
        a = (a + x) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> deflate_fixed(std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    BitWriter w{out};
    w.bits(1, 1);  // final
    w.bits(1, 2);  // fixed codes
    std::vector<uint32_t> head(kWindow, kNone), link(kWindow, kNone);
    const size_t n = data.size();
    auto hash = [&](size_t i) {
        uint32_t v = data[i] + data[i + 1] * 256u + data[i + 2] * 65536u;
        return (v * 0x9E3779B1u) >> 17;
    };
    auto enter = [&](size_t i) {
        if (i + 3 > n) return;
        uint32_t h = hash(i);
        link[i % kWindow] = head[h];
        head[h] = static_cast<uint32_t>(i);
    };
    size_t i = 0;
    while (i < n) {
        size_t best_len = 0, best_dist = 0;
        if (n - i >= 3) {
            size_t limit = std::min<size_t>(258, n - i);
            uint32_t cand = head[hash(i)];
            for (int tries = 0; tries < kMaxCandidates && cand != kNone; ++tries) {
                if (i - cand > kWindow) break;
                size_t len = 0;
                while (len < limit && data[cand + len] == data[i + len]) ++len;
                if (len > best_len) {
                    best_len = len, best_dist = i - cand;
                    if (len == limit) break;
                }
                uint32_t next = link[cand % kWindow];
                if (next == kNone || next >= cand) break;
                cand = next;
            }
        }
        if (best_len >= 3) {
            match(w, static_cast<unsigned>(best_len), static_cast<unsigned>(best_dist));
            for (size_t k = 0; k < best_len; ++k) enter(i + k);
            i += best_len;
        } else {
            literal(w, data[i]);
            enter(i);
            ++i;
        }
    }
    literal(w, 256);
    w.flush();
    return out;
}

void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32_png(std::span<const uint8_t>(out.data() + start, out.size() - start)));
}

std::vector<uint8_t> encode_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgb) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, width);
    put_be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    write_png_chunk(out, "IHDR", ihdr);
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        auto row = rgb.subspan(static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    std::vector<uint8_t> block = deflate_fixed(raw);
    z.insert(z.end(), block.begin(), block.end());
    put_be32(z, adler32(raw));
    write_png_chunk(out, "IDAT", z);
    write_png_chunk(out, "IEND", {});
    return out;
}

void unpremultiply_rgb(std::span<const uint8_t> rgba, std::vector<uint8_t>& rgb) {
    rgb.clear();
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint8_t a = rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            uint8_t v = rgba[i + c];
            if (a > 0 && a < 255) {
                float f = static_cast<float>(v) * (255.0f / static_cast<float>(a)) + 0.5f;
                v = static_cast<uint8_t>(std::clamp(f, 0.0f, 255.0f));
            }
            rgb.push_back(v);
        }
    }
}

}  // namespace vexa::gui
