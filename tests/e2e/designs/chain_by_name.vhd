-- Models whose message panel is a shared variable given by default: the panel a model sees is
-- the variable as it is at each use, while another process rewrites it whole and by element as
-- the models wait; models calling one another pass the panel on, and two processes wait in the
-- same model at once.
library ieee;
use ieee.std_logic_1164.all;

package panel_pkg is
  type t_id is (ID_PULSE, ID_WAIT, ID_POLL);
  type t_on is (SHOWN, HIDDEN);
  type t_panel is array (t_id'left to t_id'right) of t_on;
  shared variable shared_panel : t_panel := (others => SHOWN);
  constant C_QUIET : t_panel := (others => HIDDEN);
  procedure note(id : t_id; msg : string; panel : t_panel);
  procedure pulse(signal s : inout std_logic; signal clk : in std_logic; constant n : in natural;
                  constant msg : in string; constant panel : in t_panel := shared_panel);
  procedure pulse(signal s : inout std_logic; signal clk : in std_logic; constant msg : in string;
                  constant panel : in t_panel := shared_panel);
  procedure poll(signal clk : in std_logic; constant n : in natural; constant who : in string;
                 constant panel : in t_panel := shared_panel);
end package;

package body panel_pkg is
  procedure note(id : t_id; msg : string; panel : t_panel) is
  begin
    if panel(id) = SHOWN then
      report msg & " [" & t_on'image(panel(ID_PULSE)) & " " & t_on'image(panel(ID_WAIT)) & " " &
             t_on'image(panel(ID_POLL)) & "]";
    end if;
  end procedure;

  procedure pulse(signal s : inout std_logic; signal clk : in std_logic; constant n : in natural;
                  constant msg : in string; constant panel : in t_panel := shared_panel) is
  begin
    s <= '1';
    for i in 1 to n loop
      wait until rising_edge(clk);
      note(ID_WAIT, msg & ": edge " & integer'image(i), panel);
    end loop;
    s <= '0';
    if panel(ID_PULSE) = SHOWN then
      report msg & ": pulsed";
    end if;
  end procedure;

  procedure pulse(signal s : inout std_logic; signal clk : in std_logic; constant msg : in string;
                  constant panel : in t_panel := shared_panel) is
  begin
    pulse(s, clk, 2, msg, panel);
  end procedure;

  procedure poll(signal clk : in std_logic; constant n : in natural; constant who : in string;
                 constant panel : in t_panel := shared_panel) is
  begin
    for i in 1 to n loop
      wait until falling_edge(clk);
      note(ID_POLL, who & ": poll " & integer'image(i), panel);
    end loop;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.panel_pkg.all;

entity chain_by_name is
end entity;

architecture a of chain_by_name is
  signal clk : std_logic := '0';
  signal p1, p2, p3 : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 300 ns;

  m1: process
  begin
    pulse(p1, clk, 3, "m1 first");
    pulse(p1, clk, "m1 short");
    pulse(p1, clk, 2, "m1 quiet", C_QUIET);
    poll(clk, 4, "m1");
    pulse(p1, clk, 4, "m1 last");
    wait;
  end process;

  m2: process
  begin
    wait for 1 ns;
    poll(clk, 3, "m2");
    pulse(p2, clk, "m2 short");
    poll(clk, 5, "m2 again");
    wait;
  end process;

  m3: process
  begin
    wait for 2 ns;
    poll(clk, 2, "m3");
    pulse(p3, clk, 4, "m3 long");
    wait;
  end process;

  -- Rewrites the panel, whole and by element, while the models wait.
  rewrite: process
  begin
    wait for 12 ns;
    shared_panel(ID_WAIT) := HIDDEN;
    wait for 21 ns;
    shared_panel := (others => HIDDEN);
    wait for 19 ns;
    shared_panel := (ID_PULSE => SHOWN, ID_WAIT => HIDDEN, ID_POLL => SHOWN);
    wait for 25 ns;
    shared_panel(ID_WAIT) := SHOWN;
    wait for 26 ns;
    shared_panel := C_QUIET;
    wait for 18 ns;
    shared_panel := (others => SHOWN);
    wait;
  end process;
end architecture;
