-- numeric_std operations inside compiled functions called from a compiled process: conversions,
-- relations with vectors and integers, additions; a metavalue goes to the interpreter, which warns.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity nstd is end entity;
architecture a of nstd is
  function val(v : std_ulogic_vector) return integer is
  begin
    return to_integer(unsigned(v));
  end function;
  function sval(v : signed) return integer is
  begin
    if v < 0 then return -to_integer(v); end if;
    return to_integer(v) * 2;
  end function;
  function over(a, b : unsigned) return integer is
  begin
    if a + b > 200 then return 1; end if;
    if a > b then return 2; end if;
    if to_integer(a + 1) = 16 then return 3; end if;
    return 0;
  end function;
begin
  p: process
    variable x : std_ulogic_vector(7 downto 0) := "10110010";
    variable s : signed(5 downto 0) := "101101";
    variable u, w : unsigned(7 downto 0) := x"0F";
    variable acc : integer := 0;
  begin
    for i in 1 to 300 loop
      x := x(6 downto 0) & x(7);
      s := s(4 downto 0) & s(5);
      u := to_unsigned(i mod 256, 8);
      w := to_unsigned((i * 7) mod 256, 8);
      acc := (acc + val(x) + sval(s) + over(u, w) * 1000 + over(w, x"0F")) mod 1000003;
      if i mod 100 = 0 then report integer'image(i) & " " & integer'image(acc); end if;
    end loop;
    x := "10X10010";
    report integer'image(val(x));
    wait;
  end process;
end architecture;
