-- Reports and assertions whose messages are strings held in variables, concatenations of them
-- with integer and enumeration images and object names, and the text of a LINE compile in the
-- frame form; a failing assertion's message is made only when it fails, and a failure stops the
-- run at once.
library ieee;
use ieee.std_logic_1164.all;
use std.textio.all;
entity reports is end entity;
architecture a of reports is
  signal clk : std_logic := '0';
  type rec is record
    name : string(1 to 4);
    n : integer;
  end record;
begin
  clk <= not clk after 5 ns when now < 60 ns;

  p: process (clk)
    variable l, e : line;
    variable s : string(1 to 5) := "hello";
    variable r : rec := ("abcd", 1);
    variable n : integer := 0;
  begin
    if rising_edge(clk) then
      n := n + 1;
      s(1) := character'val(character'pos('a') + n);
      report s;
      report s & "!" & s(2 to 3) severity warning;
      write(l, string'("line "));
      write(l, n);
      report l.all;
      assert n /= 2 report l.all severity error;
      assert n > 2 report "r.name=" & r.name;
      -- Its message is made only when the assertion fails.
      assert n < 10 report e.all;
      deallocate(l);
      l := new string'("");
      report l.all;
      write(l, n);
      report "n=" & integer'image(n * 1000) & ' ' & s(2 to 4) & l.all & " in " & p'path_name & " " &
        clk'instance_name severity note;
      report "b=" & boolean'image(n > 2) & " " & std_logic'image(clk) & to_string(clk) & " " &
        character'image(s(n)) & to_string(s(n + 1)) & severity_level'image(warning);
      deallocate(l);
      if n = 4 then
        report s & " stops" severity failure;
        report "after the failure";
      end if;
    end if;
  end process;
end architecture;
