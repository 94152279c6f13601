-- Waiting for a value within a time window, over vector, unsigned, integer and boolean signals:
-- the wait ends at the value or at the window's end, then the elapsed time is checked against the
-- window and the value seen (and the one before it) reported.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity chain_await is end entity;
architecture a of chain_await is
  signal bus_v : std_logic_vector(7 downto 0) := x"00";
  signal count : unsigned(3 downto 0) := "0000";
  signal level : integer := 0;
  signal ready : boolean := false;
  signal irq : std_logic := '0';
  procedure check_window(ok : boolean; elapsed, lo, hi : time; name : string; msg : string) is
  begin
    if not ok then
      report name & " " & msg & ": no value within " & time'image(hi) severity error;
    elsif elapsed < lo then
      report name & " " & msg & ": too early at " & time'image(elapsed) severity error;
    else
      report name & " " & msg & ": after " & time'image(elapsed);
    end if;
  end procedure;
  procedure await_v(signal target : in std_logic_vector(7 downto 0); constant exp : in std_logic_vector(7 downto 0);
                    constant min_time, max_time : in time; constant msg : in string) is
    constant start : time := now;
    variable ok : boolean := false;
  begin
    if target /= exp then
      wait until target = exp for max_time;
    end if;
    ok := target = exp;
    check_window(ok, now - start, min_time, max_time, "slv", msg);
    report "slv last " & to_string(target'last_value) & " now " & to_string(target);
  end procedure;
  procedure await_u(signal target : in unsigned(3 downto 0); constant exp : in unsigned(3 downto 0);
                    constant min_time, max_time : in time; constant msg : in string) is
    constant start : time := now;
  begin
    if target /= exp then
      wait until target = exp for max_time;
    end if;
    check_window(target = exp, now - start, min_time, max_time, "unsigned", msg);
    report "unsigned last " & to_string(target'last_value) & " sum " & integer'image(to_integer(target + target'last_value));
  end procedure;
  procedure await_i(signal target : in integer; constant exp : in integer; constant min_time, max_time : in time;
                    constant msg : in string) is
    constant start : time := now;
  begin
    if target /= exp then
      wait until target = exp for max_time;
    end if;
    check_window(target = exp, now - start, min_time, max_time, "integer", msg);
    report "integer last " & integer'image(target'last_value);
  end procedure;
  procedure await_b(signal target : in boolean; constant exp : in boolean; constant min_time, max_time : in time;
                    constant msg : in string) is
    constant start : time := now;
  begin
    if target /= exp then
      wait until target = exp for max_time;
    end if;
    check_window(target = exp, now - start, min_time, max_time, "boolean", msg);
  end procedure;
  -- A name built at run time: the call stays with the interpreter.
  procedure await_l(signal target : in std_logic; constant exp : in std_logic; constant min_time, max_time : in time;
                    constant msg : in string) is
    constant start : time := now;
    constant name : string := "await(" & std_logic'image(exp) & ", " & time'image(max_time) & ")";
  begin
    if target /= exp then
      wait until target = exp for max_time;
    end if;
    check_window(target = exp, now - start, min_time, max_time, name, msg);
  end procedure;
begin
  bus_v <= x"5a" after 12 ns, x"a5" after 30 ns, x"5a" after 31 ns;
  count <= "0011" after 7 ns, "0100" after 40 ns;
  level <= 3 after 20 ns, -7 after 26 ns;
  ready <= true after 50 ns, false after 51 ns;
  irq <= '1' after 22 ns, '0' after 40 ns;
  p: process
  begin
    await_v(bus_v, x"5a", 0 ns, 20 ns, "first");
    await_v(bus_v, x"5a", 0 ns, 5 ns, "already");
    await_v(bus_v, x"a5", 10 ns, 30 ns, "pulse");
    await_v(bus_v, x"ff", 0 ns, 4 ns, "never");
    wait for 1 ns;
    await_v(bus_v, x"5a", 2 ns, 20 ns, "early");
    await_u(count, "0100", 0 ns, 10 ns, "count");
    await_i(level, -7, 0 ns, 10 ns, "level");
    await_b(ready, true, 0 ns, 20 ns, "ready");
    await_b(ready, true, 0 ns, 1 ns, "held");
    await_l(irq, '1', 0 ns, 5 ns, "irq");
    await_l(irq, '0', 0 ns, 5 ns, "irq low");
    wait;
  end process;
end architecture;
