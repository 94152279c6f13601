-- Procedures that wait on conditions over their signal parameters, called with other actuals
-- from several processes: each wait wakes for its own call's signal.
library ieee;
use ieee.std_logic_1164.all;

entity proc_wait_triggers is end;
architecture a of proc_wait_triggers is
  signal clk_a, clk_b : std_logic := '0';
  signal odd : std_logic := '0';  -- goes through 'X', 'H', 'L' and 'Z'
  signal bus_v : std_logic_vector(1 downto 0) := "00";
  signal go : std_logic := '0';
  signal stop : boolean := false;

  procedure edges(signal c : in std_logic; n : natural; tag : string) is
  begin
    for i in 1 to n loop
      wait until rising_edge(c);
      report tag & " rise " & integer'image(i);
    end loop;
  end procedure;

  procedure falls(signal c : in std_logic; n : natural; tag : string) is
  begin
    for i in 1 to n loop
      wait until falling_edge(c);
      report tag & " fall " & integer'image(i) & " " & std_logic'image(c);
    end loop;
  end procedure;

  procedure level(signal c : in std_logic; v : std_logic; tag : string) is
  begin
    wait until c = v;
    report tag & " level " & std_logic'image(c);
  end procedure;

  procedure high_or_timeout(signal c : in std_logic; t : time; tag : string) is
  begin
    wait until c = '1' for t;
    report tag & " timeout wait ends, c = " & std_logic'image(c);
  end procedure;

  -- Another signal in `on`: the condition is tested on its events too.
  procedure on_other(signal c, other : in std_logic; tag : string) is
  begin
    wait on other until '1' = c;
    report tag & " on other, c = " & std_logic'image(c);
  end procedure;
begin
  clk_a <= not clk_a after 5 ns when not stop;
  clk_b <= not clk_b after 3 ns when not stop;
  bus_v <= not bus_v after 4 ns when not stop;

  odd_p : process
  begin
    for i in 1 to 2 loop
      odd <= 'X'; wait for 2 ns;
      odd <= '1'; wait for 2 ns;   -- X to 1: no rising edge
      odd <= 'L'; wait for 2 ns;   -- 1 to L: a falling edge
      odd <= 'H'; wait for 2 ns;   -- L to H: a rising edge
      odd <= 'Z'; wait for 2 ns;
      odd <= '0'; wait for 2 ns;
    end loop;
    wait;
  end process;

  pa : process
  begin
    edges(clk_a, 3, "pa clk_a");
    edges(clk_b, 2, "pa clk_b");   -- the same wait, another actual
    edges(clk_a, 1, "pa clk_a again");
    falls(clk_b, 2, "pa clk_b");
    level(clk_a, '0', "pa clk_a");
    wait;
  end process;

  pb : process
  begin
    edges(clk_b, 4, "pb clk_b");
    level(go, '1', "pb go");
    high_or_timeout(go, 7 ns, "pb go");
    high_or_timeout(clk_a, 20 ns, "pb clk_a");
    on_other(clk_a, clk_b, "pb");
    wait;
  end process;

  pc : process
  begin
    edges(odd, 2, "pc odd");
    wait;
  end process;

  pd : process
  begin
    falls(odd, 3, "pd odd");
    wait;
  end process;

  -- An element of a vector: no trigger of its own, the condition is tested at each wake-up.
  pe : process
  begin
    edges(bus_v(0), 2, "pe bus_v(0)");
    edges(bus_v(1), 2, "pe bus_v(1)");
    wait;
  end process;

  ctl : process
  begin
    wait for 31 ns;
    go <= '1';
    wait for 1 ns;
    go <= '0';
    wait for 80 ns;
    stop <= true;
    wait;
  end process;
end;
