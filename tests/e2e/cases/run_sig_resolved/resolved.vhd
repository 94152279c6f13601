library ieee;
use ieee.std_logic_1164.all;
entity resolved is end entity;
architecture a of resolved is
  type pair is record
    count : natural;
    last : integer;
  end record;
  type pair_vector is array (natural range <>) of pair;
  -- counts the drivers and keeps the largest value
  function tally(drivers : pair_vector) return pair is
    variable r : pair := (0, integer'low);
  begin
    for k in drivers'range loop
      r.count := r.count + drivers(k).count;
      if drivers(k).last > r.last then r.last := drivers(k).last; end if;
    end loop;
    return r;
  end function;
  subtype tallied is tally pair;
  signal s : std_logic;
  signal v : std_logic_vector(1 downto 0);
  signal t : tallied := (0, 0);
begin
  s <= '1';
  s <= '0' after 2 ns, 'Z' after 4 ns;
  v <= "1Z";
  v <= "ZL" after 1 ns, "HH" after 3 ns;
  t <= (1, 5);
  t <= (1, 7) after 1 ns, (1, -3) after 2 ns;
  t <= (1, 2);
  watch: process
  begin
    report "s=" & std_logic'image(s) & " v=" & std_logic'image(v(1)) & std_logic'image(v(0))
      & " t=(" & integer'image(t.count) & "," & integer'image(t.last) & ")";
    wait on s, v, t;
  end process;
end architecture;
