-- Models taking a configuration record constant, by default or given: a package constant, an
-- aggregate, a variable's value; fields and nested fields read after the waits; models passing
-- the record on, and two processes waiting in the same model with different records.
library ieee;
use ieee.std_logic_1164.all;

package cfg_pkg is
  type t_sync is (SYNC_CLOCK, SYNC_TIMED);
  type t_timing is record
    setup : time;
    hold  : time;
  end record;
  type t_cfg is record
    cycles  : natural;
    sync    : t_sync;
    verbose : boolean;
    timing  : t_timing;
    tag     : string(1 to 3);
  end record;
  constant C_CFG_DEFAULT : t_cfg := (cycles => 1, sync => SYNC_CLOCK, verbose => true,
                                     timing => (setup => 2 ns, hold => 1 ns), tag => "dft");
  constant C_CFG_SLOW : t_cfg := (cycles => 3, sync => SYNC_TIMED, verbose => true,
                                  timing => (setup => 4 ns, hold => 3 ns), tag => "slw");
  procedure drive(signal clk : in std_logic; signal d : inout std_logic_vector(7 downto 0);
                  constant data : in std_logic_vector(7 downto 0); constant msg : in string;
                  constant config : in t_cfg := C_CFG_DEFAULT);
  procedure drive(signal clk : in std_logic; signal d : inout std_logic_vector(7 downto 0);
                  constant msg : in string; constant config : in t_cfg := C_CFG_DEFAULT);
end package;

package body cfg_pkg is
  procedure drive(signal clk : in std_logic; signal d : inout std_logic_vector(7 downto 0);
                  constant data : in std_logic_vector(7 downto 0); constant msg : in string;
                  constant config : in t_cfg := C_CFG_DEFAULT) is
  begin
    if config.sync = SYNC_TIMED then
      wait for config.timing.setup;
    end if;
    d <= data;
    for i in 1 to config.cycles loop
      wait until rising_edge(clk);
    end loop;
    wait for config.timing.hold;
    d <= (others => '0');
    if config.verbose then
      report msg & " " & config.tag & " cycles " & integer'image(config.cycles) & " hold " &
             time'image(config.timing.hold);
    end if;
  end procedure;

  procedure drive(signal clk : in std_logic; signal d : inout std_logic_vector(7 downto 0);
                  constant msg : in string; constant config : in t_cfg := C_CFG_DEFAULT) is
  begin
    drive(clk, d, x"A5", msg, config);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.cfg_pkg.all;

entity chain_records is
end entity;

architecture a of chain_records is
  signal clk : std_logic := '0';
  signal d1, d2 : std_logic_vector(7 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns when now < 400 ns;

  p1: process
    variable v_cfg : t_cfg := C_CFG_SLOW;
  begin
    drive(clk, d1, x"11", "p1 default");
    drive(clk, d1, x"22", "p1 slow", C_CFG_SLOW);
    drive(clk, d1, "p1 short");
    drive(clk, d1, "p1 short slow", C_CFG_SLOW);
    drive(clk, d1, x"33", "p1 literal", (cycles => 2, sync => SYNC_TIMED, verbose => true,
                                         timing => (setup => 1 ns, hold => 2 ns), tag => "lit"));
    v_cfg.cycles := 4;
    v_cfg.tag := "var";
    drive(clk, d1, x"44", "p1 variable", v_cfg);
    drive(clk, d1, x"55", "p1 quiet", (cycles => 1, sync => SYNC_CLOCK, verbose => false,
                                       timing => (setup => 0 ns, hold => 0 ns), tag => "qui"));
    drive(clk, d1, x"66", "p1 last");
    wait;
  end process;

  p2: process
  begin
    wait for 3 ns;
    drive(clk, d2, x"77", "p2 slow", C_CFG_SLOW);
    drive(clk, d2, "p2 short");
    drive(clk, d2, x"88", "p2 slow again", C_CFG_SLOW);
    wait;
  end process;

  watch: process(d1, d2)
  begin
    report "d1 " & to_string(d1) & " d2 " & to_string(d2);
  end process;
end architecture;
