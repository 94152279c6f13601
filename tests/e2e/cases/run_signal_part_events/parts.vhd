-- Array signals changed element by element: events, 'LAST_VALUE and 'EVENT of the whole value and
-- of its parts, wake-ups of processes sensitive to one element or to the whole, several drivers
-- of one resolved vector over overlapping slices, delayed and rejected part drives, and edges of
-- one element; enough elements that drivers and watchers are found by byte range.
library ieee;
use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  type ints is array (0 to 23) of integer;
  signal s : ints := (others => 0);
  signal u : ints := (others => 0);
  signal v : std_logic_vector(7 downto 0) := (others => 'Z');
  signal q : std_logic_vector(3 downto 0) := "0000";
  signal wakes2, wakes5, wakes_all : natural := 0;
begin
  -- One driver per element.
  g: for i in 1 to 23 generate
    p: process (s(i - 1)) begin
      if s(i - 1) /= 0 then s(i) <= s(i - 1) + 10 after 1 ns; end if;
    end process;
  end generate;

  w2: process (s(2)) begin wakes2 <= wakes2 + 1; end process;
  w5: process (s(5)) begin wakes5 <= wakes5 + 1; end process;
  wall: process (s) begin wakes_all <= wakes_all + 1; end process;

  -- Two drivers of v over overlapping slices.
  da: process begin
    v(5 downto 0) <= "000111";
    wait for 1 ns;
    v(2) <= '1';
    wait for 1 ns;
    v(5 downto 4) <= "ZZ";
    wait;
  end process;
  db: process begin
    v(7 downto 3) <= "1Z1Z1";
    wait for 1 ns;
    v(3) <= 'Z';
    wait for 1 ns;
    v(7) <= '0';
    wait;
  end process;

  -- Delayed parts, one rejected by inertial delay, one kept by transport.
  dq: process begin
    q(1) <= '1' after 2 ns;
    q(1) <= '0' after 3 ns;
    q(2) <= transport '1' after 2 ns;
    q(2) <= transport '0' after 4 ns;
    wait;
  end process;

  mq: process (q) begin
    report "q = " & to_string(q) & " at " & time'image(now) & ", q(1)'event " &
           boolean'image(q(1)'event) & ", q(2)'event " & boolean'image(q(2)'event);
  end process;

  edges: process (v(3), v(7)) begin
    if rising_edge(v(7)) then report "rising v(7) at " & time'image(now); end if;
    if falling_edge(v(7)) then report "falling v(7) at " & time'image(now); end if;
    if v(3)'event then report "v(3) event, last value " & std_logic'image(v(3)'last_value); end if;
  end process;

  main: process
    variable snap : ints;
  begin
    s(0) <= 1;
    wait for 0 ns;
    report "s(0) event " & boolean'image(s(0)'event) & ", s(1) event " & boolean'image(s(1)'event)
           & ", s event " & boolean'image(s'event);
    wait for 4 ns;
    snap := s'last_value;
    report "after 4 ns: s(3) = " & integer'image(s(3)) & ", s'last_value(3) = " &
           integer'image(snap(3)) & ", s'last_value(4) = " & integer'image(snap(4)) &
           ", s(4)'last_value = " & integer'image(s(4)'last_value);
    wait for 10 ns;
    snap := s'last_value;
    report "at the end: s(7) = " & integer'image(s(7)) & ", s'last_value(7) = " &
           integer'image(snap(7)) & ", s'last_value(6) = " & integer'image(snap(6)) &
           ", s(7)'last_event = " & time'image(s(7)'last_event);
    report "wakes: " & integer'image(wakes2) & " " & integer'image(wakes5) & " " &
           integer'image(wakes_all);
    report "v = " & to_string(v) & ", q = " & to_string(q);
    -- Element by element in one activation, the same element twice, then the whole value.
    u(7) <= 100; u(6) <= 200; u(7) <= 300;
    wait for 0 ns;
    report "u(6 to 7) = " & integer'image(u(6)) & " " & integer'image(u(7)) & ", u'event " &
           boolean'image(u'event) & ", u(5)'event " & boolean'image(u(5)'event);
    u <= (others => 1);
    u(2) <= 5;
    wait for 0 ns;
    snap := u'last_value;
    report "u(1 to 2) = " & integer'image(u(1)) & " " & integer'image(u(2)) &
           ", u'last_value(6 to 7) = " & integer'image(snap(6)) & " " & integer'image(snap(7));
    wait;
  end process;
end architecture;
