entity child is
  port (i : in bit_vector(1 downto 0);
        q : in bit_vector(3 downto 0));
end entity;

architecture a of child is
begin
  process (i, q)
  begin
    report "child sees i=" & to_string(i) & " q=" & to_string(q) & " i'event=" & boolean'image(i'event);
  end process;
end architecture;

entity tb is
end entity;

architecture sim of tb is
  signal s : bit := '0';
  signal v : bit_vector(1 downto 0) := "00";
begin
  -- Pieces named by a signal follow it in the same delta; the others are constants.
  u : entity work.child port map (i(1) => s, i(0) => '1', q(3 downto 2) => v, q(1 downto 0) => "01");
  process
  begin
    s <= '1';
    wait on s;
    report "tb sees s=" & bit'image(s);
    v <= "10";
    wait on v;
    report "tb sees v=" & to_string(v);
    wait;
  end process;
end architecture;
