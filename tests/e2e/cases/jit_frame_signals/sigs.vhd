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
  signal sel : std_logic_vector(3 downto 0) := "0000";
begin
  clk <= not clk after 5 ns when now < 120 ns;
  drive: process (clk) begin
    if clk = '1' then
      n <= n + 1;
      b <= not b;
      d <= d * 2;
      sel <= sel(2 downto 0) & not sel(3);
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
    case sel is
      when "0000" => x := x + 10;
      when "0001" | "0011" => x := x - 20;
      when "1110" => x := x - 5;
      when others => null;
    end case;
    case st is
      when idle => y := y + 1;
      when run => y := y - 1;
      when done => y := y + 3;
    end case;
    case n is
      when 0 to 4 => x := x * 2;
      when 5 | 7 | 9 => x := x - 1;
      when 10 to 11 => y := y - 2;
      when others => null;
    end case;
    assert x < -3 report "x = " & integer'image(x) & " y = " & integer'image(y);
    assert y < 108 report "y is large";
    assert t > -200 ns report "t is far" severity warning;
    report "tick";
    if n > 12 then wait; end if;
  end process;
end architecture;
