entity ne is end entity;
architecture a of ne is
  signal clk : bit := '0';
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  -- psl e: assert always nondet({1 to 0}) = 0;
end architecture;
