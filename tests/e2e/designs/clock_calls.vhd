-- Clock, reset and counter generators as concurrent procedure calls that loop for ever with
-- waits inside: a clock of a REAL duty cycle driven with a two-element waveform each period, a
-- clock toggled by two drives and two waits, one made of `not c after half`, clocks driving an
-- element of a vector and a field of a record, a reset released after some edges and counters
-- of integer, vector and record parameters. A monitor reports what it saw every `every` cycles.
library ieee;
use ieee.std_logic_1164.all;
entity clock_calls is
  generic (cycles : natural := 300; every : natural := 100);
end entity;
architecture a of clock_calls is
  type bus_t is record
    valid : std_logic;
    data : integer;
  end record;
  signal clk, clk2, clk3, rst : std_logic := '0';
  signal bits : std_logic_vector(3 downto 0) := (others => '0');
  signal b : bus_t := ('0', 0);
  signal count : natural := 0;
  signal low : integer range -5 to 1000 := 0;
  procedure create_clock(signal c : inout std_logic; constant period : in time; constant duty : in real := 0.5;
                         constant active : in std_logic := '1') is
    constant active_time : time := period * duty;
    constant inactive : std_logic := not active;
  begin
    if c = 'U' then
      c <= inactive;
    end if;
    c <= active, inactive after active_time, active after period;
    wait for period;
    loop
      c <= inactive after active_time, active after period;
      wait for period;
    end loop;
  end procedure;
  procedure toggle_clock(signal c : out std_logic; constant period : in time; constant duty : in real) is
    constant high : time := period * duty;
  begin
    loop
      c <= '1';
      wait for high;
      c <= '0';
      wait for period - high;
    end loop;
  end procedure;
  procedure not_clock(signal c : inout std_logic; constant half : in time) is
  begin
    loop
      c <= not c after half;
      wait on c;
    end loop;
  end procedure;
  procedure create_reset(signal r : out std_logic; signal c : in std_logic; constant edges : in positive;
                         constant tpd : in time) is
  begin
    r <= '1';
    for i in 1 to edges loop
      wait until rising_edge(c);
    end loop;
    r <= '0' after tpd;
    wait;
  end procedure;
  procedure count_up(signal c : in std_logic; signal r : in std_logic; signal q : out natural;
                     signal l : out integer; constant step : in integer) is
    variable n : natural := 0;
    variable m : integer := 0;
  begin
    loop
      wait until rising_edge(c);
      if r = '1' then
        n := 0;
      else
        n := n + 1;
      end if;
      m := (m + step) mod 997;
      q <= n;
      l <= m - 3 after 1 ns, m after 2 ns;
    end loop;
  end procedure;
  procedure field_clock(signal s : inout bus_t; constant period : in time) is
    variable n : integer := 0;
  begin
    loop
      s.valid <= '1';
      s.data <= n;
      wait for period / 2;
      s.valid <= '0';
      n := n + 3;
      wait for period / 2;
    end loop;
  end procedure;
begin
  create_clock(clk, 10 ns, 0.4);
  toggle_clock(clk2, 8 ns, 0.25);
  not_clock(clk3, 3 ns);
  toggle_clock(bits(2), 6 ns, 0.5);
  create_clock(bits(0), 12 ns, 0.75, '0');
  field_clock(b, 14 ns);
  create_reset(rst, clk, 5, 2 ns);
  count_up(clk, rst, count, low, 7);

  monitor : process
    variable edges : natural := 0;
    variable sum : integer := 0;
  begin
    wait until rising_edge(clk);
    edges := edges + 1;
    sum := (sum * 3 + count + low + b.data) mod 65521;
    if clk2 = '1' then
      sum := sum + 1;
    end if;
    if clk3 = '1' then
      sum := sum + 2;
    end if;
    if bits(2) = '1' then
      sum := sum + 4;
    end if;
    if bits(0) = '1' then
      sum := sum + 8;
    end if;
    if b.valid = '1' then
      sum := sum + 16;
    end if;
    if edges mod every = 0 then
      report "cycle " & integer'image(edges) & " count " & integer'image(count) & " low " & integer'image(low) &
             " sum " & integer'image(sum);
    end if;
    if edges = cycles then
      std.env.stop;
    end if;
  end process;
end architecture;
