entity top is end entity;
architecture a of top is
  signal s : integer := 3;
  signal t, u : integer;
begin
  blk: block
    generic (w : integer := 2; v : integer := 10);
    generic map (w => 5);
    port (x : in integer; y : out integer; z : out integer := -1);
    port map (x => s, y => t, z => u);
    signal inner : integer;
  begin
    inner <= x * w;
    y <= inner + v;
  end block;
  check: process
  begin
    wait for 1 ns;
    report "block " & integer'image(t) & " " & integer'image(u);
    s <= 4;
    wait for 1 ns;
    report "block " & integer'image(t);
    wait;
  end process;
end architecture;
