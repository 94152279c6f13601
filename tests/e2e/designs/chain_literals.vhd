-- Procedures that wait, with string constants given by literals, a byte-array variable and a
-- call the interpreter makes between waits, called from a procedure that stays interpreted
-- (its constant is built at run time) and from a process directly.
library ieee;
use ieee.std_logic_1164.all;
package lit_pkg is
  procedure sync(signal clk : in std_logic; constant n : in natural; variable t : out time);
  procedure sync_fixed(signal clk : in std_logic; constant n : in natural; variable t : out time);
  procedure outer(signal clk : in std_logic; constant msg : in string);
end package;
package body lit_pkg is
  procedure show(msg : string) is
    variable l : std.textio.line;
  begin
    std.textio.write(l, msg);
    std.textio.writeline(std.textio.output, l);
  end procedure;
  procedure sync(signal clk : in std_logic; constant n : in natural; variable t : out time) is
    constant proc_name : string := "sync";
    variable v : std_logic_vector(3 downto 0) := "0101";
  begin
    t := -1 ns;
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    t := now;
    show(proc_name & " done");
    wait until rising_edge(clk);
    report proc_name & " after " & to_string(v);
  end procedure;
  procedure sync_fixed(signal clk : in std_logic; constant n : in natural; variable t : out time) is
    constant proc_name : string(1 to 5) := "fixed";
    variable v : std_logic_vector(3 downto 0) := "0101";
  begin
    t := -1 ns;
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    t := now;
    show(proc_name & " done");
    wait until rising_edge(clk);
    report proc_name & " after " & to_string(v);
  end procedure;
  procedure outer(signal clk : in std_logic; constant msg : in string) is
    constant name : string := "outer " & msg;
    variable t : time;
  begin
    sync(clk, 2, t);
    sync_fixed(clk, 1, t);
    report name & ": " & msg & " at " & time'image(t);
  end procedure;
end package body;
library ieee;
use ieee.std_logic_1164.all;
use work.lit_pkg.all;
entity chain_literals is end entity;
architecture a of chain_literals is
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 200 ns;
  process
    variable t : time;
  begin
    outer(clk, "one");
    outer(clk, "two");
    sync(clk, 1, t);
    report "direct at " & time'image(t);
    wait;
  end process;
end architecture;
