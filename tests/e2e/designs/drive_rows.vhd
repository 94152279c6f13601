-- Clocked processes that drive from compiled code, each kind of driver row: `width` generated
-- processes driving one resolved signal (conflicts, weak values, releases), a delta chain of
-- std_logic copies and of integer sums, a drive after a delay, a process that drives the value
-- its signal has at every edge (transactions without events), two drives of one signal in one
-- activation, a signal of a type beyond 32 bits, and (mode 1) a drive outside the target's
-- subtype.
library ieee;
use ieee.std_logic_1164.all;

entity drive_rows is
  generic (width : positive := 6; mode : natural := 0);
end entity;

architecture a of drive_rows is
  type wide_t is range -2**40 to 2**40;
  signal clk : std_logic := '0';
  signal shared_line : std_logic := 'Z';
  signal l0, l1, l2, l3 : std_logic := '0';
  signal c0, c1, c2, c3 : integer := 0;
  signal same : std_logic := '1';
  signal same_seen, same_events : natural := 0;
  signal twice : std_logic := 'U';
  signal level : integer range 0 to 9 := 0;
  signal w : wide_t := -2**40;
begin
  clk <= not clk after 5 ns;

  drivers: for i in 0 to width - 1 generate
    p: process (clk)
      variable k : natural := 0;
    begin
      if rising_edge(clk) then
        k := (k + 1) mod 1000;
        if (k + i) mod width = 0 then
          shared_line <= '1';
        elsif (k + i) mod width = 1 and i mod 2 = 0 then
          shared_line <= '0';
        elsif i mod 3 = 0 then
          shared_line <= 'H';
        else
          shared_line <= 'Z';
        end if;
      end if;
    end process;
  end generate;

  -- One delta apart each: l1 one delta after l0, l2 after l1, l3 after l2 (reading l0 too).
  s0: process (clk)
  begin
    if rising_edge(clk) then l0 <= not l0; end if;
  end process;
  s1: process (l0)
  begin
    l1 <= l0;
  end process;
  s2: process (l1)
  begin
    l2 <= not l1;
  end process;
  s3: process (l2)
  begin
    l3 <= l2 xor l0;
  end process;

  i0: process (clk)
  begin
    if rising_edge(clk) then c0 <= (c0 + 3) mod 7; end if;
  end process;
  i1: process (c0)
  begin
    c1 <= c0 * 2;
  end process;
  i2: process (c1)
  begin
    c2 <= c1 + c0 after 1 ns;
  end process;
  i3: process (c2)
  begin
    c3 <= c2 - 1;
  end process;

  -- The same value at every edge: transactions, no event after the first.
  keep: process (clk)
  begin
    if rising_edge(clk) then same <= '1'; end if;
  end process;
  watch: process
  begin
    wait on same'transaction;
    same_seen <= same_seen + 1;
    if same'event then same_events <= same_events + 1; end if;
  end process;

  two: process (clk)
  begin
    if falling_edge(clk) then
      twice <= '1';
      if l0 = '1' then twice <= '0'; end if;
    end if;
  end process;

  far: process (clk)
  begin
    if rising_edge(clk) then w <= w + 2**36 + 1; end if;
  end process;

  bounded: process (clk)
  begin
    if rising_edge(clk) then
      if mode = 1 and c3 > 9 then level <= c3; else level <= c0; end if;
    end if;
  end process;

  monitor: process (clk)
  begin
    if falling_edge(clk) then
      report std_logic'image(shared_line) & " " & std_logic'image(l0) & std_logic'image(l1) &
             std_logic'image(l2) & std_logic'image(l3) & " " & integer'image(c0) & " " &
             integer'image(c1) & " " & integer'image(c2) & " " & integer'image(c3) & " " &
             integer'image(same_seen) & " " & integer'image(same_events) & " " &
             std_logic'image(twice) & " " & integer'image(level) & " " & wide_t'image(w);
    end if;
  end process;
end architecture;
