entity generates is
  generic (width : positive := 4; mode : natural := 1);
end entity;
architecture a of generates is
  signal src : bit_vector(0 to width - 1) := (others => '0');
  signal dst : bit_vector(0 to width - 1);
  signal chosen : integer := -1;
begin
  src <= "1010" after 1 ns, "0110" after 2 ns;
  stages: for k in 0 to width - 1 generate
    signal delayed : bit := '0';
  begin
    delayed <= src(k) after (k + 1) * 100 ps;
    dst(k) <= not delayed;
  end generate;
  pick: if mode = 0 generate
    chosen <= 0 after 1 ns;
  elsif mode = 1 generate
    signal local : integer := 10;
  begin
    local <= 11 after 1 ns;
    chosen <= local * 2;
  else generate
    chosen <= 99;
  end generate;
  kind: case width generate
    when 1 | 2 =>
      assert false report "narrow" severity note;
    when 4 =>
      assert false report "width 4, chosen is " & integer'image(chosen) severity note;
    when others =>
      assert false report "wide" severity note;
  end generate;
  watch: process (dst)
  begin
    if dst /= "0000" then
      report "dst=" & to_string(dst) & " chosen=" & integer'image(chosen);
    end if;
  end process;
end architecture;
