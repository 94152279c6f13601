// Faults that open-source processor and SoC designs showed, each with the smallest file of its
// own that shows it: the diagnostics expected for each (none where the file is valid) in the
// VHDL version the case names.

#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

struct Case {
    const char* name;
    VhdlVersion version;
    const char* text;
    std::vector<std::string> want;
};

class RealCode3 : public ::testing::TestWithParam<Case> {};

TEST_P(RealCode3, Lines) {
    const Case& c = GetParam();
    AnalysisHarness h(c.version);
    h.add("t.vhd", c.text);
    expect_lines(h.rendered(), c.want);
}

const Case kCases[] = {
    // `c.v'subtype` of a record constant whose element type is unconstrained takes the bounds
    // of the constant's value: an array of it, and objects of it, are fully constrained.
    {"SubtypeOfAnUnconstrainedElementOfARecordConstant", VhdlVersion::Vhdl2008,
     R"(entity e is end;
architecture a of e is
  type rec is record
    x : bit;
    v : bit_vector;
  end record;
  constant z : rec := (x => '0', v => "0000");
  type arr is array (natural range <>) of z.v'subtype;
  signal s : arr(1 downto 0);
  signal t : z.v'subtype;
begin
  assert s(0)'length = 4 and t'length = 4;
end;
)",
     {}},
    // A generic subprogram instantiated in a process with an actual of the formal's name whose
    // parameters are named otherwise: the formal stands for the actual, no second `f` there.
    {"FormalSubprogramActualOfTheSameNameWithOtherParameterNames", VhdlVersion::Vhdl2008,
     R"(package p is
  procedure g generic (function f (x : integer) return integer is <>) (v : inout integer);
end package;
package body p is
  procedure g generic (function f (x : integer) return integer is <>) (v : inout integer) is
  begin
    v := f(x => v);
  end procedure;
end package body;
use work.p.all;
entity e is end;
architecture a of e is
begin
  process
    function f (y : integer) return integer is begin return y + 1; end function;
    procedure g1 is new g generic map (f);
    procedure g2 is new g;
    variable n : integer := 0;
  begin
    g1(n);
    g2(n);
    n := f(y => n);
    wait;
  end process;
end;
)",
     {}},
    // An operator whose parameter types are undeclared: the undeclared names are the errors,
    // not the operand count of the parameters left.
    {"OperatorWithParametersInError", VhdlVersion::Vhdl2008,
     R"(package p is
  function "+" (l : nosuch) return integer;
  function "-" (l, r : nosuch) return integer;
  function "*" (l : integer) return integer;
end;
)",
     {"t.vhd:2:21: error[undeclared] `nosuch` is not declared (help: check the spelling, or add "
      "the library or use clause that declares it) [LRM 12.3]",
      "t.vhd:3:24: error[undeclared] `nosuch` is not declared (help: check the spelling, or add "
      "the library or use clause that declares it) [LRM 12.3]",
      "t.vhd:4:3: error[wrong-kind] operator \"*\" takes two operands [LRM 4.5.2]"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RealCode3, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::sema::testing
