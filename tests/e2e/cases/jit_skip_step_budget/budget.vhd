-- A loop of calls of a STRING function whose activation needs the whole step budget: with
-- every unit skip-listed no form of the function compiles, and the limit counts as the
-- interpreter's in every JIT mode (one more call goes over it).
library ieee;
use ieee.std_logic_1164.all;
entity top is
  generic (n : positive := 300);
end entity;
architecture a of top is
  function pad_el(value : std_ulogic_vector) return std_ulogic is
  begin
    if value'length > 0 and value(value'left) = 'Z' then return 'Z'; end if;
    return '0';
  end function;
  function digits(value : std_ulogic_vector; bpd : positive) return string is
    constant nd : natural := (value'length + bpd - 1) / bpd;
    constant pad : std_ulogic_vector(1 to nd * bpd - value'length) := (others => pad_el(value));
    constant v : std_ulogic_vector(0 to nd * bpd - 1) := pad & To_X01Z(value);
    variable r : string(1 to nd);
    variable d : natural;
  begin
    for i in 0 to nd - 1 loop
      d := 0;
      for j in 0 to bpd - 1 loop
        if v(i * bpd + j) = '1' then d := d * 2 + 1; else d := d * 2; end if;
      end loop;
      r(i + 1) := character'val(character'pos('0') + d);
    end loop;
    return r;
  end function;
begin
  p: process
    variable x : std_ulogic_vector(10 downto 0) := "00100100011";
    variable c : natural := 0;
  begin
    for k in 1 to n loop
      if digits(x, 4)(1) = '1' then c := c + 1; end if;
    end loop;
    report integer'image(c);
    wait;
  end process;
end architecture;
