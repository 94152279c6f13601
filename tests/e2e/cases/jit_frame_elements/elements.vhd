-- Elements of array signals and variables, array bounds, generics, generate parameters and
-- package constants read by compiled code; an index out of range stays the interpreter's error.
library ieee;
use ieee.std_logic_1164.all;
package pk is
  constant width : integer := 4;
  constant base : integer := width * 2;
end package;
use work.pk.all;
library ieee;
use ieee.std_logic_1164.all;
entity t4 is generic (depth : integer := 3); end;
architecture a of t4 is
  signal v : std_logic_vector(7 downto 0) := "10110010";
  type int_arr is array (1 to 5) of integer;
  signal ia : int_arr := (5, -4, 3, -2, 1);
begin
  g: for k in 1 to 2 generate
    p: process
      variable arr : int_arr := (10, 20, 30, 40, 50);
      variable e : bit_vector(0 to 3) := "0110";
      variable n, i : integer := 0;
    begin
      for j in 0 to 7 loop
        if v(j) = '1' then n := n + j * k; end if;
      end loop;
      n := n + ia(k + 1) + arr(k * 2) + depth + arr'length + arr'high + e'low + base;
      i := k + 3;
      if e(i - 3) = '1' then n := n - 100; end if;
      report "n = " & integer'image(n);
      i := i * 2;
      n := arr(i);
      report "never";
      wait;
    end process;
  end generate;
end;
