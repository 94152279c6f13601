entity leaf is
  generic (width : natural; depth : natural := 4);
  port (a : in bit; b : in bit := '0'; y : out bit; v : out bit_vector);
end;
architecture rtl of leaf is begin y <= a; end;

entity top is end;
architecture a of top is
  signal s, t : bit;
  signal w : bit_vector(1 downto 0);
  component comp
    generic (n : integer);
    port (i : in bit; o : out bit);
  end component;
  procedure p (x : in integer; y : in integer := 0) is begin end;
begin
  ok : entity work.leaf generic map (width => 2) port map (a => s, y => open, v => w);
  u1 : entity work.leaf generic map (width => 2) port map (a => s, y => t, v => open);
  u2 : entity work.leaf generic map (width => 2) port map (a => open, y => t, v => w);
  u3 : entity work.leaf port map (b => s, v => w);
  u4 : comp generic map (n => open) port map (o => t);
  b1 : block
    port (i : in bit);
  begin
  end block;
  process begin
    p(1, open);
    p(open);
    wait;
  end process;
end;
