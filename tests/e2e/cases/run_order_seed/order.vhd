-- The processes of one cycle run in the order that the seed draws (a race shows as output that
-- changes with the seed).
entity order is end entity;
architecture a of order is
begin
  p1: process begin report "p1"; wait; end process;
  p2: process begin report "p2"; wait; end process;
  p3: process begin report "p3"; wait; end process;
  p4: process begin report "p4"; wait; end process;
end architecture;
