-- Bus-functional models shaped like a verification library's: package procedures that drive
-- a bus and wait on clock edges, called through procedures declared in the processes that use
-- them (which read the process's constants), string messages built with to_string, a string
-- default, and a message panel that is a shared variable, read as it is at each use while
-- another process changes it.
library ieee;
use ieee.std_logic_1164.all;

package bfm_pkg is
  type t_id is (ID_WRITE, ID_PULSE, ID_WAIT, ID_OTHER);
  type t_on is (SHOWN, HIDDEN);
  type t_panel is array (t_id'left to t_id'right) of t_on;
  shared variable shared_panel : t_panel := (others => SHOWN);
  procedure note(id : t_id; msg : string; panel : t_panel);
  function to_u4(n : natural) return std_logic_vector;
  procedure bus_write(constant addr : in std_logic_vector; constant data : in std_logic_vector;
                      constant msg : in string; signal clk : in std_logic;
                      signal a : out std_logic_vector; signal d : out std_logic_vector; signal we : out std_logic;
                      constant scope : in string := "bus");
  procedure pulse(signal s : inout std_logic; signal clk : in std_logic; constant n : in natural;
                  constant msg : in string; constant panel : in t_panel := shared_panel);
end package;

package body bfm_pkg is
  function to_u4(n : natural) return std_logic_vector is
    variable r : std_logic_vector(3 downto 0);
    variable x : natural := n;
  begin
    for i in 0 to 3 loop
      if x mod 2 = 1 then r(i) := '1'; else r(i) := '0'; end if;
      x := x / 2;
    end loop;
    return r;
  end function;

  procedure note(id : t_id; msg : string; panel : t_panel) is
  begin
    if panel(id) = SHOWN then
      report msg;
    end if;
  end procedure;

  procedure bus_write(constant addr : in std_logic_vector; constant data : in std_logic_vector;
                      constant msg : in string; signal clk : in std_logic;
                      signal a : out std_logic_vector; signal d : out std_logic_vector; signal we : out std_logic;
                      constant scope : in string := "bus") is
  begin
    wait until rising_edge(clk);
    a <= addr;
    d <= data;
    we <= '1';
    wait until rising_edge(clk);
    we <= '0';
    note(ID_WRITE, scope & ": wrote " & to_string(data) & " at " & to_string(addr) & ": " & msg, shared_panel);
  end procedure;

  procedure pulse(signal s : inout std_logic; signal clk : in std_logic; constant n : in natural;
                  constant msg : in string; constant panel : in t_panel := shared_panel) is
  begin
    wait until falling_edge(clk);
    s <= '1';
    for i in 1 to n loop
      wait until falling_edge(clk);
    end loop;
    s <= '0';
    note(ID_PULSE, "pulsed " & to_string(n) & ": " & msg, panel);
  end procedure;
end package body;

-- A writer whose process's constant comes from its generic: each instance's own.
library ieee;
use ieee.std_logic_1164.all;
use work.bfm_pkg.all;
entity writer is
  generic (name : string; first : time);
  port (signal clk : in std_logic);
end entity;
architecture a of writer is
  signal addr : std_logic_vector(3 downto 0) := (others => '0');
  signal data : std_logic_vector(7 downto 0) := (others => '0');
  signal we : std_logic := '0';
begin
  p: process
    constant C_SCOPE : string := name;
    procedure write(constant d : in std_logic_vector) is
    begin
      bus_write(x"5", d, "inst", clk, addr, data, we, C_SCOPE);
    end procedure;
  begin
    wait for first;
    write(x"11");
    write(x"22");
    wait;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.bfm_pkg.all;

entity chain_bfm is
end entity;

architecture a of chain_bfm is
  signal clk : std_logic := '0';
  signal addr_a, addr_b : std_logic_vector(3 downto 0) := (others => '0');
  signal data_a, data_b : std_logic_vector(7 downto 0) := (others => '0');
  signal we_a, we_b, irq : std_logic := '0';
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;

  wa: process
    constant C_SCOPE : string := "bus a";
    procedure write(constant addr : in std_logic_vector; constant data : in std_logic_vector; constant msg : in string) is
    begin
      bus_write(addr, data, msg, clk, addr_a, data_a, we_a, C_SCOPE);
    end procedure;
    variable v_count : natural := 0;
    -- Reads the process's variable: the process's code keeps it in a word.
    procedure write_counted(constant addr : in std_logic_vector; constant data : in std_logic_vector) is
    begin
      v_count := v_count + 1;
      bus_write(addr, data, "write " & to_string(v_count), clk, addr_a, data_a, we_a, C_SCOPE);
    end procedure;
  begin
    write(x"1", x"A5", "first");
    write(x"2", x"3C", "second");
    write_counted(x"3", x"C3");
    v_count := v_count + 10;
    write_counted(x"4", x"D4");
    pulse(irq, clk, 2, "from a, quiet");
    pulse(irq, clk, 1, "from a");
    write(x"F", x"FF", "last");
    wait for 30 ns;
    done <= true;
    wait;
  end process;

  wb: process
    constant C_SCOPE : string := "bus b";
    procedure write(constant addr : in std_logic_vector; constant data : in std_logic_vector; constant msg : in string) is
    begin
      bus_write(addr, data, msg, clk, addr_b, data_b, we_b, C_SCOPE);
    end procedure;
  begin
    wait for 12 ns;
    write(x"7", x"5A", "from b");
    write(x"8", x"01", "again b");
    wait;
  end process;

  -- Hides notes while a BFM is inside the call that makes them: they read the panel as it is then.
  hide: process
  begin
    wait for 40 ns;
    shared_panel(ID_WRITE) := HIDDEN;
    wait for 10 ns;
    shared_panel(ID_WRITE) := SHOWN;
    wait for 26 ns;
    shared_panel(ID_PULSE) := HIDDEN;
    wait for 29 ns;
    shared_panel(ID_PULSE) := SHOWN;
    wait;
  end process;

  -- One process declaration, a scope of its own in each instance.
  g: for i in 1 to 2 generate
    signal addr_g : std_logic_vector(3 downto 0) := (others => '0');
    signal data_g : std_logic_vector(7 downto 0) := (others => '0');
    signal we_g : std_logic := '0';
  begin
    wg: process
      constant C_SCOPE : string := "gen" & integer'image(i);
      procedure write(constant data : in std_logic_vector) is
      begin
        bus_write(x"9", data, "g", clk, addr_g, data_g, we_g, C_SCOPE);
      end procedure;
    begin
      wait for i * 60 ns;
      write(x"E" & to_u4(i));
      wait;
    end process;
  end generate;

  u1: entity work.writer generic map ("one", 70 ns) port map (clk);
  u2: entity work.writer generic map ("three!", 72 ns) port map (clk);

  watch: process(we_a, we_b, irq)
  begin
    report "we " & std_logic'image(we_a) & std_logic'image(we_b) & " irq " & std_logic'image(irq) &
           " a " & to_string(addr_a) & " " & to_string(data_a) & " b " & to_string(addr_b) & " " & to_string(data_b);
  end process;
end architecture;
