// Checks pixels of a PNG that our writer made (8-bit RGB, filter 0), for the display tests:
//   vexaw_png_probe FILE.png [size W H] [at X Y RRGGBB] [print X Y] [varied X0 Y0 X1 Y1]
//                   [near X0 Y0 X1 Y1 RRGGBB TOL] [within OTHER.png X0 Y0] ...
// `near` prints the first pixel of the area (row by row) whose channels are all within TOL of
// the colour, and fails when there is none.
// Exits 1 when a check fails, naming it.

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The rows of a PNG our writer made (filter byte, RGB), or none.
bool load_png(const char* path, uint32_t& w, uint32_t& h, std::vector<uint8_t>& raw) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 33) return false;
    w = be32(b, 16), h = be32(b, 20);
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 8 <= b.size();) {
        uint32_t len = be32(b, at);
        std::string type(b.begin() + at + 4, b.begin() + at + 8);
        if (type == "IDAT") z.insert(z.end(), b.begin() + at + 8, b.begin() + at + 8 + len);
        at += 12 + len;
    }
    raw.assign(size_t(h) * (w * 3 + 1), 0);
    uLongf n = raw.size();
    return uncompress(raw.data(), &n, z.data(), z.size()) == Z_OK && n == raw.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 33) {
        std::fprintf(stderr, "%s: not a PNG\n", argv[1]);
        return 1;
    }
    uint32_t w = be32(b, 16), h = be32(b, 20);
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 8 <= b.size();) {
        uint32_t len = be32(b, at);
        std::string type(b.begin() + at + 4, b.begin() + at + 8);
        if (type == "IDAT") z.insert(z.end(), b.begin() + at + 8, b.begin() + at + 8 + len);
        at += 12 + len;
    }
    std::vector<uint8_t> raw(size_t(h) * (w * 3 + 1));
    uLongf n = raw.size();
    if (uncompress(raw.data(), &n, z.data(), z.size()) != Z_OK || n != raw.size()) {
        std::fprintf(stderr, "%s: the image data does not inflate\n", argv[1]);
        return 1;
    }
    auto px = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &raw[size_t(y) * (w * 3 + 1) + 1 + x * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    int failed = 0;
    for (int i = 2; i < argc;) {
        std::string what = argv[i];
        auto num = [&](int k) { return static_cast<uint32_t>(std::strtoul(argv[i + k], nullptr, 0)); };
        if (what == "size" && i + 2 < argc) {
            if (w != num(1) || h != num(2)) {
                std::fprintf(stderr, "size is %ux%u, expected %ux%u\n", w, h, num(1), num(2));
                ++failed;
            }
            i += 3;
        } else if (what == "at" && i + 3 < argc) {
            uint32_t want = static_cast<uint32_t>(std::strtoul(argv[i + 3], nullptr, 16));
            uint32_t got = px(num(1), num(2));
            if (got != want) {
                std::fprintf(stderr, "pixel %u,%u is %06x, expected %06x\n", num(1), num(2), got, want);
                ++failed;
            }
            i += 4;
        } else if (what == "print" && i + 2 < argc) {
            std::printf("%u,%u %06x\n", num(1), num(2), px(num(1), num(2)));
            i += 3;
        } else if (what == "plain" && i + 4 < argc) {
            std::set<uint32_t> colours;
            for (uint32_t y = num(2); y < num(4); ++y)
                for (uint32_t x = num(1); x < num(3); ++x) colours.insert(px(x, y));
            if (colours.size() != 1) {
                std::fprintf(stderr, "area %u,%u-%u,%u holds %zu colours\n", num(1), num(2), num(3), num(4), colours.size());
                ++failed;
            }
            i += 5;
        } else if (what == "varied" && i + 4 < argc) {
            std::set<uint32_t> colours;
            for (uint32_t y = num(2); y < num(4); ++y)
                for (uint32_t x = num(1); x < num(3); ++x) colours.insert(px(x, y));
            if (colours.size() < 2) {
                std::fprintf(stderr, "area %u,%u-%u,%u is blank\n", num(1), num(2), num(3), num(4));
                ++failed;
            }
            i += 5;
        } else if (what == "near" && i + 6 < argc) {
            uint32_t want = static_cast<uint32_t>(std::strtoul(argv[i + 5], nullptr, 16));
            int tol = static_cast<int>(num(6));
            bool found = false;
            for (uint32_t y = num(2); y < num(4) && y < h && !found; ++y)
                for (uint32_t x = num(1); x < num(3) && x < w && !found; ++x) {
                    uint32_t got = px(x, y);
                    bool close = true;
                    for (int sh : {0, 8, 16}) close = close && std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)) <= tol;
                    if (close) {
                        std::printf("%u %u\n", x, y);
                        found = true;
                    }
                }
            if (!found) {
                std::fprintf(stderr, "area %u,%u-%u,%u holds no colour within %d of %06x\n", num(1), num(2), num(3), num(4), tol, want);
                ++failed;
            }
            i += 7;
        } else if (what == "count" && i + 6 < argc) {
            // At least N pixels of exactly this colour in the area (its count is printed).
            const uint32_t want = static_cast<uint32_t>(std::strtoul(argv[i + 5], nullptr, 16));
            uint64_t n = 0;
            for (uint32_t y = num(2); y < num(4) && y < h; ++y)
                for (uint32_t x = num(1); x < num(3) && x < w; ++x) n += px(x, y) == want;
            std::printf("%llu\n", static_cast<unsigned long long>(n));
            if (n < num(6)) {
                std::fprintf(stderr, "area %u,%u-%u,%u holds %llu pixels of %06x, fewer than %u\n", num(1), num(2), num(3), num(4),
                             static_cast<unsigned long long>(n), want, num(6));
                ++failed;
            }
            i += 7;
        } else if (what == "within" && i + 3 < argc) {
            // This image equals OTHER's pixels from (X0, Y0) on.
            uint32_t ow = 0, oh = 0;
            std::vector<uint8_t> other;
            const uint32_t x0 = num(2), y0 = num(3);
            if (!load_png(argv[i + 1], ow, oh, other) || x0 + w > ow || y0 + h > oh) {
                std::fprintf(stderr, "%s does not hold a %ux%u image at %u,%u\n", argv[i + 1], w, h, x0, y0);
                ++failed;
            } else {
                uint64_t differ = 0;
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x) {
                        const uint8_t* q = &other[size_t(y0 + y) * (ow * 3 + 1) + 1 + (x0 + x) * 3];
                        if (px(x, y) != ((uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2])) ++differ;
                    }
                if (differ) {
                    std::fprintf(stderr, "%llu pixels differ from %s at %u,%u\n", static_cast<unsigned long long>(differ), argv[i + 1], x0, y0);
                    ++failed;
                }
            }
            i += 4;
        } else {
            std::fprintf(stderr, "bad probe arguments at %s\n", argv[i]);
            return 2;
        }
    }
    return failed ? 1 : 0;
}
