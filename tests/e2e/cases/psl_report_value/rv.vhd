-- The report text and severity are evaluated at the failing tick, not at the first activation.
entity rv is end entity;
architecture a of rv is
  signal clk : bit := '0';
  signal n : integer := 0;
  signal level : severity_level := note;
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  n <= n + 1 after 10 ns when n < 4;
  level <= warning after 20 ns;
  -- psl r1: assert always n < 3 report "n is " & integer'image(n) severity level;
end architecture;
