-- Guarded blocks drive bus and register signals with disconnection specifications: a guard
-- turning false schedules the null transaction after the specified time (values checked against
-- another simulator's).
library ieee;
use ieee.std_logic_1164.all;
entity disconnections is end;
architecture a of disconnections is
  signal b : std_logic bus := 'H';
  signal r : std_logic register := '1';
  signal v : std_logic_vector(3 downto 0) bus := "HHHH";
  signal en1, en2 : boolean := false;
  signal d1, d2 : std_logic := '0';
  signal x : std_logic_vector(3 downto 0) := "0000";
  disconnect b : std_logic after 3 ns;
  disconnect r : std_logic after 2 ns;
  disconnect v : std_logic_vector after 4 ns;
begin
  b1 : block (en1)
  begin
    b <= guarded d1 after 1 ns;
    r <= guarded d1;
    v <= guarded x;
  end block;
  b2 : block (en2)
  begin
    b <= guarded d2;
    r <= guarded not d2 after 1 ns;
  end block;
  stim : process
  begin
    en1 <= true; d1 <= '1'; x <= "1010"; wait for 10 ns;
    en2 <= true; d2 <= '0'; wait for 10 ns;
    en1 <= false; wait for 10 ns;
    d2 <= '1'; x <= "0101"; wait for 10 ns;
    en2 <= false; wait for 10 ns;
    en1 <= true; d1 <= '0'; wait for 1 ns;
    en1 <= false; wait for 1 ns;
    en1 <= true; wait for 10 ns;
    wait;
  end process;
  watch : process (b, r, v)
  begin
    report "b=" & std_logic'image(b) & " r=" & std_logic'image(r) & " v=" & to_string(v);
  end process;
end;
