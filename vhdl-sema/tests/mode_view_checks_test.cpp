// The element modes of ports of a mode view: assignment targets and the actuals of output ports
// follow each element's effective mode, through nested, converse and array-of-record views.
#include <gtest/gtest.h>

#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema {
namespace {

using Case = testing::FragmentCase;

// Analyses small VHDL designs that share one package of records and views, and compares the
// reported diagnostics with an expected list. The package comes first in the analysed text, so
// each case body sees the same views: a plain one, its converse through an alias, and one that
// nests a converse view. A port declared with a view has no single mode; each element gets its
// own, and a converse swaps in and out while inout stays as it is. A case with an empty list must
// pass without a message.
constexpr const char* kViews = R"(
package p is
  type inner_t is record x, y : bit; end record;
  type bus_t is record valid, ready : bit; sub : inner_t; end record;
  type bus_arr is array (natural range <>) of bus_t;
  view inner_v of inner_t is x : out; y : in; end view;
  view master_v of bus_t is valid : out; ready : in; sub : view inner_v; end view;
  alias slave_v is master_v'converse;
  view mixed_v of bus_t is valid, ready : inout; sub : view inner_v'converse; end view;
end package;
entity sub is port (i : in bit; q : out bit); end entity;
architecture a of sub is begin end architecture;
)";

TEST(ModeViewChecks, ElementModes) {
    // Two converses cancel out. In mixed_v, sub uses inner_v'converse, so m.sub.x is in and
    // m.sub.y is out; port s takes the converse of mixed_v, so s.sub.x is out again and s.sub.y is
    // in. Messages name the element behind the name written: the alias r is reported as `m.ready`,
    // and m(1).ready without its index.
    const Case cases[] = {
        {"out_elements_written_and_read", R"(
use work.p.all;
entity e is port (m : view master_v; s : view slave_v); end entity;
architecture a of e is begin
  m.valid <= m.ready;
  s.ready <= s.valid;
  m.sub.x <= s.sub.x;
  process begin m.valid <= '1'; s.sub.y <= m.valid; wait; end process;
end architecture;
)",
         {}},
        {"in_elements_assigned", R"(
use work.p.all;
entity e is port (m : view master_v; s : view slave_v); end entity;
architecture a of e is
  alias r is m.ready;
begin
  m.ready <= '1';
  s.valid <= '0';
  process begin m.sub.y <= '1'; s.sub.x <= '0'; r <= '1'; wait; end process;
  m <= (valid => '1', ready => '0', sub => (x => '0', y => '0'));
end architecture;
)",
         {"t.vhd:19:3: error[assignment-target] `m.ready` is a port of mode in: it can only be read",
          "t.vhd:20:3: error[assignment-target] `s.valid` is a port of mode in",
          "`m.sub.y` is a port of mode in", "`s.sub.x` is a port of mode in",
          "`m.ready` is a port of mode in", "t.vhd:22:3: error[assignment-target] `m.ready`"}},
        {"nested_converse_view", R"(
use work.p.all;
entity e is port (m : view mixed_v; s : view mixed_v'converse); end entity;
architecture a of e is begin
  m.valid <= s.ready;
  s.valid <= '1';
  m.sub.y <= '1';
  s.sub.x <= '1';
  m.sub.x <= '1';
  s.sub.y <= '1';
end architecture;
)",
         {"t.vhd:21:3: error[assignment-target] `m.sub.x` is a port of mode in",
          "t.vhd:22:3: error[assignment-target] `s.sub.y` is a port of mode in"}},
        {"array_of_record_view", R"(
use work.p.all;
entity e is port (m : view (master_v) of bus_arr(0 to 1)); end entity;
architecture a of e is begin
  m(0).valid <= '1';
  m(1).ready <= '1';
end architecture;
)",
         {"t.vhd:18:3: error[assignment-target] `m.ready` is a port of mode in"}},
        {"instance_port_actuals", R"(
use work.p.all;
entity e is port (m : view master_v; s : view slave_v); end entity;
architecture a of e is begin
  u1 : entity work.sub port map (i => m.ready, q => m.valid);
  u2 : entity work.sub port map (i => m.valid, q => s.valid);
  u3 : entity work.sub port map (i => s.sub.x, q => m.sub.y);
end architecture;
)",
         {"t.vhd:18:48: error[association] port `q` of mode out cannot be associated with "
          "`s.valid` of mode in",
          "t.vhd:19:48: error[association] port `q` of mode out cannot be associated with "
          "`m.sub.y` of mode in"}},
    };
    for (const Case& c : cases) testing::check_fragment_case(c, VhdlVersion::Vhdl2019, kViews);
}

}  // namespace
}  // namespace vexa::sema
