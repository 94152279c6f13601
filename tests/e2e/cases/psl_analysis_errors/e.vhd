entity e is end entity;
architecture a of e is
  signal clk, a, b : boolean;
  signal x : integer;
  -- psl default clock is clk;
begin
  -- psl assert always prev(x, 0) = 1;
  -- psl assert forall i in {0 to 65536} : always a;
  -- psl cover forall i in {0, 1} : {a};
  -- psl assert next_a[4 to 2] a;
  -- psl cover {a[*3 to 1]};
end architecture;
