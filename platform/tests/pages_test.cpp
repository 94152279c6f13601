#include "platform/pages.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vexa::platform::release_pages;

// Releasing a span that does not start or end on a page boundary keeps the bytes of the partial
// pages at its ends and everything outside it; the buffer stays writable everywhere.
TEST(Pages, ReleaseKeepsPartialPagesAndTheRestOfTheBuffer) {
    constexpr size_t kSize = 5 * 65536 + 123;
    std::vector<uint8_t> buf(kSize);
    for (size_t i = 0; i < kSize; ++i) buf[i] = static_cast<uint8_t>(i % 251 + 1);
    struct Case {
        size_t from;
        size_t bytes;
    };
    const Case cases[] = {{0, 0}, {7, 100}, {4000, 70000}, {13, kSize - 26}};
    for (const Case& c : cases) {
        release_pages(buf.data() + c.from, c.bytes);
        // Outside the span nothing changed.
        for (size_t i = 0; i < c.from; ++i) ASSERT_EQ(buf[i], i % 251 + 1) << i;
        for (size_t i = c.from + c.bytes; i < kSize; ++i) ASSERT_EQ(buf[i], i % 251 + 1) << i;
        // Inside, every byte is either kept or zero, and can be written again.
        for (size_t i = c.from; i < c.from + c.bytes; ++i) {
            ASSERT_TRUE(buf[i] == 0 || buf[i] == i % 251 + 1) << i;
            buf[i] = static_cast<uint8_t>(i % 251 + 1);
        }
    }
    release_pages(nullptr, 100);  // nothing to give back
}

}  // namespace

// 64 MiB mapped lazily cost no resident memory until written; a write at the very end (the last
// 4 bytes) commits one page.
TEST(Pages, LazyPagesTakeMemoryOnlyWhenWritten) {
    constexpr size_t kSize = size_t{64} << 20;
    auto resident = [] { return vexa::platform::process_memory().value().resident; };
    const uint64_t before = resident();
    auto* p = static_cast<unsigned char*>(vexa::platform::map_lazy_pages(kSize));
    ASSERT_NE(p, nullptr);
    EXPECT_LT(resident(), before + (size_t{4} << 20));
    EXPECT_EQ(p[kSize / 2], 0);
    for (size_t k = kSize - 4; k < kSize; ++k) p[k] = 0xA5;
    EXPECT_EQ(p[kSize - 1], 0xA5);
    EXPECT_LT(resident(), before + (size_t{4} << 20));
    vexa::platform::unmap_lazy_pages(p, kSize);
}
