// TEXTIO: the number scan, the READ parsers on line texts, the WRITE texts, and the LINE
// operations run through elaboration on a real kernel.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/interp/interp.h"
#include "sim/interp/std_dispatch.h"
#include "sim/interp/textio.h"
#include "sim/text.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {
namespace {

using Form = ScannedNumber::Form;

TEST(TextioScan, NumberPrefixes) {
    struct Case {
        const char* text;
        Form form;
        int64_t integer;
        double real;
        size_t length;
    };
    const Case cases[] = {
        {"42 abc", Form::IntegerForm, 42, 42.0, 2},
        {"1_000", Form::IntegerForm, 1000, 1000.0, 5},
        {"1__0", Form::IntegerForm, 10, 10.0, 4},
        {"1e3", Form::IntegerForm, 1000, 1000.0, 3},
        {"-1e3", Form::IntegerForm, -1000, -1000.0, 4},
        {"+7", Form::IntegerForm, 7, 7.0, 2},
        {"1e-3", Form::RealForm, 0, 0.001, 4},
        {"1.5", Form::RealForm, 0, 1.5, 3},
        {"1.5e+2x", Form::RealForm, 0, 150.0, 6},
        {"1.", Form::IntegerForm, 1, 1.0, 1},
        {"1._5", Form::IntegerForm, 1, 1.0, 1},
        {"2e", Form::IntegerForm, 2, 2.0, 1},
        {"2e+", Form::IntegerForm, 2, 2.0, 1},
        {"2e_1", Form::IntegerForm, 2, 2.0, 1},
        {"99999999999999999999", Form::IntegerForm, INT64_MAX, 1e20, 20},
        {"-99999999999999999999", Form::IntegerForm, INT64_MIN, -1e20, 21},
        {"1e400", Form::IntegerForm, INT64_MAX, HUGE_VAL, 5},
        {"-", Form::NoNumber, 0, 0, 0},
        {"_1", Form::NoNumber, 0, 0, 0},
        {".5", Form::NoNumber, 0, 0, 0},
        {"", Form::NoNumber, 0, 0, 0},
        {" 1", Form::NoNumber, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ScannedNumber n = scan_number(c.text);
        EXPECT_EQ(n.form, c.form) << c.text;
        if (n.form == Form::NoNumber) continue;
        EXPECT_EQ(n.length, c.length) << c.text;
        EXPECT_EQ(n.real, c.real) << c.text;
        if (n.form == Form::IntegerForm) {
            EXPECT_EQ(n.integer, c.integer) << c.text;
        }
    }
}

Value bits(const char* text, int64_t left = 0, Dir dir = Dir::To) {
    std::vector<uint8_t> b;
    for (const char* p = text; *p; ++p) b.push_back(*p == '1');
    return array_from_bytes(std::move(b), left, dir);
}

std::string bit_text(const Value& v) {
    std::string s;
    for (uint8_t b : value_to_bytes(v)) s += b ? '1' : '0';
    return s;
}

const UnitList kTimeUnits = {{"fs", 1},
                             {"ps", 1000},
                             {"ns", 1000000},
                             {"us", 1000000000},
                             {"ms", 1000000000000},
                             {"sec", 1000000000000000},
                             {"min", 60000000000000000},
                             {"hr", 3600000000000000000}};

// The value read as text (integers and reals in decimal, arrays as their bits or characters),
// the characters consumed; "fail" for a failed read.
std::string read_result(TextioClass cls, std::string_view line, const Value& shape) {
    const ReadParse r = parse_read_value(cls, line, shape, kTimeUnits);
    if (!r.value) return "fail";
    std::string v;
    if (r.value->is_int())
        v = std::to_string(r.value->int_value());
    else if (r.value->is_real())
        v = fmt::format("{}", r.value->real_value());
    else if (cls == TextioClass::BitVector)
        v = bit_text(*r.value);
    else
        v = value_to_bytes(*r.value);
    return fmt::format("{} /{}", v, r.consumed);
}

TEST(TextioRead, ParsesByClass) {
    const Value none;
    const Value str5 = string_value("xxxxx");
    const Value bv8 = bits("00000000");
    const Value bv0 = bits("");
    struct Case {
        TextioClass cls;
        const char* line;
        const Value* shape;
        const char* expected;
    };
    const Case cases[] = {
        {TextioClass::Character, "  x", &none, "32 /1"},
        {TextioClass::Character, "", &none, "fail"},
        {TextioClass::Integer, "  42 abc", &none, "42 /4"},
        {TextioClass::Integer, "1_000", &none, "1000 /5"},
        {TextioClass::Integer, "1e3", &none, "1000 /3"},
        {TextioClass::Integer, "1e-3", &none, "fail"},
        {TextioClass::Integer, "1.5", &none, "fail"},
        {TextioClass::Integer, "-1e3", &none, "-1000 /4"},
        {TextioClass::Integer, "+7", &none, "7 /2"},
        {TextioClass::Integer, "-", &none, "fail"},
        {TextioClass::Integer, "\t\xA0 9", &none, "9 /4"},
        {TextioClass::Integer, "\n9", &none, "fail"},
        {TextioClass::Real, "2", &none, "2 /1"},
        {TextioClass::Real, "1.5e+2x", &none, "150 /6"},
        {TextioClass::Real, "1.", &none, "fail"},
        {TextioClass::Real, "1.x", &none, "fail"},
        {TextioClass::Real, "1.0.", &none, "1 /3"},
        {TextioClass::Real, "1e3.", &none, "1000 /3"},
        {TextioClass::Real, "1.5e", &none, "fail"},
        {TextioClass::Real, "2E+x", &none, "fail"},
        {TextioClass::Real, "1e3e", &none, "1000 /3"},
        {TextioClass::Real, "16#F.8#", &none, "fail"},
        {TextioClass::Real, "1e300", &none, "1e+300 /5"},
        {TextioClass::Real, "x", &none, "fail"},
        {TextioClass::Time, "10 ns", &none, "10000000 /5"},
        {TextioClass::Time, "1.5 NS", &none, "1500000 /6"},
        {TextioClass::Time, " 2ps;", &none, "2000 /4"},
        {TextioClass::Time, "0.1 ns", &none, "100000 /6"},
        {TextioClass::Time, "10", &none, "fail"},
        {TextioClass::Time, "10 xs", &none, "fail"},
        {TextioClass::Time, "10000 hr", &none, "fail"},
        {TextioClass::Boolean, "TRUE,", &none, "1 /4"},
        {TextioClass::Boolean, " False", &none, "0 /6"},
        {TextioClass::Boolean, "truex", &none, "fail"},
        {TextioClass::Boolean, "", &none, "fail"},
        {TextioClass::Bit, " 1", &none, "1 /2"},
        {TextioClass::Bit, "2", &none, "fail"},
        {TextioClass::BitVector, "1010_1010", &bv8, "10101010 /9"},
        {TextioClass::BitVector, "_1010", &bv8, "fail"},
        {TextioClass::BitVector, "10102", &bv8, "fail"},
        {TextioClass::BitVector, "1010101011", &bv8, "10101010 /8"},
        {TextioClass::BitVector, "1010101_", &bv8, "fail"},
        {TextioClass::BitVector, "  _1", &bv0, " /2"},
        {TextioClass::String, "abcdef", &str5, "abcde /5"},
        {TextioClass::String, "abcd", &str5, "fail"},
        {TextioClass::Other, "x", &none, "fail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_result(c.cls, c.line, *c.shape), c.expected) << c.line;
}

TEST(TextioRead, VectorsKeepTheirBounds) {
    const ReadParse r = parse_read_value(TextioClass::BitVector, "110", bits("000", 7, Dir::Downto),
                                         kTimeUnits);
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->array().left, 7);
    EXPECT_EQ(r.value->array().dir, Dir::Downto);
}

TEST(TextioRead, HexAndOctalDigits) {
    struct Case {
        const char* line;
        const char* shape;
        unsigned bits_per_digit;
        const char* expected;  // bits and consumed, or "cut N"
    };
    const Case cases[] = {
        {"a_b_c", "000000000000", 4, "101010111100 /5"},
        {"3FF", "0000000000", 4, "1111111111 /3"},
        {"7FF", "0000000000", 4, "cut 3"},
        {"12", "0000000000000000", 4, "cut 2"},
        {"12 x", "0000000000000000", 4, "cut 2"},
        {"  _1", "0000", 4, "cut 2"},
        {"1__2", "00000000", 4, "cut 2"},
        {"g", "0000", 4, "cut 0"},
        {"17", "000000", 3, "001111 /2"},
        {"8", "000", 3, "cut 0"},
        {"  5", "", 3, " /2"},
        {"ff00", "00000000", 4, "11111111 /2"},
    };
    for (const Case& c : cases) {
        const ReadParse r = parse_radix_read(c.line, bits(c.shape), c.bits_per_digit);
        const std::string got = r.value ? fmt::format("{} /{}", bit_text(*r.value), r.consumed)
                                        : fmt::format("cut {}", r.cut_at ? *r.cut_at : 999);
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

TEST(TextioRead, SreadTakesOneWord) {
    int64_t n = -1;
    ReadParse r = parse_sread("  abc def", string_value("12345"), n);
    ASSERT_TRUE(r.value);
    EXPECT_EQ(value_to_bytes(*r.value), "abc  ");
    EXPECT_EQ(n, 3);
    EXPECT_EQ(r.consumed, 5u);
    r = parse_sread("abcdefgh", string_value("123"), n);
    EXPECT_EQ(value_to_bytes(*r.value), "abc");
    EXPECT_EQ(r.consumed, 3u);
    r = parse_sread("", string_value("12"), n);
    EXPECT_EQ(value_to_bytes(*r.value), "  ");
    EXPECT_EQ(n, 0);
}

TEST(TextioCodes, TextAndCharacterCodes) {
    EXPECT_EQ(text_to_char_codes("a\xC3\xA9z"), "a\xE9z");
    EXPECT_EQ(text_to_char_codes("\xE2\x82\xAC"), "?");
    EXPECT_EQ(char_codes_text("a\xE9z"), "a\xC3\xA9z");
    EXPECT_EQ(char_codes_text("a\xC3\xA9z"), "a\xC3\xA9z");
    EXPECT_EQ(utf8_lossy_text("a\xFF"), "a\xEF\xBF\xBD");
    EXPECT_EQ(radix_write_text(bits("101"), 4), "5");
    EXPECT_EQ(radix_write_text(bits("10100"), 4), "14");
    EXPECT_EQ(radix_write_text(bits("1111"), 3), "17");
    EXPECT_EQ(radix_write_text(bits(""), 4), "");
}

TEST(TextioDispatch, NamesChooseOperations) {
    struct Case {
        const char* name;
        bool line;
        size_t formals;
        StdOp op;
    };
    const Case cases[] = {
        {"read", true, 2, StdOp::LineRead},      {"read", false, 2, StdOp::FileRead},
        {"read", false, 3, StdOp::FileRead},     {"read", true, 1, StdOp::Other},
        {"write", true, 4, StdOp::LineWrite},    {"write", false, 2, StdOp::FileWrite},
        {"sread", true, 3, StdOp::LineRead},     {"string_read", true, 3, StdOp::LineRead},
        {"hex_read", true, 2, StdOp::LineRead},  {"swrite", true, 4, StdOp::LineWrite},
        {"string_write", true, 4, StdOp::LineWrite}, {"hwrite", false, 4, StdOp::Other},
        {"justify", false, 3, StdOp::Justify},   {"readline", false, 2, StdOp::Readline},
        {"tee", false, 2, StdOp::Tee},           {"file_seek", false, 3, StdOp::FileState},
        {"deallocate", true, 1, StdOp::Deallocate}, {"stop", false, 1, StdOp::Stop},
        {"resolution_limit", false, 0, StdOp::ResolutionLimit},
        {"getenv", false, 1, StdOp::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standard_op(c.name, c.line, c.formals), c.op) << c.name << " " << c.formals;
}

// The messages of the reports of a run of the architecture `arch` of entity t (declarations,
// then `begin` and the statements), to its end; a failure as "failure: " and its message.
std::vector<std::string> run_messages(const std::string& arch,
                                      sema::VhdlVersion version = sema::VhdlVersion::Vhdl2008) {
    sema::Design design = sema::new_design(version);
    EXPECT_TRUE(sema::add_source_file(design, "work", "t.vhd",
                                      "use std.textio.all;\nentity t is end entity;\n"
                                      "architecture a of t is\n" + arch + "\nend architecture;\n",
                                      false, version));
    for (const auto& d : design.diagnostics) ADD_FAILURE() << sema::format_diagnostic(design, d);
    ElabResult r = elaborate(design, "t", {});
    if (!r) {
        ADD_FAILURE() << ::testing::PrintToString(r.error());
        return {};
    }
    EXPECT_TRUE(kernel::run_until(*r->kernel, UINT64_MAX, UINT64_MAX).has_value());
    std::vector<std::string> out;
    for (const kernel::ReportEntry& e : r->kernel->state.reports) {
        const std::string l = kernel::format_report_entry(e);
        for (std::string_view tag : {": note: ", ": error: ", ": failure: "}) {
            const size_t at = l.find(tag);
            if (at == std::string::npos) continue;
            out.push_back(tag == ": note: " ? l.substr(at + tag.size())
                                            : std::string(tag.substr(2)) + l.substr(at + tag.size()));
            break;
        }
    }
    return out;
}

struct RunCase {
    const char* name;
    const char* arch;
    std::vector<std::string> expected;
};

TEST(TextioLines, WritesAndReadsOnLines) {
    const std::vector<RunCase> cases = {
        {"writes to a null LINE allocate it; later writes append with left 1",
         R"(begin
  p: process variable l : line; begin
    write(l, string'("ab")); write(l, 5, right, 3); write(l, true, left, 5);
    report "[" & l.all & "] " & integer'image(l'left) & " " & integer'image(l'length); wait;
  end process;)",
         {"[ab  5TRUE ] 1 10"}},
        {"two LINEs designating one object both see a write and a read",
         R"(begin
  p: process variable a, b : line; variable i : integer; begin
    a := new string'("7 8"); b := a;
    read(b, i); report "[" & a.all & "] " & integer'image(a'left);
    write(a, 'x'); report "[" & b.all & "]"; wait;
  end process;)",
         {"[ 8] 2", "[ 8x]"}},
        {"a descending string keeps its left and becomes ascending",
         R"(begin
  p: process variable l : line; variable s : string(10 downto 1) := "abcdefghij"; begin
    l := new string'(s); write(l, 'k');
    report integer'image(l'left) & " " & integer'image(l'right) & " "
      & boolean'image(l'ascending) & " " & l.all; wait;
  end process;)",
         {"10 20 true abcdefghijk"}},
        {"READ moves left by what it consumed; a null LINE reads as empty",
         R"(begin
  p: process variable l : line; variable i : integer; variable ok : boolean;
    variable s5 : string(1 to 2); variable n : natural;
  begin
    l := new string'("  42 abc"); read(l, i);
    report integer'image(i) & " [" & l.all & "] " & integer'image(l'left);
    l := null; read(l, i, ok); report boolean'image(ok) & " " & boolean'image(l = null);
    l := null; sread(l, s5, n); report integer'image(n) & " " & boolean'image(l = null);
    wait;
  end process;)",
         {"42 [ abc] 5", "false true", "0 false"}},
        {"STRING_READ and STRING_WRITE are SREAD and SWRITE",
         R"(begin
  p: process variable l : line; variable s : string(1 to 4); variable n : natural; begin
    string_write(l, "ab cd"); string_read(l, s, n);
    report "[" & s & "] " & integer'image(n) & " [" & l.all & "]"; wait;
  end process;)",
         {"[ab  ] 2 [ cd]"}},
        {"a failed READ without GOOD stops the process with the line's text",
         R"(begin
  p: process variable l : line; variable b : bit_vector(3 downto 0); begin
    l := new string'("01x1"); read(l, b); wait;
  end process;)",
         {"failure: [t.vhd:6:31] READ of a BIT_VECTOR value failed: the line holds \"01x1\" "
          "(in process /t/p)"}},
    };
    for (const RunCase& c : cases) EXPECT_EQ(run_messages(c.arch), c.expected) << c.name;
}

}  // namespace
}  // namespace vexa::sim
