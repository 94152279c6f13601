#include "wave/time_text.h"

#include <gtest/gtest.h>

namespace vexa::wave {
namespace {

TEST(FormatTime, UnitsAndFractions) {
    struct Case {
        unsigned __int128 fs;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {1, "1 fs"},
        {999, "999 fs"},
        {1000, "1 ps"},
        {1001, "1.001 ps"},
        {1500000, "1.5 ns"},
        {1000010, "1.00001 ns"},
        {1000000000, "1 \xC2\xB5s"},
        {2500000000000ULL, "2.5 ms"},
        {1000000000000000ULL, "1 s"},
        {90000000000000000ULL, "90 s"},
        {~0ULL, "18446.744073709551615 s"},
        {static_cast<unsigned __int128>(~0ULL) * 1000, "18446744.073709551615 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_time(c.fs), c.text);
}

}  // namespace
}  // namespace vexa::wave
