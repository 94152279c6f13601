-- Static signal names outside their signals at elaboration name the prefix's subtype:
-- sensitivity lists, port maps, wait statements and concurrent assignments.
entity leaf is
  port (i : in bit; o : out bit);
end entity;
architecture a of leaf is
begin
  o <= i;
end architecture;

entity elab is
  generic (fault : natural := 0; k : integer := 9);
end entity;
architecture a of elab is
  subtype word is bit_vector(0 to 3);
  type mem is array (0 to 1) of word;
  type rec is record f : bit_vector(0 to 3); end record;
  signal s : bit_vector(7 downto 0);
  signal sm : mem;
  signal sr : rec;
  signal b : bit;
begin
  g0: if fault = 0 generate
    p: process (s(k)) begin end process;
  end generate;
  g1: if fault = 1 generate
    p: process (sm(1)(k - 4)) begin end process;
  end generate;
  g2: if fault = 2 generate
    p: process (sr.f(1 to k)) begin end process;
  end generate;
  g3: if fault = 3 generate
    u: entity work.leaf port map (i => s(k), o => b);
  end generate;
  g4: if fault = 4 generate
    u: entity work.leaf port map (i => b, o => sm(k - 8)(k));
  end generate;
  g5: if fault = 5 generate
    b <= s(k) after 1 ns;
  end generate;
  g6: if fault = 6 generate
    p: process begin wait on sm(k); end process;
  end generate;
  g7: if fault = 7 generate
    sm(k)(1) <= '1';
  end generate;
end architecture;
