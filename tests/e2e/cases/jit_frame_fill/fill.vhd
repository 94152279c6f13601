-- (others => x) into std_logic, bit and string variables, 'pos and 'val, compiled in the
-- frame form; a 'val out of range in the third round stays the interpreter's failure.
library ieee;
use ieee.std_logic_1164.all;
entity t7 is end;
architecture a of t7 is
  signal s : std_logic := 'H';
begin
  p: process
    variable v : std_logic_vector(5 downto 2) := "1010";
    variable e : bit_vector(1 to 3) := "010";
    variable c : string(1 to 2) := "ab";
    variable n : integer := 0;
  begin
    for round in 1 to 3 loop
      v := (others => '1');
      n := n + std_logic'pos(v(5)) * 10 + std_logic'pos(v(2));
      v := (others => s);
      n := n + std_logic'pos(v(4));
      e := (others => '1');
      if e(2) = '1' then n := n + 1000; end if;
      c := (others => 'z');
      n := n + character'pos(c(2));
      c := (others => character'val(250 + round * 2));
      n := n + character'pos(c(1));
      v := (others => 'Z');
      n := n * 2;
      n := n - 1;
      n := n + round;
      n := n - round;
      n := n + 1;
      if n > 100000 then n := n - 100000; end if;
      n := n + std_logic'pos(std_logic'val(3));
    end loop;
    assert n < 0 report "n = " & integer'image(n) & " v(3) = " & integer'image(std_logic'pos(v(3))) severity note;
    wait;
  end process;
end;
