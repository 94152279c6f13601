// Faults that open-source processor and SoC designs showed, each with the smallest file of its
// own that shows it: the diagnostics expected for each (none where the file is valid).

#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> want;
};

class RealCode : public ::testing::TestWithParam<Case> {};

TEST_P(RealCode, Lines) {
    const Case& c = GetParam();
    AnalysisHarness h(VhdlVersion::Vhdl2008);
    h.add("t.vhd", c.text);
    expect_lines(h.rendered(), c.want);
}

const Case kCases[] = {
    // `obj'range` of an object whose subtype has static bounds is a static choice; that of an
    // unconstrained port is not, and a static one outside the context's range is refused.
    {"RangeOfAnObjectAsAnAggregateChoice", R"(entity e is port (p : in bit_vector); end;
architecture a of e is
  signal s : bit_vector(7 downto 0);
  signal w : bit_vector(15 downto 0);
  signal n : bit_vector(3 downto 0);
  type m is array (1 to 2, 0 to 3) of bit;
  constant k : m := (others => (others => '0'));
begin
  w <= (s'range => s, others => '0');
  w <= (s'reverse_range => s, 15 downto 8 => '1');
  w <= (k'range(2) => '1', others => '0');
  w <= (p'range => p, others => '0');
  n <= (s'range => s, others => '0');
end;
)",
     {"t.vhd:12:9: error[association] a choice that is not static, or a null range, must be the "
      "only choice of the aggregate [LRM 9.3.3.3]",
      "t.vhd:13:9: error[association] a choice is outside the aggregate's index range [LRM "
      "9.3.3.3]"}},
    // An array attribute of a record element or an indexed element of a signal reads only the
    // element's declared subtype: a static generate range; a slice with a signal bound is not.
    {"ArrayAttributeOfASignalElementInAGenerateRange", R"(entity e is end;
architecture a of e is
  type rec is record f : bit_vector(3 downto 0); end record;
  type arr is array (0 to 1) of bit_vector(5 downto 0);
  signal r : rec;
  signal m : arr;
  signal i : natural;
begin
  g1 : for k in 0 to r.f'length - 1 generate end generate;
  g2 : for k in m(i)'low to m(1)'high generate end generate;
  g3 : for k in 0 to m(0)(i downto 0)'length generate end generate;
end;
)",
     {"t.vhd:11:17: error[wrong-kind] a generate range must be globally static: no signals, "
      "variables or impure functions [LRM 11.8]"}},
    // An object, type or subtype whose declaration is in error is reported once, not again at
    // each use; a name declared nowhere still is.
    {"UsesOfADeclarationInError", R"(entity e is end;
architecture a of e is
  type rec is record f : missing_t; end record;
  subtype sb is missing_too;
  signal v : rec;
  signal w : sb;
  signal s : no_such_type;
  signal t : bit;
  procedure p (x : in other_missing; y : out bit) is begin
    y := x.f;
  end;
begin
  t <= s.f;
  process begin
    s.g <= '1';
    wait until s = t;
  end process;
  t <= u;
end;
)",
     {"t.vhd:3:26: error[undeclared] `missing_t` is not declared (help: check the spelling, or "
      "add the library or use clause that declares it) [LRM 12.3]",
      "t.vhd:4:17: error[undeclared] `missing_too` is not declared (help: check the spelling, "
      "or add the library or use clause that declares it) [LRM 12.3]",
      "t.vhd:7:14: error[undeclared] `no_such_type` is not declared (help: check the spelling, "
      "or add the library or use clause that declares it) [LRM 12.3]",
      "t.vhd:9:23: error[undeclared] `other_missing` is not declared (help: check the "
      "spelling, or add the library or use clause that declares it) [LRM 12.3]",
      "t.vhd:18:8: error[undeclared] `u` is not declared (help: check the spelling, or add the "
      "use clause that makes it visible) [LRM 12.3]"}},
};

INSTANTIATE_TEST_SUITE_P(All, RealCode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A use-visible constant named like an implicit operation (a file type's FLUSH, MAXIMUM of
// the predefined types) is its homograph and hides it; TEXTIO before 2008 has no FLUSH and
// no HREAD of a BIT_VECTOR at all.
TEST(RealCodeVersions, ConstantsNamedLikeImplicitOperations) {
    const char* text = R"(package p is
  constant flush : bit := '1';
  constant maximum : integer := 5;
end;
use work.p.all; use std.textio.all;
entity e is end;
architecture a of e is
  signal s : bit;
  signal i : integer := maximum;
begin
  process (s)
    variable l : line;
    variable v : bit_vector(3 downto 0);
  begin
    case s is when flush => null; when others => null; end case;
    hread(l, v);
  end process;
end;
)";
    for (VhdlVersion v : {VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2002, VhdlVersion::Vhdl2008,
                          VhdlVersion::Vhdl2019}) {
        AnalysisHarness h(v);
        h.add("t.vhd", text);
        std::vector<std::string> lines = h.rendered();
        if (v >= VhdlVersion::Vhdl2008) {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        } else {
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            EXPECT_TRUE(lines[0].starts_with("t.vhd:16:5: error[no-match]")) << lines[0];
        }
    }
}

// A unit that depends on a package analysed again after it is obsolete: naming it (a use
// clause, a selected name, its package body, an architecture of it) is an error that says so,
// instead of a clash between the two versions of the package's types.
TEST(RealCodeFiles, ObsoleteUnitsAreReportedWhereTheyAreNamed) {
    AnalysisHarness h(VhdlVersion::Vhdl2008);
    h.add("p1.vhd", "package p is type t is array (0 to 3) of bit; end;\n");
    h.add("q.vhd", "use work.p.all;\npackage q is constant c : t := \"0101\"; constant b : bit := '1'; end;\n"
                   "use work.p.all;\nentity f is port (x : t); end;\n");
    h.add("p2.vhd", "package p is type t is array (0 to 7) of bit; end;\n");
    h.clear_diagnostics();
    h.add("u.vhd", "use work.q.all;\npackage u is end;\n"
                   "package v is constant d : bit := work.q.b; end;\n"
                   "package body q is end;\n"
                   "architecture a of f is begin end;\n");
    const std::string obsolete = "error[undeclared] `{0}` is obsolete: `p`, which it depends on, "
                                 "was analyzed again since (help: analyze `{0}` again, after `p`) "
                                 "[LRM 13.5]";
    expect_lines(h.rendered(), {"u.vhd:1:5: " + fmt::format(fmt::runtime(obsolete), "q"),
                                "u.vhd:3:34: " + fmt::format(fmt::runtime(obsolete), "q"),
                                "u.vhd:4:1: " + fmt::format(fmt::runtime(obsolete), "q"),
                                "u.vhd:5:19: " + fmt::format(fmt::runtime(obsolete), "f")});
}

}  // namespace
}  // namespace vexa::sema::testing
