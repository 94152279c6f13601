// Faults found by analysing real designs, each with the smallest file that shows it.

#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> want;
};

class Regressions : public ::testing::TestWithParam<Case> {};

TEST_P(Regressions, Lines) {
    const Case& c = GetParam();
    AnalysisHarness h(VhdlVersion::Vhdl2008);
    h.add("t.vhd", c.text);
    expect_lines(h.rendered(), c.want);
}

const Case kCases[] = {
    // A generic constant whose type is an earlier generic type takes the bound type.
    {"GenericConstantOfAGenericTypeInAnInstance", R"(entity g is
  generic (type t; init : t);
end;
architecture a of g is begin end;
entity top is end;
architecture a of top is
begin
  u : entity work.g generic map (t => bit_vector(7 downto 0), init => x"00");
  v : entity work.g generic map (t => integer, init => x"00");
end;
)",
     {"t.vhd:9:56: error[type-mismatch] a string literal cannot have type INTEGER [LRM 9.3.2]"}},
    {"ReadWithLengthOnAFileOfIntegers", R"(entity e is end;
architecture a of e is
  type fi is file of integer;
  type fs is file of string;
begin
  process
    file f : fi;
    file g : fs;
    variable y : integer;
    variable n : natural;
    variable s : string(1 to 4);
  begin
    read(f, y, n);
    read(g, s, n);
    read(f, y);
    wait;
  end process;
end;
)",
     {"t.vhd:13:5: error[no-match] READ with LENGTH is declared only for a file of an array type "
      "that is not fully constrained, not for a file of INTEGER (help: call READ(F, VALUE), which "
      "the file type declares) [LRM 5.5.2]"}},
    // Asserting a named PSL property or sequence is a PSL directive, left to the PSL analysis.
    {"AssertOfANamedPslProperty", R"(entity e is port (clk, a, b : in bit); end;
architecture rtl of e is
  default clock is rising_edge(clk);
  property p is always {a} |=> {b};
  sequence s (constant n : natural) is {a [*n]; b};
begin
  assert p;
  blk : block begin
    l : assert s(2) report "m";
  end block;
  assert a = '1';
  assert q;
end;
)",
     {"t.vhd:12:10: error[undeclared] `q` is not declared (help: check the spelling, or add the "
      "use clause that makes it visible) [LRM 12.3]"}},
};

INSTANTIATE_TEST_SUITE_P(All, Regressions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::sema::testing
