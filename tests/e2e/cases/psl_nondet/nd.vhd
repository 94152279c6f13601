-- Each instance draws its own sequence, the same on every run; a value set whose ranges are
-- all null but one single value always gives that value.
entity draw is end entity;
architecture a of draw is
  signal clk : bit := '0';
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  -- psl d: assert always nondet({0 to 1}) = 0 report clk'path_name severity note;
  -- psl s: assert always nondet({1 to 0, 7}) = 7;
end architecture;
entity nd is end entity;
architecture a of nd is
begin
  u1: entity work.draw;
  u2: entity work.draw;
end architecture;
