// Packages shaped like std_logic_1164 and numeric_std (a nine-valued logic type, its vectors,
// overloaded logical operators, and arithmetic and comparisons on unsigned and signed vectors
// over it), and a package of constants that uses both: no diagnostics in any version.

#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

constexpr std::string_view kLogic = R"(
package logic9 is
  type ulogic is ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-');
  type ulogic_vector is array (natural range <>) of ulogic;
  function resolved (s : ulogic_vector) return ulogic;
  subtype logic is resolved ulogic;
  type logic_vector is array (natural range <>) of logic;
  subtype x01 is resolved ulogic range 'X' to '1';
  function "and"  (l : ulogic; r : ulogic) return ulogic;
  function "or"   (l : ulogic; r : ulogic) return ulogic;
  function "xor"  (l : ulogic; r : ulogic) return ulogic;
  function "nand" (l : ulogic; r : ulogic) return ulogic;
  function "not"  (l : ulogic) return ulogic;
  function "and"  (l, r : ulogic_vector) return ulogic_vector;
  function "or"   (l, r : ulogic_vector) return ulogic_vector;
  function "xor"  (l, r : ulogic_vector) return ulogic_vector;
  function "not"  (l : ulogic_vector) return ulogic_vector;
  function "and"  (l, r : logic_vector) return logic_vector;
  function "or"   (l, r : logic_vector) return logic_vector;
  function "not"  (l : logic_vector) return logic_vector;
  function to_bit (s : ulogic; xmap : bit := '0') return bit;
  function to_bitvector (s : ulogic_vector; xmap : bit := '0') return bit_vector;
  function to_x01 (s : ulogic) return x01;
  function rising_edge (signal s : ulogic) return boolean;
  function is_x (s : ulogic_vector) return boolean;
end package;
)";

constexpr std::string_view kArith = R"(
use work.logic9.all;
package arith is
  type unsigned is array (natural range <>) of ulogic;
  type signed is array (natural range <>) of ulogic;
  function "+" (l, r : unsigned) return unsigned;
  function "+" (l : unsigned; r : natural) return unsigned;
  function "+" (l : natural; r : unsigned) return unsigned;
  function "+" (l, r : signed) return signed;
  function "+" (l : signed; r : integer) return signed;
  function "-" (l, r : unsigned) return unsigned;
  function "-" (l : unsigned; r : natural) return unsigned;
  function "-" (l, r : signed) return signed;
  function "-" (l : signed; r : integer) return signed;
  function "*" (l, r : unsigned) return unsigned;
  function "*" (l, r : signed) return signed;
  function "=" (l, r : unsigned) return boolean;
  function "=" (l : unsigned; r : natural) return boolean;
  function "=" (l : natural; r : unsigned) return boolean;
  function "=" (l, r : signed) return boolean;
  function "=" (l : signed; r : integer) return boolean;
  function "<" (l, r : unsigned) return boolean;
  function "<" (l : unsigned; r : natural) return boolean;
  function "<" (l : signed; r : integer) return boolean;
  function "and" (l, r : unsigned) return unsigned;
  function "not" (l : unsigned) return unsigned;
  function shift_left (arg : unsigned; count : natural) return unsigned;
  function resize (arg : unsigned; new_size : natural) return unsigned;
  function resize (arg : signed; new_size : natural) return signed;
  function to_integer (arg : unsigned) return natural;
  function to_integer (arg : signed) return integer;
  function to_unsigned (arg, size : natural) return unsigned;
  function to_signed (arg : integer; size : natural) return signed;
  function std_match (l, r : ulogic_vector) return boolean;
end package;
)";

constexpr std::string_view kUsers = R"(
use work.logic9.all;
use work.arith.all;
package users is
  constant a : ulogic_vector(7 downto 0) := "0000XXZZ";
  constant b : ulogic_vector(7 downto 0) := (others => '1');
  constant c : ulogic_vector(7 downto 0) := (a and b) or (a xor not b);
  constant l : logic_vector(0 to 3) := ('0', '1', others => 'Z');
  constant u : unsigned(7 downto 0) := to_unsigned(3, 8) + 1;
  constant v : unsigned(7 downto 0) := (u + u) * to_unsigned(2, 8) - 1;
  constant s : signed(7 downto 0) := to_signed(-3, 8) + 1;
  constant e : boolean := u = 4 and not (s < 0) and v /= u;
  constant i : integer := to_integer(u) + to_integer(s) + a'length;
  constant r : unsigned(15 downto 0) := resize(shift_left(u, 2), 16);
  constant x : ulogic := to_x01(a(3)) and not b(0);
  constant m : boolean := std_match(a, b) or is_x(a(3 downto 0));
  constant t : bit_vector(1 downto 0) := to_bitvector(a(1 downto 0));
  constant z : ulogic_vector(3 downto 0) := ulogic_vector(u(3 downto 0));
end package;
)";

TEST(LogicPackages, AnalyseCleanlyInEveryVersion) {
    for (VhdlVersion v : {VhdlVersion::Vhdl1993, VhdlVersion::Vhdl2008, VhdlVersion::Vhdl2019}) {
        AnalysisHarness h(v);
        h.add("logic9.vhd", kLogic, "work", v);
        h.add("arith.vhd", kArith, "work", v);
        h.add("users.vhd", kUsers, "work", v);
        expect_lines(h.rendered(), {});
    }
}

}  // namespace
}  // namespace vexa::sema::testing
