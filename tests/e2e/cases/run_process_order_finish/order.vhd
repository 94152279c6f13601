-- Processes woken by one edge run in elaboration order, the instances of each process statement
-- together; a process that calls finish ends the cycle there, whether the others are compiled or
-- interpreted. The leaf entity's name sorts after the top's, its instances come first and last.
entity z_leaf is
  generic (id : natural);
  port (clk : in bit);
end entity;
architecture a of z_leaf is
begin
  p: process (clk)
  begin
    if clk = '1' then report "leaf " & integer'image(id); end if;
  end process;
end architecture;

entity order is end entity;
architecture a of order is
  signal clk : bit := '0';
begin
  clk <= not clk after 5 ns;
  u1: entity work.z_leaf generic map (1) port map (clk);
  early: process (clk)
  begin
    if clk = '1' then report "early"; end if;
  end process;
  stopper: process (clk)
  begin
    if clk = '1' and now > 10 ns then
      report "finishing";
      std.env.finish;
    end if;
  end process;
  late: process (clk)
  begin
    if clk = '1' then report "late"; end if;
  end process;
  u2: entity work.z_leaf generic map (2) port map (clk);
end architecture;
