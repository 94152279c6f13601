-- Procedures whose chain forms leave to the interpreter: a report after a wait, a nested call
-- before the first wait and after the last, two processes parked in one procedure at once.
library ieee;
use ieee.std_logic_1164.all;
entity chain_leaves is end entity;
architecture a of chain_leaves is
  signal clk : std_logic := '0';
  signal s1, s2 : std_logic := '0';
  signal done : boolean := false;
  procedure note(tag : integer) is
  begin
    report "note " & integer'image(tag);
  end procedure;
  procedure ticks(signal s : out std_logic; n : natural; total : inout integer) is
    variable k : integer := 0;
  begin
    if n = 2 then
      note(-n);
    end if;
    while k < n loop
      wait until rising_edge(clk);
      k := k + 1;
      total := total + k;
      if k = 2 then
        report "ticks at 2 total " & integer'image(total);
      end if;
    end loop;
    s <= '1';
    wait until rising_edge(clk);
    note(total);
    s <= '0';
    total := total * 2;
  end procedure;
  procedure watch(signal s : in std_logic; tag : integer; seen : out integer) is
    variable c : integer := 0;
  begin
    for i in 1 to 3 loop
      wait on s;
      c := c + i;
    end loop;
    wait for 1 ns;
    note(tag * 100 + c);
    seen := c;
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  pa: process
    variable t : integer := 0;
  begin
    for j in 1 to 3 loop
      ticks(s1, j + 1, t);
      report "pa " & integer'image(j) & " t=" & integer'image(t);
    end loop;
    wait;
  end process;
  pb: process
    variable t : integer := 10;
  begin
    wait for 10 ns;
    for j in 1 to 2 loop
      ticks(s2, 3, t);
      report "pb " & integer'image(j) & " t=" & integer'image(t);
    end loop;
    wait;
  end process;
  w1: process
    variable v : integer;
  begin
    for j in 1 to 2 loop
      watch(s1, 1, v);
      report "w1 " & integer'image(v);
    end loop;
    wait;
  end process;
  w2: process
    variable v : integer;
  begin
    watch(s2, 2, v);
    report "w2 " & integer'image(v);
    wait for 200 ns;
    done <= true;
    wait;
  end process;
end architecture;
