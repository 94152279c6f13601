-- Equality of std_logic_vector signals with literals as key words in compiled code (a nine-element
-- signal stays the interpreter's); the watcher compiles in the frame form.
library ieee;
use ieee.std_logic_1164.all;
entity t9 is end;
architecture a of t9 is
  signal sel : std_logic_vector(2 downto 0) := "000";
  signal wide : std_logic_vector(8 downto 0) := (others => '0');
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 100 ns;
  drive: process (clk) begin
    if rising_edge(clk) then
      sel <= sel(1 downto 0) & not sel(2);
      wide <= wide(7 downto 0) & sel(0);
    end if;
  end process;
  watch: process
    variable n : integer := 0;
  begin
    wait on sel;
    if sel = "001" then n := n + 1; end if;
    if "110" /= sel then n := n + 10; end if;
    if sel = "0X1" then n := n + 1000; end if;
    if wide = "000000000" then n := n + 100; end if;
    assert n < 0 report "n = " & integer'image(n) severity note;
    if now > 90 ns then wait; end if;
  end process;
end;
