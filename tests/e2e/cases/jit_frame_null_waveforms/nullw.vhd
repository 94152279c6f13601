-- Null waveform elements in compiled code: drivers of guarded signals of kind bus and register
-- turned off, inertial and transport, with and without a delay, beside a second driver, with the
-- built-in and a user resolution; 'driving read in the driving process; ends on a negative delay.
library ieee;
use ieee.std_logic_1164.all;

entity nullw is
end entity;

architecture a of nullw is
  function pick (v : std_ulogic_vector) return std_ulogic is
  begin
    if v'length = 0 then
      return 'L';
    end if;
    return v(v'low);
  end function;
  subtype rlogic is pick std_ulogic;
  signal clk : std_logic := '0';
  signal b : std_logic bus := 'H';
  signal r : std_logic register := '0';
  signal w : rlogic bus := '1';
  signal vb : std_logic_vector(3 downto 0) bus := "HHHH";
  signal vr : std_logic_vector(0 to 3) register := "0000";
  signal n : integer := 0;
begin
  clk <= not clk after 5 ns when now < 170 ns;

  p : process (clk)
    variable late : time := 2 ns;
  begin
    if rising_edge(clk) then
      n <= n + 1;
      case n mod 4 is
        when 0 =>
          b <= '1'; r <= '1'; w <= '0'; vb <= "1010"; vr <= "1100";
        when 1 =>
          b <= null; r <= null after late; w <= null after 3 ns; vb <= null after 1 ns; vr <= null after 1 ns;
        when 2 =>
          b <= '0' after 1 ns; r <= transport null after 1 ns; w <= '1'; vb <= "01ZZ";
          vr <= "0110";
        when others =>
          b <= null after 2 ns, 'X' after 3 ns; r <= 'Z'; w <= null; vb <= transport null after 2 ns;
          vr <= transport null;
      end case;
      report "p drives b: " & boolean'image(b'driving) & ", vb: " & boolean'image(vb'driving);
      if n = 12 then
        late := -1 ns;
      end if;
    end if;
  end process;

  q : process (clk)
  begin
    if falling_edge(clk) then
      if n mod 3 = 0 then
        b <= 'L';
        vb <= "ZZ00";
      else
        b <= null;
        vb <= null after 1 ns;
      end if;
    end if;
  end process;

  watch : process (b, r, w, vb, vr)
  begin
    report std_logic'image(b) & " " & std_logic'image(r) & " " & std_logic'image(w) & " " & to_string(vb) & " " &
           to_string(vr);
  end process;
end architecture;
