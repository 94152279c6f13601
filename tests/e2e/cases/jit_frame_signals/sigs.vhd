-- A checker that reads scalar signals of several types in conditions, expressions and
-- assertions; it compiles in the frame form while the driver stays interpreted.
library ieee;
use ieee.std_logic_1164.all;
entity sigs is end entity;
architecture a of sigs is
  signal clk : std_logic := '0';
  signal n : integer := 3;
  signal b : boolean := false;
  signal d : time := 1 ns;
  type state_t is (idle, run, done);
  signal st : state_t := idle;
begin
  clk <= not clk after 5 ns when now < 120 ns;
  drive: process (clk) begin
    if clk = '1' then
      n <= n + 1;
      b <= not b;
      d <= d * 2;
      if st = idle then st <= run; elsif st = run and n > 8 then st <= done; end if;
    end if;
  end process;
  check: process
    variable x, y : integer := 0;
    variable t : time := 0 ns;
  begin
    wait on clk;
    x := -n;
    y := abs x + 2;
    t := -(d * y);
    if (n > 5 and b) or st = done then
      x := x - 1;
    end if;
    if not b xor (n mod 2 = 0) then y := y + 1; end if;
    if clk = '1' and st /= idle then y := y + 100; end if;
    assert x < -3;
    assert y < 108 report "y is large";
    assert t > -200 ns report "t is far" severity warning;
    report "tick";
    if n > 12 then wait; end if;
  end process;
end architecture;
