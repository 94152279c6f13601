-- Drives of integer signals from clocked processes: counters and an accumulator at zero delay,
-- the value a signal has (a transaction without an event), a new value after the same one in
-- one activation and the reverse, a value that differs only above its low byte, negative
-- values, drives after a delay, a resolved integer with two drivers; `not` of single std_logic
-- signals over all nine values; a pipeline of stages whose ports are slices of one vector, and a
-- resolved vector with two drivers.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity int_stage is
  port (clk : in std_logic; d : in std_logic_vector(3 downto 0); q : out std_logic_vector(3 downto 0));
end entity;

architecture a of int_stage is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      q <= std_logic_vector(unsigned(d) + 1);
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity inline_int_drives is
end entity;

architecture a of inline_int_drives is
  type int_array is array (natural range <>) of integer;
  function total(v : int_array) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    return s;
  end function;
  subtype summed is total integer;
  constant logic_values : std_logic_vector(0 to 8) := "UX01ZWLH-";

  signal clk : std_logic := '0';
  signal count : natural := 0;
  signal wrap : integer range 0 to 5 := 0;
  signal acc : integer := -1000;
  signal steady : integer := 7;
  signal flip, flop : integer := 0;
  signal high : integer := 2;
  signal late, later : integer := 0;
  signal sum : summed := 0;
  signal steady_trans : natural := 0;
  signal toggle : std_logic := '0';
  signal pick, inverted : std_logic := 'U';
  signal chain : std_logic_vector(19 downto 0) := (others => '0');
  signal bus_lines : std_logic_vector(7 downto 0) := (others => 'Z');
begin
  clk <= not clk after 5 ns when count < 20 else '0';

  counters: process (clk)
  begin
    if rising_edge(clk) then
      count <= count + 1;
      if wrap = 5 then wrap <= 0; else wrap <= wrap + 1; end if;
      acc <= acc + count * 37;
      steady <= 7;
      flip <= flip;
      flip <= flip - 3;
      flop <= flop + 1;
      flop <= flop;
      high <= high + 16777216;
      late <= count after 2 ns;
      later <= transport -count after 3 ns;
    end if;
  end process;

  -- Two drivers of one resolved integer.
  left_side: process (clk)
  begin
    if rising_edge(clk) then
      sum <= count;
    end if;
  end process;
  right_side: process (clk)
  begin
    if rising_edge(clk) then
      sum <= 100 - 2 * wrap;
    end if;
  end process;

  watch: process (steady'transaction)
  begin
    if steady'active then
      steady_trans <= steady_trans + 1;
    end if;
  end process;

  logic: process (clk)
  begin
    if rising_edge(clk) then
      toggle <= not toggle;
      pick <= logic_values(count mod 9);
      inverted <= not pick;
    end if;
  end process;

  -- Stage k reads chain's nibble k and writes nibble k + 1.
  chain(3 downto 0) <= std_logic_vector(to_unsigned(count mod 16, 4));
  stages: for k in 0 to 3 generate
    s: entity work.int_stage port map (clk => clk, d => chain(4 * k + 3 downto 4 * k),
                                       q => chain(4 * k + 7 downto 4 * k + 4));
  end generate;

  -- Two drivers of one resolved vector.
  bus_a: process (clk)
  begin
    if rising_edge(clk) then
      if count mod 3 = 0 then bus_lines <= chain(7 downto 0); else bus_lines <= (others => 'Z'); end if;
    end if;
  end process;
  bus_b: process (clk)
  begin
    if rising_edge(clk) then
      if count mod 2 = 0 then bus_lines <= x"0F"; else bus_lines <= (others => 'Z'); end if;
    end if;
  end process;

  report_edges: process (clk)
  begin
    if falling_edge(clk) then
      report integer'image(count) & " " & integer'image(wrap) & " " & integer'image(acc) &
             " flip " & integer'image(flip) & " flop " & integer'image(flop) &
             " high " & integer'image(high) & " late " & integer'image(late) & "/" & integer'image(later) &
             " sum " & integer'image(sum) & " steady " & integer'image(steady_trans) &
             " " & time'image(steady'last_active) & " " & time'image(steady'last_event) &
             " " & std_logic'image(toggle) & std_logic'image(pick) & std_logic'image(inverted) &
             " " & to_hstring(chain) & " " & to_string(bus_lines);
    end if;
  end process;
end architecture;
