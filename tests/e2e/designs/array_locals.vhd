-- Functions building their byte-array results in locals: bounds from a parameter's range (both
-- directions, reversed), from its length, from a scalar parameter and from a constant declared
-- before; static locals with and without initial values; element stores in loops, whole
-- stores of slices, concatenations and calls; a string and a bit_vector local. Calls of other
-- lengths than the first are the interpreter's, and so are the errors that end the run: with
-- generic `fail` 1 a bound outside the index subtype, with 2 an element store outside the
-- local's range (cases jit_array_locals, jit_array_locals_errors).
library ieee;
use ieee.std_logic_1164.all;
entity array_locals is generic (fail : natural := 0); end entity;
architecture a of array_locals is
  function rev(a : std_logic_vector) return std_logic_vector is
    variable r : std_logic_vector(a'range);
  begin
    for i in a'range loop
      r(i) := a(a'left + a'right - i);
    end loop;
    return r;
  end function;
  function shl(a : std_logic_vector) return std_logic_vector is
    variable r : std_logic_vector(a'length - 1 downto 0);
  begin
    r := a;
    for i in 1 to 3 loop
      r := r(r'high - 1 downto 0) & r(r'high);
    end loop;
    return r;
  end function;
  function back(a : std_logic_vector) return std_logic_vector is
    variable r : std_logic_vector(a'reverse_range);
  begin
    for i in r'range loop
      r(i) := not a(i);
    end loop;
    return r;
  end function;
  function pattern(n : natural; x : std_ulogic) return std_logic_vector is
    variable r : std_logic_vector(n - 1 downto 0);
  begin
    for i in 0 to n - 1 loop
      if i mod 3 = 0 then r(i) := x; end if;
    end loop;
    return r;
  end function;
  function mixed(a : std_logic_vector) return std_logic_vector is
    constant w : natural := a'length;
    variable r : std_logic_vector(0 to w - 1);
    variable t : std_logic_vector(3 downto 0) := "1010";
    variable u : std_logic_vector(3 downto 0);
  begin
    r := rev(a);
    u := t xor r(0 to 3);
    r(0 to 3) := u;
    return r;
  end function;
  function tags(s : string) return string is
    variable r : string(1 to s'length + 2);
  begin
    r(1) := '[';
    for i in 1 to s'length loop
      r(i + 1) := s(s'left + i - 1);
    end loop;
    r(r'right) := ']';
    return r;
  end function;
  function flip(b : bit_vector) return bit_vector is
    variable r : bit_vector(b'range);
  begin
    for i in b'range loop
      r(i) := not b(i);
    end loop;
    return r;
  end function;
  function ones(v : std_logic_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
  function low(a : std_logic_vector; lo : integer) return std_logic_vector is
    variable r : std_logic_vector(lo + 3 downto lo);
  begin
    return r;
  end function;
  function spill(a : std_logic_vector) return std_logic_vector is
    variable r : std_logic_vector(a'range);
  begin
    for i in 0 to a'length loop
      r(i) := a(0);
    end loop;
    return r;
  end function;
begin
  p: process
    variable x : std_logic_vector(7 downto 0) := "10110010";
    variable y : std_logic_vector(0 to 7) := "11100100";
    variable w : std_logic_vector(11 downto 0) := "100110111000";
    variable z : std_logic_vector(7 downto 0);
    variable v : std_logic_vector(0 to 7);
    variable q : std_logic_vector(11 downto 0);
    variable s : string(1 to 3) := "abc";
    variable t : string(1 to 5);
    variable b : bit_vector(5 downto 0) := "101100";
    variable acc : integer := 0;
  begin
    for i in 1 to 60 loop
      x := x(6 downto 0) & x(7);
      z := rev(x);
      v := rev(y);
      acc := acc + ones(z) * 3 + ones(v);
      z := shl(z);
      v := back(z);
      acc := (acc * 7 + ones(z) + ones(v) * 5) mod 1000003;
      q := shl(w);
      q := rev(q);
      acc := (acc + ones(q)) mod 1000003;
      v := mixed(v);
      s(1 + i mod 3) := character'val(97 + i mod 26);
      t := tags(s);
      b := flip(b);
      if i mod 20 = 0 then
        report integer'image(acc) & " " & to_string(z) & " " & to_string(v) & " " & t & " " & to_string(b)
          & " " & to_string(q);
      end if;
    end loop;
    z := pattern(8, '1');
    q := pattern(12, 'H');
    report to_string(z) & " " & to_string(q) & " " & to_string(low(x, 2));
    report to_string(mixed(w)) & " " & to_string(shl("10011")) & " " & to_string(rev("0001"));
    if fail = 1 then report to_string(low(x, -1)); end if;
    if fail = 2 then report to_string(spill(x)); end if;
    wait;
  end process;
end architecture;
