library ieee;
use ieee.std_logic_1164.all;
entity prefix_drivers is end entity;
architecture a of prefix_drivers is
  type t_b is record
    r : std_logic_vector(3 downto 0);
    s : std_logic_vector(3 downto 0);
    q : std_logic_vector(3 downto 0);
    n : std_logic_vector(3 downto 0);
  end record;
  signal b : t_b;
  signal clk : std_logic := '0';
begin
  -- An index from a loop: the driver is b.r, not all of b.
  pr: process (clk)
  begin
    for i in 0 to 3 loop
      if clk = '1' then
        b.r(i) <= '1';
      else
        b.r(i) <= '0';
      end if;
    end loop;
  end process;
  -- A slice with a bound from a variable: the driver is b.s.
  ps: process (clk)
    variable k : natural := 1;
  begin
    b.s <= "0000";
    if clk = '1' then
      b.s(k downto 0) <= "11";
    end if;
  end process;
  b.q <= not b.r;
  b.n <= b.r xor b.s;
  process
  begin
    wait for 1 ns;
    report "r=" & to_string(b.r) & " s=" & to_string(b.s) & " q=" & to_string(b.q) & " n=" & to_string(b.n);
    clk <= '1';
    wait for 1 ns;
    report "r=" & to_string(b.r) & " s=" & to_string(b.s) & " q=" & to_string(b.q) & " n=" & to_string(b.n);
    wait;
  end process;
end architecture;
