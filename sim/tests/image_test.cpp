/*
 * Checks how values become text and how text becomes values again, for the types that std_types
 * supplies. Images come from value_image and composite_image, which agree on scalars and differ in
 * the quotes they put inside and around composites. In the other direction, parse_number reads
 * number syntax alone, and parse_scalar_value reads a text for a given type, with literals and
 * units. The last test joins both: what value_image writes has to read back as the same value.
 */
#include "sim/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/tests/std_types.h"
#include "sim/text.h"

namespace vexa::sim {
namespace {

using testing::std_types;

// For arrays of enumeration values the numbers are positions, so ints({3, 2, 1, 4}) as a
// std_ulogic_vector has the image 10XZ. The bounds do not show in any image.
Value ints(std::initializer_list<int64_t> xs) {
    std::vector<Value> v;
    for (int64_t x : xs) v.push_back(Value::of_int(x));
    return array_from_values(std::move(v), 0, Dir::To);
}

TEST(ImageTest, ScalarImages) {
    const auto& t = std_types();
    const auto& db = t.db();
    // Some rows pair a type with a value that does not fit it, and an image is still expected. A
    // position outside the enumeration, such as -1 or 3 for the colours, gives an empty text. A
    // real prints as a real under any of these types, and access, record and unset values give
    // "?". Times stay in their base unit, so 1000000 fs is not shortened to 1 ns.
    struct Case {
        sema::TypeId type;
        Value value;
        const char* image;
    } const cases[] = {
        {t.boolean, Value::of_int(1), "true"},
        {t.boolean, Value::of_int(0), "false"},
        {t.character, Value::of_int('A'), "'A'"},
        {t.character, Value::of_int(0), "nul"},
        {t.character, Value::of_int(233), "'\xC3\xA9'"},
        {t.color, Value::of_int(2), "blue"},
        {t.color, Value::of_int(-1), ""},
        {t.color, Value::of_int(3), ""},
        {t.color, Value::of_real(0.5), "0.5"},
        {t.std_ulogic, Value::of_int(1), "'X'"},
        {t.integer, Value::of_int(-42), "-42"},
        {t.integer, Value::of_int(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {t.small_int, Value::of_int(9223372036854775807), "9223372036854775807"},
        {t.real, Value::of_real(0.1), "0.1"},
        {t.real, Value::of_real(1.5e-300), "1.5e-300"},
        {t.real, Value::of_real(-0.0), "-0.0"},
        {t.time, Value::of_int(1000000), "1000000 fs"},
        {t.time, Value::of_int(-5), "-5 fs"},
        {t.weight, Value::of_int(3000), "3000 g"},
        {t.time, Value::of_real(2.0), "2.0"},
        {t.integer, Value::access(3), "?"},
        {t.integer, Value::access(std::nullopt), "?"},
        {t.integer, Value(), "?"},
        {t.integer, Value::record({Value::of_int(1)}), "?"},
        {t.color, Value::record({Value::of_int(1)}), "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_image(db, c.type, c.value), c.image) << c.image;
        EXPECT_EQ(composite_image(db, c.type, c.value), c.image) << c.image;
    }
    // An element drops the quotes that the scalar image has: 'A' becomes A, and the quote
    // character becomes a single '. A character with a name, such as nul, keeps it.
    EXPECT_EQ(element_image(db, t.character, Value::of_int('A')), "A");
    EXPECT_EQ(element_image(db, t.character, Value::of_int('\'')), "'");
    EXPECT_EQ(element_image(db, t.character, Value::of_int(233)), "\xC3\xA9");
    EXPECT_EQ(element_image(db, t.character, Value::of_int(0)), "nul");
}

TEST(ImageTest, CompositeImages) {
    const auto& t = std_types();
    const auto& db = t.db();
    const Value rec = Value::record({Value::of_int(5), Value::of_int('x'), Value::of_real(2.5)});
    const Value strs = array_from_values({string_value("ab"), string_value("cd")}, 0, Dir::To);
    // value_text is what value_image gives and image what composite_image gives. The second puts
    // strings in double quotes, doubles a quote inside them and writes characters as literals, so
    // the record is (5,x,2.5) in one and (5,'x',2.5) in the other. A record value with fewer
    // fields than its type prints the fields it has.
    struct Case {
        sema::TypeId type;
        Value value;
        const char* value_text;
        const char* image;
    } const cases[] = {
        {t.string, string_value("abc"), "abc", "\"abc\""},
        {t.string, string_value(""), "", "\"\""},
        {t.string, string_value("it's"), "it's", "\"it's\""},
        {t.string, string_value("\""), "\"", "\"\"\"\""},
        {t.string, string_value("a\"b"), "a\"b", "\"a\"\"b\""},
        {t.std_ulogic_vector, ints({3, 2, 1, 4}), "10XZ", "\"10XZ\""},
        {t.bit_vector, ints({1, 0}), "10", "\"10\""},
        {t.string, ints({0, 65}), "nulA", "\"nulA\""},
        {t.int_vec, ints({1, 2, 3}), "(1,2,3)", "(1,2,3)"},
        {t.int_vec, ints({}), "()", "()"},
        {t.real_vec, array_from_values({Value::of_real(1.0), Value::of_real(1e20)}, 0, Dir::To),
         "(1.0,1.0e+20)", "(1.0,1.0e+20)"},
        {t.time_vec, ints({5}), "(5 fs)", "(5 fs)"},
        {t.str_vec, strs, "(ab,cd)", "(\"ab\",\"cd\")"},
        {t.rec, rec, "(5,x,2.5)", "(5,'x',2.5)"},
        {t.rec, Value::record({Value::of_int(5)}), "(5)", "(5)"},
        {t.rec, Value::record({}), "()", "()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_image(db, c.type, c.value), c.value_text) << c.value_text;
        EXPECT_EQ(composite_image(db, c.type, c.value), c.image) << c.image;
    }
}

// In a based literal the exponent scales by the base: 2#1010#E2 is 10 * 4 = 40, and 2#0.1#E1 is
// 0.5 * 2 = 1.0. A fraction counts in the base too, so 16#F.8# is 15 + 8/16 = 15.5. Bases 1 and 17
// are refused. Underscores are skipped wherever these rows put them.
TEST(ImageTest, NumbersOfValueTexts) {
    struct Case {
        const char* text;
        // Holds nothing, an integer or a real, and the comparison includes which of them it is:
        // "1e3" must be the integer 1000 and "5." the real 5.0. An integer too large for 64 bits
        // gives nothing, while a real that is too large becomes infinity.
        ParsedNumber expected;
    } const cases[] = {
        {"1_000", int64_t{1000}},
        {"1__0", int64_t{10}},
        {"_10_", int64_t{10}},
        {"16##", int64_t{0}},
        {"16#FF#", int64_t{255}},
        {"16:ff:", int64_t{255}},
        {"2#1010#E2", int64_t{40}},
        {"2#1010#e+2", int64_t{40}},
        {"2#1010#2", int64_t{40}},
        {"2#1010#E-1", std::monostate{}},
        {"-16#F#", int64_t{-15}},
        {"8#9#", std::monostate{}},
        {"17#1#", std::monostate{}},
        {"1#1#", std::monostate{}},
        {"16#F", std::monostate{}},
        {"16#F.8#", 15.5},
        {"2#0.1#E1", 1.0},
        {"1e3", int64_t{1000}},
        {"+7", int64_t{7}},
        {" \t12\xC2\xA0", int64_t{12}},
        {"1.0", 1.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1.5e-3", 0.0015},
        {"-1.5E+2", -150.0},
        {"1.5e", std::monostate{}},
        {"1..5", std::monostate{}},
        {".", std::monostate{}},
        {"1.5x", std::monostate{}},
        {"1.0e400", INFINITY},
        {"5e-1", 0.5},
        {"5e", std::monostate{}},
        {"5e+", std::monostate{}},
        {"", std::monostate{}},
        {"-", std::monostate{}},
        {"abc", std::monostate{}},
        {"9223372036854775807", int64_t{9223372036854775807}},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::monostate{}},
        {"1e19", std::monostate{}},
        {"0e100", std::monostate{}},
        {"99999999999999999999999999999999999999999", std::monostate{}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.expected) << c.text;
}

TEST(ImageTest, ScalarValueTexts) {
    const auto& t = std_types();
    const auto& db = t.db();
    // Brings values and errors into one column of strings. std::to_string writes a real with six
    // decimals, hence 15.500000 for 16#F.8#.
    auto show = [](const EvalResult& r) {
        if (!r) return "error: " + r.error();
        return r->is_int() ? std::to_string(r->int_value()) : std::to_string(r->real_value());
    };
    // Names match in any case, but character literals do not: 'A' is 65 and 'a' is 97. Errors
    // quote the text without the blanks around it. A unit alone counts as one, and a number needs
    // a space before its unit. Times are in fs, and fractions are rounded, so 2.9999999999 fs
    // gives 3. As an integer, 10000000 hr is 10^7 * 3.6 * 10^18 fs, too much for 64 bits and an
    // error; the real 1.0e300 hr stops at the largest value.
    struct Case {
        sema::TypeId type;
        const char* text;
        const char* expected;
    } const cases[] = {
        {t.integer, "1_000", "1000"},
        {t.integer, "1.0", "error: \"1.0\" is not an integer"},
        {t.integer, "5e-1", "error: \"5e-1\" is not an integer"},
        {t.integer, "  12x ", "error: \"12x\" is not an integer"},
        {t.small_int, "42", "42"},
        {t.real, "1", "1.000000"},
        {t.real, "16#F.8#", "15.500000"},
        {t.real, "x", "error: \"x\" is not a real number"},
        {t.boolean, "  TRUE ", "1"},
        {t.boolean, "True", "1"},
        {t.color, "Blue", "2"},
        {t.color, "purple", "error: \"purple\" is not a value of type COLOR"},
        {t.character, "'A'", "65"},
        {t.character, "'a'", "97"},
        {t.character, "a", "error: \"a\" is not a value of type CHARACTER"},
        {t.character, "NUL", "0"},
        {t.std_ulogic, "'Z'", "4"},
        {t.time, "5 ns", "5000000"},
        {t.time, "5 NS", "5000000"},
        {t.time, "1.5 ns", "1500000"},
        {t.time, "ns", "1000000"},
        {t.time, "5ns", "error: \"5ns\" is not a value of type TIME"},
        {t.time, "5 parsecs", "error: \"5 parsecs\" is not a value of type TIME"},
        {t.time, "x ns", "error: \"x ns\" is not a value of type TIME"},
        {t.time, "10000000 hr", "error: \"10000000 hr\" is not a value of type TIME"},
        {t.time, "0.1 fs", "0"},
        {t.time, "0.3333333333 ps", "333"},
        {t.time, "2.9999999999 fs", "3"},
        {t.time, "-1.5 fs", "-2"},
        {t.time, "1.0e300 hr", "9223372036854775807"},
        {t.weight, "2 KG", "2000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(parse_scalar_value(db, c.type, c.text)), c.expected) << c.text;
}

TEST(ImageTest, ImagesReadBack) {
    const auto& t = std_types();
    const auto& db = t.db();
    // The smallest and the largest positive double are included, since an image with too few
    // digits would miss them on the way back.
    const double reals[] = {0.1, -123.25, 1e16, 1.5e-7, 5e-324, 1.7976931348623157e308, -0.0};
    for (double x : reals) {
        EvalResult r = parse_scalar_value(db, t.real, value_image(db, t.real, Value::of_real(x)));
        ASSERT_TRUE(r.has_value()) << x;
        EXPECT_EQ(r->real_value(), x);
        // -0.0 compares equal to 0.0, so only the sign bit shows whether the minus was kept.
        EXPECT_EQ(std::signbit(r->real_value()), std::signbit(x));
    }
    // The smallest 64-bit integer has no positive counterpart. Reading its digits as a signed
    // number and negating afterwards would overflow.
    for (int64_t x : {int64_t{0}, int64_t{-7}, std::numeric_limits<int64_t>::min()}) {
        EXPECT_EQ(parse_scalar_value(db, t.integer, value_image(db, t.integer, Value::of_int(x)))
                      ->int_value(),
                  x);
        EXPECT_EQ(
            parse_scalar_value(db, t.time, value_image(db, t.time, Value::of_int(x)))->int_value(),
            x);
    }
    // Goes through all 256 positions, so quoted characters, the quote itself, named control
    // characters and those written in two bytes each have to lead back to their own position.
    for (int64_t c = 0; c < 256; ++c)
        EXPECT_EQ(
            parse_scalar_value(db, t.character, value_image(db, t.character, Value::of_int(c)))
                ->int_value(),
            c);
}

}  // namespace
}  // namespace vexa::sim
