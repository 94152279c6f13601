library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity native_edges is end entity;
architecture a of native_edges is
  signal clk : std_logic := 'U';
  signal rises, falls : natural := 0;
begin
  -- Every transition of a std_logic clock, counted by the edge functions.
  drive: process
    constant seq : std_logic_vector := "01LH0X1ZH0W1-0U1";
  begin
    for i in seq'range loop
      clk <= seq(i);
      wait for 1 ns;
    end loop;
    report "rising " & integer'image(rises) & " falling " & integer'image(falls);
    wait;
  end process;
  count: process (clk)
  begin
    if rising_edge(clk) then rises <= rises + 1; end if;
    if falling_edge(clk) then falls <= falls + 1; end if;
  end process;

  p: process
    function bounds (v : std_ulogic_vector) return string is
    begin
      if v'ascending then
        return integer'image(v'left) & " to " & integer'image(v'right);
      end if;
      return integer'image(v'left) & " downto " & integer'image(v'right);
    end function;
    function bounds (v : unsigned) return string is
    begin
      return bounds(std_ulogic_vector(v));
    end function;
    variable w120, v120 : unsigned(119 downto 0);
    variable w121 : unsigned(120 downto 0);
    variable s32 : signed(31 downto 0);
    variable a, b : std_ulogic_vector(3 downto 0);
  begin
    w120 := (others => '1');
    v120 := w120 + 1;
    w121 := (others => '1');
    report "120 " & to_hstring(v120) & " " & boolean'image(v120 = 0) & " " & boolean'image(w120 > v120);
    report "121 " & to_hstring(w121 + 1) & " " & boolean'image(w121 > w120);
    s32 := (31 => '1', others => '0');
    report "s32 " & integer'image(to_integer(s32)) & " " & integer'image(to_integer(s32 - 1))
      & " " & to_hstring(to_signed(integer'low, 32)) & " " & to_hstring(to_signed(integer'high, 33))
      & " " & boolean'image(s32 < integer'high) & " " & to_hstring(s32 + integer'high);
    a := "1HL0"; b := "0011";
    report "bounds " & bounds(a and b) & ", " & bounds(not a) & ", " & bounds(to_unsigned(5, 4))
      & ", " & bounds(resize(unsigned(a), 7)) & ", " & bounds(unsigned(a) + 1) & ", " & bounds(to_ux01(a));
    report "values " & to_string(a and b) & " " & to_string(a xnor b) & " " & to_string(to_x01(a))
      & " " & std_ulogic'image(xor a) & " " & std_ulogic'image(nand a) & " " & to_string(resize(signed(a), 7));
    report "weak " & integer'image(to_integer(unsigned'("HL"))) & " " & boolean'image(signed'("HH") = -1)
      & " " & to_string(unsigned'("LLHH") - 5);
    report "truncated " & to_string(to_unsigned(16, 4));
    report "meta " & integer'image(to_integer(unsigned'("1X")));
    report "short " & to_string(unsigned'("0011") - 16);
    wait;
  end process;
end architecture;
