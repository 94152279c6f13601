// Places that need a signal name: the actual of a port of mode out, inout or buffer, and the
// elements of a sensitivity list, through aliases and external names.
#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema {
namespace {

using Case = testing::FragmentCase;

constexpr const char* kSub = R"(
entity sub is port (i : in bit; q : out bit; r : inout bit; b : buffer bit); end entity;
architecture a of sub is begin end architecture;
)";

TEST(SignalNameChecks, PortActualsAndSensitivity) {
    const Case cases[] = {
        {"constants_as_actuals_of_output_ports", R"(
entity top is generic (g : bit := '1'); end entity;
architecture a of top is
  constant c : bit := '0';
  constant cv : bit_vector(0 to 1) := "01";
  alias ac is c;
  signal s : bit;
begin
  u1 : entity work.sub port map (i => c, q => c, r => s, b => s);
  u2 : entity work.sub port map (i => s, q => s, r => << constant .top.c : bit >>, b => ac);
  u3 : entity work.sub port map (i => s, q => cv(0), r => s, b => g);
end architecture;
)",
         {"t.vhd:12:42: error[association] the actual of port `q` of mode out is a signal name or "
          "`open`, not a constant",
          "t.vhd:13:50: error[association] the actual of port `r` of mode inout is a signal name or "
          "`open`, not a constant",
          "t.vhd:13:84: error[association] the actual of port `b` of mode buffer is a signal name or "
          "`open`, not a constant",
          "t.vhd:14:42: error[association] the actual of port `q` of mode out",
          "t.vhd:14:62: error[association] the actual of port `b` of mode buffer"}},
        {"signals_aliases_and_open_pass", R"(
entity top is end entity;
architecture a of top is
  signal s : bit_vector(0 to 3);
  alias a1 is s(1);
begin
  u1 : entity work.sub port map (i => '1', q => s(0), r => a1, b => open);
  u2 : entity work.sub port map (i => s(2), q => << signal .top.s : bit_vector(0 to 3) >>(3),
                                 r => open, b => open);
end architecture;
)",
         {}},
        {"aliases_in_sensitivity_lists", R"(
entity top is end entity;
architecture a of top is
  constant c : bit := '0';
  signal s : bit_vector(0 to 3);
  alias as1 is s(1);
  alias aas is as1;
  alias aes is << signal .top.s : bit_vector(0 to 3) >>;
  alias ac is << constant .top.c : bit >>;
  alias ac2 is c;
begin
  process (as1, aas, aes) begin end process;
  process (ac) begin end process;
  process (ac2) begin end process;
end architecture;
)",
         {"t.vhd:16:12: error[wrong-kind] a sensitivity list names signals",
          "t.vhd:17:12: error[wrong-kind] a sensitivity list names signals"}},
    };
    for (const Case& c : cases) testing::check_fragment_case(c, VhdlVersion::Vhdl2008, kSub);
}

}  // namespace
}  // namespace vexa::sema
