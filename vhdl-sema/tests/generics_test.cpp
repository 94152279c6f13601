// Generic association, generic subprogram actuals and package instantiation.
#include <gtest/gtest.h>

#include "vhdl-sema/analyze/generics.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/type_queries.h"

#include <algorithm>

namespace vexa::sema {
namespace {

using testing::AnalysisHarness;

struct GenericCase {
    const char* name;
    const char* text;
    // Each diagnostic line must contain the fragment at the same position; no more lines.
    std::vector<const char*> fragments;
};

void check_case(const GenericCase& c) {
    SCOPED_TRACE(c.name);
    AnalysisHarness h;
    h.add("t.vhd", c.text);
    testing::expect_fragments(h.rendered(), c.fragments);
}

const GenericCase kPackageCases[] = {
    {"instance_analyses_cleanly", R"(
package gp is
  generic (type t; n : natural := 4; function to_str (x : t) return string);
  type arr is array (1 to n) of t;
  function first (a : arr) return t;
  function show (x : t) return string;
end package;
package body gp is
  function first (a : arr) return t is begin return a(1); end function;
  function show (x : t) return string is begin return to_str(x); end function;
end package body;
package ip is new work.gp generic map (t => integer, to_str => integer'image);
use work.ip.all;
entity e is end entity;
architecture a of e is
  constant c : arr := (1, 2, 3, 4);
  constant s : string := show(first(c));
begin end architecture;
)",
     {}},
    {"undeclared_name_in_instance_folds_into_one", R"(
package gp is
  generic (type t is range <>);
  constant c : t := t'high;
end package;
package ip is new work.gp generic map (t => real);
)",
     {"t.vhd:6:45: error[type-mismatch] `REAL` is not of the class of generic type `t`",
      "t.vhd:6:1: error[instance] instantiating `work.gp` failed: `t` is not declared"}},
    {"not_a_generic_package", R"(
package p is end package;
package ip is new work.p;
)",
     {"`work.p` is not a generic package (help: only a package with a generic clause can be "
      "instantiated)"}},
    {"missing_actual", R"(
package gp is generic (n : integer); end package;
package ip is new work.gp;
)",
     {"generic `n` has no actual and no default (help: add `n => ...` to the generic map)"}},
    {"open_type_actual_is_missing", R"(
package gp is generic (type t); end package;
package ip is new work.gp generic map (t => OPEN);
)",
     {"generic `t` has no actual and no default"}},
    {"positional_second_never_binds_first", R"(
package gp is generic (a : integer; b : integer); end package;
package ip is new work.gp generic map (b => 1, 2);
)",
     {"generic `a` has no actual and no default"}},
    {"class_mismatch_leaves_formal_undeclared", R"(
package gp is generic (type t); end package;
package ip is new work.gp generic map (t => integer);
package jp is new work.gp generic map (t => std.textio.text);
)",
     {"`TEXT` is not of the class of generic type `t`"}},
    {"box_default_finds_visible_function", R"(
package defs is
  type rec is record x : integer; end record;
  function to_str (v : rec) return string;
end package;
package body defs is
  function to_str (v : rec) return string is begin return integer'image(v.x); end function;
end package body;
package gp is
  generic (type t; function to_str (x : t) return string is <>);
  function show (x : t) return string;
end package;
package body gp is
  function show (x : t) return string is begin return to_str(x); end function;
end package body;
use work.defs.all;
package ip is new work.gp generic map (t => rec);
)",
     {}},
    {"box_default_without_match", R"(
package gp is
  generic (type t; function to_str (x : t) return string is <>);
end package;
package ip is new work.gp generic map (t => bit);
)",
     {"no visible subprogram matches the profile of generic subprogram `to_str`"}},
    {"image_attribute_actual_with_two_parameters_fails", R"(
package gp is
  generic (type t; function f (x, y : t) return string);
end package;
package ip is new work.gp generic map (t => integer, f => integer'image);
)",
     {"no visible subprogram matches the profile of generic subprogram `f`"}},
    {"operator_actual_in_capitals", R"(
package gp is
  generic (type t; function plus (l, r : t) return t);
  function twice (x : t) return t;
end package;
package body gp is
  function twice (x : t) return t is begin return plus(x, x); end function;
end package body;
package ip is new work.gp generic map (t => bit, plus => "AND");
)",
     {}},
    {"expanded_operator_actual", R"(
package gp is
  generic (type t; function same (l, r : t) return boolean; function plus (l, r : t) return t);
end package;
package ip is new work.gp generic map (t => integer, same => std.standard."=",
                                       plus => STD.Standard."+");
package jp is new work.gp generic map (t => bit, same => std.standard."=",
                                       plus => std.standard."+");
)",
     {"no visible subprogram matches the profile of generic subprogram `plus`"}},
    {"formal_package_value_mismatch", R"(
package gp is generic (n : integer); end package;
package i8 is new work.gp generic map (n => 8);
package user is
  generic (package g is new work.gp generic map (n => 16); type t);
end package;
package u is new work.user generic map (g => work.i8, t => integer);
)",
     {"`work.i8` was instantiated with another value of `n` than the formal generic package "
      "requires"}},
    {"formal_package_not_an_instance", R"(
package gp is generic (n : integer); end package;
package other is end package;
package user is
  generic (package g is new work.gp generic map (<>));
end package;
package u is new work.user generic map (g => work.other);
)",
     {"`work.other` is not an instance of package `gp`, which the formal generic package names"}},
};

TEST(PackageInstantiation, Cases) {
    for (const GenericCase& c : kPackageCases) check_case(c);
}

// A generic body analysed after two instances is analysed once per instance, silently.
TEST(PackageInstantiation, BodyAfterInstancesAnalysesPerInstance) {
    AnalysisHarness h;
    EXPECT_TRUE(h.add("p.vhd", R"(
package gp is
  generic (type t);
  function id (x : t) return t;
end package;
)"));
    EXPECT_TRUE(h.add("i.vhd", R"(
package i1 is new work.gp generic map (t => integer);
package i2 is new work.gp generic map (t => bit);
)"));
    size_t bodies = 0;
    for (uint32_t r = 0; r < h.db().regions.size(); ++r)
        bodies += h.db().regions[RegionId(r)].kind == RegionKind::PackageBody;
    EXPECT_TRUE(h.add("b.vhd", R"(
package body gp is
  function id (x : t) return t is begin return x; end function;
end package body;
)"));
    size_t after = 0;
    for (uint32_t r = 0; r < h.db().regions.size(); ++r)
        after += h.db().regions[RegionId(r)].kind == RegionKind::PackageBody;
    // The body itself and one per waiting instance.
    EXPECT_EQ(after - bodies, 3u);
    testing::expect_lines(h.rendered(), {});
}

// The generic package's context clause is visible inside every instance.
TEST(PackageInstantiation, ContextClauseOfGenericPackageVisibleInInstance) {
    AnalysisHarness h;
    EXPECT_TRUE(h.add("h.vhd", R"(
package helpers is
  function twice (x : integer) return integer;
end package;
package body helpers is
  function twice (x : integer) return integer is begin return 2 * x; end function;
end package body;
)"));
    EXPECT_TRUE(h.add("g.vhd", R"(
library ieee;
use ieee.std_logic_1164.all;
use work.helpers.all;
package gp is
  generic (n : natural);
  subtype word is std_ulogic_vector(twice(n) - 1 downto 0);
end package;
)"));
    EXPECT_TRUE(h.add("i.vhd", R"(
package ip is new work.gp generic map (n => 4);
use work.ip.all;
entity e is end entity;
architecture a of e is
  signal w : word;
begin end architecture;
)"));
    testing::expect_lines(h.rendered(), {});
}

// A scoreboard-like package with a protected type, instantiated for two types and used from one
// testbench.
TEST(PackageInstantiation, ScoreboardForTwoTypes) {
    AnalysisHarness h;
    EXPECT_TRUE(h.add("sb.vhd", R"(
package sb_gen is
  generic (type item; function to_string (x : item) return string is <>);
  type sb_t is protected
    procedure push (x : item);
    impure function pop return item;
    impure function describe return string;
  end protected;
end package;
package body sb_gen is
  type sb_t is protected body
    type arr is array (0 to 15) of item;
    variable data : arr;
    variable count : natural := 0;
    procedure push (x : item) is begin data(count) := x; count := count + 1; end procedure;
    impure function pop return item is begin count := count - 1; return data(count); end function;
    impure function describe return string is
    begin
      if count = 0 then return "empty"; end if;
      return to_string(data(count - 1));
    end function;
  end protected body;
end package body;
)"));
    EXPECT_TRUE(h.add("tb.vhd", R"(
package int_sb is new work.sb_gen generic map (item => integer, to_string => integer'image);
package bit_sb is new work.sb_gen generic map (item => bit);
entity tb is end entity;
architecture a of tb is
  shared variable si : work.int_sb.sb_t;
  shared variable sbit : work.bit_sb.sb_t;
begin
  process
    variable i : integer;
    variable b : bit;
  begin
    si.push(5);
    sbit.push('1');
    i := si.pop;
    b := sbit.pop;
    report si.describe & sbit.describe;
    wait;
  end process;
end architecture;
)"));
    testing::expect_lines(h.rendered(), {});
}

// An entity with a type generic instantiated with two types: two copies with typed ports.
TEST(GenericEntities, TwoInstancesGetTypedCopies) {
    AnalysisHarness h;
    EXPECT_TRUE(h.add("e.vhd", R"(
entity reg is
  generic (type t);
  port (d : in t; q : out t);
end entity;
architecture RTL of reg is
begin
  q <= d;
end architecture;
)"));
    EXPECT_TRUE(h.add("top.vhd", R"(
entity top is end entity;
architecture a of top is
  signal i1, o1 : integer;
  signal i2, o2 : bit;
begin
  u1 : entity work.reg(rtl) generic map (t => integer) port map (d => i1, q => o1);
  u2 : entity work.reg(Rtl) generic map (t => bit) port map (d => i2, q => o2);
end architecture;
)"));
    testing::expect_lines(h.rendered(), {});
    size_t copies = h.db().instance_architectures.size();
    EXPECT_EQ(copies, 2u);
    std::vector<std::string> port_types;
    for (const auto& [copy, arch] : h.db().instance_architectures) {
        const EntityData& e = h.db().decls[copy].as<EntityData>();
        ASSERT_EQ(e.ports.size(), 2u);
        TypeId t = h.db().decls[e.ports[0]].as<ObjectData>().type;
        port_types.push_back(type_display_name(h.db(), t));
    }
    std::sort(port_types.begin(), port_types.end());
    EXPECT_EQ(port_types, (std::vector<std::string>{"BIT", "INTEGER"}));
}

TEST(GenericEntities, FailuresAtTheInstance) {
    const GenericCase cases[] = {
        {"missing_architecture_reported", R"(
entity reg is generic (type t); port (d : in t); end entity;
architecture rtl of reg is begin end architecture;
entity top is end entity;
architecture a of top is
  signal s : bit;
begin
  u : entity work.reg(other) generic map (t => bit) port map (d => s);
end architecture;
)",
         {"entity `reg` has no architecture `other`"}},
        {"error_inside_the_copy_folds_into_one", R"(
entity adder is generic (type t); port (a : in t; y : out t); end entity;
architecture rtl of adder is begin y <= a + a; end architecture;
entity top is end entity;
architecture a of top is
  signal x, z : integer;
begin
  u : entity work.adder generic map (t => integer) port map (a => x, y => z);
end architecture;
)",
         {"t.vhd:3:"}},
    };
    for (const GenericCase& c : cases) check_case(c);
}

}  // namespace
}  // namespace vexa::sema
