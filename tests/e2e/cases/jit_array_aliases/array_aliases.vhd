-- Aliases of byte-array parameters under bounds of their own (from the parameter's length, both
-- directions), read by element, slice and whole in compiled functions; a null argument, arguments
-- of other lengths, and a slice outside the alias (the run's last operation) are the interpreter's.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity array_aliases is end entity;
architecture a of array_aliases is
  function byte_addr(address : std_logic_vector; bits : integer) return integer is
    alias a_addr : std_logic_vector(address'length downto 1) is address;
  begin
    if address'length = 0 then
      return 0;
    else
      return to_integer(unsigned(a_addr(bits downto 1)));
    end if;
  end function;
  function matches(l, r : std_ulogic_vector) return boolean is
    alias al : std_ulogic_vector(1 to l'length) is l;
    alias ar : std_ulogic_vector(1 to r'length) is r;
  begin
    if al'length /= ar'length then
      return false;
    end if;
    for i in al'range loop
      if al(i) /= ar(i) and ar(i) /= '-' then
        return false;
      end if;
    end loop;
    return true;
  end function;
  function swapped(v : std_ulogic_vector) return std_ulogic_vector is
    alias x : std_ulogic_vector(v'length - 1 downto 0) is v;
    variable r : std_ulogic_vector(v'length - 1 downto 0);
  begin
    r := x(x'high / 2 downto 0) & x(x'high downto x'high / 2 + 1);
    return r;
  end function;
begin
  p: process
    variable x : std_logic_vector(15 downto 0) := x"A5C3";
    variable y : std_ulogic_vector(0 to 7) := "10100101";
    variable z : std_ulogic_vector(7 downto 0);
    variable acc : integer := 0;
  begin
    for i in 1 to 50 loop
      x := x(14 downto 0) & x(15);
      acc := acc + byte_addr(x, 4) + byte_addr(x, 1 + i mod 8);
      z := std_ulogic_vector(x(7 downto 0));
      if matches(z, y) then acc := acc + 1000; end if;
      if matches(z, "1-1-----") then acc := acc + 100; end if;
      y := swapped(y);
      z := swapped(z);
      acc := acc + to_integer(unsigned(z)) + to_integer(unsigned(y));
    end loop;
    report integer'image(acc) & " " & to_string(y);
    report integer'image(byte_addr("", 3));
    report boolean'image(matches("101", "1010"));
    report integer'image(byte_addr("101", 5));
    wait;
  end process;
end architecture;
