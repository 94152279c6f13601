-- A clocked process whose statements together place more scratch bytes than one unit has
-- (40 concatenations of 128 elements, each driven at once, with a user function's result
-- inside): every statement places its bytes from the same offset.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity scratch_reuse is
end entity;

architecture rtl of scratch_reuse is
  function swap_halves(d : std_ulogic_vector(63 downto 0)) return std_ulogic_vector is
    variable r : std_ulogic_vector(63 downto 0);
  begin
    r := d(31 downto 0) & d(63 downto 32);
    return r;
  end function;
  type wide_t is array (0 to 39) of std_ulogic_vector(127 downto 0);
  signal clk : std_ulogic := '0';
  signal cnt : unsigned(63 downto 0) := (others => '0');
  signal o : wide_t := (others => (others => '0'));
begin
  clk <= not clk after 5 ns when now < 100 ns;

  big: process(clk)
    variable c : std_ulogic_vector(63 downto 0);
  begin
    if rising_edge(clk) then
      cnt <= (cnt(31 downto 0) & cnt(63 downto 32)) + 16#1234567#;
      c := std_ulogic_vector(cnt);
      o(0) <= swap_halves(c) & (c(63 downto 0) & c(63 downto 64));
      o(1) <= (c(62 downto 0) & c(63 downto 63)) & not c;
      o(2) <= c & (c xor swap_halves(c));
      o(3) <= swap_halves(c) & (c(60 downto 0) & c(63 downto 61));
      o(4) <= (c(59 downto 0) & c(63 downto 60)) & not c;
      o(5) <= c & (c xor swap_halves(c));
      o(6) <= swap_halves(c) & (c(57 downto 0) & c(63 downto 58));
      o(7) <= (c(56 downto 0) & c(63 downto 57)) & not c;
      o(8) <= c & (c xor swap_halves(c));
      o(9) <= swap_halves(c) & (c(54 downto 0) & c(63 downto 55));
      o(10) <= (c(53 downto 0) & c(63 downto 54)) & not c;
      o(11) <= c & (c xor swap_halves(c));
      o(12) <= swap_halves(c) & (c(51 downto 0) & c(63 downto 52));
      o(13) <= (c(50 downto 0) & c(63 downto 51)) & not c;
      o(14) <= c & (c xor swap_halves(c));
      o(15) <= swap_halves(c) & (c(48 downto 0) & c(63 downto 49));
      o(16) <= (c(47 downto 0) & c(63 downto 48)) & not c;
      o(17) <= c & (c xor swap_halves(c));
      o(18) <= swap_halves(c) & (c(45 downto 0) & c(63 downto 46));
      o(19) <= (c(44 downto 0) & c(63 downto 45)) & not c;
      o(20) <= c & (c xor swap_halves(c));
      o(21) <= swap_halves(c) & (c(42 downto 0) & c(63 downto 43));
      o(22) <= (c(41 downto 0) & c(63 downto 42)) & not c;
      o(23) <= c & (c xor swap_halves(c));
      o(24) <= swap_halves(c) & (c(39 downto 0) & c(63 downto 40));
      o(25) <= (c(38 downto 0) & c(63 downto 39)) & not c;
      o(26) <= c & (c xor swap_halves(c));
      o(27) <= swap_halves(c) & (c(36 downto 0) & c(63 downto 37));
      o(28) <= (c(35 downto 0) & c(63 downto 36)) & not c;
      o(29) <= c & (c xor swap_halves(c));
      o(30) <= swap_halves(c) & (c(33 downto 0) & c(63 downto 34));
      o(31) <= (c(32 downto 0) & c(63 downto 33)) & not c;
      o(32) <= c & (c xor swap_halves(c));
      o(33) <= swap_halves(c) & (c(30 downto 0) & c(63 downto 31));
      o(34) <= (c(29 downto 0) & c(63 downto 30)) & not c;
      o(35) <= c & (c xor swap_halves(c));
      o(36) <= swap_halves(c) & (c(27 downto 0) & c(63 downto 28));
      o(37) <= (c(26 downto 0) & c(63 downto 27)) & not c;
      o(38) <= c & (c xor swap_halves(c));
      o(39) <= swap_halves(c) & (c(24 downto 0) & c(63 downto 25));
    end if;
  end process;

  show: process(clk)
  begin
    if falling_edge(clk) then
      report integer'image(0) & " " & to_hstring(o(0));
      report integer'image(7) & " " & to_hstring(o(7));
      report integer'image(14) & " " & to_hstring(o(14));
      report integer'image(21) & " " & to_hstring(o(21));
      report integer'image(28) & " " & to_hstring(o(28));
      report integer'image(35) & " " & to_hstring(o(35));
      report to_hstring(o(39));
    end if;
  end process;
end architecture;
