-- Null transactions over parts of guarded std_logic vectors: the driver turns off those
-- elements only, a later drive of other elements leaves them off, 'driving of the whole and of
-- parts; ends on 'driving_value of a driver that is off.
library ieee;
use ieee.std_logic_1164.all;

entity nullp is
end entity;

architecture a of nullp is
  signal clk : std_logic := '0';
  signal vb : std_logic_vector(3 downto 0) bus := "HHHH";
  signal vr : std_logic_vector(0 to 3) register := "0000";
  signal n : integer := 0;
begin
  clk <= not clk after 5 ns when now < 170 ns;

  p : process (clk)
    variable v : std_logic_vector(3 downto 0);
  begin
    if rising_edge(clk) then
      n <= n + 1;
      case n mod 4 is
        when 0 =>
          vb <= "1010"; vr <= "1100";
        when 1 =>
          vb(1) <= null; vr(1 to 2) <= null after 1 ns;
        when 2 =>
          vb(3 downto 2) <= "01"; vr(2) <= '1';
        when others =>
          vb <= transport null after 2 ns; vr(0 to 1) <= null;
      end case;
      report "p drives vb: " & boolean'image(vb'driving) & " " & boolean'image(vb(1)'driving) & " " &
             boolean'image(vb(3)'driving) & ", vr: " & boolean'image(vr'driving) & " " & boolean'image(vr(0)'driving);
      if vb(3)'driving then
        v := vb(3)'driving_value & vb(2)'driving_value & "00";
        report "driving " & to_string(v);
      end if;
      if n = 14 then
        v := vb'driving_value;
      end if;
    end if;
  end process;

  q : process (clk)
  begin
    if falling_edge(clk) then
      if n mod 3 = 0 then
        vb(0) <= '0';
      else
        vb <= null after 1 ns;
      end if;
    end if;
  end process;

  watch : process (vb, vr)
  begin
    report to_string(vb) & " " & to_string(vr);
  end process;
end architecture;
