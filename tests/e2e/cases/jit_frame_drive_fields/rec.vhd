-- Compiled drives of scalar fields of a record signal (an integer, a boolean, a std_logic), the
-- last one outside its field's subtype: the interpreter reports it.
library ieee;
use ieee.std_logic_1164.all;
entity rec is end;
architecture a of rec is
  type pair is record
    n : integer range 0 to 30;
    b : boolean;
    l : std_logic;
    v : std_logic_vector(1 downto 0);
  end record;
  signal r : pair := (0, false, '0', "00");
begin
  p: process
    variable k : integer := 0;
  begin
    for i in 1 to 4 loop
      k := k + 7;
      r.n <= k after 1 ns;
      r.b <= k mod 2 = 0;
      r.l <= '1' after 2 ns;
      wait for 3 ns;
    end loop;
    r.n <= 99;
    wait;
  end process;
  m: process (r)
  begin
    report integer'image(r.n) & " " & boolean'image(r.b) & " " & std_logic'image(r.l);
  end process;
end;
