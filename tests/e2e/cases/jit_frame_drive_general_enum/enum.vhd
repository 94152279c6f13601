-- The general drive of a std_ulogic signal from compiled code: a transport drive of zero delay,
-- then a value outside the target's subtype, which fails the run at its assignment.
library ieee;
use ieee.std_logic_1164.all;
entity enum is end;
architecture a of enum is
  subtype x01_t is std_ulogic range 'X' to '1';
  signal s : x01_t := '0';
  signal c : std_logic := '0';
begin
  p: process
    variable v : std_ulogic := '1';
  begin
    for i in 1 to 3 loop
      c <= transport v;
      s <= v after 1 ns;
      if i = 2 then
        v := 'Z';
      end if;
      wait for 2 ns;
      report std_ulogic'image(s) & std_ulogic'image(c);
    end loop;
    wait;
  end process;
end;
