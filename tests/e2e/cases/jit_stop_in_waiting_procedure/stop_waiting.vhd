-- A waiting procedure that calls `stop`: nothing after the call runs, compiled or not.
library ieee; use ieee.std_logic_1164.all;
use std.env.all;
entity stp is end;
architecture a of stp is
  signal clk : std_logic := '0';
  procedure tick(signal c : in std_logic; n : natural) is
    variable k : natural := 0;
  begin
    for i in 1 to n loop
      wait until rising_edge(c);
      k := k + i;
      if i = 3 then
        report "stopping at " & integer'image(k);
        stop;
        report "after stop " & integer'image(k);
      end if;
    end loop;
    report "tick done " & integer'image(k);
  end;
begin
  clk <= not clk after 5 ns when now < 200 ns;
  p : process begin
    tick(clk, 5);
    report "process after tick";
    wait;
  end process;
end;
