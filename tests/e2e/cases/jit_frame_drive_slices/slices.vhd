-- Slices of vector signals at bounds computed at run time: byte lanes of a word driven by the
-- processes of a generate (their bounds from its parameter), and a nibble at a variable position.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity slices is end;
architecture a of slices is
  signal clk : std_ulogic := '0';
  signal word : std_ulogic_vector(31 downto 0) := x"01234567";
  signal up : std_logic_vector(0 to 15) := (others => '0');
begin
  clk <= not clk after 5 ns when now < 100 ns;
  lanes: for g in 0 to 3 generate
    process (clk)
    begin
      if rising_edge(clk) then
        word(g * 8 + 7 downto g * 8) <= std_ulogic_vector(unsigned(word(g * 8 + 7 downto g * 8)) + g + 1);
      end if;
    end process;
  end generate;
  walk: process (clk)
    variable m : natural range 0 to 12 := 0;
  begin
    if falling_edge(clk) then
      up(m to m + 3) <= std_logic_vector(to_unsigned(m + 3, 4));
      m := (m + 5) mod 13;
    end if;
  end process;
  show: process (clk)
  begin
    if falling_edge(clk) then
      report to_hstring(word) & " " & to_string(up);
    end if;
  end process;
end;
