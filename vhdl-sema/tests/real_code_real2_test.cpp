// Faults that open-source libraries and verification frameworks showed, each with the smallest
// file of its own that shows it: the diagnostics expected for each (none where the file is valid)
// in the VHDL version the case names.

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

class RealCode2 : public ::testing::TestWithParam<Case> {};

TEST_P(RealCode2, Lines) {
    const Case& c = GetParam();
    AnalysisHarness h(c.version);
    h.add("t.vhd", c.text);
    expect_lines(h.rendered(), c.want);
}

// TO_01 of std_logic_1164 (vector and scalar, with and without XMAP), which the VHDL-2008
// verification libraries call; the VHDL-93 package has none.
constexpr const char* kToZeroOne = R"(library ieee;
use ieee.std_logic_1164.all;
entity e is end;
architecture a of e is
  signal v : std_logic_vector(3 downto 0);
  signal b : std_logic;
begin
  v <= to_01(v);
  v <= to_01(v, '1');
  b <= to_01(b) and to_01(v(0), 'X');
end;
)";

const std::string kNoToZeroOne =
    "error[undeclared] `to_01` is not declared (help: check the spelling, or add the use clause "
    "that makes it visible) [LRM 12.3]";

const Case kCases[] = {
    {"ToZeroOneOfLogicVectorsIn2008", VhdlVersion::Vhdl2008, kToZeroOne, {}},
    {"ToZeroOneOfLogicVectorsIn2019", VhdlVersion::Vhdl2019, kToZeroOne, {}},
    {"ToZeroOneOfLogicVectorsNotIn93", VhdlVersion::Vhdl1993, kToZeroOne,
     {"t.vhd:8:8: " + kNoToZeroOne, "t.vhd:9:8: " + kNoToZeroOne, "t.vhd:10:8: " + kNoToZeroOne}},
    // An entity with a generic type, instantiated before any architecture of it: its ports take
    // the bound types; a named architecture must exist.
    {"GenericEntityInstantiatedBeforeItsArchitecture", VhdlVersion::Vhdl2008,
     R"(entity e is
  generic (type t);
  port (a : t);
end entity;
entity top is end;
architecture x of top is
  signal s : bit;
begin
  u1 : entity work.e generic map (t => bit) port map (a => s);
  u2 : entity work.e generic map (t => integer) port map (a => s);
  u3 : entity work.e(rtl) generic map (t => bit) port map (a => s);
end;
)",
     {"t.vhd:10:64: error[type-mismatch] expected a value of type INTEGER, found BIT [LRM 9.1]",
      "t.vhd:11:15: error[undeclared] entity `e` has no architecture `rtl` (help: analyze the "
      "architecture before the units that instantiate it) [LRM 11.7]"}},
    // Aliasing a subtype of an enumeration type declares aliases of its literals; in the package
    // body they hide the use-visible literals they denote, and still read as those literals.
    {"LiteralsThroughTheAliasOfASubtype", VhdlVersion::Vhdl1993,
     R"(package q is
  type abc is ('a', 'b', 'c');
  subtype ab is abc range 'a' to 'b';
end package;
use work.q.all;
package p is
  alias ab2 is ab;
  procedure f;
end package;
use work.q.all;
package body p is
  procedure f is
    variable v : ab2 := 'b';
    variable w : abc := 'c';
    variable s : string(1 to 2) := "ab";
  begin
    if v = 'a' then w := 'a'; end if;
    case w is when 'a' | 'b' => null; when others => w := 'c'; end case;
  end procedure;
end package body;
)",
     {}},
    // The fixed and float packages name their string readers also from_bstring,
    // from_binary_string, from_octal_string and from_hex_string.
    {"FixedAndFloatStringReaderAliases", VhdlVersion::Vhdl2008,
     R"(library ieee;
use ieee.fixed_pkg.from_hex_string;
use ieee.fixed_pkg.ufixed;
use ieee.float_pkg.all;
entity e is end;
architecture a of e is
  constant u : ufixed(7 downto 0) := from_hex_string("A5", 7, 0);
  constant g : float32 := from_octal_string("00000000000", 8, 23);
  constant f : float32 := from_binary_string("0" & (1 to 31 => '0'), g);
begin
end;
)",
     {}},
    // An alias may denote a component (or a physical unit): instances name it.
    {"AliasOfAComponent", VhdlVersion::Vhdl2008,
     R"(package p is
  component c is
    generic (n : positive := 1);
    port (i : in bit; o : out bit);
  end component;
  alias c2 is c;
  alias sec is std.standard.sec;
end package;
entity c is
  generic (n : positive := 1);
  port (i : in bit; o : out bit);
end;
architecture a of c is begin o <= i; end;
use work.p.all;
entity top is end;
architecture x of top is
  signal s, t : bit;
  constant d : time := 2 sec;
begin
  u : c2 generic map (n => 2) port map (i => s, o => t);
  v : component c2 port map (s, t);
  w : c2 port map (s, t, s);
end;
)",
     {"t.vhd:22:26: error[association] this actual has no formal: the unit has 2 formals (help: "
      "remove the extra actuals, or name the formals they belong to) [LRM 6.5.7]"}},
    // `p'subtype` of a port of an unconstrained array type has the port's index ranges, known
    // when the port is elaborated: arrays of it, and generic types bound to it, make fully
    // constrained signals.
    {"SubtypeOfAnUnconstrainedPortIsConstrainedByItsRange", VhdlVersion::Vhdl2008,
     R"(entity dl is
  generic (type t; n : natural);
  port (d : in t; q : out t);
end;
architecture a of dl is
  type tv is array (natural range <>) of t;
  signal s : tv(0 to n - 1);
begin
  s <= d & s(0 to n - 2);
  q <= s(n - 1);
end;
entity e is
  port (d : in bit_vector; q : out bit_vector);
end;
architecture a of e is
  type vv is array (natural range <>) of d'subtype;
  signal y : vv(0 to 3);
  signal z : vv(0 to 1)(0 to 1);
  signal w : bit_vector;
begin
  u : entity work.dl generic map (t => d'subtype, n => 3) port map (d, q);
end;
)",
     {"t.vhd:18:14: error[wrong-kind] `BIT_VECTOR` is constrained already: it takes no index "
      "constraint [LRM 5.3.2.2]",
      "t.vhd:19:14: error[wrong-kind] a signal needs a fully constrained subtype, and BIT_VECTOR "
      "is not one (help: constrain it, or use VHDL-2019, where the initial value gives the "
      "bounds) [LRM 6.4.2.3]"}},
    // An alias may denote a mode view: ports name it like the view, and its converse; an alias
    // of the record type is no view.
    {"AliasOfAModeView", VhdlVersion::Vhdl2019,
     R"(package p is
  type bus_t is record
    req : bit;
    ack : bit;
  end record;
  view manager_v of bus_t is
    req : out;
    ack : in;
  end view;
  alias mv is manager_v;
  alias bt is bus_t;
end package;
use work.p.all;
entity m is
  port (b : view mv);
end;
architecture a of m is begin b.req <= b.ack; end;
use work.p.all;
entity s is
  port (b : view mv'converse; c : view bt);
end;
architecture a of s is begin b.ack <= b.req; end;
)",
     {"t.vhd:20:40: error[wrong-kind] `bt` is not a mode view [LRM 6.5.2]",
      "t.vhd:22:19: error[undeclared] entity `s` is not in library `work`: its analysis failed "
      "(help: fix the errors reported for `s` in t.vhd; this unit needs it) [LRM 13.5]"}},
};

INSTANTIATE_TEST_SUITE_P(Table, RealCode2, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vexa::sema::testing
