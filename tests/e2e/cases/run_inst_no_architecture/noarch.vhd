entity leaf is port (o : out integer := 1); end entity;
architecture rtl of leaf is begin end architecture;
entity top is end entity;
architecture a of top is
  signal m : integer;
begin
  u: entity work.leaf(gate) port map (o => m);
end architecture;
