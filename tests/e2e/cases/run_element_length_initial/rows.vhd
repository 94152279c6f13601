-- An array of constrained vectors whose initial value has elements of another length: the
-- declaration fails, compiled or interpreted (the elements were kept at their own length).
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity rows is end entity;
architecture a of rows is
  type words is array (0 to 2) of unsigned(6 downto 0);
  signal w : words := (x"81", x"00", x"00");
begin
  process
  begin
    report "w0=" & to_hstring(w(0));
    wait;
  end process;
end architecture;
