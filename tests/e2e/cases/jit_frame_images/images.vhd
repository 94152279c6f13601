-- 'image and to_string of enumerations (boolean, std_logic, bit, character, an extended
-- identifier) and integers in messages that compiled code reports.
library ieee;
use ieee.std_logic_1164.all;
entity t10 is end;
architecture a of t10 is
  type state_t is (idle, Busy, \Done!\);
  signal st : state_t := idle;
  signal l : std_logic := 'U';
begin
  st <= Busy after 2 ns, \Done!\ after 4 ns;
  l <= 'X' after 1 ns, '1' after 3 ns, 'Z' after 5 ns;
  p: process
    variable b : boolean := false;
    variable c : character := 'a';
    variable t : bit := '1';
    variable n : integer := 0;
  begin
    for round in 1 to 6 loop
      report "b=" & boolean'image(b) & " l=" & std_logic'image(l) & " st=" & state_t'image(st)
        & " c=" & character'image(c) & " t=" & bit'image(t) & " n=" & integer'image(n);
      report "to_string: " & to_string(b) & " " & to_string(l) & " " & to_string(st) & " " & to_string(c);
      assert b report "b is " & boolean'image(b) severity note;
      b := not b;
      c := character'val((character'pos(c) + 50 * round) mod 256);
      n := n + round;
      wait for 1 ns;
    end loop;
    wait;
  end process;
end;
