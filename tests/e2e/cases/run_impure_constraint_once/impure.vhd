-- A type's constraint that calls an impure function calls it once, where the type is
-- elaborated (package, architecture, process), not once per object; a subprogram's own type
-- once per call.
package widths is
  impure function width(tag : string) return natural;
end package;
package body widths is
  impure function width(tag : string) return natural is
  begin
    report "width called for " & tag;
    return 4;
  end function;
end package body;

use work.widths.all;
package shapes is
  type lane_array is array (natural range <>) of bit_vector(width("lane_array") - 1 downto 0);
  type lane_pair is array (0 to 1) of bit_vector(width("lane_pair") - 1 downto 0);
  function lanes return lane_pair;
end package;

package body shapes is
  function lanes return lane_pair is
    variable r : lane_pair;
  begin
    return r;
  end function;
end package body;

use work.widths.all;
use work.shapes.all;
entity tb is
end entity;
architecture sim of tb is
  type word_array is array (natural range <>) of bit_vector(width("word_array") - 1 downto 0);
  type word_pair is array (0 to 1) of bit_vector(width("word_pair") - 1 downto 0);
  type rec is record
    f : bit_vector(width("rec") downto 0);
  end record;
  subtype row_t is bit_vector(width("row_t") + 1 downto 0);
  signal a : word_array(0 to 1);
  signal b : word_array(0 to 2);
  constant c : word_array(0 to 0) := (others => "1010");
  signal p1, p2 : word_pair;
  signal r1, r2 : rec;
  signal w1, w2 : row_t;
  signal l1, l2 : lane_pair;
  signal l3 : lane_array(0 to 1);
begin
  process
    type local_pair is array (0 to 1) of bit_vector(width("local_pair") - 1 downto 0);
    variable v : word_array(0 to 3);
    variable w : rec;
    variable x, y : local_pair;
    constant n : natural := width("n");
    type sized is array (0 to 1) of bit_vector(n - 1 downto 0);
    variable z : sized;
    procedure each_call is
      type call_pair is array (0 to 1) of bit_vector(width("call_pair") - 1 downto 0);
      variable q : call_pair;
    begin
      report "call_pair'length=" & integer'image(q(0)'length);
    end procedure;
  begin
    l1 <= lanes;
    l2 <= lanes;
    each_call;
    each_call;
    report "lengths: " & integer'image(a(0)'length) & " " & integer'image(v(3)'length) & " " &
           integer'image(p2(1)'length) & " " & integer'image(r2.f'length) & " " &
           integer'image(w.f'length) & " " & integer'image(w2'length) & " " &
           integer'image(l2(0)'length) & " " & integer'image(l3(1)'length) & " " &
           integer'image(y(1)'length) & " " & integer'image(z(1)'length);
    wait;
  end process;
end architecture;
