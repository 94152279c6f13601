/*
 * Pins the exact strings that the real, time and padding formatters return, where one changed
 * digit, sign or space is a changed result. The tests call free functions that take a value and
 * return text, so they share no results and can run in any order. Most walk a table of inputs and
 * expected strings, and stream the expected text or the format so that a failure names its row.
 * The time test also draws on the type database that std_types() hands out.
 */
#include "sim/text_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "sim/tests/std_types.h"

namespace vexa::sim {
namespace {

// Plain notation covers 0.0001 up to just under 1e16 and keeps at least one decimal; beyond that
// the text takes an exponent with a sign and at least two digits. The rows sit on both edges:
// 9999999999999998.0 stays plain, 1.0e16 does not. Comparing texts rather than doubles is what
// makes the NAN and -0.0 rows work, as NaN equals nothing and -0.0 equals 0.0.
TEST(TextFormsTest, RealImage) {
    struct Case {
        double x;
        const char* text;
    } const cases[] = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {0.5, "0.5"},
        {-123.25, "-123.25"},
        {0.0001, "0.0001"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123456.789, "123456.789"},
        {1000000000000000.0, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.0e16, "1.0e+16"},
        {1.5e-7, "1.5e-07"},
        {0.00001, "1.0e-05"},
        {1.0e100, "1.0e+100"},
        {5e-324, "5.0e-324"},
        {-2.5e-5, "-2.5e-05"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(real_image_text(c.x), c.text) << c.text;
}

// Unlike the image text, 10.0 and 0.0 take an exponent here too, with no plus sign, padding zero
// or forced decimal.
TEST(TextFormsTest, RealExponentTextOfMessages) {
    EXPECT_EQ(real_exponent_text(1e308), "1e308");
    EXPECT_EQ(real_exponent_text(-std::numeric_limits<double>::max()), "-1.7976931348623157e308");
    EXPECT_EQ(real_exponent_text(10.0), "1e1");
    EXPECT_EQ(real_exponent_text(2.5e-5), "2.5e-5");
    EXPECT_EQ(real_exponent_text(0.0), "0e0");
    EXPECT_EQ(real_exponent_text(4294967296.0), "4.294967296e9");
    EXPECT_EQ(real_exponent_text(-INFINITY), "-inf");
}

TEST(TextFormsTest, ExponentAndFixedForms) {
    EXPECT_EQ(format_real_digits(1.5, 3), "1.500e+00");
    // An exact half goes to the even digit, so 1.5 and 2.5 both give 2 here. The fixed form does
    // the same: 0.125 gives 0.12 and 0.375 gives 0.38.
    EXPECT_EQ(format_real_digits(1.5, 0), "2e+00");
    EXPECT_EQ(format_real_digits(2.5, 0), "2e+00");
    EXPECT_EQ(format_real_digits(0.0, 6), "0.000000e+00");
    EXPECT_EQ(format_real_digits(-2.5, 1), "-2.5e+00");
    EXPECT_EQ(format_real_digits(12345.0, 2), "1.23e+04");
    EXPECT_EQ(format_real_digits(0.00001234568, 6), "1.234568e-05");
    EXPECT_EQ(format_real_digits(1e100, 1), "1.0e+100");
    EXPECT_EQ(format_real_digits(NAN, 4), "NaN");

    EXPECT_EQ(format_real_fixed(1.5, 3), "1.500");
    EXPECT_EQ(format_real_fixed(2.0, 1), "2.0");
    EXPECT_EQ(format_real_fixed(2.5, 0), "2");
    EXPECT_EQ(format_real_fixed(3.5, 0), "4");
    EXPECT_EQ(format_real_fixed(0.125, 2), "0.12");
    EXPECT_EQ(format_real_fixed(0.375, 2), "0.38");
    EXPECT_EQ(format_real_fixed(-0.0, 2), "-0.00");
    // The sign survives even when rounding leaves nothing but zeros.
    EXPECT_EQ(format_real_fixed(-0.0001, 2), "-0.00");
    EXPECT_EQ(format_real_fixed(1e20, 0), "100000000000000000000");
    EXPECT_EQ(format_real_fixed(-INFINITY, 3), "-inf");
}

TEST(TextFormsTest, CountsAboveTheLimitAreClamped) {
    // The sums count what surrounds the clamped digits: "0." here, 309 integer digits and a point
    // for 1e308, then "-1." and "e+00" for the exponent form.
    EXPECT_EQ(format_real_fixed(0.5, 70000).size(), 2 + kMaxTextWidth);
    EXPECT_EQ(format_real_fixed(1e308, UINT64_MAX).size(), 309 + 1 + kMaxTextWidth);
    EXPECT_EQ(format_real_digits(-1.0, 1u << 31).size(), 3 + kMaxTextWidth + 4);
    EXPECT_EQ(format_real_text(1.0, "%.70000f").size(), 2 + kMaxTextWidth);
    // A precision too long for 64 bits is not clamped; the default six decimals apply.
    EXPECT_EQ(format_real_text(1.0, "%.99999999999999999999999f"), "1.000000");
    EXPECT_EQ(format_real_text(1.0, "%.70000g"), "1");
    EXPECT_EQ(justify_text("abc", 70000, false).size(), kMaxTextWidth);
    EXPECT_EQ(justify_text("abc", UINT64_MAX, true).size(), kMaxTextWidth);
    EXPECT_EQ(format_real_text(1.0, "%70000.1f").size(), kMaxTextWidth);
}

// A plus cancels a minus, so %+-8.3f pads on the left, and a leading zero in the width still pads
// with spaces. An unknown conversion such as q acts as f, and a text with no percent sign comes
// back as it is. For %g a precision of 0 counts as 1, so 123.456 gives 1e+02.
TEST(TextFormsTest, FormatStrings) {
    struct Case {
        double x;
        const char* format;
        const char* text;
    } const cases[] = {
        {3.14159, "%8.3f", "   3.142"},
        {3.14159, "%-8.3f", "3.142   "},
        {3.14159, "%+-8.3f", "   3.142"},
        {3.14159, "%08.3f", "   3.142"},
        {12345.0, "%.2e", "1.23e+04"},
        {12345.0, "%.2E", "1.23E+04"},
        {0.0000123, "%G", "1.23E-05"},
        {100000.0, "%g", "100000"},
        {1000000.0, "%g", "1e+06"},
        {0.5, "%g", "0.5"},
        {0.0001, "%g", "0.0001"},
        {123.456, "%.2g", "1.2e+02"},
        {123.456, "%.0g", "1e+02"},
        {0.0, "%g", "0"},
        {INFINITY, "%G", "INF"},
        {NAN, "%g", "NaN"},
        {NAN, "%E", "NAN"},
        {std::numbers::pi, "%", "3.141593"},
        {std::numbers::pi, "%f", "3.141593"},
        {std::numbers::pi, "%.f", "3.141593"},
        {std::numbers::pi, "%.+f", "3.141593"},
        {std::numbers::pi, "%.+2f", "3.14"},
        {std::numbers::pi, "%+5f", "3.141593"},
        {std::numbers::pi, "%x.2f", "3.14"},
        {std::numbers::pi, "%5.2q", " 3.14"},
        {std::numbers::pi, "%.2\xC3\xA9", "3.14"},
        {std::numbers::pi, "abc", "abc"},
        {std::numbers::pi, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(format_real_text(c.x, c.format), c.text) << c.format;
}

TEST(TextFormsTest, PowerOfTen) {
    EXPECT_EQ(real_power_of_ten(1000.0), 3);
    // Just under 1000, so a logarithm that rounds up to 3 would fail here.
    EXPECT_EQ(real_power_of_ten(999.9999999999999), 2);
    EXPECT_EQ(real_power_of_ten(1e23), 22);  // the double just below 10^23
    EXPECT_EQ(real_power_of_ten(-0.001), -3);
    EXPECT_EQ(real_power_of_ten(5e-324), -324);
    EXPECT_EQ(real_power_of_ten(0.0), 0);
    EXPECT_EQ(real_power_of_ten(NAN), 0);
    EXPECT_EQ(real_power_of_ten(-INFINITY), std::numeric_limits<int64_t>::max());
}

TEST(TextFormsTest, TimeTexts) {
    const auto& t = testing::std_types();
    // Value and unit are both counts of fs, and the text is their quotient: 1500 ps over 1 ns
    // gives 1.5 ns. A unit of 0 leaves the value undivided, and a divisor such as 7 still divides
    // but is written as fs. The int64 minimum over -1 needs 2^63, one more than int64 can hold.
    const int64_t fs = 1, ps = 1000, ns = 1000000;
    struct Case {
        int64_t value, unit;
        const char* text;
    } const cases[] = {
        {ns, ns, "1 ns"},
        {1500 * ps, ns, "1.5 ns"},
        {ns, 0, "1000000 fs"},
        {2 * ns, ps, "2000 ps"},
        {-ps, ns, "-0.001 ns"},
        {10 * ns, ns, "10 ns"},
        {ns / 3, ns, "0.333333 ns"},
        {1234567890123 * fs, 1000 * ns, "1234.567890123 us"},
        {5, 7, "0.714285714285714 fs"},
        {std::numeric_limits<int64_t>::min(), -1, "9223372036854775808 fs"},
        {7, -1, "-7 fs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_time_text(t.db(), t.time, c.value, c.unit), c.text) << c.text;
    // A type without units writes fs.
    EXPECT_EQ(format_time_text(t.db(), t.integer, 3, 2), "1.5 fs");
    EXPECT_EQ(format_time_text(t.db(), t.weight, 3000, 1000), "3 kg");
}

TEST(TextFormsTest, Justify) {
    // A width below the text's length cuts nothing off.
    EXPECT_EQ(justify_text("hello", 3, false), "hello");
    EXPECT_EQ(justify_text("hello", 8, false), "   hello");
    EXPECT_EQ(justify_text("hello", 8, true), "hello   ");
    EXPECT_EQ(justify_text("", 0, true), "");
}

}  // namespace
}  // namespace vexa::sim
