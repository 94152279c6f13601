-- 'LAST_VALUE of vector signal parameters in waiting procedures: each element's value before
-- its own last event (its current value before any), whole, of a record field and of slices.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity chain_last_value is end entity;
architecture a of chain_last_value is
  type pair is record
    tag : std_logic_vector(3 downto 0);
    ok : std_logic;
  end record;
  signal clk : std_logic := '0';
  signal v : std_logic_vector(7 downto 0) := x"a5";
  signal u : unsigned(3 downto 0) := "0000";
  signal r : pair := ("0110", '0');
  signal e : std_logic_vector(1 to 0);
  signal done : boolean := false;
  procedure watch(signal c : in std_logic; signal s : in std_logic_vector(7 downto 0); signal w : in unsigned(3 downto 0);
                  signal p : in pair; signal z : in std_logic_vector(1 to 0); n : natural) is
    variable now_v, last_v : std_logic_vector(7 downto 0);
    variable last_u : unsigned(3 downto 0);
    variable tags : std_logic_vector(3 downto 0);
    variable first_v : std_logic_vector(7 downto 0);
    variable first_u : unsigned(3 downto 0);
    variable first_t : std_logic_vector(3 downto 0);
    variable changed, nulls : natural := 0;
  begin
    -- No event yet: the current values.
    first_v := s'last_value;
    first_u := w'last_value;
    first_t := p.tag'last_value;
    for i in 1 to n loop
      wait until rising_edge(c);
      now_v := s;
      last_v := s'last_value;
      last_u := w'last_value;
      tags := p.tag'last_value;
      if now_v /= last_v then changed := changed + 1; end if;
      if z'last_value = z then nulls := nulls + 1; end if;
      report to_string(now_v) & " last " & to_string(last_v) & " hi " & to_string(s(7 downto 4)'last_value) &
             " u " & to_string(last_u) & " sum " & integer'image(to_integer(w'last_value + w)) & " tag " & to_string(tags);
    end loop;
    report "before: " & to_string(first_v) & " " & to_string(first_u) & " " & to_string(first_t);
    report "changed " & integer'image(changed) & " nulls " & integer'image(nulls);
  end procedure;
begin
  clk <= not clk after 5 ns when not done;
  v <= x"12" after 12 ns, x"34" after 22 ns, x"3f" after 42 ns, x"3f" after 52 ns;
  u <= "0101" after 32 ns, "1111" after 33 ns;
  r <= ("1001", '1') after 17 ns, ("1001", '0') after 27 ns;
  p: process
  begin
    watch(clk, v, u, r, e, 6);
    done <= true;
    wait;
  end process;
end architecture;
