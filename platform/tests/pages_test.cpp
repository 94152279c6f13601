#include "platform/pages.h"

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
