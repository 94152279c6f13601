-- Null elements after other elements of a waveform: a scalar bus, a vector bus whole and in
-- parts, a register, beside another driver and later part drives (an inertial drive of one
-- element cuts it out of a later null transaction: that element stays on, with its value).
library ieee;
use ieee.std_logic_1164.all;

entity nlate is
end entity;

architecture a of nlate is
  signal clk : std_logic := '0';
  signal b : std_logic bus := 'H';
  signal r : std_logic register := '0';
  signal vb : std_logic_vector(3 downto 0) bus := "HHHH";
  signal n : integer := 0;
begin
  clk <= not clk after 5 ns when now < 170 ns;

  p : process (clk)
  begin
    if rising_edge(clk) then
      n <= n + 1;
      case n mod 4 is
        when 0 =>
          b <= '1', null after 3 ns; r <= '1' after 1 ns, null after 2 ns, 'Z' after 6 ns;
          vb <= "1010", null after 4 ns;
        when 1 =>
          b <= transport '0' after 1 ns, null after 2 ns, '1' after 7 ns; vb(1) <= '1', null after 2 ns;
          r <= null;
        when 2 =>
          vb(3 downto 2) <= "01" after 1 ns, null after 3 ns, "11" after 4 ns; b <= null after 1 ns, 'X' after 2 ns;
        when others =>
          vb <= null, "0101" after 2 ns, null after 3 ns; vb(0) <= '1' after 1 ns; r <= '0', null after 1 ns;
      end case;
      report "p: " & boolean'image(b'driving) & " " & boolean'image(vb'driving) & " " & boolean'image(vb(0)'driving);
    end if;
  end process;

  q : process (clk)
  begin
    if falling_edge(clk) then
      if n mod 3 = 0 then
        vb(0) <= '0';
        b <= 'L', null after 2 ns;
      else
        vb <= null after 1 ns;
      end if;
    end if;
  end process;

  watch : process (b, r, vb)
  begin
    report std_logic'image(b) & " " & std_logic'image(r) & " " & to_string(vb);
  end process;
end architecture;
