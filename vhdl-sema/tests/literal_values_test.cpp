#include "vhdl-sema/literal_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

namespace vexa::sema {
namespace {

struct AbstractCase {
    const char* text;
    AbstractValue expected;
};

TEST(AbstractLiteralValue, Table) {
    const AbstractValue bad = AbstractValue::invalid();
    const AbstractCase cases[] = {
        {"1_000", AbstractValue::of_integer(1000)},
        {"1E3", AbstractValue::of_integer(1000)},
        {"1e+3", AbstractValue::of_integer(1000)},
        {"1e++3", AbstractValue::of_integer(1000)},
        {"1e-3", bad},
        {"2.5E-3", AbstractValue::of_real(0.0025)},
        {"9223372036854775807", AbstractValue::of_integer(INT64_MAX)},
        {"9223372036854775808", bad},
        {"1e18", AbstractValue::of_integer(1000000000000000000)},
        {"1e19", bad},
        {"0e19", bad},
        {"16#FF#", AbstractValue::of_integer(255)},
        {"16:ff:", AbstractValue::of_integer(255)},
        {"2#1111_1111#", AbstractValue::of_integer(255)},
        {"16#F#E1", AbstractValue::of_integer(240)},
        {"16#F#E-1", bad},
        {"16#FF:", bad},
        {"2#0.1#", AbstractValue::of_real(0.5)},
        {"16#F.8#E1", AbstractValue::of_real(248.0)},
        {"2#0.1#E-1", AbstractValue::of_real(0.25)},
        {"2#12#", bad},
        {"20#J#", AbstractValue::of_integer(19)},
        {"1#0#", bad},
        {"37#1#", bad},
        {"16##", bad},  // a based literal has at least one digit
        {"16#7FFFFFFFFFFFFFFF#", AbstractValue::of_integer(INT64_MAX)},
        {"16#8000000000000000#", bad},
        {"1.0e400", AbstractValue::of_real(HUGE_VAL)},
        {".5", AbstractValue::of_real(0.5)},
        {"1..5", bad},
        {"", bad},
        {"+", bad},
    };
    for (const AbstractCase& c : cases) EXPECT_EQ(abstract_literal_value(c.text), c.expected) << c.text;
}

// Magnitudes reach 2^64 - 1, so a sign put in front of one can make the most negative value.
TEST(IntegerLiteralMagnitude, Table) {
    const std::pair<const char*, std::optional<uint64_t>> cases[] = {
        {"9223372036854775808", uint64_t(1) << 63},
        {"16#8000_0000_0000_0000#", uint64_t(1) << 63},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"1e3", 1000},
        {"2#1#e4", 16},
        {"0", 0},
        {"1.0", std::nullopt},
        {"16#F#E-1", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e-3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(integer_literal_magnitude(text), expected) << text;
}

struct BitStringCase {
    const char* text;
    const char* expansion;  // null when it fails
    const char* message;
};

TEST(ExpandBitString, Table) {
    const BitStringCase cases[] = {
        {"x\"A5\"", "10100101", nullptr},
        {"o\"17\"", "001111", nullptr},
        {"b\"1_0\"", "10", nullptr},
        {"X\"a\"", "1010", nullptr},
        {"x\"A\"", "1010", nullptr},
        {"8x\"F\"", "00001111", nullptr},
        {"8sx\"F\"", "11111111", nullptr},
        {"4sx\"F8\"", "1000", nullptr},
        {"4sx\"08\"", nullptr, "the value does not fit in 4 bits"},
        {"3x\"F\"", nullptr, "the value does not fit in 3 bits"},
        {"5ux\"0F\"", "01111", nullptr},
        {"d\"0\"", "0", nullptr},
        {"d\"5\"", "101", nullptr},
        {"8d\"5\"", "00000101", nullptr},
        {"d\"1234567890123456789012345\"",
         "100000101011011100000111100110110101001100100010000111101111000101101111101111001",
         nullptr},
        {"d\"12a\"", nullptr, "a decimal bit string may only contain digits"},
        {"x\"_A\"", nullptr, "an underline in a bit string literal stands between two digits"},
        {"x\"A_\"", nullptr, "an underline in a bit string literal stands between two digits"},
        {"x\"A__B\"", nullptr, "an underline in a bit string literal stands between two digits"},
        {"qx\"1\"", nullptr, "unknown base specifier `qx`"},
        {"ud\"1\"", nullptr, "unknown base specifier `ud`"},
        {"\"1\"", nullptr, "unknown base specifier ``"},
        {"4sx\"\"", nullptr, "an empty signed bit string literal cannot have a length"},
        {"sx\"\"", "", nullptr},
        {"x\"Z\"", "ZZZZ", nullptr},
        {"o\"X\"", "XXX", nullptr},
        {"b\"2\"", "2", nullptr},
        {"x%A5%", "10100101", nullptr},
        {"0sx\"F\"", nullptr, "the value does not fit in 0 bits"},
        {"99999999999x\"1\"", nullptr, "the length 99999999999 is too large"},
        {"99999999999999999999999x\"1\"", nullptr, "bad length"},
        {"x", nullptr, "bit string without a quote"},
    };
    for (const BitStringCase& c : cases) {
        auto r = expand_bit_string(c.text);
        if (c.expansion) {
            ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error();
            EXPECT_EQ(*r, c.expansion) << c.text;
        } else {
            ASSERT_FALSE(r.has_value()) << c.text;
            EXPECT_EQ(r.error(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace vexa::sema
