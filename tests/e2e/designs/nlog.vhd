library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all, ieee.math_real.all;
entity nlog is end entity;
architecture a of nlog is
begin
  p: process
    variable u : unsigned(3 downto 0) := "0110";
  begin
    u := u + 1;
    report integer'image(to_integer(u)) & " " & real'image(floor(2.5)) & " " & real'image(sign(-2.0));
    wait;
  end process;
end architecture;
