entity e is
end entity;
architecture a of e is
  signal n : integer := 0;
begin
  n <= 1 after 1 ns, 2 after 2 ns;
end architecture;
