-- Each verb reports with its own noun; a cover without a report counts but says nothing; a
-- severity above failure or below note reports as failure.
entity vk is end entity;
architecture a of vk is
  signal clk, a : bit := '0';
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  a <= '1' after 20 ns;
  -- psl m1: assume always a;
  -- psl restrict {a};
  -- psl assert always a severity note;
  -- psl c0: cover {a};
  -- psl c1: cover {a} report "a seen";
  -- psl c2: cover {not a; a} report "a rose" severity warning;
end architecture;
