-- numeric_std over widths 0, 1, 63, 64, 65 and 130 in clocked processes, with metavalues and
-- 'L'/'H' mixed in: sums, differences, relations, conversions.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity lane is
  generic (W : natural);
  port (clk : in std_logic; k : in natural);
end entity;

architecture rtl of lane is
begin
  p : process (clk)
    variable a, b, s, d, t, u : unsigned(W - 1 downto 0);
    variable sa, sb, ss, sd, st : signed(W - 1 downto 0);
    variable seed : natural := 12345 + W;
    variable r : string(1 to 10);
    variable n1, n2 : integer;
  begin
    if rising_edge(clk) then
      for i in 0 to W - 1 loop
        seed := (seed * 1103 + 12345) mod 65521;
        if seed mod 3 = 1 then a(i) := '1'; else a(i) := '0'; end if;
        if seed mod 5 < 2 then b(i) := '1'; else b(i) := '0'; end if;
      end loop;
      if W > 0 then
        if k mod 4 = 1 then b := a; end if;
        if k mod 6 = 2 then a(W - 1) := 'H'; b(0) := 'L'; end if;
        if k mod 7 = 3 then a(W / 2) := 'X'; end if;
        if k mod 9 = 5 then b(W - 1) := 'U'; end if;
        if k mod 11 = 8 then a(0) := '-'; b(W / 3) := 'Z'; end if;
      end if;
      sa := signed(a);
      sb := signed(b);
      s := a + b;
      d := a - b;
      t := a + k;
      u := k - b;
      ss := sa + sb;
      sd := sa - sb;
      st := sb - (k mod 4);
      r := "0000000000";
      if a < b then r(1) := '1'; end if;
      if a = b then r(2) := '1'; end if;
      if a >= k then r(3) := '1'; end if;
      if k > b then r(4) := '1'; end if;
      if sa < sb then r(5) := '1'; end if;
      if sa /= sb then r(6) := '1'; end if;
      if sa <= -k then r(7) := '1'; end if;
      if 3 > sb then r(8) := '1'; end if;
      if a > b then r(9) := '1'; end if;
      if sa >= sb then r(10) := '1'; end if;
      n1 := to_integer(a and to_unsigned(1023 mod 2 ** minimum(W, 10), W));
      n2 := to_integer(sb and to_signed(2 ** minimum(W, 8) / 2 - 1, W));
      report integer'image(W) & " " & to_hstring(s) & " " & to_hstring(d) & " " & to_hstring(t) & " "
             & to_hstring(u) & " " & to_hstring(ss) & " " & to_hstring(sd) & " " & to_hstring(st) & " " & r
             & " " & integer'image(n1) & " " & integer'image(n2) & " "
             & to_hstring(to_unsigned(k mod 2, W)) & " " & to_hstring(to_signed(-(k mod 2), W));
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;

entity numeric_wide is
end entity;

architecture tb of numeric_wide is
  type widths is array (natural range <>) of natural;
  constant ws : widths := (0, 1, 63, 64, 65, 130);
  signal clk : std_logic := '0';
  signal k : natural := 0;
begin
  lanes : for i in ws'range generate
    l : entity work.lane generic map (W => ws(i)) port map (clk, k);
  end generate;
  process
  begin
    for i in 1 to 16 loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      k <= k + 1;
      wait for 5 ns;
    end loop;
    wait;
  end process;
end architecture;
