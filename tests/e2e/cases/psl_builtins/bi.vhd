-- prev, rose, fell and stable from the first tick on: before the second tick prev gives the
-- value at the first activation; '1' to 'H' is no rise but is a change.
library ieee; use ieee.std_logic_1164.all;
entity bi is end entity;
architecture a of bi is
  signal clk : bit := '0';
  signal x : integer := 0;
  signal s : std_logic := '0';
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  x <= x + 1 after 10 ns when x < 4;
  s <= '1' after 10 ns, 'H' after 20 ns, '0' after 30 ns;
  -- psl t: assert always false report "x " & integer'image(x) & " prev " & integer'image(prev(x)) & " prev3 " & integer'image(prev(x, 3)) & " rose " & boolean'image(rose(s)) & " fell " & boolean'image(fell(s)) & " stable " & boolean'image(stable(s)) severity note;
end architecture;
