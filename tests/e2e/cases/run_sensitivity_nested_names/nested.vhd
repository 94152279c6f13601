-- Implicit sensitivity of names whose indexes are signals at an inner level: each statement
-- wakes when sel or j changes, not only when m or r does.
library ieee;
use ieee.std_logic_1164.all;
entity sens1 is end entity;
architecture a of sens1 is
  type arr is array (0 to 3) of std_logic_vector(3 downto 0);
  type rec is record f : std_logic_vector(3 downto 0); end record;
  type rarr is array (0 to 3) of rec;
  signal m : arr := ("0001", "0010", "0100", "1000");
  signal r : rarr := ((f => "0001"), (f => "0010"), (f => "0100"), (f => "1000"));
  signal sel : integer range 0 to 3 := 0;
  signal j : integer range 0 to 3 := 0;
  signal y1, y2, y3, y4, y5, y6, y7 : std_logic;
  signal v1 : std_logic_vector(1 downto 0);
begin
  y1 <= m(sel)(2);
  y2 <= '1' when m(sel)(2) = '1' else '0';
  with m(sel)(2) select y3 <= '1' when '1', '0' when others;
  y4 <= r(sel).f(j);
  v1 <= m(sel)(j + 1 downto j);
  process (all) begin
    y5 <= m(sel)(2);
  end process;
  process begin
    wait until m(sel)(2) = '1';
    report "wait until woke at sel=" & integer'image(sel);
    wait;
  end process;
  process begin
    wait for 1 ns;
    sel <= 2;
    wait for 1 ns;
    report "y1=" & std_logic'image(y1) & " y2=" & std_logic'image(y2) & " y3=" & std_logic'image(y3) &
      " y4=" & std_logic'image(y4) & " y5=" & std_logic'image(y5) & " v1=" & to_string(v1);
    j <= 2;
    wait for 1 ns;
    report "y4=" & std_logic'image(y4) & " v1=" & to_string(v1);
    wait;
  end process;
end architecture;
