-- A literal actual outside its formal's subtype in a call of a procedure that waits: the call
-- fails on the association, compiled or interpreted.
library ieee;
use ieee.std_logic_1164.all;
entity arg_range is end entity;
architecture a of arg_range is
  signal clk : std_logic := '0';
  signal done : boolean := false;
  procedure take(signal c : in std_logic; lo : positive; n : natural) is
  begin
    for i in 1000 to n loop
      wait until rising_edge(c);
      report "lo " & integer'image(lo);
    end loop;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  p: process
  begin
    take(clk, 5, 2);
    take(clk, 0, 1);
    report "not reached";
    done <= true;
    wait;
  end process;
end architecture;
