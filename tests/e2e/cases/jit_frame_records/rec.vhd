-- Records built from aggregates and constants, their fields and the elements of arrays of
-- records, and package shared variables, assigned in a clocked loop.
library ieee;
use ieee.std_logic_1164.all;
package shared_state is
  type sample is record
    count : integer;
    level : integer range 0 to 99;
    sum   : integer;
  end record;
  type lane is record
    flags : std_logic_vector(3 downto 0);
    hits  : natural;
    tag   : character;
  end record;
  type lanes is array (0 to 3) of lane;
  constant idle_lane : lane := (flags => "01ZX", hits => 12, tag => 'q');
  shared variable total : integer := 0;
  shared variable last : sample := (0, 0, 0);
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
    variable r : sample := (0, 0, 0);
    variable q : lane := idle_lane;
    variable t : lanes;
    variable n : integer := 0;
  begin
    if rising_edge(clk) then
      n := n + 1;
      r := (count => n, level => (n * 7) mod 100, others => 0);
      r.sum := r.count + r.level;
      if n mod 2 = 0 then
        q := (flags => (others => '1'), hits => n, tag => 'e');
      else
        q := idle_lane;
        q.flags(n mod 4) := '0';
      end if;
      t(n mod 4).hits := t((n + 3) mod 4).hits + n;
      t(n mod 4).flags := q.flags;
      t((n + 1) mod 4) := q;
      total := total + r.sum;
      last := (r.level, 1, total);
      last.level := n mod 10;
      report integer'image(r.count) & " " & integer'image(r.level) & " " & integer'image(r.sum) & " " &
        to_string(q.flags) & " " & integer'image(q.hits) & " " & q.tag & " " &
        integer'image(t(n mod 4).hits) & " " & to_string(t(n mod 4).flags) & " " &
        integer'image(total) & " " & integer'image(last.count) & " " & integer'image(last.level) & " " &
        integer'image(last.sum);
    end if;
  end process;
end architecture;
