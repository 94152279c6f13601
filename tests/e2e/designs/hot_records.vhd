-- Clocked processes whose activations start in compiled code, each shape the per-process record
-- of an activation serves: a ring of `stages` integer stages that wait on their input, a
-- register bank of generated flip-flops (one body for all of them, each with its own signals),
-- two processes driving one resolved signal, a process that drives and then waits 0 ns, and a
-- process that hands a report over to the interpreter every 5th pass and goes on compiled.
library ieee;
use ieee.std_logic_1164.all;

entity hot_records is
  generic (stages : positive := 6);
end entity;

architecture a of hot_records is
  type int_row is array (natural range <>) of integer;
  signal clk : std_logic := '0';
  signal s : int_row(0 to stages - 1) := (0 => 1, others => 0);
  signal q : std_logic_vector(0 to stages - 1) := (others => '0');
  signal bus_line : std_logic := 'Z';
  signal z, z_seen : integer := 0;
  signal handed : integer := 0;
begin
  clk <= not clk after 5 ns;

  ring: for i in 0 to stages - 1 generate
    stage: process
      variable n : natural := 0;
    begin
      s(i) <= (s((i + stages - 1) mod stages) + i) mod 1000 after 1 ns;
      n := (n + 1) mod 1000;
      wait on s((i + stages - 1) mod stages);
    end process;
  end generate;

  first: process (clk)
  begin
    if rising_edge(clk) then q(0) <= not q(stages - 1); end if;
  end process;
  bank: for i in 1 to stages - 1 generate
    ff: process (clk)
      variable n : natural := 0;
    begin
      if rising_edge(clk) then
        q(i) <= q(i - 1);
        n := (n + 1) mod 1000;
      end if;
    end process;
  end generate;

  -- Two drivers of one resolved signal: '0' or 'Z' against 'Z' or '1'.
  low: process (clk)
  begin
    if rising_edge(clk) then
      if q(0) = '1' then bus_line <= '0'; else bus_line <= 'Z'; end if;
    end if;
  end process;
  high: process (clk)
  begin
    if falling_edge(clk) then
      if q(1) = '1' then bus_line <= '1'; else bus_line <= 'Z'; end if;
    end if;
  end process;

  -- Drives, waits 0 ns and reads what it drove.
  zero: process
  begin
    wait until rising_edge(clk);
    z <= z + 1;
    wait for 0 ns;
    z_seen <= z * 2;
  end process;

  hand: process (clk)
    variable n : natural := 0;
  begin
    if rising_edge(clk) then
      n := n + 1;
      if n mod 5 = 0 then
        report "hand " & integer'image(n) & " at " & time'image(now);
      end if;
      handed <= n;
    end if;
  end process;

  watch: process (clk)
    variable line_text : string(1 to stages);
  begin
    if falling_edge(clk) then
      for i in 0 to stages - 1 loop
        line_text(i + 1) := std_logic'image(q(i))(2);
      end loop;
      report line_text & " " & integer'image(s(0)) & " " & integer'image(s(stages - 1)) & " " &
             std_logic'image(bus_line) & " " & integer'image(z) & " " & integer'image(z_seen) & " " &
             integer'image(handed);
    end if;
  end process;
end architecture;
