-- Functions of byte-array parameters called in loops, some with std_ulogic operators: vectors
-- of changing lengths and directions, null vectors, strings, a constrained formal, recursion on
-- slices, and an index out of range in a function's body.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity byte_params is end entity;
architecture a of byte_params is
  function ones(d : std_ulogic_vector) return natural is
    variable n : natural := 0;
  begin
    for i in d'range loop
      if d(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end function;
  function span(v : bit_vector) return integer is
  begin
    return v'left * 1000 + v'right * 100 + v'high * 10 + v'low + v'length * 100000;
  end function;
  function digest(s : string) return integer is
    variable r : integer := 0;
  begin
    for i in s'reverse_range loop
      r := (r * 31 + character'pos(s(i))) mod 65521;
    end loop;
    return r;
  end function;
  function bit_at(v : std_logic_vector; i : integer) return std_logic is
  begin
    return v(i);
  end function;
  function any_set(v : std_ulogic_vector) return boolean is
  begin
    return or v = '1';
  end function;
  function low_nibble(v : std_ulogic_vector(3 downto 0)) return natural is
  begin
    return ones(v) + v'left;
  end function;
  function parity(v : std_ulogic_vector) return std_ulogic is
    variable r : std_ulogic := '0';
  begin
    for i in v'range loop r := r xor (v(i) and not v(v'left)); end loop;
    return r;
  end function;
  function count(v : bit_vector) return natural is
  begin
    if v'length = 0 then return 0; end if;
    if v(v'left) = '1' then return 1 + count(v(v'left - 1 downto v'right)); end if;
    return count(v(v'left - 1 downto v'right));
  end function;
begin
  p: process
    variable x : std_ulogic_vector(7 downto 0) := "10110010";
    variable y : std_ulogic_vector(0 to 11) := (others => '0');
    variable b : bit_vector(5 downto 2) := "1010";
    variable e : bit_vector(1 to 0);
    variable s : string(1 to 5) := "hello";
    variable acc : integer := 0;
  begin
    for i in 1 to 300 loop
      x := x(6 downto 0) & x(7);
      y(i mod 12) := not y(i mod 12);
      s(1 + i mod 5) := character'val(97 + i mod 26);
      acc := (acc + ones(x) + 3 * ones(y) + ones(x(i mod 8 downto 0)) + span(b) + span(e)) mod 1000003;
      acc := (acc + digest(s) + digest(s(2 to 1 + i mod 5)) + count(b) + low_nibble(x(3 downto 0))) mod 1000003;
      if any_set(y) then acc := acc + 1; end if;
      if any_set(y(0 to i mod 12)) then acc := acc + 5; end if;
      if bit_at(std_logic_vector(x), i mod 8) = '1' then acc := acc + 3; end if;
      if parity(x) = '1' then acc := acc + 7; end if;
      if parity(y(i mod 12 to 11)) = '1' then acc := acc + 11; end if;
      if i mod 60 = 0 then
        report integer'image(i) & " " & integer'image(acc);
      end if;
    end loop;
    report integer'image(span(e)) & " " & integer'image(span(b)) & " " & integer'image(digest(""));
    report std_logic'image(bit_at(std_logic_vector(x), 8));
    wait;
  end process;
end architecture;
