entity tb is end entity;
architecture a of tb is
  signal s : bit := '0';
begin
  s <= '1' after 5 ns;
end architecture;
