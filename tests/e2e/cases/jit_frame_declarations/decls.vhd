-- Array variables and constants of static subtypes, declared with a literal or without an initial
-- value, compile in the frame form; the one a generic sizes stays the interpreter's.
library ieee;
use ieee.std_logic_1164.all;
entity leaf is generic (w : positive := 3; tag : string := "a"); end;
architecture a of leaf is
begin
  p: process
    variable v : std_logic_vector(w - 1 downto 0);
    variable z : std_logic_vector(3 downto 0) := "01HL";
    constant c : bit_vector(1 to 3) := "110";
    variable s : string(1 to 3) := "xyz";
    variable n : integer := 0;
  begin
    for round in 1 to 2 loop
      n := n + v'length * 100 + std_logic'pos(v(0)) + std_logic'pos(z(1)) * 10;
      if c(2) = '1' then n := n + 1000; end if;
      n := n + character'pos(s(3));
      v := (others => '1');
      z := (others => '0');
      n := n + std_logic'pos(v(w - 1)) + std_logic'pos(z(3));
      n := n * 2;
      n := n - 7;
      wait for 1 ns;
    end loop;
    report tag & ": n = " & integer'image(n);
    wait;
  end process;
end;
entity t8 is end;
architecture a of t8 is
begin
  u3: entity work.leaf generic map (w => 3, tag => "three");
  u5: entity work.leaf generic map (w => 5, tag => "five");
  u5b: entity work.leaf generic map (w => 5, tag => "five again");
end;
