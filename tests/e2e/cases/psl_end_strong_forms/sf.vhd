-- Obligations still open when the run ends: the strong forms fail there, the weak ones do not.
entity sf is end entity;
architecture a of sf is
  signal clk, a, b : bit := '0';
  signal c : bit := '1';
  -- psl default clock is clk'event and clk = '1';
begin
  clk <= not clk after 5 ns;
  -- psl s1: assert {a[->]}!;
  -- psl w1: assert {a[->]};
  -- psl s2: assert c until! a;
  -- psl w2: assert c until a;
  -- psl s3: assert a before! b;
  -- psl w3: assert a before b;
  -- psl s4: assert next![10] c;
  -- psl w4: assert next[10] c;
  -- psl m4: assert next![2] c;
end architecture;
