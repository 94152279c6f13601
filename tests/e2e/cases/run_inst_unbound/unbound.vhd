entity leaf is port (o : out integer := 1); end entity;

entity top is end entity;
architecture a of top is
  component missing is
    port (o : out integer := 9);
  end component;
  component leaf is
    port (o : out integer := 5);
  end component;
  for u2 : leaf use open;
  signal m1, m2 : integer;
begin
  u1: missing port map (o => m1);
  u2: leaf port map (o => m2);
  check: process
  begin
    wait for 1 ns;
    report "unbound " & integer'image(m1) & " " & integer'image(m2);
    wait;
  end process;
end architecture;
