-- Top-level generics of every kind set with -g.
library ieee;
use ieee.std_logic_1164.all;
entity gen is
  generic (
    n    : integer := 0;
    r    : real := 0.0;
    t    : time := 0 ns;
    b    : boolean := false;
    c    : character := ' ';
    s    : string := "none";
    v    : std_logic_vector(7 downto 0) := (others => '0');
    iv   : integer_vector := (0, 0);
    hush : natural := 0);
end entity;
architecture a of gen is
begin
  process
  begin
    report "n = " & integer'image(n) & ", r = " & real'image(r) & ", t = " & time'image(t);
    report "b = " & boolean'image(b) & ", c = " & character'image(c) & ", s = " & s;
    report "v = " & to_string(v) & " (" & integer'image(v'left) & " downto " & integer'image(v'right) &
           "), iv = " & integer'image(iv(iv'left)) & " .. " & integer'image(iv(iv'right)) &
           " (" & integer'image(iv'length) & ")";
    wait;
  end process;
end architecture;
