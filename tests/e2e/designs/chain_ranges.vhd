-- A bus-functional model whose locals take their bounds from its parameters (`data'range`,
-- `data'reverse_range`), called with arrays of both directions and a slice, by two processes
-- at once; and a local whose index subtype cannot hold its parameter's bounds.
library ieee;
use ieee.std_logic_1164.all;
package rng_pkg is
  type logic_row is array (integer range <>) of std_logic;
  procedure hold(constant d : in logic_row; signal clk : in std_logic);
  procedure shift_out(constant data : in std_logic_vector; constant msg : in string;
                      signal clk : in std_logic; signal tx : out std_logic);
end package;
package body rng_pkg is
  -- A local whose index subtype does not hold the parameter's bounds.
  procedure hold(constant d : in logic_row; signal clk : in std_logic) is
    variable v : std_logic_vector(d'range);
  begin
    wait until rising_edge(clk);
    report "held " & integer'image(v'length);
  end procedure;

  procedure shift_out(constant data : in std_logic_vector; constant msg : in string;
                      signal clk : in std_logic; signal tx : out std_logic) is
    variable v : std_logic_vector(data'range);
    variable r : std_logic_vector(data'reverse_range);
    variable ones : natural := 0;
  begin
    v := data;
    for i in v'range loop
      wait until rising_edge(clk);
      tx <= v(i);
      r(i) := v(i);
      if v(i) = '1' then ones := ones + 1; end if;
    end loop;
    wait until rising_edge(clk);
    tx <= '0';
    report msg & ": " & to_string(r) & " " & integer'image(r'left) & " " & integer'image(ones);
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.rng_pkg.all;
entity rng is end entity;
architecture a of rng is
  signal clk, tx1, tx2 : std_logic := '0';
  signal done : boolean := false;
begin
  clk <= not clk after 5 ns when not done;
  p1: process
    constant up : std_logic_vector(0 to 5) := "110100";
  begin
    shift_out(x"A5", "down", clk, tx1);
    shift_out(up, "up", clk, tx1);
    shift_out(x"0F", "down again", clk, tx1);
    shift_out(up(2 to 4), "slice", clk, tx1);
    done <= true;
    wait;
  end process;
  p2: process
  begin
    wait for 22 ns;
    shift_out(x"3C", "other", clk, tx2);
    wait;
  end process;
  w: process(tx1, tx2) begin report "tx " & std_logic'image(tx1) & std_logic'image(tx2); end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.rng_pkg.all;
entity rng_error is end entity;
architecture a of rng_error is
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 100 ns;
  p: process
    constant pos : logic_row(1 to 2) := "10";
    constant neg : logic_row(-1 to 0) := "01";
  begin
    hold(pos, clk);
    hold(pos, clk);
    hold(neg, clk);
    report "not reached";
    wait;
  end process;
end architecture;
