-- Records built from aggregates and constants, their fields and the elements of arrays of
-- records, and package shared variables, assigned in a clocked loop.
library ieee;
use ieee.std_logic_1164.all;
package shared_state is
  type pair is record a : integer; b : integer range 0 to 99; c : integer; end record;
  type cell is record v : std_logic_vector(3 downto 0); n : natural; k : character; end record;
  type cells is array (0 to 3) of cell;
  constant c_pair : pair := (a => 4, b => 5, c => 6);
  constant c_cell : cell := (v => "01ZX", n => 12, k => 'q');
  shared variable total : integer := 0;
  shared variable last : pair := (0, 0, 0);
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.shared_state.all;
entity rec is end entity;
architecture a of rec is
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 60 ns;

  p: process (clk)
    variable r : pair := (0, 0, 0);
    variable q : cell := c_cell;
    variable t : cells;
    variable n : integer := 0;
  begin
    if rising_edge(clk) then
      n := n + 1;
      r := (a => n, b => (n * 7) mod 100, others => 0);
      r.c := r.a + r.b;
      if n mod 2 = 0 then
        q := (v => (others => '1'), n => n, k => 'e');
      else
        q := c_cell;
        q.v(n mod 4) := '0';
      end if;
      t(n mod 4).n := t((n + 3) mod 4).n + n;
      t(n mod 4).v := q.v;
      total := total + r.c;
      last := (r.b, 1, total);
      last.b := n mod 10;
      report integer'image(r.a) & " " & integer'image(r.b) & " " & integer'image(r.c) & " " &
        to_string(q.v) & " " & integer'image(q.n) & " " & q.k & " " &
        integer'image(t(n mod 4).n) & " " & to_string(t(n mod 4).v) & " " &
        integer'image(total) & " " & integer'image(last.a) & " " & integer'image(last.b) & " " &
        integer'image(last.c);
    end if;
  end process;
end architecture;
