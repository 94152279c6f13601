-- Element drives of word arrays repeated across activations: copies between elements of one
-- signal and of two, constant and computed indexes, inertial and transport delays, a delta
-- drive; at last a value outside the element subtype, read from another signal's element by a
-- statement that ran before with a good one.
entity top is end entity;
architecture a of top is
  type ints is array (0 to 7) of integer;
  type nats is array (1 to 4) of natural;
  type times is array (0 to 1) of time;
  signal s : ints := (0 => 1, others => 0);
  signal c : ints := (others => -1);
  signal m : ints := (others => 4);
  signal n : nats := (others => 2);
  signal u : nats := (others => 1);
  signal t : times := (others => 0 ns);
  signal step : integer := 0;
begin
  g: for i in 1 to 7 generate
    p: process (s(i - 1)) begin s(i) <= s(i - 1) after 1 ns; end process;
    q: process (s(i)) begin c(7 - i) <= transport s(i) after 2 ns; end process;
  end generate;
  p0: process (s(7)) begin s(0) <= (s(7) + 1) mod 100 after 1 ns; end process;
  d: process (step)
    variable k : integer := 1;
  begin
    n(k) <= n(k mod 4 + 1) - step / 3;
    n(4) <= step;
    t(1) <= 3 ns after 1 ns;
    t(1) <= 5 ns after 2 ns;
    t(k - 1) <= step * 2 ns;
  end process;
  e: process (m(5)) begin u(3) <= m(5); end process;
  tick: process begin
    for j in 1 to 5 loop
      wait for 3 ns;
      step <= step + 1;
    end loop;
    wait for 1 ns;
    report integer'image(n(1)) & integer'image(n(2)) & integer'image(n(3)) & integer'image(n(4))
      & " " & integer'image(u(3)) & " " & time'image(t(0)) & " " & time'image(t(1));
    wait for 6 ns;
    m(5) <= -3;
    wait for 1 ns;
    std.env.finish;
  end process;
  watch: process begin
    wait for 20 ns;
    for i in 0 to 7 loop
      report integer'image(s(i)) & " " & integer'image(c(i));
    end loop;
    wait;
  end process;
end architecture;
