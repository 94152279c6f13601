-- Functions returning std_ulogic vectors, bit vectors and strings to compiled code: results
-- built from their parameters (logic operators, slices, concatenation), one of a constrained
-- result subtype, results assigned and compared. A result passed on to an unconstrained formal
-- (its bounds are the callee's to know) and a call with another argument length than the
-- callee was compiled for, which fails in the callee, are the interpreter's.
library ieee;
use ieee.std_logic_1164.all;
entity array_results is end entity;
architecture a of array_results is
  subtype nibble is std_ulogic_vector(3 downto 0);
  function mix(a, b : std_ulogic_vector) return std_ulogic_vector is
  begin
    return (a xor b) and a;
  end function;
  function low(v : std_ulogic_vector) return nibble is
  begin
    return v(3 downto 0);
  end function;
  function wrap(s : string) return string is
  begin
    return "<" & s & ">";
  end function;
  function flip(v : bit_vector) return bit_vector is
  begin
    return not v;
  end function;
  function ones(v : std_ulogic_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
begin
  p: process
    variable x : std_ulogic_vector(7 downto 0) := "10110010";
    variable y : std_ulogic_vector(7 downto 0) := "01101100";
    variable z : std_ulogic_vector(7 downto 0);
    variable n : nibble;
    variable b : bit_vector(5 downto 0) := "101100";
    variable s : string(1 to 3) := "abc";
    variable t : string(1 to 5);
    variable acc : integer := 0;
  begin
    for i in 1 to 100 loop
      x := x(6 downto 0) & x(7);
      z := mix(x, y);
      n := low(z);
      acc := acc + ones(n);
      n := low(y(5 downto 0));
      b := flip(b);
      s(1 + i mod 3) := character'val(97 + i mod 26);
      t := wrap(s);
      acc := (acc + ones(z) + ones(n) * 10 + character'pos(t(3))) mod 1000003;
      acc := (acc + ones(mix(x, z))) mod 1000003;
      if mix(x, y) = z and flip(b) /= b then acc := acc + 1; end if;
      if i mod 25 = 0 then
        report integer'image(i) & " " & integer'image(acc) & " " & t;
      end if;
    end loop;
    z := mix(x, "1111");
    wait;
  end process;
end architecture;
