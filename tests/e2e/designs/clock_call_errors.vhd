-- Drives of a suspended procedure call that go wrong after many cycles: a value outside the
-- formal's subtype (`fault` 1), a negative delay (2), the delays of a waveform that do not
-- ascend (3). Each is reported at the assignment, as the interpreter reports it; the run stops
-- 100 cycles later when none is.
library ieee;
use ieee.std_logic_1164.all;
entity clock_call_errors is
  generic (fault : natural := 1; at : natural := 400);
end entity;
architecture a of clock_call_errors is
  subtype small is integer range 0 to 50;
  signal clk : std_logic := '0';
  signal level : small := 0;
  procedure tick(signal c : inout std_logic; signal q : out small; constant period : in time;
                 constant fault : in natural; constant at : in natural) is
    variable n : integer := 0;
    variable extra : integer := 0;
    variable d1 : time := period / 4;
    variable d2 : time := period / 2;
  begin
    loop
      n := n + 1;
      if n = at then
        case fault is
          when 1 => extra := 100;
          when 2 => d1 := -1 ns;
          when others => d2 := d1;
        end case;
      end if;
      c <= '1' after d1, '0' after d2;
      q <= n mod 40 + extra;
      wait for period;
    end loop;
  end procedure;
begin
  tick(clk, level, 10 ns, fault, at);
  process (clk)
    variable k : natural := 0;
  begin
    if rising_edge(clk) then
      k := k + 1;
      if k mod 100 = 0 then
        report "edge " & integer'image(k) & " level " & integer'image(level);
      end if;
      if k = at + 100 then
        std.env.stop;
      end if;
    end if;
  end process;
end architecture;
