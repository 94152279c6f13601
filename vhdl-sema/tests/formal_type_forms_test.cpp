// Formal array types of generic lists with index constraints and constrained element subtypes,
// and extended identifiers in formal type definitions.
#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema {
namespace {

using Case = testing::FragmentCase;

constexpr const char* kTypes = R"(
package tp is
  type \Elem\ is (lo, hi);
  constant n : natural := 4;
end package;
)";

TEST(FormalArrayIndexConstraints, Forms) {
    // The first two cases pass actuals that must match the formal's constraints. In the first, `n`
    // is 4, so the formal `an` runs from 0 to 3 and accepts `w4`. The second ends with a separate
    // package `h` whose undeclared bound is the one fault, which shows that bounds inside an
    // element subtype are resolved too. The remaining cases each provoke one message, some given
    // with a position and some by message text alone.
    const Case cases[] = {
        {"constraints_and_type_marks", R"(
use work.tp.all;
package g is
  generic (type e;
           type a8 is array (0 to 7) of e;
           type an is array (natural range 0 to n - 1) of e;
           type au is array (natural range <>) of \Elem\;
           type a2 is array (1 to 2, work.tp.\Elem\) of bit);
  function len (x : a8) return natural;
end package;
package body g is
  function len (x : a8) return natural is begin return x'length; end function;
end package body;
use work.tp.all;
package i is
  type w8 is array (0 to 7) of bit;
  type w4 is array (0 to 3) of bit;
  type ev is array (natural range <>) of \Elem\;
  type m is array (1 to 2, \Elem\) of bit;
  package gi is new work.g generic map (e => bit, a8 => w8, an => w4, au => ev, a2 => m);
  constant k : natural := gi.len(w8'(others => '1'));
end package;
)",
         {}},
        {"constrained_element_subtypes", R"(
package g is
  generic (type a is array (natural range <>) of bit_vector(7 downto 0);
           type b is array (0 to 3) of std.standard.bit_vector(0 to 1);
           type c is array (0 to 3) of natural range 0 to 9);
end package;
package i is
  type w is array (natural range <>) of bit_vector(7 downto 0);
  type v is array (0 to 3) of bit_vector(0 to 1);
  type n is array (0 to 3) of natural range 0 to 9;
  package gi is new work.g generic map (a => w, b => v, c => n);
end package;
package h is generic (type a is array (natural range <>) of bit_vector(7 downto nosuch)); end package;
)",
         {"t.vhd:18:81: error[undeclared] `nosuch` is not declared"}},
        {"undeclared_bound", R"(
package g is generic (type e; type a is array (0 to nosuch) of e); end package;
)",
         {"t.vhd:7:53: error[undeclared] `nosuch` is not declared"}},
        {"not_discrete", R"(
package g is generic (type e; type a is array (1.0 to 2.0) of e); end package;
)",
         {"t.vhd:7:48: error[wrong-kind] an array's index is of a discrete type, and REAL is not one"}},
        {"mixed_with_definitions", R"(
package g is generic (type e; type a is array (natural range <>, 0 to 3) of e); end package;
)",
         {"index subtype definitions (`t range <>`) and index constraints are not mixed"}},
        {"constrained_formal_needs_constrained_actual", R"(
package g is generic (type a is array (0 to 3) of bit); end package;
package i is new work.g generic map (a => bit_vector);
)",
         {"`BIT_VECTOR` cannot be the actual of generic type `a`: the formal is constrained, the "
          "actual unconstrained"}},
        // Extended identifiers keep their case: `\elem\` is another name than `\Elem\`.
        {"extended_identifier_exact", R"(
use work.tp.all;
package g is generic (type a is array (natural range <>) of \elem\); end package;
)",
         {"the definition of formal type `a` names a type that is not visible here"}},
    };
    // Formal array types in a generic list need VHDL-2019, so all the cases run at that version.
    for (const Case& c : cases) testing::check_fragment_case(c, VhdlVersion::Vhdl2019, kTypes);
}

}  // namespace
}  // namespace vexa::sema
