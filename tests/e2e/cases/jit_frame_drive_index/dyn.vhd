-- Compiled drives of elements at indexes computed at run time, of std_logic vectors and of arrays
-- stored as words, ascending and descending; the last index is outside and the interpreter reports it.
library ieee;
use ieee.std_logic_1164.all;
entity dyn is end;
architecture a of dyn is
  signal v : std_logic_vector(7 downto 0) := (others => '0');
  signal u : std_logic_vector(2 to 5) := (others => 'U');
  type ints is array (10 downto 7) of integer range 0 to 20;
  signal t : ints := (others => 0);
  signal bv : bit_vector(0 to 3) := "0000";
begin
  p: process
  begin
    for i in 0 to 7 loop
      v(i) <= '1' after 1 ns;
      v(7 - i) <= 'Z';
      if i < 4 then
        u(i + 2) <= 'H';
        t(i + 7) <= i * 5;
        bv(i) <= '1' after 2 ns;
      end if;
      wait for 3 ns;
    end loop;
    for i in 0 to 9 loop
      v(i) <= 'X';  -- the last passes the signal's range
      wait for 1 ns;
    end loop;
    wait;
  end process;
  m: process (v, u, t, bv)
  begin
    report to_string(v) & " " & to_string(u) & " " & integer'image(t(10)) & integer'image(t(8)) & " " & to_string(bv);
  end process;
end;
