-- Compiled drives of several waveform elements: a std_ulogic scalar, a whole vector, a slice,
-- an integer and a transport waveform, over pending transactions the first element's mechanism
-- removes or keeps; then delays that do not rise, which fail at the assignment.
library ieee;
use ieee.std_logic_1164.all;
entity waveforms is end;
architecture a of waveforms is
  signal c : std_logic := '0';
  signal v : std_logic_vector(7 downto 0) := (others => '0');
  signal n : integer range 0 to 99 := 0;
  signal t : integer := 0;
begin
  p: process
    variable d : time := 4 ns;
  begin
    for i in 1 to 3 loop
      c <= '1', '0' after 2 ns, 'H' after 3 ns;
      v <= not v, v(3 downto 0) & v(7 downto 4) after 1 ns, x"A5" after 4 ns;
      v(5 downto 2) <= "1111" after 2 ns, "0110" after 3 ns;
      n <= n + 1 after 1 ns, n + 2 after 2 ns, n + i after d;
      t <= transport t + 10 after 5 ns;
      t <= transport t + 1 after 1 ns, t + 2 after 2 ns;
      wait for 6 ns;
      report std_logic'image(c) & " " & integer'image(n) & " " & integer'image(t);
      d := d - 1 ns;
    end loop;
    wait;
  end process;
end;
