-- Byte-array arguments passed from compiled code: whole variables, slices of static bounds in
-- both directions, null slices, literals, signals, a constrained formal (one of another length
-- fails), functions passing their parameters on, and a callee compiled for another length.
library ieee;
use ieee.std_logic_1164.all;
entity byte_calls is end entity;
architecture a of byte_calls is
  function weigh(v : std_ulogic_vector) return integer is
    variable n : integer := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + i; end if;
    end loop;
    return n * 100 + v'left * 10 + v'right + v'length * 10000;
  end function;
  function first(v : std_ulogic_vector) return integer is
  begin
    if v'length = 0 then return -1; end if;
    if v(v'left) = '1' then return 1; end if;
    return 0;
  end function;
  function nib(v : std_ulogic_vector(3 downto 0)) return integer is
  begin
    return weigh(v) + first(v);
  end function;
  function both(a : std_ulogic_vector; b : bit_vector) return integer is
  begin
    return weigh(a) * 3 + b'length + b'left;
  end function;
  function chars(s : string) return integer is
    variable r : integer := s'length;
  begin
    for i in s'range loop r := (r * 7 + character'pos(s(i))) mod 9973; end loop;
    return r;
  end function;
  function is_pat(v : std_ulogic_vector) return integer is
  begin
    if (v & "0") = "01100" then return weigh(v) + 1; end if;
    return weigh(v);
  end function;
  signal sv : std_ulogic_vector(5 downto 0) := "101100";
  signal su : std_ulogic_vector(0 to 4) := "01101";
begin
  p: process
    variable x : std_ulogic_vector(7 downto 0) := "10110010";
    variable y : std_ulogic_vector(0 to 9) := "0110100111";
    variable b : bit_vector(3 to 6) := "1001";
    variable s : string(1 to 6) := "abcdef";
    variable acc : integer := 0;
  begin
    for i in 1 to 200 loop
      x := x(6 downto 0) & x(7);
      y(i mod 10) := not y(i mod 10);
      s(1 + i mod 6) := character'val(65 + i mod 26);
      acc := (acc + weigh(x) + weigh(y) + weigh(x(5 downto 2)) + weigh(y(3 to 8))) mod 1000003;
      acc := (acc + weigh(x(2 downto 3)) + first(y(4 to 3)) + weigh("0110") + nib(x(7 downto 4))) mod 1000003;
      acc := (acc + nib(y(2 to 5)) + both(x, b) + both(y(1 to 2), "10") + chars(s) + chars(s(2 to 4))) mod 1000003;
      acc := (acc + weigh(sv) + weigh(su) + first(sv) + first(su)) mod 1000003;
      acc := (acc + is_pat(x(5 downto 2)) * 13 + is_pat(y(3 to 8)) * 17 + is_pat(y(3 to 6)) * 19) mod 1000003;
      acc := (acc + is_pat(y(i mod 2 to 3))) mod 1000003;
      if i mod 50 = 0 then
        report integer'image(i) & " " & integer'image(acc);
      end if;
    end loop;
    report integer'image(weigh(x)) & " " & integer'image(nib(y(6 to 9))) & " " & integer'image(weigh(""));
    report integer'image(nib(x(3 downto 1)));
    wait;
  end process;
end architecture;
