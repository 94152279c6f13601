entity first is end entity;
architecture a of first is
begin
  p: process
  begin
    report "first runs";
    wait;
  end process;
end architecture;

entity second is end entity;
architecture a of second is
begin
  p: process
  begin
    report "second runs";
    wait;
  end process;
end architecture;
