-- Signal assignments that compile in the frame form, one process per form, each beside the
-- interpreter's run: element and slice byte ranges, whole vectors, std_ulogic and integer words,
-- zero delay and later, inertial and transport, an edge through a port, a shared resolved signal.
library ieee;
use ieee.std_logic_1164.all;
entity edge_port is
  port (c : in std_logic; hits : out integer := 0);
end;
architecture a of edge_port is
begin
  e: process (c)
    variable n : integer := 0;
  begin
    if rising_edge(c) then n := n + 1; hits <= n; end if;
    if falling_edge(c) then n := n + 100; hits <= n; end if;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all;
entity drives is end;
architecture a of drives is
  type state is (idle, busy, done);
  signal v, w : std_logic_vector(7 downto 0) := "01010101";
  signal u : std_logic_vector(0 to 3) := "UUUU";
  signal n : integer range 0 to 99 := 0;
  signal k : integer := 0;
  signal b : boolean := false;
  signal st : state := idle;
  signal clk : std_logic := 'U';
  signal clks : std_logic_vector(3 downto 0) := "UUUU";
  signal rises, port_hits : integer := 0;
  signal bus_line : std_logic := 'Z';
begin
  parts: process
  begin
    v(3) <= '1';
    v(7 downto 4) <= (others => '0');
    u(1 to 2) <= "10";
    u(0) <= 'H' after 2 ns;
    u(3) <= transport 'L' after 3 ns;
    wait for 5 ns;
    v(0) <= '0' after 4 ns;
    v(0) <= '1' after 2 ns;  -- replaces the later one (inertial)
    v(1 downto 0) <= transport "ZZ" after 6 ns;
    wait;
  end process;

  wholes: process
  begin
    w <= v;
    wait for 1 ns;
    w <= "11110000" after 1 ns;
    wait for 3 ns;
    w <= (others => 'X');
    wait for 1 ns;
    w <= transport v;
    wait;
  end process;

  words: process
  begin
    for i in 1 to 5 loop
      n <= n + 1 after 1 ns;
      k <= k - 7;
      b <= not b;
      st <= busy;
      wait for 2 ns;
    end loop;
    st <= done after 1 ns;
    k <= transport k * 3 after 2 ns;
    wait for 3 ns;
    report "n=" & integer'image(n) & " k=" & integer'image(k) & " b=" & boolean'image(b) & " st=" & state'image(st);
    wait;
  end process;

  -- 'U' to 'X' is no rising edge; '0' to '1', 'L' to 'H' and 'L' to '1' are.
  clocking: process
  begin
    clk <= 'X'; clks(2) <= 'X'; wait for 1 ns;
    clk <= '1'; clks(2) <= '1'; wait for 1 ns;
    clk <= '0'; clks(2) <= '0'; wait for 1 ns;
    clk <= '1'; clks(2) <= '1'; wait for 1 ns;
    clk <= 'L'; clks(2) <= 'L'; wait for 1 ns;
    clk <= 'H'; clks(2) <= 'H'; wait for 1 ns;
    clk <= 'L'; clks(2) <= 'L'; wait for 1 ns;
    clk <= '1'; clks(2) <= '1'; wait for 1 ns;
    clk <= 'Z'; clks(2) <= 'Z'; wait for 1 ns;
    clk <= '1'; clks(2) <= '1'; wait for 1 ns;
    report "rises=" & integer'image(rises) & " port hits=" & integer'image(port_hits);
    wait;
  end process;
  counting: process (clk)
  begin
    if rising_edge(clk) then rises <= rises + 1; end if;
  end process;
  through_port: entity work.edge_port port map (c => clks(2), hits => port_hits);

  -- The vectors, watched by a process the interpreter runs.
  show: process
  begin
    wait for 5 ns;
    report "v=" & to_string(v) & " u=" & to_string(u) & " w=" & to_string(w);
    wait for 0 ns;
    report "w=" & to_string(w);
    wait for 10 ns;
    report "v=" & to_string(v);
    wait;
  end process;

  one: process begin bus_line <= '0'; wait for 2 ns; bus_line <= 'Z'; wait; end process;
  two: process begin bus_line <= '1' after 1 ns; wait for 3 ns; report "bus_line=" & std_logic'image(bus_line); wait; end process;
end;
