-- Concatenations passed as byte-array arguments from compiled code: the callee sees the bounds
-- of the index subtype (0 upward for bit_vector, 1 upward for string), a null concatenation
-- keeps its right operand's, and lengths that change from call to call.
library ieee;
use ieee.std_logic_1164.all;

entity concat_args is
end entity;

architecture a of concat_args is
  function edges(v : bit_vector) return integer is
  begin
    return v'length * 100000 + v'left * 1000 + v'right;
  end function;

  function sedges(s : string) return integer is
    variable k : integer := 0;
  begin
    for i in s'range loop
      if s(i) = 'b' then
        k := k + i;
      end if;
    end loop;
    return s'left * 1000 + s'right * 10 + k;
  end function;

  function clean(a : std_ulogic_vector) return std_ulogic_vector is
    variable r : std_ulogic_vector(a'range);
  begin
    for i in r'range loop
      if a(i) = 'H' then
        r(i) := '1';
      elsif a(i) = 'L' then
        r(i) := '0';
      else
        r(i) := a(i);
      end if;
    end loop;
    return r;
  end function;

  function padded(a : std_ulogic_vector; n : natural) return std_ulogic_vector is
    variable pad : std_ulogic_vector(1 to n - a'length) := (others => '0');
    variable ext : std_ulogic_vector(1 to n);
  begin
    ext := clean(pad & a);
    return ext;
  end function;

  procedure sums(variable t : inout integer; i : natural) is
    variable x : bit_vector(5 downto 3) := "101";
    variable y : bit_vector(2 to 4) := "011";
    variable z : bit_vector(1 to 0);
    variable s : string(4 to 6) := "abb";
  begin
    t := t + edges(x & y) + edges(y & x) + edges(z & x) + edges(x & z) + edges(x & '1') + edges('0' & y);
    t := t + sedges(s & s(4 to 3 + i mod 3)) + sedges("b" & s);
  end procedure;
begin
  process
    variable x : bit_vector(5 downto 3) := "101";
    variable y : bit_vector(2 to 4) := "011";
    variable z : bit_vector(1 to 0);
    variable s : string(4 to 6) := "abb";
    variable u : std_ulogic_vector(7 downto 0) := "1HL0H01L";
    variable t : integer := 0;
  begin
    for i in 1 to 30 loop
      sums(t, i);
    end loop;
    report integer'image(t) & " " & integer'image(edges(z & z)) & " " & integer'image(sedges(s & "bb"));
    for i in 0 to 7 loop
      report to_string(padded(u(i downto 0), 8)) & " " & to_string(padded(u(7 downto i), 12));
    end loop;
    wait;
  end process;
end architecture;
