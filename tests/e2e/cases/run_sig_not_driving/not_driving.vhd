entity not_driving is end entity;
architecture a of not_driving is
  signal s : integer := 3;
begin
  s <= 4 after 1 ns;
  look: process
  begin
    wait for 2 ns;
    report "s=" & integer'image(s);
    report "driving_value=" & integer'image(s'driving_value);
    wait;
  end process;
end architecture;
