-- A process whose code hands back more often than it runs, dropped by the rule while it is
-- suspended in a procedure's chain form: the interpreter goes on in the frames made from it.
library ieee;
use ieee.std_logic_1164.all;
entity drop_parked is end entity;
architecture a of drop_parked is
  signal q, q2 : integer := 0;
  procedure tick(n : natural; acc : inout integer) is
    variable k : integer := 0;
  begin
    while k < n loop
      wait for 2 ns;
      k := k + 1;
      acc := acc + k;
    end loop;
  end procedure;
  procedure say(x : string) is
  begin
    if x(1) = 'z' then report x; end if;
  end procedure;
begin
  p: process
    variable t : integer := 0;
    variable s : string(1 to 4) := "abcd";
  begin
    for j in 1 to 100 loop
      tick(1, t);
      say(s);
      for i in 1 to 2 loop q2 <= i; end loop;
      say(s);
      for i in 1 to 2 loop q2 <= i; end loop;
      if j mod 25 = 0 then
        report "p " & integer'image(j) & " t=" & integer'image(t);
      end if;
    end loop;
    wait;
  end process;
end architecture;
