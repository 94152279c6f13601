library ieee;
use ieee.std_logic_1164.all;
entity concurrent is end entity;
architecture a of concurrent is
  signal sel : integer range 0 to 3 := 0;
  signal a, b : std_logic := '0';
  signal y_cond, y_sel, y_sel2 : std_logic;
  signal code : std_logic_vector(1 downto 0) := "00";
  signal level : integer;
begin
  sel <= 1 after 1 ns, 2 after 2 ns, 3 after 3 ns;
  a <= '1' after 1500 ps;
  b <= 'X' after 2500 ps;
  code <= "01" after 4 ns, "10" after 5 ns, "11" after 6 ns;
  y_cond <= a when sel = 1 else
            b when sel = 2 else
            'Z';
  with sel select
    y_sel <= a when 0 | 1,
             b when 2,
             '1' when others;
  with code select
    y_sel2 <= '0' when "00",
              '1' when "01",
              'L' when "10",
              'X' when others;
  level <= 0 when y_sel2 = '0' else 1 when y_sel2 = '1' else 2;
  watch: process
  begin
    wait on y_cond, y_sel, y_sel2, level;
    report "y_cond=" & std_logic'image(y_cond) & " y_sel=" & std_logic'image(y_sel)
      & " y_sel2=" & std_logic'image(y_sel2) & " level=" & integer'image(level);
  end process;
end architecture;
