-- leaf has three architectures; `two` is analysed last.
entity leaf is
  generic (n : integer := 1);
  port (o : out integer);
end entity;
architecture one of leaf is begin o <= n; end architecture;
architecture \Ext\ of leaf is begin o <= n * 3; end architecture;
architecture two of leaf is begin o <= n * 2; end architecture;

entity other is
  generic (n : integer := 1);
  port (o : out integer);
end entity;
architecture rtl of other is begin o <= n + 100; end architecture;

entity top is end entity;
architecture a of top is
  component leaf is
    generic (n : integer := 5);
    port (o : out integer);
  end component;
  component renamed is
    generic (m : integer := 7);
    port (q : out integer);
  end component;
  component cx is
    generic (n : integer := 9);
    port (o : out integer);
  end component;
  for c1 : renamed use entity work.other(rtl) generic map (n => m * 2) port map (o => q);
  for X1 : CX use entity work.leaf(one);
  for others : cx use entity work.other;
  signal d1_o, c1_o, c2_o, x1_o, x2_o, x3_o, e1_o, e2_o, e3_o, e4_o : integer;
begin
  -- default binding: entity leaf, its last architecture; the component's default n wins
  d1: leaf port map (o => d1_o);
  -- a configuration specification with maps of its own
  c1: renamed generic map (m => 3) port map (q => c1_o);
  -- a label named explicitly, then others
  x1: cx port map (o => x1_o);
  x2: cx generic map (n => 2) port map (o => x2_o);
  x3: cx port map (o => x3_o);
  -- direct instantiation: architecture names fold case, extended ones are exact
  e1: entity work.leaf(ONE) generic map (n => 4) port map (o => e1_o);
  e2: entity work.leaf(\Ext\) generic map (n => 4) port map (o => e2_o);
  e3: entity work.leaf generic map (n => 4) port map (o => e3_o);
  e4: entity work.leaf(Two) port map (o => e4_o);
  check: process
  begin
    wait for 1 ns;
    report "default " & integer'image(d1_o) & ", specification " & integer'image(c1_o);
    report "label " & integer'image(x1_o) & ", others " & integer'image(x2_o) & " " & integer'image(x3_o);
    report "direct " & integer'image(e1_o) & " " & integer'image(e2_o) & " " & integer'image(e3_o) & " " & integer'image(e4_o);
    wait;
  end process;
end architecture;
