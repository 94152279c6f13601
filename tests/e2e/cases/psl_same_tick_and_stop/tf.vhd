-- Three attempts that fail at one tick give three reports; `ended` is true in the cycle its
-- sequence ends; a run ended by std.env.stop finalises at its own time.
library ieee; use ieee.std_logic_1164.all;
entity tf is end entity;
architecture a of tf is
  signal clk, a, b : std_logic := '0';
  -- psl default clock is rising_edge(clk);
begin
  clk <= not clk after 5 ns;
  a <= '1', '0' after 30 ns;
  b <= '1' after 10 ns, '0' after 30 ns;
  -- psl t1: assert always {a} |=> {b[*3]};
  -- psl t2: assert always ended({a; a}) -> not b;
  -- psl t3: assert eventually! (b = '1' and a = '0');
  stopper: process
  begin
    wait for 42 ns;
    std.env.stop;
  end process;
end architecture;
