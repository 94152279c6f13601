-- Nested functions of byte-array parameters inlined into a compiled process: whole variables,
-- slices, literals, a constrained formal, an inlined body that passes its parameter on, one
-- relying on its argument's length (another length goes to the interpreter) and an index out
-- of range inside an inlined body.
library ieee;
use ieee.std_logic_1164.all;
entity inline_bytes is end entity;
architecture a of inline_bytes is
begin
  p: process
    function ones(v : std_ulogic_vector) return natural is
      variable n : natural := 0;
    begin
      for i in v'range loop
        if v(i) = '1' then n := n + 1; end if;
      end loop;
      return n * 1000 + v'left * 10 + v'right;
    end function;
    function top(v : std_ulogic_vector(3 downto 0)) return natural is
    begin
      return ones(v) + v'left;
    end function;
    function pat(v : std_ulogic_vector) return natural is
    begin
      if (v & "1") = "01101" then return 7; end if;
      return v'length;
    end function;
    function at(v : std_ulogic_vector; i : integer) return natural is
    begin
      if v(i) = '1' then return 1; end if;
      return 0;
    end function;
    variable x : std_ulogic_vector(7 downto 0) := "10110010";
    variable y : std_ulogic_vector(0 to 5) := "011010";
    variable acc : integer := 0;
  begin
    for i in 1 to 100 loop
      x := x(6 downto 0) & x(7);
      y(i mod 6) := not y(i mod 6);
      acc := (acc + ones(x) + ones(y) + ones(x(4 downto 1)) + ones("1101") + top(x(7 downto 4))) mod 1000003;
      acc := (acc + top(y(1 to 4)) + pat(x(3 downto 0)) + pat(y) + at(x, i mod 8)) mod 1000003;
      if i mod 25 = 0 then report integer'image(i) & " " & integer'image(acc); end if;
    end loop;
    report integer'image(at(y, 6));
    wait;
  end process;
end architecture;
