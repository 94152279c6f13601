library ieee;
use ieee.std_logic_1164.all;
entity forces is end entity;
architecture a of forces is
  signal s : std_logic := '0';
  signal n : integer := 0;
  signal follow : std_logic;
begin
  s <= '1' after 1 ns, '0' after 5 ns, '1' after 8 ns;
  n <= 1 after 1 ns, 2 after 3 ns;
  follow <= s;
  ctl: process
  begin
    wait for 2 ns;
    s <= force 'Z';
    n <= force 100;
    wait for 2 ns;
    n <= release;
    wait for 2 ns;
    s <= release;
    wait;
  end process;
  watch: process
  begin
    wait on s, n, follow;
    report "s=" & std_logic'image(s) & " n=" & integer'image(n) & " follow=" & std_logic'image(follow);
  end process;
end architecture;
