-- Processes whose compiled code calls procedures that wait: the code leaves at each such call
-- and goes on after it returns, with the variables the call changed.
library ieee;
use ieee.std_logic_1164.all;
entity waiting_calls is end;
architecture a of waiting_calls is
  type stat_t is record
    edges : integer;
    tag : character;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal p1, p2, go_a, go_b : std_logic := '0';
  signal bus_a, bus_b : std_logic_vector(7 downto 0) := (others => '0');
  signal cnt : integer := 0;
  signal fin : boolean := false;
  constant period : time := 10 ns;

  -- A pulse n clock edges long.
  procedure pulse(signal s : out std_logic; n : natural) is
  begin
    s <= '1';
    for i in 1 to n loop
      wait until rising_edge(clk);
    end loop;
    s <= '0';
  end procedure;

  -- Two levels: a burst of pulses, each through `pulse`; gives back the edges waited.
  procedure burst(signal s : out std_logic; k : natural; edges : inout natural) is
  begin
    for j in 1 to k loop
      pulse(s, j);
      edges := edges + j;
      wait until rising_edge(clk);
    end loop;
  end procedure;

  -- A model that waits without `on`: its set comes from the signals the condition names.
  procedure await(signal go : in std_logic; limit : integer; seen : out integer) is
  begin
    wait until go = '1' and cnt >= limit;
    seen := cnt;
  end procedure;

  -- Two processes stand in here at once, each with its own vector, text and record.
  procedure shift(signal d : out std_logic_vector(7 downto 0); tag : character; n : natural;
                  result : out stat_t) is
    variable reg : std_logic_vector(7 downto 0) := x"01";
    variable text : string(1 to 3) := "...";
    variable st : stat_t := (0, tag);
  begin
    text(1) := tag;
    for i in 1 to n loop
      wait until rising_edge(clk);
      reg := reg(6 downto 0) & reg(7);
      d <= reg;
      st.edges := st.edges + 1;
      if i = 2 then
        text(3) := character'val(character'pos(tag) + i);
      end if;
    end loop;
    report tag & " " & text & " " & to_string(reg) & " " & integer'image(st.edges);
    result := st;
  end procedure;
begin
  clk <= not clk after period / 2 when not done;

  counter : process (clk)
  begin
    if rising_edge(clk) then
      cnt <= cnt + 1;
    end if;
  end process;

  -- Compiled code between the calls: sums, a loop, the variables the calls gave back.
  drive : process
    variable total : natural := 0;
    variable edges : natural := 0;
    variable seen : integer := 0;
  begin
    for i in 0 to 3 loop
      total := total + i * 3;
      pulse(p1, i);
      total := total + 1;
    end loop;
    report "drive total " & integer'image(total) & " at cnt " & integer'image(cnt);
    burst(p2, 3, edges);
    report "burst edges " & integer'image(edges);
    await(go_a, 2, seen);
    report "await saw " & integer'image(seen);
    total := total * 2 + seen;
    report "drive done " & integer'image(total);
    fin <= true;
    wait;
  end process;

  gos : process
  begin
    wait for 95 ns;
    go_a <= '1';
    wait for 30 ns;
    go_b <= '1';
    wait;
  end process;

  sa : process
    variable r : stat_t;
    variable sum : integer := 0;
  begin
    for round in 1 to 2 loop
      shift(bus_a, 'a', 3 + round, r);
      sum := sum + r.edges * round;
      report "sa round " & integer'image(round) & " " & integer'image(sum) & " " & r.tag;
    end loop;
    wait;
  end process;

  sb : process
    variable r : stat_t;
    variable sum : integer := 100;
    variable seen : integer := 0;
    variable small : natural := 0;
  begin
    wait for 13 ns;
    for round in 1 to 2 loop
      shift(bus_b, 'x', 2 * round, r);
      sum := sum - r.edges;
      report "sb round " & integer'image(round) & " " & integer'image(sum) & " " & r.tag;
    end loop;
    await(go_b, 0, seen);
    sum := sum + seen;
    report "sb saw " & integer'image(seen);
    wait until fin;
    done <= true;
    -- A range failure in compiled code after the calls.
    small := sum - 1000;
    wait;
  end process;

  watch : process (p1, p2)
  begin
    report std_logic'image(p1) & std_logic'image(p2) & " " & integer'image(cnt);
  end process;
end;
