-- Pulse generators and clock-edge waits shaped like a verification library's: procedures that
-- check their arguments and log with to_string of std_logic, boolean, character and integer
-- values, a std_logic_vector target whose locals take the signal's range, waits for a time
-- before or after a clock edge.
library ieee;
use ieee.std_logic_1164.all;

package pulse_pkg is
  type t_level is (NOTE, WARNING, ERROR);
  type t_mode is (BLOCKING, NON_BLOCKING);
  type t_tag is (RED, GRN, BLU);
  constant C_SCOPE : string := "pulse_pkg";
  procedure alert(constant level : t_level; constant msg : string; constant scope : string := C_SCOPE);
  procedure check_value(constant value : boolean; constant level : t_level; constant msg : string;
                        constant scope : string := C_SCOPE);
  procedure check_value(constant value : std_logic; constant exp : std_logic; constant level : t_level;
                        constant msg : string; constant scope : string := C_SCOPE);
  procedure log(constant msg : string; constant scope : string := C_SCOPE);
  function checksum(s : string) return natural;
  procedure gen_pulse(signal target : inout std_logic; constant pulse_value : std_logic;
                      constant duration : time; constant mode : t_mode; constant msg : string);
  procedure gen_pulse(signal target : inout std_logic; constant pulse_value : std_logic;
                      signal clk : std_logic; constant periods : natural; constant msg : string);
  procedure gen_pulse(signal target : inout boolean; constant pulse_value : boolean;
                      signal clk : std_logic; constant periods : natural; constant msg : string);
  procedure gen_pulse(signal target : inout std_logic_vector; constant pulse_value : std_logic_vector;
                      constant duration : time; constant msg : string);
  procedure wait_after_rising_edge(signal clk : in std_logic; constant wait_time : in time);
  procedure wait_before_rising_edge(signal clk : in std_logic; constant to_edge : in time;
                                    constant period : in time);
end package;

package body pulse_pkg is
  constant C_BODY_TAG : string := "body:";
  procedure alert(constant level : t_level; constant msg : string; constant scope : string := C_SCOPE) is
  begin
    report scope & ": " & msg severity warning;
  end procedure;

  procedure check_value(constant value : boolean; constant level : t_level; constant msg : string;
                        constant scope : string := C_SCOPE) is
  begin
    if not value then
      alert(level, "check failed: " & msg, scope);
    end if;
  end procedure;

  procedure check_value(constant value : std_logic; constant exp : std_logic; constant level : t_level;
                        constant msg : string; constant scope : string := C_SCOPE) is
  begin
    if value /= exp then
      alert(level, "was " & to_string(value) & ", expected " & to_string(exp) & ": " & msg, scope);
    end if;
  end procedure;

  procedure log(constant msg : string; constant scope : string := C_SCOPE) is
  begin
    report scope & ": " & msg;
  end procedure;

  function checksum(s : string) return natural is
    variable sum : natural := s'length;
  begin
    for i in s'range loop
      sum := (sum * 7 + character'pos(s(i)) * (i - s'low + 1)) mod 65521;
    end loop;
    return sum;
  end function;

  procedure gen_pulse(signal target : inout std_logic; constant pulse_value : std_logic;
                      constant duration : time; constant mode : t_mode; constant msg : string) is
    constant C_INIT : std_logic := target;
  begin
    check_value(target /= pulse_value, ERROR, "target already " & to_string(pulse_value) & ". " & msg, "gen");
    target <= pulse_value;
    if mode = BLOCKING then
      wait for duration;
      target <= C_INIT;
    else
      check_value(duration /= 0 ns, ERROR, "no pulse in NON_BLOCKING mode of 0 ns", "gen");
      target <= transport C_INIT after duration;
    end if;
    log("pulsed to " & to_string(pulse_value) & " for " & to_string(duration) & ". " & msg, "gen");
    wait for 0 ns;
  end procedure;

  procedure gen_pulse(signal target : inout std_logic; constant pulse_value : std_logic;
                      signal clk : std_logic; constant periods : natural; constant msg : string) is
    constant C_INIT : std_logic := target;
    variable v_sum : natural;
  begin
    wait until falling_edge(clk);
    v_sum := checksum(C_BODY_TAG & to_string(pulse_value) & "/" & to_string(t_tag'val(periods mod 3)) & "/" &
                      to_string(bit'val(periods mod 2)) & to_string(target));
    check_value(target /= pulse_value, ERROR, "target already " & to_string(pulse_value) & ". " & msg, "gen");
    target <= pulse_value;
    if periods > 0 then
      for i in 1 to periods loop
        wait until falling_edge(clk);
      end loop;
    end if;
    target <= C_INIT;
    log("pulsed to " & to_string(pulse_value) & " for " & to_string(periods) & " clk cycles, sum " &
        integer'image(v_sum) & ". " & msg, "gen");
    wait for 0 ns;
  end procedure;

  procedure gen_pulse(signal target : inout boolean; constant pulse_value : boolean;
                      signal clk : std_logic; constant periods : natural; constant msg : string) is
    constant C_INIT : boolean := target;
  begin
    wait until falling_edge(clk);
    check_value(target /= pulse_value, ERROR, "target already " & to_string(pulse_value) & ". " & msg, "gen");
    target <= pulse_value;
    for i in 1 to periods loop
      wait until falling_edge(clk);
    end loop;
    target <= C_INIT;
    log("pulsed to " & to_string(pulse_value) & " for " & to_string(periods) & " clk cycles, '" &
        to_string(character'val(64 + periods)) & "'. " & msg, "gen");
    wait for 0 ns;
  end procedure;

  procedure gen_pulse(signal target : inout std_logic_vector; constant pulse_value : std_logic_vector;
                      constant duration : time; constant msg : string) is
    constant C_INIT : std_logic_vector(target'range) := target;
    variable v_target : std_logic_vector(target'length - 1 downto 0) := target;
    variable v_pulse : std_logic_vector(pulse_value'length - 1 downto 0) := pulse_value;
  begin
    check_value(target /= pulse_value, ERROR, "target already " & to_string(pulse_value) & ". " & msg, "gen");
    for i in 0 to v_target'length - 1 loop
      if v_pulse(i) /= '-' then
        v_target(i) := v_pulse(i);
      end if;
    end loop;
    target <= v_target;
    wait for duration;
    target <= C_INIT;
    log("pulsed to " & to_string(v_target) & " for " & to_string(duration) & ", init " & to_string(C_INIT) &
        ". " & msg, "gen");
    wait for 0 ns;
  end procedure;

  procedure wait_after_rising_edge(signal clk : in std_logic; constant wait_time : in time) is
    constant proc_name : string := "wait_after_rising_edge";
    variable v_remaining : time;
  begin
    if clk'last_event <= wait_time and clk'last_value = '0' and clk = '1' then
      v_remaining := wait_time - clk'last_event;
    else
      wait until rising_edge(clk) for 1 us;
      if clk /= '1' then
        alert(ERROR, proc_name & " => timeout while waiting for clk.");
      end if;
      v_remaining := wait_time;
    end if;
    wait for v_remaining;
  end procedure;

  procedure wait_before_rising_edge(signal clk : in std_logic; constant to_edge : in time;
                                    constant period : in time) is
    constant proc_name : string := "wait_before_rising_edge";
    variable v_remaining : time;
  begin
    check_value(period > 2 * to_edge, ERROR, "to_edge is less than half the period", C_SCOPE);
    check_value(clk, '1', WARNING, proc_name & " => called when clk is high.", C_SCOPE);
    if clk'last_event <= period / 2 - to_edge and clk'last_value = '1' and clk = '0' then
      v_remaining := (period / 2 - to_edge) - clk'last_event;
    else
      wait until falling_edge(clk) for 1 us;
      if clk /= '0' then
        alert(ERROR, proc_name & " => timeout while waiting for clk.");
      end if;
      v_remaining := period / 2 - to_edge;
    end if;
    v_remaining := maximum(v_remaining, 1 fs);
    wait for v_remaining;
  end procedure;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.pulse_pkg.all;

entity pulse_models is
end entity;

architecture a of pulse_models is
  signal clk : std_logic := '0';
  signal stop : boolean := false;
  signal p1, p2 : std_logic := '0';
  signal flag : boolean := false;
  signal idle : std_logic := '0';
  signal bus8 : std_logic_vector(7 downto 0) := x"0F";
  signal bus4 : std_logic_vector(1 to 4) := "0000";
begin
  clk <= not clk after 5 ns when not stop;

  main : process
  begin
    for round in 1 to 3 loop
      gen_pulse(p1, '1', 7 ns, BLOCKING, "round " & to_string(round));
      gen_pulse(p1, 'H', 3 ns, NON_BLOCKING, "non-blocking");
      gen_pulse(p2, '1', clk, round, "clocked");
      gen_pulse(flag, true, clk, round - 1, "flag");
      gen_pulse(bus8, "1-0-1-0-", 4 ns, "byte");
      gen_pulse(bus4, "01-1", 6 ns, "nibble");
      wait_after_rising_edge(clk, 2 ns);
      log("after edge at " & to_string(now) & " clk " & to_string(clk));
      wait_before_rising_edge(clk, 1 ns, 10 ns);
      log("before edge at " & to_string(now) & " clk " & to_string(clk) & " flag " & to_string(flag));
      wait_after_rising_edge(clk, 0 ns);
      wait_before_rising_edge(clk, 6 ns, 10 ns);
    end loop;
    gen_pulse(p2, '0', clk, 1, "already low");
    gen_pulse(p1, '0', 0 ns, NON_BLOCKING, "zero");
    log("done at " & to_string(now));
    stop <= true;
    wait;
  end process;

  -- A clock that never ticks: its last event is TIME'HIGH ago, the wait times out.
  idle_wait : process
  begin
    wait_after_rising_edge(idle, 0 ns);
    log("idle at " & to_string(now), "idle");
    wait;
  end process;

  second : process
  begin
    wait for 13 ns;
    for k in 1 to 4 loop
      wait_after_rising_edge(clk, 3 ns);
      log("second " & to_string(k) & " at " & to_string(now), "second");
    end loop;
    wait;
  end process;
end architecture;
