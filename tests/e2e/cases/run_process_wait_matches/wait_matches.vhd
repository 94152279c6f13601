-- Processes that wait for `?=` and `=` of a signal and a literal, in either order, and a
-- clocked process whose one condition is `?=`, while the signal goes through every value.
library ieee; use ieee.std_logic_1164.all;
entity wait_matches is end;
architecture a of wait_matches is
  signal c : std_logic := 'U';
  signal n : natural := 0;
  constant seq : std_ulogic_vector := "01HL0X1Z-W1UH0";
begin
  drive : process begin
    for i in seq'range loop
      wait for 10 ns;
      c <= seq(i);
    end loop;
    wait;
  end process;

  match_one : process begin
    wait until c ?= '1';
    report "c ?= '1' on " & std_ulogic'image(c);
  end process;

  match_low : process begin
    wait until 'L' ?= c;
    report "'L' ?= c on " & std_ulogic'image(c);
  end process;

  match_dc : process begin
    wait until c ?= '-';
    report "c ?= '-' on " & std_ulogic'image(c);
    wait until now > 200 ns;
  end process;

  equal_left : process begin
    wait until 'H' = c;
    report "'H' = c on " & std_ulogic'image(c);
  end process;

  count : process (c) begin
    if c ?= 'H' then n <= n + 1; end if;
  end process;

  show : process (n) begin
    report "n = " & integer'image(n) & " at " & time'image(now);
  end process;
end;
