#include "wave/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vexa::wave {
namespace {

// Packs letters of "UX01ZWLH-" into a logic value.
OwnedValue logic(std::string_view letters) {
    std::vector<std::uint8_t> codes;
    for (char c : letters) codes.push_back(static_cast<std::uint8_t>(std::string_view(kLogicCodeChars).find(c)));
    OwnedValue v;
    v.kind = TraceValueKind::Bytes;
    v.width = static_cast<std::uint32_t>(codes.size());
    pack_logic_codes(codes, v.bytes);
    return v;
}

std::string fmt_logic(std::string_view letters, Radix r) { return format_value(logic(letters).view(), r); }

const Radix kBin = Radix::of(RadixKind::Binary), kOct = Radix::of(RadixKind::Octal),
            kHex = Radix::of(RadixKind::Hex), kUns = Radix::of(RadixKind::Unsigned),
            kSig = Radix::of(RadixKind::Signed), kAsc = Radix::of(RadixKind::Ascii),
            kGray = Radix::of(RadixKind::Gray), kBcd = Radix::of(RadixKind::Bcd);

TEST(Format, LogicValuesInEveryRadix) {
    struct Case {
        const char* bits;
        Radix radix;
        const char* text;
    };
    const Case cases[] = {
        // One element: its letter whatever the radix.
        {"1", kHex, "1"}, {"H", kHex, "H"}, {"Z", kUns, "Z"}, {"1", kAsc, "1"},
        {"L", Radix::floating(8), "L"},
        {"01XZ", kBin, "01XZ"},
        {"10110", kOct, "26"},
        {"0101ZZZZ1X01", kHex, "5ZX"},
        {"ZZZZ", kHex, "Z"}, {"UUUU", kUns, "U"}, {"01Z1", kUns, "X"},
        {"LHHL", kHex, "6"}, {"00001111", kHex, "0F"},
        {"11111111", kUns, "255"}, {"11111111", kSig, "-1"}, {"10000000", kSig, "-128"},
        {"01111111", kSig, "127"},
        {"110", kGray, "4"}, {"1Z0", kGray, "X"},
        {"00000101", kBcd, "5"}, {"0000", kBcd, "0"}, {"1010", kBcd, "?"},
        {"ZZZZ00000101", kBcd, "Z05"}, {"00000000", kBcd, "0"},
        {"0100000101000010", kAsc, "\"AB\""}, {"000101000001", kAsc, "\".A\""},
        {"0100000Z", kAsc, "\"?\""},
        {"00101000", Radix::fixed(false, 4), "2.5"},
        {"00110000", Radix::fixed(false, 4), "3"},
        {"11111000", Radix::fixed(true, 4), "-0.5"},
        {"0101", Radix::fixed(false, -2), "20"},
        {"0101", Radix::fixed(false, 0), "5"},
        {"1111", Radix::fixed(true, 0), "-1"},
        {"0001", Radix::fixed(false, 3), "0.125"},
        {"0X01", Radix::fixed(false, 3), "X"},
        {"0011110000000000", Radix::floating(5), "1"},
        {"1100000000000000", Radix::floating(5), "-2"},
        {"0111110000000000", Radix::floating(5), "+inf"},
        {"1111110000000000", Radix::floating(5), "-inf"},
        {"0111110000000001", Radix::floating(5), "NaN"},
        {"00111111100000000000000000000000", Radix::floating(8), "1"},
        {"0101", Radix::floating(5), "?"},
        // No elements.
        {"", kBin, ""}, {"", kOct, ""}, {"", kHex, ""}, {"", kBcd, ""}, {"", kAsc, "\"\""},
        {"", Radix::floating(8), "?"}, {"", kUns, "0"}, {"", kSig, "0"}, {"", kGray, "0"},
        {"", Radix::fixed(true, 3), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt_logic(c.bits, c.radix), c.text) << c.bits << " " << radix_keyword(c.radix);
}

TEST(Format, WideValuesAreExact) {
    // 200 ones: 2^200 - 1 unsigned, -1 signed.
    std::string ones(200, '1');
    EXPECT_EQ(fmt_logic(ones, kUns),
              "1606938044258990275541962092341162602522202993782792835301375");
    EXPECT_EQ(fmt_logic(ones, kSig), "-1");
    std::string top = "1" + std::string(199, '0');
    EXPECT_EQ(fmt_logic(top, kUns),
              "803469022129495137770981046170581301261101496891396417650688");
    EXPECT_EQ(fmt_logic(top, kSig),
              "-803469022129495137770981046170581301261101496891396417650688");
    EXPECT_EQ(fmt_logic("0" + std::string(199, '1'), kSig),
              fmt_logic("0" + std::string(199, '1'), kUns));
    // Scaled up exactly past 127 bits: (2^120 - 1) * 2^60.
    EXPECT_EQ(fmt_logic(std::string(120, '1'), Radix::fixed(false, -60)),
              "1532495540865888858358347027150309182465817617576755200");
    // Outside the exact range the double road is taken.
    EXPECT_EQ(fmt_logic("0001", Radix::fixed(false, 39)), "1.8189894035458565e-12");
    EXPECT_EQ(fmt_logic("0001", Radix::fixed(false, -61)), "2.305843009213694e18");
    EXPECT_EQ(fmt_logic(std::string(121, '0') + "1", Radix::fixed(false, 0)), "1");
}

TEST(Format, OtherKinds) {
    struct Case {
        double x;
        const char* plain;  // format_value
        const char* real;   // format_real
    };
    const Case cases[] = {
        {1.5, "1.5", "1.5"},
        {-3, "-3", "-3"},
        {-0.0, "-0", "-0"},
        {1e20, "100000000000000000000", "1e20"},
        {1e-7, "0.0000001", "1e-7"},
        {1e-5, "0.00001", "1e-5"},
        {0.0001, "0.0001", "0.0001"},
        {2.5e15, "2500000000000000", "2.5e15"},
        {1e300, nullptr, "1e300"},
        {12.5, "12.5", "12.5"},
        {std::numeric_limits<double>::infinity(), "inf", "+inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
    };
    for (const Case& c : cases) {
        if (c.plain) {
            EXPECT_EQ(format_value(TraceValue::of_real(c.x), kHex), c.plain) << c.real;
        }
        EXPECT_EQ(format_real(c.x), c.real);
    }
    EXPECT_EQ(format_single(0.1f), "0.1");
    EXPECT_EQ(format_single(1e-5f), "1e-5");
    EXPECT_EQ(format_value(TraceValue::of_text("a b"), kHex), "a b");
    EXPECT_EQ(format_value(TraceValue::none(), kHex), "event");
    OwnedValue o = own_value(logic("01XZ").view());
    EXPECT_EQ(fmt_logic("01XZ", kBin), format_value(o.view(), kBin));
}

TEST(Format, RadixWordsAndLabels) {
    struct Case {
        Radix radix;
        const char* word;
        const char* label;
    };
    const Case cases[] = {
        {kBin, "binary", "Binary"},
        {kOct, "octal", "Octal"},
        {kHex, "hex", "Hexadecimal"},
        {kUns, "unsigned", "Unsigned decimal"},
        {kSig, "signed", "Signed decimal"},
        {kAsc, "ascii", "ASCII"},
        {Radix::fixed(true, -3), "sfixed:-3", "Signed fixed point, -3 fraction bits"},
        {Radix::fixed(false, 8), "ufixed:8", "Unsigned fixed point, 8 fraction bits"},
        {Radix::floating(5), "float:5", "Floating point (half)"},
        {Radix::floating(8), "float:8", "Floating point (single)"},
        {Radix::floating(11), "float:11", "Floating point (double)"},
        {Radix::floating(15), "float:15", "Floating point (quadruple)"},
        {Radix::floating(6), "float:6", "Floating point, 6 exponent bits"},
        {kGray, "gray", "Gray code"},
        {kBcd, "bcd", "BCD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radix_keyword(c.radix), c.word);
        EXPECT_EQ(radix_label(c.radix), c.label);
        EXPECT_EQ(parse_radix_keyword(c.word), c.radix) << c.word;
    }
    for (const char* bad : {"Binary", "float:1", "float:31", "float:", "sfixed:+", "sfixed:40000",
                            "sfixed:-", "hex:", "float:-3", "float:256", "fixed:3", ""})
        EXPECT_EQ(parse_radix_keyword(bad), std::nullopt) << bad;
    EXPECT_EQ(parse_radix_keyword("float:08"), Radix::floating(8));
    EXPECT_EQ(parse_radix_keyword("ufixed:-4"), Radix::fixed(false, -4));
    EXPECT_EQ(parse_radix_keyword("sfixed:+7"), Radix::fixed(true, 7));
    EXPECT_EQ(parse_radix_keyword("sfixed:-32768"), Radix::fixed(true, -32768));
}

TEST(Format, RadixForType) {
    struct Case {
        const char* type;
        std::optional<Radix> radix;
    };
    const Case cases[] = {
        {"sfixed(7 downto -8)", Radix::fixed(true, 8)},
        {"ufixed(3 downto 0)", Radix::fixed(false, 0)},
        {"ufixed(-1 to -4)", Radix::fixed(false, 4)},
        {"sfixed( 7  downto  -8 )", Radix::fixed(true, 8)},
        {"float32(8 downto -23)", Radix::floating(8)},
        {"float128(15 downto -112)", Radix::floating(15)},
        {"float(5 downto -10)", Radix::floating(5)},
        {"sfixed (7 downto -8)", std::nullopt},
        {"sfixed(7 downto -8", std::nullopt},
        {"float(31 downto -10)", std::nullopt},
        {"float(1 downto -10)", std::nullopt},
        {"std_logic_vector(7 downto 0)", std::nullopt},
        {"sfixed(7 downto x)", std::nullopt},
        {"sfixed(7 : 0)", std::nullopt},
        {"sfixed()", std::nullopt},
        {"ufixed(0 downto -32769)", std::nullopt},
        {"ufixed(0 downto 32768)", Radix::fixed(false, -32768)},
        {"std_logic", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(radix_for_type(c.type), c.radix) << c.type;
}

}  // namespace
}  // namespace vexa::wave
