-- A clock procedure whose waveform's delays come from its parameters: with a duty cycle of 1.0
-- they do not ascend, reported at the assignment, after a wait, as the interpreter reports it.
library ieee;
use ieee.std_logic_1164.all;
entity chain_wave_order is end entity;
architecture a of chain_wave_order is
  signal good, bad : std_logic := '0';
  procedure clock(signal c : out std_logic; constant period : in time; constant duty : in real) is
    constant high : time := period * duty;
  begin
    wait for 20 ns;
    loop
      c <= '1', '0' after high, '1' after period;
      wait for period;
    end loop;
  end procedure;
begin
  clock(good, 10 ns, 0.5);
  clock(bad, 10 ns, 1.0);
  process (good)
  begin
    report "good=" & std_logic'image(good);
  end process;
end architecture;
