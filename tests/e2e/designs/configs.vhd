entity leaf is
  generic (n : integer := 1);
  port (o : out integer);
end entity;
architecture one of leaf is begin o <= n; end architecture;
architecture ten of leaf is begin o <= n * 10; end architecture;
architecture hundred of leaf is begin o <= n * 100; end architecture;

entity mid is
  generic (k : integer := 0);
  port (o : out integer_vector(0 to 3));
end entity;
architecture rtl of mid is
  component leaf is
    generic (n : integer := 2);
    port (o : out integer);
  end component;
begin
  blk: block
  begin
    u: leaf generic map (n => k) port map (o => o(0));
  end block;
  g: for i in 1 to 2 generate
    u: leaf generic map (n => i) port map (o => o(i));
  end generate;
  v: leaf port map (o => o(3));
end architecture;

entity top is end entity;
architecture a of top is
  component mid is
    generic (k : integer := 0);
    port (o : out integer_vector(0 to 3));
  end component;
  signal m1_o, m2_o : integer_vector(0 to 3);
  function image(v : integer_vector) return string is
  begin
    if v'length = 1 then return integer'image(v(v'left)); end if;
    return integer'image(v(v'left)) & " " & image(v(v'left + 1 to v'right));
  end function;
begin
  m1: mid port map (o => m1_o);
  m2: mid generic map (k => 5) port map (o => m2_o);
  check: process
  begin
    wait for 1 ns;
    report "m1 " & image(m1_o) & ", m2 " & image(m2_o);
    wait;
  end process;
end architecture;

configuration cfg of top is
  for a
    for m1 : mid
      use entity work.mid(rtl) generic map (k => 3);
      for rtl
        for blk
          for u : leaf use entity work.leaf(ten); end for;
        end for;
        for g(1)
          for u : leaf use entity work.leaf(hundred); end for;
        end for;
        for g(2)
          for all : leaf use entity work.leaf(one); end for;
        end for;
        for v : leaf use entity work.leaf(ten) generic map (n => 7); end for;
      end for;
    end for;
    for others : mid use entity work.mid;
    end for;
  end for;
end configuration;

entity outer is end entity;
architecture a of outer is
begin
  u: configuration work.cfg;
end architecture;
